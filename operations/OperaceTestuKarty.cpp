/*
 * Runs the card test inside a history record, sorts its outcome into passed, failed or could not
 * be tested, and saves finished reports as files. The test proper sits in an inner function, so
 * the record is opened before it and completed from its result. The two save functions work on a
 * report alone and need no card.
 */
#include "operations/OperaceTestuKarty.h"

#include "history/Historie.h"
#include "kontroly/Protokol.h"

namespace {
TestKarty Otestuj(TKarta& karta, const ZadaniTestu& zadani);
}  // namespace

TestKarty OtestujKartu(TKarta& karta, const ZadaniTestu& zadani) {
    historie::Probiha zaznam = historie::Zacni(karta, historie::kTestKarty);
    const TestKarty v = Otestuj(karta, zadani);
    const size_t vPoradku = v.Protokol.PocetVPoradku();
    // Only VPoradku counts as success here, so a card that could not be tested is recorded as a
    // failure too. With 14 checks of which 13 passed, the record gets passed 13 and failed 1.
    zaznam.Dokonci(v.Stav == VysledekTestuKarty::VPoradku ? historie::kUspech : historie::kSelhani,
                   {{"passed", vPoradku},
                    {"failed", v.Protokol.Kontroly.size() - vPoradku},
                    {"summary", v.Zprava},
                    {"report", ProtokolJson(v.Protokol)}});
    return v;
}

namespace {

TestKarty Otestuj(TKarta& karta, const ZadaniTestu& zadani) {
    // Taken before the test runs, so the outcome rests on whether the card was open at the start.
    const bool testovatelna = karta.Otevrena != 0;
    TestKarty v;
    v.Protokol = TestujKartu(karta, zadani.Zapojeni, zadani.VerzeProgramu, zadani.Prubeh);
    v.Protokol.Radek = zadani.Radek;
    v.Zprava = SouhrnTestu(v.Protokol);
    // A card the test could not run on has its one check "card" failed.
    const bool jenKarta = v.Protokol.Kontroly.size() == 1 && v.Protokol.Kontroly.front().Id == "card";
    // A lone failed "card" gives NelzeTestovat even on an open card. A failed "card" among several
    // checks gives Selhal, and a lone one that passed gives VPoradku.
    if (!testovatelna || (jenKarta && !v.Protokol.VPoradku())) {
        v.Stav = VysledekTestuKarty::NelzeTestovat;
    } else {
        v.Stav = v.Protokol.VPoradku() ? VysledekTestuKarty::VPoradku : VysledekTestuKarty::Selhal;
    }
    return v;
}

}  // namespace

UlozeniProtokolu UlozProtokolDoSlozky(const ProtokolKarty& protokol, const std::string& slozka) {
    UlozeniProtokolu u;
    u.Ulozen = UlozProtokol(protokol, slozka, u.Soubory, u.Chyba);
    if (u.Ulozen) u.Chyba.clear();
    return u;
}

UlozeniProtokolu UlozProtokolJako(const ProtokolKarty& protokol, const std::string& html) {
    UlozeniProtokolu u;
    // Cuts the five characters of ".html", so "report.html" gives "report.json". The name must
    // therefore end in an extension of that length.
    const std::string json = html.substr(0, html.size() - 5) + ".json";
    // The && keeps the order: the HTML is not attempted when the JSON could not be written.
    u.Ulozen = ZapisNovySoubor(json, ProtokolJsonText(protokol), u.Chyba) &&
               ZapisNovySoubor(html, ProtokolHtml(protokol), u.Chyba);
    if (u.Ulozen) {
        u.Soubory = {json, html};
        u.Chyba.clear();
    }
    return u;
}
