// The card operations on a card opened from the in-process simulator, with the
// program's ticks and sleeps and the simulator on one virtual clock: the outcome of an
// update for each verdict, the order of its steps and hooks, its block counts as
// numbers, the restart's outcomes and what a configuration write keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "access/U_Kx.h"
#include "drivers/U_MFX5380K.h"
#include "memory/FirmwareFPGA.h"
#include "operations/OperaceFirmware.h"
#include "operations/OperaceKonfigurace.h"
#include "operations/SezeniKarty.h"
#include "platform/Cas.h"
#include "platform/VirtualniCas.h"
#include "sim/Hodiny.h"
#include "sim/ObrazFpga.h"
#include "sim/Simulator.h"
#include "tests/common/Prostredi.h"
#include "tests/sim/KartaNaSimulatoru.h"
#include "memory/Texty.h"

namespace fs = std::filesystem;

namespace {

class OperaceKarty : public ::testing::Test {
protected:
    void SetUp() override {
        slozka = fs::temp_directory_path() /
                 ("trivalo-operace-karty-" + std::to_string(testy::CisloProcesu()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(slozka);
        fs::create_directories(slozka);
    }
    void TearDown() override {
        simtest::ZavriAUklid(karta);
        fs::remove_all(slozka);
    }

    // One MFX-5380KP with the given microcontroller keys, opened through a session, on a
    // fresh virtual clock.
    void Otevri(const std::string& mcu = "{}") {
        simtest::ZavriAUklid(karta);
        cas = std::make_unique<platform::VirtualniCas>();
        hodiny = std::make_unique<sim::VirtualniHodiny>(*cas);
        platform::NastavZdrojCasu(cas.get());
        sim::NastavHodiny(hodiny.get());
        const std::string json = R"({"cards": [{"model": 578, "uartClock": 921600000, "aoutRanges": [1, 2], "mcu": )" +
                                 mcu + "}]}";
        ASSERT_EQ(sim::NahrajText(json), "");
        karta = TKarta{};
        std::string z;
        ASSERT_TRUE(NactiUdajeKarty(0, &sim::KnihovnaVProcesu(), karta, z)) << z;
        ASSERT_TRUE(OtevriKartu(karta, z)) << z;
        udalosti.clear();
    }

    std::string Obraz(bool rozbity, size_t delka = 1000) {
        std::vector<uint8_t> obraz = sim::SestavObrazFpga("FPGA 2.00", delka);
        if (rozbity) obraz.back() ^= 0xFF;
        const fs::path p = slozka / (rozbity ? "rozbity.rbf" : "fw.rbf");
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(obraz.data()),
                                                 static_cast<std::streamsize>(obraz.size()));
        return p.string();
    }

    // Texts and counts, in the order they came.
    platform::Hlaseni Zaznam() {
        return {[this](const std::string& t) { udalosti.push_back(t); },
                [this](const platform::PocetBloku& p) { pocty.push_back(p); }};
    }

    std::unique_ptr<platform::VirtualniCas> cas;
    std::unique_ptr<sim::VirtualniHodiny> hodiny;
    TKarta karta;
    fs::path slozka;
    std::vector<std::string> udalosti;
    std::vector<platform::PocetBloku> pocty;
};

// Each verdict of an update is an outcome of its own, with the text panel 0 shows and
// the data a front end needs to say what to do next (the backup to write back, the
// blocks sent, the reboot's message).
TEST_F(OperaceKarty, EachVerdictOfAnUpdateIsItsOwnOutcome) {
    const std::string stareFpga = "FPGA z nového obrazu nenaběhlo (Stav konfigurace FPGA: FPGA Boot Error)";
    const struct {
        const char* nazev;
        const char* mcu;
        bool rozbity;
        bool zalohovat;
        VysledekAktualizace stav;
        const char* zprava;  // "" : names the backup
        int zapsano;  // blocks sent; -1: every block of the file
    } pripady[] = {
        {"programmed", "{}", false, false, VysledekAktualizace::Naprogramovana, kKartaNaprogramovana, -1},
        {"did not come up", "{}", true, false, VysledekAktualizace::FpgaNenabehlo, nullptr, -1},
        {"did not come up, backup", "{}", true, true, VysledekAktualizace::FpgaNenabehlo, "", -1},
        {"reboot unanswered", R"({"fault": {"kind": "silent", "commands": [2]}})", false, false,
         VysledekAktualizace::RebootNeodpovedel,
         "Chyba reboot FPGA – nový firmware je zapsán a FPGA ho načte až při příštím restartu karty nebo zapnutí "
         "počítače",
         -1},
        {"not identified again", R"({"fault": {"kind": "silent", "commands": [0]}})", false, false,
         VysledekAktualizace::NavratSelhal, nullptr, -1},
        {"write failed after 2 blocks",
         R"({"fault": {"kind": "writeStatus", "status": 1, "blocks": [513]}})", false, true,
         VysledekAktualizace::ZapisPrerusen, "Chyba verifikace firmware", 2},
        {"backup failed", R"({"fault": {"kind": "silent", "commands": [10]}})", false, true,
         VysledekAktualizace::ZalohaSelhala, "Chyba čtení firmware", 0},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.nazev);
        Otevri(p.mcu);
        ZadaniAktualizace zadani;
        zadani.Soubor = Obraz(p.rozbity);
        if (p.zalohovat) zadani.SlozkaZalohy = slozka.string();
        zadani.ZnakuZalohy = 10;
        const AktualizaceFirmware v = AktualizujFirmware(karta, zadani, Zaznam());
        EXPECT_EQ(v.Stav, p.stav);
        const auto bloku = static_cast<int>((fs::file_size(zadani.Soubor) + FPGA_VELIKOST_BLOKU - 1) / FPGA_VELIKOST_BLOKU);
        EXPECT_EQ(static_cast<int>(v.Zapsano), p.zapsano < 0 ? bloku : p.zapsano);
        if (p.zprava == nullptr) {
            EXPECT_FALSE(v.Zprava.empty());
        } else if (*p.zprava == '\0') {
            EXPECT_EQ(v.Zprava, stareFpga + " – zapište zpět zálohu " + v.Zaloha);
        } else {
            EXPECT_EQ(v.Zprava, p.zprava);
        }
        if (p.stav == VysledekAktualizace::FpgaNenabehlo && !p.zalohovat) {
            EXPECT_EQ(v.Zprava, stareFpga + " – záložní kopie nebyla pořízena; zapište platný firmware");
        }
        // A backup is named only when this update stored it.
        const bool ulozena = p.zalohovat && p.stav != VysledekAktualizace::ZalohaSelhala;
        EXPECT_EQ(!v.Zaloha.empty(), ulozena);
        if (ulozena) {
            EXPECT_EQ(fs::file_size(v.Zaloha), FPGA_VELIKOST_OBRAZU);
        }
        EXPECT_EQ(v.RebootProveden,
                  p.stav != VysledekAktualizace::RebootNeodpovedel && p.stav != VysledekAktualizace::ZapisPrerusen &&
                      p.stav != VysledekAktualizace::ZalohaSelhala);
        EXPECT_EQ(v.ZpravaRebootu, p.stav == VysledekAktualizace::RebootNeodpovedel ? "Chyba reboot FPGA" : "");
        fs::remove_all(slozka);
        fs::create_directories(slozka);
    }
}

// The steps in their order: the backup's and the write's texts, each phase's hooks
// around its counts, the hook before the reboot after the write and before the
// reboot's texts, the way back after the waits (three seconds for an unanswered
// reboot, one otherwise); a way back only partly done keeps the verdict and adds its
// step's message.
TEST_F(OperaceKarty, AnUpdateRunsItsStepsAndHooksInOrder) {
    for (const bool odpovida : {true, false}) {
        SCOPED_TRACE(odpovida);
        Otevri(odpovida ? "{}" : R"({"fault": {"kind": "silent", "commands": [2]}})");
        ZadaniAktualizace zadani;
        zadani.Soubor = Obraz(false, 600);
        zadani.SlozkaZalohy = slozka.string();
        zadani.ZnakuZalohy = 10;
        zadani.ZacatekFaze = [&](FazeFirmware f) {
            udalosti.push_back(f == FazeFirmware::Zaloha ? "<zaloha" : "<zapis");
        };
        zadani.KonecFaze = [&](FazeFirmware f, const AktualizaceFirmware& dosud) {
            udalosti.push_back(f == FazeFirmware::Zaloha ? ">zaloha " + dosud.Zaloha : ">zapis");
        };
        zadani.PredRebootem = [&] { udalosti.push_back("reboot"); };
        uint32_t predNavratem = 0;
        zadani.Navrat = [&](TKarta& k, std::string& z) {
            predNavratem = platform::GetTickCount();
            udalosti.push_back("navrat");
            EXPECT_EQ(ZnovuIdentifikuj(k, z), NavratKarty::Hotovo) << z;
            z = "Chyba testu IRQ";
            return NavratKarty::Neuplny;
        };
        const uint32_t zacatek = platform::GetTickCount();
        const AktualizaceFirmware v = AktualizujFirmware(karta, zadani, Zaznam());
        std::vector<std::string> ocekavane = {kProbihaUkladaniZalohy, "<zaloha",
                                              ">zaloha " + v.Zaloha, kProbihaZapisFirmware, "<zapis",
                                              ">zapis", "reboot", kProbihaRebootFPGA};
        if (odpovida) ocekavane.push_back("Reboot FPGA proveden");
        ocekavane.push_back("navrat");
        EXPECT_EQ(udalosti, ocekavane);
        EXPECT_GE(predNavratem - zacatek, odpovida ? 1000u : 3000u);
        if (odpovida) {
            EXPECT_EQ(v.Stav, VysledekAktualizace::Naprogramovana);
            EXPECT_EQ(v.Zprava, "Chyba testu IRQ");
        } else {
            EXPECT_EQ(v.Stav, VysledekAktualizace::RebootNeodpovedel);
            EXPECT_EQ(v.Zprava.substr(v.Zprava.size() - std::string("; Chyba testu IRQ").size()), "; Chyba testu IRQ");
        }
        pocty.clear();
    }
}

// The counts as numbers: the backup 0 to 1535 of 1536, then the write 0 to n−1 of n,
// each with its phase's text; none of them comes as a text when the numbers have a
// sink, and each comes as its text ("... (n)") when they have none.
TEST_F(OperaceKarty, BlockCountsGoAsNumbersBesideTheTexts) {
    Otevri();
    const std::string zaloha = (slozka / "z.rbf").string();
    ASSERT_EQ(ZalohujFirmwareKarty(karta, zaloha, Zaznam()).Stav, VysledekZalohy::Ulozena);
    ZadaniAktualizace zadani;
    zadani.Soubor = Obraz(false, 700);  // 3 blocks
    ASSERT_EQ(AktualizujFirmware(karta, zadani, Zaznam()).Stav, VysledekAktualizace::Naprogramovana);
    ASSERT_EQ(pocty.size(), 1536u + 3u);
    for (uint32_t i = 0; i < 1536; ++i) {
        ASSERT_EQ(pocty[i].Faze, kFazeZalohyFirmware + zaloha);
        ASSERT_EQ(pocty[i].Hotovo, i);
        ASSERT_EQ(pocty[i].Celkem, 1536u);
    }
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pocty[1536 + i].Faze, kFazeZapisuFirmware);
        EXPECT_EQ(pocty[1536 + i].Hotovo, i);
        EXPECT_EQ(pocty[1536 + i].Celkem, 3u);
    }
    EXPECT_EQ(pocty[1536].Text(), "Probíhá zápis firmware (3)");
    for (const std::string& t : udalosti) EXPECT_EQ(t.find("Probíhá zápis firmware ("), std::string::npos) << t;

    // The texts alone.
    std::vector<std::string> texty;
    ASSERT_EQ(ObnovFirmware(karta, zadani.Soubor, [&](const std::string& t) { texty.push_back(t); }).Obnoveno, true);
    EXPECT_EQ(texty, (std::vector<std::string>{"Probíhá obnova firmware ze záložní kopie " + zadani.Soubor + " ...",
                                               "Probíhá zápis firmware (3)", "Probíhá zápis firmware (2)",
                                               "Probíhá zápis firmware (1)"}));
}

TEST_F(OperaceKarty, RestartOutcomes) {
    const struct {
        const char* mcu;
        bool rozbity;  // a broken image written first
        VysledekRestartu stav;
        const char* zprava;
    } pripady[] = {
        {"{}", false, VysledekRestartu::Restartovana, kKartaRestartovana},
        {"{}", true, VysledekRestartu::FpgaNenabehlo, kKartaRestartovana},
        {R"({"fault": {"kind": "silent", "commands": [2]}})", false, VysledekRestartu::RebootSelhal,
         "Chyba reboot FPGA"},
        {R"({"fault": {"kind": "silent", "commands": [0]}})", false, VysledekRestartu::NavratSelhal, nullptr},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.zprava == nullptr ? "not identified" : p.zprava);
        Otevri(p.mcu);
        if (p.rozbity) {
            std::string z;
            ASSERT_TRUE(ZapisFirmware(karta, {}, Obraz(true), z)) << z;
        }
        bool predRebootem = false;
        ZadaniRestartu zadani;
        zadani.PredRebootem = [&] {
            predRebootem = true;
            EXPECT_TRUE(udalosti.empty());
        };
        const RestartKarty v = RestartujKartu(karta, zadani, Zaznam());
        EXPECT_TRUE(predRebootem);
        EXPECT_EQ(v.Stav, p.stav);
        if (p.zprava != nullptr) {
            EXPECT_EQ(v.Zprava, p.zprava);
        } else {
            EXPECT_FALSE(v.Zprava.empty());
        }
        ASSERT_FALSE(udalosti.empty());
        EXPECT_EQ(udalosti.front(), kProbihaRestartKarty);
    }
}

// A write changes the fields it is given and keeps the others as the card holds them;
// the defaults are every output off and 0 V in each range.
TEST_F(OperaceKarty, ConfigurationWriteKeepsWhatItIsNotGiven) {
    Otevri();
    ZmenaKonfigurace prvni;
    prvni.DOUT = 0xA5;
    prvni.AOUT[0] = std::array<uint16_t, 3>{100, 200, 300};
    prvni.AOUT[1] = std::array<uint16_t, 3>{400, 500, 600};
    prvni.SAOUT = true;
    ASSERT_EQ(ZapisKonfiguraciKarty(karta, prvni, Zaznam()).Stav, VysledekKonfigurace::Zapsana);
    ZmenaKonfigurace druha;
    druha.AOUT[1] = std::array<uint16_t, 3>{7, 8, 9};
    druha.SAOUT = true;
    const KonfiguraceKarty z = ZapisKonfiguraciKarty(karta, druha, Zaznam());
    EXPECT_EQ(z.Stav, VysledekKonfigurace::Zapsana);
    EXPECT_EQ(z.Zprava, kKonfiguraceZapsana);
    const KonfiguraceKarty c = CtiKonfiguraciKarty(karta, Zaznam());
    EXPECT_EQ(c.Stav, VysledekKonfigurace::Nactena);
    EXPECT_EQ(c.Hodnoty.DOUT, 0xA5);
    EXPECT_EQ(c.Hodnoty.AOUT[0], (std::array<uint16_t, 3>{100, 200, 300}));
    EXPECT_EQ(c.Hodnoty.AOUT[1], (std::array<uint16_t, 3>{7, 8, 9}));

    const KonfiguraceKarty v = VychoziKonfigurace();
    EXPECT_EQ(v.Stav, VysledekKonfigurace::Vychozi);
    EXPECT_EQ(v.Hodnoty.DOUT, 0);
    for (uint8_t r = 0; r < 3; ++r) EXPECT_NEAR(U_MFX5380K::KodAOUTNaNapeti(r, v.Hodnoty.AOUT[1][r]), 0.0, 0.003);
}

}  // namespace
