// The firmware and configuration operations on a card opened from the in-process
// simulator, with the program's ticks and sleeps and the simulator on one virtual
// clock: block cutting and numbering, the running counts, every failure message, what
// the card and the files hold afterwards, and the outputs the card comes up with.
#include <gtest/gtest.h>


#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "access/U_Kx.h"
#include "drivers/Identifikace.h"
#include "drivers/U_MFX5380K.h"
#include "link/VRP.h"
#include "memory/FirmwareFPGA.h"
#include "memory/KonfiguraceMCU.h"
#include "platform/Cas.h"
#include "platform/Pumpa.h"
#include "platform/VirtualniCas.h"
#include "sim/Hodiny.h"
#include "sim/Mikropocitac.h"
#include "sim/ModelyMostu.h"
#include "sim/ObrazFpga.h"
#include "sim/Simulator.h"
#include "tests/common/Prostredi.h"
#include "tests/sim/KartaNaSimulatoru.h"
#include "memory/Texty.h"

namespace fs = std::filesystem;

namespace {

using Blok = std::array<uint8_t, 256>;

class Operace : public ::testing::Test {
protected:
    void SetUp() override {
        slozka = fs::temp_directory_path() /
                 ("trivalo-operace-" + std::to_string(testy::CisloProcesu()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(slozka);
        fs::create_directories(slozka);
        platform::NastavPumpu([this] { ++pumpa; });
    }
    void TearDown() override {
        simtest::ZavriAUklid(karta);
        platform::NastavPumpu({});
        fs::remove_all(slozka);
    }

    // One card (MFX-5380KP by default) with the given microcontroller keys, opened as
    // the program opens it, on a fresh virtual clock.
    void Otevri(const std::string& mcu = "{}", uint32_t model = 578) {
        cas = std::make_unique<platform::VirtualniCas>();
        hodiny = std::make_unique<sim::VirtualniHodiny>(*cas);
        platform::NastavZdrojCasu(cas.get());
        sim::NastavHodiny(hodiny.get());
        const std::string json = R"({"cards": [{"model": )" + std::to_string(model) +
                                 R"(, "uartClock": 921600000, "aoutRanges": [1, 2], "mcu": )" + mcu + "}]}";
        ASSERT_EQ(sim::NahrajText(json), "");
        std::string z;
        ASSERT_TRUE(NactiUdajeKarty(0, &sim::KnihovnaVProcesu(), karta, z)) << z;
        ASSERT_TRUE(OtevriKartu(karta, z)) << z;
    }

    template <class F>
    auto SMcu(F f) {
        return sim::Karta(0)->SModelem(sim::Okno::BAR05, [&](sim::ModelOkna& m) { return f(*sim::MikropocitacUartu(m)); });
    }
    Blok BlokKarty(uint16_t cislo) {
        return SMcu([&](const sim::Mikropocitac& m) { return m.Blok(cislo); });
    }
    uint64_t Pozadavky() {
        return SMcu([](const sim::Mikropocitac& m) { return m.PrijateRamce(); });
    }

    std::string Soubor(const std::string& jmeno, const std::vector<uint8_t>& data) {
        const fs::path p = slozka / jmeno;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                 static_cast<std::streamsize>(data.size()));
        return p.string();
    }
    platform::Panel0 Zaznam() {
        return [this](const std::string& t) { texty.push_back(t); };
    }

    std::unique_ptr<platform::VirtualniCas> cas;
    std::unique_ptr<sim::VirtualniHodiny> hodiny;
    TKarta karta;
    fs::path slozka;
    std::vector<std::string> texty;
    int pumpa = 0;
};

std::vector<uint8_t> Vzor(size_t delka, uint8_t semeno) {
    std::vector<uint8_t> v(delka);
    for (size_t i = 0; i < delka; ++i) v[i] = static_cast<uint8_t>(i * 31 + semeno + (i >> 8));
    return v;
}

std::vector<uint8_t> Obsah(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST_F(Operace, BackupStoresTheWholeImageCountingDownFrom1536) {
    Otevri();
    const std::string cesta = (slozka / "zaloha.rbf").string();
    std::string zprava = "beze změny";
    ASSERT_TRUE(ZalohujFirmware(karta, Zaznam(), cesta, zprava));
    EXPECT_EQ(zprava, "beze změny");
    const std::vector<uint8_t> data = Obsah(cesta);
    ASSERT_EQ(data.size(), 393216u);
    for (uint16_t b = 0; b < 1536; b += 97) {
        const Blok blok = BlokKarty(static_cast<uint16_t>(512 + b));
        ASSERT_TRUE(std::equal(blok.begin(), blok.end(), data.begin() + b * 256)) << b;
    }
    ASSERT_EQ(texty.size(), 1536u);
    for (size_t i = 0; i < texty.size(); ++i) {
        ASSERT_EQ(texty[i], kFazeZalohyFirmware + cesta + " (" + std::to_string(1536 - i) + ")");
    }
    EXPECT_EQ(pumpa, 1536);
    EXPECT_FALSE(fs::exists(cesta + ".neuplna"));
    // The backup boots the FPGA of a card it is written back to.
    EXPECT_TRUE(sim::BootujFpga(data).nabehlo);
}

// 1000 bytes: four blocks from 512, the last with 232 bytes of the file and 24 zeros;
// block 516 and beyond keep the old image.
TEST_F(Operace, WriteCutsTheFileIntoBlocksAndFillsTheLastWithZeros) {
    Otevri();
    const std::vector<uint8_t> data = Vzor(1000, 5);
    const Blok za = BlokKarty(516);
    std::string zprava;
    uint32_t zapsano = 0;
    ASSERT_TRUE(ZapisFirmware(karta, Zaznam(), Soubor("fw.rbf", data), zprava, &zapsano)) << zprava;
    EXPECT_EQ(zapsano, 4u);
    for (uint16_t b = 0; b < 4; ++b) {
        const Blok blok = BlokKarty(static_cast<uint16_t>(512 + b));
        const size_t n = b < 3 ? 256 : 232;
        EXPECT_TRUE(std::equal(blok.begin(), blok.begin() + n, data.begin() + b * 256)) << b;
        EXPECT_TRUE(std::all_of(blok.begin() + n, blok.end(), [](uint8_t x) { return x == 0; })) << b;
    }
    EXPECT_EQ(BlokKarty(516), za);
    EXPECT_EQ(texty, (std::vector<std::string>{"Probíhá zápis firmware (4)", "Probíhá zápis firmware (3)",
                                               "Probíhá zápis firmware (2)", "Probíhá zápis firmware (1)"}));
    EXPECT_EQ(pumpa, 4);
}

// A block not accepted (status 01) ends the write with its message; the blocks before
// it are on the card, it and the rest are not.
TEST_F(Operace, BlockNotAcceptedEndsTheWriteWithAVerificationError) {
    constexpr uint32_t kBloku = 6;
    for (const uint32_t k : {0u, 3u, kBloku - 1}) {
        SCOPED_TRACE(k);
        Otevri(R"({"fault": {"kind": "writeStatus", "status": 1, "blocks": [)" + std::to_string(512 + k) + "]}}");
        const std::vector<uint8_t> data = Vzor(kBloku * 256, static_cast<uint8_t>(k));
        std::vector<Blok> pred;
        for (uint16_t b = 0; b < kBloku; ++b) pred.push_back(BlokKarty(static_cast<uint16_t>(512 + b)));
        std::string zprava;
        uint32_t zapsano = 0;
        EXPECT_FALSE(ZapisFirmware(karta, {}, Soubor("fw" + std::to_string(k) + ".rbf", data), zprava, &zapsano));
        EXPECT_EQ(zprava, "Chyba verifikace firmware");
        EXPECT_EQ(zapsano, k + 1);
        for (uint16_t b = 0; b < kBloku; ++b) {
            const Blok blok = BlokKarty(static_cast<uint16_t>(512 + b));
            if (b < k) {
                EXPECT_TRUE(std::equal(blok.begin(), blok.end(), data.begin() + b * 256)) << b;
            } else {
                EXPECT_EQ(blok, pred[b]) << b;
            }
        }
        std::string z;
        EXPECT_TRUE(ZavriKartu(karta, z));
        sim::Obnov();
    }
}

// A silent microcontroller: the backup leaves no file that looks like one and writes
// nothing; the write fails on its first block; the reboot reports its own error.
TEST_F(Operace, SilentMicrocontroller) {
    Otevri(R"({"fault": {"kind": "silent"}})");
    const std::string cesta = (slozka / "zaloha.rbf").string();
    const Blok pred = BlokKarty(512);
    std::string zprava;
    EXPECT_FALSE(ZalohujFirmware(karta, Zaznam(), cesta, zprava));
    EXPECT_EQ(zprava, "Chyba čtení firmware");
    EXPECT_TRUE(fs::is_empty(slozka));
    EXPECT_EQ(Pozadavky(), 3u);  // three attempts at block 512, nothing more
    EXPECT_EQ(texty.size(), 1u);

    uint32_t zapsano = 0;
    zprava.clear();
    EXPECT_FALSE(ZapisFirmware(karta, {}, Soubor("fw.rbf", Vzor(700, 1)), zprava, &zapsano));
    EXPECT_EQ(zprava, "Chyba zápisu firmware");
    EXPECT_EQ(zapsano, 1u);
    EXPECT_EQ(BlokKarty(512), pred);

    texty.clear();
    zprava.clear();
    EXPECT_FALSE(RebootFPGA(karta, Zaznam(), zprava));
    EXPECT_EQ(zprava, "Chyba reboot FPGA");
    EXPECT_EQ(texty, std::vector<std::string>{kProbihaRebootFPGA});
}

// Block 1000 goes unanswered: the backup stops there and leaves neither the file nor its
// incomplete data behind.
TEST_F(Operace, BackupFailingMidwayLeavesNoFile) {
    Otevri(R"({"fault": {"kind": "silent", "blocks": [1000]}})");
    const std::string cesta = (slozka / "zaloha.rbf").string();
    std::string zprava;
    EXPECT_FALSE(ZalohujFirmware(karta, Zaznam(), cesta, zprava));
    EXPECT_EQ(zprava, "Chyba čtení firmware");
    EXPECT_EQ(Pozadavky(), 1000u - 512u + 3u);
    EXPECT_EQ(texty.back(), kFazeZalohyFirmware + cesta + " (" + std::to_string(2048 - 1000) + ")");
    EXPECT_TRUE(fs::is_empty(slozka));
}

// A block-read reply garbled once or twice (a digit that is still a hex digit, or a
// wrong checksum pair) is asked for again: the backup equals the card's image. Garbled
// the same way in every attempt after the card's earlier replies have added up, it
// fails the backup and leaves no file. A card that sums every reply by another rule
// keeps working: each block is taken when two attempts agree, and panel 0 says so once.
TEST_F(Operace, GarbledBlockReplyNeverReachesTheBackup) {
    const std::string cislice = R"("kind": "notHex", "position": 100, "character": "5", "blocks": [700])";
    const struct {
        std::string mcu;
        bool uspech;
        uint64_t pozadavku;
        bool oznameni;
    } pripady[] = {
        {"{\"fault\": {" + cislice + R"(, "first": 1}})", true, 1536 + 1, false},
        {R"({"fault": {"kind": "wrongChecksum", "blocks": [700], "first": 2}})", true, 1536 + 2, false},
        {"{\"fault\": {" + cislice + "}}", false, 700 - 512 + 3, false},
        {R"({"fault": {"kind": "wrongChecksum", "rule": "sum", "commands": [10]}})", true, 0, true},
    };
    // Under the plain sum a reply adds up by chance when the sum of its bytes is 0 or
    // 128: such a block is taken at the first attempt, every other one at the second.
    const auto poSoucetu = [this] {
        uint64_t n = 0;
        for (uint16_t b = 512; b < 2048; ++b) {
            const Blok blok = BlokKarty(b);
            uint8_t soucet = static_cast<uint8_t>(0x0A + (b & 0xFF) + (b >> 8));
            for (uint8_t x : blok) soucet = static_cast<uint8_t>(soucet + x);
            n += (soucet & 0x7F) == 0 ? 1 : 2;
        }
        return n;
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.mcu);
        simtest::ZavriAUklid(karta);
        karta = TKarta{};  // a card of its own, whose replies have shown nothing yet
        Otevri(p.mcu);
        texty.clear();
        const std::string cesta = (slozka / "zaloha.rbf").string();
        std::string zprava;
        EXPECT_EQ(ZalohujFirmware(karta, Zaznam(), cesta, zprava), p.uspech);
        EXPECT_EQ(Pozadavky(), p.pozadavku != 0 ? p.pozadavku : poSoucetu());
        const auto oznameni = std::count(texty.begin(), texty.end(), VRP_OZNAMENI_SOUCTU);
        EXPECT_EQ(oznameni, p.oznameni ? 1 : 0);
        if (!p.uspech) {
            EXPECT_EQ(zprava, "Chyba čtení firmware");
            EXPECT_TRUE(fs::is_empty(slozka));
            continue;
        }
        if (p.oznameni) {
            ASSERT_GE(texty.size(), 2u);
            EXPECT_EQ(texty[1], VRP_OZNAMENI_SOUCTU);  // after the first block's progress
        }
        std::vector<uint8_t> obraz;
        for (uint16_t b = 512; b < 2048; ++b) {
            const Blok blok = BlokKarty(b);
            obraz.insert(obraz.end(), blok.begin(), blok.end());
        }
        EXPECT_TRUE(Obsah(cesta) == obraz);
        fs::remove(cesta);
    }
}

// The configuration block read takes a garbled reply no more than the backup does.
TEST_F(Operace, GarbledConfigurationReplyIsAskedForAgain) {
    Otevri(R"({"fault": {"kind": "notHex", "position": 300, "character": "0", "blocks": [256], "first": 1}})");
    BlokKonfigurace blok{};
    std::string zprava;
    ASSERT_TRUE(CtiKonfiguraci(karta, MFX_CFG_BLOCK, blok, zprava)) << zprava;
    EXPECT_EQ(blok, BlokKarty(256));
    EXPECT_EQ(Pozadavky(), 2u);
}

// Faults as a list, each with its own filter: the reboot unanswered and block 513
// refused once; everything else works.
TEST_F(Operace, SeveralFaultsEachWithItsOwnFilter) {
    Otevri(R"({"fault": [{"kind": "silent", "commands": [2]},
                         {"kind": "writeStatus", "status": 1, "blocks": [513], "first": 1}]})");
    const std::string soubor = Soubor("fw.rbf", Vzor(600, 3));
    std::string zprava;
    uint32_t zapsano = 0;
    EXPECT_FALSE(ZapisFirmware(karta, {}, soubor, zprava, &zapsano));
    EXPECT_EQ(zprava, "Chyba verifikace firmware");
    EXPECT_EQ(zapsano, 2u);
    EXPECT_TRUE(ZapisFirmware(karta, {}, soubor, zprava, &zapsano)) << zprava;
    EXPECT_EQ(zapsano, 3u);
    EXPECT_FALSE(RebootFPGA(karta, {}, zprava));
    EXPECT_EQ(zprava, "Chyba reboot FPGA");
}

// Only the reboot is unanswered: the block operations work, the reboot fails.
TEST_F(Operace, RebootWithoutReply) {
    Otevri(R"({"fault": {"kind": "silent", "commands": [2]}})");
    std::string zprava;
    EXPECT_TRUE(ZapisFirmware(karta, {}, Soubor("fw.rbf", Vzor(300, 2)), zprava)) << zprava;
    EXPECT_FALSE(RebootFPGA(karta, {}, zprava));
    EXPECT_EQ(zprava, "Chyba reboot FPGA");
}

// A bootable image written and the FPGA rebooted: the identification reports the new
// firmware text; a broken one leaves the FPGA down.
TEST_F(Operace, TheNewImageRunsAfterTheReboot) {
    const struct {
        bool rozbity;
        const char* firmware;
        const char* stav;
    } pripady[] = {{false, "FPGA 2.00       ", "1"}, {true, "boot error", "0"}};
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.rozbity);
        Otevri();
        std::vector<uint8_t> obraz = sim::SestavObrazFpga("FPGA 2.00", 3000);
        if (p.rozbity) obraz.back() ^= 0xFF;
        std::string zprava;
        ASSERT_TRUE(ZapisFirmware(karta, {}, Soubor("fw.rbf", obraz), zprava)) << zprava;
        ASSERT_TRUE(RebootFPGA(karta, Zaznam(), zprava));
        ASSERT_TRUE(IdentifikujKartu(karta, zprava)) << zprava;
        EXPECT_EQ(karta.FirmwareFPGA, p.firmware);
        EXPECT_EQ(karta.StavFPGA, p.stav);
        EXPECT_EQ(texty.back(), "Reboot FPGA proveden");
        EXPECT_TRUE(ZavriKartu(karta, zprava));
        sim::Obnov();
    }
}

TEST_F(Operace, ConfigurationBlockMessages) {
    const struct {
        const char* mcu;
        bool cteni;
        const char* zpravaCteni;
        bool zapis;
        const char* zpravaZapisu;
    } pripady[] = {
        {"{}", true, "Ok", true, "Ok"},
        {R"({"fault": {"kind": "silent"}})", false, kChybaCteniEEPROM, false, kChybaZapisuEEPROM},
        {R"({"fault": {"kind": "writeStatus", "status": 1}})", true, "Ok", false, "Chyba verifikace EEPROM"},
        {R"({"fault": {"kind": "short", "commands": [10]}})", false, kChybaCteniEEPROM, true, "Ok"},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.mcu);
        Otevri(p.mcu);
        BlokKonfigurace blok{};
        blok[7] = 0x77;
        std::string zprava;
        EXPECT_EQ(CtiKonfiguraci(karta, MFX_CFG_BLOCK, blok, zprava), p.cteni);
        EXPECT_EQ(zprava, p.zpravaCteni);
        if (p.cteni) {
            EXPECT_EQ(blok, BlokKarty(256));
        } else {
            EXPECT_EQ(blok[7], 0x77);  // unchanged
        }
        BlokKonfigurace novy = BlokKarty(256);
        novy[MFX_CFG_DOUT_OFFSET] = 0x3C;
        EXPECT_EQ(ZapisKonfiguraci(karta, MFX_CFG_BLOCK, novy, zprava), p.zapis);
        EXPECT_EQ(zprava, p.zpravaZapisu);
        EXPECT_EQ(BlokKarty(256)[MFX_CFG_DOUT_OFFSET], p.zapis ? 0x3C : 0x00);
        std::string z;
        EXPECT_TRUE(ZavriKartu(karta, z));
        sim::Obnov();
    }
}

// The card comes up with the block's DOUT byte and, for each analog output, the code of
// the range its jumper selects (AOUT0 ±5V, AOUT1 0÷10V here); a card that is not
// restarted keeps its outputs.
TEST_F(Operace, OutputsComeUpFromTheConfigurationBlockAfterAReboot) {
    Otevri();
    EXPECT_EQ(U_MFX5380K::CtiDOUT(karta), 0x00);
    BlokKonfigurace blok{};
    std::string zprava;
    ASSERT_TRUE(CtiKonfiguraci(karta, MFX_CFG_BLOCK, blok, zprava));
    PocatecniStav stav;
    stav.DOUT = 0xA5;
    stav.AOUT = {{{1000, 2000, 3000}, {4000, 5000, 6000}}};
    VlozPocatecniStav(blok, stav, true);
    ASSERT_TRUE(ZapisKonfiguraci(karta, MFX_CFG_BLOCK, blok, zprava));
    EXPECT_EQ(U_MFX5380K::CtiDOUT(karta), 0x00);
    ASSERT_TRUE(RebootFPGA(karta, {}, zprava));
    EXPECT_EQ(U_MFX5380K::CtiDOUT(karta), 0xA5);
    EXPECT_EQ(U_MFX5380K::CtiAOUT(karta), (std::array<uint16_t, 2>{2000, 6000}));

    // A broken image: the FPGA does not come up and drives nothing.
    std::vector<uint8_t> obraz = sim::SestavObrazFpga("X", 100);
    obraz[30] ^= 1;
    ASSERT_TRUE(ZapisFirmware(karta, {}, Soubor("x.rbf", obraz), zprava));
    ASSERT_TRUE(RebootFPGA(karta, {}, zprava));
    EXPECT_EQ(U_MFX5380K::CtiDOUT(karta), 0x00);
    EXPECT_EQ(U_MFX5380K::CtiAOUT(karta), (std::array<uint16_t, 2>{0x8000, 0}));
}

}  // namespace
