// The launcher's choice of width, on library files of either width in its places.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/Knihovna.h"
#include "spoustec/VyberSirky.h"
#include "tests/common/Prostredi.h"

namespace fs = std::filesystem;

namespace {

// A PE image's header of the given width: as much as the width is read from.
void ZapisKnihovnu(const fs::path& p, int sirka) {
    std::vector<char> d(0x80 + 26 + 38, 0);
    d[0] = 'M', d[1] = 'Z', d[0x3C] = 0x40;
    d[0x40] = 'P', d[0x41] = 'E';
    d[0x40 + 24] = 0x0B, d[0x40 + 25] = sirka == 64 ? 0x02 : 0x01;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(d.data(), static_cast<std::streamsize>(d.size()));
}

TEST(Spoustec, LooksInEachProgramsFolderThenTheSystemFolders) {
    EXPECT_EQ(spoustec::MistaKnihovny("T", "S32", "W64"),
              (std::vector<fs::path>{fs::path("T") / "x64" / "zorva_ox952.dll", fs::path("T") / "x86" / "zorva_ox952.dll",
                                     fs::path("S32") / "zorva_ox952.dll", fs::path("W64") / "zorva_ox952.dll"}));
}

// Libraries placed where an installation and Windows keep them: the first one found
// decides, a file that is no library is passed over, nothing found starts the 64-bit one.
TEST(Spoustec, TheFirstLibraryFoundDecidesTheWidth) {
    const struct {
        std::vector<std::pair<const char*, int>> soubory;  // place (x64, x86, s32, w64), width (0: not a library)
        int sirka;
        const char* duvod;  // the found library's place in the line, or "" for none
    } pripady[] = {
        {{}, 64, ""},
        {{{"w64", 32}}, 32, "w64"},
        {{{"s32", 64}}, 64, "s32"},
        {{{"s32", 64}, {"w64", 32}}, 64, "s32"},
        {{{"s32", 32}}, 32, "s32"},  // a 32-bit library wrongly in System32
        {{{"x86", 32}, {"s32", 64}}, 32, "x86"},
        {{{"x64", 64}, {"w64", 32}}, 64, "x64"},
        {{{"x64", 0}, {"w64", 32}}, 32, "w64"},
    };
    for (const auto& p : pripady) {
        testy::DocasnaSlozka t("spoustec");
        const fs::path inst = t.Cesta() / "Trivalo", s32 = t.Cesta() / "s32", w64 = t.Cesta() / "w64";
        std::string ocekavana;
        for (const auto& [misto, sirka] : p.soubory) {
            const std::string m = misto;
            const fs::path slozka = m == "x64" || m == "x86" ? inst / m : t.Cesta() / m;
            if (sirka == 0) {
                fs::create_directories(slozka);
                std::ofstream(slozka / "zorva_ox952.dll") << "text";
            } else {
                ZapisKnihovnu(slozka / "zorva_ox952.dll", sirka);
            }
            if (m == p.duvod) ocekavana = "knihovna " + (slozka / "zorva_ox952.dll").string() + " je " +
                                          std::to_string(sirka) + "bitová";
        }
        const auto v = spoustec::VyberSirku(inst, spoustec::MistaKnihovny(inst, s32, w64),
                                            [](const fs::path& f) { return platform::SirkaSouboru(f); });
        SCOPED_TRACE(p.duvod);
        EXPECT_EQ(v.sirka, p.sirka);
        const fs::path program = fs::path(p.sirka == 32 ? "x86" : "x64") / "trivalo.exe";
        EXPECT_EQ(v.program, inst / program);
        if (ocekavana.empty()) ocekavana = "knihovna zorva_ox952.dll nenalezena";
        EXPECT_EQ(v.duvod, ocekavana + ": spouštím " + std::to_string(p.sirka) + "bitovou verzi (" + program.string() + ")");
    }
}

}  // namespace
