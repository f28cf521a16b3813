/*
 * Answers a question about the card history by turning the options into one query, reading the
 * events once and printing them either as events or gathered by card. Contradictory options are
 * refused before anything is read. The card walk runs only for --card, to get the key of the card
 * in that row; a serial number goes into the query as typed. Results go to `out`, notes and errors
 * to `err`.
 */
#include "app/PrikazHistorie.h"

#include <ostream>

#include "app/KartaPrikazu.h"
#include "app/KodyUkonceni.h"
#include "app/PrikazovaRadka.h"
#include "history/TextyHistorie.h"

int PrikazHistorie(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err) {
    historie::Dotaz dotaz;
    const bool karty = volby.Ma("cards");
    if (volby.argumenty.size() > 1) {
        err << "příkaz 'history' bere nejvýš jedno výrobní číslo\n";
        return kChybaRadky;
    }
    if (!volby.argumenty.empty() && volby.Ma("card")) {
        err << "zadejte buď výrobní číslo, nebo --card INDEX\n";
        return kChybaRadky;
    }
    if (karty && (!volby.argumenty.empty() || volby.Ma("card") || volby.Ma("kind"))) {
        err << "volba --cards se nezadává s kartou ani s --kind\n";
        return kChybaRadky;
    }
    if (!volby.argumenty.empty()) dotaz.Karta = volby.argumenty.front();
    if (volby.Ma("card")) {
        int index = 0;
        // A bad index is a command line error (2), while a row without a usable card is a failure
        // (1).
        if (!CtiIndex(volby.Hodnota("card"), index, err)) return kChybaRadky;
        TKarta karta;
        // No needs are listed, so any card in the overview will do; its connection is not opened
        // here.
        if (!NajdiKartu(index, {}, karta, err)) return kSelhani;
        dotaz.Karta = historie::KlicKarty(karta);
    }
    dotaz.Od = volby.Hodnota("since");
    dotaz.Druh = volby.Hodnota("kind");

    const historie::Cteni cteni = historie::Cti(dotaz);
    // A note does not end the command: it may come with events that were read, and only `Precteno`
    // decides about failure.
    if (!cteni.Poznamka.empty()) err << "Historie karet: " << cteni.Poznamka << '\n';
    if (!cteni.Precteno) {
        err << "Historie karet: " << cteni.Chyba << '\n';
        return kSelhani;
    }
    if (karty) {
        const std::vector<historie::KartaVHistorii> seznam = historie::KartyVHistorii(cteni.Udalosti);
        if (volby.json) {
            historie::Json j = historie::Json::array();
            for (const auto& k : seznam) j.push_back(historie::KartaJson(k));
            // One line of JSON, "[]" when there is nothing. Bytes that are not valid UTF-8 are
            // replaced, where the default handler would throw.
            out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        } else {
            for (const auto& k : seznam) out << historie::RadekKarty(k) << '\n';
        }
        return kUspech;
    }
    if (volby.json) {
        historie::Json j = historie::Json::array();
        for (const auto& u : cteni.Udalosti) j.push_back(historie::UdalostJson(u));
        out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else {
        for (const auto& u : cteni.Udalosti) out << historie::RadekUdalosti(u) << '\n';
        // An empty result is still a success, and the remark stays off `out`.
        if (cteni.Udalosti.empty()) err << "Historie karet (" << cteni.Zdroj << "): žádné události\n";
    }
    return kUspech;
}
