// A request frame to the card's microcontroller as the tests write it: '{', the bytes as
// upper-case hex pairs, the pair of the checksum (the bytes and it add up to 0), '}'.
// Built here on its own, not with the program's framing, so that a fault there is not
// mirrored in what the tests expect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace simtest {

inline std::string Ramec(const std::vector<uint8_t>& zprava) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string s = "{";
    uint8_t soucet = 0;
    for (uint8_t b : zprava) {
        s += hex[b >> 4];
        s += hex[b & 15];
        soucet = static_cast<uint8_t>(soucet + b);
    }
    soucet = static_cast<uint8_t>(0u - soucet);
    s += hex[soucet >> 4];
    s += hex[soucet & 15];
    return s + "}";
}

}  // namespace simtest
