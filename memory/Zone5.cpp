// Zone5 of the bridge EEPROM: search, reading and the interruption-safe write.
#include "memory/Zone5.h"
#include "access/FunkceOx952.h"

#include "memory/Texty.h"
#include "platform/Knihovna.h"
#include "platform/Ochrana.h"

namespace {

constexpr const char* kNenalezena = "Chyba EEPROM (nenalezena Zone5)";
constexpr const char* kNeplatnaHlavicka = "Chyba EEPROM (neplatná hlavička)";
constexpr const char* kNeuplna = "Chyba EEPROM (neúplná Zone5)";
constexpr const char* kChybnaData = "Chyba EEPROM (chybná data)";
constexpr const char* kMalo = "Chyba programování karty (nedostatečný prostor pro Zone5 v EEPROM)";
constexpr const char* kZapsana = "Konfigurační paměť zapsána  (nové nastavení se projeví po restartu PC)";

// One word through the library; a function that is missing, returns non-zero or
// ends with an exception (C++ or structured) all count as a failed access.
bool CtiSlovo(OX952_EEPROM_RD_t fn, int32_t karta, uint32_t adresa, uint16_t& slovo) {
    if (fn == nullptr || adresa >= EEPROM_POCET_SLOV) return false;
    uint16_t s = 0;
    uint32_t kod = 1;
    if (platform::VolejChranene([&] { kod = fn(karta, adresa, &s); }).vyjimka || kod != 0) return false;
    slovo = s;
    return true;
}

bool ZapisSlovo(OX952_EEPROM_WR_t fn, int32_t karta, uint32_t adresa, uint16_t slovo) {
    if (fn == nullptr || adresa >= EEPROM_POCET_SLOV) return false;
    uint32_t kod = 1;
    return !platform::VolejChranene([&] { kod = fn(karta, adresa, slovo); }).vyjimka && kod == 0;
}

}  // namespace

ObrazZone5 SestavObrazZone5(const std::array<uint8_t, 6>& vystupy, uint8_t smer, uint8_t pullUp) {
    ObrazZone5 o{};
    uint32_t k = 0;
    for (uint16_t p = 0; p < 6; ++p) {
        o[k++] = ZONE5_KLIC | p;
        o[k++] = ZONE5_DALSI | vystupy[p];
    }
    o[k++] = ZONE5_KLIC | ZONE5_TAG_SMER;
    o[k++] = ZONE5_DALSI | smer;
    o[k++] = ZONE5_KLIC | ZONE5_TAG_PULLUP;
    o[k++] = pullUp;
    o[k++] = ZONE5_KONEC;
    return o;
}

bool NajdiZone5(TKarta& karta, std::string& zprava) {
    const auto cti = NajdiFunkciOx952<OX952_EEPROM_RD_t>(karta.Knihovna, "OX952_EEPROM_RD");
    if (cti == nullptr) {
        zprava = "Chyba načtení funkce OX952_EEPROM_RD (GetProcAddress)";
        return false;
    }
    uint16_t slovo = 0;
    if (!CtiSlovo(cti, karta.Index, 0, slovo)) {
        zprava = kChybaCteniEEPROM;
        return false;
    }
    const uint16_t hlavicka = slovo;
    if ((hlavicka & EEPROM_HLAVICKA_MASKA) != EEPROM_HLAVICKA) {
        zprava = kNeplatnaHlavicka;
        return false;
    }
    if ((hlavicka & EEPROM_ZONA5) == 0) {
        zprava = kNenalezena;
        return false;
    }
    uint32_t a = 1;
    // Reads words from `a` on until `konec` holds for the word just read.
    auto precti = [&](auto konec) {
        do {
            if (a >= EEPROM_POCET_SLOV) {
                zprava = kNenalezena;
                return false;
            }
            if (!CtiSlovo(cti, karta.Index, a, slovo)) {
                zprava = kChybaCteniEEPROM;
                return false;
            }
            ++a;
        } while (!konec(slovo));
        return true;
    };
    auto posledniVRetezci = [](uint16_t s) { return (s & EEPROM_RETEZ_DALSI) == 0; };
    int retezu[] = {(hlavicka & EEPROM_ZONA_BIT4) ? 1 : 0, (hlavicka & EEPROM_ZONA_BIT3) ? 1 : 0,
                    (hlavicka & EEPROM_ZONA_BIT2) ? 2 : 0, (hlavicka & EEPROM_ZONA_BIT1) ? 1 : 0};
    for (int n : retezu) {
        for (int i = 0; i < n; ++i) {
            if (!precti(posledniVRetezci)) return false;
        }
    }
    if (!precti([](uint16_t s) { return s == 0x0000; })) return false;
    if (a >= EEPROM_POCET_SLOV) {
        zprava = kNenalezena;
        return false;
    }
    if (!CtiSlovo(cti, karta.Index, a, slovo)) {
        zprava = kChybaCteniEEPROM;
        return false;
    }
    karta.AdresaZone5 = a;
    zprava.clear();
    return true;
}

// Panel 0 gets the texts only: the read and the write are short and synchronous, and no
// other handler of the window may run in their middle (a close would end the connection
// under them, a second command would interleave with them), so nothing here lets the
// window process its messages.
bool CtiZone5(TKarta& karta, const U_GDV::ModelDIO& model, U_GDV::TStavDIO& stav, const platform::Panel0& panel0) {
    std::string zprava;
    if (!NajdiZone5(karta, zprava)) {
        platform::Ukaz(panel0, zprava);
        return false;
    }
    platform::Ukaz(panel0, kProbihaCteniKonfigurace);
    U_GDV::TStavDIO novy = stav;
    for (auto& v : novy.Vystupy) v.PocatecniDOUT = 0;
    novy.Smer = 0;
    novy.PullUp = GDV_PULLUP_ON;
    auto chyba = [&](const char* text) {
        platform::Ukaz(panel0, text);
        return false;
    };
    uint32_t a = karta.AdresaZone5;
    for (;;) {
        uint16_t klic = 0, hodnota = 0;
        if (a >= EEPROM_POCET_SLOV) return chyba(kNeuplna);
        if (!CtiSlovo(karta.FnEEPROM_RD, karta.Index, a, klic)) return chyba(kChybaCteniEEPROM);
        if (klic == ZONE5_KONEC) break;
        if (++a >= EEPROM_POCET_SLOV) return chyba(kNeuplna);
        if (!CtiSlovo(karta.FnEEPROM_RD, karta.Index, a, hodnota)) return chyba(kChybaCteniEEPROM);
        ++a;
        if ((klic & 0xFF00) != ZONE5_KLIC || (hodnota & 0x7F00) != 0) return chyba(kChybnaData);
        const uint8_t tag = static_cast<uint8_t>(klic & 0xFF);
        const uint8_t v = static_cast<uint8_t>(hodnota & 0xFF);
        if (tag <= ZONE5_TAG_PORT_MAX) novy.Vystupy[tag].PocatecniDOUT = v;
        else if (tag == ZONE5_TAG_SMER) novy.Smer = U_GDV::UpravSmer(model, v);
        else if (tag == ZONE5_TAG_PULLUP) novy.PullUp = v;
    }
    // Only a complete list changes the record.
    for (int p = 0; p < GDV_POCET_PORTU; ++p) stav.Vystupy[p].PocatecniDOUT = novy.Vystupy[p].PocatecniDOUT;
    stav.Smer = novy.Smer;
    stav.PullUp = novy.PullUp;
    return true;
}

bool ZapisZone5(TKarta& karta, const std::array<uint8_t, 6>& vystupy, uint8_t smer, uint8_t pullUp,
                const platform::Panel0& panel0) {
    std::string zprava;
    if (!NajdiZone5(karta, zprava)) {
        platform::Ukaz(panel0, zprava);
        return false;
    }
    const uint32_t a = karta.AdresaZone5;
    if (a > ZONE5_NEJVYSSI_START) {
        platform::Ukaz(panel0, kMalo);
        return false;
    }
    const ObrazZone5 obraz = SestavObrazZone5(vystupy, smer, pullUp);
    platform::Ukaz(panel0, kProbihaZapisKonfigurace);
    auto zapis = [&](uint32_t k, uint16_t slovo) { return ZapisSlovo(karta.FnEEPROM_WR, karta.Index, a + k, slovo); };
    // The word read back must be the one written; a read that fails is its own error.
    auto over = [&](uint32_t k, const char*& chyba) {
        uint16_t slovo = 0;
        if (!CtiSlovo(karta.FnEEPROM_RD, karta.Index, a + k, slovo)) chyba = kChybaCteniEEPROM;
        else if (slovo != obraz[k]) chyba = kChybaZapisuEEPROM;
        return chyba == nullptr;
    };
    // While the first word is the end word, the zone reads as empty (the defaults), so
    // the entries behind it are never read half-written. They are written and checked
    // first; the first key word, written last, makes the new list valid at once.
    // The end word must have taken before any entry is touched: a worn cell that kept
    // the old key would put the old list's head in front of half-new entries, which
    // reads as valid. Read back, it stops the write with the old zone still whole.
    const char* chyba = nullptr;
    if (!zapis(0, ZONE5_KONEC)) chyba = kChybaZapisuEEPROM;
    if (chyba == nullptr) {
        uint16_t slovo = 0;
        if (!CtiSlovo(karta.FnEEPROM_RD, karta.Index, a, slovo) || slovo != ZONE5_KONEC) chyba = kChybaZapisuEEPROM;
    }
    for (uint32_t k = 1; chyba == nullptr && k < ZONE5_DELKA_OBRAZU; ++k) {
        if (!zapis(k, obraz[k])) chyba = kChybaZapisuEEPROM;
    }
    for (uint32_t k = 1; chyba == nullptr && k < ZONE5_DELKA_OBRAZU; ++k) over(k, chyba);
    if (chyba == nullptr && !zapis(0, obraz[0])) chyba = kChybaZapisuEEPROM;
    if (chyba == nullptr) over(0, chyba);
    if (chyba != nullptr) {
        platform::Ukaz(panel0, chyba);
        return false;
    }
    platform::Ukaz(panel0, kZapsana);
    return true;
}
