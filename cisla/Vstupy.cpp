#include "cisla/Vstupy.h"

#include <charconv>
#include <cmath>

bool CtiCeleCislo32(const std::string& text, uint32_t& hodnota) {
    const char* zacatek = text.data();
    const char* konec = text.data() + text.size();
    // One sign at most: from_chars takes '-' only, so a '+' is skipped here first.
    if (zacatek != konec && *zacatek == '+') {
        ++zacatek;
        if (zacatek != konec && *zacatek == '-') return false;
    }
    if (zacatek == konec || *zacatek == '+') return false;
    int64_t cislo = 0;
    const auto [p, ec] = std::from_chars(zacatek, konec, cislo, 10);
    if (ec != std::errc() || p != konec) return false;
    // Larger numbers would lose their high bits and turn into some unrelated small
    // value; a negative number is taken as its 32-bit two's complement (-1 is all ones).
    if (cislo > int64_t{UINT32_MAX} || cislo < int64_t{INT32_MIN}) return false;
    hodnota = static_cast<uint32_t>(static_cast<uint64_t>(cislo));
    return true;
}

bool CtiDesetinneCislo(const std::string& text, double& hodnota) {
    std::string t = text;
    for (char& c : t) {
        if (c == ',') c = '.';
    }
    const char* zacatek = t.data();
    const char* konec = t.data() + t.size();
    if (zacatek != konec && *zacatek == '+') {
        ++zacatek;
        if (zacatek != konec && *zacatek == '-') return false;
    }
    if (zacatek == konec || *zacatek == '+') return false;
    double d = 0;
    const auto [p, ec] = std::from_chars(zacatek, konec, d, std::chars_format::fixed);
    if (ec != std::errc() || p != konec || !std::isfinite(d)) return false;
    hodnota = d;
    return true;
}

std::string TextDesetinny(double hodnota, int desetin) {
    char buf[64];
    const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, hodnota, std::chars_format::fixed, desetin);
    std::string t = ec == std::errc() ? std::string(buf, p) : std::string("0");
    for (char& c : t) {
        if (c == '.') c = ',';
    }
    if (t == "-0" || t.rfind("-0,", 0) == 0) {
        // Negative zero after rounding reads as plain zero.
        bool nula = true;
        for (size_t i = 1; i < t.size(); ++i) {
            if (t[i] != '0' && t[i] != ',') nula = false;
        }
        if (nula) t.erase(0, 1);
    }
    return t;
}
