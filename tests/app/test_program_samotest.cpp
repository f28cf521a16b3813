// `trivalo selftest` of the built program against the built simulated library: what
// it prints, its exit status, and the reports it leaves.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/Soubory.h"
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
        std::string argumenty;
        int navrat;
        std::string chyba;
    } pripady[] = {
        {"selftest", 2, "buď řádky přehledu INDEX..., nebo volbu --all"},
        {"selftest 0 --all", 2, "buď řádky přehledu INDEX..., nebo volbu --all"},
        {"selftest 0 9", 2, "INDEX je řádek přehledu karet, 0 až 7, ne '9'"},
        {"selftest 0 --report=", 2, "--report potřebuje složku"},
        {"selftest 0 --report " + (slozka / "sim.json" / "pod").string(), 1,
         "Složku " + platform::NativniCesta((slozka / "sim.json" / "pod").string()) + " pro protokoly nelze vytvořit: "},
        {"selftest 0 --plug chybi.json", 1, "Soubor propojky chybi.json nenalezen"},
        {"selftest 5", 1, "V přehledu karet není karta s indexem 5"},
    };
    for (const auto& p : pripady) {
        const Beh b = Spust(p.argumenty);
        EXPECT_EQ(b.navrat, p.navrat) << p.argumenty << "\n" << b.chyby;
        EXPECT_NE(b.chyby.find(p.chyba), std::string::npos) << p.argumenty << "\n" << b.chyby;
        EXPECT_EQ(b.vystup.find("Karta 0"), std::string::npos) << p.argumenty;
    }
}

// A report folder that does not exist yet is made, with the folders above it.
TEST_F(ProgramSamotest, AMissingReportFolderIsMade) {
    const fs::path protokoly = slozka / "nove" / "protokoly";
    const Beh b = Spust("selftest 0 --report " + protokoly.string());
    ASSERT_EQ(b.navrat, 0) << b.vystup << b.chyby;
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(protokoly)) ++n;
    EXPECT_EQ(n, 2u);
}

// A plug file is checked as a firmware file is before it is read: what is no regular
// file (a folder; on Linux a FIFO, which would block for good, and /dev/zero, which would
// be read until memory runs out), an empty one and one larger than a plug's description
// can be (a sparse file of 2 GB) are refused at once with the reason.
TEST_F(ProgramSamotest, APlugFileIsCheckedBeforeItIsRead) {
    const fs::path prazdny = slozka / "prazdny.json";
    std::ofstream{prazdny};
    const fs::path velky = slozka / "velky.json";
    std::ofstream{velky};
#ifdef _WIN32
    fs::resize_file(velky, 65537);
#else
    fs::resize_file(velky, uint64_t{2} << 30);
#endif
    std::vector<std::pair<std::string, std::string>> pripady = {
        {slozka.string(), " není obyčejný soubor"},
        {prazdny.string(), " je prázdný"},
        {velky.string(), " je větší než popis propojky (nejvýše 65536 bajtů)"},
    };
#ifndef _WIN32
    const fs::path fronta = slozka / "fronta.json";
    ASSERT_EQ(::mkfifo(fronta.c_str(), 0600), 0);
    pripady.push_back({fronta.string(), " není obyčejný soubor"});
    pripady.push_back({"/dev/zero", " není obyčejný soubor"});
#endif
    for (const auto& [soubor, duvod] : pripady) {
        const Beh b = Spust("selftest 0 --plug " + soubor);
        EXPECT_EQ(b.navrat, 1) << soubor << "\n" << b.chyby;
        EXPECT_EQ(b.chyby, "Soubor propojky " + platform::NativniCesta(soubor) + duvod + "\n") << soubor;
        EXPECT_EQ(b.vystup, "") << soubor;
    }
}

}  // namespace
