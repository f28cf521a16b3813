// What the cards' state files share on both systems: their names and the object's set-up.
// Reading, writing and locking them: SouborStavuLinux.cpp, SouborStavuWindows.cpp.
#include "sim/SouborStavu.h"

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

SouborStavu::SouborStavu(std::filesystem::path cesta, std::string druh, size_t nejmensi, size_t nejvetsi,
                         Kontrola kontrola, bool naDisk)
    : cesta_(std::move(cesta)),
      druh_(std::move(druh)),
      nejmensi_(nejmensi),
      nejvetsi_(nejvetsi),
      kontrola_(std::move(kontrola)),
      naDisk_(naDisk) {}

}  // namespace sim
