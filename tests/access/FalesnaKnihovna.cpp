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
    stav.volani.push_back(std::string(jmeno) + "(" + std::to_string(karta) + ")");
    auto it = stav.chovani.find(jmeno);
    if (it == stav.chovani.end()) return true;
    auto pro = stav.kartaChovani.find(jmeno);
    if (pro != stav.kartaChovani.end() && pro->second != karta) return true;
    if (it->second == Chovani::Vyhodi) throw std::runtime_error(jmeno);
    if (it->second == Chovani::Kod) {
        *kod = stav.kod;
        return false;
    }
    return true;
}

#define KROK(jmeno, karta)                       \
    uint32_t kod = 0;                            \
    if (!Proved(jmeno, karta, &kod)) return kod;

const Karta* Najdi(int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < stav.karty.size() ? &stav.karty[static_cast<size_t>(i)] : nullptr;
}

extern "C" {
uint32_t OX952_CALL InterfaceVersion() {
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
uint32_t OX952_CALL CardDid(int32_t c, uint32_t* v) { KROK("OX952_Card_DID", c) if (!Najdi(c)) return 9; *v = Najdi(c)->did; return 0; }
uint32_t OX952_CALL CardBus(int32_t c, uint32_t* v) { KROK("OX952_Card_BUS", c) if (!Najdi(c)) return 9; *v = Najdi(c)->bus; return 0; }
uint32_t OX952_CALL CardSlot(int32_t c, uint32_t* v) { KROK("OX952_Card_SLOT", c) if (!Najdi(c)) return 9; *v = Najdi(c)->slot; return 0; }
uint32_t OX952_CALL Open(int32_t c, uint32_t) { KROK("OX952_Open", c) return 0; }
uint32_t OX952_CALL Close(int32_t c) { KROK("OX952_Close", c) return 0; }
uint32_t OX952_CALL Bar05(int32_t c, void** b, uint32_t* d) { KROK("OX952_BAR05_BaseAdr", c) *b = stav.pamet05; *d = sizeof stav.pamet05; return 0; }
uint32_t OX952_CALL Bar11(int32_t c, void** b, uint32_t* d) { KROK("OX952_BAR11_BaseAdr", c) *b = stav.pamet11; *d = sizeof stav.pamet11; return 0; }
uint32_t OX952_CALL Bar13(int32_t c, void** b, uint32_t* d) { KROK("OX952_BAR13_BaseAdr", c) *b = stav.pamet13; *d = sizeof stav.pamet13; return 0; }
uint32_t OX952_CALL IrqTimeout(int32_t c, uint32_t) { KROK("OX952_IRQ_SetTimeout", c) return 0; }
uint32_t OX952_CALL IrqWait(int32_t, uint32_t*) { return 1; }
uint32_t OX952_CALL IrqCount(int32_t) { return 0; }
uint32_t OX952_CALL EepromRd(int32_t, uint32_t, uint16_t* w) { *w = 0; return 0; }
uint32_t OX952_CALL EepromWr(int32_t, uint32_t, uint16_t) { return 0; }
}

void NaplnTabulku() {
    tabulka = platform::TabulkaFunkci();
    PridejFunkciOx952(tabulka, "OX952_InterfaceVersion", &InterfaceVersion);
    PridejFunkciOx952(tabulka, "OX952_DriverVersion", &DriverVersion);
    PridejFunkciOx952(tabulka, "OX952_CardsInSystem", &CardsInSystem);
    PridejFunkciOx952(tabulka, "OX952_Card_DID", &CardDid);
    PridejFunkciOx952(tabulka, "OX952_Card_BUS", &CardBus);
    PridejFunkciOx952(tabulka, "OX952_Card_SLOT", &CardSlot);
    PridejFunkciOx952(tabulka, "OX952_Open", &Open);
    PridejFunkciOx952(tabulka, "OX952_Close", &Close);
    PridejFunkciOx952(tabulka, "OX952_BAR05_BaseAdr", &Bar05);
    PridejFunkciOx952(tabulka, "OX952_BAR11_BaseAdr", &Bar11);
    PridejFunkciOx952(tabulka, "OX952_BAR13_BaseAdr", &Bar13);
    PridejFunkciOx952(tabulka, "OX952_IRQ_SetTimeout", &IrqTimeout);
    PridejFunkciOx952(tabulka, "OX952_IRQ_Wait", &IrqWait);
    PridejFunkciOx952(tabulka, "OX952_IRQ_Count", &IrqCount);
    PridejFunkciOx952(tabulka, "OX952_EEPROM_RD", &EepromRd);
    PridejFunkciOx952(tabulka, "OX952_EEPROM_WR", &EepromWr);
}

}  // namespace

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

int Pocet(const std::string& volani) {
    return static_cast<int>(std::count(stav.volani.begin(), stav.volani.end(), volani));
}

}  // namespace falesna
