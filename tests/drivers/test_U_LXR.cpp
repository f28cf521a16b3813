// The counter cards' register sequences, recorded access by access.
#include <gtest/gtest.h>

#include "drivers/U_LXR5120ST.h"
#include "drivers/U_LXR5260ST.h"
#include "tests/drivers/ZaznamOkna.h"

using namespace zaznam;

namespace {

// Fixture for the register tests: the driver under test gets a card record whose BAR11 is the
// recording window and whose Otevrena is 1, so its register accesses land in okno's log.
// GoogleTest builds a new fixture for each test, so no log carries over between them.
class LXR : public ::testing::Test {
protected:
    void SetUp() override {
        karta.BAR11 = okno.Okno();
        karta.Otevrena = 1;
    }
    ZaznamOkna okno;
    TKarta karta;
};

// Bit 0 carries the polarity, bit 1 the filter, and bit 3 is set in every case; the mode sits in
// the upper nibble. Modes 0 to 2 go there unchanged, but from mode 3 on the nibble is one higher:
// mode 4 with filter and polarity gives 0x50 + 0x08 + 0x02 + 0x01 = 0x5B.
TEST(LXR5120Kody, ModeByteOfEveryModeFilterAndPolarity) {
    using U_LXR5120ST::NastaveniCitace;
    const struct {
        int32_t rezim, filtr, polarita;
        uint8_t bajt;
    } pripady[] = {
        {0, 0, 0, 0x08}, {1, 0, 0, 0x18}, {2, 0, 0, 0x28}, {3, 0, 0, 0x48},
        {4, 1, 1, 0x5B}, {5, 0, 1, 0x69}, {5, 1, 0, 0x6A},
    };
    for (const auto& p : pripady) {
        NastaveniCitace n;
        n.Rezim = p.rezim;
        n.Filtr = p.filtr;
        n.PolaritaR = p.polarita;
        EXPECT_EQ(U_LXR5120ST::BajtRezimu(n), p.bajt) << p.rezim;
    }
}

// CNT1 count/direction with the filter and the reset input active high, CNT2 with only
// its reset input enabled; the default state's range of all bits set goes out as
// FF FF FF; a preset of 258 as 02 01 00.
TEST_F(LXR, LXR5120StartProgramsEachCounterThenStartsTogether) {
    auto nastaveni = U_LXR5120ST::VychoziStav().Citace;
    std::array<U_LXR5120ST::NastaveniCitace, 3> n{nastaveni[0].Nastaveni, nastaveni[1].Nastaveni, nastaveni[2].Nastaveni};
    n[0].Prednastaveni = 258;
    // The first three values make mode byte 0x5B. The preset leaves as F0 DE BC, its top byte 0A
    // dropped.
    n[1] = {4, 1, 1, false, 16777215, 0x0ABCDEF0};  // only the low 24 bits of the preset
    n[2].NulovaniR = true;
    // One bit above the 24-bit range, so only 05 00 00 may reach the registers.
    n[2].Rozsah = 0x01000005;
    U_LXR5120ST::SpustCitace(karta, n);
    // The leading zero to 0x380 stops the counters before they are reprogrammed. Each counter's
    // registers lie 0x80 above the previous one's, and its block ends with its own bit in 0x384
    // (0x10, 0x20, 0x40). The last write starts all three at once: 0x07 holds the run bits and
    // 0x40 the reset enable of CNT2.
    const std::vector<Pristup> ocekavano = {
        W(0x380, 0x00), W(0x384, 0x00),
        W(0x270, 0x08), W(0x210, 0xFF), W(0x214, 0xFF), W(0x218, 0xFF),
        W(0x200, 0x02), W(0x204, 0x01), W(0x208, 0x00), W(0x384, 0x10),
        W(0x2F0, 0x5B), W(0x290, 0xFF), W(0x294, 0xFF), W(0x298, 0xFF),
        W(0x280, 0xF0), W(0x284, 0xDE), W(0x288, 0xBC), W(0x384, 0x20),
        W(0x370, 0x08), W(0x310, 0x05), W(0x314, 0x00), W(0x318, 0x00),
        W(0x300, 0x00), W(0x304, 0x00), W(0x308, 0x00), W(0x384, 0x40),
        W(0x380, 0x47),
    };
    EXPECT_EQ(okno.Log(), ocekavano);

    okno.Vymaz();
    U_LXR5120ST::ZastavCitace(karta);
    EXPECT_EQ(okno.Log(), std::vector<Pristup>{W(0x380, 0x00)});
}

TEST_F(LXR, LXR5120ReadCapturesThenReadsValuesAndStatus) {
    // Reads of 0x270 and 0x2F0 return the status although writes there set the mode. Offsets not
    // listed answer 0, which gives CNT1 the value 0 and CNT2 the status 0.
    okno.Cteni = [](uint32_t off) -> uint8_t {
        switch (off) {
            case 0x200: return 0x56;
            case 0x204: return 0x34;
            case 0x208: return 0x12;
            case 0x300: case 0x304: case 0x308: return 0xFF;
            case 0x270: return 0x05;
            case 0x2F0: return 0x0A;
            default: return 0;
        }
    };
    std::array<uint32_t, 3> hodnoty{};
    std::array<uint8_t, 3> stavy{};
    U_LXR5120ST::CtiCitace(karta, hodnoty, stavy);
    EXPECT_EQ(hodnoty, (std::array<uint32_t, 3>{0x123456, 0, 16777215}));
    EXPECT_EQ(stavy, (std::array<uint8_t, 3>{0x05, 0x0A, 0x00}));
    // One write of 0x07 captures all three counters before the first byte is read. The low byte
    // comes first, so 56 34 12 becomes 0x123456, and the statuses follow only after all nine value
    // bytes.
    const std::vector<Pristup> ocekavano = {
        W(0x384, 0x07), R(0x200, 0x56), R(0x204, 0x34), R(0x208, 0x12), R(0x280, 0), R(0x284, 0), R(0x288, 0),
        R(0x300, 0xFF), R(0x304, 0xFF), R(0x308, 0xFF), R(0x270, 0x05), R(0x2F0, 0x0A), R(0x370, 0x00),
    };
    EXPECT_EQ(okno.Log(), ocekavano);
}

// Counter n answers n in its lowest byte; CNT9 reads 01 00 00 80 (2147483649) and CNT23
// FF FF FF FF (4294967295, unsigned). The inputs come after selector 0x80.
TEST_F(LXR, LXR5260ReadSelectsEachCounterThenTheInputs) {
    // Answers depend on the last selector written to 0x220, so a counter read under the wrong
    // selector returns another counter's number. With 0x80 selected, 0x55 marks a read outside the
    // three input registers.
    okno.Cteni = [&](uint32_t off) -> uint8_t {
        const uint8_t v = okno.PosledniZapis(0x220);
        if (v == 0x80) return off == 0x200 ? 0x81 : off == 0x204 ? 0x00 : off == 0x208 ? 0xFF : 0x55;
        if (v == 9) return off == 0x200 ? 0x01 : off == 0x20C ? 0x80 : 0x00;
        if (v == 23) return 0xFF;
        return off == 0x200 ? v : 0;
    };
    std::array<uint32_t, 24> hodnoty{};
    std::array<uint8_t, 24> vstupy{};
    U_LXR5260ST::CtiCitace(karta, hodnoty, vstupy);
    EXPECT_EQ(hodnoty[9], 2147483649u);
    EXPECT_EQ(hodnoty[23], 4294967295u);
    EXPECT_EQ(hodnoty[5], 5u);
    const std::array<uint8_t, 24> ocekavaneVstupy = {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                                     1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(vstupy, ocekavaneVstupy);
    const auto log = okno.Log();
    // Each counter takes one selector write and four byte reads, 120 entries in all; the input
    // selector is then entry 120 and its three reads are entries 121 to 123.
    ASSERT_EQ(log.size(), 24u * 5 + 1 + 3);
    for (int n = 0; n < 24; ++n) {
        EXPECT_EQ(log[5 * n], W(0x220, static_cast<uint8_t>(n)));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(log[5 * n + 1 + i].offset, 0x200u + 4 * i);
    }
    EXPECT_EQ(log[120], W(0x220, 0x80));
    EXPECT_EQ(log[121].offset, 0x200u);
    EXPECT_EQ(log[123].offset, 0x208u);
}

// Three bytes of ones give 24 bits, matching the 24 counters. Writes to 0x200-0x208 start (FF) or
// stop (00) them, while 0x210-0x218 take the reset. The input read comes from the LXR5120ST driver
// and works on the same offset 0x000 here.
TEST_F(LXR, LXR5260StartStopResetAndTheOutputs) {
    U_LXR5260ST::SpustCitace(karta);
    U_LXR5260ST::NulujCitace(karta);
    U_LXR5260ST::ZastavCitace(karta);
    U_LXR5260ST::ZapisVystupy(karta, 0xA5, 0x3C);
    okno.Cteni = [](uint32_t off) -> uint8_t { return off == 0x000 ? 0x81 : off == 0x004 ? 0xA5 : 0; };
    EXPECT_EQ(U_LXR5120ST::CtiDIN(karta), 0x81);
    EXPECT_EQ(U_LXR5260ST::CtiDOUT(karta), 0xA5);
    const std::vector<Pristup> ocekavano = {
        W(0x200, 0xFF), W(0x204, 0xFF), W(0x208, 0xFF), W(0x210, 0xFF), W(0x214, 0xFF), W(0x218, 0xFF),
        W(0x200, 0x00), W(0x204, 0x00), W(0x208, 0x00), W(0x004, 0xA5), W(0x3A0, 0x3C),
        R(0x000, 0x81), R(0x004, 0xA5),
    };
    EXPECT_EQ(okno.Log(), ocekavano);
}

}  // namespace
