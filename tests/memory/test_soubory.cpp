// What the firmware and configuration operations decide before and around the card:
// the backup's name and place, the check of a firmware file, the configuration block's
// fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "drivers/Rodiny.h"
#include "memory/FirmwareFPGA.h"
#include "memory/KonfiguraceMCU.h"
#include "tests/common/Prostredi.h"

namespace fs = std::filesystem;

namespace {

// Gives a test its own folder under the system's temporary directory, emptied when the object is
// made and removed with its contents when it goes out of scope, also after a failed assertion.
class DocasnaSlozka {
public:
    DocasnaSlozka() {
        // The process number and the test name keep concurrent runs apart. current_test_info() is
        // null outside a running test, so the object has to be created inside a test body.
        cesta = fs::temp_directory_path() / ("trivalo-memory-" + std::to_string(testy::CisloProcesu()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an interrupted run could hold files that make a backup name look taken.
        fs::remove_all(cesta);
        fs::create_directories(cesta);
    }
    ~DocasnaSlozka() { fs::remove_all(cesta); }
    // The stream is a temporary and closes at the end of its statement, so the whole size is on
    // disk before the path is returned. Size 0 still creates the file.
    std::string Soubor(const std::string& jmeno, size_t velikost) const {
        const fs::path p = cesta / jmeno;
        std::ofstream(p, std::ios::binary) << std::string(velikost, 'x');
        return p.string();
    }
    fs::path cesta;
};

TEST(JmenoZalohy, DateAndTimeWithoutLeadingZerosAndTheDesignationCut) {
    // The year is taken modulo 100 and nothing is padded: 2009, 3, 5 gives 935 and 14:07:09 gives
    // 1479, while 2100 gives a single 0. Trailing blanks of the designation are dropped, and one
    // shorter than the count is used whole.
    const struct {
        const char* typove;
        size_t znaku;
        platform::DatumCas kdy;
        const char* jmeno;
    } pripady[] = {
        {"MFX-5380KN      ", ZALOHA_ZNAKU_MFX, {2009, 3, 5, 14, 7, 9}, "Zaloha_MFX-5380KN_935_1479.rbf"},
        {"MFX-5380KP      ", ZALOHA_ZNAKU_MFX, {2010, 12, 1, 9, 5, 3}, "Zaloha_MFX-5380KP_10121_953.rbf"},
        {"LXR-5120S       ", ZALOHA_ZNAKU_LXR, {2026, 1, 11, 0, 0, 0}, "Zaloha_LXR-5120S_26111_000.rbf"},
        {"LXR-5260T       ", ZALOHA_ZNAKU_LXR, {2100, 11, 30, 23, 59, 59}, "Zaloha_LXR-5260T_01130_235959.rbf"},
        {"MFX", ZALOHA_ZNAKU_MFX, {2009, 3, 5, 14, 7, 9}, "Zaloha_MFX_935_1479.rbf"},
    };
    for (const auto& p : pripady) EXPECT_EQ(JmenoZalohy(p.typove, p.znaku, p.kdy), p.jmeno);
}

// 1 November and 11 January give one name: the second backup gets a suffix and the
// first stays; a leftover incomplete backup takes its name too.
TEST(JmenoZalohy, ATakenNameGetsASuffixAndNothingIsOverwritten) {
    DocasnaSlozka slozka;
    const std::string jmeno = JmenoZalohy("MFX-5380KN", 10, {2026, 1, 11, 1, 1, 5});
    EXPECT_EQ(jmeno, JmenoZalohy("MFX-5380KN", 10, {2026, 11, 1, 1, 1, 5}));
    const fs::path d = slozka.cesta;
    EXPECT_EQ(CestaZalohy(d.string(), jmeno), (d / jmeno).string());
    slozka.Soubor(jmeno, 10);
    EXPECT_EQ(CestaZalohy(d.string(), jmeno), (d / "Zaloha_MFX-5380KN_26111_115_2.rbf").string());
    // Only the incomplete file exists for suffix 2, yet the next free name is 3.
    slozka.Soubor("Zaloha_MFX-5380KN_26111_115_2.rbf.neuplna", 10);
    EXPECT_EQ(CestaZalohy(d.string(), jmeno), (d / "Zaloha_MFX-5380KN_26111_115_3.rbf").string());
    EXPECT_EQ(SlozkaSouboru((d / "fw.rbf").string()), d.string());
    // A bare file name has no folder part, so the current folder stands in for it.
    EXPECT_EQ(SlozkaSouboru("fw.rbf"), ".");
}

TEST(OverSouborFirmware, SizeAndKindAreCheckedBeforeTheCard) {
    DocasnaSlozka slozka;
    // The size limit is inclusive: 393216 bytes pass and 393217 do not.
    const struct {
        std::string soubor;
        bool ok;
        std::string zprava;
    } pripady[] = {
        {slozka.Soubor("jeden.rbf", 1), true, ""},
        {slozka.Soubor("plny.rbf", 393216), true, ""},
        {slozka.Soubor("velky.rbf", 393217), false, " je větší než obraz FPGA (nejvýše 393216 bajtů)"},
        {slozka.Soubor("prazdny.rbf", 0), false, " je prázdný"},
        {(slozka.cesta / "chybi.rbf").string(), false, " nenalezen"},
        {slozka.cesta.string(), false, " není soubor s firmware FPGA"},
    };
    for (const auto& p : pripady) {
        // The preset text shows that success leaves the caller's message untouched.
        std::string zprava = "puvodni";
        EXPECT_EQ(OverSouborFirmware(p.soubor, zprava), p.ok) << p.soubor;
        EXPECT_EQ(zprava, p.ok ? "puvodni" : "Soubor " + p.soubor + p.zprava);
    }
}

TEST(BlokKonfigurace, FieldsAtTheirOffsetsLowByteFirstTheRestKept) {
    BlokKonfigurace blok;
    // Any 256 consecutive bytes differ from one another, so a read from a wrong offset shows.
    for (size_t i = 0; i < blok.size(); ++i) blok[i] = static_cast<uint8_t>(i ^ 0x5A);
    const BlokKonfigurace puvodni = blok;

    PocatecniStav stav = CtiPocatecniStav(blok);
    EXPECT_EQ(stav.DOUT, 144 ^ 0x5A);
    EXPECT_EQ(stav.AOUT[0][0], ((129 ^ 0x5A) << 8) | (128 ^ 0x5A));
    // Each AOUT row takes 8 bytes from 128, the last 2 unused: 128 + 1*8 + 2*2 = 140, low byte
    // 0xD6, high byte 0xD7, value 0xD7D6.
    EXPECT_EQ(stav.AOUT[1][2], ((141 ^ 0x5A) << 8) | (140 ^ 0x5A));

    stav.DOUT = 0x08;
    // The twelve bytes all differ, so swapped bytes or channels would show.
    stav.AOUT = {{{0x0102, 0x0304, 0x0506}, {0x0708, 0x090A, 0x0B0C}}};
    BlokKonfigurace jenDout = puvodni;
    VlozPocatecniStav(jenDout, stav, false);
    VlozPocatecniStav(blok, stav, true);
    const std::pair<size_t, uint8_t> zmeny[] = {
        {128, 0x02}, {129, 0x01}, {130, 0x04}, {131, 0x03}, {132, 0x06}, {133, 0x05}, {136, 0x08},
        {137, 0x07}, {138, 0x0A}, {139, 0x09}, {140, 0x0C}, {141, 0x0B}, {144, 0x08},
    };
    BlokKonfigurace ocekavano = puvodni;
    for (const auto& [o, b] : zmeny) ocekavano[o] = b;
    EXPECT_EQ(blok, ocekavano);  // 134, 135, 142, 143 and the rest as read
    // With false only byte 144 may change, although stav also carries new AOUT values.
    BlokKonfigurace ocekavanoDout = puvodni;
    ocekavanoDout[144] = 0x08;
    EXPECT_EQ(jenDout, ocekavanoDout);
}

}  // namespace
