// Milliseconds and sleeping, as the Win32 GetTickCount and Sleep give them.
//
// GetTickCount is an unsigned 32-bit millisecond counter that wraps about every
// 49.7 days; code that measures intervals subtracts two readings as unsigned values.
// The time source can be replaced (ZdrojCasu) so that tests run time-outs on a
// virtual clock and place the wrap wherever they like.
#pragma once

#include <cstdint>

namespace platform {

class ZdrojCasu {
public:
    virtual ~ZdrojCasu() = default;
    virtual uint32_t Tiky() = 0;            // milliseconds, wrapping
    virtual void Spi(uint32_t ms) = 0;      // blocks the calling thread for about ms
};

uint32_t GetTickCount();
void Sleep(uint32_t ms);

// Installs a time source for the whole process; nullptr restores the real clock.
// The caller keeps the source alive while it is installed.
void NastavZdrojCasu(ZdrojCasu* zdroj);

}  // namespace platform
