/*
 * Reads and writes the Zone5 configuration of digital I/O cards and turns each result into a
 * record of outcome, values and text. Both directions first look up the card's I/O model and stop
 * with NeniDIO when there is none. A write fills in the values not given from a read of Zone5, and
 * is recorded in the history with the values before and after.
 */
#include "operations/OperaceZone5.h"

#include "drivers/Rodiny.h"
#include "history/Historie.h"
#include "memory/Texty.h"
#include "memory/Zone5.h"

namespace {

// The panel-0 texts passed on, the last one kept for the result.
platform::Panel0 Zachyt(const platform::Panel0& panel0, std::string& posledni) {
    // Both arguments are captured by reference, so the returned callback must not outlive them.
    // The callers here use it only within a single call.
    return [&panel0, &posledni](const std::string& t) {
        posledni = t;
        platform::Ukaz(panel0, t);
    };
}

HodnotyZone5 Hodnoty(const U_GDV::TStavDIO& s) {
    HodnotyZone5 h;
    for (int p = 0; p < GDV_POCET_PORTU; ++p) h.Vystupy[static_cast<size_t>(p)] = s.Vystupy[p].PocatecniDOUT;
    h.Smer = s.Smer;
    h.PullUp = s.PullUp;
    return h;
}

// The values as the history keeps them.
historie::Json HodnotyJson(const HodnotyZone5& h) {
    return {{"outputs", h.Vystupy}, {"dir", h.Smer}, {"pullup", h.PullUp}};
}

// Returns null both for a model no family claims and for a family without digital I/O, so callers
// need one test.
const U_GDV::ModelDIO* ModelDIOKarty(const TKarta& karta) {
    const PopisRodiny* r = RodinaKarty(karta.KodModelu);
    return r != nullptr ? r->DigitalniIO : nullptr;
}

}  // namespace

Zone5Karty CtiZone5Karty(TKarta& karta, const platform::Panel0& panel0) {
    Zone5Karty v;
    const U_GDV::ModelDIO* model = ModelDIOKarty(karta);
    if (model == nullptr) {
        v.Stav = VysledekZone5::NeniDIO;
        return v;
    }
    U_GDV::TStavDIO s = U_GDV::VychoziStav(*model);
    if (!CtiZone5(karta, *model, s, Zachyt(panel0, v.Zprava))) {
        v.Stav = VysledekZone5::ChybaCteni;
        return v;
    }
    v.Stav = VysledekZone5::Nactena;
    v.Hodnoty = Hodnoty(s);
    // Replaces the last progress text, which Zachyt left in Zprava. On a failed read that text
    // stays, as it tells the reason.
    v.Zprava = kKonfiguraceNactena;
    return v;
}

namespace {

Zone5Karty Zapis(TKarta& karta, const ZmenaZone5& zmena, const platform::Panel0& panel0, historie::Json& pred) {
    Zone5Karty v;
    const U_GDV::ModelDIO* model = ModelDIOKarty(karta);
    if (model == nullptr) {
        v.Stav = VysledekZone5::NeniDIO;
        return v;
    }
    U_GDV::TStavDIO s = U_GDV::VychoziStav(*model);
    // True only when the direction, the pull-up and each port's output are all given. The read is
    // then skipped, and the defaults in s are never picked by value_or below.
    bool vse = zmena.Smer && zmena.PullUp;
    for (const auto& o : zmena.Vystupy) vse = vse && o.has_value();
    // Values not given keep what Zone5 holds; without a readable Zone5 they are unknown.
    if (!vse && !CtiZone5(karta, *model, s, Zachyt(panel0, v.Zprava))) {
        v.Stav = VysledekZone5::ChybaCteni;
        return v;
    }
    // Kept before the new values are merged, so the history shows what Zone5 held. When everything
    // is given, pred stays as the caller passed it.
    if (!vse) pred = HodnotyJson(Hodnoty(s));
    HodnotyZone5 h;
    for (size_t p = 0; p < GDV_POCET_PORTU; ++p) h.Vystupy[p] = zmena.Vystupy[p].value_or(s.Vystupy[p].PocatecniDOUT);
    // The mask comes first, then the model's rule. With bits 6-7 off, a given 0xC1 enters the rule
    // as 0x01.
    h.Smer = U_GDV::UpravSmer(*model, zmena.Smer.value_or(s.Smer) & GDV_DIR_ALL_OUT);
    h.PullUp = zmena.PullUp.value_or(static_cast<uint8_t>(s.PullUp & GDV_PULLUP_ON));
    // Set before the write, so after ChybaZapisu the result still holds the values that were
    // tried.
    v.Hodnoty = h;
    v.Stav = ZapisZone5(karta, h.Vystupy, h.Smer, h.PullUp, Zachyt(panel0, v.Zprava)) ? VysledekZone5::Zapsana
                                                                                       : VysledekZone5::ChybaZapisu;
    return v;
}

}  // namespace

Zone5Karty ZapisZone5Karty(TKarta& karta, const ZmenaZone5& zmena, const platform::Panel0& panel0) {
    // Nothing is recorded for a card that has no Zone5: nothing is done to it.
    historie::Json pred;
    if (ModelDIOKarty(karta) == nullptr) return Zapis(karta, zmena, panel0, pred);
    // Opened before the read inside Zapis, so a write given up because Zone5 could not be read is
    // recorded as a failure too.
    historie::Probiha zaznam = historie::Zacni(karta, historie::kZapisZone5);
    // What Zone5 held, when the write read it (a write that gives every value does not).
    const Zone5Karty v = Zapis(karta, zmena, panel0, pred);
    const bool zapsana = v.Stav == VysledekZone5::Zapsana;
    const HodnotyZone5& h = v.Hodnoty;
    // "after" is filled only for a completed write, because Hodnoty also carries values after a
    // failed one.
    zaznam.Dokonci(zapsana ? historie::kUspech : historie::kSelhani,
                   {{"before", pred},
                    {"after", zapsana ? HodnotyJson(h) : historie::Json()},
                    {"message", v.Zprava}});
    return v;
}
