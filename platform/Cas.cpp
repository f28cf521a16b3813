// Ticks, sleep and the local time through the installed time source; the virtual
// clock's calendar. The system's own clock is in CasLinux.cpp / CasWindows.cpp.
#include "platform/Cas.h"

#include <atomic>
#include <chrono>

#include "platform/VirtualniCas.h"

namespace platform {
namespace {

class SkutecnyCas : public ZdrojCasu {
public:
    uint32_t Tiky() override { return SystemoveTiky(); }
    void Spi(uint32_t ms) override { SystemoveSpani(ms); }
};

SkutecnyCas skutecny;
std::atomic<ZdrojCasu*> zdroj{&skutecny};

}  // namespace

uint32_t SystemoveTiky() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(ms);  // keep the low 32 bits: wraps like GetTickCount
}

// The set date moved on by the virtual seconds since it was set; the calendar
// arithmetic carries over minutes, hours, days, months and years.
DatumCas VirtualniCas::MistniCas() {
    if (!datumNastaveno_) return SkutecnyMistniCas();
    using namespace std::chrono;
    const sys_days den{year{datum_.Rok} / month{static_cast<unsigned>(datum_.Mesic)} /
                       day{static_cast<unsigned>(datum_.Den)}};
    const sys_seconds t = den + hours{datum_.Hodina} + minutes{datum_.Minuta} + seconds{datum_.Sekunda} +
                          duration_cast<seconds>(nanoseconds{Ns() - datumNs_});
    const sys_days novyDen = floor<days>(t);
    const year_month_day ymd{novyDen};
    const hh_mm_ss<seconds> hms{t - novyDen};
    return DatumCas{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                    static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(hms.hours().count()),
                    static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count())};
}

DatumCas MistniCas() { return zdroj.load(std::memory_order_acquire)->MistniCas(); }

uint32_t GetTickCount() { return zdroj.load(std::memory_order_acquire)->Tiky(); }
void Sleep(uint32_t ms) { zdroj.load(std::memory_order_acquire)->Spi(ms); }

void NastavZdrojCasu(ZdrojCasu* z) {
    zdroj.store(z != nullptr ? z : &skutecny, std::memory_order_release);
}

}  // namespace platform
