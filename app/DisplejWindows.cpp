// Windows: a desktop session always has its window system, and Qt's Windows platform
// plugin starts in it; there is no display to name and nothing to try first.
#include "app/Displej.h"

StavDispleje ZjistiDisplej(int, char**, bool) { return StavDispleje::Dostupny; }
