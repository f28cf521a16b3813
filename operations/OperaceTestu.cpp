/*
 * Carries out single test actions on a card: analog and digital inputs and outputs, counters,
 * ports and interrupts. An operation looks up the functions its card family offers, refuses with
 * NeniNaKarte where there are none, checks the given values before writing them, and returns a
 * record with outcome, data and text. Nothing about a card is remembered here between calls. The
 * digital I/O ports therefore work on a StavPortu owned by the caller, which OtevriPorty fills
 * first and the later port calls read and update.
 */
#include "operations/OperaceTestu.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "access/RodinyKaret.h"
#include "cisla/Vstupy.h"
#include "drivers/Rodiny.h"
#include "drivers/TestRodiny.h"
#include "drivers/ZalozkyRodiny.h"

namespace {

// The family record's piece for the card's model; nullptr where its family lacks it.
template <typename T>
const T* Zalozka(const TKarta& karta, const T* PopisRodiny::*kus) {
    // The pointer to member picks the piece, so one function serves the different tabs. An unknown
    // model and a family without the piece both end as nullptr, and callers need a single test.
    const PopisRodiny* r = RodinaKarty(karta.KodModelu);
    return r == nullptr ? nullptr : r->*kus;
}

const ZalozkaAINRodiny* ZalozkaAIN(const TKarta& karta) { return Zalozka(karta, &PopisRodiny::ZalozkaAIN); }
const ZalozkaDINRodiny* ZalozkaDIN(const TKarta& karta) { return Zalozka(karta, &PopisRodiny::ZalozkaDIN); }
const ZalozkaDOUTRodiny* ZalozkaDOUT(const TKarta& karta) { return Zalozka(karta, &PopisRodiny::ZalozkaDOUT); }
const ZalozkaCNTRodiny* ZalozkaCNT(const TKarta& karta) { return Zalozka(karta, &PopisRodiny::ZalozkaCNT); }

// The model's name for the messages: "MFX-5380KN".
std::string Model(const TKarta& karta) {
    const ModelKarty* m = NajdiModel(karta.KodModelu);
    // A model that is not in the table is named by the text in the card's own record.
    return m != nullptr ? m->Nazev : karta.Model;
}

template <typename Z>
Z NeniNaKarte(const TKarta& karta, const char* co) {
    // Works for a result record that has Stav and Zprava. `co` completes the sentence "Karta MODEL
    // ...", so it has to begin with the verb.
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
    // For 5.1 one digit gives "5", which reads back as 5 and differs; two digits give "5.1" and
    // the loop ends. Seventeen significant digits are enough for a double to survive the round
    // trip, hence the limit.
    for (int p = 1; p <= 17; ++p) {
        std::snprintf(t, sizeof t, "%.*g", p, v);
        if (std::strtod(t, nullptr) == v) break;
    }
    return t;
}

// One acquisition with the scan programmed with `zesileni`.
std::optional<BlokAINZalozky> Akvizice(const ZalozkaAINRodiny& a, const TKarta& karta, const ZesileniAIN& zesileni) {
    // Programming comes first because the acquisition runs with what the card has been set to;
    // `zesileni` is passed again so that the family can convert the codes to volts.
    a.Naprogramuj(karta, zesileni);
    return a.Akvizice(karta, zesileni, kLimitAkviziceTestuMs);
}

// Gain codes the family takes (0-5 on the multifunction cards) or the first one
// refused in `v`.
template <typename Z>
bool PlatnaZesileni(const ZalozkaAINRodiny& a, const ZesileniAIN& zesileni, Z& v) {
    // With PocetZesileni = 6 the last code is 5, and a refused 6 is answered with "kód 0 až 5 (1x
    // až 32x)". The check stops at the first bad channel, before the card is programmed.
    const int32_t posledni = a.PocetZesileni - 1;
    for (size_t k = 0; k < zesileni.size(); ++k) {
        if (zesileni[k] < 0 || zesileni[k] > posledni) {
            v.Stav = VysledekTestu::ChybaHodnot;
            v.Zprava = TextChybyHodnoty("Zesílení AIN" + std::to_string(k), std::to_string(zesileni[k]),
                                        "kód 0 až " + std::to_string(posledni) + " (1x až " +
                                            NazevZesileni(posledni) + ")");
            return false;
        }
    }
    return true;
}

// The record of a block acquired with the gains in `v`.
void UlozVstupy(const ZalozkaAINRodiny& a, const BlokAINZalozky& blok, AnalogoveVstupy& v) {
    // The range names come from v.Zesileni, so the caller must have stored the gains in `v` before
    // calling this.
    for (size_t k = 0; k < 8; ++k) {
        v.Kody[k] = blok.Kody[k];
        v.Volty[k] = blok.Volty[k];
        v.Rozsahy[k] = a.NazevRozsahu(v.Zesileni[k]);
        v.Texty[k] = TextDesetinny(v.Volty[k], 4);
    }
    v.DIN = blok.DIN;
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = "Ok";
}

}  // namespace

std::string TextChybyHodnoty(const std::string& pole, const std::string& zadano, const std::string& povoleno) {
    // An empty entry is spelled out as "nic nezadáno", since a pair of quotes with nothing between
    // them would be easy to overlook.
    const std::string co = zadano.empty() ? std::string("nic nezadáno") : "„" + zadano + "“";
    return std::string(kChybaZadanychHodnot) + " – " + pole + ": " + co + " (povoleno: " + povoleno + ")";
}

// ---- analog inputs ----

std::optional<int32_t> KodZesileni(const std::string& text) {
    // Accepts a gain with or without a trailing x: "8x" becomes "8", which equals 1 << 3, so the
    // code is 3. The whole text is compared, so "3", "08" and an empty string give nullopt.
    std::string t = text;
    if (!t.empty() && (t.back() == 'x' || t.back() == 'X')) t.pop_back();
    for (int32_t g = 0; g < 6; ++g) {
        if (t == std::to_string(1 << g)) return g;
    }
    return std::nullopt;
}

// The reverse of KodZesileni: code 5 gives 1 << 5 = "32x". The range test comes before the shift,
// because shifting by a negative count is undefined.
std::string NazevZesileni(int32_t kod) { return kod >= 0 && kod < 6 ? std::to_string(1 << kod) + "x" : "???"; }

// Programs the scan and takes one acquisition. The scan is programmed even when no gains are
// given, with a value-initialised set, so the result does not depend on what an earlier call left
// on the card.
AnalogoveVstupy CtiAnalogoveVstupy(TKarta& karta, const std::optional<ZesileniAIN>& zesileni) {
    const ZalozkaAINRodiny* a = ZalozkaAIN(karta);
    if (a == nullptr) return NeniNaKarte<AnalogoveVstupy>(karta, "nemá analogové vstupy");
    AnalogoveVstupy v;
    v.Zesileni = zesileni.value_or(ZesileniAIN{});
    if (!PlatnaZesileni(*a, v.Zesileni, v)) return v;
    const auto blok = Akvizice(*a, karta, v.Zesileni);
    // No block means that the acquisition ran past its limit; the record then carries the gains
    // but no measured values.
    if (!blok) {
        v.Stav = VysledekTestu::KartaNeodpovida;
        v.Zprava = NeodpovidaAIN();
        return v;
    }
    UlozVstupy(*a, *blok, v);
    return v;
}

// Programs the gains without measuring. Just the gains and range names in the record are
// meaningful afterwards; codes and volts keep their initial values.
AnalogoveVstupy NastavZesileniAIN(TKarta& karta, const ZesileniAIN& zesileni) {
    const ZalozkaAINRodiny* a = ZalozkaAIN(karta);
    if (a == nullptr) return NeniNaKarte<AnalogoveVstupy>(karta, "nemá analogové vstupy");
    AnalogoveVstupy v;
    v.Zesileni = zesileni;
    if (!PlatnaZesileni(*a, zesileni, v)) return v;
    a->Naprogramuj(karta, zesileni);
    for (size_t k = 0; k < 8; ++k) v.Rozsahy[k] = a->NazevRozsahu(zesileni[k]);
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = "Ok";
    return v;
}

// Measures without programming, for repeated reads after NastavZesileniAIN. `zesileni` must be the
// set the scan was programmed with: it is used for the conversion and the range names, and a
// different set would give wrong volts.
AnalogoveVstupy AkviziceAIN(TKarta& karta, const ZesileniAIN& zesileni, std::optional<uint32_t> limitMs) {
    const ZalozkaAINRodiny* a = ZalozkaAIN(karta);
    if (a == nullptr) return NeniNaKarte<AnalogoveVstupy>(karta, "nemá analogové vstupy");
    AnalogoveVstupy v;
    v.Zesileni = zesileni;
    if (!PlatnaZesileni(*a, zesileni, v)) return v;
    const auto blok = a->Akvizice(karta, zesileni, limitMs);
    if (!blok) {
        v.Stav = VysledekTestu::KartaNeodpovida;
        // The text quotes the limit, so a call made without one reports KartaNeodpovida and leaves
        // Zprava as it was.
        if (limitMs) {
            v.Zprava = "Karta přestala odpovídat: měření vstupů neskončilo do " + std::to_string(*limitMs) + " ms";
        }
        return v;
    }
    UlozVstupy(*a, *blok, v);
    return v;
}

// ---- digital inputs ----

DigitalniVstupy CtiDigitalniVstupy(TKarta& karta) {
    const ZalozkaDINRodiny* d = ZalozkaDIN(karta);
    if (d == nullptr) return NeniNaKarte<DigitalniVstupy>(karta, "nemá digitální vstupy DIN (porty: trivalo ports)");
    DigitalniVstupy v;
    // Reading the inputs is bound by the same time limit as an analog acquisition, and running out
    // of it gives the same message.
    const auto hodnota = d->Cti(karta, kLimitAkviziceTestuMs);
    if (!hodnota) {
        v.Stav = VysledekTestu::KartaNeodpovida;
        v.Zprava = NeodpovidaAIN();
        return v;
    }
    v.Pocet = d->Pocet;
    v.Hodnota = *hodnota;
    // Bity[n] is bit n of the value, lowest first: 0x05 on four inputs gives 1, 0, 1, 0.
    for (size_t n = 0; n < v.Pocet; ++n) v.Bity.push_back(static_cast<uint8_t>((v.Hodnota >> n) & 1u));
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = "Ok";
    return v;
}

// ---- digital outputs ----

namespace {

constexpr const char* kNeniDOUT = "nemá digitální výstupy DOUT (porty: trivalo ports)";

// The outputs written: the DOUT byte alone, or the RTDOUT byte after it.
void Zapis(const ZalozkaDOUTRodiny& d, const TKarta& karta, uint8_t dout, std::optional<uint8_t> rtdout) {
    // A family without RTDOUT has a null ZapisSRTDOUT, and then DOUT is written alone.
    // ZapisDigitalniVystupySRTDOUT refuses such a card beforehand; NastavDigitalniVystupy does
    // not, so its RTDOUT value is dropped there.
    if (rtdout && d.ZapisSRTDOUT != nullptr) d.ZapisSRTDOUT(karta, dout, *rtdout);
    else d.Zapis(karta, dout);
}

}  // namespace

DigitalniVystupy CtiDigitalniVystupy(TKarta& karta) {
    const ZalozkaDOUTRodiny* d = ZalozkaDOUT(karta);
    if (d == nullptr) return NeniNaKarte<DigitalniVystupy>(karta, kNeniDOUT);
    DigitalniVystupy v;
    v.Pocet = d->Pocet;
    v.Precteno = d->Cti(karta);
    // Nothing is written here; the field repeats the value read so that the two agree.
    v.Zapsano = v.Precteno;
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = "Ok";
    return v;
}

namespace {

// Writes the outputs and reads DOUT back to prove the write. RTDOUT is noted in the record but
// takes no part in the comparison.
DigitalniVystupy ZapisAZpet(const ZalozkaDOUTRodiny& d, TKarta& karta, uint8_t hodnota,
                            std::optional<uint8_t> rtdout) {
    DigitalniVystupy v;
    v.Pocet = d.Pocet;
    v.Zapsano = hodnota;
    v.RTDOUT = rtdout;
    Zapis(d, karta, hodnota, rtdout);
    v.Precteno = d.Cti(karta);
    // The whole byte must match. Writing 0x0F and reading 0x0E gives Selhala, with both values in
    // the text and in the record.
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
    const ZalozkaDOUTRodiny* d = ZalozkaDOUT(karta);
    if (d == nullptr) return NeniNaKarte<DigitalniVystupy>(karta, kNeniDOUT);
    return ZapisAZpet(*d, karta, hodnota, std::nullopt);
}

DigitalniVystupy ZapisDigitalniVystupySRTDOUT(TKarta& karta, uint8_t dout, uint8_t rtdout) {
    const ZalozkaDOUTRodiny* d = ZalozkaDOUT(karta);
    // Both a card without DOUT and one whose DOUT piece has no RTDOUT function are refused, so the
    // write cannot fall back to DOUT alone.
    if (d == nullptr || d->ZapisSRTDOUT == nullptr) return NeniNaKarte<DigitalniVystupy>(karta, "nemá výstupy RTDOUT");
    return ZapisAZpet(*d, karta, dout, rtdout);
}

// The write without the read-back: Hotovo says that the value was sent, not that the outputs hold
// it, and Precteno stays at its initial value.
DigitalniVystupy NastavDigitalniVystupy(TKarta& karta, uint8_t dout, std::optional<uint8_t> rtdout) {
    const ZalozkaDOUTRodiny* d = ZalozkaDOUT(karta);
    if (d == nullptr) return NeniNaKarte<DigitalniVystupy>(karta, kNeniDOUT);
    DigitalniVystupy v;
    v.Pocet = d->Pocet;
    v.Zapsano = dout;
    Zapis(*d, karta, dout, rtdout);
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = kTestDataZapsana;
    return v;
}

// ---- analog outputs ----

namespace {

constexpr const char* kNeniAOUT = "nemá analogové výstupy";

// Fills the record from ranges and codes. The volts are computed from the code and the range
// together, because the same code means a different voltage in another range.
void UlozAOUT(const AnalogoveVystupyTestu& a, AnalogoveVystupy& v, const std::array<uint8_t, 2>& rozsahy,
              const std::array<uint16_t, 2>& kody) {
    for (size_t i = 0; i < 2; ++i) {
        v.Rozsahy[i] = rozsahy[i];
        v.NazvyRozsahu[i] = a.NazevRozsahu(rozsahy[i]);
        v.Kody[i] = kody[i];
        v.Volty[i] = a.KodNaNapeti(rozsahy[i], kody[i]);
    }
}

}  // namespace

// The limits belong to the range. NaN fails both comparisons and is refused, as is a range code
// above 2. PovolenoNapetiAOUT words the same limits for the message, so the two have to change
// together.
bool NapetiAOUTVRozsahu(uint8_t rozsah, double v) {
    switch (rozsah) {
        case 0: return v >= 0.0 && v <= 5.0;
        case 1: return v >= -5.0 && v <= 5.0;
        case 2: return v >= 0.0 && v <= 10.0;
        default: return false;
    }
}

// Sends raw codes to both outputs without a range check or a read of the ranges, so the ranges,
// their names and the volts in the record stay unfilled.
AnalogoveVystupy ZapisKodyAOUT(TKarta& karta, const std::array<uint16_t, 2>& kody) {
    const AnalogoveVystupyTestu* a = AnalogoveVystupyKarty(karta.KodModelu);
    if (a == nullptr) return NeniNaKarte<AnalogoveVystupy>(karta, kNeniAOUT);
    a->ZapisKody(karta, kody[0], kody[1]);
    AnalogoveVystupy v;
    v.Kody = kody;
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = kTestDataZapsana;
    return v;
}

AnalogoveVystupy CtiRozsahyAnalogovychVystupu(TKarta& karta) {
    const AnalogoveVystupyTestu* a = AnalogoveVystupyKarty(karta.KodModelu);
    if (a == nullptr) return NeniNaKarte<AnalogoveVystupy>(karta, kNeniAOUT);
    AnalogoveVystupy v;
    // The codes are not read here and zeros stand in for them, so Kody and Volty in this record do
    // not describe the outputs; just the ranges do.
    UlozAOUT(*a, v, a->CtiRozsahy(karta), {});
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = "Ok";
    return v;
}

std::string PovolenoNapetiAOUT(uint8_t rozsah) {
    switch (rozsah) {
        case 0: return "číslo 0 až 5";
        case 1: return "číslo -5 až 5";
        case 2: return "číslo 0 až 10";
        // Such a range accepts no voltage at all, so the text gives the reason in place of limits.
        default: return "nic: propojka nevolí rozsah";
    }
}

AnalogoveVystupy CtiAnalogoveVystupy(TKarta& karta) {
    const AnalogoveVystupyTestu* a = AnalogoveVystupyKarty(karta.KodModelu);
    if (a == nullptr) return NeniNaKarte<AnalogoveVystupy>(karta, kNeniAOUT);
    AnalogoveVystupy v;
    // The order of the tab's opening read: the codes, then the ranges.
    const auto kody = a->CtiKody(karta);
    const auto rozsahy = a->CtiRozsahy(karta);
    UlozAOUT(*a, v, rozsahy, kody);
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = "Ok";
    return v;
}

// Sets one output in volts and leaves the other at its code. The range is read from the card on
// each call, since it decides both the permitted voltages and the code.
AnalogoveVystupy NastavAnalogovyVystup(TKarta& karta, int vystup, double volty) {
    const AnalogoveVystupyTestu* a = AnalogoveVystupyKarty(karta.KodModelu);
    if (a == nullptr) return NeniNaKarte<AnalogoveVystupy>(karta, kNeniAOUT);
    AnalogoveVystupy v;
    // Checked before the card is accessed and before `vystup` serves as an index into two-element
    // arrays.
    if (vystup < 0 || vystup > 1) {
        v.Stav = VysledekTestu::ChybaHodnot;
        v.Zprava = TextChybyHodnoty("Výstup AOUT", std::to_string(vystup), "0 nebo 1");
        return v;
    }
    // ZapisKody takes both outputs at once, so the present codes are read first and the other
    // output is written back with its own.
    auto kody = a->CtiKody(karta);
    const auto rozsahy = a->CtiRozsahy(karta);
    const uint8_t rozsah = rozsahy[static_cast<size_t>(vystup)];
    if (!NapetiAOUTVRozsahu(rozsah, volty)) {
        // A refused voltage still returns the ranges and the codes the card holds now. With range
        // 0 a request for 5.1 is answered with "číslo 0 až 5", and nothing is written.
        UlozAOUT(*a, v, rozsahy, kody);
        v.Stav = VysledekTestu::ChybaHodnot;
        v.Zprava = TextChybyHodnoty("Hodnota AOUT" + std::to_string(vystup) + " [V]", TextCisla(volty),
                                    PovolenoNapetiAOUT(rozsah));
        return v;
    }
    kody[static_cast<size_t>(vystup)] = static_cast<uint16_t>(a->NapetiNaKod(rozsah, volty));
    a->ZapisKody(karta, kody[0], kody[1]);
    // The volts are worked out from the code just written, so they show the step the converter can
    // hold and may differ slightly from the number asked for.
    UlozAOUT(*a, v, rozsahy, kody);
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = kTestDataZapsana;
    return v;
}

// ---- counters ----

PopisCitacu PopisCitacuKarty(const TKarta& karta) {
    const ZalozkaCNTRodiny* c = ZalozkaCNT(karta);
    // The empty description stands for a card without counters; OverNastaveniCitacu recognises it
    // by a Pocet of 0.
    if (c == nullptr) return {};
    return {.Pocet = c->Pocet, .Nastaveni = c->Nastaveni, .Max = c->Max, .StavovyBajt = c->StavovyBajt};
}

namespace {

std::string Cislo(uint32_t n) { return std::to_string(n); }

constexpr const char* kNeniCNT = "nemá čítače";

// The settings of every counter, the defaults where none were given; the first
// refusal in `v` otherwise.
bool Nastaveni(const TKarta& karta, const std::vector<NastaveniCitaceTestu>& dana,
               std::vector<NastaveniCitaceTestu>& vsechna, CitaceKarty& v) {
    // Callers make sure beforehand that the card has counters. On success `vsechna` has one entry
    // per counter, each with its Rozsah set; on refusal `v` has the reason and `vsechna` must not
    // be used.
    const PopisCitacu p = PopisCitacuKarty(karta);
    // Returns false so that a refusal can be written as a single return statement.
    auto odmitni = [&](const std::string& pole, const std::string& zadano, const std::string& povoleno) {
        v.Stav = VysledekTestu::ChybaHodnot;
        v.Zprava = TextChybyHodnoty(pole, zadano, povoleno);
        return false;
    };
    // An empty list passes even on a card without settings, so its counters can still be started
    // with the defaults.
    if (!p.Nastaveni && !dana.empty()) {
        v.Stav = VysledekTestu::NeniNaKarte;
        v.Zprava = "Karta " + Model(karta) + " nemá nastavení čítačů";
        return false;
    }
    // With four counters and five settings this names CNT4 and allows CNT0 to CNT3. The check must
    // precede the resize, which would silently cut off the surplus.
    if (dana.size() > p.Pocet) {
        return odmitni("Čítač", "CNT" + Cislo(static_cast<uint32_t>(dana.size() - 1)),
                       "CNT0 až CNT" + Cislo(static_cast<uint32_t>(p.Pocet - 1)));
    }
    vsechna = dana;
    vsechna.resize(p.Pocet);
    const std::string max = Cislo(p.Max);
    // The tab's order: every range, then every preset.
    for (size_t c = 0; c < vsechna.size(); ++c) {
        // A range left out becomes the counter's maximum and is stored, so that SpustCitaceKarty
        // can dereference Rozsah without a test. A range of 0 is refused.
        const uint32_t r = vsechna[c].Rozsah.value_or(p.Max);
        if (r < 1 || r > p.Max) return odmitni("Rozsah čítání CNT" + Cislo(c), Cislo(r), "celé číslo 1 až " + max);
        vsechna[c].Rozsah = r;
    }
    // A separate pass, so that a bad range on CNT1 is reported before a bad preset on CNT0. Unlike
    // the range, a preset may be 0.
    for (size_t c = 0; c < vsechna.size(); ++c) {
        const uint32_t n = vsechna[c].Prednastaveni;
        if (n > p.Max) return odmitni("Přednastavení CNT" + Cislo(c), Cislo(n), "celé číslo 0 až " + max);
    }
    // The selection codes are checked last, counter by counter; within a counter the mode comes
    // before the filter and the reset polarity.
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
    // Lets `z` put the data into a new record and then marks it as done, so the successful ends of
    // the counter functions agree in Stav and Zprava.
    CitaceKarty v;
    z(v);
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = "Ok";
    return v;
}

}  // namespace

// Applies the checks of SpustCitaceKarty without calling the driver, so a front end can have the
// settings refused before it starts anything.
CitaceKarty OverNastaveniCitacu(const TKarta& karta, const std::vector<NastaveniCitaceTestu>& nastaveni) {
    if (PopisCitacuKarty(karta).Pocet == 0) return NeniNaKarte<CitaceKarty>(karta, kNeniCNT);
    CitaceKarty v;
    std::vector<NastaveniCitaceTestu> vsechna;
    if (!Nastaveni(karta, nastaveni, vsechna, v)) return v;
    return Hotovo([](CitaceKarty&) {});
}

CitaceKarty SpustCitaceKarty(TKarta& karta, const std::vector<NastaveniCitaceTestu>& nastaveni) {
    const ZalozkaCNTRodiny* c = ZalozkaCNT(karta);
    if (c == nullptr) return NeniNaKarte<CitaceKarty>(karta, kNeniCNT);
    CitaceKarty v;
    std::vector<NastaveniCitaceTestu> n;
    if (!Nastaveni(karta, nastaveni, n, v)) return v;
    // The family's functions take their own settings type, so the checked values are copied over
    // field by field.
    std::vector<NastaveniCitaceZalozky> z;
    for (const NastaveniCitaceTestu& x : n) {
        // Dereferencing Rozsah is valid because Nastaveni has filled it for each counter, given or
        // not.
        z.push_back({.Rezim = x.Rezim,
                     .Filtr = x.Filtr,
                     .ResetPovolen = x.ResetPovolen,
                     .PolaritaResetu = x.PolaritaResetu,
                     .Rozsah = *x.Rozsah,
                     .Prednastaveni = x.Prednastaveni});
    }
    // The settings of all the counters go over in one call, made after the last check, so a
    // refused setting leaves the card untouched.
    c->Spust(karta, z);
    return Hotovo([](CitaceKarty&) {});
}

CitaceKarty ZastavCitaceKarty(TKarta& karta) {
    const ZalozkaCNTRodiny* c = ZalozkaCNT(karta);
    if (c == nullptr) return NeniNaKarte<CitaceKarty>(karta, kNeniCNT);
    c->Zastav(karta);
    return Hotovo([](CitaceKarty&) {});
}

CitaceKarty NulujCitaceKarty(TKarta& karta) {
    const ZalozkaCNTRodiny* c = ZalozkaCNT(karta);
    if (c == nullptr) return NeniNaKarte<CitaceKarty>(karta, kNeniCNT);
    c->Nuluj(karta);
    // Replaces the general "Ok" with a text of its own, because after zeroing there is no value to
    // show as proof.
    CitaceKarty v = Hotovo([](CitaceKarty&) {});
    v.Zprava = kCitaceVynulovany;
    return v;
}

CitaceKarty CtiCitaceKarty(TKarta& karta) {
    const ZalozkaCNTRodiny* c = ZalozkaCNT(karta);
    if (c == nullptr) return NeniNaKarte<CitaceKarty>(karta, kNeniCNT);
    const auto hodnoty = c->Cti(karta);
    return Hotovo([&](CitaceKarty& v) {
        // The counters keep the order in which the family's read returns them, each with its value
        // and its state.
        for (const auto& h : hodnoty) v.Citace.push_back({h.Hodnota, h.Stav});
    });
}

// ---- digital I/O ports ----

namespace {

const U_GDV::ModelDIO* ModelDIO(const TKarta& karta) { return Zalozka(karta, &PopisRodiny::DigitalniIO); }

// Makes the result record from the caller's port state alone, without access to the card, so it is
// as recent as the last operation on `s`.
PortyKarty Porty(const StavPortu& s) {
    PortyKarty v;
    v.Smer = s.Smer;
    // Reduces the pull-up byte to one flag, ignoring its other bits.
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

// The opening read fills `stav` from the card. It has to run before the other port operations,
// which build on the values it leaves there.
PortyKarty OtevriPorty(TKarta& karta, StavPortu& stav) {
    const U_GDV::ModelDIO* m = ModelDIO(karta);
    if (m == nullptr) return NeniNaKarte<PortyKarty>(karta, kNeniDIO);
    U_GDV::CteniPriOtevreni(*m, karta, stav);
    return Porty(stav);
}

PortyKarty NastavSmeryPortu(TKarta& karta, StavPortu& stav, uint8_t smer) {
    const U_GDV::ModelDIO* m = ModelDIO(karta);
    if (m == nullptr) return NeniNaKarte<PortyKarty>(karta, kNeniDIO);
    // Bits beyond the six ports are refused, not masked off. The record still shows the present
    // state of the ports, with Stav and Zprava replaced.
    if (smer > GDV_DIR_ALL_OUT) {
        PortyKarty v = Porty(stav);
        char t[8];
        std::snprintf(t, sizeof t, "0x%02X", smer);
        v.Stav = VysledekTestu::ChybaHodnot;
        v.Zprava = TextChybyHodnoty("Směr portů", t, "bajt 0x00 až 0x3F (bit p = port p výstupem)");
        return v;
    }
    // UpravSmer applies the model's own direction rule, so the card may get another byte than the
    // one asked for. The message is therefore made from stav.Smer and not from `smer`.
    U_GDV::NastavSmery(karta, stav, U_GDV::UpravSmer(*m, smer));
    PortyKarty v = Porty(stav);
    v.Zprava = TextSmeruPortu(stav.Smer);
    return v;
}

std::string TextSmeruPortu(uint8_t smer) {
    std::string vystupy, vstupy;
    // A set bit means output. For 0x05 ports 0 and 2 are listed as outputs and 1, 3, 4 and 5 as
    // inputs; an empty list reads "žádné".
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
    // A port without a value keeps the one in `stav`, because the write below works from the whole
    // state. The new values stay in `stav` and are the starting point of the next call.
    for (int p = 0; p < GDV_POCET_PORTU; ++p) {
        if (hodnoty[static_cast<size_t>(p)]) stav.Vystupy[p].TestDOUT = *hodnoty[static_cast<size_t>(p)];
    }
    U_GDV::ZapisTestovychVystupu(karta, stav);
    PortyKarty v = Porty(stav);
    v.Zprava = kTestDataZapsana;
    return v;
}

// Takes one sample into `stav` and returns it. The model is passed along, so the lookup yields
// more than a yes or no here.
PortyKarty VzorkujPorty(TKarta& karta, StavPortu& stav) {
    const U_GDV::ModelDIO* m = ModelDIO(karta);
    if (m == nullptr) return NeniNaKarte<PortyKarty>(karta, kNeniDIO);
    U_GDV::Vzorkovani(*m, karta, stav);
    return Porty(stav);
}

// ---- interrupts ----

MereniPreruseni ZmerPreruseni(TKarta& karta, uint32_t ms) {
    const PopisRodiny* r = RodinaKarty(karta.KodModelu);
    // A family without an interrupt test has a null ZmerIRQ, which must be caught before the call
    // through it further down.
    if (r == nullptr || r->ZmerIRQ == nullptr) return NeniNaKarte<MereniPreruseni>(karta, "nemá test přerušení");
    MereniPreruseni v;
    v.Ms = ms;
    // Both limits are themselves permitted. The refusal comes before the measurement, and Ms in
    // the record keeps the time that was asked for.
    if (ms < kNejkratsiMereniIRQMs || ms > kNejdelsiMereniIRQMs) {
        v.Stav = VysledekTestu::ChybaHodnot;
        v.Zprava = TextChybyHodnoty("Doba měření [ms]", std::to_string(ms),
                                    "celé číslo " + std::to_string(kNejkratsiMereniIRQMs) + " až " +
                                        std::to_string(kNejdelsiMereniIRQMs));
        return v;
    }
    // A local text, so that something the driver writes there during a successful measurement does
    // not get into the result.
    std::string zprava;
    if (!r->ZmerIRQ(karta, ms, v.Mereni, zprava)) {
        v.Stav = VysledekTestu::Selhala;
        v.Zprava = zprava;
        return v;
    }
    // The number of interrupts in the period is the count after it less the count before: 1500
    // after 1200 gives 300.
    v.Pocet = v.Mereni.PocetPo - v.Mereni.PocetPred;
    v.Stav = VysledekTestu::Hotovo;
    v.Zprava = "Ok";
    return v;
}
