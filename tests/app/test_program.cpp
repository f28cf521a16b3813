// The built program against the built simulated driver library, as a user or a
// script runs it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>
#include <cmath>
#include <iostream>

#include "platform/Program.h"
#include "platform/Soubory.h"
#include "platform/ZamekKarty.h"
#include "tests/common/Prostredi.h"
#include "memory/Texty.h"
#include "drivers/IdentitaKarty.h"
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

using testy::Beh;

const std::string kProgram = TRIVALO_PROGRAM;
const std::string kKnihovna = ZORVA_SIM_LIBRARY;
const std::string kSlozkaKnihovny = std::filesystem::path(ZORVA_SIM_LIBRARY).parent_path().string();

using Prostredi = std::map<std::string, std::optional<std::string>>;

// The program with the simulated library where the installed one would be found
// (on Linux through LD_LIBRARY_PATH; on Windows it lies beside the program) and the
// simulator's default cards.
Beh Program(const std::string& argumenty, Prostredi prostredi = {}) {
    prostredi.emplace("ZORVA_SIM_CONFIG", std::nullopt);
    prostredi.emplace("LD_LIBRARY_PATH", kSlozkaKnihovny);
    return testy::Spust({kProgram, testy::Slova(argumenty), prostredi, {}});
}

TEST(Program, ListsTheDefaultSimulatedCards) {
    const auto v = Program("list --json");
    ASSERT_EQ(v.navrat, 0) << v.vystup << v.chyby;
    const auto j = nlohmann::json::parse(v.vystup);
    EXPECT_EQ(j["status"], "Ok");
    EXPECT_EQ(j["summary"][0][1], "7");
    EXPECT_EQ(j["summary"][1][1], "6");
    ASSERT_EQ(j["cards"].size(), 6u);
    const char* modely[] = {"MFX-5380KN", "MFX-5380KP", "GDV-5830S", "GDV-5930S", "LXR-5120S", "LXR-5260T"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(j["cards"][i][0], "       " + std::to_string(i));
        EXPECT_EQ(j["cards"][i][1], modely[i]);
    }
    EXPECT_EQ(j["cards"][2][2], "0302 / 0303");
    // The digital cards' Card ID comes from their switch register.
    EXPECT_EQ(j["cards"][2][5], "3");
    EXPECT_EQ(j["cards"][3][5], "4");
    // The seventh card, which the program cannot configure, is named.
    EXPECT_EQ(j["skippedCards"], nlohmann::json::parse(R"([{"index": 6, "modelCode": 512, "pciDid": "0200 / 0201",
                                                              "bus": 5, "slot": 2, "reason": "not configurable"}])"));
}

#ifdef TRIVALO_OKNA
// Without a display, or with one that cannot be opened (Qt's window system plugin
// failing would end the process), the program says so in one line on stderr and
// prints the overview on stdout.
TEST(Program, WithoutAUsableDisplayItSaysSoAndPrintsTheOverview) {
    const struct {
        Prostredi prostredi;
        const char* argumenty;
        const char* oznameni;
    } pripady[] = {
        {{}, "", "Žádný displej (DISPLAY není nastaveno): přehled karet vypisuje příkaz 'trivalo list'.\n"},
        {{{"DISPLAY", ":97"}}, "", "Displej nelze otevřít (DISPLAY=:97): přehled karet vypisuje příkaz 'trivalo list'.\n"},
        {{{"DISPLAY", "trivalo-no-such-host:3"}}, "",
         "Displej nelze otevřít (DISPLAY=trivalo-no-such-host:3): přehled karet vypisuje příkaz 'trivalo list'.\n"},
        {{{"QT_QPA_PLATFORM", "trivalo-no-such-platform"}}, "",
         "Displej nelze otevřít: přehled karet vypisuje příkaz 'trivalo list'.\n"},
        {{}, "-platform trivalo-no-such-platform -style fusion",
         "Displej nelze otevřít: přehled karet vypisuje příkaz 'trivalo list'.\n"},
    };
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X97"));
    for (const auto& p : pripady) {
        SCOPED_TRACE(std::string(p.argumenty) + " " + p.oznameni);
        Prostredi prostredi = p.prostredi;
        for (const char* j : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) prostredi.emplace(j, std::nullopt);
        const auto v = Program(p.argumenty, prostredi);
        EXPECT_EQ(v.navrat, 0) << v.vystup;
        EXPECT_EQ(v.vystup.rfind("Přehled\n", 0), 0u) << v.vystup;
        EXPECT_NE(v.vystup.find("MFX-5380KN | 0240 / 0241"), std::string::npos) << v.vystup;
        EXPECT_NE(v.vystup.find("Stav: Ok"), std::string::npos) << v.vystup;
        EXPECT_EQ(v.chyby, p.oznameni);
    }
}
#else
// A build without Qt has no window: without a command it says so and prints the overview.
TEST(Program, WithoutWindowsItSaysSoAndPrintsTheOverview) {
    const auto v = Program("");
    EXPECT_EQ(v.navrat, 0) << v.vystup;
    EXPECT_EQ(v.vystup.rfind("Přehled\n", 0), 0u) << v.vystup;
    EXPECT_NE(v.vystup.find("Stav: Ok"), std::string::npos) << v.vystup;
    EXPECT_EQ(v.chyby, "Tato sestava programu nemá okno: přehled karet vypisuje příkaz 'trivalo list'.\n");
}
#endif

// A command line the program does not understand: the reason and the usage on stderr,
// nothing on stdout, exit status 2. Options stand before or after the command.
TEST(Program, CommandLine) {
    for (const char* radka : {"--bogus list --json", "--knihovna", "list --knihovna", "--knihovna '' list",
                              "--json", "list --json navic", "lsit", "-platform"}) {
        const auto v = Program(radka);
        EXPECT_EQ(v.navrat, 2) << radka;
        EXPECT_EQ(v.vystup, "") << radka;
        EXPECT_EQ(v.chyby.rfind("trivalo: ", 0), 0u) << radka << '\n' << v.chyby;
        EXPECT_NE(v.chyby.find("Použití: trivalo"), std::string::npos) << radka << '\n' << v.chyby;
    }

    const auto pred = Program("--json list");
    const auto po = Program("list --json");
    EXPECT_EQ(pred.navrat, 0);
    EXPECT_EQ(pred.vystup, po.vystup);
    EXPECT_EQ(nlohmann::json::parse(pred.vystup)["status"], "Ok");

    const auto verze = Program("--version");
    EXPECT_EQ(verze.navrat, 0);
    EXPECT_EQ(verze.vystup, "Trivalo 1.00\n");
    const auto napoveda = Program("--help");
    EXPECT_EQ(napoveda.navrat, 0);
    EXPECT_EQ(napoveda.vystup.rfind("Použití: trivalo", 0), 0u) << napoveda.vystup;
}

TEST(Program, ExplicitLibraryAndBrokenConfiguration) {
    testy::DocasnaSlozka d("trivalo-rozbita");
    const std::string konfig = (d.Cesta() / "rozbita.json").string();
    std::ofstream(konfig) << "{ \"cards\": [ { \"model\": 999 } ] }";
    const auto v = testy::Spust({kProgram, {"--knihovna", kKnihovna, "list", "--json"},
                                 {{"ZORVA_SIM_CONFIG", konfig}, {"LD_LIBRARY_PATH", std::nullopt}}, {}});
    EXPECT_EQ(v.navrat, 1);
    const auto j = nlohmann::json::parse(v.vystup);
    EXPECT_EQ(j["status"], "Chyba volání funkce OX952_CardsInSystem (návratový kód=0xE9520001)");
    EXPECT_TRUE(j["cards"].empty());
}

// A card this process holds is another program's card to the program: it lists the card
// with this process's ID instead of opening it, and its card commands leave it alone.
TEST(Program, CardHeldByAnotherProcessIsNotOpened) {
    // The MFX-5380KP of the built-in set sits at bus 2, slot 5.
    std::string zprava;
    ASSERT_TRUE(platform::ZamkniKartu(2, 5, zprava)) << zprava;
    const std::string drzi = "Kartu používá jiný program (PID " + std::to_string(testy::CisloProcesu()) + ")";
    const auto v = Program("list --json");
    const auto w = Program("config show 1");
    platform::OdemkniKartu(2, 5);
    ASSERT_EQ(v.navrat, 0) << v.vystup << v.chyby;
    const auto j = nlohmann::json::parse(v.vystup);
    EXPECT_EQ(j["cardDetails"][1]["model"], "MFX-5380KP");
    EXPECT_EQ(j["cardDetails"][1]["messages"], nlohmann::json::array({drzi}));
    EXPECT_EQ(j["cardDetails"][0]["serial"], "SIM-000001");
    EXPECT_EQ(w.navrat, 1) << w.vystup;
    EXPECT_NE(w.chyby.find(drzi), std::string::npos) << w.chyby;
    // Given back, the card is the program's again.
    EXPECT_EQ(Program("config show 1").navrat, 0);
}

#ifdef _WIN32
// The driver library is looked for beside the program and in the system folder only:
// a zorva_ox952.dll in the current directory or in a folder on PATH is never loaded,
// so a program copied away from the library finds none.
TEST(Program, LibraryPlantedInTheCurrentDirectoryOrOnThePathIsNotLoaded) {
    testy::DocasnaSlozka d("trivalo-podvrh");
    const std::filesystem::path program = d.Cesta() / "bin" / "trivalo.exe";
    const std::filesystem::path podvrh = d.Cesta() / "podvrh";
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::create_directories(podvrh);
    std::filesystem::copy_file(kProgram, program);
    std::filesystem::copy_file(kKnihovna, podvrh / "zorva_ox952.dll");
    const std::string path = podvrh.string() + ";" + platform::PromennaProstredi("PATH").value_or("");
    const auto v = testy::Spust({program, {"list"}, {{"ZORVA_SIM_CONFIG", std::nullopt}, {"PATH", path}}, podvrh});
    EXPECT_EQ(v.navrat, 1);
    EXPECT_NE(v.vystup.find("Stav: Knihovna zorva_ox952.dll nenalezena (LoadLibrary)"), std::string::npos)
        << v.vystup;

    // Beside the program it is the installed driver.
    std::filesystem::copy_file(kKnihovna, program.parent_path() / "zorva_ox952.dll");
    const auto w = testy::Spust({program, {"list"}, {{"ZORVA_SIM_CONFIG", std::nullopt}}, podvrh});
    EXPECT_EQ(w.navrat, 0) << w.vystup;
    EXPECT_NE(w.vystup.find("Stav: Ok"), std::string::npos) << w.vystup;
}
#else
TEST(Program, WithoutTheDriverNoSimulatedCardsAppear) {
    // The simulator is only found where the library search is pointed at it; the
    // current directory is not searched even when the library lies there.
    const auto v = testy::Spust({kProgram, {"list"}, {{"LD_LIBRARY_PATH", std::nullopt}}, kSlozkaKnihovny});
    EXPECT_EQ(v.navrat, 1);
    EXPECT_NE(v.vystup.find("Stav: Knihovna zorva_ox952.dll nenalezena (LoadLibrary)"), std::string::npos)
        << v.vystup;
}

// An empty or relative element of LD_LIBRARY_PATH would make the system loader look in
// the current directory; a library planted there is never loaded.
TEST(Program, LibraryPlantedInTheCurrentDirectoryIsNotLoaded) {
    testy::DocasnaSlozka d("trivalo_podvrh");
    const std::filesystem::path& slozka = d.Cesta();
    std::filesystem::create_directories(slozka / "rel");
    std::filesystem::copy_file(kKnihovna, slozka / "libzorva_ox952.so",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(kKnihovna, slozka / "rel" / "libzorva_ox952.so",
                               std::filesystem::copy_options::overwrite_existing);
    const char* cesty[] = {"/nonexistent:", ":/nonexistent", "/nonexistent::/nonexistent2", ".", "rel", ";"};
    for (const char* cesta : cesty) {
        const auto v = testy::Spust(
            {kProgram, {"list"}, {{"ZORVA_SIM_CONFIG", std::nullopt}, {"LD_LIBRARY_PATH", cesta}}, slozka});
        EXPECT_EQ(v.navrat, 1) << cesta;
        EXPECT_NE(v.vystup.find("Stav: Knihovna zorva_ox952.dll nenalezena (LoadLibrary)"), std::string::npos)
            << cesta << '\n' << v.vystup;
    }

    // The absolute element is still searched, and the file in the current directory is
    // not even looked at: here it is no library at all.
    std::ofstream(slozka / "libzorva_ox952.so", std::ios::trunc) << "no library";
    const auto v = testy::Spust({kProgram, {"list"},
                                 {{"ZORVA_SIM_CONFIG", std::nullopt}, {"LD_LIBRARY_PATH", ":" + kSlozkaKnihovny}},
                                 slozka});
    EXPECT_EQ(v.navrat, 0) << v.vystup;
    EXPECT_NE(v.vystup.find("Stav: Ok"), std::string::npos) << v.vystup;
}
#endif

// ---- the card commands on simulated cards whose memories persist in a state directory ----

namespace fs = std::filesystem;

const std::string kObraz = TRIVALO_SIM_IMAGE;

// A path as the program shows it: "zalohy/x" on Linux, "zalohy\\x" on Windows.
std::string N(const std::string& cesta) { return platform::NativniCesta(cesta); }

class PrikazyKaret : public ::testing::Test {
protected:
    void SetUp() override {
        slozka = fs::path(testing::TempDir()) /
                 ("trivalo-prikazy-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(slozka);
        fs::create_directories(slozka / "zalohy");
    }
    // The folder goes as soon as the programs run in it have ended (they run without a
    // console, so no console host is left holding it).
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(slozka, ec);
        EXPECT_FALSE(ec) << slozka << ": " << ec.message();
    }

    // The MFX-5380KN (index 0), the MFX-5380KP (1, AOUT0 on ±5V, AOUT1 on 0÷10V) and a
    // GDV-5830S (2); `mcu` goes to the KN's microcontroller, which programs its blocks
    // at once so that whole images go quickly.
    void Konfigurace(const std::string& mcu = R"({"blockProgrammingUs": 0})", const std::string& navic = "") {
        std::ofstream(slozka / "sim.json", std::ios::trunc)
            << R"({"stateDir": "stav", )" << navic << R"("cards": [)"
            << R"({"model": 576, "serialNumber": "KN-1", "uartClock": 921600000, "mcu": )" << mcu << "},"
            << R"({"model": 578, "serialNumber": "KP-1", "uartClock": 921600000, "aoutRanges": [1, 2]},)"
            << R"({"model": 770}]})";
    }
    // Runs the program on that configuration; stderr is kept in `chyby`.
    // `spoustec` goes in front of the program (another user, say).
    Beh Trivalo(const std::string& argumenty, const std::string& spoustec = "") {
        std::vector<std::string> a = testy::Slova(spoustec);
        std::string program = kProgram;
        if (!a.empty()) {
            program = a.front();
            a.erase(a.begin());
            a.push_back(kProgram);
        }
        for (auto& w : testy::Slova(argumenty)) a.push_back(std::move(w));
        const auto v = testy::Spust({program, a,
                                     {{"ZORVA_SIM_CONFIG", "sim.json"}, {"LD_LIBRARY_PATH", kSlozkaKnihovny}}, slozka});
        chyby = v.chyby;
        return v;
    }
    std::string Obraz(const std::string& argumenty, const std::string& jmeno) {
        std::vector<std::string> a = testy::Slova(argumenty);
        a.push_back(platform::Utf8ZCesty(slozka / platform::CestaZUtf8(jmeno)));
        const auto v = testy::Spust({kObraz, a, {}, {}});
        EXPECT_EQ(v.navrat, 0) << v.vystup << v.chyby;
        return a.back();
    }
    std::vector<fs::path> Zalohy() const {
        std::vector<fs::path> z;
        for (const auto& e : fs::directory_iterator(slozka / "zalohy")) z.push_back(e.path());
        return z;
    }

    fs::path slozka;
    std::string chyby;
};

bool Obsahuje(const std::string& text, const std::string& co) { return text.find(co) != std::string::npos; }

// The power-up code of a voltage in the 0÷5V range.
int U16Kod0az5(double volty) { return static_cast<int>(std::lround(volty / 5.0 * 65535.0)); }


// A new image is written and runs after the automatic reboot; the backup made first
// holds the old one, which boots again when written back; a broken image leaves the FPGA
// down and says so.
TEST_F(PrikazyKaret, FirmwareWriteBackupAndRestore) {
    Konfigurace();
    const std::string novy = Obraz("'FPGA 3.10'", "novy.rbf");
    auto v = Trivalo("firmware write 0 " + novy + " --backup zalohy");
    ASSERT_EQ(v.navrat, 0) << v.vystup << chyby;
    ASSERT_EQ(Zalohy().size(), 1u);
    const fs::path zaloha = Zalohy()[0];
    EXPECT_EQ(fs::file_size(zaloha), 393216u);
    EXPECT_EQ(zaloha.filename().string().rfind("Zaloha_MFX-5380KN_", 0), 0u) << zaloha;
    EXPECT_TRUE(Obsahuje(v.vystup, "Záložní kopie firmware: " + N("zalohy/" + zaloha.filename().string()) + "\n")) << v.vystup;
    EXPECT_TRUE(Obsahuje(v.vystup, "Karta naprogramována\n")) << v.vystup;
    EXPECT_TRUE(Obsahuje(v.vystup, "Firmware FPGA: FPGA 3.10\n")) << v.vystup;
    EXPECT_TRUE(Obsahuje(v.vystup, "Stav konfigurace FPGA: 1\n")) << v.vystup;
    // The running count shows its first and last values when stderr is no terminal.
    EXPECT_TRUE(Obsahuje(chyby, "Probíhá zápis firmware ...\nProbíhá zápis firmware (257)\nProbíhá zápis firmware (1)\n"
                                "Probíhá reboot FPGA ...\nReboot FPGA proveden\n"))
        << chyby;
    // The card keeps the new image: a later run sees it.
    v = Trivalo("list --json");
    EXPECT_EQ(nlohmann::json::parse(v.vystup)["cardDetails"][0]["firmwareFpga"], "FPGA 3.10");

    // A broken image: the identity it reports, but not "Karta naprogramována"; in the
    // window's words what to do, with this run's backup when one was made.
    const std::string rozbity = Obraz("--broken 'FPGA 9'", "rozbity.rbf");
    v = Trivalo("firmware write 0 " + rozbity);
    EXPECT_EQ(v.navrat, 1) << v.vystup << chyby;
    EXPECT_FALSE(Obsahuje(v.vystup, kKartaNaprogramovana)) << v.vystup;
    EXPECT_TRUE(Obsahuje(v.vystup, "Firmware FPGA: boot error\nStav konfigurace FPGA: 0\n")) << v.vystup;
    EXPECT_TRUE(Obsahuje(chyby, "FPGA z nového obrazu nenaběhlo (Stav konfigurace FPGA: FPGA Boot Error) – záložní "
                                "kopie nebyla pořízena; zapište platný firmware\n"))
        << chyby;
    v = Trivalo("firmware write 0 " + rozbity + " --backup zalohy");
    EXPECT_EQ(v.navrat, 1) << v.vystup << chyby;
    EXPECT_FALSE(Obsahuje(v.vystup, kKartaNaprogramovana)) << v.vystup;
    ASSERT_EQ(Zalohy().size(), 2u);
    const fs::path zalohaBehu = Zalohy()[0] == zaloha ? Zalohy()[1] : Zalohy()[0];
    const std::string jmeno = N("zalohy/" + zalohaBehu.filename().string());
    EXPECT_TRUE(Obsahuje(chyby, "FPGA z nového obrazu nenaběhlo (Stav konfigurace FPGA: FPGA Boot Error) – zapište "
                                "zpět zálohu " + jmeno + "\nZálohu zapíše zpět příkaz: trivalo firmware write 0 " +
                                    jmeno + "\n"))
        << chyby;

    v = Trivalo("firmware write 0 " + zaloha.string());
    EXPECT_EQ(v.navrat, 0) << v.vystup << chyby;
    EXPECT_TRUE(Obsahuje(v.vystup, "Firmware FPGA: SIM-FPGA 1.00\n")) << v.vystup;
}

// The microcontroller does not answer block reads: the backup fails on its first
// block, leaves no file and the card untouched (nothing was ever stored: no memory
// file in the state directory).
TEST_F(PrikazyKaret, SilentMicrocontrollerDuringTheBackup) {
    Konfigurace(R"({"blockProgrammingUs": 0, "fault": {"kind": "silent", "commands": [10]}})");
    const std::string novy = Obraz("'FPGA 3.10'", "novy.rbf");
    auto v = Trivalo("firmware write 0 " + novy + " --backup zalohy");
    EXPECT_EQ(v.navrat, 1);
    EXPECT_EQ(v.vystup, "");
    EXPECT_TRUE(Obsahuje(chyby, kFazeZalohyFirmware + N("zalohy/Zaloha_MFX-5380KN_"))) << chyby;
    EXPECT_TRUE(Obsahuje(chyby, "(1536)\nChyba čtení firmware\nKarta je beze změny.\n")) << chyby;
    EXPECT_FALSE(Obsahuje(chyby, kFazeZapisuFirmware)) << chyby;
    EXPECT_TRUE(Zalohy().empty());
    EXPECT_FALSE(fs::exists(slozka / "stav" / "KN-1.mcu"));

    v = Trivalo("firmware backup 0 zaloha.rbf");
    EXPECT_EQ(v.navrat, 1);
    EXPECT_TRUE(Obsahuje(chyby, "Chyba čtení firmware\n")) << chyby;
    EXPECT_FALSE(fs::exists(slozka / "zaloha.rbf"));
    EXPECT_FALSE(fs::exists(slozka / "zaloha.rbf.neuplna"));
}

// The last block of the file is not accepted: no reboot; the message says the card
// holds an incomplete image and names the backup; asked to, the backup goes back and
// the card holds its old image again.
TEST_F(PrikazyKaret, FailureOnTheLastBlock) {
    // 65580 bytes: 257 blocks, the last 512 + 256.
    Konfigurace(R"({"blockProgrammingUs": 0, "fault": {"kind": "writeStatus", "status": 1, "blocks": [768], "first": 1}})");
    const std::string novy = Obraz("'FPGA 3.10'", "novy.rbf");
    auto v = Trivalo("firmware write 0 " + novy + " --backup zalohy");
    EXPECT_EQ(v.navrat, 1);
    ASSERT_EQ(Zalohy().size(), 1u);
    const std::string zaloha = N("zalohy/" + Zalohy()[0].filename().string());
    EXPECT_EQ(v.vystup, "Záložní kopie firmware: " + zaloha + "\n");
    EXPECT_TRUE(Obsahuje(chyby, "Probíhá zápis firmware (1)\nChyba verifikace firmware\n"
                                "Karta obsahuje neúplný obraz FPGA (odesláno bloků: 257), se kterým FPGA při "
                                "příštím zapnutí karty nenaběhne.\n"
                                "Původní firmware je v záložní kopii " + zaloha +
                                "; zapište ji zpět: trivalo firmware write 0 " + zaloha + "\n"))
        << chyby;
    EXPECT_FALSE(Obsahuje(chyby, "reboot")) << chyby;

    // Restarted now, the card's FPGA loads the mixed image and does not come up: a
    // restart that leaves the FPGA down is a failure.
    v = Trivalo("reboot 0");
    EXPECT_EQ(v.navrat, 1) << chyby;
    EXPECT_TRUE(Obsahuje(v.vystup, "Stav konfigurace FPGA: 0\n")) << v.vystup;
    EXPECT_TRUE(Obsahuje(chyby, "FPGA po restartu nenaběhlo (Stav konfigurace FPGA: 0)\n")) << chyby;

    // The fault has fired; with --restore-on-failure and a fresh fault in the next run
    // the backup goes back.
    Konfigurace(R"({"blockProgrammingUs": 0, "fault": {"kind": "writeStatus", "status": 1, "blocks": [700], "first": 1}})");
    v = Trivalo("firmware write 0 " + novy + " --backup zalohy --restore-on-failure");
    EXPECT_EQ(v.navrat, 1);
    EXPECT_TRUE(Obsahuje(chyby, "Chyba verifikace firmware\n")) << chyby;
    EXPECT_TRUE(Obsahuje(chyby, "zapsána zpět; karta obsahuje původní obraz FPGA.\n")) << chyby;
    ASSERT_EQ(Zalohy().size(), 2u);
    v = Trivalo("reboot 0");
    EXPECT_EQ(v.navrat, 1) << chyby;
    // The second backup holds the mixed image, which is what went back.
    EXPECT_TRUE(Obsahuje(v.vystup, "Stav konfigurace FPGA: 0\n")) << v.vystup;
}

// The power-up state written, read back, and in force after a restart.
TEST_F(PrikazyKaret, ConfigurationRoundTripAndRestart) {
    Konfigurace();
    auto v = Trivalo("config set 1 --dout 0xA5 --aout0 2.5,-2.5,7.5 --aout1 '1;-0,5;10'");
    ASSERT_EQ(v.navrat, 0) << chyby;
    EXPECT_EQ(v.vystup, "Konfigurační paměť zapsána\n");
    EXPECT_EQ(chyby, "Probíhá čtení konfigurační paměti ...\nProbíhá zápis konfigurační paměti ...\n");
    // Only the DOUT byte changes; the codes stay.
    ASSERT_EQ(Trivalo("config set 1 --dout 0x5A").navrat, 0) << chyby;

    v = Trivalo("config show 1 --json");
    ASSERT_EQ(v.navrat, 0) << chyby;
    const auto j = nlohmann::json::parse(v.vystup);
    EXPECT_EQ(j["dout"], 0x5A);
    const int kody[2][3] = {{32768, 16384, 49151}, {13107, 29490, 65535}};
    for (int o = 0; o < 2; ++o) {
        for (int r = 0; r < 3; ++r) EXPECT_EQ(j["aout"][o][r]["code"], kody[o][r]) << o << r;
    }
    v = Trivalo("config show 1");
    EXPECT_TRUE(Obsahuje(v.vystup, "DOUT: 0x5A\n")) << v.vystup;
    EXPECT_TRUE(Obsahuje(v.vystup, "AOUT1: 0÷5V 1,000 V; ±5V -0,500 V; 0÷10V 10,000 V\n")) << v.vystup;

    v = Trivalo("reboot 1");
    ASSERT_EQ(v.navrat, 0) << chyby;
    EXPECT_TRUE(Obsahuje(v.vystup, "Karty restartována\n")) << v.vystup;
    EXPECT_TRUE(Obsahuje(v.vystup, "DOUT: 0x5A\nAOUT0: -2,500 V (±5V, kód 16384)\nAOUT1: 10,000 V (0÷10V, kód 65535)\n"))
        << v.vystup;
}

// Bad values and cards that do not carry what a command needs: refused before the card
// is touched; command lines the program does not understand end with status 2.
TEST_F(PrikazyKaret, RefusedInput) {
    Konfigurace();
    const struct {
        const char* argumenty;
        int navrat;
        const char* chyba;
    } pripady[] = {
        {"config set 1 --aout0 5.001,0,0", 1, "Chyba zadaných hodnot\n"},
        {"config set 1 --aout0 0,0,-0.001", 1, "Chyba zadaných hodnot\n"},
        {"config set 1 --aout0 '2,5.0;0;0'", 1, "Chyba zadaných hodnot\n"},
        {"config set 1 --aout1 1,2", 1, "Chyba zadaných hodnot\n"},
        {"config set 1 --aout1 ',0,0'", 1, "Chyba zadaných hodnot\n"},
        {"config set 1 --dout 0x100", 1, "Chyba zadaných hodnot\n"},
        {"config set 0 --aout0 1,0,0", 1, "Karta MFX-5380KN (index 0) nemá analogové výstupy\n"},
        {"config show 2", 1, "Karta GDV-5830S (index 2) nemá konfigurační paměť mikropočítače\n"},
        {"reboot 2", 1, "Karta GDV-5830S (index 2) nemá firmware FPGA v paměti mikropočítače\n"},
        {"config show 5", 1, "V přehledu karet není karta s indexem 5\n"},
        {"firmware write 0 chybi.rbf", 1, "Soubor chybi.rbf nenalezen\n"},
        {"firmware write 0 zalohy", 1, "Soubor zalohy není soubor s firmware FPGA\n"},
        {"firmware write 0 sim.json --backup nikde", 1, "Složka nikde pro záložní kopii nenalezena\n"},
        {"firmware backup 0 sim.json", 1, "Soubor sim.json už existuje; záloha nikdy nepřepisuje soubor\n"},
        {"config show 8", 2, "trivalo: INDEX je řádek přehledu karet, 0 až 7, ne '8'\n"},
        {"reboot x", 2, "trivalo: INDEX je řádek přehledu karet, 0 až 7, ne 'x'\n"},
        {"config set 1", 2, "trivalo: příkaz 'config set' potřebuje alespoň jednu z voleb --dout, --aout0, --aout1\n"},
        {"firmware write 0 sim.json --restore-on-failure", 2,
         "trivalo: volba --restore-on-failure potřebuje zálohu: --backup DIR\n"},
        {"firmware write 0 sim.json --backup ''", 2, "trivalo: volba --backup potřebuje složku pro záložní kopii\n"},
        {"zone5 set 2", 2, "trivalo: příkaz 'zone5 set' potřebuje alespoň jednu z voleb --dir, --pullup, --out\n"},
    };
    for (const auto& p : pripady) {
        const auto v = Trivalo(p.argumenty);
        EXPECT_EQ(v.navrat, p.navrat) << p.argumenty;
        EXPECT_EQ(v.vystup, "") << p.argumenty;
        EXPECT_EQ(chyby, p.chyba) << p.argumenty;
    }
    // Nothing reached a card: no memory was stored.
    EXPECT_FALSE(fs::exists(slozka / "stav"));
    for (const char* radka : {"list --dout 1", "config show 1 --dout 1", "firmware backup 0 x --backup y",
                              "config set 1 --dout 1 --dout 2", "reboot 0 --json"}) {
        const auto v = Trivalo(radka);
        EXPECT_EQ(v.navrat, 2) << radka;
        EXPECT_EQ(chyby.rfind("trivalo: ", 0), 0u) << radka << '\n' << chyby;
    }
}

// Names with Czech letters travel as UTF-8 from the command line to the file system:
// the backup lands in exactly the file named, into a folder named so too, and a
// firmware file named so is found and written.
TEST_F(PrikazyKaret, CzechNamesOfFilesAndFolders) {
    Konfigurace();
    fs::create_directories(slozka / platform::CestaZUtf8("zálohy žluté"));
    auto v = Trivalo("firmware backup 0 'zálohy žluté/žluťoučký kůň.rbf'");
    ASSERT_EQ(v.navrat, 0) << v.vystup << chyby;
    EXPECT_EQ(v.vystup, "Záložní kopie firmware: " + N("zálohy žluté/žluťoučký kůň.rbf") + "\n");
    std::vector<std::string> jmena;
    for (const auto& e : fs::directory_iterator(slozka / platform::CestaZUtf8("zálohy žluté"))) {
        jmena.push_back(platform::Utf8ZCesty(e.path().filename()));
    }
    EXPECT_EQ(jmena, std::vector<std::string>{"žluťoučký kůň.rbf"});
    EXPECT_EQ(fs::file_size(slozka / platform::CestaZUtf8("zálohy žluté/žluťoučký kůň.rbf")), 393216u);

    const std::string novy = Obraz("'FPGA 4.01'", "nový obraz č. 2.rbf");
    v = Trivalo("firmware write 0 'nový obraz č. 2.rbf' --backup 'zálohy žluté'");
    ASSERT_EQ(v.navrat, 0) << v.vystup << chyby;
    EXPECT_TRUE(Obsahuje(v.vystup, "Záložní kopie firmware: " + N("zálohy žluté/Zaloha_MFX-5380KN_"))) << v.vystup;
    EXPECT_TRUE(Obsahuje(v.vystup, "Firmware FPGA: FPGA 4.01\n")) << v.vystup;
    v = Trivalo("firmware write 0 'chybí žádný.rbf'");
    EXPECT_EQ(v.navrat, 1);
    EXPECT_EQ(chyby, "Soubor chybí žádný.rbf nenalezen\n");
}

// The microcontroller writes the image but does not answer the reboot: the FPGA still
// runs the old image, so what it reports says nothing of the new one. That is a failure,
// not "Karta naprogramována"; the next restart shows the broken image did not boot.
TEST_F(PrikazyKaret, UnansweredRebootIsAFailure) {
    Konfigurace(R"({"blockProgrammingUs": 0, "fault": {"kind": "silent", "commands": [2]}})");
    const std::string rozbity = Obraz("--broken 'FPGA 9'", "rozbity.rbf");
    auto v = Trivalo("firmware write 0 " + rozbity);
    EXPECT_EQ(v.navrat, 1) << v.vystup << chyby;
    EXPECT_FALSE(Obsahuje(v.vystup, kKartaNaprogramovana)) << v.vystup;
    EXPECT_TRUE(Obsahuje(chyby, "\nChyba reboot FPGA – nový firmware je zapsán a FPGA ho načte až při příštím "
                                "restartu karty nebo zapnutí počítače\nOvěřte kartu příkazem: trivalo reboot 0\n"))
        << chyby;
    v = Trivalo("reboot 0");
    EXPECT_EQ(v.navrat, 1) << v.vystup << chyby;
    EXPECT_TRUE(Obsahuje(chyby, "Chyba reboot FPGA\n")) << chyby;

    Konfigurace();
    v = Trivalo("reboot 0");
    EXPECT_EQ(v.navrat, 1) << v.vystup << chyby;
    EXPECT_TRUE(Obsahuje(v.vystup, "Karty restartována\n")) << v.vystup;
    EXPECT_TRUE(Obsahuje(chyby, "FPGA po restartu nenaběhlo (Stav konfigurace FPGA: 0)\n")) << chyby;
    EXPECT_FALSE(Obsahuje(v.vystup, "DOUT:")) << v.vystup;
}

// A command whose work succeeded but whose card could not be closed ends with status 1.
TEST_F(PrikazyKaret, FailedCloseIsAFailure) {
    // The walk's close of card 0 is the first call, the command's the second.
    Konfigurace(R"({"blockProgrammingUs": 0})",
                R"("faults": [{"function": "OX952_Close", "card": 0, "return": 9, "after": 1, "times": 1}], )");
    const auto v = Trivalo("config show 0");
    EXPECT_EQ(v.navrat, 1) << v.vystup << chyby;
    EXPECT_TRUE(Obsahuje(v.vystup, "DOUT: 0x")) << v.vystup;
    EXPECT_TRUE(Obsahuje(chyby, "Chyba volání funkce OX952_Close (návratový kód=0x00000009)\n")) << chyby;
}

#ifndef _WIN32
// Links, file names that are no UTF-8 and POSIX permissions are Linux's; the exclusive
// creation itself is tested for both systems in tests/platform.

// A planted link where the backup's temporary file goes is never written through, and
// nothing becomes a link to it; a missing folder says why. The card is not touched.
TEST_F(PrikazyKaret, BackupNeverWritesThroughALink) {
    Konfigurace();
    std::ofstream(slozka / "obet") << "keep";
    fs::create_symlink(slozka / "obet", slozka / "out.rbf.neuplna");
    auto v = Trivalo("firmware backup 0 out.rbf");
    EXPECT_EQ(v.navrat, 1) << v.vystup << chyby;
    EXPECT_TRUE(Obsahuje(chyby, "Chyba čtení firmware: out.rbf.neuplna: File exists\n")) << chyby;
    EXPECT_FALSE(Obsahuje(chyby, "(1536)")) << chyby;
    std::ifstream obet(slozka / "obet");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(obet), std::istreambuf_iterator<char>()), "keep");
    EXPECT_FALSE(fs::exists(fs::symlink_status(slozka / "out.rbf")));
    EXPECT_TRUE(fs::is_symlink(slozka / "out.rbf.neuplna"));

    v = Trivalo("firmware backup 0 nikde/z.rbf");
    EXPECT_EQ(v.navrat, 1) << v.vystup << chyby;
    EXPECT_TRUE(Obsahuje(chyby, "Chyba čtení firmware: nikde/z.rbf.neuplna: No such file or directory\n")) << chyby;
    EXPECT_FALSE(Obsahuje(chyby, "(1536)")) << chyby;
}

// A file name that is not UTF-8 reaches the file calls byte for byte: the backup is
// created under exactly that name and written back from it.
TEST_F(PrikazyKaret, FileNamesKeepTheirBytes) {
    Konfigurace();
    const std::string jmeno = "b\xff\xb9.rbf";  // invalid UTF-8; "š" in Latin-2
    auto v = Trivalo("firmware backup 0 '" + jmeno + "'");
    ASSERT_EQ(v.navrat, 0) << v.vystup << chyby;
    EXPECT_EQ(fs::file_size(slozka / jmeno), 393216u);
    EXPECT_EQ(v.vystup, "Záložní kopie firmware: " + jmeno + "\n");
    v = Trivalo("firmware write 0 '" + jmeno + "'");
    EXPECT_EQ(v.navrat, 0) << v.vystup << chyby;
    EXPECT_TRUE(Obsahuje(v.vystup, "Karta naprogramována\n")) << v.vystup;
}

// A firmware file that exists but cannot be read is refused before the backup and
// before the card is touched.
TEST_F(PrikazyKaret, UnreadableFirmwareFileIsRefusedFirst) {
    Konfigurace();
    const std::string novy = Obraz("'FPGA 3.10'", "novy.rbf");
    fs::permissions(novy, fs::perms::none);
    // Root reads any file: the program then runs as nobody.
    const auto v = Trivalo("firmware write 0 novy.rbf --backup zalohy",
                           ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "");
    EXPECT_EQ(v.navrat, 1);
    EXPECT_EQ(chyby, "Soubor novy.rbf nelze číst: Permission denied\n");
    EXPECT_TRUE(Zalohy().empty());
}
#endif

// Two programs changing one card's power-up state at the same time: each either makes
// its change or says who holds the card and changes nothing; no change reported as
// made is lost.
TEST_F(PrikazyKaret, TwoProgramsOnOneCardLoseNothing) {
    Konfigurace();
    auto start = Trivalo("config show 1 --json");
    ASSERT_EQ(start.navrat, 0) << chyby;
    int ocekavanyDout = nlohmann::json::parse(start.vystup)["dout"];
    int ocekavanyKod = nlohmann::json::parse(start.vystup)["aout"][0][0]["code"];
    int obaUspela = 0;
    for (int kolo = 0; kolo < 20; ++kolo) {
        SCOPED_TRACE("round " + std::to_string(kolo));
        const int dout = 0x10 + kolo;
        const std::string napeti = std::to_string(kolo % 5) + ",0,0";
        const Prostredi prostredi = {{"ZORVA_SIM_CONFIG", "sim.json"}, {"LD_LIBRARY_PATH", kSlozkaKnihovny}};
        const auto obe = testy::SpustNaraz(
            {{kProgram, {"config", "set", "1", "--dout", std::to_string(dout)}, prostredi, slozka},
             {kProgram, {"config", "set", "1", "--aout0", napeti}, prostredi, slozka}});
        testy::Beh v;
        v.vystup = "A" + std::to_string(obe[0].navrat) + "\nB" + std::to_string(obe[1].navrat) + "\n" + obe[0].chyby +
                   obe[1].chyby;
        const bool a = Obsahuje(v.vystup, "A0\n");
        const bool b = Obsahuje(v.vystup, "B0\n");
        if (!a) {
            EXPECT_TRUE(Obsahuje(v.vystup, "A1\n")) << v.vystup;
        }
        if (!b) {
            EXPECT_TRUE(Obsahuje(v.vystup, "B1\n")) << v.vystup;
        }
        // The holder's PID is named when it could be read; the holder may not have
        // written it yet (Windows shares the file only after the lock is taken).
        if (!a || !b) {
            EXPECT_TRUE(Obsahuje(v.vystup, "Kartu používá jiný program")) << v.vystup;
        }
        obaUspela += a && b;
        const auto show = Trivalo("config show 1 --json");
        ASSERT_EQ(show.navrat, 0) << chyby;
        const auto j = nlohmann::json::parse(show.vystup);
        // A change reported as made is there; one that failed changed nothing.
        if (a) ocekavanyDout = dout;
        if (b) ocekavanyKod = U16Kod0az5(kolo % 5);
        EXPECT_EQ(j["dout"], ocekavanyDout);
        EXPECT_EQ(j["aout"][0][0]["code"], ocekavanyKod);
    }
    std::cout << "both commands succeeded in " << obaUspela << " of 20 rounds\n";
}

// `info`: the card identified again, the Info tab's rows as "caption: value"; a failed
// identification is said on stderr with status 1, and the rows read are printed.
TEST_F(PrikazyKaret, InfoShowsTheInfoTabsRows) {
    Konfigurace();
    auto v = Trivalo("info 0");
    ASSERT_EQ(v.navrat, 0) << chyby;
    EXPECT_EQ(v.vystup,
              "PCI VID: 1415\nPCI DID: 0240 / 0241\nPCI BUS: 1\nPCI SLOT: 0\nCard ID (stav DIP spínače): 0\n"
              "Typové označení: MFX-5380KN\nVýrobní číslo: KN-1\nFirmware mikropočítače: SIM-MCU 1.00\n"
              "Firmware FPGA: SIM-FPGA 1.00\nStav konfigurace FPGA: FPGA Boot Ok\n");
    EXPECT_EQ(chyby, "");

    v = Trivalo("info 2 --json");
    ASSERT_EQ(v.navrat, 0) << chyby;
    const auto j = nlohmann::json::parse(v.vystup);
    EXPECT_EQ(j["model"], "GDV-5830S");
    EXPECT_EQ(j["status"], "Ok");
    ASSERT_EQ(j["rows"].size(), 7u);
    EXPECT_EQ(j["rows"][6]["caption"], "Firmware CPLD");
    EXPECT_EQ(j["rows"][6]["value"], "CPLD-58-1.0");

    Konfigurace(R"({"fault": {"kind": "silent", "commands": [0]}})");
    v = Trivalo("info 0");
    EXPECT_EQ(v.navrat, 1);
    EXPECT_EQ(chyby, std::string(kZpravaChybaPovel0) + "\n");
    EXPECT_TRUE(Obsahuje(v.vystup, "Stav konfigurace FPGA: FPGA Boot Error\n")) << v.vystup;
}

}  // namespace
