// The card test as one operation: the checks its family allows (kontroly/TestKarty)
// run on an open card, the report's data and its summary text, and the report saved
// as JSON and HTML. The `selftest` command, the card windows' "Protokol" and any
// other front end call these.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "access/U_KxType.h"
#include "kontroly/TestKarty.h"

enum class VysledekTestu {
    VPoradku,       // every check passed
    Selhal,         // at least one check failed (the report names it)
    NelzeTestovat,  // the card is not open or no family drives it: one failed check "card"
};

struct ZadaniTestu {
    const Propojka* Zapojeni = nullptr;  // the loop-back plug, or none
    int Radek = -1;                      // the card's overview row, written into the report
    std::string VerzeProgramu = kVerzeProgramu;
    // A text as each group of checks starts ("Test karty: identifikace ...").
    std::function<void(const std::string&)> Prubeh;
};

struct TestKarty {
    VysledekTestu Stav = VysledekTestu::NelzeTestovat;
    ProtokolKarty Protokol;  // the report's data (ProtokolJson gives its JSON)
    std::string Zprava;      // the summary: "Test karty: 14/14 v pořádku", ...
};

// Runs the test. A window stops its own interrupt thread and counters before (the test
// drives them itself and leaves them as ZastavIRQ does). The card's record gets the
// identity the test read.
TestKarty OtestujKartu(TKarta& karta, const ZadaniTestu& zadani);

struct UlozeniProtokolu {
    bool Ulozen = false;
    std::vector<std::string> Soubory;  // the files written (UTF-8 paths)
    std::string Chyba;                 // why not; "" when saved
};

// The report into folder `slozka` under its own name (ZakladJmenaProtokolu), JSON and
// HTML, never over an existing file (--report).
UlozeniProtokolu UlozProtokolDoSlozky(const ProtokolKarty& protokol, const std::string& slozka);
// The report as the HTML file `html` (ending ".html") with its JSON beside it under
// the same name ending ".json", JSON first; neither replaces an existing file (the
// window's save dialog).
UlozeniProtokolu UlozProtokolJako(const ProtokolKarty& protokol, const std::string& html);
