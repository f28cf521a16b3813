// The report of a card test, for a quality system to file: a JSON document and a
// self-contained HTML page (no script, no external file, printable on A4), both named
// from the card's serial number, its type and the test's date and time, and written
// only as new files.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "kontroly/TestKarty.h"

nlohmann::ordered_json ProtokolJson(const ProtokolKarty& protokol);
// The JSON report as its file holds it: indented by 2, text that is not UTF-8 replaced,
// a newline at the end.
std::string ProtokolJsonText(const ProtokolKarty& protokol);
std::string ProtokolHtml(const ProtokolKarty& protokol);

// "SIM-000001_MFX-5380KN_2024-05-07_14-03-22": serial number, type designation (the
// model's name when the card gave none), start date and time; every character other
// than a letter, digit, '-', '_' and '.' becomes '_'.
std::string ZakladJmenaProtokolu(const ProtokolKarty& protokol);

// Writes the JSON (.json) and the HTML (.html) report into `slozka` under the base
// name, with _2, _3, ... when either name is taken by any entry (a dangling link too).
// Each file is written as a new temporary file and moved to its name only where no
// entry of that name exists, so nothing is ever overwritten or written through a link.
// The two paths go to `soubory`; false with the reason.
bool UlozProtokol(const ProtokolKarty& protokol, const std::string& slozka, std::vector<std::string>& soubory,
                  std::string& chyba);

// Writes `obsah` as the new file `cesta` (temporary file, then moved to the name only
// when it is free). False with the reason.
bool ZapisNovySoubor(const std::string& cesta, const std::string& obsah, std::string& chyba);
