// The digital I/O commands of the built program against the built simulated library:
// reading the ports, showing and writing Zone5, and the card coming up configured when
// the program (the simulated PC) starts again with the same state directory.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/ProgramNaSimulatoru.h"
#include "tests/common/Prostredi.h"
#include "memory/Texty.h"

namespace {

namespace fs = std::filesystem;

using testy::Beh;

class ProgramDIO : public programtest::ProgramNaSimulatoru {
protected:
    void SetUp() override {
        const nlohmann::json konfigurace = {
            {"stateDir", (slozka / "stav").string()},
            {"cards",
             {{{"model", 770}},
              {{"model", 772}},
              {{"model", 576}, {"uartClock", 921600000}},
              {{"model", 770}, {"eeprom", {{"failWrite", {12}}}}}}}};
        Priprav("trivalo-dio", konfigurace);
    }
    nlohmann::json Json(const std::string& argumenty) {
        const Beh b = Spust(argumenty);
        EXPECT_EQ(b.navrat, 0) << argumenty << "\n" << b.chyby;
        return b.navrat == 0 ? nlohmann::json::parse(b.vystup) : nlohmann::json{};
    }
};

std::vector<int> Linky(uint8_t v) {
    std::vector<int> l;
    for (int b = 0; b < 8; ++b) l.push_back((v >> b) & 1);
    return l;
}

// Zone5 read, changed in two fields, read again; after the "restart" (the next run of
// the program) the ports are as configured: port 4 drives 0x96, and port 3, cabled to
// it, reads it.
TEST_F(ProgramDIO, Zone5WrittenThenThePortsComeUpConfigured) {
    const auto pred = Json("dio 0 --json");
    EXPECT_EQ(pred["model"], "GDV-5830S");
    EXPECT_EQ(pred["direction"], 0);
    EXPECT_EQ(pred["ports"][2]["lines"], Linky(0xA5));
    EXPECT_EQ(pred["ports"][3]["lines"], Linky(0xFF));  // nothing drives the cable; pull-ups on

    const Beh show = Spust("zone5 show 0 --json");
    ASSERT_EQ(show.navrat, 0) << show.chyby;
    EXPECT_EQ(show.chyby, "Probíhá čtení konfigurační paměti ...\nKonfigurační paměť načtena\n");
    const auto z = nlohmann::json::parse(show.vystup);
    EXPECT_EQ(z["direction"], 0);
    EXPECT_EQ(z["pullup"], true);
    EXPECT_EQ(z["outputs"], std::vector<int>(6, 0));

    const Beh set = Spust("zone5 set 0 --dir 0x10 --out 4=0x96");
    ASSERT_EQ(set.navrat, 0) << set.chyby;
    EXPECT_NE(set.chyby.find("Konfigurační paměť zapsána  (nové nastavení se projeví po restartu PC)\n"),
              std::string::npos)
        << set.chyby;
    const auto po = Json("zone5 show 0 --json");
    EXPECT_EQ(po["direction"], 0x10);
    EXPECT_EQ(po["pullup"], true);
    EXPECT_EQ(po["outputs"], (std::vector<int>{0, 0, 0, 0, 0x96, 0}));

    const auto restart = Json("dio 0 --json");
    EXPECT_EQ(restart["direction"], 0x10);
    EXPECT_EQ(restart["ports"][4]["output"], true);
    EXPECT_EQ(restart["ports"][4]["lines"], Linky(0x96));
    EXPECT_EQ(restart["ports"][3]["lines"], Linky(0x96));
}

// GDV-5930S: a direction given is stored with port 0 output and port 1 input.
TEST_F(ProgramDIO, GDV5930SDirectionRule) {
    ASSERT_EQ(Spust("zone5 set 1 --dir 0x06 --pullup off").navrat, 0);
    const auto z = Json("zone5 show 1 --json");
    EXPECT_EQ(z["direction"], 0x05);
    EXPECT_EQ(z["pullup"], false);
    const auto d = Json("dio 1 --json");
    EXPECT_EQ(d["model"], "GDV-5930S");
    EXPECT_EQ(d["direction"], 0x05);
}

TEST_F(ProgramDIO, FailuresAndBadArguments) {
    const struct {
        const char* argumenty;
        int navrat;
        const char* chyba;  // the last line of stderr
    } pripady[] = {
        {"dio 7", 1, "V přehledu karet není karta s indexem 7"},
        {"dio 2", 1, "Karta MFX-5380KN (index 2) není karta digitálních vstupů a výstupů"},
        {"dio x", 2, "trivalo: INDEX je řádek přehledu karet, 0 až 7, ne 'x'"},
        {"zone5 set 0 --dir 0x40", 2, "--dir: směr je bajt 0x00 až 0x3F (bit p = port p výstupem), ne '0x40'"},
        {"zone5 set 0 --out 6=1", 2, "--out: P=0xNN s portem 0 až 5 a hodnotou 0x00 až 0xFF, ne '6=1'"},
        {"zone5 set 0 --pullup yes", 2, "--pullup: on nebo off, ne 'yes'"},
        {"zone5 set 3 --dir 0x01", 1, kChybaZapisuEEPROM},
        {"zone5 show 1 --dir 1", 2, nullptr},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.argumenty);
        const Beh b = Spust(p.argumenty);
        EXPECT_EQ(b.navrat, p.navrat) << b.chyby;
        EXPECT_TRUE(b.vystup.empty()) << b.vystup;
        if (p.chyba != nullptr) {
            std::string posledni = b.chyby.substr(0, b.chyby.size() - 1);
            posledni = posledni.substr(posledni.rfind('\n') + 1);
            EXPECT_EQ(posledni, p.chyba);
        }
    }
    // The failed write left Zone5 readable (as before or as the defaults).
    EXPECT_EQ(Spust("zone5 show 3").navrat, 0);
}

}  // namespace
