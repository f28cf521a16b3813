// Bytes and words written in hex as the program shows them everywhere: "0x0F", "0x0240".
#pragma once

#include <cstdio>
#include <string>

inline std::string Hex2(unsigned bajt) {
    char t[8];
    std::snprintf(t, sizeof t, "0x%02X", bajt & 0xFFu);
    return t;
}

inline std::string Hex4(unsigned slovo) {
    char t[8];
    std::snprintf(t, sizeof t, "0x%04X", slovo & 0xFFFFu);
    return t;
}
