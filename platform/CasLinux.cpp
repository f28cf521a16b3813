// The system's clock on Linux: sleeping and the local time.
#include "platform/Cas.h"

#include <chrono>
#include <ctime>
#include <time.h>
#include <thread>

namespace platform {

void SystemoveSpani(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void ZdrojCasu::SystemoveSpaniMikrosekund(uint64_t us) {
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}

ZnackaCasu SkutecnaZnackaCasu() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    const std::time_t s = ts.tv_sec;
    std::tm t{};
    localtime_r(&s, &t);
    return ZnackaCasu{DatumCas{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec},
                      static_cast<int>(ts.tv_nsec / 1'000'000), static_cast<int>(t.tm_gmtoff / 60)};
}

DatumCas SkutecnyMistniCas() {
    const std::time_t ted = std::time(nullptr);
    std::tm t{};
    localtime_r(&ted, &t);
    return DatumCas{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

// Linux timers already have a resolution far below a millisecond.
PresneCasovani::PresneCasovani() = default;
PresneCasovani::~PresneCasovani() = default;

}  // namespace platform
