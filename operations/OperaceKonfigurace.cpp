/*
 * Reads and changes the power-up values in the card's configuration block. Both card operations
 * start with CtiBlok; a write then changes the decoded values, puts them back into the same block
 * and stores it whole. The write is recorded in the history with the values before and after,
 * while reading and the defaults leave no entry.
 */
#include "operations/OperaceKonfigurace.h"

#include "drivers/U_MFX5380K.h"
#include "history/Historie.h"
#include "memory/Texty.h"

namespace {

// Reads the block; false with the failure in `v` otherwise.
bool CtiBlok(TKarta& karta, BlokKonfigurace& blok, KonfiguraceKarty& v, const platform::Hlaseni& hlaseni) {
    platform::Ukaz(hlaseni, kProbihaCteniKonfigurace);
    if (CtiKonfiguraci(karta, MFX_CFG_BLOCK, blok, v.Zprava)) return true;
    v.Stav = VysledekKonfigurace::ChybaCteni;
    return false;
}

// The power-up state as the history keeps it: the DOUT byte and the AOUT codes.
historie::Json StavJson(const PocatecniStav& stav, bool sAOUT) {
    // AOUT codes are left out for a card without analog outputs, where they would mean nothing.
    historie::Json j;
    j["dout"] = stav.DOUT;
    if (sAOUT) j["aout"] = stav.AOUT;
    return j;
}

KonfiguraceKarty Zapis(TKarta& karta, const ZmenaKonfigurace& zmena, const platform::Hlaseni& hlaseni,
                       historie::Json& pred);

}  // namespace

KonfiguraceKarty CtiKonfiguraciKarty(TKarta& karta, const platform::Hlaseni& hlaseni) {
    KonfiguraceKarty v;
    BlokKonfigurace blok{};
    if (!CtiBlok(karta, blok, v, hlaseni)) return v;
    v.Stav = VysledekKonfigurace::Nactena;
    v.Hodnoty = CtiPocatecniStav(blok);
    v.Zprava = kKonfiguraceNactena;
    return v;
}

KonfiguraceKarty ZapisKonfiguraciKarty(TKarta& karta, const ZmenaKonfigurace& zmena, const platform::Hlaseni& hlaseni) {
    historie::Probiha zaznam = historie::Zacni(karta, historie::kZapisKonfigurace);
    // Stays null if the block cannot be read, so "before" is then null; "after" is null unless the
    // write succeeded.
    historie::Json pred;
    const KonfiguraceKarty v = Zapis(karta, zmena, hlaseni, pred);
    const bool zapsana = v.Stav == VysledekKonfigurace::Zapsana;
    zaznam.Dokonci(zapsana ? historie::kUspech : historie::kSelhani,
                   {{"before", pred},
                    {"after", zapsana ? StavJson(v.Hodnoty, zmena.SAOUT) : historie::Json()},
                    {"message", v.Zprava}});
    return v;
}

namespace {

KonfiguraceKarty Zapis(TKarta& karta, const ZmenaKonfigurace& zmena, const platform::Hlaseni& hlaseni,
                       historie::Json& pred) {
    KonfiguraceKarty v;
    BlokKonfigurace blok{};
    // A failed read must end the operation: writing the zeroed `blok` would wipe the bytes that
    // are to be kept.
    if (!CtiBlok(karta, blok, v, hlaseni)) return v;
    v.Hodnoty = CtiPocatecniStav(blok);
    pred = StavJson(v.Hodnoty, zmena.SAOUT);
    if (zmena.DOUT) v.Hodnoty.DOUT = *zmena.DOUT;
    // Each output is replaced with its three range codes together or left as read.
    for (size_t o = 0; o < 2; ++o) {
        if (zmena.AOUT[o]) v.Hodnoty.AOUT[o] = *zmena.AOUT[o];
    }
    VlozPocatecniStav(blok, v.Hodnoty, zmena.SAOUT);
    platform::Ukaz(hlaseni, kProbihaZapisKonfigurace);
    if (!ZapisKonfiguraci(karta, MFX_CFG_BLOCK, blok, v.Zprava)) {
        v.Stav = VysledekKonfigurace::ChybaZapisu;
        return v;
    }
    v.Stav = VysledekKonfigurace::Zapsana;
    v.Zprava = kKonfiguraceZapsana;
    return v;
}

}  // namespace

KonfiguraceKarty VychoziKonfigurace() {
    KonfiguraceKarty v;
    v.Stav = VysledekKonfigurace::Vychozi;
    // The code for 0 V is computed per range, since a bipolar range need not have it at code 0.
    for (size_t o = 0; o < 2; ++o) {
        for (uint8_t r = 0; r < 3; ++r) {
            v.Hodnoty.AOUT[o][r] = static_cast<uint16_t>(U_MFX5380K::NapetiNaKodAOUT(r, 0.0));
        }
    }
    v.Zprava = kVychoziVEditoru;
    return v;
}
