/*
 * Takes a command from a row number on the command line to work on an open card. CtiIndex and
 * CisloZRadky accept a text only when the whole of it is a number in range. NajdiKartu runs the
 * walk into an overview of its own, checks the wanted row against the command's needs and copies
 * that card out. The SOtevrenouKartou that takes an index hands this copy to the other overload,
 * which opens the connection, runs the work and closes it again.
 */
#include "app/KartaPrikazu.h"

#include <charconv>
#include <ostream>

#include "access/RodinyKaret.h"
#include "access/U_Kx.h"
#include "app/Pruchod.h"
#include "drivers/Rodiny.h"
#include "link/VRP.h"
#include "operations/SezeniKarty.h"

// `index` is written only on success. The end pointer must reach the end of the text, so "3x" is
// refused although 3 was read, and "-1" parses but falls to the range check.
bool CtiIndex(const std::string& text, int& index, std::ostream& err) {
    int n = -1;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size() || n < 0 || n >= kPocetSlotu) {
        err << "trivalo: INDEX je řádek přehledu karet, 0 až " << kPocetSlotu - 1 << ", ne '" << text << "'\n";
        return false;
    }
    index = n;
    return true;
}

// "0x1F" gives 31 and "010" gives ten, as a leading zero does not mean octal. "0x" alone is too
// short to count as hexadecimal, so it is read as decimal, stops at the x and is refused. A number
// too big for unsigned comes back as an error in `ec`.
std::optional<unsigned> CisloZRadky(const std::string& text, unsigned max) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* z = text.data() + (hex ? 2 : 0);
    const char* konec = text.data() + text.size();
    unsigned n = 0;
    const auto [p, ec] = std::from_chars(z, konec, n, hex ? 16 : 10);
    if (z == konec || ec != std::errc() || p != konec || n > max) return std::nullopt;
    return n;
}

namespace {

// A model without a family record serves no need at all. Analog outputs are looked up by model,
// the other needs in the family's record.
bool Slouzi(const TKarta& k, Potreba potreba) {
    const PopisRodiny* r = RodinaKarty(k.KodModelu);
    if (r == nullptr) return false;
    switch (potreba) {
        case Potreba::ObrazFpga: return r->ObrazFpga;
        case Potreba::KonfiguracniPamet: return r->KonfiguracniBlok != nullptr;
        case Potreba::DigitalniIO: return r->DigitalniIO != nullptr;
        case Potreba::AnalogoveVystupy: return AnalogoveVystupyKarty(k.KodModelu) != nullptr;
        case Potreba::Zaznam: return r->Zaznam != nullptr;
    }
    return false;
}

const char* CoChybi(Potreba potreba) {
    switch (potreba) {
        case Potreba::ObrazFpga: return "nemá firmware FPGA v paměti mikropočítače";
        case Potreba::KonfiguracniPamet: return "nemá konfigurační paměť mikropočítače";
        case Potreba::DigitalniIO: return "není karta digitálních vstupů a výstupů";
        case Potreba::AnalogoveVystupy: return "nemá analogové výstupy";
        case Potreba::Zaznam: return "nemá záznam měření";
    }
    return "";
}

}  // namespace

bool NajdiKartu(int index, std::initializer_list<Potreba> potreby, TKarta& karta, std::ostream& err) {
    TPrehled prehled;
    std::string stav;
    // Each text of the walk replaces the one before, so after a walk that did not finish `stav`
    // holds its last text, printed as the reason.
    const bool dokoncen = ProvedPruchod(prehled, [&](const std::string& t) { stav = t; });
    if (!dokoncen) {
        err << stav << '\n';
        return false;
    }
    // The index is not checked here; callers pass one that CtiIndex has accepted.
    const TKarta& k = prehled.KonfigKarty[static_cast<size_t>(index)];
    if (!RadekVyplnen(k)) {
        err << "V přehledu karet není karta s indexem " << index << '\n';
        return false;
    }
    // The first unmet need ends the search and picks the message. An empty list lets any filled
    // row through.
    for (const Potreba potreba : potreby) {
        if (!Slouzi(k, potreba)) {
            err << "Karta " << k.Model << " (index " << index << ") " << CoChybi(potreba) << '\n';
            return false;
        }
    }
    // A copy, since the overview ends with this function. On the failing ways out above, `karta`
    // stays as the caller gave it.
    karta = k;
    // The walk's texts are not the command's: a notice it gave for this card is due again.
    if (karta.SouctyMCU.Oznameno) {
        karta.SouctyMCU.Oznameno = false;
        karta.SouctyMCU.OznameniCeka = true;
    }
    return true;
}

int SOtevrenouKartou(TKarta& karta, std::ostream& err, const std::function<int()>& prace) {
    // Closed on every way out, an exception included (then without a word).
    SezeniKarty sezeni(karta);
    std::string zprava;
    if (!sezeni.Otevri(zprava)) {
        err << zprava << '\n';
        return 1;
    }
    int navrat = prace();
    // A reply the link took although its checksum did not add up, and no operation said so.
    if (VRP_VezmiOznameni(karta.SouctyMCU)) err << VRP_OZNAMENI_SOUCTU << '\n';
    // Closed here and not left to the session's end, so that a failure can be printed and counted.
    if (!sezeni.Zavri(zprava)) {
        err << zprava << '\n';
        // Only a success is turned into 1: work that returned 3 keeps its 3 even when closing
        // fails.
        if (navrat == 0) navrat = 1;
    }
    return navrat;
}

int SOtevrenouKartou(int index, std::initializer_list<Potreba> potreby, std::ostream& err,
                     const std::function<int(TKarta& karta)>& prace) {
    TKarta karta;
    if (!NajdiKartu(index, potreby, karta, err)) return 1;
    return SOtevrenouKartou(karta, err, [&] { return prace(karta); });
}
