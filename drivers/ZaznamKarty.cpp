/*
 * Turns a recording into text, a header and then one row per sample. The header and the rows walk
 * the same column list in the same order, after the time and seconds columns, so both must be
 * given the same list. Texts pass through the quoting or escaping helpers, while numbers go
 * through one locale-independent formatter and are written bare. No state is kept between calls.
 */
#include "drivers/ZaznamKarty.h"

#include <charconv>

namespace {

// The separator must differ from the decimal mark of the same format, because numbers are written
// without quoting: 1.5 becomes "1,5" between semicolons.
char Oddelovac(FormatZaznamu f) { return f == FormatZaznamu::CsvExcel ? ';' : ','; }
char DesetinnaZnacka(FormatZaznamu f) { return f == FormatZaznamu::CsvExcel ? ',' : '.'; }

// A JSON string for the texts a row holds (names and ISO times): quotes and
// backslashes escaped, control characters as \u00XX.
void PridejJsonText(std::string& t, std::string_view text) {
    t += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            t += '\\';
            t += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            t += "\\u00";
            t += kHex[(c >> 4) & 0xF];
            t += kHex[c & 0xF];
        } else {
            // The unsigned comparison keeps bytes from 0x80 up out of the escape branch even where
            // char is signed, so UTF-8 text passes unchanged.
            t += c;
        }
    }
    t += '"';
}

}  // namespace

std::string PoleCsv(std::string_view text, char oddelovac) {
    if (text.find_first_of(std::string{oddelovac, '"', '\r', '\n'}) == std::string_view::npos) {
        return std::string(text);
    }
    std::string t = "\"";
    for (const char c : text) {
        if (c == '"') t += '"';
        t += c;
    }
    t += '"';
    return t;
}

std::string TextCisla(double hodnota, int desetin, char desetinnaZnacka) {
    char buf[64];
    const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, hodnota, std::chars_format::fixed, desetin);
    std::string t = ec == std::errc() ? std::string(buf, p) : std::string("0");
    // With three decimals -0.0004 gives "-0.000", which loses its sign; "-0.500" keeps it. This
    // must precede the mark's replacement, as the search knows only '.'.
    if (!t.empty() && t[0] == '-' && t.find_first_not_of("-0.") == std::string::npos) t.erase(0, 1);
    if (desetinnaZnacka != '.') {
        const size_t tecka = t.find('.');
        if (tecka != std::string::npos) t[tecka] = desetinnaZnacka;
    }
    return t;
}

std::string HlavickaZaznamu(const std::vector<SloupecZaznamu>& sloupce, FormatZaznamu format) {
    if (format == FormatZaznamu::Jsonl) return {};
    const char o = Oddelovac(format);
    std::string t = PoleCsv(kSloupecCasu, o) + o + PoleCsv(kSloupecSekund, o);
    for (const SloupecZaznamu& s : sloupce) {
        t += o;
        t += PoleCsv(s.Nazev, o);
    }
    t += "\r\n";
    return t;
}

std::string TextRadku(const std::vector<SloupecZaznamu>& sloupce, const RadekZaznamu& radek,
                      FormatZaznamu format) {
    std::string t;
    t.reserve(16 * (sloupce.size() + 2));
    if (format == FormatZaznamu::Jsonl) {
        t += '{';
        PridejJsonText(t, kSloupecCasu);
        t += ':';
        PridejJsonText(t, radek.Cas);
        t += ',';
        PridejJsonText(t, kSloupecSekund);
        t += ':';
        t += TextCisla(radek.Sekundy, kDesetinSekund, '.');
        for (size_t i = 0; i < sloupce.size(); ++i) {
            t += ',';
            PridejJsonText(t, sloupce[i].Nazev);
            t += ':';
            // A row shorter than the column list counts as unread in the remaining columns;
            // surplus values are ignored.
            const double v = i < radek.Hodnoty.size() ? radek.Hodnoty[i] : kNeprecteno;
            t += Neprecteno(v) ? std::string("null") : TextCisla(v, sloupce[i].Desetin, '.');
        }
        t += "}\n";
        return t;
    }
    const char o = Oddelovac(format);
    const char z = DesetinnaZnacka(format);
    t += PoleCsv(radek.Cas, o);
    t += o;
    t += TextCisla(radek.Sekundy, kDesetinSekund, z);
    for (size_t i = 0; i < sloupce.size(); ++i) {
        t += o;
        const double v = i < radek.Hodnoty.size() ? radek.Hodnoty[i] : kNeprecteno;
        // The separator is already written, so an unread value still holds its place and later
        // columns stay aligned.
        if (!Neprecteno(v)) t += TextCisla(v, sloupce[i].Desetin, z);
    }
    t += "\r\n";
    return t;
}
