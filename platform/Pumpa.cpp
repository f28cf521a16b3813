#include "platform/Pumpa.h"

#include <algorithm>

#include "platform/Cas.h"

namespace platform {
namespace {
PumpaZprav pumpa;  // touched by the user-interface thread only
}

void NastavPumpu(PumpaZprav p) { pumpa = std::move(p); }

void ZpracujZpravy() {
    if (pumpa) pumpa();
}

void CekejAZpracujZpravy(uint32_t ms) {
    const uint32_t zacatek = GetTickCount();
    for (;;) {
        ZpracujZpravy();
        // Unsigned difference: right across the tick counter's wrap too.
        const uint32_t uplynulo = GetTickCount() - zacatek;
        if (uplynulo >= ms) return;
        Sleep(std::min(kKrokCekaniMs, ms - uplynulo));
    }
}

}  // namespace platform
