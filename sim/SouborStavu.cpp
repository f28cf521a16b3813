// Names and atomic writing of the cards' state files.
#include "sim/SouborStavu.h"

#include <system_error>

#include "platform/Soubory.h"

namespace sim {

std::string JmenoSouboruStavu(const std::string& vyrobniCislo, std::string_view pripona) {
    std::string s = vyrobniCislo;
    for (char& c : s) {
        const bool dobry = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (!dobry) c = '_';
    }
    if (s.empty() || s == "." || s == "..") s = "_" + s;
    return s + std::string(pripona);
}

std::string ZapisSouborStavu(const std::filesystem::path& soubor, std::string_view obsah) {
    std::error_code ec;
    if (soubor.has_parent_path()) std::filesystem::create_directories(soubor.parent_path(), ec);
    if (ec) return "cannot create the state directory " + platform::Utf8ZCesty(soubor.parent_path()) + ": " + ec.message();
    return platform::ZapisSouborNahrazenim(soubor, obsah);
}

}  // namespace sim
