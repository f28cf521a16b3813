#include "windows/OknoKarty.h"

OknoKarty* VytvorOknoKarty(uint32_t /*kodModelu*/, QWidget* /*vlastnik*/) {
    // The family windows register here as they are built.
    return nullptr;
}
