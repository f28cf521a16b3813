// The multifunction card model driven by the program's own register routines
// (U_MFX5380K) through the in-process driver library, on a virtual clock shared by the
// program's ticks and the simulator.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/sim/SimApi.h"
#include "drivers/U_MFX5380K.h"
#include "platform/Cas.h"
#include "platform/Pumpa.h"
#include "sim/ModelMFX.h"
#include "tests/sim/KartaNaSimulatoru.h"

namespace {

using simtest::Api;
using namespace U_MFX5380K;

using simtest::MS;

// A KP card whose inputs carry known constant voltages.
constexpr const char* KARTA_KP = R"({"cards": [{"model": 578,
  "ain": [{"signal": "constant", "value": 0.25}, {"signal": "constant", "value": -0.25},
          {"signal": "constant", "value": 1.0},  {"signal": "constant", "value": -12},
          {"signal": "constant", "value": 0},    {"signal": "sine", "amplitude": 5, "frequency": 1}],
  "din": {"pattern": "walking", "periodMs": 500},
  "conversionTimeUs": 2500,
  "aoutRanges": [1, 2]}]})";

class MFX : public simtest::KartaNaSimulatoru {
protected:
    void SetUp() override { Nahraj(KARTA_KP); }
};

TEST_F(MFX, ScanGainsGiveTheCodesTheDriverReadsBack) {
    const struct {
        int32_t zesileni;
        uint16_t kody[5];  // AIN0-4: 0.25 V, -0.25 V, 1 V, -12 V, 0 V
    } pripady[] = {
        {0, {33587, 31948, 36045, 0, 32768}},
        {5, {58982, 6553, 65535, 0, 32768}},  // full scale 0.3125 V: 1 V clips
    };
    const double napeti[5] = {0.25, -0.25, 1.0, -12.0, 0.0};
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.zesileni);
        TStavMF stav;
        VychoziStav(stav);
        for (auto& k : stav.AIN) k.Zesileni = p.zesileni;
        std::string z;
        ASSERT_TRUE(NastavAIN(karta, stav, z));
        const auto blok = CtiBlokAIN(karta);
        ASSERT_TRUE(blok);
        UlozBlokAIN(*blok, stav);
        const double lsb = 10.0 / (1 << p.zesileni) / 32767;
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(stav.AIN[k].Kod, p.kody[k]) << "AIN" << k;
            if (p.kody[k] != 0 && p.kody[k] != 65535) {
                EXPECT_NEAR(stav.AIN[k].Hodnota, napeti[k], lsb) << "AIN" << k;
            }
        }
    }
}

TEST_F(MFX, AcquisitionIsBusyForTheConversionTimeThenFillsTheFifo) {
    Zapis(sim::MFX_AIN_SCAN_REG, sim::MFX_AIN_SCAN_STOP);
    Na(100);
    Zapis(sim::MFX_AIN_CTRL_REG, sim::MFX_AIN_CTRL_START);
    const uint64_t start = vc.cas.Ns();
    EXPECT_EQ(Cti(sim::MFX_AIN_CTRL_REG), 1);
    vc.cas.Posun(start + 2500 * 1000 - 2000 - vc.cas.Ns());  // 2 us before the end
    EXPECT_EQ(Cti(sim::MFX_AIN_CTRL_REG), 1);
    vc.cas.Posun(2000);
    EXPECT_EQ(Cti(sim::MFX_AIN_CTRL_REG), 0);

    std::vector<uint8_t> blok;
    for (int i = 0; i < 512; ++i) blok.push_back(Cti(sim::MFX_AIN_FIFO_REG));
    // No scan was ever loaded: every input slot holds 0 V; DIN0 is the walking bit's
    // first step; the rest is filler.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(blok[2 * k] | blok[2 * k + 1] << 8, 0x8000) << "AIN" << k;
    EXPECT_EQ(blok[16], 0x01);
    EXPECT_EQ(blok[17], 0x00);
    EXPECT_EQ(std::count(blok.begin() + 18, blok.end(), 0), 512 - 18);
    EXPECT_TRUE(Nezname().empty());

    // A read beyond the block, and a write to the read-only result, are accesses the
    // program never makes: recorded.
    Cti(sim::MFX_AIN_FIFO_REG);
    Zapis(sim::MFX_AIN_FIFO_REG, 0);
    EXPECT_EQ(Nezname()[sim::MFX_AIN_FIFO_REG], (sim::PocetPristupu{1, 1}));
}

TEST_F(MFX, DinMovesWithTimeAndAStoppedScanFreezesTheAnalogSlots) {
    TStavMF stav;
    VychoziStav(stav);
    std::string z;
    ASSERT_TRUE(NastavAIN(karta, stav, z));
    Na(4600);  // walking bit: step 9, DIN9
    auto blok = CtiBlokAIN(karta);
    ASSERT_TRUE(blok);
    UlozBlokAIN(*blok, stav);
    EXPECT_EQ(stav.DINNizky, 0x00);
    EXPECT_EQ(stav.DINVysoky, 0x02);
    const uint16_t sinus = stav.AIN[5].Kod;
    EXPECT_NE(sinus, 0x8000);  // 5 V sine at 1 Hz, 4.6 s in: about -2.9 V

    Zapis(sim::MFX_AIN_SCAN_REG, sim::MFX_AIN_SCAN_STOP);
    Na(5100);
    blok = CtiBlokAIN(karta);
    ASSERT_TRUE(blok);
    UlozBlokAIN(*blok, stav);
    EXPECT_EQ(stav.AIN[5].Kod, sinus);
    EXPECT_EQ(stav.DINVysoky, 0x04);  // step 10
}

TEST_F(MFX, BytesLeftUnreadShiftTheNextBlock) {
    TStavMF stav;
    VychoziStav(stav);
    std::string z;
    ASSERT_TRUE(NastavAIN(karta, stav, z));
    Zapis(sim::MFX_AIN_CTRL_REG, sim::MFX_AIN_CTRL_START);
    vc.cas.Posun(3 * MS);
    for (int i = 0; i < 500; ++i) Cti(sim::MFX_AIN_FIFO_REG);  // 12 bytes left behind
    const auto blok = CtiBlokAIN(karta);
    ASSERT_TRUE(blok);
    // The block starts with the previous block's filler; its AIN0 code comes 12 bytes late.
    EXPECT_EQ((*blok)[0], 0);
    EXPECT_EQ((*blok)[12] | (*blok)[13] << 8, 33587);
}

TEST_F(MFX, OutputsReadBackAndRangeJumpers) {
    EXPECT_EQ(CtiAOUT(karta), (std::array<uint16_t, 2>{0x8000, 0}));  // 0 V in +-5V and 0-10V
    EXPECT_EQ(CtiRozsahyAOUT(karta), (std::array<uint8_t, 2>{1, 2}));
    ZapisAOUT(karta, 0x1234, 0xFEDC);
    ZapisDOUT(karta, 0xA5);
    EXPECT_EQ(CtiAOUT(karta), (std::array<uint16_t, 2>{0x1234, 0xFEDC}));
    EXPECT_EQ(CtiDOUT(karta), 0xA5);
    sim::Karta(0)->SModelem(sim::Okno::BAR11, [](sim::ModelOkna& m) {
        dynamic_cast<sim::ModelMFX&>(m).NastavRozsahAOUT(0, 3);
    });
    EXPECT_EQ(CtiRozsahyAOUT(karta), (std::array<uint8_t, 2>{3, 2}));
    EXPECT_TRUE(Nezname().empty());

    // A card without analog outputs: those registers are unknown to it.
    Nahraj(R"({"cards": [{"model": 576}]})");
    ZapisAOUT(karta, 1, 2);
    CtiRozsahyAOUT(karta);
    const auto n = Nezname();
    EXPECT_EQ(n.size(), 5u);
    EXPECT_EQ(n.at(sim::MFX_AOUT_RANGE_REG).cteni, 1u);
}

// Counter settings as the window gives them to SpustCitace.
CitacMF Nastaveni(int32_t rezim, uint32_t prednastaveni, uint32_t rozsah = 0xFFFFFFFF, int32_t reset = 0,
                  int32_t filtr = 0) {
    CitacMF c;
    c.Rezim = rezim;
    c.Prednastaveni = prednastaveni;
    c.Rozsah = rozsah;
    c.ResetPovolen = reset > 0;
    c.PolaritaResetu = reset == 2;
    c.Filtr = filtr;
    return c;
}

TEST_F(MFX, CountersCountTheirSourceWithinTheirRange) {
    Nahraj(R"({"cards": [{"model": 576, "counters": [
        {"source": "encoder", "rate": 100, "direction": "up"},
        {"source": "pulses", "rate": 40, "direction": "down"}]}]})");
    // CNT0: quadrature X4, preset 1000, range 1199; CNT1: count/dir, preset 5, range 999.
    std::array<CitacMF, 2> c = {Nastaveni(2, 1000, 1199), Nastaveni(4, 5, 999)};
    SpustCitace(karta, c);
    // The bank is left at 1: the status byte is not readable there.
    Cti(sim::MFX_CNT_MODE_BYTE_REG(0, 0));
    EXPECT_EQ(Nezname()[sim::MFX_CNT_MODE_BYTE_REG(0, 0)].cteni, 1u);

    Na(1000);
    CtiCitace(karta, c);
    EXPECT_EQ(c[0].Hodnota, 200u);  // 1000 + 4 x 100, wrapped above 1199
    EXPECT_EQ(c[1].Hodnota, 965u);  // 5 - 40, wrapped below 0 to 999 - 39
    // Just past a whole cycle: A high; the encoder's B low; the pulse source's B is its
    // direction level (down: high).
    EXPECT_EQ(c[0].Stav, sim::CNT_STATUS_A);
    EXPECT_EQ(c[1].Stav, sim::CNT_STATUS_A | sim::CNT_STATUS_B);

    // Stopped counters keep their value; a capture still reads it.
    ZastavCitace(karta);
    Na(3000);
    CtiCitace(karta, c);
    EXPECT_EQ(c[0].Hodnota, 200u);
    EXPECT_EQ(c[1].Hodnota, 965u);
    EXPECT_EQ(Nezname().size(), 1u);  // only the test's own read in bank 1
}

TEST_F(MFX, ModesReadTheSourceAsACardWould) {
    const struct {
        const char* zdroj;
        int32_t rezim;
        uint32_t zaSekundu;
    } pripady[] = {
        {R"("source": "encoder", "direction": "up")", 0, 100},
        {R"("source": "encoder", "direction": "up")", 1, 200},
        {R"("source": "encoder", "direction": "down")", 2, 0u - 400},
        {R"("source": "encoder", "direction": "up")", 3, 0},    // up/down: A and B cancel
        {R"("source": "encoder", "direction": "down")", 4, 0u - 100},
        {R"("source": "encoder", "direction": "down")", 5, 100},  // gate B high at A's edge
        {R"("source": "pulses", "direction": "up")", 2, 0},    // no quadrature from pulses
        {R"("source": "pulses", "direction": "up")", 3, 100},
        {R"("source": "pulses", "direction": "up")", 5, 0},    // gate closed
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(std::string(p.zdroj) + " mode " + std::to_string(p.rezim));
        Nahraj(std::string(R"({"cards": [{"model": 576, "counters": [{"rate": 100, )") + p.zdroj + "}]}]}");
        std::array<CitacMF, 2> c = {Nastaveni(p.rezim, 0), Nastaveni(0, 0)};
        SpustCitace(karta, c);
        vc.cas.Posun(1000 * MS);
        CtiCitace(karta, c);
        EXPECT_EQ(c[0].Hodnota, p.zaSekundu);
    }
}

TEST_F(MFX, ResetInputHoldsTheCounterAtZeroAtItsActiveLevel) {
    // The index pulse is high for the first quarter of cycles 0, 25, 50, ...
    const struct {
        int32_t reset;  // 0 off, 1 active low, 2 active high
        uint64_t ms;
        uint32_t hodnota;
        uint8_t r;
    } pripady[] = {
        {0, 1100, 500 + 110, 0},
        {2, 1100, 10, 0},    // released at cycle 100.25: ten whole cycles since
        {2, 1251, 0, sim::CNT_STATUS_R},  // inside the pulse of cycle 125
        {1, 1100, 0, 0},     // R low: held
        {1, 1251, 0, sim::CNT_STATUS_R},  // released at 125.0, not a whole cycle yet
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(std::to_string(p.reset) + " at " + std::to_string(p.ms));
        Nahraj(R"({"cards": [{"model": 576, "counters": [{"rate": 100, "index": 25}]}]})");
        std::array<CitacMF, 2> c = {Nastaveni(0, 500, 0xFFFFFFFF, p.reset), Nastaveni(0, 0)};
        SpustCitace(karta, c);
        Na(p.ms);
        CtiCitace(karta, c);
        EXPECT_EQ(c[0].Hodnota, p.hodnota);
        EXPECT_EQ(c[0].Stav & sim::CNT_STATUS_R, p.r);
    }
}

TEST_F(MFX, ErrorBitWhenTheSourceIsTooFastForTheFilter) {
    Nahraj(R"({"cards": [{"model": 576, "counters": [{"rate": 300000}, {"rate": 300000}]}]})");
    std::array<CitacMF, 2> c = {Nastaveni(0, 0, 0xFFFFFFFF, 0, 1), Nastaveni(0, 0, 0xFFFFFFFF, 0, 0)};
    CtiCitace(karta, c);
    EXPECT_EQ(c[0].Stav & sim::CNT_STATUS_ERROR, 0);  // not running
    SpustCitace(karta, c);
    CtiCitace(karta, c);
    EXPECT_EQ(c[0].Stav & sim::CNT_STATUS_ERROR, sim::CNT_STATUS_ERROR);
    EXPECT_EQ(c[1].Stav & sim::CNT_STATUS_ERROR, 0);
}

TEST_F(MFX, TheProgramsSequencesTouchOnlyRegistersTheModelKnows) {
    TStavMF stav;
    VychoziStav(stav);
    std::string z;
    ASSERT_TRUE(SpustIRQ(karta, stav, z));
    ASSERT_TRUE(ZastavIRQ(karta, z));
    CtiDOUT(karta);
    ASSERT_TRUE(CtiBlokAIN(karta));
    SpustCitace(karta, stav.CNT);
    CtiCitace(karta, stav.CNT);
    ZastavCitace(karta);
    ZapisAOUT(karta, 1, 2);
    CtiAOUT(karta);
    CtiRozsahyAOUT(karta);
    EXPECT_TRUE(Nezname().empty());
}

}  // namespace
