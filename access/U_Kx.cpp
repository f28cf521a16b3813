#include "access/U_Kx.h"

#include <cstdio>
#include <utility>

#include "access/FunkceOx952.h"
#include "access/RodinyKaret.h"
#include "platform/Ochrana.h"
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

enum class Vysledek { Ok, Vyjimka, Kod };

// Calls a library function that returns a code; catches whatever exception ends it
// (a C++ one, or on Windows a structured one).
template <typename Fn, typename... Args>
Vysledek VolejKod(const FunkceKnihovny<Fn>& f, std::string& zprava, Args... args) {
    uint32_t kod = 0;
    if (platform::VolejChranene([&] { kod = f.fn(args...); }).vyjimka) {
        zprava = ZpravaVyjimka(f.jmeno);
        return Vysledek::Vyjimka;
    }
    if (kod != 0) {
        zprava = ZpravaKod(f.jmeno, kod);
        return Vysledek::Kod;
    }
    return Vysledek::Ok;
}

// Calls one of the functions that report a value through an out parameter, after
// checking that the library has it; true with *hodnota set when the call returned 0.
template <typename Fn, typename... Args>
bool NajdiAVolej(const FunkceKnihovny<Fn>& f, const char* predponaChybi, std::string& zprava, uint32_t& hodnota,
                 Args... args) {
    if (f.fn == nullptr) {
        zprava = ZpravaChybi(predponaChybi, f.jmeno);
        return false;
    }
    uint32_t out = 0;
    if (VolejKod(f, zprava, args..., &out) != Vysledek::Ok) return false;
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
        // A library found but of the other width says which program to start instead.
        zprava = platform::DuvodNenacteni();
        if (zprava.empty()) zprava = "Knihovna zorva_ox952.dll nenalezena (LoadLibrary)";
        return false;
    }
    info.Knihovna = knihovna;
    const VazbaOx952 f = NavazOx952(knihovna);

    if (f.InterfaceVersion.fn == nullptr) {
        zprava = ZpravaChybi(kChybaFunkce, f.InterfaceVersion.jmeno);
        return false;
    }
    if (platform::VolejChranene([&] { info.VerzeInterface = f.InterfaceVersion.fn(); }).vyjimka) {
        zprava = ZpravaVyjimka(f.InterfaceVersion.jmeno);
        return false;
    }

    if (!NajdiAVolej(f.DriverVersion, kChybaFunkce, zprava, info.VerzeDriver)) return false;
    if (!NajdiAVolej(f.CardsInSystem, kChybaFunkce, zprava, info.PocetKaret)) return false;
    zprava = "Ok";
    return true;
}

bool NactiUdajeKarty(int32_t index, platform::HKnihovna knihovna, TKarta& karta, std::string& zprava) {
    karta.Index = index;
    karta.Knihovna = knihovna;
    karta.JmenoKnihovny = kJmenoKnihovny;
    const VazbaOx952 f = NavazOx952(knihovna);

    uint32_t kod = 0;
    if (!NajdiAVolej(f.Card_DID, kChybaNacteni, zprava, kod, index)) return false;
    karta.KodModelu = kod;
    karta.Model = NazevModelu(kod);
    if (!NajdiAVolej(f.Card_BUS, kChybaNacteni, zprava, karta.Bus, index)) return false;
    if (!NajdiAVolej(f.Card_SLOT, kChybaNacteni, zprava, karta.Slot, index)) return false;
    zprava = "Ok";
    return true;
}

namespace {

// OtevriKartu's work: on success the record holds one hold of the card's lock.
bool OtevriSpojeni(TKarta& karta, std::string& zprava) {
    karta.Otevrena = 0;
    const VazbaOx952 f = NavazOx952(karta.Knihovna);

    // Every function the connection needs must be there before anything is called; the
    // first one missing, in this order, is reported.
    if (const char* chybi = PrvniChybejici(f.Open, f.Close, f.BAR05_BaseAdr, f.BAR11_BaseAdr, f.BAR13_BaseAdr,
                                           f.IRQ_Wait, f.IRQ_Count, f.IRQ_SetTimeout, f.EEPROM_RD, f.EEPROM_WR)) {
        zprava = ZpravaChybi(kChybaNacteni, chybi);
        return false;
    }

    // One program per card: while another process has the card open, it is not opened
    // here, so that the two never talk over one UART or rewrite each other's memories.
    if (!platform::ZamkniKartu(karta.Bus, karta.Slot, zprava)) return false;

    const int32_t index = karta.Index;
    if (VolejKod(f.Open, zprava, index, uint32_t{1}) != Vysledek::Ok) {
        platform::OdemkniKartu(karta.Bus, karta.Slot);
        return false;
    }

    // After the card is open, a returned error code closes it again; an exception
    // ends the operation at once, nothing more is called.
    auto selhani = [&](Vysledek v) {
        if (v == Vysledek::Kod) platform::VolejChranene([&] { f.Close.fn(index); });
        platform::OdemkniKartu(karta.Bus, karta.Slot);
        return false;
    };

    // The optional accessors decide how the windows are reached: both, or neither.
    const bool pristupy = f.BAR_Read8.fn != nullptr && f.BAR_Write8.fn != nullptr;
    const OX952_BAR_Read8_t cti = pristupy ? f.BAR_Read8.fn : nullptr;
    const OX952_BAR_Write8_t zapis = pristupy ? f.BAR_Write8.fn : nullptr;

    struct KrokOkna {
        const FunkceKnihovny<OX952_BaseAdr_t>& baze;
        OknoRegistru* okno;
        uint32_t* delka;
    };
    const KrokOkna okna[] = {
        {f.BAR05_BaseAdr, &karta.BAR05, &karta.BAR05Delka},
        {f.BAR11_BaseAdr, &karta.BAR11, &karta.BAR11Delka},
        {f.BAR13_BaseAdr, &karta.BAR13, &karta.BAR13Delka},
    };
    for (const auto& krok : okna) {
        void* baze = nullptr;
        uint32_t delka = 0;
        const Vysledek v = VolejKod(krok.baze, zprava, index, &baze, &delka);
        if (v != Vysledek::Ok) return selhani(v);
        *krok.okno = OknoRegistru{baze, cti, zapis};
        *krok.delka = delka;
    }

    const Vysledek v = VolejKod(f.IRQ_SetTimeout, zprava, index, uint32_t{1});
    if (v != Vysledek::Ok) return selhani(v);

    karta.FnIRQ_Wait = f.IRQ_Wait.fn;
    karta.FnIRQ_Count = f.IRQ_Count.fn;
    karta.FnEEPROM_RD = f.EEPROM_RD.fn;
    karta.FnEEPROM_WR = f.EEPROM_WR.fn;
    karta.Otevrena = 1;
    zprava = "Ok";
    return true;
}

}  // namespace

bool OtevriKartu(TKarta& karta, std::string& zprava) {
    // A record opened again while open still has the hold of its earlier open: that one
    // is given back once this open has taken its own (or failed, which leaves the record
    // closed), so that the record's one close gives back the one hold it has.
    const bool drziZamek = karta.Otevrena != 0;
    const bool ok = OtevriSpojeni(karta, zprava);
    if (drziZamek) platform::OdemkniKartu(karta.Bus, karta.Slot);
    return ok;
}

bool ZavriKartu(TKarta& karta, std::string& zprava) {
    if (karta.Otevrena == 0) {
        zprava = "Ok";
        return true;
    }
    const VazbaOx952 f = NavazOx952(karta.Knihovna);
    if (f.Close.fn == nullptr) {
        zprava = ZpravaChybi(kChybaNacteni, f.Close.jmeno);
        return false;
    }
    // A card whose close failed stays open, and this process keeps its lock.
    if (VolejKod(f.Close, zprava, karta.Index) != Vysledek::Ok) return false;
    karta.Otevrena = 0;
    platform::OdemkniKartu(karta.Bus, karta.Slot);
    zprava = "Ok";
    return true;
}
