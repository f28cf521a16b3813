// Every status text the program names, pinned to its literal: tests elsewhere refer to
// a text by its name, so a changed text is one edit where it is named and one row here.
#include <gtest/gtest.h>

#include <string>

#include "app/Pruchod.h"
#include "cisla/Vstupy.h"
#include "drivers/Identifikace.h"
#include "drivers/IdentitaKarty.h"
#include "memory/Texty.h"
#include "operations/OperaceZaznamu.h"
#include "platform/Pumpa.h"

namespace {

TEST(Texty, EachNamedTextIsItsLiteral) {
    struct Radek {
        const char* nazev;
        std::string text;
        const char* literal;
    };
    const Radek radky[] = {
        {"kProbihaCteniKonfigurace", kProbihaCteniKonfigurace, "Probíhá čtení konfigurační paměti ..."},
        {"kProbihaZapisKonfigurace", kProbihaZapisKonfigurace, "Probíhá zápis konfigurační paměti ..."},
        {"kKonfiguraceNactena", kKonfiguraceNactena, "Konfigurační paměť načtena"},
        {"kKonfiguraceZapsana", kKonfiguraceZapsana, "Konfigurační paměť zapsána"},
        {"kChybaCteniEEPROM", kChybaCteniEEPROM, "Chyba čtení EEPROM"},
        {"kChybaZapisuEEPROM", kChybaZapisuEEPROM, "Chyba zápisu EEPROM"},
        {"kVychoziVEditoru", kVychoziVEditoru,
         "Výchozí nastavení je v editoru; do karty ho zapíše tlačítko „Zapsat konfiguraci“"},
        {"kProbihaUkladaniZalohy", kProbihaUkladaniZalohy, "Probíhá ukládání záložní kopie firmware  ..."},
        {"kProbihaZapisFirmware", kProbihaZapisFirmware, "Probíhá zápis firmware ..."},
        {"kProbihaRebootFPGA", kProbihaRebootFPGA, "Probíhá reboot FPGA ..."},
        {"kProbihaRestartKarty", kProbihaRestartKarty, "Probíhá restart karty ..."},
        {"kKartaNaprogramovana", kKartaNaprogramovana, "Karta naprogramována"},
        {"kKartaRestartovana", kKartaRestartovana, "Karty restartována"},
        {"kFazeZapisuFirmware", kFazeZapisuFirmware, "Probíhá zápis firmware"},
        {"kFazeZalohyFirmware", kFazeZalohyFirmware, "Probíhá ukládání záložní kopie firmware "},
        {"kZpravaNepodporovana", kZpravaNepodporovana, "Nepodporovaná karta"},
        {"kZpravaKartaNeotevrena", kZpravaKartaNeotevrena, "Karta není otevřena"},
        {"kZpravaChybaPovel0", kZpravaChybaPovel0, "Chyba volání funkce VRP_Povel_0"},
        {"kChybaZadanychHodnot", kChybaZadanychHodnot, "Chyba zadaných hodnot"},
        {"kNadpisNekonfigurovatelnych", kNadpisNekonfigurovatelnych, "Nekonfigurovatelné karty (nejsou v seznamu)"},
        {"kNemaZaznam", kNemaZaznam, "Karta nemá záznam měření"},
    };
    for (const Radek& r : radky) EXPECT_EQ(r.text, r.literal) << r.nazev;
}

// A running count has one spelling: the phase, a blank, the blocks still to go in
// parentheses; the backup's phase names its file.
TEST(Texty, RunningCountsAreThePhaseAndTheBlocksToGo) {
    EXPECT_EQ((platform::PocetBloku{kFazeZapisuFirmware, 0, 1536}.Text()), "Probíhá zápis firmware (1536)");
    EXPECT_EQ((platform::PocetBloku{kFazeZapisuFirmware, 1535, 1536}.Text()), "Probíhá zápis firmware (1)");
    EXPECT_EQ((platform::PocetBloku{kFazeZalohyFirmware + std::string("/tmp/z"), 1, 1536}.Text()),
              "Probíhá ukládání záložní kopie firmware /tmp/z (1535)");
}

}  // namespace
