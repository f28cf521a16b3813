/*
 * Plays the driver library inside the test process, from one global state that the test configures
 * and reads back. Instaluj resets that state, fills the function table and hooks the loader; most
 * library functions then pass through Proved, which records the call and applies the behaviour set
 * for it before the function does its own work.
 */
#include "tests/access/FalesnaKnihovna.h"

#include <algorithm>
#include <stdexcept>

#include "access/FunkceOx952.h"
#include "access/Ox952Api.h"

namespace falesna {
namespace {

Stav stav;
platform::TabulkaFunkci tabulka;

// Applies the configured behaviour of a function for a card; true when the function
// should go on and succeed, otherwise *kod holds what it returns.
bool Proved(const char* jmeno, int32_t karta, uint32_t* kod) {
    // Recorded before any behaviour applies, so calls that throw or return a code are counted too.
    stav.volani.push_back(std::string(jmeno) + "(" + std::to_string(karta) + ")");
    auto it = stav.chovani.find(jmeno);
    if (it == stav.chovani.end()) return true;
    auto pro = stav.kartaChovani.find(jmeno);
    // A behaviour bound to card 1 leaves the same call for card 0 working.
    if (pro != stav.kartaChovani.end() && pro->second != karta) return true;
    if (it->second == Chovani::Vyhodi) throw std::runtime_error(jmeno);
    if (it->second == Chovani::Kod) {
        *kod = stav.kod;
        return false;
    }
    return true;
}

// Returns from the enclosing function when a code is configured; it declares kod, so it can stand
// only once in a function.
#define KROK(jmeno, karta)                       \
    uint32_t kod = 0;                            \
    if (!Proved(jmeno, karta, &kod)) return kod;

// A negative or too large index gives nullptr, which the Card_ functions turn into code 9.
const Karta* Najdi(int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < stav.karty.size() ? &stav.karty[static_cast<size_t>(i)] : nullptr;
}

// The library's functions, named as in the interface's list (Open for OX952_Open).
uint32_t OX952_CALL InterfaceVersion() {
    // The result is the version itself, not a status, so a configured code is ignored here; a
    // configured throw still happens.
    uint32_t kod = 0;
    Proved("OX952_InterfaceVersion", -1, &kod);
    return stav.verzeInterface;
}
uint32_t OX952_CALL DriverVersion(uint32_t* v) { KROK("OX952_DriverVersion", -1) *v = stav.verzeDriver; return 0; }
uint32_t OX952_CALL CardsInSystem(uint32_t* n) {
    KROK("OX952_CardsInSystem", -1)
    *n = static_cast<uint32_t>(stav.karty.size());
    return 0;
}
uint32_t OX952_CALL Card_DID(int32_t c, uint32_t* v) { KROK("OX952_Card_DID", c) if (!Najdi(c)) return 9; *v = Najdi(c)->did; return 0; }
uint32_t OX952_CALL Card_BUS(int32_t c, uint32_t* v) { KROK("OX952_Card_BUS", c) if (!Najdi(c)) return 9; *v = Najdi(c)->bus; return 0; }
uint32_t OX952_CALL Card_SLOT(int32_t c, uint32_t* v) { KROK("OX952_Card_SLOT", c) if (!Najdi(c)) return 9; *v = Najdi(c)->slot; return 0; }
uint32_t OX952_CALL Open(int32_t c, uint32_t) { KROK("OX952_Open", c) return 0; }
uint32_t OX952_CALL Close(int32_t c) { KROK("OX952_Close", c) return 0; }
uint32_t OX952_CALL BAR05_BaseAdr(int32_t c, void** b, uint32_t* d) { KROK("OX952_BAR05_BaseAdr", c) *b = stav.pamet05; *d = sizeof stav.pamet05; return 0; }
uint32_t OX952_CALL BAR11_BaseAdr(int32_t c, void** b, uint32_t* d) { KROK("OX952_BAR11_BaseAdr", c) *b = stav.pamet11; *d = sizeof stav.pamet11; return 0; }
uint32_t OX952_CALL BAR13_BaseAdr(int32_t c, void** b, uint32_t* d) { KROK("OX952_BAR13_BaseAdr", c) *b = stav.pamet13; *d = sizeof stav.pamet13; return 0; }
uint32_t OX952_CALL IRQ_SetTimeout(int32_t c, uint32_t) { KROK("OX952_IRQ_SetTimeout", c) return 0; }
// This and the next three functions do not go through Proved: they leave no entry in volani and
// chovani does not affect them.
uint32_t OX952_CALL IRQ_Wait(int32_t, uint32_t*) { return 1; }
uint32_t OX952_CALL IRQ_Count(int32_t) { return 0; }
uint32_t OX952_CALL EEPROM_RD(int32_t, uint32_t, uint16_t* w) { *w = 0; return 0; }
uint32_t OX952_CALL EEPROM_WR(int32_t, uint32_t, uint16_t) { return 0; }

void NaplnTabulku() {
    tabulka = platform::TabulkaFunkci();
    // Every function of the interface; the two optional accessors are not there.
#define FALESNA_PRIDEJ(jmeno, R, P) PridejFunkciOx952<OX952_##jmeno##_t>(tabulka, "OX952_" #jmeno, &jmeno);
    // The interface's list expands the macro per function, pairing for example "OX952_Open" with
    // the local Open, so the local names must match the list.
    OX952_FUNKCE(FALESNA_PRIDEJ)
#undef FALESNA_PRIDEJ
}

}  // namespace

// The returned reference is the live global state, so behaviours and cards set through it after
// this call take effect on the next library call.
Stav& Instaluj() {
    stav = Stav{};
    stav.karty = {Karta{}};
    NaplnTabulku();
    platform::NastavZavadec([](const std::string& jmeno) -> platform::HKnihovna {
        return jmeno == "zorva_ox952.dll" ? &tabulka : nullptr;
    });
    return stav;
}

void Odinstaluj() {
    platform::NastavZavadec([](const std::string&) -> platform::HKnihovna { return nullptr; });
}

platform::TabulkaFunkci& Tabulka() { return tabulka; }

// Compares the whole recorded text, card index included: "OX952_Open(1)" matches, "OX952_Open"
// does not. Calls without a card are recorded with -1.
int Pocet(const std::string& volani) {
    return static_cast<int>(std::count(stav.volani.begin(), stav.volani.end(), volani));
}

}  // namespace falesna
