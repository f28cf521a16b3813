// A build without the history's libraries: every function of the history with the
// history off, so that the operations and the commands build unchanged.
#include "history/Historie.h"

namespace historie {

std::string VychoziSoubor() { return {}; }
Nastaveni NastaveniZProstredi() {
    Nastaveni n;
    n.Kam = Nastaveni::Cil::Vypnuto;
    return n;
}
void Nastav(const Nastaveni&) {}
void Vypni() {}
bool Zapnuta() { return false; }
void NastavOznameni(std::function<void(const std::string&)>) {}
std::string Oznameni() { return {}; }
void NastavVerzeKnihovny(const std::string&) {}
void Probiha::Dokonci(const std::string&, const Json&) {
    udalost_.reset();
    karta_ = nullptr;
}
uint32_t Probiha::Trvani() const { return tiky_; }
Probiha Zacni(const TKarta&, const char*, const Json&) { return {}; }
void Zaznamenej(const TKarta&, const char*, const std::string&, const Json&) {}
void Videna(const TKarta&) {}
std::string KlicKarty(const TKarta& karta) { return karta.VyrobniCislo; }
std::string Sha256Souboru(const std::string&, uint64_t*) { return {}; }
std::string SkryjHeslo(const std::string& uri) { return uri; }
Cteni Cti(const Dotaz&) {
    Cteni c;
    c.Chyba = "tato sestava programu nemá historii karet";
    return c;
}
Json UdalostJson(const Udalost&) { return Json::object(); }

}  // namespace historie
