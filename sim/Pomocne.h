// Small helpers the card models share: time units of the simulator's clock (nanoseconds),
// a byte of a wider value, and a mixing function for delays that vary from event to
// event yet repeat run after run on a virtual clock.
#pragma once

#include <cstdint>

namespace sim {

inline constexpr uint64_t NS_ZA_SEKUNDU = 1'000'000'000;
inline constexpr uint64_t NS_ZA_MS = 1'000'000;

// Byte b (0 = least significant) of v.
inline uint8_t Bajt(uint32_t v, int b) { return static_cast<uint8_t>(v >> (8 * b)); }

// A well-mixed 64-bit number from any 64-bit input (SplitMix64's finalizer).
inline uint64_t Promichej(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace sim
