// The system's clock on Windows: Sleep with the timer resolution raised to 1 ms, and
// the local time.
#include "platform/Cas.h"

#include "platform/WindowsApi.h"
#include <timeapi.h>

#include <chrono>
#include <ctime>

namespace platform {

void SystemoveSpani(uint32_t ms) { ::Sleep(ms); }

void ZdrojCasu::SystemoveSpaniMikrosekund(uint64_t us) {
    ::Sleep(static_cast<DWORD>((us + 999) / 1000));
}

ZnackaCasu SkutecnaZnackaCasu() {
    using namespace std::chrono;
    const auto ted = system_clock::now();
    const auto ms = duration_cast<milliseconds>(ted.time_since_epoch()).count();
    const std::time_t s = static_cast<std::time_t>(ms / 1000);
    std::tm t{};
    localtime_s(&t, &s);
    // The local calendar read as if it were UTC, minus the instant: the offset.
    std::tm kopie = t;
    const long long posun = static_cast<long long>(_mkgmtime(&kopie)) - static_cast<long long>(s);
    return ZnackaCasu{DatumCas{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec},
                      static_cast<int>(ms % 1000), static_cast<int>(posun / 60)};
}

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
