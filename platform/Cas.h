// Milliseconds and sleeping, as the Win32 GetTickCount and Sleep give them, and the
// local date and time.
//
// GetTickCount is an unsigned 32-bit millisecond counter that wraps about every
// 49.7 days; code that measures intervals subtracts two readings as unsigned values.
// The time source can be replaced (ZdrojCasu) so that tests run time-outs on a
// virtual clock and place the wrap wherever they like.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A local calendar date and time of day, to the second.
struct DatumCas {
    int Rok = 0;
    int Mesic = 0;    // 1..12
    int Den = 0;      // 1..31
    int Hodina = 0;   // 0..23
    int Minuta = 0;
    int Sekunda = 0;  // 0..60

    bool operator==(const DatumCas&) const = default;
};

// The local date and time of the system's clock and time zone.
DatumCas SkutecnyMistniCas();

// A wall-clock instant as a recording stamps its rows: the local date and time with
// milliseconds, and how far local time is ahead of UTC.
struct ZnackaCasu {
    DatumCas Datum;
    int Milisekundy = 0;  // 0..999
    int PosunMinut = 0;   // local time minus UTC, minutes (+60 in Central European winter)
};

// The system's wall clock now, as local time.
ZnackaCasu SkutecnaZnackaCasu();
// ISO 8601 with milliseconds and the offset: "2026-12-15T22:13:42.123+01:00".
std::string TextIso8601(const ZnackaCasu& znacka);

class ZdrojCasu {
public:
    virtual ~ZdrojCasu() = default;
    virtual uint32_t Tiky() = 0;            // milliseconds, wrapping
    virtual void Spi(uint32_t ms) = 0;      // blocks the calling thread for about ms
    virtual DatumCas MistniCas() { return SkutecnyMistniCas(); }
    // Microseconds of a monotonic clock (never wraps, never goes back) and a sleep in
    // them: for pacing finer than the ticks' milliseconds, such as a recording's
    // sample interval. The real clock's by default.
    virtual uint64_t Mikrosekundy() { return SystemoveMikrosekundy(); }
    virtual void SpiMikrosekundy(uint64_t us) { SystemoveSpaniMikrosekund(us); }

    static uint64_t SystemoveMikrosekundy();
    // Linux sleeps to the microsecond; Windows to the next millisecond (never shorter
    // than asked, so a pacing loop does not spin on a sub-millisecond rest).
    static void SystemoveSpaniMikrosekund(uint64_t us);
};

uint32_t GetTickCount();
void Sleep(uint32_t ms);
// The installed source's monotonic microseconds and sleep.
uint64_t Mikrosekundy();
void SpiMikrosekundy(uint64_t us);

// The system's own clock, which GetTickCount and Sleep use while no other source is
// installed: milliseconds in 1 ms steps from a monotonic clock, and a sleep of about ms.
uint32_t SystemoveTiky();
void SystemoveSpani(uint32_t ms);

// Asks the system for 1 ms timer resolution while it exists. Windows otherwise wakes a
// sleeping thread only at its default 15.6 ms tick, so a Sleep(1) between two bytes of
// a firmware block takes 15.6 ms; the program holds one of these for its lifetime.
// Linux sleeps to the millisecond anyway: nothing to do there.
class PresneCasovani {
public:
    PresneCasovani();
    ~PresneCasovani();
    PresneCasovani(const PresneCasovani&) = delete;
    PresneCasovani& operator=(const PresneCasovani&) = delete;

private:
    bool zapnuto_ = false;
};
// The local date and time as the installed time source tells it.
DatumCas MistniCas();

// Installs a time source for the whole process; nullptr restores the real clock.
// The caller keeps the source alive while it is installed.
void NastavZdrojCasu(ZdrojCasu* zdroj);

}  // namespace platform
