#include "operations/OperaceTestu.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "access/RodinyKaret.h"
#include "cisla/Vstupy.h"
#include "drivers/Rodiny.h"
#include "drivers/U_LXR.h"
#include "drivers/U_LXR5120ST.h"
#include "drivers/U_LXR5260ST.h"
#include "drivers/U_MFX5380K.h"

namespace {

RodinaKaret Rodina(const TKarta& karta) {
    const PopisRodiny* r = RodinaKarty(karta.KodModelu);
    return r == nullptr ? RodinaKaret::Zadna : r->Rodina;
}

bool Multifunkcni(const TKarta& karta) { return Rodina(karta) == RodinaKaret::MFX5380K; }
bool Citacova(const TKarta& karta) {
    return Rodina(karta) == RodinaKaret::LXR5120ST || Rodina(karta) == RodinaKaret::LXR5260ST;
}

// The model's name for the messages: "MFX-5380KN".
std::string Model(const TKarta& karta) {
    const ModelKarty* m = NajdiModel(karta.KodModelu);
    return m != nullptr ? m->Nazev : karta.Model;
}

template <typename Z>
Z NeniNaKarte(const TKarta& karta, const char* co) {
    Z z;
    z.Stav = VysledekTestu::NeniNaKarte;
    z.Zprava = "Karta " + Model(karta) + " " + co;
    return z;
}

// An acquisition that did not end in time.
std::string NeodpovidaAIN() {
    return "Karta přestala odpovídat: měření vstupů neskončilo do " + std::to_string(kLimitAkviziceTestuMs) + " ms";
}

// A number as given, in the shortest form that reads back the same.
std::string TextCisla(double v) {
    char t[32];
    for (int p = 1; p <= 17; ++p) {
        std::snprintf(t, sizeof t, "%.*g", p, v);
        if (std::strtod(t, nullptr) == v) break;
    }
    return t;
}

U_MFX5380K::TStavMF StavSeZesilenim(const ZesileniAIN& zesileni) {
    U_MFX5380K::TStavMF stav;
    U_MFX5380K::VychoziStav(stav);
    for (size_t k = 0; k < zesileni.size(); ++k) stav.AIN[k].Zesileni = zesileni[k];
    return stav;
}

void Naprogramuj(const TKarta& karta, const ZesileniAIN& zesileni) {
    std::string z;
    U_MFX5380K::NastavAIN(karta, StavSeZesilenim(zesileni), z);
}

// One acquisition of the running scan; the block stored in `stav` (its gains set).
bool Blok(const TKarta& karta, std::optional<uint32_t> limitMs, U_MFX5380K::TStavMF& stav) {
    const auto blok = limitMs ? U_MFX5380K::CtiBlokAIN(karta, *limitMs) : U_MFX5380K::CtiBlokAIN(karta);
    if (!blok) return false;
    U_MFX5380K::UlozBlokAIN(*blok, stav);
    return true;
}

// One acquisition with the scan programmed with `zesileni`; the block stored in `stav`.
bool Akvizice(const TKarta& karta, const ZesileniAIN& zesileni, U_MFX5380K::TStavMF& stav) {
    Naprogramuj(karta, zesileni);
    stav = StavSeZesilenim(zesileni);
    return Blok(karta, kLimitAkviziceTestuMs, stav);
}

// Gain codes 0-5 or the first one refused in `v`.
template <typename Z>
bool PlatnaZesileni(const ZesileniAIN& zesileni, Z& v) {
    for (size_t k = 0; k < zesileni.size(); ++k) {
        if (zesileni[k] < 0 || zesileni[k] > 5) {
            v.Stav = VysledekTestu::ChybaHodnot;
            v.Zprava = TextChybyHodnoty("Zesílení AIN" + std::to_string(k), std::to_string(zesileni[k]),
                                        "kód 0 až 5 (1x až 32x)");
            return false;
        }
    }
    return true;
}

// The record of a stored block.
void UlozVstupy(const U_MFX5380K::TStavMF& stav, AnalogoveVstupy& v) {
    for (size_t k = 0; k < 8; ++k) {
        v.Zesileni[k] = stav.AIN[k].Zesileni;
        v.Kody[k] = stav.AIN[k].Kod;
        v.Volty[k] = stav.AIN[k].Hodnota;
        v.Rozsahy[k] = U_MFX5380K::NazevRozsahuAIN(static_cast<uint8_t>(v.Zesileni[k]));
        v.Texty[k] = TextDesetinny(v.Volty[k], 4);
    }
    v.DIN = static_cast<uint16_t>(stav.DINNizky | (stav.DINVysoky << 8));
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = "Ok";
}

}  // namespace

std::string TextChybyHodnoty(const std::string& pole, const std::string& zadano, const std::string& povoleno) {
    const std::string co = zadano.empty() ? std::string("nic nezadáno") : "„" + zadano + "“";
    return std::string(kChybaZadanychHodnot) + " – " + pole + ": " + co + " (povoleno: " + povoleno + ")";
}

// ---- analog inputs ----

std::optional<int32_t> KodZesileni(const std::string& text) {
    std::string t = text;
    if (!t.empty() && (t.back() == 'x' || t.back() == 'X')) t.pop_back();
    for (int32_t g = 0; g < 6; ++g) {
        if (t == std::to_string(1 << g)) return g;
    }
    return std::nullopt;
}

std::string NazevZesileni(int32_t kod) { return kod >= 0 && kod < 6 ? std::to_string(1 << kod) + "x" : "???"; }

AnalogoveVstupy CtiAnalogoveVstupy(TKarta& karta, const std::optional<ZesileniAIN>& zesileni) {
    if (!Multifunkcni(karta)) return NeniNaKarte<AnalogoveVstupy>(karta, "nemá analogové vstupy");
    AnalogoveVstupy v;
    v.Zesileni = zesileni.value_or(ZesileniAIN{});
    if (!PlatnaZesileni(v.Zesileni, v)) return v;
    U_MFX5380K::TStavMF stav;
    if (!Akvizice(karta, v.Zesileni, stav)) {
        v.Stav = VysledekTestu::KartaNeodpovida;
        v.Zprava = NeodpovidaAIN();
        return v;
    }
    UlozVstupy(stav, v);
    return v;
}

AnalogoveVstupy NastavZesileniAIN(TKarta& karta, const ZesileniAIN& zesileni) {
    if (!Multifunkcni(karta)) return NeniNaKarte<AnalogoveVstupy>(karta, "nemá analogové vstupy");
    AnalogoveVstupy v;
    v.Zesileni = zesileni;
    if (!PlatnaZesileni(zesileni, v)) return v;
    Naprogramuj(karta, zesileni);
    for (size_t k = 0; k < 8; ++k) v.Rozsahy[k] = U_MFX5380K::NazevRozsahuAIN(static_cast<uint8_t>(zesileni[k]));
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = "Ok";
    return v;
}

AnalogoveVstupy AkviziceAIN(TKarta& karta, const ZesileniAIN& zesileni, std::optional<uint32_t> limitMs) {
    if (!Multifunkcni(karta)) return NeniNaKarte<AnalogoveVstupy>(karta, "nemá analogové vstupy");
    AnalogoveVstupy v;
    v.Zesileni = zesileni;
    if (!PlatnaZesileni(zesileni, v)) return v;
    U_MFX5380K::TStavMF stav = StavSeZesilenim(zesileni);
    if (!Blok(karta, limitMs, stav)) {
        v.Stav = VysledekTestu::KartaNeodpovida;
        if (limitMs) {
            v.Zprava = "Karta přestala odpovídat: měření vstupů neskončilo do " + std::to_string(*limitMs) + " ms";
        }
        return v;
    }
    UlozVstupy(stav, v);
    return v;
}

// ---- digital inputs ----

DigitalniVstupy CtiDigitalniVstupy(TKarta& karta) {
    DigitalniVstupy v;
    if (Multifunkcni(karta)) {
        U_MFX5380K::TStavMF stav;
        if (!Akvizice(karta, ZesileniAIN{}, stav)) {
            v.Stav = VysledekTestu::KartaNeodpovida;
            v.Zprava = NeodpovidaAIN();
            return v;
        }
        v.Pocet = 16;
        v.Hodnota = static_cast<uint32_t>(stav.DINNizky | (stav.DINVysoky << 8));
    } else if (Citacova(karta)) {
        v.Pocet = 8;
        v.Hodnota = U_LXR::CtiDIN(karta);
    } else {
        return NeniNaKarte<DigitalniVstupy>(karta, "nemá digitální vstupy DIN (porty: trivalo ports)");
    }
    for (size_t n = 0; n < v.Pocet; ++n) v.Bity.push_back(static_cast<uint8_t>((v.Hodnota >> n) & 1u));
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = "Ok";
    return v;
}

// ---- digital outputs ----

namespace {

uint8_t CtiDOUT(const TKarta& karta) {
    return Multifunkcni(karta) ? U_MFX5380K::CtiDOUT(karta) : U_LXR::CtiDOUT(karta);
}

}  // namespace

DigitalniVystupy CtiDigitalniVystupy(TKarta& karta) {
    if (!Multifunkcni(karta) && !Citacova(karta)) {
        return NeniNaKarte<DigitalniVystupy>(karta, "nemá digitální výstupy DOUT (porty: trivalo ports)");
    }
    DigitalniVystupy v;
    v.Pocet = 8;
    v.Precteno = CtiDOUT(karta);
    v.Zapsano = v.Precteno;
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = "Ok";
    return v;
}

namespace {

DigitalniVystupy ZapisAZpet(TKarta& karta, uint8_t hodnota, std::optional<uint8_t> rtdout) {
    DigitalniVystupy v;
    v.Pocet = 8;
    v.Zapsano = hodnota;
    v.RTDOUT = rtdout;
    if (Multifunkcni(karta)) U_MFX5380K::ZapisDOUT(karta, hodnota);
    else if (rtdout) U_LXR::ZapisVystupy(karta, hodnota, *rtdout);
    else U_LXR::ZapisDOUT(karta, hodnota);
    v.Precteno = CtiDOUT(karta);
    if (v.Precteno != hodnota) {
        v.Stav = VysledekTestu::Selhala;
        char t[96];
        std::snprintf(t, sizeof t, "Výstupy DOUT po zápisu 0x%02X čtou 0x%02X", hodnota, v.Precteno);
        v.Zprava = t;
        return v;
    }
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = kTestDataZapsana;
    return v;
}

}  // namespace

DigitalniVystupy ZapisDigitalniVystupy(TKarta& karta, uint8_t hodnota) {
    if (!Multifunkcni(karta) && !Citacova(karta)) {
        return NeniNaKarte<DigitalniVystupy>(karta, "nemá digitální výstupy DOUT (porty: trivalo ports)");
    }
    return ZapisAZpet(karta, hodnota, std::nullopt);
}

DigitalniVystupy ZapisDigitalniVystupySRTDOUT(TKarta& karta, uint8_t dout, uint8_t rtdout) {
    if (!Citacova(karta)) return NeniNaKarte<DigitalniVystupy>(karta, "nemá výstupy RTDOUT");
    return ZapisAZpet(karta, dout, rtdout);
}

DigitalniVystupy NastavDigitalniVystupy(TKarta& karta, uint8_t dout, std::optional<uint8_t> rtdout) {
    if (!Multifunkcni(karta) && !Citacova(karta)) {
        return NeniNaKarte<DigitalniVystupy>(karta, "nemá digitální výstupy DOUT (porty: trivalo ports)");
    }
    DigitalniVystupy v;
    v.Pocet = 8;
    v.Zapsano = dout;
    if (Multifunkcni(karta)) U_MFX5380K::ZapisDOUT(karta, dout);
    else if (rtdout) U_LXR::ZapisVystupy(karta, dout, *rtdout);
    else U_LXR::ZapisDOUT(karta, dout);
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = kTestDataZapsana;
    return v;
}

// ---- analog outputs ----

namespace {

bool MaAOUT(const TKarta& karta) {
    const ModelKarty* m = NajdiModel(karta.KodModelu);
    return Multifunkcni(karta) && m != nullptr && m->AnalogoveVystupy;
}

void UlozAOUT(AnalogoveVystupy& v, const std::array<uint8_t, 2>& rozsahy, const std::array<uint16_t, 2>& kody) {
    for (size_t i = 0; i < 2; ++i) {
        v.Rozsahy[i] = rozsahy[i];
        v.NazvyRozsahu[i] = U_MFX5380K::NazevRozsahuAOUT(rozsahy[i]);
        v.Kody[i] = kody[i];
        v.Volty[i] = U_MFX5380K::KodAOUTNaNapeti(rozsahy[i], kody[i]);
    }
}

}  // namespace

bool NapetiAOUTVRozsahu(uint8_t rozsah, double v) {
    switch (rozsah) {
        case 0: return v >= 0.0 && v <= 5.0;
        case 1: return v >= -5.0 && v <= 5.0;
        case 2: return v >= 0.0 && v <= 10.0;
        default: return false;
    }
}

AnalogoveVystupy ZapisKodyAOUT(TKarta& karta, const std::array<uint16_t, 2>& kody) {
    if (!MaAOUT(karta)) return NeniNaKarte<AnalogoveVystupy>(karta, "nemá analogové výstupy");
    U_MFX5380K::ZapisAOUT(karta, kody[0], kody[1]);
    AnalogoveVystupy v;
    v.Kody = kody;
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = kTestDataZapsana;
    return v;
}

AnalogoveVystupy CtiRozsahyAnalogovychVystupu(TKarta& karta) {
    if (!MaAOUT(karta)) return NeniNaKarte<AnalogoveVystupy>(karta, "nemá analogové výstupy");
    AnalogoveVystupy v;
    UlozAOUT(v, U_MFX5380K::CtiRozsahyAOUT(karta), {});
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = "Ok";
    return v;
}

std::string PovolenoNapetiAOUT(uint8_t rozsah) {
    switch (rozsah) {
        case 0: return "číslo 0 až 5";
        case 1: return "číslo -5 až 5";
        case 2: return "číslo 0 až 10";
        default: return "nic: propojka nevolí rozsah";
    }
}

AnalogoveVystupy CtiAnalogoveVystupy(TKarta& karta) {
    if (!MaAOUT(karta)) return NeniNaKarte<AnalogoveVystupy>(karta, "nemá analogové výstupy");
    AnalogoveVystupy v;
    // The order of the tab's opening read: the codes, then the ranges.
    const auto kody = U_MFX5380K::CtiAOUT(karta);
    const auto rozsahy = U_MFX5380K::CtiRozsahyAOUT(karta);
    UlozAOUT(v, rozsahy, kody);
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = "Ok";
    return v;
}

AnalogoveVystupy NastavAnalogovyVystup(TKarta& karta, int vystup, double volty) {
    if (!MaAOUT(karta)) return NeniNaKarte<AnalogoveVystupy>(karta, "nemá analogové výstupy");
    AnalogoveVystupy v;
    if (vystup < 0 || vystup > 1) {
        v.Stav = VysledekTestu::ChybaHodnot;
        v.Zprava = TextChybyHodnoty("Výstup AOUT", std::to_string(vystup), "0 nebo 1");
        return v;
    }
    auto kody = U_MFX5380K::CtiAOUT(karta);
    const auto rozsahy = U_MFX5380K::CtiRozsahyAOUT(karta);
    const uint8_t rozsah = rozsahy[static_cast<size_t>(vystup)];
    if (!NapetiAOUTVRozsahu(rozsah, volty)) {
        UlozAOUT(v, rozsahy, kody);
        v.Stav = VysledekTestu::ChybaHodnot;
        v.Zprava = TextChybyHodnoty("Hodnota AOUT" + std::to_string(vystup) + " [V]", TextCisla(volty),
                                    PovolenoNapetiAOUT(rozsah));
        return v;
    }
    kody[static_cast<size_t>(vystup)] = static_cast<uint16_t>(U_MFX5380K::NapetiNaKodAOUT(rozsah, volty));
    U_MFX5380K::ZapisAOUT(karta, kody[0], kody[1]);
    UlozAOUT(v, rozsahy, kody);
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = kTestDataZapsana;
    return v;
}

// ---- counters ----

PopisCitacu PopisCitacuKarty(const TKarta& karta) {
    switch (Rodina(karta)) {
        case RodinaKaret::MFX5380K: return {.Pocet = 2, .Nastaveni = true, .Max = 0xFFFFFFFF, .StavovyBajt = true};
        case RodinaKaret::LXR5120ST:
            return {.Pocet = LXR5120_POCET_CITACU, .Nastaveni = true, .Max = 0xFFFFFF, .StavovyBajt = true};
        case RodinaKaret::LXR5260ST:
            return {.Pocet = LXR5260_POCET_CITACU, .Nastaveni = false, .Max = 0xFFFFFFFF, .StavovyBajt = false};
        default: return {};
    }
}

namespace {

std::string Cislo(uint32_t n) { return std::to_string(n); }

// The settings of every counter, the defaults where none were given; the first
// refusal in `v` otherwise.
bool Nastaveni(const TKarta& karta, const std::vector<NastaveniCitaceTestu>& dana,
               std::vector<NastaveniCitaceTestu>& vsechna, CitaceKarty& v) {
    const PopisCitacu p = PopisCitacuKarty(karta);
    auto odmitni = [&](const std::string& pole, const std::string& zadano, const std::string& povoleno) {
        v.Stav = VysledekTestu::ChybaHodnot;
        v.Zprava = TextChybyHodnoty(pole, zadano, povoleno);
        return false;
    };
    if (!p.Nastaveni && !dana.empty()) {
        v.Stav = VysledekTestu::NeniNaKarte;
        v.Zprava = "Karta " + Model(karta) + " nemá nastavení čítačů";
        return false;
    }
    if (dana.size() > p.Pocet) {
        return odmitni("Čítač", "CNT" + Cislo(static_cast<uint32_t>(dana.size() - 1)),
                       "CNT0 až CNT" + Cislo(static_cast<uint32_t>(p.Pocet - 1)));
    }
    vsechna = dana;
    vsechna.resize(p.Pocet);
    const std::string max = Cislo(p.Max);
    // The tab's order: every range, then every preset.
    for (size_t c = 0; c < vsechna.size(); ++c) {
        const uint32_t r = vsechna[c].Rozsah.value_or(p.Max);
        if (r < 1 || r > p.Max) return odmitni("Rozsah čítání CNT" + Cislo(c), Cislo(r), "celé číslo 1 až " + max);
        vsechna[c].Rozsah = r;
    }
    for (size_t c = 0; c < vsechna.size(); ++c) {
        const uint32_t n = vsechna[c].Prednastaveni;
        if (n > p.Max) return odmitni("Přednastavení CNT" + Cislo(c), Cislo(n), "celé číslo 0 až " + max);
    }
    for (size_t c = 0; c < vsechna.size(); ++c) {
        const NastaveniCitaceTestu& n = vsechna[c];
        const std::string cnt = " CNT" + Cislo(c);
        if (n.Rezim < 0 || n.Rezim > 5) return odmitni("Režim" + cnt, std::to_string(n.Rezim), "0 až 5");
        if (n.Filtr < 0 || n.Filtr > 1) return odmitni("Filtr" + cnt, std::to_string(n.Filtr), "0 nebo 1");
        if (n.PolaritaResetu < 0 || n.PolaritaResetu > 1) {
            return odmitni("Polarita resetu" + cnt, std::to_string(n.PolaritaResetu), "0 nebo 1");
        }
    }
    return true;
}

template <typename Z>
CitaceKarty Hotovo(Z&& z) {
    CitaceKarty v;
    z(v);
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = "Ok";
    return v;
}

}  // namespace

CitaceKarty OverNastaveniCitacu(const TKarta& karta, const std::vector<NastaveniCitaceTestu>& nastaveni) {
    if (PopisCitacuKarty(karta).Pocet == 0) return NeniNaKarte<CitaceKarty>(karta, "nemá čítače");
    CitaceKarty v;
    std::vector<NastaveniCitaceTestu> vsechna;
    if (!Nastaveni(karta, nastaveni, vsechna, v)) return v;
    return Hotovo([](CitaceKarty&) {});
}

CitaceKarty SpustCitaceKarty(TKarta& karta, const std::vector<NastaveniCitaceTestu>& nastaveni) {
    if (PopisCitacuKarty(karta).Pocet == 0) return NeniNaKarte<CitaceKarty>(karta, "nemá čítače");
    CitaceKarty v;
    std::vector<NastaveniCitaceTestu> n;
    if (!Nastaveni(karta, nastaveni, n, v)) return v;
    switch (Rodina(karta)) {
        case RodinaKaret::MFX5380K: {
            std::array<U_MFX5380K::CitacMF, 2> c{};
            for (size_t i = 0; i < c.size(); ++i) {
                c[i].Rezim = n[i].Rezim;
                c[i].Filtr = n[i].Filtr;
                c[i].ResetPovolen = n[i].ResetPovolen ? 1 : 0;
                c[i].PolaritaResetu = n[i].PolaritaResetu;
                c[i].Rozsah = *n[i].Rozsah;
                c[i].Prednastaveni = n[i].Prednastaveni;
            }
            U_MFX5380K::SpustCitace(karta, c);
            break;
        }
        case RodinaKaret::LXR5120ST: {
            std::array<U_LXR5120ST::NastaveniCitace, LXR5120_POCET_CITACU> c{};
            for (size_t i = 0; i < c.size(); ++i) {
                c[i] = {.Rezim = n[i].Rezim,
                        .Filtr = n[i].Filtr,
                        .PolaritaR = n[i].PolaritaResetu,
                        .NulovaniR = n[i].ResetPovolen,
                        .Rozsah = *n[i].Rozsah,
                        .Prednastaveni = n[i].Prednastaveni};
            }
            U_LXR5120ST::SpustCitace(karta, c);
            break;
        }
        default: U_LXR5260ST::SpustCitace(karta); break;
    }
    return Hotovo([](CitaceKarty&) {});
}

CitaceKarty ZastavCitaceKarty(TKarta& karta) {
    switch (Rodina(karta)) {
        case RodinaKaret::MFX5380K: U_MFX5380K::ZastavCitace(karta); break;
        case RodinaKaret::LXR5120ST: U_LXR5120ST::ZastavCitace(karta); break;
        case RodinaKaret::LXR5260ST: U_LXR5260ST::ZastavCitace(karta); break;
        default: return NeniNaKarte<CitaceKarty>(karta, "nemá čítače");
    }
    return Hotovo([](CitaceKarty&) {});
}

CitaceKarty NulujCitaceKarty(TKarta& karta) {
    switch (Rodina(karta)) {
        case RodinaKaret::MFX5380K: U_MFX5380K::NulujCitace(karta); break;
        case RodinaKaret::LXR5120ST: U_LXR5120ST::NulujCitace(karta); break;
        case RodinaKaret::LXR5260ST: U_LXR5260ST::NulujCitace(karta); break;
        default: return NeniNaKarte<CitaceKarty>(karta, "nemá čítače");
    }
    CitaceKarty v = Hotovo([](CitaceKarty&) {});
    v.Zprava = kCitaceVynulovany;
    return v;
}

CitaceKarty CtiCitaceKarty(TKarta& karta) {
    switch (Rodina(karta)) {
        case RodinaKaret::MFX5380K: {
            std::array<U_MFX5380K::CitacMF, 2> c{};
            U_MFX5380K::CtiCitace(karta, c);
            return Hotovo([&](CitaceKarty& v) {
                for (const auto& x : c) v.Citace.push_back({x.Hodnota, x.Stav});
            });
        }
        case RodinaKaret::LXR5120ST: {
            std::array<uint32_t, LXR5120_POCET_CITACU> h{};
            std::array<uint8_t, LXR5120_POCET_CITACU> s{};
            U_LXR5120ST::CtiCitace(karta, h, s);
            return Hotovo([&](CitaceKarty& v) {
                for (size_t i = 0; i < h.size(); ++i) v.Citace.push_back({h[i], s[i]});
            });
        }
        case RodinaKaret::LXR5260ST: {
            std::array<uint32_t, LXR5260_POCET_CITACU> h{};
            std::array<uint8_t, LXR5260_POCET_CITACU> s{};
            U_LXR5260ST::CtiCitace(karta, h, s);
            return Hotovo([&](CitaceKarty& v) {
                for (size_t i = 0; i < h.size(); ++i) v.Citace.push_back({h[i], s[i]});
            });
        }
        default: return NeniNaKarte<CitaceKarty>(karta, "nemá čítače");
    }
}

// ---- digital I/O ports ----

namespace {

const U_GDV::ModelDIO* ModelDIO(const TKarta& karta) {
    const PopisRodiny* r = RodinaKarty(karta.KodModelu);
    return r == nullptr ? nullptr : r->DigitalniIO;
}

PortyKarty Porty(const StavPortu& s) {
    PortyKarty v;
    v.Smer = s.Smer;
    v.PullUp = (s.PullUp & GDV_PULLUP_ON) != 0;
    for (int p = 0; p < GDV_POCET_PORTU; ++p) {
        v.Vystupy[static_cast<size_t>(p)] = s.Vystupy[p].TestDOUT;
        unsigned l = 0;
        for (int b = 0; b < 8; ++b) l |= unsigned{s.Bity[p][b]} << b;
        v.Linky[static_cast<size_t>(p)] = static_cast<uint8_t>(l);
    }
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = "Ok";
    return v;
}

constexpr const char* kNeniDIO = "není karta digitálních vstupů a výstupů";

}  // namespace

PortyKarty OtevriPorty(TKarta& karta, StavPortu& stav) {
    const U_GDV::ModelDIO* m = ModelDIO(karta);
    if (m == nullptr) return NeniNaKarte<PortyKarty>(karta, kNeniDIO);
    U_GDV::CteniPriOtevreni(*m, karta, stav);
    return Porty(stav);
}

PortyKarty NastavSmeryPortu(TKarta& karta, StavPortu& stav, uint8_t smer) {
    const U_GDV::ModelDIO* m = ModelDIO(karta);
    if (m == nullptr) return NeniNaKarte<PortyKarty>(karta, kNeniDIO);
    if (smer > GDV_DIR_ALL_OUT) {
        PortyKarty v = Porty(stav);
        char t[8];
        std::snprintf(t, sizeof t, "0x%02X", smer);
        v.Stav = VysledekTestu::ChybaHodnot;
        v.Zprava = TextChybyHodnoty("Směr portů", t, "bajt 0x00 až 0x3F (bit p = port p výstupem)");
        return v;
    }
    U_GDV::NastavSmery(karta, stav, U_GDV::UpravSmer(*m, smer));
    PortyKarty v = Porty(stav);
    v.Zprava = TextSmeruPortu(stav.Smer);
    return v;
}

std::string TextSmeruPortu(uint8_t smer) {
    std::string vystupy, vstupy;
    for (int p = 0; p < GDV_POCET_PORTU; ++p) {
        std::string& s = (smer >> p) & 1 ? vystupy : vstupy;
        s += (s.empty() ? "" : ", ") + std::to_string(p);
    }
    return "Směr portů nastaven – výstupy: " + (vystupy.empty() ? std::string("žádné") : vystupy) +
           "; vstupy: " + (vstupy.empty() ? std::string("žádné") : vstupy);
}

PortyKarty ZapisPorty(TKarta& karta, StavPortu& stav,
                      const std::array<std::optional<uint8_t>, GDV_POCET_PORTU>& hodnoty) {
    if (ModelDIO(karta) == nullptr) return NeniNaKarte<PortyKarty>(karta, kNeniDIO);
    for (int p = 0; p < GDV_POCET_PORTU; ++p) {
        if (hodnoty[static_cast<size_t>(p)]) stav.Vystupy[p].TestDOUT = *hodnoty[static_cast<size_t>(p)];
    }
    U_GDV::ZapisTestovychVystupu(karta, stav);
    PortyKarty v = Porty(stav);
    v.Zprava = kTestDataZapsana;
    return v;
}

PortyKarty VzorkujPorty(TKarta& karta, StavPortu& stav) {
    const U_GDV::ModelDIO* m = ModelDIO(karta);
    if (m == nullptr) return NeniNaKarte<PortyKarty>(karta, kNeniDIO);
    U_GDV::Vzorkovani(*m, karta, stav);
    return Porty(stav);
}

// ---- interrupts ----

MereniPreruseni ZmerPreruseni(TKarta& karta, uint32_t ms) {
    const PopisRodiny* r = RodinaKarty(karta.KodModelu);
    if (r == nullptr || r->ZmerIRQ == nullptr) return NeniNaKarte<MereniPreruseni>(karta, "nemá test přerušení");
    MereniPreruseni v;
    v.Ms = ms;
    if (ms < kNejkratsiMereniIRQMs || ms > kNejdelsiMereniIRQMs) {
        v.Stav = VysledekTestu::ChybaHodnot;
        v.Zprava = TextChybyHodnoty("Doba měření [ms]", std::to_string(ms),
                                    "celé číslo " + std::to_string(kNejkratsiMereniIRQMs) + " až " +
                                        std::to_string(kNejdelsiMereniIRQMs));
        return v;
    }
    std::string zprava;
    if (!r->ZmerIRQ(karta, ms, v.Mereni, zprava)) {
        v.Stav = VysledekTestu::Selhala;
        v.Zprava = zprava;
        return v;
    }
    v.Pocet = v.Mereni.PocetPo - v.Mereni.PocetPred;
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = "Ok";
    return v;
}
