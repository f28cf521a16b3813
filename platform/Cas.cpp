// Ticks, sleep and the local time through the installed time source; the virtual
// clock's calendar. The system's own clock is in CasLinux.cpp / CasWindows.cpp.
#include "platform/Cas.h"

#include <atomic>
#include <chrono>
#include <cstdio>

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

uint64_t ZdrojCasu::SystemoveMikrosekundy() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t Mikrosekundy() { return zdroj.load(std::memory_order_acquire)->Mikrosekundy(); }
void SpiMikrosekundy(uint64_t us) { zdroj.load(std::memory_order_acquire)->SpiMikrosekundy(us); }

std::string TextIso8601(const ZnackaCasu& z) {
    const DatumCas& d = z.Datum;
    const int posun = z.PosunMinut < 0 ? -z.PosunMinut : z.PosunMinut;
    char t[48];
    std::snprintf(t, sizeof t, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", d.Rok, d.Mesic, d.Den, d.Hodina,
                  d.Minuta, d.Sekunda, z.Milisekundy, z.PosunMinut < 0 ? '-' : '+', posun / 60, posun % 60);
    return t;
}

uint32_t GetTickCount() { return zdroj.load(std::memory_order_acquire)->Tiky(); }
void Sleep(uint32_t ms) { zdroj.load(std::memory_order_acquire)->Spi(ms); }

void NastavZdrojCasu(ZdrojCasu* z) {
    zdroj.store(z != nullptr ? z : &skutecny, std::memory_order_release);
}

}  // namespace platform
