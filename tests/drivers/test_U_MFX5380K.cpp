/*
 * Checks the multifunction card's driver in two ways: by the exact register traffic it produces
 * and by the results of its pure conversions. Tests on the fixture let the driver work on a
 * recording window, answer its reads through a Cteni handler, and mostly compare the whole log, so
 * a missing, extra or reordered access fails. The remaining tests need no card: they feed codes,
 * volts or a raw sample block straight to the conversion functions. The message pump is global
 * state shared by the tests, so it has to be put back after each one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "drivers/U_MFX5380K.h"
#include "platform/Pumpa.h"
#include "tests/drivers/ZaznamOkna.h"

using namespace zaznam;
using namespace U_MFX5380K;

namespace {

// Fixture that joins a card record to a recording window and marks the card open; CtiBlokAIN gives
// up its wait once Otevrena drops to 0.
class MFX : public ::testing::Test {
protected:
    void SetUp() override {
        karta.BAR11 = okno.Okno();
        karta.Otevrena = 1;
    }
    // The pump lambdas capture the fixture and locals of the test by reference. Left installed,
    // they would refer to destroyed objects when a later test pumps.
    void TearDown() override { platform::NastavPumpu({}); }

    ZaznamOkna okno;
    TKarta karta;
};

TEST_F(MFX, NastavAINLoadsTheScanTableWithEachChannelsGain) {
    TStavMF stav;
    // No gain equals its channel's index, so a driver that loaded the index, or the gains in
    // reverse, would not match the expected log.
    const int32_t zesileni[8] = {5, 4, 3, 2, 1, 0, 0, 2};
    for (int k = 0; k < 8; ++k) stav.AIN[k].Zesileni = zesileni[k];
    std::string z;
    EXPECT_TRUE(NastavAIN(karta, stav, z));
    EXPECT_EQ(z, "Ok");
    EXPECT_EQ(okno.Log(), OcekavanyNastavAIN(zesileni));
}

TEST_F(MFX, SpustCitaceProgramsBothCountersInOrder) {
    std::array<CitacMF, 2> c{};
    // Mode 4 with filter and polarity gives mode byte 0x5B. All bytes of the two 32-bit numbers
    // differ, so a swapped byte or a mix-up of range and preset shows in the log.
    c[0] = {0, 0, /*rezim*/ 4, /*filtr*/ 1, /*polarita*/ 1, /*reset*/ 1, 0x12345678, 0xA1B2C3D4};
    c[1] = {0, 0, /*rezim*/ 2, 0, 0, 0, 0xFFFFFFFF, 0x01020304};
    SpustCitace(karta, c);
    // Both counters are stopped first. Register 0x320 picks the bank: in bank 0 the offsets from
    // 0x210 take the mode byte and three zeros, in bank 1 the same offsets take the range, low
    // byte first (78 56 34 12). The preset goes to 0x200 and up, followed by the counter's bit in
    // 0x308. Only when both are ready does 0x300 receive the reset enables and 0x304 the run bits
    // of both.
    const std::vector<Pristup> ocekavano = {
        W(0x300, 0x00), W(0x304, 0x00),
        W(0x320, 0x00), W(0x210, 0x5B), W(0x214, 0x00), W(0x218, 0x00), W(0x21C, 0x00),
        W(0x320, 0x01), W(0x210, 0x78), W(0x214, 0x56), W(0x218, 0x34), W(0x21C, 0x12),
        W(0x200, 0xD4), W(0x204, 0xC3), W(0x208, 0xB2), W(0x20C, 0xA1),
        W(0x308, 0x01), W(0x30C, 0x00),
        W(0x320, 0x00), W(0x230, 0x28), W(0x234, 0x00), W(0x238, 0x00), W(0x23C, 0x00),
        W(0x320, 0x01), W(0x230, 0xFF), W(0x234, 0xFF), W(0x238, 0xFF), W(0x23C, 0xFF),
        W(0x220, 0x04), W(0x224, 0x03), W(0x228, 0x02), W(0x22C, 0x01),
        W(0x308, 0x02), W(0x30C, 0x00),
        W(0x300, 0x01), W(0x304, 0x03),
    };
    EXPECT_EQ(okno.Log(), ocekavano);

    // Reset enable of CNT1 alone, and the stop.
    okno.Vymaz();
    c[0].ResetPovolen = 0;
    c[1].ResetPovolen = 1;
    SpustCitace(karta, c);
    const auto log = okno.Log();
    ASSERT_GE(log.size(), 2u);
    // The reset enables are the last write but one, because the start in 0x304 must come after
    // them. CNT1 owns bit 1, hence 0x02.
    EXPECT_EQ(log[log.size() - 2], W(0x300, 0x02));
    okno.Vymaz();
    ZastavCitace(karta);
    EXPECT_EQ(okno.Log(), (std::vector<Pristup>{W(0x300, 0x00), W(0x304, 0x00)}));
}

TEST(MFXKody, CounterModeByte) {
    struct Pripad {
        int32_t rezim, filtr, polarita;
        uint8_t bajt;
    };
    // Bit 0 is the polarity, bit 1 the filter. From mode 3 on the upper nibble is the mode plus
    // one, so mode 3 with both flags gives 0x4B. Modes outside 0 to 5 fall back to mode 0 but keep
    // their flags: mode -1 with polarity 1 gives 0x09.
    const Pripad pripady[] = {
        {0, 0, 0, 0x08}, {1, 1, 0, 0x1A}, {2, 0, 1, 0x29}, {3, 1, 1, 0x4B},
        {4, 0, 0, 0x58}, {5, 0, 0, 0x68}, {6, 0, 0, 0x08}, {-1, 0, 1, 0x09},
    };
    for (const auto& p : pripady) {
        CitacMF c;
        c.Rezim = p.rezim;
        c.Filtr = p.filtr;
        c.PolaritaResetu = p.polarita;
        EXPECT_EQ(BajtRezimuCitace(c), p.bajt) << p.rezim << " " << p.filtr << " " << p.polarita;
    }
}

// The status bytes share their offsets with the counting range: the card answers
// with the status only while bank 0 is selected. SpustCitace leaves bank 1 behind.
TEST_F(MFX, CtiCitaceSelectsTheStatusBankBeforeEachStatusRead) {
    // A status read outside bank 0 answers 0x77, which matches neither expected status.
    okno.Cteni = [this](uint32_t off) -> uint8_t {
        const bool banka0 = okno.PosledniZapis(0x320) == 0;
        switch (off) {
            case 0x200: return 0x98;
            case 0x204: return 0xBA;
            case 0x208: return 0xDC;
            case 0x20C: return 0xFE;
            case 0x220: return 0xEE;
            case 0x224: return 0xFF;
            case 0x228: return 0xC0;
            case 0x22C: return 0x00;
            case 0x210: return banka0 ? 0x0B : 0x77;
            case 0x230: return banka0 ? 0x05 : 0x77;
            default: return 0;
        }
    };
    // Put the card into the bank SpustCitace leaves selected, then clear the log so that it holds
    // only the accesses of CtiCitace.
    ZapisBajt(karta.BAR11, 0x320, 0x01);
    okno.Vymaz();

    std::array<CitacMF, 2> c{};
    CtiCitace(karta, c);
    EXPECT_EQ(c[0].Hodnota, 4275878552u);  // bit 31 set: unsigned
    EXPECT_EQ(c[0].Stav, 0x0B);
    EXPECT_EQ(c[1].Hodnota, 0x00C0FFEEu);
    EXPECT_EQ(c[1].Stav, 0x05);
    // The write of 0x03 to 0x30C, one bit per counter, precedes all value reads. The bank is
    // selected again before the second status instead of relying on the first selection.
    const std::vector<Pristup> ocekavano = {
        W(0x308, 0x00), W(0x30C, 0x03),
        R(0x200, 0x98), R(0x204, 0xBA), R(0x208, 0xDC), R(0x20C, 0xFE), W(0x320, 0x00), R(0x210, 0x0B),
        R(0x220, 0xEE), R(0x224, 0xFF), R(0x228, 0xC0), R(0x22C, 0x00), W(0x320, 0x00), R(0x230, 0x05),
    };
    EXPECT_EQ(okno.Log(), ocekavano);
}

TEST_F(MFX, OutputsAndRanges) {
    okno.Cteni = [](uint32_t off) -> uint8_t {
        switch (off) {
            case 0x004: return 0x5A;
            case 0x040: return 0x34;
            case 0x044: return 0x12;
            case 0x048: return 0xCD;
            case 0x04C: return 0xAB;
            // 0xF6 ends in binary 01 10: bits 0 and 1 give 2 for AOUT0, bits 2 and 3 give 1 for
            // AOUT1.
            case 0x3D0: return 0xF6;  // AOUT0 range 2, AOUT1 range 1, upper bits ignored
            default: return 0;
        }
    };
    EXPECT_EQ(CtiDOUT(karta), 0x5A);
    ZapisDOUT(karta, 0xC3);
    EXPECT_EQ(CtiAOUT(karta), (std::array<uint16_t, 2>{0x1234, 0xABCD}));
    ZapisAOUT(karta, 0x8001, 0x00FF);
    EXPECT_EQ(CtiRozsahyAOUT(karta), (std::array<uint8_t, 2>{2, 1}));
    // The byte order differs by direction: an output code is read high byte first but written low
    // byte first, so 0x8001 goes out as 01 and then 80.
    const std::vector<Pristup> ocekavano = {
        R(0x004, 0x5A), W(0x004, 0xC3),
        R(0x044, 0x12), R(0x040, 0x34), R(0x04C, 0xAB), R(0x048, 0xCD),
        W(0x040, 0x01), W(0x044, 0x80), W(0x048, 0xFF), W(0x04C, 0x00),
        R(0x3D0, 0xF6),
    };
    EXPECT_EQ(okno.Log(), ocekavano);
}

TEST_F(MFX, CtiBlokAINPollsTheBusyBitWithThePumpThenReads512Bytes) {
    // Only bit 0 means busy; 0xFE has every other bit set and must still end the wait.
    const uint8_t stavy[] = {0x03, 0x01, 0xFE};  // busy, busy, done (other bits set)
    size_t cteniStavu = 0, cteniFifo = 0;
    okno.Cteni = [&](uint32_t off) -> uint8_t {
        // The index stops at the last entry, so extra polls would keep reading "done" rather than
        // run past the array.
        if (off == 0x1C4) return stavy[std::min(cteniStavu++, std::size(stavy) - 1)];
        // Consecutive bytes differ by 7 modulo 256, so a skipped or doubled FIFO read shifts the
        // rest of the block and is noticed.
        if (off == 0x1C8) return static_cast<uint8_t>(cteniFifo++ * 7 + 3);
        return 0;
    };
    platform::NastavPumpu([&] { okno.Pumpa(); });

    const auto blok = CtiBlokAIN(karta);
    ASSERT_TRUE(blok.has_value());
    for (size_t i = 0; i < blok->size(); ++i) ASSERT_EQ((*blok)[i], static_cast<uint8_t>(i * 7 + 3)) << i;

    // The write of 0x01 starts the acquisition. The pump runs before each status read, the first
    // included, and the 512 data bytes all come from the single offset 0x1C8.
    std::vector<Pristup> ocekavano = {W(0x1C4, 0x01), P(), R(0x1C4, 0x03), P(), R(0x1C4, 0x01), P(), R(0x1C4, 0xFE)};
    for (size_t i = 0; i < 512; ++i) ocekavano.push_back(R(0x1C8, static_cast<uint8_t>(i * 7 + 3)));
    EXPECT_EQ(okno.Log(), ocekavano);
}

TEST_F(MFX, CtiBlokAINGivesNothingWhenTheConnectionClosesWhileWaiting) {
    // Busy for longer than the connection lasts (not for ever, so that a wait which
    // missed the close fails here instead of hanging).
    int cteni = 0;
    okno.Cteni = [&](uint32_t off) -> uint8_t { return off == 0x1C4 ? (++cteni < 50 ? 0x01 : 0x00) : 0x55; };
    int pumpy = 0;
    platform::NastavPumpu([&] {
        okno.Pumpa();
        // Closes the connection during the second pump. The log must end with that pump: the
        // driver has to test Otevrena after pumping and before touching a register again, and no
        // FIFO byte may be read.
        if (++pumpy == 2) karta.Otevrena = 0;  // the window closed meanwhile
    });
    EXPECT_FALSE(CtiBlokAIN(karta).has_value());
    EXPECT_EQ(okno.Log(), (std::vector<Pristup>{W(0x1C4, 0x01), P(), R(0x1C4, 0x01), P()}));
}

TEST(MFXBlok, UlozBlokAINDecodesCodesValuesAndInputs) {
    TStavMF stav;
    stav.AIN[3].Zesileni = 5;
    stav.AIN[5].Zesileni = 9;  // outside 0-5: scaled as ±10 V
    // Codes at both ends and on both sides of the middle; each is stored low byte first, so 0x1234
    // on channel 4 becomes 34 12 at bytes 8 and 9.
    const uint16_t kody[8] = {0x0000, 0x7FFF, 0x8000, 0xFFFF, 0x1234, 0x0000, 0xFFFF, 0xABCD};
    BlokAIN blok{};
    for (int k = 0; k < 8; ++k) {
        blok[2 * k] = static_cast<uint8_t>(kody[k] & 0xFF);
        blok[2 * k + 1] = static_cast<uint8_t>(kody[k] >> 8);
    }
    // The eight channels fill bytes 0 to 15; the low and high digital inputs follow directly.
    blok[16] = 0xA5;
    blok[17] = 0x3C;
    blok[18] = 0xFF;  // beyond the data: ignored

    UlozBlokAIN(blok, stav);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(stav.AIN[k].Kod, kody[k]) << k;
    EXPECT_EQ(stav.AIN[0].Hodnota, -10.0);
    EXPECT_EQ(stav.AIN[1].Hodnota, 0.0);
    EXPECT_EQ(stav.AIN[2].Hodnota, 0.0);
    // Channel 3 has the full-scale code 0xFFFF and gain 5, so it reads the top of the ±0.3125 V
    // range.
    EXPECT_EQ(stav.AIN[3].Hodnota, 0.3125);
    EXPECT_EQ(stav.AIN[5].Hodnota, -10.0);
    EXPECT_EQ(stav.DINNizky, 0xA5);
    EXPECT_EQ(stav.DINVysoky, 0x3C);
    EXPECT_EQ(stav.DINNizkyBity, (std::array<uint8_t, 8>{1, 0, 1, 0, 0, 1, 0, 1}));
    EXPECT_EQ(stav.DINVysokyBity, (std::array<uint8_t, 8>{0, 0, 1, 1, 1, 1, 0, 0}));
}

TEST(MFXKody, RangeTexts) {
    const char* const ain[] = {"±10V", "±5V", "±2,5V", "±1,25V", "±0,625V", "±0,3125V", "???", "???"};
    const uint8_t ainKody[] = {0, 1, 2, 3, 4, 5, 6, 255};
    for (size_t i = 0; i < std::size(ainKody); ++i) EXPECT_EQ(NazevRozsahuAIN(ainKody[i]), ain[i]);
    const char* const aout[] = {"0÷5V", "±5V", "0÷10V", "???", "???"};
    const uint8_t aoutKody[] = {0, 1, 2, 3, 200};
    for (size_t i = 0; i < std::size(aoutKody); ++i) EXPECT_EQ(NazevRozsahuAOUT(aoutKody[i]), aout[i]);
}

// Two codes, 0x7FFF and 0x8000, both mean exactly 0 V, so each half spans 32767 steps and both
// ends reach full scale exactly. In the ±5 V range 0xC000 lies 16384 steps above zero: 16384 /
// 32767 * 5 = 2.50008. Gains -1 and 6 check the fallback to ±10 V.
TEST(MFXKody, SampleCodesToVolts) {
    const double plny[] = {10, 5, 2.5, 1.25, 0.625, 0.3125};
    for (int32_t z = -1; z <= 6; ++z) {
        const double fs = (z >= 0 && z <= 5) ? plny[z] : 10.0;
        EXPECT_EQ(KodAINNaNapeti(0x0000, z), -fs) << z;
        EXPECT_EQ(KodAINNaNapeti(0x7FFF, z), 0.0) << z;
        EXPECT_EQ(KodAINNaNapeti(0x8000, z), 0.0) << z;
        EXPECT_EQ(KodAINNaNapeti(0xFFFF, z), fs) << z;
    }
    EXPECT_NEAR(KodAINNaNapeti(0xC000, 1), 2.50008, 1e-5);
}

TEST(MFXKody, VoltsToOutputCodes) {
    struct Pripad {
        uint8_t rozsah;
        double napeti;
        int32_t kod;
    };
    // The full range spans 65535 steps, and a result halfway between codes goes to the even one.
    // In range 1, 0 V falls on 32767.5 and becomes 32768, while -2.5 V falls on 16383.75 and
    // becomes 16384. In range 2, 7 V gives 45874.5 and so 45874. An unknown range and a NaN both
    // give 0.
    const Pripad pripady[] = {
        {0, 0.0, 0},      {0, 5.0, 65535},  {0, 2.5, 32768},  // 32767.5: to the even code
        {0, 1.5, 19660},                                         // 19660.5: to the even code, down
        {1, 0.0, 32768},  {1, 5.0, 65535},  {1, -5.0, 0},     {1, -2.5, 16384},
        {2, 10.0, 65535}, {2, 3.0, 19660}, {2, 7.0, 45874},
        {3, 1.0, 0},      {255, 2.0, 0},
        // Past the range (the windows reject these first): kept within the register.
        {0, 5.001, 65535}, {1, -6.0, 0}, {2, 1e300, 65535}, {2, -1e300, 0},
        {0, std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& p : pripady) EXPECT_EQ(NapetiNaKodAOUT(p.rozsah, p.napeti), p.kod) << int{p.rozsah} << " " << p.napeti;
}

TEST(MFXKody, OutputCodesToVoltsAndBack) {
    // Reading back the ±5 V range divides the distance from 0x8000 by 32767, yet there are 32768
    // codes below it, so code 0 lands just under -5 V.
    EXPECT_NEAR(KodAOUTNaNapeti(1, 0x0000), -5.00015, 1e-5);
    EXPECT_EQ(KodAOUTNaNapeti(1, 0x8000), 0.0);
    EXPECT_EQ(KodAOUTNaNapeti(1, 0xFFFF), 5.0);
    EXPECT_NEAR(KodAOUTNaNapeti(0, 0x8000), 2.50004, 1e-5);
    EXPECT_EQ(KodAOUTNaNapeti(2, 0xFFFF), 10.0);
    EXPECT_EQ(KodAOUTNaNapeti(3, 0x1234), 0.0);
    // Volts read back convert to the same code, except below 0 V in the ±5V range
    // where the two scales differ by one code.
    for (uint32_t c = 0; c <= 0xFFFF; c += 251) {
        const auto kod = static_cast<uint16_t>(c);
        EXPECT_EQ(NapetiNaKodAOUT(0, KodAOUTNaNapeti(0, kod)), kod);
        EXPECT_EQ(NapetiNaKodAOUT(2, KodAOUTNaNapeti(2, kod)), kod);
        // Below 0x8000 the round trip loses one code: 251 reads back as about -4.96185 V, which
        // converts to about 250.004 and so to 250. Code 0 has nothing below it and stays 0.
        const int32_t zpet = kod >= 0x8000 ? kod : std::max(kod - 1, 0);
        EXPECT_EQ(NapetiNaKodAOUT(1, KodAOUTNaNapeti(1, kod)), zpet) << kod;
    }
}

// Changes single elements of a used state, then checks every output and counter, so a reset that
// covered only the first element would fail. The initial code 0x8000 is 0 V in the ±5 V range, and
// the range of all ones is the full 32 bits.
TEST(MFXStav, VychoziStavRestoresTheDefaults) {
    TStavMF stav;
    stav.AIN[2].Zesileni = 4;
    stav.AOUT[1].PocatecniKodPM5V = 7;
    stav.CNT[0].Rozsah = 3;
    stav.CitaceBezi = 1;
    VychoziStav(stav);
    EXPECT_EQ(stav.AIN[2].Zesileni, 0);
    EXPECT_EQ(stav.CitaceBezi, 0);
    for (const auto& a : stav.AOUT) EXPECT_EQ(a.PocatecniKodPM5V, 0x8000);
    for (const auto& c : stav.CNT) EXPECT_EQ(c.Rozsah, 0xFFFFFFFFu);
}

}  // namespace
