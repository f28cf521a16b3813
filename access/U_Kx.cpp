#include "access/U_Kx.h"

#include <cstdio>
#include <utility>

#include "access/FunkceOx952.h"
#include "access/RodinyKaret.h"
#include "platform/ZamekKarty.h"

namespace {

std::string Hex8(uint32_t kod) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", kod);
    return buf;
}

std::string ZpravaChybi(const char* predpona, const char* funkce) {
    return std::string(predpona) + " " + funkce + " (GetProcAddress)";
}
std::string ZpravaVyjimka(const char* funkce) {
    return std::string("Chyba volání funkce ") + funkce + " (vyjímka)";
}
std::string ZpravaKod(const char* funkce, uint32_t kod) {
    return std::string("Chyba volání funkce ") + funkce + " (návratový kód=0x" + Hex8(kod) + ")";
}

constexpr const char* kChybaFunkce = "Chyba funkce";             // start-up functions
constexpr const char* kChybaNacteni = "Chyba načtení funkce";    // everywhere else

template <typename Fn>
Fn Najdi(platform::HKnihovna knihovna, const char* jmeno) {
    return NajdiFunkciOx952<Fn>(knihovna, jmeno);
}

enum class Vysledek { Ok, Vyjimka, Kod };

// Calls a library function that returns a code; catches whatever it throws.
template <typename Fn, typename... Args>
Vysledek VolejKod(Fn fn, const char* jmeno, std::string& zprava, Args... args) {
    uint32_t kod = 0;
    try {
        kod = fn(args...);
    } catch (...) {
        zprava = ZpravaVyjimka(jmeno);
        return Vysledek::Vyjimka;
    }
    if (kod != 0) {
        zprava = ZpravaKod(jmeno, kod);
        return Vysledek::Kod;
    }
    return Vysledek::Ok;
}

// Looks up and calls one of the functions that report a value through an out
// parameter; true with *hodnota set when the call returned 0.
template <typename Fn, typename... Args>
bool NajdiAVolej(platform::HKnihovna knihovna, const char* jmeno, const char* predponaChybi,
                 std::string& zprava, uint32_t& hodnota, Args... args) {
    auto fn = Najdi<Fn>(knihovna, jmeno);
    if (fn == nullptr) {
        zprava = ZpravaChybi(predponaChybi, jmeno);
        return false;
    }
    uint32_t out = 0;
    if (VolejKod(fn, jmeno, zprava, args..., &out) != Vysledek::Ok) return false;
    hodnota = out;
    return true;
}

}  // namespace

std::string NazevModelu(uint32_t kodModelu) {
    const ModelKarty* m = NajdiModel(kodModelu);
    return m != nullptr ? m->Nazev : "???";
}

bool JeKonfigurovatelna(uint32_t kodModelu) {
    const ModelKarty* m = NajdiModel(kodModelu);
    return m != nullptr && m->Rodina != RodinaKaret::Zadna;
}

std::string TextPciDid(uint32_t kodModelu) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04X / %04X", kodModelu, kodModelu + 1);
    return buf;
}

bool NactiKnihovnu(TInfoKnihovny& info, std::string& zprava) {
    platform::HKnihovna knihovna = platform::LoadLibrary(kJmenoKnihovny);
    if (knihovna == nullptr) {
        zprava = "Knihovna zorva_ox952.dll nenalezena (LoadLibrary)";
        return false;
    }
    info.Knihovna = knihovna;

    const char* jmeno = "OX952_InterfaceVersion";
    auto verze = Najdi<OX952_InterfaceVersion_t>(knihovna, jmeno);
    if (verze == nullptr) {
        zprava = ZpravaChybi(kChybaFunkce, jmeno);
        return false;
    }
    try {
        info.VerzeInterface = verze();
    } catch (...) {
        zprava = ZpravaVyjimka(jmeno);
        return false;
    }

    if (!NajdiAVolej<OX952_DriverVersion_t>(knihovna, "OX952_DriverVersion", kChybaFunkce, zprava,
                                            info.VerzeDriver)) {
        return false;
    }
    if (!NajdiAVolej<OX952_CardsInSystem_t>(knihovna, "OX952_CardsInSystem", kChybaFunkce, zprava,
                                            info.PocetKaret)) {
        return false;
    }
    zprava = "Ok";
    return true;
}

bool NactiUdajeKarty(int32_t index, platform::HKnihovna knihovna, TKarta& karta, std::string& zprava) {
    karta.Index = index;
    karta.Knihovna = knihovna;
    karta.JmenoKnihovny = kJmenoKnihovny;

    uint32_t kod = 0;
    if (!NajdiAVolej<OX952_Card_DID_t>(knihovna, "OX952_Card_DID", kChybaNacteni, zprava, kod, index)) {
        return false;
    }
    karta.KodModelu = kod;
    karta.Model = NazevModelu(kod);
    if (!NajdiAVolej<OX952_Card_BUS_t>(knihovna, "OX952_Card_BUS", kChybaNacteni, zprava, karta.Bus, index)) {
        return false;
    }
    if (!NajdiAVolej<OX952_Card_SLOT_t>(knihovna, "OX952_Card_SLOT", kChybaNacteni, zprava, karta.Slot,
                                        index)) {
        return false;
    }
    zprava = "Ok";
    return true;
}

bool OtevriKartu(TKarta& karta, std::string& zprava) {
    karta.Otevrena = 0;
    const platform::HKnihovna k = karta.Knihovna;

    // Every function the connection needs is looked up before anything is called, in
    // this order; the first one missing is reported.
    const char* chybi = nullptr;
    const auto najdi = [&](auto typ, const char* jmeno) {
        using Fn = decltype(typ);
        Fn f = chybi == nullptr ? Najdi<Fn>(k, jmeno) : nullptr;
        if (f == nullptr && chybi == nullptr) chybi = jmeno;
        return f;
    };
    auto open = najdi(OX952_Open_t{}, "OX952_Open");
    auto close = najdi(OX952_Close_t{}, "OX952_Close");
    auto bar05 = najdi(OX952_BaseAdr_t{}, "OX952_BAR05_BaseAdr");
    auto bar11 = najdi(OX952_BaseAdr_t{}, "OX952_BAR11_BaseAdr");
    auto bar13 = najdi(OX952_BaseAdr_t{}, "OX952_BAR13_BaseAdr");
    auto irqWait = najdi(OX952_IRQ_Wait_t{}, "OX952_IRQ_Wait");
    auto irqCount = najdi(OX952_IRQ_Count_t{}, "OX952_IRQ_Count");
    auto irqTimeout = najdi(OX952_IRQ_SetTimeout_t{}, "OX952_IRQ_SetTimeout");
    auto eepromRd = najdi(OX952_EEPROM_RD_t{}, "OX952_EEPROM_RD");
    auto eepromWr = najdi(OX952_EEPROM_WR_t{}, "OX952_EEPROM_WR");
    if (chybi != nullptr) {
        zprava = ZpravaChybi(kChybaNacteni, chybi);
        return false;
    }

    // One program per card: while another process has the card open, it is not opened
    // here, so that the two never talk over one UART or rewrite each other's memories.
    if (!platform::ZamkniKartu(karta.Bus, karta.Slot, zprava)) return false;

    const int32_t index = karta.Index;
    if (VolejKod(open, "OX952_Open", zprava, index, uint32_t{1}) != Vysledek::Ok) {
        platform::OdemkniKartu(karta.Bus, karta.Slot);
        return false;
    }

    // After the card is open, a returned error code closes it again; an exception
    // ends the operation at once, nothing more is called.
    auto selhani = [&](Vysledek v) {
        if (v == Vysledek::Kod) {
            try {
                close(index);
            } catch (...) {
            }
        }
        platform::OdemkniKartu(karta.Bus, karta.Slot);
        return false;
    };

    // The optional accessors decide how the windows are reached.
    auto cti = Najdi<OX952_BAR_Read8_t>(k, "OX952_BAR_Read8");
    auto zapis = Najdi<OX952_BAR_Write8_t>(k, "OX952_BAR_Write8");
    if (cti == nullptr || zapis == nullptr) cti = nullptr, zapis = nullptr;

    struct KrokOkna {
        OX952_BaseAdr_t fn;
        const char* jmeno;
        OknoRegistru* okno;
        uint32_t* delka;
    };
    const KrokOkna okna[] = {
        {bar05, "OX952_BAR05_BaseAdr", &karta.BAR05, &karta.BAR05Delka},
        {bar11, "OX952_BAR11_BaseAdr", &karta.BAR11, &karta.BAR11Delka},
        {bar13, "OX952_BAR13_BaseAdr", &karta.BAR13, &karta.BAR13Delka},
    };
    for (const auto& krok : okna) {
        void* baze = nullptr;
        uint32_t delka = 0;
        const Vysledek v = VolejKod(krok.fn, krok.jmeno, zprava, index, &baze, &delka);
        if (v != Vysledek::Ok) return selhani(v);
        *krok.okno = OknoRegistru{baze, cti, zapis};
        *krok.delka = delka;
    }

    const Vysledek v = VolejKod(irqTimeout, "OX952_IRQ_SetTimeout", zprava, index, uint32_t{1});
    if (v != Vysledek::Ok) return selhani(v);

    karta.FnIRQ_Wait = irqWait;
    karta.FnIRQ_Count = irqCount;
    karta.FnEEPROM_RD = eepromRd;
    karta.FnEEPROM_WR = eepromWr;
    karta.Otevrena = 1;
    zprava = "Ok";
    return true;
}

bool ZavriKartu(TKarta& karta, std::string& zprava) {
    if (karta.Otevrena == 0) {
        zprava = "Ok";
        return true;
    }
    auto close = Najdi<OX952_Close_t>(karta.Knihovna, "OX952_Close");
    if (close == nullptr) {
        zprava = ZpravaChybi(kChybaNacteni, "OX952_Close");
        return false;
    }
    // A card whose close failed stays open, and this process keeps its lock.
    if (VolejKod(close, "OX952_Close", zprava, karta.Index) != Vysledek::Ok) return false;
    karta.Otevrena = 0;
    platform::OdemkniKartu(karta.Bus, karta.Slot);
    zprava = "Ok";
    return true;
}
