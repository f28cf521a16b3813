// `trivalo selftest` of the built program against the built simulated library: what
// it prints, its exit status, and the reports it leaves.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/ProgramNaSimulatoru.h"
#include "tests/common/Prostredi.h"

namespace {

namespace fs = std::filesystem;

using testy::Beh;

class ProgramSamotest : public programtest::ProgramNaSimulatoru {
protected:
    void SetUp() override {
        // A sound digital I/O card (the shortest test: its interrupts and Zone5) and one
        // whose interrupt wait always fails.
        const nlohmann::json konfigurace = {
            {"cards",
             {{{"model", 770}}, {{"model", 772}, {"faults", {{{"function", "OX952_IRQ_Wait"}, {"return", 5}}}}}}}};
        Priprav("trivalo-selftest", konfigurace);
        fs::create_directories(slozka / "protokoly");
    }
    size_t Souboru() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(slozka / "protokoly")) ++n;
        return n;
    }
};

TEST_F(ProgramSamotest, ASoundCardPassesWithItsReports) {
    const std::string protokoly = (slozka / "protokoly").string();
    const Beh b = Spust("selftest 0 --json --report " + protokoly);
    ASSERT_EQ(b.navrat, 0) << b.vystup << b.chyby;
    const auto j = nlohmann::json::parse(b.vystup);
    EXPECT_EQ(j["passed"], true);
    ASSERT_EQ(j["cards"].size(), 1u);
    const auto& k = j["cards"][0];
    EXPECT_EQ(k["card"]["model"], "GDV-5830S");
    EXPECT_EQ(k["card"]["row"], 0);
    EXPECT_EQ(k["summary"], "Test karty: 3/3 v pořádku");
    ASSERT_EQ(k["reportFiles"].size(), 2u);
    EXPECT_EQ(Souboru(), 2u);
    std::ifstream f(k["reportFiles"][0].get<std::string>());
    EXPECT_EQ(nlohmann::json::parse(f)["checks"], k["checks"]);
    EXPECT_NE(b.chyby.find("Protokol: "), std::string::npos) << b.chyby;
}

TEST_F(ProgramSamotest, AFailedCheckOfAnyCardEndsWithStatusOne) {
    const Beh b = Spust("selftest --all");
    EXPECT_EQ(b.navrat, 1) << b.vystup << b.chyby;
    EXPECT_NE(b.vystup.find("Karta 0: GDV-5830S"), std::string::npos) << b.vystup;
    EXPECT_NE(b.vystup.find("  Test karty: 3/3 v pořádku\n"), std::string::npos) << b.vystup;
    EXPECT_NE(b.vystup.find("  Přerušení | 0 | 6 až 10 za 2 s (perioda 250 ms) | CHYBA: žádné přerušení"),
              std::string::npos)
        << b.vystup;
    EXPECT_NE(b.vystup.find("Test karty: 1/3 v pořádku, selhalo: Přerušení, Časová značka (každé čtení)"),
              std::string::npos)
        << b.vystup;
}

TEST_F(ProgramSamotest, CommandLineAndFilesAreCheckedBeforeAnyCard) {
    const struct {
        const char* argumenty;
        int navrat;
        const char* chyba;
    } pripady[] = {
        {"selftest", 2, "buď řádky přehledu INDEX..., nebo volbu --all"},
        {"selftest 0 --all", 2, "buď řádky přehledu INDEX..., nebo volbu --all"},
        {"selftest 0 9", 2, "INDEX je řádek přehledu karet, 0 až 7, ne '9'"},
        {"selftest 0 --report=", 2, "--report potřebuje složku"},
        {"selftest 0 --report chybi", 1, "pro protokoly nenalezena"},
        {"selftest 0 --plug chybi.json", 1, "Soubor propojky chybi.json nelze číst"},
        {"selftest 5", 1, "V přehledu karet není karta s indexem 5"},
    };
    for (const auto& p : pripady) {
        const Beh b = Spust(p.argumenty);
        EXPECT_EQ(b.navrat, p.navrat) << p.argumenty << "\n" << b.chyby;
        EXPECT_NE(b.chyby.find(p.chyba), std::string::npos) << p.argumenty << "\n" << b.chyby;
        EXPECT_EQ(b.vystup.find("Karta 0"), std::string::npos) << p.argumenty;
    }
}

}  // namespace
