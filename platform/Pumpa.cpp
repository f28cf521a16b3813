#include "platform/Pumpa.h"

namespace platform {
namespace {
PumpaZprav pumpa;  // touched by the user-interface thread only
}

void NastavPumpu(PumpaZprav p) { pumpa = std::move(p); }

void ZpracujZpravy() {
    if (pumpa) pumpa();
}

}  // namespace platform
