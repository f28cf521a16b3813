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
// The local date and time as the installed time source tells it.
DatumCas MistniCas();

// Installs a time source for the whole process; nullptr restores the real clock.
// The caller keeps the source alive while it is installed.
void NastavZdrojCasu(ZdrojCasu* zdroj);

}  // namespace platform
