// A recording of what a card's test tabs read: its columns, one row per sample, and
// each row as text, CSV (RFC 4180: a header row, CRLF line ends, fields quoted only
// where they must be) or one JSON object per line. The command line and the card
// windows write the same rows.
#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

struct SloupecZaznamu {
    std::string Nazev;  // "AIN0", "DIN15", "CNT1"
    int Desetin = 0;    // digits after the decimal point; 0: a whole number
};

// A value that was not read in this row (the window's counters while they are
// stopped): an empty CSV field, null in JSON.
inline constexpr double kNeprecteno = std::numeric_limits<double>::quiet_NaN();
inline bool Neprecteno(double v) { return std::isnan(v); }

struct RadekZaznamu {
    std::string Cas;      // wall-clock time of the sample, ISO 8601 with milliseconds
    double Sekundy = 0;   // since the recording started, from the monotonic clock
    std::vector<double> Hodnoty;  // one per column, in the columns' order
};

enum class FormatZaznamu {
    Csv,       // comma between fields, decimal point
    CsvExcel,  // semicolon between fields, decimal comma: a Czech spreadsheet opens it as numbers
    Jsonl,     // {"time": ..., "seconds": ..., "AIN0": ..., ...} a line
};

// The names of the two columns every row begins with.
inline constexpr const char* kSloupecCasu = "time";
inline constexpr const char* kSloupecSekund = "seconds";
inline constexpr int kDesetinSekund = 3;

// The header row (CSV, with its line end); empty for JSON lines, which name their
// values in every row.
std::string HlavickaZaznamu(const std::vector<SloupecZaznamu>& sloupce, FormatZaznamu format);
// One row with its line end.
std::string TextRadku(const std::vector<SloupecZaznamu>& sloupce, const RadekZaznamu& radek, FormatZaznamu format);

// A CSV field: in quotes, with every quote doubled, when it holds the separator, a
// quote, CR or LF; as it is otherwise.
std::string PoleCsv(std::string_view text, char oddelovac);
// A number in fixed notation with `desetin` decimals and the given decimal mark,
// whatever the locale; a negative zero after rounding is written as zero.
std::string TextCisla(double hodnota, int desetin, char desetinnaZnacka);
