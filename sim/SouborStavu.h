// A card's state files: where in its state directory each memory persists, and how a
// state file is written so that it always holds one complete content.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sim {

// "<serial number><pripona>" with every character other than a letter, a digit, '-',
// '_' and '.' replaced by '_', so the name stays a plain file inside the state
// directory whatever the serial number holds ("../x" gives ".._x", "" gives "_").
std::string JmenoSouboruStavu(const std::string& vyrobniCislo, std::string_view pripona);

// Writes `obsah` to a temporary file beside `soubor`, flushes it to the disk and
// renames it over `soubor`; creates the directory when it does not exist yet. Returns
// "" on success, otherwise what went wrong (the old file is then untouched).
std::string ZapisSouborStavu(const std::filesystem::path& soubor, std::string_view obsah);

}  // namespace sim
