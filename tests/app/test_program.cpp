// The built program against the built simulated driver library, as a user or a
// script runs it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace {

struct Vysledek {
    int navrat;
    std::string vystup;
};

Vysledek Spust(const std::string& prikaz) {
    Vysledek v{-1, {}};
    FILE* p = popen(prikaz.c_str(), "r");
    if (p == nullptr) return v;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) v.vystup.append(buf.data(), n);
    const int stav = pclose(p);
    v.navrat = WIFEXITED(stav) ? WEXITSTATUS(stav) : -1;
    return v;
}

const std::string kProgram = TRIVALO_PROGRAM;
const std::string kKnihovna = ZORVA_SIM_LIBRARY;
const std::string kSlozkaKnihovny = std::filesystem::path(ZORVA_SIM_LIBRARY).parent_path().string();

TEST(Program, ListsTheDefaultSimulatedCards) {
    const auto v = Spust("env -u ZORVA_SIM_CONFIG LD_LIBRARY_PATH=" + kSlozkaKnihovny + " " + kProgram +
                         " list --json");
    ASSERT_EQ(v.navrat, 0) << v.vystup;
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
}

// Runs the program with stderr into a file of its own; returns what it wrote there.
std::string Chyby(const std::string& soubor) {
    std::ifstream f(soubor);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Without a display, or with one that cannot be opened (Qt's window system plugin
// failing would end the process), the program says so in one line on stderr and
// prints the overview on stdout.
TEST(Program, WithoutAUsableDisplayItSaysSoAndPrintsTheOverview) {
    const std::string chyby = testing::TempDir() + "/trivalo_displej.err";
    const struct {
        const char* prostredi;
        const char* argumenty;
        const char* oznameni;
    } pripady[] = {
        {"", "", "Žádný displej (DISPLAY není nastaveno): přehled karet vypisuje příkaz 'trivalo list'.\n"},
        {"DISPLAY=:97", "", "Displej nelze otevřít (DISPLAY=:97): přehled karet vypisuje příkaz 'trivalo list'.\n"},
        {"DISPLAY=trivalo-no-such-host:3", "",
         "Displej nelze otevřít (DISPLAY=trivalo-no-such-host:3): přehled karet vypisuje příkaz 'trivalo list'.\n"},
        {"QT_QPA_PLATFORM=trivalo-no-such-platform", "",
         "Displej nelze otevřít: přehled karet vypisuje příkaz 'trivalo list'.\n"},
        {"", "-platform trivalo-no-such-platform -style fusion",
         "Displej nelze otevřít: přehled karet vypisuje příkaz 'trivalo list'.\n"},
    };
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X97"));
    for (const auto& p : pripady) {
        SCOPED_TRACE(std::string(p.prostredi) + " " + p.argumenty);
        const auto v = Spust("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u ZORVA_SIM_CONFIG " +
                             std::string(p.prostredi) + " LD_LIBRARY_PATH=" + kSlozkaKnihovny + " " + kProgram + " " +
                             p.argumenty + " 2>" + chyby);
        EXPECT_EQ(v.navrat, 0) << v.vystup;
        EXPECT_EQ(v.vystup.rfind("Přehled\n", 0), 0u) << v.vystup;
        EXPECT_NE(v.vystup.find("MFX-5380KN | 0240 / 0241"), std::string::npos) << v.vystup;
        EXPECT_NE(v.vystup.find("Stav: Ok"), std::string::npos) << v.vystup;
        EXPECT_EQ(Chyby(chyby), p.oznameni);
    }
    std::filesystem::remove(chyby);
}

// A command line the program does not understand: the reason and the usage on stderr,
// nothing on stdout, exit status 2. Options stand before or after the command.
TEST(Program, CommandLine) {
    const std::string chyby = testing::TempDir() + "/trivalo_radka.err";
    const std::string spust = "env -u ZORVA_SIM_CONFIG LD_LIBRARY_PATH=" + kSlozkaKnihovny + " " + kProgram + " ";
    for (const char* radka : {"--bogus list --json", "--knihovna", "list --knihovna", "--knihovna '' list",
                              "--json", "list --json navic", "lsit", "-platform"}) {
        const auto v = Spust(spust + radka + " 2>" + chyby);
        EXPECT_EQ(v.navrat, 2) << radka;
        EXPECT_EQ(v.vystup, "") << radka;
        const std::string e = Chyby(chyby);
        EXPECT_EQ(e.rfind("trivalo: ", 0), 0u) << radka << '\n' << e;
        EXPECT_NE(e.find("Použití: trivalo"), std::string::npos) << radka << '\n' << e;
    }
    std::filesystem::remove(chyby);

    const auto pred = Spust(spust + "--json list");
    const auto po = Spust(spust + "list --json");
    EXPECT_EQ(pred.navrat, 0);
    EXPECT_EQ(pred.vystup, po.vystup);
    EXPECT_EQ(nlohmann::json::parse(pred.vystup)["status"], "Ok");

    const auto verze = Spust(spust + "--version");
    EXPECT_EQ(verze.navrat, 0);
    EXPECT_EQ(verze.vystup, "Trivalo 1.00\n");
    const auto napoveda = Spust(spust + "--help");
    EXPECT_EQ(napoveda.navrat, 0);
    EXPECT_EQ(napoveda.vystup.rfind("Použití: trivalo", 0), 0u) << napoveda.vystup;
}

TEST(Program, ExplicitLibraryAndBrokenConfiguration) {
    const std::string konfig = testing::TempDir() + "/trivalo_rozbita.json";
    std::ofstream(konfig) << "{ \"cards\": [ { \"model\": 999 } ] }";
    const auto v = Spust("ZORVA_SIM_CONFIG=" + konfig + " " + kProgram + " --knihovna " + kKnihovna +
                         " list --json 2>/dev/null");
    EXPECT_EQ(v.navrat, 1);
    const auto j = nlohmann::json::parse(v.vystup);
    EXPECT_EQ(j["status"], "Chyba volání funkce OX952_CardsInSystem (návratový kód=0xE9520001)");
    EXPECT_TRUE(j["cards"].empty());
}

TEST(Program, WithoutTheDriverNoSimulatedCardsAppear) {
    // The simulator is only found where the library search is pointed at it; the
    // current directory is not searched even when the library lies there.
    const auto v = Spust("cd " + kSlozkaKnihovny + " && env -u LD_LIBRARY_PATH " + kProgram + " list");
    EXPECT_EQ(v.navrat, 1);
    EXPECT_NE(v.vystup.find("Stav: Knihovna zorva_ox952.dll nenalezena (LoadLibrary)"), std::string::npos)
        << v.vystup;
}

// An empty or relative element of LD_LIBRARY_PATH would make the system loader look in
// the current directory; a library planted there is never loaded.
TEST(Program, LibraryPlantedInTheCurrentDirectoryIsNotLoaded) {
    const std::filesystem::path slozka = testing::TempDir() + "/trivalo_podvrh";
    std::filesystem::create_directories(slozka / "rel");
    std::filesystem::copy_file(kKnihovna, slozka / "libzorva_ox952.so",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(kKnihovna, slozka / "rel" / "libzorva_ox952.so",
                               std::filesystem::copy_options::overwrite_existing);
    const char* cesty[] = {"/nonexistent:", ":/nonexistent", "/nonexistent::/nonexistent2", ".", "rel", ";"};
    for (const char* cesta : cesty) {
        const auto v = Spust("cd " + slozka.string() + " && env -u ZORVA_SIM_CONFIG LD_LIBRARY_PATH='" + cesta +
                             "' " + kProgram + " list");
        EXPECT_EQ(v.navrat, 1) << cesta;
        EXPECT_NE(v.vystup.find("Stav: Knihovna zorva_ox952.dll nenalezena (LoadLibrary)"), std::string::npos)
            << cesta << '\n' << v.vystup;
    }

    // The absolute element is still searched, and the file in the current directory is
    // not even looked at: here it is no library at all.
    std::ofstream(slozka / "libzorva_ox952.so", std::ios::trunc) << "no library";
    const auto v = Spust("cd " + slozka.string() + " && env -u ZORVA_SIM_CONFIG LD_LIBRARY_PATH=':" +
                         kSlozkaKnihovny + "' " + kProgram + " list");
    EXPECT_EQ(v.navrat, 0) << v.vystup;
    EXPECT_NE(v.vystup.find("Stav: Ok"), std::string::npos) << v.vystup;
    std::filesystem::remove_all(slozka);
}

}  // namespace
