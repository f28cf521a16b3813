#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sim/Eeprom.h"
#include "SimApi.h"
#include "tests/common/Prostredi.h"

namespace {

using simtest::Api;

using simtest::DocasnyAdresar;

std::string Konfigurace(const std::filesystem::path& adresar) {
    return R"({"stateDir": ")" + adresar.generic_string() + R"(", "cards": [{"model": 770, "serialNumber": "SIM-42"}, {"model": 772}]})";
}

// Walks the default image as a reader of the bridge EEPROM format does: header 0x96xx,
// the chains of the zones named by bits 4, 3, 2 (two chains) and 1, then words up to a
// 0x0000, after which the configuration program's entries begin.
TEST(Eeprom, DefaultImageLeadsAReaderOfTheFormatToZone5Entries) {
    const auto o = sim::EepromMostu::VychoziObraz();
    ASSERT_EQ(o[0] >> 8, 0x96);
    ASSERT_TRUE(o[0] & 0x01);
    uint32_t a = 1;
    auto retez = [&] {
        while (a < 64 && (o[a++] & 0x8000)) {
        }
    };
    if (o[0] & 0x10) retez();
    if (o[0] & 0x08) retez();
    if (o[0] & 0x04) {
        retez();
        retez();
    }
    if (o[0] & 0x02) retez();
    while (a < 64 && o[a++] != 0x0000) {
    }
    ASSERT_EQ(a, sim::EepromMostu::VYCHOZI_ZONE5);
    ASSERT_LE(a, 47u);  // room for the 17-word entry list the configuration program writes
    // Entries: 0x89 key words, value words with bits 14-8 clear, ending with 0x0000;
    // power-up outputs of ports 0-5, direction and pull-up.
    std::map<uint8_t, uint8_t> hodnoty;
    while (o[a] != 0x0000) {
        ASSERT_LT(a + 1, 64u);
        EXPECT_EQ(o[a] >> 8, 0x89) << a;
        EXPECT_EQ(o[a + 1] & 0x7F00, 0) << a;
        hodnoty[o[a] & 0xFF] = o[a + 1] & 0xFF;
        a += 2;
    }
    EXPECT_EQ(hodnoty, (std::map<uint8_t, uint8_t>{
                           {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {0x20, 0x00}, {0x21, 0x80}}));
}

TEST(Eeprom, ReadWriteAndAddressRange) {
    simtest::Nahraj(R"({"cards": [{"model": 772}]})");
    Api api;
    ASSERT_EQ(api.Open(0, 1), 0u);
    uint16_t w = 0;
    EXPECT_EQ(api.EEPROM_RD(0, 0, &w), 0u);
    EXPECT_EQ(w, sim::EepromMostu::VychoziObraz()[0]);
    EXPECT_EQ(api.EEPROM_WR(0, 63, 0x1234), 0u);
    EXPECT_EQ(api.EEPROM_RD(0, 63, &w), 0u);
    EXPECT_EQ(w, 0x1234);
    w = 0xAAAA;
    EXPECT_EQ(api.EEPROM_RD(0, 64, &w), sim::KOD_NEPLATNA_ADRESA);
    EXPECT_EQ(w, 0xAAAA);
    EXPECT_EQ(api.EEPROM_WR(0, 64, 1), sim::KOD_NEPLATNA_ADRESA);
    EXPECT_EQ(api.EEPROM_RD(0, 0, nullptr), sim::KOD_NEPLATNY_PARAMETR);
}

TEST(Eeprom, ConfiguredImageAndFailingWords) {
    simtest::Nahraj(R"({"cards": [{"model": 770, "eeprom": {
        "image": ["0x9601", "0x0000"], "failRead": [5], "failWrite": [6], "failCode": 77}}]})");
    Api api;
    ASSERT_EQ(api.Open(0, 1), 0u);
    uint16_t w = 0;
    EXPECT_EQ(api.EEPROM_RD(0, 0, &w), 0u);
    EXPECT_EQ(w, 0x9601);
    EXPECT_EQ(api.EEPROM_RD(0, 2, &w), 0u);
    EXPECT_EQ(w, 0xFFFF);  // beyond the given image: erased
    EXPECT_EQ(api.EEPROM_RD(0, 5, &w), 77u);
    EXPECT_EQ(api.EEPROM_WR(0, 5, 1), 0u);
    EXPECT_EQ(api.EEPROM_WR(0, 6, 1), 77u);
    EXPECT_EQ(api.EEPROM_RD(0, 6, &w), 0u);
    EXPECT_EQ(w, 0xFFFF);  // the failed write changed nothing
}

TEST(Eeprom, WrittenWordsSurviveARestartInTheStateDirectory) {
    DocasnyAdresar d;
    const auto adresar = d.cesta / "stav";  // created on the first write
    simtest::Nahraj(Konfigurace(adresar));
    Api api;
    ASSERT_EQ(api.Open(0, 1), 0u);
    ASSERT_EQ(api.Open(1, 1), 0u);
    EXPECT_EQ(api.EEPROM_WR(0, 20, 0xBEEF), 0u);
    EXPECT_EQ(api.EEPROM_WR(1, 20, 0x0101), 0u);
    EXPECT_TRUE(std::filesystem::exists(adresar / "SIM-42.eeprom"));
    EXPECT_TRUE(std::filesystem::exists(adresar / "SIM-000002.eeprom"));
    EXPECT_FALSE(std::filesystem::exists(adresar / "SIM-42.eeprom.tmp"));

    simtest::Nahraj(Konfigurace(adresar));  // a new run
    ASSERT_EQ(api.Open(0, 1), 0u);
    ASSERT_EQ(api.Open(1, 1), 0u);
    uint16_t w = 0;
    EXPECT_EQ(api.EEPROM_RD(0, 20, &w), 0u);
    EXPECT_EQ(w, 0xBEEF);
    EXPECT_EQ(api.EEPROM_RD(1, 20, &w), 0u);
    EXPECT_EQ(w, 0x0101);
    EXPECT_EQ(api.EEPROM_RD(0, 0, &w), 0u);
    EXPECT_EQ(w, sim::EepromMostu::VychoziObraz()[0]);
}

// A state file with Windows line ends (written in text mode, or edited in Notepad) is
// read like one with "\n".
TEST(Eeprom, StateFileWithWindowsLineEndsIsRead) {
    DocasnyAdresar d;
    std::string obsah = "zorva_ox952 simulator EEPROM, 64 words\r\n";
    for (int i = 0; i < 64; ++i) obsah += (i == 5 ? "abcd" : "0000") + std::string(i % 8 == 7 ? "\r\n" : " ");
    std::ofstream(d.cesta / "SIM-42.eeprom", std::ios::binary) << obsah;
    ASSERT_EQ(sim::NahrajText(Konfigurace(d.cesta)), "");
    Api api;
    ASSERT_EQ(api.Open(0, 1), 0u);
    uint16_t slovo = 0;
    EXPECT_EQ(api.EEPROM_RD(0, 5, &slovo), 0u);
    EXPECT_EQ(slovo, 0xABCD);
    api.Close(0);
}

TEST(Eeprom, BrokenStateFileFailsTheConfigurationNamingTheFile) {
    DocasnyAdresar d;
    std::ofstream(d.cesta / "SIM-42.eeprom") << "zorva_ox952 simulator EEPROM, 64 words\n9601 0000 XYZ\n";
    testing::internal::CaptureStderr();
    const std::string chyba = sim::NahrajText(Konfigurace(d.cesta));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(chyba.find((d.cesta / "SIM-42.eeprom").generic_string() + ": word 2 is not 4 hexadecimal digits"),
              std::string::npos)
        << chyba;
    EXPECT_EQ(err, chyba + "\n");
    uint32_t n = 0;
    EXPECT_EQ(Api().CardsInSystem(&n), sim::KOD_KONFIGURACE);
}

TEST(Eeprom, AWordThatCannotBeSavedIsReportedAndNotKept) {
    DocasnyAdresar d;
    std::ofstream(d.cesta / "soubor") << "not a directory";
    const auto adresar = d.cesta / "soubor" / "stav";  // cannot be created, not even by root
    simtest::Nahraj(Konfigurace(adresar));
    Api api;
    ASSERT_EQ(api.Open(0, 1), 0u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(api.EEPROM_WR(0, 20, 0xBEEF), sim::KOD_ULOZENI);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("SIM-42.eeprom"), std::string::npos);
    uint16_t w = 0;
    EXPECT_EQ(api.EEPROM_RD(0, 20, &w), 0u);
    EXPECT_EQ(w, sim::EepromMostu::VychoziObraz()[20]);
}

}  // namespace
