// Fuzz target: reading typed numbers: the card windows' fields (cisla/Vstupy:
// CtiCeleCislo32, CtiDesetinneCislo, TextDesetinny) and the headless commands' INDEX and
// numbers (app/KartaPrikazu: CtiIndex, CisloZRadky).
//
// Input: the text as typed.
//
// Promises checked, each against a reading of the text written here on its own:
// - CtiCeleCislo32 takes exactly an optional sign and decimal digits whose value lies in
//   -2147483648..4294967295, giving its 32-bit two's complement;
// - CtiDesetinneCislo takes only an optional sign and a decimal number in fixed notation
//   with '.' or ',' (never an exponent, a hexadecimal number, inf or nan), gives the
//   value the C library reads from it, takes every such text of up to 20 characters,
//   and TextDesetinny's text of that value (three decimals, decimal comma) reads back
//   within half a thousandth;
// - CisloZRadky takes exactly decimal digits, or 0x / 0X and hexadecimal digits, whose
//   value fits and is at most its limit;
// - CtiIndex takes exactly a decimal number 0 to 7 and otherwise says why, quoting the text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "app/KartaPrikazu.h"
#include "fuzz/Nalez.h"
#include "cisla/Vstupy.h"

namespace {

bool Cislice(char c) { return c >= '0' && c <= '9'; }

int HexCislice(char c) {
    if (Cislice(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Digits from `od` in base `zaklad` as a value, saturated above `strop`; nothing when
// there are none or anything else follows.
std::optional<uint64_t> Hodnota(const std::string& t, size_t od, int zaklad, uint64_t strop) {
    if (od >= t.size()) return std::nullopt;
    uint64_t v = 0;
    for (size_t i = od; i < t.size(); ++i) {
        const int d = zaklad == 16 ? HexCislice(t[i]) : (Cislice(t[i]) ? t[i] - '0' : -1);
        if (d < 0) return std::nullopt;
        v = v > strop ? v : v * zaklad + static_cast<uint64_t>(d);
    }
    return v;
}

// An optional sign and digits, as a signed value (saturated far outside 32 bits).
std::optional<int64_t> CeleSeZnamenkem(const std::string& t) {
    const bool minus = !t.empty() && t[0] == '-';
    const size_t od = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    const auto v = Hodnota(t, od, 10, uint64_t{1} << 40);
    if (!v) return std::nullopt;
    return minus ? -static_cast<int64_t>(*v) : static_cast<int64_t>(*v);
}

// An optional sign, then digits with at most one decimal point among or after them
// (".5", "5.", "5.25"), at least one digit.
bool PevnaNotace(const std::string& t) {
    size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    size_t cislic = 0, tecek = 0;
    for (; i < t.size(); ++i) {
        if (Cislice(t[i])) ++cislic;
        else if (t[i] == '.') ++tecek;
        else return false;
    }
    return cislic > 0 && tecek <= 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Whole numbers of the windows.
    {
        uint32_t h = 0xDEADBEEF;
        const bool ok = CtiCeleCislo32(text, h);
        const auto v = CeleSeZnamenkem(text);
        const bool ocekavano = v && *v >= std::numeric_limits<int32_t>::min() && *v <= int64_t{UINT32_MAX};
        Over(ok == ocekavano, "CtiCeleCislo32 takes exactly a 32-bit decimal number: \"" + text + "\"");
        if (ok) Over(h == static_cast<uint32_t>(static_cast<uint64_t>(*v)), "CtiCeleCislo32 gives its value");
        else Over(h == 0xDEADBEEF, "CtiCeleCislo32 leaves the value alone when it fails");
    }

    // Decimal numbers of the windows.
    {
        std::string s = text;
        for (char& c : s) {
            if (c == ',') c = '.';
        }
        double d = -7.5;
        const bool ok = CtiDesetinneCislo(text, d);
        if (ok) {
            Over(PevnaNotace(s), "CtiDesetinneCislo takes only a decimal number in fixed notation: \"" + text + "\"");
            Over(std::isfinite(d), "CtiDesetinneCislo gives a finite value");
            Over(d == std::strtod(s.c_str(), nullptr), "CtiDesetinneCislo gives the value of the text: \"" + text + "\"");
            if (std::fabs(d) < 1e12) {
                const std::string t = TextDesetinny(d, 3);
                const size_t carka = t.find(',');
                Over(carka != std::string::npos && t.size() - carka == 4 && t.find('.') == std::string::npos,
                     "TextDesetinny writes three decimals after a comma: " + t);
                double zpet = 0;
                Over(CtiDesetinneCislo(t, zpet) && std::fabs(zpet - d) <= 0.0005 + 4 * std::numeric_limits<double>::epsilon() * std::fabs(d),
                     "TextDesetinny's text reads back as the value: " + t);
            }
        } else {
            Over(d == -7.5, "CtiDesetinneCislo leaves the value alone when it fails");
            Over(!(PevnaNotace(s) && s.size() <= 20), "CtiDesetinneCislo takes a plain decimal number: \"" + text + "\"");
        }
    }

    // Numbers of the headless commands.
    for (unsigned max : {0u, 5u, 0x3Fu, 0xFFu, 0xFFFFFFFFu}) {
        const auto n = CisloZRadky(text, max);
        const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        const auto v = Hodnota(text, hex ? 2 : 0, hex ? 16 : 10, uint64_t{1} << 40);
        const bool ocekavano = v && *v <= max;
        Over(n.has_value() == ocekavano, "CisloZRadky takes exactly a number up to " + std::to_string(max) + ": \"" + text + "\"");
        if (n) Over(*n == *v, "CisloZRadky gives its value");
    }
    {
        int index = -1;
        std::ostringstream err;
        const bool ok = CtiIndex(text, index, err);
        const auto v = text.empty() || text[0] == '+' ? std::nullopt : CeleSeZnamenkem(text);
        Over(ok == (v && *v >= 0 && *v <= 7), "CtiIndex takes exactly a decimal number 0 to 7: \"" + text + "\"");
        if (ok) Over(index == *v && err.str().empty(), "CtiIndex gives its value, silently");
        else Over(index == -1 && err.str().find("'" + text + "'") != std::string::npos, "CtiIndex says why, quoting the text");
    }
    return 0;
}
