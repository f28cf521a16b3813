/*
 * Runs the functional test of one card and reads the JSON description of the loop-back plug that
 * can extend it. TestujKartu picks the checks from the card's family descriptor, and each check
 * appends its results through Pridej to the one list in the report. A failed check is recorded and
 * the run goes on; only an unsupported or closed card ends it at once. Outputs are read before the
 * first write to them, then put back and compared after the interrupt test, which runs last.
 * NactiPropojku and CtiPropojku check the plug's numbers against general limits, while the plug
 * checks compare them with the card's own.
 */
#include "kontroly/TestKarty.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "access/Hex.h"
#include "access/Ox952Api.h"
#include "access/RodinyKaret.h"
#include "drivers/Identifikace.h"
#include "drivers/IdentitaKarty.h"
#include "drivers/Rodiny.h"
#include "drivers/TestRodiny.h"
#include "drivers/ThreadIRQ.h"
#include "drivers/U_GDV.h"
#include "memory/KonfiguraceMCU.h"
#include "memory/Zone5.h"
#include "platform/Knihovna.h"
#include "platform/Ochrana.h"
#include "platform/Pumpa.h"
#include "platform/Soubory.h"
#include "cisla/Vstupy.h"

namespace {

using Vysledky = std::vector<VysledekKontroly>;

// NULs go first, wherever they stand, because one behind the text would shield the blanks before
// it from trimming: "AB \0" becomes "AB", not "AB ". Text of blanks alone gives an empty string,
// which the identity checks count as a failure.
std::string Orizni(const std::string& text) {
    std::string t = text;
    t.erase(std::remove(t.begin(), t.end(), '\0'), t.end());
    const auto z = t.find_first_not_of(" \t\r\n");
    if (z == std::string::npos) return {};
    return t.substr(z, t.find_last_not_of(" \t\r\n") - z + 1);
}

// Appends one result. A passed check drops its reason, so callers may build the reason text
// without looking at the outcome first; a failed one without a reason gets "mimo mez", so a
// failure never goes into the report unexplained.
void Pridej(Vysledky& v, std::string id, std::string nazev, std::string hodnota, std::string mez, bool ok,
            std::string duvod = {}) {
    if (ok) duvod.clear();
    else if (duvod.empty()) duvod = "mimo mez";
    v.push_back({std::move(id), std::move(nazev), std::move(hodnota), std::move(mez), ok, std::move(duvod)});
}

// Waits `ms` milliseconds letting the window breathe.
void Cekej(uint32_t ms) {
    const uint32_t zacatek = platform::GetTickCount();
    // The unsigned difference stays right when the tick counter wraps to 0 during the wait;
    // comparing with a precomputed end time would not.
    while (platform::GetTickCount() - zacatek < ms) {
        // Sleeps at most 16 ms at a time so that messages are handled between the sleeps. Should
        // the time run out between the loop's test and this line, the subtraction wraps to a huge
        // number and the minimum still limits the sleep to 16 ms.
        platform::Sleep(std::min<uint32_t>(16, ms - (platform::GetTickCount() - zacatek)));
        platform::ZpracujZpravy();
    }
}

// ---- library versions

// Hundredths as "1.00", as the overview shows the library's versions.
std::string TextVerze(uint32_t setiny) {
    // The longest result, for 4294967295, is "42949672.95": 11 characters and the terminator, so
    // 16 bytes are enough. The two-digit padding matters: 105 gives "1.05", not "1.5".
    char t[16];
    std::snprintf(t, sizeof t, "%u.%02u", setiny / 100, setiny % 100);
    return t;
}

// The two library functions report differently: the interface version is the return value, the
// driver version is written through a pointer and counts only when the call returns 0. A missing
// library, a missing function, a failed call or a fault inside it all end as "?", and the test
// goes on.
std::string VerzeFunkci(platform::HKnihovna knihovna, bool driver) {
    if (knihovna == nullptr) return "?";
    // The library's own functions: guarded like every other call into it, so that a
    // fault inside one gives "?" instead of ending the test (and the process).
    bool cteno = false;
    // Kept outside the lambda, as is the flag, so that the result can be judged after the guarded
    // call has ended, whichever way it ended.
    uint32_t v = 0;
    const platform::KonecVolani konec = platform::VolejChranene([&] {
        if (!driver) {
            auto f = reinterpret_cast<OX952_InterfaceVersion_t>(platform::GetProcAddress(knihovna, "OX952_InterfaceVersion"));
            if (f != nullptr) {
                v = f();
                cteno = true;
            }
            return;
        }
        auto f = reinterpret_cast<OX952_DriverVersion_t>(platform::GetProcAddress(knihovna, "OX952_DriverVersion"));
        cteno = f != nullptr && f(&v) == 0;
    });
    return !konec.vyjimka && cteno ? TextVerze(v) : "?";
}

// ---- identity

// The catalogue names of the models of the card's family: its type designation must
// begin with one of them.
std::vector<std::string> NazvyRodiny(uint32_t kodModelu) {
    std::vector<std::string> nazvy;
    const PopisRodiny* rodina = RodinaKarty(kodModelu);
    if (rodina == nullptr) return nazvy;
    // Tries each code from 0 to 0x7FF and keeps those whose family is the same descriptor object:
    // the pointers are compared, not the contents. Several codes may share a model name, so a name
    // already in the list is skipped. An unknown card code gives an empty list, and then no type
    // designation can pass.
    for (uint32_t kod = 0; kod < 0x800; ++kod) {
        const ModelKarty* x = NajdiModel(kod);
        if (x != nullptr && RodinaKarty(kod) == rodina &&
            std::find(nazvy.begin(), nazvy.end(), x->Nazev) == nazvy.end())
            nazvy.push_back(x->Nazev);
    }
    return nazvy;
}

// Fills the identity fields of the report for each card, but judges them only when the family has
// a microcontroller. A failed identification does not stop the reading; its message becomes the
// reason of every identity check that follows.
void KontrolaIdentity(TKarta& karta, ProtokolKarty& p, bool mikropocitac) {
    std::string zprava;
    const bool identifikovana = IdentifikujKartu(karta, zprava);
    // The driver's text stays as it is; a card whose microcontroller does not answer
    // also gets what that means.
    const std::string chybaIdentifikace =
        identifikovana ? std::string()
                       : zprava == kZpravaChybaPovel0 ? zprava + " – mikrokontrolér karty neodpovídá" : zprava;
    std::string zpravaInfo;
    NactiInfoKarty(karta, zpravaInfo);
    p.TypoveOznaceni = Orizni(karta.TypoveOznaceni);
    p.VyrobniCislo = Orizni(karta.VyrobniCislo);
    p.FirmwareMCU = Orizni(karta.FirmwareMCU);
    p.FirmwareFPGA = Orizni(karta.FirmwareFPGA);
    p.StavFPGA = Orizni(karta.StavFPGA);
    p.CardID = karta.CardID;
    p.LogikaTyp = karta.LogikaTyp;
    p.LogikaVerze = karta.LogikaVerze;
    // The fields above are filled by now, so a card without a microcontroller still has in its
    // report whatever could be read, just without checks on it.
    if (!mikropocitac) return;

    auto& v = p.Kontroly;
    const std::vector<std::string> nazvy = NazvyRodiny(karta.KodModelu);
    std::string mez = "model rodiny karty (";
    for (size_t i = 0; i < nazvy.size(); ++i) mez += (i ? ", " : "") + nazvy[i];
    mez += ")";
    // A prefix comparison: the designation may go on after the model's name, but must start with
    // it. An empty designation matches no non-empty name and fails.
    const bool typOk = identifikovana && std::any_of(nazvy.begin(), nazvy.end(), [&](const std::string& n) {
                           return p.TypoveOznaceni.compare(0, n.size(), n) == 0;
                       });
    Pridej(v, "identity.type", "Typové označení", p.TypoveOznaceni, mez, typOk,
           identifikovana ? "typové označení nepatří k modelu " + p.Model : chybaIdentifikace);
    const struct {
        const char* id;
        const char* nazev;
        const std::string& text;
    } texty[] = {
        {"identity.serial", "Výrobní číslo", p.VyrobniCislo},
        {"identity.firmwareMcu", "Firmware mikropočítače", p.FirmwareMCU},
    };
    // The texts are references into the report, already trimmed, so a serial number of blanks or
    // NULs alone counts as empty here.
    for (const auto& t : texty) {
        Pridej(v, t.id, t.nazev, t.text, "přečteno, neprázdné", identifikovana && !t.text.empty(),
               identifikovana ? "prázdný text" : chybaIdentifikace);
    }
    // The FPGA counts as started only when the trimmed state text is exactly "1". The firmware
    // text below depends on it too: without a started FPGA that check fails even if some text was
    // read, and the reason names the cause nearest the root: identification first, then the start,
    // then the empty text.
    const bool nabehlo = identifikovana && p.StavFPGA == "1";
    Pridej(v, "identity.firmwareFpga", "Firmware FPGA", p.FirmwareFPGA, "přečteno, neprázdné",
           nabehlo && !p.FirmwareFPGA.empty(),
           !identifikovana ? chybaIdentifikace : !nabehlo ? "FPGA nenaběhlo, text firmware není k dispozici" : "prázdný text");
    Pridej(v, "identity.fpgaState", "Stav FPGA",
           identifikovana ? p.StavFPGA + (p.StavFPGA == "1" ? " (boot ok)" : " (boot error)") : "", "1 (boot ok)", nabehlo,
           identifikovana ? "FPGA nenaběhlo (boot error)" : chybaIdentifikace);
}

// ---- interrupts

constexpr const char* kNazevZnacky = "Časová značka (každé čtení)";

// Measures once and derives two results from it: how many interrupts came and how late they came.
// When the measurement itself fails, both are still recorded with its message, so the report holds
// the same two checks either way.
void KontrolaIRQ(TKarta& karta, const PopisRodiny& t, Vysledky& v) {
    MereniIRQ m;
    std::string zprava;
    const bool ok = t.ZmerIRQ(karta, kDobaTestuIRQMs, m, zprava);
    const std::string mezPocet = std::to_string(kMinPreruseni) + " až " + std::to_string(kMaxPreruseni) +
                                 " za " + std::to_string(kDobaTestuIRQMs / 1000) + " s (perioda 250 ms)";
    if (!ok) {
        Pridej(v, "irq.count", "Přerušení", "", mezPocet, false, zprava);
        Pridej(v, "irq.timeMark", kNazevZnacky, "", "", false, zprava);
        return;
    }
    // Unsigned subtraction keeps the count right across a wrap of the counter: 0xFFFFFFFE before
    // and 6 after give 8. The number is used only where PocetPrecten holds.
    const uint32_t pocet = m.PocetPo - m.PocetPred;
    std::string duvod;
    // The order decides which cause is named: an unreadable count first, then no interrupt at all,
    // then too few. The last branch is also reached by a count within limits; Pridej drops the
    // text then.
    if (!m.PocetPrecten) duvod = "počet přerušení ovladače nelze přečíst";
    else if (m.Preruseni == 0) duvod = "žádné přerušení (" + std::to_string(m.Cekani) + " čekání skončilo bez přerušení)";
    else if (pocet < kMinPreruseni) duvod = "málo přerušení";
    else duvod = "příliš mnoho přerušení";
    Pridej(v, "irq.count", "Přerušení", m.PocetPrecten ? std::to_string(pocet) : "", mezPocet,
           m.PocetPrecten && pocet >= kMinPreruseni && pocet <= kMaxPreruseni, duvod);
    // Every reading after the first is judged: the smallest is the latest interrupt, and
    // it is the one that bounds how late an interrupt may come.
    const bool cteni = m.Preruseni >= 2;
    // Both ends of the measured span must lie within the limits. With fewer than two interrupts
    // there is no reading after the first, so the check fails and the value stays blank.
    const bool znacka = cteni && m.ZnackaNejmensi >= kMinZnacka && m.ZnackaNejvetsi <= kMaxZnacka;
    std::string duvodZnacky = "po prvním přerušení žádné další";
    // When both limits are broken, the late interrupt is the one reported. The delay is the
    // distance of the smallest mark below kMaxZnacka: a mark 30 under it means the interrupt came
    // 30 ms after its mark.
    if (cteni && m.ZnackaNejmensi < kMinZnacka) {
        duvodZnacky = "čtení časové značky mimo mez: přerušení přišlo " +
                      std::to_string(kMaxZnacka - m.ZnackaNejmensi) + " ms po své značce";
    } else if (cteni) {
        duvodZnacky = "čtení časové značky mimo mez: nad periodou " + std::to_string(kMaxZnacka) + " ms";
    }
    Pridej(v, "irq.timeMark", kNazevZnacky,
           cteni ? std::to_string(m.ZnackaNejmensi) + " až " + std::to_string(m.ZnackaNejvetsi) : "",
           std::to_string(kMinZnacka) + " až " + std::to_string(kMaxZnacka), znacka, duvodZnacky);
}

// ---- counters

std::string Cisla(const std::vector<uint32_t>& h) {
    std::string t;
    for (size_t i = 0; i < h.size(); ++i) t += (i ? " " : "") + std::to_string(h[i]);
    return t;
}

// "CNT0, CNT3" of the counters for which `vadny` holds.
template <class F>
std::string Citace(size_t pocet, F vadny) {
    std::string t;
    for (size_t i = 0; i < pocet; ++i) {
        if (vadny(i)) t += (t.empty() ? "CNT" : ", CNT") + std::to_string(i);
    }
    return t;
}

// Three checks in a fixed sequence, each starting from the state the previous one left: running,
// stopped, cleared. The counters end stopped and cleared. Cti must return at least Pocet values,
// as the comparisons index up to that number.
void KontrolaCitacu(const TKarta& karta, const CitaceTestu& c, Vysledky& v) {
    const size_t n = static_cast<size_t>(c.Pocet);
    // Started from 0, they advance.
    c.Zastav(karta);
    c.Nuluj(karta);
    c.Spust(karta);
    const std::vector<uint32_t> a = c.Cti(karta);
    Cekej(kDobaBehuCitacuMs);
    const std::vector<uint32_t> b = c.Cti(karta);
    // Only a difference counts, not its direction, so a counter that wraps during the wait passes
    // as long as the second value is not equal to the first. The wait also needs a signal on the
    // inputs: an unconnected counter is reported as standing.
    const std::string stojici = Citace(n, [&](size_t i) { return a[i] == b[i]; });
    std::string hodnota = Cisla(a) + " → " + Cisla(b);
    // With more than three counters the value is a summary, such as "3/4 se pohnulo"; the reason
    // still names the ones that stood. The verdict comes from that list, not from this text.
    if (n > 3) {
        size_t pohnulo = 0;
        for (size_t i = 0; i < n; ++i) pohnulo += a[i] != b[i];
        hodnota = std::to_string(pohnulo) + "/" + std::to_string(n) + " se pohnulo";
    }
    Pridej(v, "counters.advance", "Čítače běží", hodnota,
           "každý se změní za " + TextDesetinny(kDobaBehuCitacuMs / 1000.0, 1) + " s (signál na vstupech)",
           stojici.empty(), "nepohnuly se: " + stojici);

    // Stopped, they hold.
    c.Zastav(karta);
    // The reference is read after the stop, not taken from the running phase, because the counters
    // may have advanced between the last reading and the stop.
    const std::vector<uint32_t> d = c.Cti(karta);
    Cekej(kDobaStaniCitacuMs);
    const std::vector<uint32_t> e = c.Cti(karta);
    const std::string beziciPoStopu = Citace(n, [&](size_t i) { return d[i] != e[i]; });
    Pridej(v, "counters.hold", "Čítače stojí", n <= 3 ? Cisla(d) + " → " + Cisla(e) : (beziciPoStopu.empty() ? "beze změny" : "změna"),
           "beze změny za " + TextDesetinny(kDobaStaniCitacuMs / 1000.0, 1) + " s po zastavení", beziciPoStopu.empty(),
           "po zastavení se změnily: " + beziciPoStopu);

    // Cleared, they read 0.
    c.Nuluj(karta);
    // The counters are still stopped here, so any value other than 0 comes from the clearing and
    // not from new pulses.
    const std::vector<uint32_t> f = c.Cti(karta);
    const std::string nenulove = Citace(n, [&](size_t i) { return f[i] != 0; });
    Pridej(v, "counters.clear", "Čítače nulovány", n <= 3 ? Cisla(f) : (nenulove.empty() ? "vše 0" : "nenulové"),
           std::string("0 (") + c.ZpusobNulovani + ")", nenulove.empty(), "nenulové: " + nenulove);
}

// ---- analog inputs and outputs, configuration block

void KontrolaAIN(const TKarta& karta, const AnalogoveVstupyTestu& a, Vysledky& v) {
    // After an acquisition that did not end, a late block may still come: the gains
    // after it are not measured (their blocks could be that one).
    std::string neukonceno;
    // One result for each gain. The gain index is a power of two: 0, 1, 2, 3 stand for 1x, 2x, 4x,
    // 8x, and the same number forms the id, such as "ain.gain8". Later gains are still recorded
    // after a timeout, as failed and with the first timeout's reason.
    for (int g = 0; g < a.PocetZesileni; ++g) {
        a.Nastav(karta, g);
        const auto volty = a.Zmer(karta, g, kLimitAkviziceMs);
        const double fs = a.PlnyRozsah(g);
        const std::string nazev = "AIN0-" + std::to_string(a.Pocet - 1) + " zesílení " + std::to_string(1 << g) + "x";
        const std::string mez = a.NazevRozsahu(g) + ", převod do " + std::to_string(kLimitAkviziceMs) + " ms";
        const std::string id = "ain.gain" + std::to_string(1 << g);
        if (!neukonceno.empty()) {
            Pridej(v, id, nazev, "", mez, false, neukonceno);
            continue;
        }
        if (!volty) {
            neukonceno = "převod neskončil do " + std::to_string(kLimitAkviziceMs) + " ms";
            Pridej(v, id, nazev, "", mez, false, neukonceno);
            continue;
        }
        double min = 1e9, max = -1e9;
        bool vRozsahu = true;
        // Every channel must be finite and within full scale on either side of zero, whatever is
        // connected to it. A NaN fails the check but leaves min and max alone, since comparisons
        // with it are false; the printed span can therefore look right beside a failed result.
        for (const double h : *volty) {
            min = std::min(min, h);
            max = std::max(max, h);
            vRozsahu = vRozsahu && std::isfinite(h) && std::abs(h) <= fs;
        }
        Pridej(v, id, nazev, TextDesetinny(min, 4) + " až " + TextDesetinny(max, 4) + " V", mez, vRozsahu,
               "hodnota mimo rozsah");
    }
}

// 0x55 and 0xAA set neighbouring bits to opposite levels, and between them each bit is read once
// as 0 and once as 1; 0x00 and 0xFF add all bits low and all bits high.
constexpr uint8_t kVzoryDOUT[] = {0x55, 0xAA, 0x00, 0xFF};

// Writes each pattern and reads it straight back. The last pattern, 0xFF, stays on the outputs, so
// the caller must write the original value again afterwards.
void KontrolaDOUT(const TKarta& karta, const DigitalniVystupyTestu& d, Vysledky& v) {
    std::string hodnota, chyby;
    for (uint8_t vzor : kVzoryDOUT) {
        d.ZapisDOUT(karta, vzor);
        const uint8_t precteno = d.CtiDOUT(karta);
        hodnota += (hodnota.empty() ? "" : ", ") + Hex2(vzor) + "→" + Hex2(precteno);
        if (precteno != vzor) chyby += (chyby.empty() ? "" : ", ") + Hex2(vzor) + " přečteno jako " + Hex2(precteno);
    }
    Pridej(v, "dout.readback", "DOUT zpětné čtení", hodnota, "přečteno, co bylo zapsáno", chyby.empty(), chyby);
}

// Judges the range selection of both outputs first, then writes and reads back codes. A range
// number above 2 fails the range check but does not keep the readback from running, as that
// compares codes and not voltages.
void KontrolaAOUT(const TKarta& karta, const AnalogoveVystupyTestu& a, Vysledky& v) {
    const auto rozsahy = a.CtiRozsahy(karta);
    const auto puvodni = a.CtiKody(karta);
    for (int o = 0; o < 2; ++o) {
        const std::string n = "AOUT" + std::to_string(o);
        Pridej(v, "aout" + std::to_string(o) + ".range", n + " rozsah", a.NazevRozsahu(rozsahy[o]),
               "0÷5V, ±5V nebo 0÷10V", rozsahy[o] <= 2, "propojka rozsahu nevybírá žádný rozsah");
    }
    for (int o = 0; o < 2; ++o) {
        const std::string n = "AOUT" + std::to_string(o);
        std::string hodnota, chyby;
        // The two codes are complements, so each of the 16 bits is read back once as 0 and once as
        // 1. The other output gets its original code in every write, because ZapisKody sets both
        // together.
        for (uint16_t kod : {uint16_t{0x5555}, uint16_t{0xAAAA}}) {
            auto kody = puvodni;
            kody[o] = kod;
            a.ZapisKody(karta, kody[0], kody[1]);
            const uint16_t precteno = a.CtiKody(karta)[o];
            hodnota += (hodnota.empty() ? "" : ", ") + Hex4(kod) + "→" + Hex4(precteno);
            if (precteno != kod) chyby += (chyby.empty() ? "" : ", ") + Hex4(kod) + " přečteno jako " + Hex4(precteno);
        }
        // Put back before the next output is driven, so only one output at a time is away from its
        // original code.
        a.ZapisKody(karta, puvodni[0], puvodni[1]);
        Pridej(v, "aout" + std::to_string(o) + ".readback", n + " zpětné čtení", hodnota, "přečteno, co bylo zapsáno",
               chyby.empty(), chyby);
    }
}

// Passes when the block can be read; its contents are shown, not judged. The power-on DOUT value
// is taken from the block only after a successful read, as the block is otherwise just zeroed
// memory.
void KontrolaKonfigurace(TKarta& karta, const KonfiguracniBlokRodiny& k, Vysledky& v) {
    BlokKonfigurace blok{};
    std::string zprava;
    const bool ok = CtiKonfiguraci(karta, k.Blok, blok, zprava);
    Pridej(v, "config.read", "Konfigurační paměť", ok ? "blok " + std::to_string(k.Blok) + " přečten, DOUT při zapnutí " + Hex2(CtiPocatecniStav(blok).DOUT) : "",
           "čitelná", ok, zprava);
}

// Reads Zone5 into a default state and then judges direction and pull-up. CtiZone5 reports through
// a callback that keeps just the latest message, and that message becomes the reason when the read
// fails.
void KontrolaZone5(TKarta& karta, const U_GDV::ModelDIO& model, Vysledky& v) {
    U_GDV::TStavDIO stav = U_GDV::VychoziStav(model);
    std::string posledni;
    const bool ok = CtiZone5(karta, model, stav, [&](const std::string& t) { posledni = t; });
    if (!ok) {
        Pridej(v, "zone5.read", "Zone5 v EEPROM", "", "čitelná, úplná, platné hodnoty", false, posledni);
        return;
    }
    std::string vystupy;
    for (const auto& p : stav.Vystupy) vystupy += " " + Hex2(p.PocatecniDOUT).substr(2);
    const std::string hodnota = "směr " + Hex2(stav.Smer) + ", pull-up " + Hex2(stav.PullUp) + ", výstupy" + vystupy;
    std::string duvod;
    // An empty reason means a pass, so each rule only has to set its text. The direction is tested
    // first: with 0xC1 the reason names bits 6-7, even if the pull-up is wrong as well.
    if ((stav.Smer & 0xC0) != 0) duvod = "směr má nastavené bity 6-7";
    else if (stav.PullUp != 0x00 && stav.PullUp != GDV_PULLUP_ON) duvod = "pull-up není 0x00 ani 0x80";
    Pridej(v, "zone5.read", "Zone5 v EEPROM", hodnota, "čitelná, úplná, platné hodnoty", duvod.empty(), duvod);
}

// ---- loop-back plug

bool ProModel(const Propojka& p, const std::string& model) {
    // A plug without a list of models fits every card; otherwise the name must be equal to an
    // entry, not just begin with it.
    return p.Modely.empty() || std::find(p.Modely.begin(), p.Modely.end(), model) != p.Modely.end();
}

// Packs the eight sampled levels of a port into a byte, index 0 in the lowest bit: levels 1, 0, 1
// followed by zeros give 0x05. It reads the state structure and not the card, so Vzorkovani has to
// run first.
uint8_t BajtPortu(const U_GDV::TStavDIO& s, int port) {
    uint8_t b = 0;
    for (int i = 0; i < 8; ++i) b = static_cast<uint8_t>(b | (s.Bity[port][i] & 1) << i);
    return b;
}

// Checks each wired pair of ports on its own. Directions and outputs of the last pair stay on the
// card when this returns; TestujKartu puts them back from the state it read at the start.
void PropojkaDIO(const TKarta& karta, const U_GDV::ModelDIO& model, const Propojka& p, const U_GDV::TStavDIO& puvodni,
                 Vysledky& v) {
    for (const auto& par : p.DIO) {
        const std::string nazev = "Propojka port " + std::to_string(par.Vystup) + " → port " + std::to_string(par.Vstup);
        const std::string id = "plug.dio" + std::to_string(par.Vystup) + "to" + std::to_string(par.Vstup);
        const std::string mez = "vstup sleduje výstup";
        if (par.Vystup < 0 || par.Vystup >= GDV_POCET_PORTU || par.Vstup < 0 || par.Vstup >= GDV_POCET_PORTU ||
            par.Vystup == par.Vstup) {
            Pridej(v, id, nazev, "", mez, false, "karta nemá tyto porty");
            continue;
        }
        // Starts from the original directions, sets the driven port's bit and clears the read
        // port's. With directions 0x02, output port 0 and input port 1, that is 0x02 | 0x01 =
        // 0x03, then 0x01 after clearing bit 1.
        uint8_t smer = static_cast<uint8_t>((puvodni.Smer | (1u << par.Vystup)) & ~(1u << par.Vstup) & GDV_DIR_ALL_OUT);
        smer = U_GDV::UpravSmer(model, smer);
        // UpravSmer may change the requested directions to fit the model. The pair is therefore
        // checked again before anything is driven, so that no pattern is written with the two
        // ports in other directions than the test needs.
        if (((smer >> par.Vystup) & 1) == 0 || ((smer >> par.Vstup) & 1) != 0) {
            Pridej(v, id, nazev, "", mez, false, std::string("na ") + Orizni(model.TypoveOznaceni) + " nelze port " +
                                                     std::to_string(par.Vystup) + " nastavit jako výstup a port " +
                                                     std::to_string(par.Vstup) + " jako vstup");
            continue;
        }
        // A fresh copy for each pair, so directions and outputs from the previous pair do not
        // carry over into this one.
        U_GDV::TStavDIO s = puvodni;
        U_GDV::NastavSmery(karta, s, smer);
        std::string hodnota, chyby;
        for (uint8_t vzor : kVzoryDOUT) {
            // All ports return to their original output value before the pattern goes to the
            // tested one, so it alone differs from the state before the test.
            for (int q = 0; q < GDV_POCET_PORTU; ++q) s.Vystupy[q].TestDOUT = puvodni.Vystupy[q].TestDOUT;
            s.Vystupy[par.Vystup].TestDOUT = vzor;
            U_GDV::ZapisTestovychVystupu(karta, s);
            U_GDV::Vzorkovani(model, karta, s);
            const uint8_t precteno = BajtPortu(s, par.Vstup);
            hodnota += (hodnota.empty() ? "" : ", ") + Hex2(vzor) + "→" + Hex2(precteno);
            if (precteno != vzor) chyby += (chyby.empty() ? "" : ", ") + Hex2(vzor) + " přečteno jako " + Hex2(precteno);
        }
        Pridej(v, id, nazev, hodnota, mez, chyby.empty(), chyby);
    }
}

// The result is one level per step, not a whole byte, since each wire links a single output to a
// single input. The caller writes the original DOUT back, because the last wire leaves all outputs
// but one high.
void PropojkaDOUT(const TKarta& karta, const DigitalniVystupyTestu& d, const Propojka& p, Vysledky& v) {
    // Every wired output driven alone, high and then low among the others: an input
    // that follows another output than its own (a crossed wire) fails too.
    for (const auto& par : p.DOUT) {
        const std::string nazev = "Propojka DOUT" + std::to_string(par.Vystup) + " → DIN" + std::to_string(par.Vstup);
        const std::string id = "plug.dout" + std::to_string(par.Vystup) + "toDin" + std::to_string(par.Vstup);
        if (par.Vystup < 0 || par.Vystup > 7 || par.Vstup < 0 || par.Vstup >= d.PocetDIN) {
            Pridej(v, id, nazev, "", "vstup sleduje výstup", false, "karta nemá tento výstup nebo vstup");
            continue;
        }
        std::string hodnota, chyby;
        for (bool vysoka : {true, false}) {
            // For output 2 the card gets 0x04 and then 0xFB. If its input really hangs on output
            // 3, it reads 0 in the first step and 1 in the second, and both are reported as wrong.
            const uint8_t bit = static_cast<uint8_t>(1u << par.Vystup);
            const uint8_t dout = vysoka ? bit : static_cast<uint8_t>(~bit);
            d.ZapisDOUT(karta, dout);
            const std::optional<uint16_t> din = d.CtiDIN(karta);
            if (!din) {
                // Replaces any mismatch noted so far: once the inputs cannot be read, that is the
                // reason given, and the second level is not tried.
                chyby = "vstupy se nepodařilo přečíst";
                break;
            }
            const int uroven = (*din >> par.Vstup) & 1;
            hodnota += (hodnota.empty() ? "" : ", ") + std::to_string(vysoka ? 1 : 0) + "→" + std::to_string(uroven);
            if (uroven != (vysoka ? 1 : 0))
                chyby += (chyby.empty() ? "" : ", ") + std::string("při ") + (vysoka ? "1" : "0") + " přečteno " +
                         std::to_string(uroven);
        }
        Pridej(v, id, nazev, hodnota, "vstup sleduje výstup", chyby.empty(), chyby);
    }
}

// Drives one analog output at a time and measures it on the wired input. The codes found at the
// start are written back after each wire, also when a conversion did not end.
void PropojkaAOUT(const TKarta& karta, const AnalogoveVystupyTestu& ao, const AnalogoveVstupyTestu& ai, const Propojka& p,
                  Vysledky& v) {
    const auto rozsahy = ao.CtiRozsahy(karta);
    const auto puvodni = ao.CtiKody(karta);
    for (const auto& a : p.AOUT) {
        const std::string nazev = "Propojka AOUT" + std::to_string(a.Vystup) + " → AIN" + std::to_string(a.Vstup);
        const std::string id = "plug.aout" + std::to_string(a.Vystup) + "toAin" + std::to_string(a.Vstup);
        const std::string mez = "±" + TextDesetinny(a.Tolerance, 3) + " V";
        if (a.Vystup < 0 || a.Vystup > 1 || a.Vstup < 0 || a.Vstup >= ai.Pocet) {
            Pridej(v, id, nazev, "", mez, false, "karta nemá tento výstup nebo vstup");
            continue;
        }
        const uint8_t r = rozsahy[a.Vystup];
        // Without a known range the target voltage cannot be turned into a code, so nothing is
        // driven.
        if (r > 2) {
            Pridej(v, id, nazev, "", mez, false, "výstup nemá vybraný rozsah");
            continue;
        }
        // 10 %, 50 % and 90 % of the output's range, read at the input's widest range.
        const double dolni = r == 1 ? -5.0 : 0.0;
        const double horni = r == 2 ? 10.0 : 5.0;
        ai.Nastav(karta, 0);
        std::string hodnota, chyby;
        for (double podil : {0.1, 0.5, 0.9}) {
            // The range follows from r: 0 is 0 to 5 V, 1 is -5 to 5 V, 2 is 0 to 10 V. For r = 1
            // the targets are -5 + 0.1 * 10 = -4 V, then 0 V and 4 V; for r = 2 they are 1, 5 and
            // 9 V.
            const double cil = dolni + podil * (horni - dolni);
            auto kody = puvodni;
            kody[a.Vystup] = static_cast<uint16_t>(ao.NapetiNaKod(r, cil));
            ao.ZapisKody(karta, kody[0], kody[1]);
            Cekej(10);  // the output settles
            const auto volty = ai.Zmer(karta, 0, kLimitAkviziceMs);
            if (!volty) {
                chyby = "převod neskončil do " + std::to_string(kLimitAkviziceMs) + " ms";
                break;
            }
            const double namereno = (*volty)[static_cast<size_t>(a.Vstup)];
            hodnota += (hodnota.empty() ? "" : ", ") + TextDesetinny(cil, 3) + "→" + TextDesetinny(namereno, 3);
            // The tolerance is absolute, in volts, and the same for all three points: with 0.05 a
            // target of 4 V passes at 4.04 V and fails at 4.06 V.
            if (std::abs(namereno - cil) > a.Tolerance)
                chyby += (chyby.empty() ? "" : ", ") + TextDesetinny(cil, 3) + " V změřeno jako " + TextDesetinny(namereno, 3) + " V";
        }
        ao.ZapisKody(karta, puvodni[0], puvodni[1]);
        Pridej(v, id, nazev, hodnota + " V", mez, chyby.empty(), chyby);
    }
}

}  // namespace

size_t ProtokolKarty::PocetVPoradku() const {
    return static_cast<size_t>(std::count_if(Kontroly.begin(), Kontroly.end(), [](const auto& k) { return k.VPoradku; }));
}

// A report without a single check does not count as passed, though the two counts would be equal
// at 0.
bool ProtokolKarty::VPoradku() const { return !Kontroly.empty() && PocetVPoradku() == Kontroly.size(); }

// Gives the one-line result, for example "Test karty: 11/12 v pořádku, selhalo: Čítače běží".
// Failed checks are listed by their displayed name and in the order they ran.
std::string SouhrnTestu(const ProtokolKarty& p) {
    std::string t = "Test karty: " + std::to_string(p.PocetVPoradku()) + "/" + std::to_string(p.Kontroly.size()) +
                    " v pořádku";
    if (p.VPoradku()) return t;
    std::string selhaly;
    for (const auto& k : p.Kontroly) {
        if (!k.VPoradku) selhaly += (selhaly.empty() ? "" : ", ") + k.Nazev;
    }
    return t + ", selhalo: " + selhaly;
}

// Runs the checks in sequence and returns the report by value. The plug may be null and the
// progress callback empty; the card must be open and its family must offer the interrupt
// measurement, or the report holds just the one failed check "card".
ProtokolKarty TestujKartu(TKarta& karta, const Propojka* propojka, const std::string& verzeProgramu,
                          const std::function<void(const std::string&)>& prubeh) {
    auto ukaz = [&](const std::string& t) {
        // Calling an empty std::function throws, so a caller that wants no progress is served by
        // this test.
        if (prubeh) prubeh(t);
    };
    ProtokolKarty p;
    p.Zacatek = platform::MistniCas();
    p.Index = karta.Index;
    p.KodModelu = karta.KodModelu;
    p.Model = karta.Model;
    p.Bus = karta.Bus;
    p.Slot = karta.Slot;
    p.VerzeProgramu = verzeProgramu;
    p.VerzeInterface = VerzeFunkci(karta.Knihovna, false);
    p.VerzeDriver = VerzeFunkci(karta.Knihovna, true);
    auto& v = p.Kontroly;

    const ModelKarty* model = NajdiModel(karta.KodModelu);
    const PopisRodiny* t = RodinaKarty(karta.KodModelu);
    // Everything below uses both descriptors without another test, and KontrolaIRQ calls ZmerIRQ
    // the same way, so these conditions have to hold from here on. Nothing has been written to the
    // card's outputs yet.
    if (model == nullptr || t == nullptr || t->ZmerIRQ == nullptr || karta.Otevrena == 0) {
        Pridej(v, "card", "Karta", p.Model, "podporovaná, otevřená karta", false,
               karta.Otevrena == 0 ? "karta není otevřena" : kZpravaNepodporovana);
        p.Konec = platform::MistniCas();
        return p;
    }
    // A plug meant for other models is left out and the rest of the test still runs; SPropojkou in
    // the report tells whether the plug was used. The later uses of the pointer rely on this flag,
    // which is false for null.
    const bool sPropojkou = propojka != nullptr && ProModel(*propojka, model->Nazev);
    p.SPropojkou = sPropojkou;

    ukaz("Test karty: identifikace ...");
    KontrolaIdentity(karta, p, t->Mikropocitac);

    // The outputs as the test finds them, to be put back and compared at the end.
    const DigitalniVystupyTestu* dv = t->DigitalniVystupy;
    // These readings must come before the checks that drive the outputs. Taken any later, they
    // would hold a test pattern, and the comparison at the end would confirm that pattern as the
    // original state.
    const uint8_t puvodniDOUT = dv != nullptr ? dv->CtiDOUT(karta) : 0;
    const AnalogoveVystupyTestu* ao = AnalogoveVystupyKarty(karta.KodModelu);
    const std::optional<std::array<uint16_t, 2>> puvodniAOUT =
        ao != nullptr ? std::optional(ao->CtiKody(karta)) : std::nullopt;
    // The digital ports are driven only by the plug check, so their state is recorded and later
    // put back only when that check is going to run.
    const bool dioPropojka = sPropojkou && t->DigitalniIO != nullptr && !propojka->DIO.empty();
    U_GDV::TStavDIO puvodniDIO{};
    if (dioPropojka) U_GDV::CteniPriOtevreni(*t->DigitalniIO, karta, puvodniDIO);

    if (t->AnalogoveVstupy != nullptr) {
        ukaz("Test karty: analogové vstupy ...");
        KontrolaAIN(karta, *t->AnalogoveVstupy, v);
    }
    if (dv != nullptr) {
        ukaz("Test karty: digitální výstupy ...");
        KontrolaDOUT(karta, *dv, v);
        // KontrolaDOUT ends with all outputs high; they go back to the original value before the
        // other checks run.
        dv->ZapisDOUT(karta, puvodniDOUT);
    }
    if (ao != nullptr) {
        ukaz("Test karty: analogové výstupy ...");
        KontrolaAOUT(karta, *ao, v);
    }
    if (t->Citace != nullptr) {
        ukaz("Test karty: čítače ...");
        KontrolaCitacu(karta, *t->Citace, v);
    }
    if (t->KonfiguracniBlok != nullptr) {
        ukaz("Test karty: konfigurační paměť ...");
        KontrolaKonfigurace(karta, *t->KonfiguracniBlok, v);
    }
    if (t->DigitalniIO != nullptr) {
        ukaz("Test karty: Zone5 ...");
        KontrolaZone5(karta, *t->DigitalniIO, v);
    }
    if (sPropojkou) {
        ukaz("Test karty: propojka ...");
        if (dioPropojka) PropojkaDIO(karta, *t->DigitalniIO, *propojka, puvodniDIO, v);
        if (dv != nullptr && !propojka->DOUT.empty()) {
            PropojkaDOUT(karta, *dv, *propojka, v);
            dv->ZapisDOUT(karta, puvodniDOUT);
        }
        if (ao != nullptr && t->AnalogoveVstupy != nullptr && !propojka->AOUT.empty()) {
            PropojkaAOUT(karta, *ao, *t->AnalogoveVstupy, *propojka, v);
        }
    }
    // Last: the interrupt test leaves the card as ZastavIRQ does (scan, counters and
    // interrupt circuits stopped).
    ukaz("Test karty: přerušení ...");
    KontrolaIRQ(karta, *t, v);

    // Every output the test drove, put back and read again.
    std::string pred, po;
    if (dv != nullptr) {
        dv->ZapisDOUT(karta, puvodniDOUT);
        pred += "DOUT " + Hex2(puvodniDOUT);
        po += "DOUT " + Hex2(dv->CtiDOUT(karta));
    }
    if (puvodniAOUT) {
        ao->ZapisKody(karta, (*puvodniAOUT)[0], (*puvodniAOUT)[1]);
        const auto ted = ao->CtiKody(karta);
        for (int o = 0; o < 2; ++o) {
            pred += ", AOUT" + std::to_string(o) + " " + std::to_string((*puvodniAOUT)[o]);
            po += ", AOUT" + std::to_string(o) + " " + std::to_string(ted[o]);
        }
    }
    if (dioPropojka) {
        // Works on a copy, as the recorded state is needed again below for the directions and for
        // the comparison. The outputs are written first, the directions after them.
        U_GDV::TStavDIO s = puvodniDIO;
        U_GDV::ZapisTestovychVystupu(karta, s);
        U_GDV::NastavSmery(karta, s, puvodniDIO.Smer);
        U_GDV::TStavDIO ted{};
        U_GDV::CteniPriOtevreni(*t->DigitalniIO, karta, ted);
        // One function formats both the recorded and the newly read state, so equal states give
        // equal texts. Directions and each port's output value take part in the comparison; the
        // sampled input levels do not.
        auto text = [](const U_GDV::TStavDIO& x) {
            std::string r = "směr " + Hex2(x.Smer) + ", porty";
            for (const auto& q : x.Vystupy) r += " " + Hex2(q.TestDOUT).substr(2);
            return r;
        };
        pred += (pred.empty() ? "" : ", ") + text(puvodniDIO);
        po += (po.empty() ? "" : ", ") + text(ted);
    }
    // The two texts were built in step, part by part, so comparing them compares all recorded
    // outputs at once, and the report shows them as they are printed. When no output was recorded,
    // the check is left out instead of passing for nothing.
    if (!pred.empty()) {
        Pridej(v, "outputs.restored", "Výstupy vráceny", po, "jako před testem: " + pred, po == pred,
               "výstupy nejsou jako před testem");
    }
    p.Konec = platform::MistniCas();
    return p;
}

// ---- the plug file

namespace {

// Accepts only JSON integers: 1.0 is a floating-point number and is refused. The value is compared
// as 64 bits before it is narrowed, so 4294967296 cannot turn into 0 and pass. On false, n keeps
// its former value.
bool CeleCislo(const nlohmann::json& j, int min, int max, int& n) {
    if (!j.is_number_integer()) return false;
    const auto x = j.get<int64_t>();
    if (x < min || x > max) return false;
    n = static_cast<int>(x);
    return true;
}

// Reads one list of wires. A missing key is no error and leaves the list empty, which switches
// that plug check off. The first bad entry ends the reading with its position in the message, such
// as "dio[2]".
bool Pary(const nlohmann::json& j, const char* klic, int maxVystup, int maxVstup, std::vector<Propojka::Par>& pary,
          std::string& chyba) {
    if (!j.contains(klic)) return true;
    const auto& a = j[klic];
    if (!a.is_array()) {
        chyba = std::string(klic) + ": má být seznam propojení";
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string kde = std::string(klic) + "[" + std::to_string(i) + "]";
        Propojka::Par par{};
        // The order of the conditions matters: indexing a constant JSON object by a key it lacks
        // is undefined, so both keys are confirmed first. The size of 2 then rules out any extra
        // key.
        if (!a[i].is_object() || a[i].size() != 2 || !a[i].contains("out") || !a[i].contains("in") ||
            !CeleCislo(a[i]["out"], 0, maxVystup, par.Vystup) || !CeleCislo(a[i]["in"], 0, maxVstup, par.Vstup)) {
            chyba = kde + ": má být {\"out\": 0-" + std::to_string(maxVystup) + ", \"in\": 0-" + std::to_string(maxVstup) + "}";
            return false;
        }
        pary.push_back(par);
    }
    return true;
}

}  // namespace

// The target is reset first, so nothing from an earlier plug remains. After a failure it may hold
// the part read before the error, so callers must use it only when this returns true.
bool CtiPropojku(const std::string& text, Propojka& propojka, std::string& chyba) {
    propojka = Propojka{};
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        chyba = std::string("neplatný JSON: ") + e.what();
        return false;
    }
    if (!j.is_object()) {
        chyba = "propojka má být objekt JSON";
        return false;
    }
    for (const auto& [klic, hodnota] : j.items()) {
        // An unknown key is an error because a mistyped one would otherwise just leave its list
        // empty, and the wires it describes would go untested without notice.
        if (klic != "models" && klic != "dio" && klic != "dout" && klic != "aout") {
            chyba = "neznámý klíč '" + klic + "' (models, dio, dout, aout)";
            return false;
        }
    }
    if (j.contains("models")) {
        const auto& m = j["models"];
        // An empty list is accepted and means the same as a missing key: ProModel then takes the
        // plug as fitting every model.
        if (!m.is_array() || std::any_of(m.begin(), m.end(), [](const auto& x) { return !x.is_string(); })) {
            chyba = "models: má být seznam názvů modelů";
            return false;
        }
        for (const auto& x : m) propojka.Modely.push_back(x.get<std::string>());
    }
    // These are limits for any card. A particular card may have fewer inputs, or a pair may name
    // the same port twice; PropojkaDIO and PropojkaDOUT find that out and record it as a failed
    // check.
    if (!Pary(j, "dio", GDV_POCET_PORTU - 1, GDV_POCET_PORTU - 1, propojka.DIO, chyba)) return false;
    if (!Pary(j, "dout", 7, 15, propojka.DOUT, chyba)) return false;
    if (j.contains("aout")) {
        const auto& a = j["aout"];
        if (!a.is_array()) {
            chyba = "aout: má být seznam propojení";
            return false;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            // The default tolerance stands unless the entry gives its own, so the key "tolerance"
            // may be left out.
            Propojka::Analog x{0, 0, kVychoziToleranceAOUT};
            const auto& e = a[i];
            bool ok = e.is_object() && e.contains("out") && e.contains("in") && CeleCislo(e["out"], 0, 1, x.Vystup) &&
                      CeleCislo(e["in"], 0, 7, x.Vstup);
            // The key count cannot be fixed at two here as it is in Pary, since the tolerance is
            // optional; each key is compared by name instead.
            if (ok) {
                for (const auto& [k, h] : e.items()) {
                    if (k != "out" && k != "in" && k != "tolerance") ok = false;
                }
            }
            if (ok && e.contains("tolerance")) {
                // Zero is refused, as a measured voltage would then have to equal its target
                // exactly; above 10 V the limit would let through nearly anything.
                ok = e["tolerance"].is_number() && e["tolerance"].get<double>() > 0 && e["tolerance"].get<double>() <= 10;
                if (ok) x.Tolerance = e["tolerance"].get<double>();
            }
            if (!ok) {
                chyba = "aout[" + std::to_string(i) + "]: má být {\"out\": 0-1, \"in\": 0-7, \"tolerance\": V (nad 0, nejvýš 10)}";
                return false;
            }
            propojka.AOUT.push_back(x);
        }
    }
    return true;
}

bool NactiPropojku(const std::string& cesta, Propojka& propojka, std::string& chyba) {
    // Checked as a firmware file is, before it is opened: a FIFO would block for good
    // and a device or a huge (sparse) file would be read into memory.
    const platform::DruhSouboru druh{"Soubor propojky", "není obyčejný soubor", kNejvetsiPropojka,
                                     "je větší než popis propojky"};
    // Returns the reason as text, empty when the file may be opened.
    chyba = platform::OverCtenySoubor(cesta, druh);
    if (!chyba.empty()) return false;
    std::ifstream f(platform::CestaZUtf8(cesta), std::ios::binary);
    if (!f) {
        chyba = "Soubor propojky " + platform::NativniCesta(cesta) + " nelze číst";
        return false;
    }
    // No more than the limit is read, should the file have grown meanwhile.
    std::string obsah(kNejvetsiPropojka + 1, '\0');
    // Asks for one byte more than the limit: receiving it proves the file is too large. A smaller
    // file sets the stream's fail bit, which is the normal case here, so the length is taken from
    // gcount and not from the stream's state.
    f.read(obsah.data(), static_cast<std::streamsize>(obsah.size()));
    obsah.resize(static_cast<size_t>(f.gcount()));
    if (obsah.size() > kNejvetsiPropojka) {
        chyba = "Soubor propojky " + platform::NativniCesta(cesta) + " je větší než popis propojky (nejvýše " +
                std::to_string(kNejvetsiPropojka) + " bajtů)";
        return false;
    }
    // CtiPropojku knows only the text, so the file's name is put in front of its message here.
    if (!CtiPropojku(obsah, propojka, chyba)) {
        chyba = "Soubor propojky " + platform::NativniCesta(cesta) + ": " + chyba;
        return false;
    }
    return true;
}
