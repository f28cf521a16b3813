// The start-up walk against the in-process simulator: the driver functions come from
// the simulator's table, the cards' UARTs and microcontrollers answer at register
// level, and the program's ticks and sleeps share one virtual clock with the cards, so
// a silent microcontroller's time-outs cost no wall time.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/PrikazovaRadka.h"
#include "app/Prikazy.h"
#include "app/Pruchod.h"
#include "link/VRP.h"
#include "platform/Knihovna.h"
#include "platform/ZamekKarty.h"
#include "platform/VirtualniCas.h"
#include "sim/Hodiny.h"
#include "sim/Simulator.h"
#include "tests/common/Prostredi.h"
#include "tests/sim/KartaNaSimulatoru.h"

namespace {

class PruchodSim : public simtest::SimulatorMistoKnihovny {
protected:

    void Nahraj(const std::string& karty) { ASSERT_EQ(sim::NahrajText(R"({"cards": [)" + karty + "]}"), ""); }

    // The walk; `zpravy` gets every text panel 0 received, the final "Ok" included.
    bool Proved() {
        zpravy.clear();
        return ProvedPruchod(prehled, [&](const std::string& t) { zpravy.push_back(t); });
    }
    std::string CardID(int slot) const { return RadekKarty(slot, prehled.KonfigKarty[size_t(slot)])[5]; }
    // Every card of the configuration is closed again.
    void ZadnaOtevrena() {
        for (int i = 0; sim::Karta(i) != nullptr; ++i) EXPECT_FALSE(sim::Karta(i)->JeOtevrena()) << i;
    }
    double Ms() const { return double(cas.Ns()) / 1e6; }

    TPrehled prehled;
    std::vector<std::string> zpravy;
};

// The built-in set through the headless list: every configurable card identified, its
// Card ID in the list, nothing reported, no time-out anywhere.
TEST_F(PruchodSim, DefaultSetListsTheCardIdOfEveryCard) {
    testy::PromennaNaChvili bezKonfigurace("ZORVA_SIM_CONFIG", std::nullopt);
    sim::Obnov();
    std::ostringstream out;
    EXPECT_EQ(PrikazList(true, out), 0);
    const auto j = nlohmann::json::parse(out.str());
    EXPECT_EQ(j["status"], "Ok");
    EXPECT_TRUE(j["messages"].empty()) << j["messages"];
    EXPECT_EQ(j["summary"][0][1], "7");
    EXPECT_EQ(j["summary"][1][1], "6");
    EXPECT_EQ(j["summary"][3][1], "1.01");
    const std::vector<std::vector<std::string>> radky = {
        {"       0", "MFX-5380KN", "0240 / 0241", "2", "4", "1"},
        {"       1", "MFX-5380KP", "0242 / 0243", "2", "5", "2"},
        {"       2", "GDV-5830S", "0302 / 0303", "3", "0", "3"},
        {"       3", "GDV-5930S", "0304 / 0305", "3", "1", "4"},
        {"       4", "LXR-5120S", "0210 / 0211", "4", "0", "5"},
        {"       5", "LXR-5260T", "0216 / 0217", "4", "1", "6"},
    };
    EXPECT_EQ(j["cards"], nlohmann::json(radky));
    // Per card: the driver index and the identity texts without their padding.
    ASSERT_EQ(j["cardDetails"].size(), 6u);
    EXPECT_EQ(j["cardDetails"][0], nlohmann::json::parse(R"({
        "slot": 0, "index": 0, "model": "MFX-5380KN", "cardId": 1, "type": "MFX-5380KN",
        "serial": "SIM-000001", "firmwareMcu": "SIM-MCU 1.00", "firmwareFpga": "SIM-FPGA 1.00",
        "fpgaState": "1", "messages": []})"));
    EXPECT_EQ(j["cardDetails"][5]["index"], 5);
    EXPECT_EQ(j["cardDetails"][5]["serial"], "SIM-000006");
    EXPECT_EQ(j["cardDetails"][5]["cardId"], 6);
    EXPECT_EQ(j["cardDetails"][2]["type"], "GDV-5830S");
    EXPECT_TRUE(j["unreadCards"].empty());
    EXPECT_LT(Ms(), 500.0);
    ZadnaOtevrena();

    // The identity texts the walk put into the records.
    ASSERT_TRUE(Proved());
    const TKarta& mfx = prehled.KonfigKarty[0];
    EXPECT_EQ(mfx.TypoveOznaceni, "MFX-5380KN      ");
    EXPECT_EQ(mfx.VyrobniCislo, "SIM-000001      ");
    EXPECT_EQ(mfx.FirmwareMCU, "SIM-MCU 1.00    ");
    EXPECT_EQ(mfx.FirmwareFPGA, "SIM-FPGA 1.00   ");
    EXPECT_EQ(mfx.StavFPGA, "1");
    EXPECT_EQ(mfx.LogikaTyp, 0x53);
    EXPECT_EQ(prehled.KonfigKarty[5].TypoveOznaceni, "LXR-5260T       ");
    EXPECT_EQ(prehled.KonfigKarty[5].CardIDText, "6");
    EXPECT_EQ(prehled.KonfigKarty[2].TypoveOznaceni, "GDV-5830S       ");
}

// Multifunction and digital cards show their switch register, counter cards the digit
// of their identity text (at position 89 or 91 by the selector), even where the two
// disagree.
TEST_F(PruchodSim, CardIdComesFromTheSwitchOrFromTheIdentityText) {
    Nahraj(R"(
        {"model": 576, "cardId": 12, "mcu": {"cardIdCharacter": "4"}},
        {"model": 770, "cardId": 9},
        {"model": 532, "cardId": 3, "mcu": {"cardIdCharacter": "7"}},
        {"model": 528, "cardId": 5, "mcu": {"cardIdCharacter": "8", "selector": "X"}},
        {"model": 772, "cardId": 200})");
    ASSERT_TRUE(Proved());
    EXPECT_EQ(zpravy, std::vector<std::string>{"Ok"});
    const char* ocekavane[] = {"12", "9", "7", "8", "200"};
    for (int s = 0; s < 5; ++s) EXPECT_EQ(CardID(s), ocekavane[s]) << s;
}

// A card whose microcontroller sums its identification reply by another rule is
// identified all the same (two attempts that agree), and the walk says so once for it;
// a garbled reply on another card is asked for again and says nothing.
TEST_F(PruchodSim, IdentificationThatDoesNotAddUpIsToldOncePerCard) {
    Nahraj(R"(
        {"model": 576, "cardId": 1, "typeDesignation": "MFX-5380KN", "mcu": {"fault": {"kind": "wrongChecksum"}}},
        {"model": 532, "cardId": 2, "mcu": {"fault": {"kind": "notHex", "position": 20, "character": "0", "first": 1}}},
        {"model": 577, "cardId": 3, "mcu": {"fault": {"kind": "wrongChecksum"}}})");
    ASSERT_TRUE(Proved());
    EXPECT_EQ(zpravy, (std::vector<std::string>{VRP_OZNAMENI_SOUCTU, VRP_OZNAMENI_SOUCTU, "Ok"}));
    EXPECT_EQ(prehled.KonfigKarty[0].TypoveOznaceni, "MFX-5380KN      ");
    EXPECT_EQ(prehled.KonfigKarty[1].TypoveOznaceni, "LXR-5260S       ");
    EXPECT_EQ(prehled.KonfigKarty[2].StavFPGA, "1");
    ZadnaOtevrena();
}

// A card whose microcontroller stays silent costs its three time-outs, reports the
// failed identification (a counter card also the Card ID its info step could not
// read), and the walk goes on with the next card.
TEST_F(PruchodSim, SilentMicrocontrollerIsReportedAndTheWalkGoesOn) {
    Nahraj(R"(
        {"model": 576, "cardId": 1, "mcu": {"fault": {"kind": "silent"}}},
        {"model": 530, "cardId": 2, "mcu": {"fault": {"kind": "silent"}}},
        {"model": 770, "cardId": 3},
        {"model": 534, "cardId": 4})");
    ASSERT_TRUE(Proved());
    EXPECT_EQ(zpravy, (std::vector<std::string>{
                          "Chyba volání funkce VRP_Povel_0",
                          "Chyba volání funkce VRP_Povel_0",
                          "Card ID chybí (karta není identifikována)",
                          "Ok",
                      }));
    EXPECT_EQ(prehled.PocetKonfig, 4);
    const char* ocekavane[] = {"1", "0", "3", "4"};
    for (int s = 0; s < 4; ++s) EXPECT_EQ(CardID(s), ocekavane[s]) << s;
    // The silent cards' identity texts stay as the walk found them: empty.
    EXPECT_EQ(prehled.KonfigKarty[0].TypoveOznaceni, "");
    EXPECT_EQ(prehled.KonfigKarty[1].StavFPGA, "");
    EXPECT_EQ(prehled.KonfigKarty[3].TypoveOznaceni, "LXR-5260T       ");
    // Two cards of three attempts of 500 ms each.
    EXPECT_GE(Ms(), 3000.0);
    EXPECT_LE(Ms(), 3100.0);
    ZadnaOtevrena();
}

// A card whose model code cannot be read keeps its message and gets no slot; it is
// not listed as a copy of the card before it, and the card after it is itself.
TEST_F(PruchodSim, CardWhoseModelCannotBeReadIsNotListed) {
    Nahraj(R"(
        {"model": 576, "bus": 2, "slot": 4, "cardId": 1},
        {"model": 770, "bus": 3, "slot": 0, "faults": [{"function": "OX952_Card_DID", "return": 7}]},
        {"model": 772, "bus": 3, "slot": 1, "cardId": 4})");
    std::ostringstream out;
    EXPECT_EQ(PrikazList(true, out), 0);
    const auto j = nlohmann::json::parse(out.str());
    EXPECT_EQ(j["messages"], nlohmann::json::array({"Chyba volání funkce OX952_Card_DID (návratový kód=0x00000007)"}));
    EXPECT_EQ(j["summary"][1][1], "2");
    const std::vector<std::vector<std::string>> radky = {
        {"       0", "MFX-5380KN", "0240 / 0241", "2", "4", "1"},
        {"       1", "GDV-5930S", "0304 / 0305", "3", "1", "4"},
    };
    EXPECT_EQ(j["cards"], nlohmann::json(radky));
    EXPECT_EQ(j["cardDetails"][1]["index"], 2);
    EXPECT_EQ(j["unreadCards"], nlohmann::json::parse(R"j([{"index": 1, "messages":
        ["Chyba volání funkce OX952_Card_DID (návratový kód=0x00000007)"]}])j"));
    EXPECT_FALSE(sim::Karta(1)->JeOtevrena());
    ZadnaOtevrena();
}

// A card whose FPGA did not come up: "boot error" and state "0" in its record, no
// message; the card beside it keeps its firmware text.
TEST_F(PruchodSim, FpgaThatDidNotBootShowsBootError) {
    Nahraj(R"(
        {"model": 580, "fpgaBooted": false},
        {"model": 530, "cardId": 7, "fpgaBooted": false},
        {"model": 578, "firmwareFpga": "FPGA 3.10"})");
    ASSERT_TRUE(Proved());
    EXPECT_EQ(zpravy, std::vector<std::string>{"Ok"});
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(prehled.KonfigKarty[size_t(s)].FirmwareFPGA, "boot error") << s;
        EXPECT_EQ(prehled.KonfigKarty[size_t(s)].StavFPGA, "0") << s;
    }
    EXPECT_EQ(CardID(1), "7");
    EXPECT_EQ(prehled.KonfigKarty[2].FirmwareFPGA, "FPGA 3.10       ");
    EXPECT_EQ(prehled.KonfigKarty[2].StavFPGA, "1");
}

#ifndef _WIN32
// A card another program has open is listed with that program's process ID instead of
// being opened; the other cards are opened and identified as usual. (The Windows form
// runs the program while the test holds the card: tests/app/test_program.cpp.)
TEST_F(PruchodSim, CardHeldByAnotherProgramIsListedWithItsHolder) {
    testy::PromennaNaChvili bezKonfigurace("ZORVA_SIM_CONFIG", std::nullopt);
    sim::Obnov();
    // The MFX-5380KP of the built-in set sits at bus 2, slot 5.
    const testy::DrzitelKarty drzitel(2, 5);
    ASSERT_TRUE(drzitel.Drzi());

    std::ostringstream out;
    EXPECT_EQ(PrikazList(true, out), 0);
    const auto j = nlohmann::json::parse(out.str());
    const std::string drzi = "Kartu používá jiný program (PID " + std::to_string(drzitel.Pid()) + ")";
    EXPECT_EQ(j["cardDetails"][1]["model"], "MFX-5380KP");
    EXPECT_EQ(j["cardDetails"][1]["messages"], nlohmann::json::array({drzi}));
    EXPECT_EQ(j["cardDetails"][1]["serial"], "");
    EXPECT_EQ(j["cardDetails"][0]["serial"], "SIM-000001");
    EXPECT_EQ(j["messages"], nlohmann::json::array({drzi}));
    EXPECT_FALSE(platform::DrziZamekKarty(2, 5));
    ZadnaOtevrena();
}
#endif

// Every row of the command table runs with the streams it is given: the digital I/O
// commands' progress, the operations' texts and their refusals go to `err`, their
// results to `out`, and nothing to the process's own stderr.
TEST_F(PruchodSim, CommandsWriteToTheStreamsTheyAreGiven) {
    Nahraj(R"({"model": 770, "bus": 1, "slot": 2},
              {"model": 576, "bus": 1, "slot": 3, "uartClock": 921600000})");
    struct Pripad {
        std::vector<std::string> radka;
        int navrat;
        std::string out, err;  // what each stream must contain
    };
    const Pripad pripady[] = {
        {{"zone5", "show", "0"}, 0, "Směr: 0x00\n",
         "Probíhá čtení konfigurační paměti ...\nKonfigurační paměť načtena\n"},
        {{"dio", "0", "--json"}, 0, "\"model\":\"GDV-5830S\"", ""},
        {{"dio", "1"}, 1, "", "Karta MFX-5380KN (index 1) není karta digitálních vstupů a výstupů\n"},
        {{"zone5", "set", "9", "--dir", "0x01"}, 2, "", "INDEX je řádek přehledu karet"},
        {{"zone5", "set", "0", "--dir", "0x40"}, 2, "", "--dir: směr je bajt 0x00 až 0x3F"},
        {{"config", "set", "0", "--aout0", "1,1,1"}, 1, "", "(index 0) nemá konfigurační paměť mikropočítače\n"},
        {{"config", "set", "1", "--aout0", "1,1,1"}, 1, "", "Karta MFX-5380KN (index 1) nemá analogové výstupy\n"},
    };
    std::ostringstream stderrProcesu;
    std::streambuf* puvodni = std::cerr.rdbuf(stderrProcesu.rdbuf());
    for (const Pripad& p : pripady) {
        const RozborRadky r = RozeberPrikazovouRadku(p.radka);
        ASSERT_EQ(r.akce, RozborRadky::Akce::Prikaz) << p.radka[0];
        std::ostringstream out, err;
        EXPECT_EQ(r.prikaz->spust(r.volby, out, err), p.navrat) << p.radka[0] << ' ' << p.radka[1] << err.str();
        EXPECT_NE(out.str().find(p.out), std::string::npos) << out.str();
        EXPECT_NE(err.str().find(p.err), std::string::npos) << err.str();
        if (p.out.empty()) {
            EXPECT_EQ(out.str(), "");
        }
    }
    std::cerr.rdbuf(puvodni);
    EXPECT_EQ(stderrProcesu.str(), "");
    ZadnaOtevrena();
}

}  // namespace
