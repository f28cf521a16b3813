// Milliseconds and sleeping, as the Win32 GetTickCount and Sleep give them, and the
// local date and time.
//
// GetTickCount is an unsigned 32-bit millisecond counter that wraps about every
// 49.7 days; code that measures intervals subtracts two readings as unsigned values.
// The time source can be replaced (ZdrojCasu) so that tests run time-outs on a
// virtual clock and place the wrap wherever they like.
#pragma once

#include <cstdint>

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

class ZdrojCasu {
public:
    virtual ~ZdrojCasu() = default;
    virtual uint32_t Tiky() = 0;            // milliseconds, wrapping
    virtual void Spi(uint32_t ms) = 0;      // blocks the calling thread for about ms
    virtual DatumCas MistniCas() { return SkutecnyMistniCas(); }
};

uint32_t GetTickCount();
void Sleep(uint32_t ms);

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
