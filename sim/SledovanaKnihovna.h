// The in-process simulator's library with its two register accessors passing through
// hooks of the caller's: what tests and benchmarks use to record, count or change the
// program's register accesses while the program talks to the simulator as to any
// driver library.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Knihovna.h"

namespace sim {

struct Sledovani {
    // Each read: the offset and the simulator's byte in, the byte the caller gets out.
    std::function<uint8_t(uint32_t offset, uint8_t hodnota)> cteni;
    // Each write, after the simulator took it.
    std::function<void(uint32_t offset, uint8_t hodnota)> zapis;
};

// Every function of the in-process simulator's library (KnihovnaVProcesu), the two
// register accessors going through `sledovani` (an empty hook: straight through). One
// library a process: a new call replaces the hooks, so it is made while no card
// window or thread of the caller's reaches registers.
const platform::Knihovna& SledovanaKnihovna(Sledovani sledovani);

}  // namespace sim
