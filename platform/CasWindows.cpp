// The system's clock on Windows: Sleep with the timer resolution raised to 1 ms, and
// the local time.
#include "platform/Cas.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <timeapi.h>

#include <ctime>

namespace platform {

void SystemoveSpani(uint32_t ms) { ::Sleep(ms); }

DatumCas SkutecnyMistniCas() {
    const std::time_t ted = std::time(nullptr);
    std::tm t{};
    localtime_s(&t, &ted);
    return DatumCas{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

PresneCasovani::PresneCasovani() : zapnuto_(timeBeginPeriod(1) == TIMERR_NOERROR) {}

PresneCasovani::~PresneCasovani() {
    if (zapnuto_) timeEndPeriod(1);
}

}  // namespace platform
