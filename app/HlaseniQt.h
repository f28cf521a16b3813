// Qt's own messages on stderr, less the one the user did not cause: when
// XDG_RUNTIME_DIR is not set, Qt makes a runtime folder of its own and says so at every
// start ("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to ..."). Nothing is
// wrong then, so the program drops that message; every other one goes on to the
// handler installed before (Qt's own by default).
#pragma once

#include <QString>
#include <QtGlobal>

// Whether a message of Qt is the notice above.
bool JeZbytecneHlaseni(QtMsgType typ, const QString& text);

// Installs the filter; call before the application object is made.
void ZtlumZbytecnaHlaseniQt();
