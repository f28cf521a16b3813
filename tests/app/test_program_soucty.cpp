// The built program's firmware backup on a card whose block-read replies come garbled:
// the backup file is the card's image byte for byte, or there is no file and the
// command fails; a card whose microcontroller sums its replies by another rule keeps
// working, and the program says so once.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/app/ProgramNaSimulatoru.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kVelikostObrazu = 1536 * 256;
constexpr const char* kOznameniSouctu =
    "Kontrolní součet odpovědi mikropočítače nesouhlasí; přijímají se jen dvakrát shodné odpovědi";

class ProgramSoucty : public programtest::ProgramNaSimulatoru {
protected:
    // An MFX-5380KN whose microcontroller has the keys `mcu` and whose memory holds
    // `obraz` as its FPGA image from the start.
    void Karta(const std::string& mcu) {
        Priprav("trivalo-soucty", nlohmann::json::object());
        for (size_t i = 0; i < kVelikostObrazu; ++i) obraz[i] = static_cast<char>((i * 131 + (i >> 8) * 7) & 0xFF);
        fs::create_directories(slozka / "stav");
        std::ofstream(slozka / "stav" / "KN-1.mcu", std::ios::binary) << std::string(256, '\xFF') << obraz;
        const nlohmann::json konfigurace = {
            {"stateDir", (slozka / "stav").string()},
            {"cards",
             {{{"model", 576}, {"serialNumber", "KN-1"}, {"uartClock", 921600000}, {"mcu", nlohmann::json::parse(mcu)}}}}};
        std::ofstream(slozka / "sim.json", std::ios::trunc) << konfigurace.dump();
    }
    std::string Obsah(const fs::path& p) const {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    size_t Pocet(const std::string& text, const std::string& co) const {
        size_t n = 0;
        for (size_t z = text.find(co); z != std::string::npos; z = text.find(co, z + 1)) ++n;
        return n;
    }

    std::string obraz = std::string(kVelikostObrazu, '\0');
};

TEST_F(ProgramSoucty, BackupIsTheCardsImageOrNothing) {
    const std::string cislice = R"("kind": "notHex", "position": 100, "character": "5", "blocks": [700])";
    const struct {
        std::string mcu;
        int navrat;
        bool oznameni;
    } pripady[] = {
        // One garbled digit in one reply: asked for again.
        {"{\"fault\": {" + cislice + R"(, "first": 1}})", 0, false},
        // The same garbled digit in every reply of block 700, after 188 blocks whose
        // replies added up: never taken.
        {"{\"fault\": {" + cislice + "}}", 1, false},
        // Every reply summed by another rule: each block taken when two attempts agree.
        {R"({"fault": {"kind": "wrongChecksum"}})", 0, true},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.mcu);
        Karta(p.mcu);
        const testy::Beh b = Spust("firmware backup 0 " + (slozka / "zaloha.rbf").string());
        EXPECT_EQ(b.navrat, p.navrat) << b.chyby;
        EXPECT_EQ(Pocet(b.chyby, kOznameniSouctu), p.oznameni ? 1u : 0u) << b.chyby;
        if (p.navrat == 0) {
            // The path as the system writes it (Windows: backslashes only).
            EXPECT_EQ(b.vystup.rfind("Záložní kopie firmware: ", 0), 0u) << b.vystup;
            EXPECT_TRUE(b.vystup.ends_with("zaloha.rbf\n")) << b.vystup;
            EXPECT_TRUE(Obsah(slozka / "zaloha.rbf") == obraz);
        } else {
            EXPECT_EQ(b.vystup, "");
            EXPECT_NE(b.chyby.find("Chyba čtení firmware\n"), std::string::npos) << b.chyby;
            EXPECT_FALSE(fs::exists(slozka / "zaloha.rbf"));
            EXPECT_FALSE(fs::exists(slozka / "zaloha.rbf.neuplna"));
        }
    }
}

}  // namespace
