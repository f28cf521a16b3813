// The built program against the built simulated driver library, as a user or a
// script runs it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

TEST(Program, WithoutADisplayItSaysSoAndPrintsTheOverview) {
    const auto v = Spust("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u ZORVA_SIM_CONFIG LD_LIBRARY_PATH=" +
                         kSlozkaKnihovny + " " + kProgram);
    EXPECT_EQ(v.navrat, 0) << v.vystup;
    EXPECT_EQ(v.vystup.rfind("Žádný displej", 0), 0u) << v.vystup;
    EXPECT_NE(v.vystup.find("MFX-5380KN | 0240 / 0241"), std::string::npos) << v.vystup;
    EXPECT_NE(v.vystup.find("Stav: Ok"), std::string::npos) << v.vystup;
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
