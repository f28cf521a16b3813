// What the configuration wires to a simulated card besides its signal sources: cables
// from the outputs back to the inputs (a loop-back plug) and the faults a card test
// must find: a counter that no longer counts and register bits stuck at a level.
#include <gtest/gtest.h>

#include "drivers/U_LXR5120ST.h"
#include "drivers/U_LXR5260ST.h"
#include "drivers/U_MFX5380K.h"
#include "platform/Cas.h"
#include "SimApi.h"

#include <utility>

namespace {

using simtest::Api;
using simtest::MS;

class Zapojeni : public ::testing::Test {
protected:
    void TearDown() override { platform::NastavZdrojCasu(nullptr); }

    // Loads one card and opens it as the program's connection would.
    void Nahraj(const std::string& karta) {
        simtest::Nahraj(R"({"cards": [)" + karta + "]}");
        platform::NastavZdrojCasu(&vc.cas);
        ASSERT_EQ(api.Open(0, 1), 0u);
        void* b = nullptr;
        uint32_t d = 0;
        ASSERT_EQ(api.BAR11_BaseAdr(0, &b, &d), 0u);
        k = TKarta{};
        k.BAR11 = {b, api.BAR_Read8, api.BAR_Write8};
        k.Otevrena = 1;
    }
    // The same for a configuration file and its card `index`.
    void NahrajSoubor(const std::string& soubor, int32_t index) {
        ASSERT_EQ(sim::NahrajSoubor(soubor), "");
        platform::NastavZdrojCasu(&vc.cas);
        ASSERT_EQ(api.Open(index, 1), 0u);
        void* b = nullptr;
        uint32_t d = 0;
        ASSERT_EQ(api.BAR11_BaseAdr(index, &b, &d), 0u);
        k = TKarta{};
        k.BAR11 = {b, api.BAR_Read8, api.BAR_Write8};
        k.Otevrena = 1;
    }
    void Cekej(uint64_t ms) { vc.cas.Posun(ms * MS); }

    simtest::VirtualniCas vc;
    Api api;
    TKarta k;
};

TEST_F(Zapojeni, LoopbackDinFollowsDoutOnBothFamilies) {
    Nahraj(R"({"model": 576, "din": {"pattern": "loopback"}})");
    for (uint8_t v : {uint8_t{0x5A}, uint8_t{0x81}}) {
        U_MFX5380K::ZapisDOUT(k, v);
        const auto blok = U_MFX5380K::CtiBlokAIN(k);
        ASSERT_TRUE(blok.has_value());
        EXPECT_EQ((*blok)[16], v);
        EXPECT_EQ((*blok)[17], 0);  // DIN8-15 have no output behind them
    }
    Nahraj(R"({"model": 528, "din": {"pattern": "loopback"}})");
    U_LXR::ZapisVystupy(k, 0xC3, 0);
    EXPECT_EQ(U_LXR::CtiDIN(k), 0xC3);
}

TEST_F(Zapojeni, LoopbackWithoutSomeWiresReadsZeroOnlyAtTheirInputs) {
    // The cable of a production test with the wire of DOUT3 (and on the counter card
    // also DOUT6) missing: every other input still follows its output.
    Nahraj(R"({"model": 576, "din": {"pattern": "loopback", "wires": [0, 1, 2, 4, 5, 6, 7]}})");
    for (uint8_t v : {uint8_t{0xFF}, uint8_t{0x0C}}) {
        U_MFX5380K::ZapisDOUT(k, v);
        const auto blok = U_MFX5380K::CtiBlokAIN(k);
        ASSERT_TRUE(blok.has_value());
        EXPECT_EQ((*blok)[16], v & 0xF7);
        EXPECT_EQ((*blok)[17], 0);
    }
    Nahraj(R"({"model": 528, "din": {"pattern": "loopback", "wires": [7, 5, 4, 3, 2, 1, 0]}})");
    U_LXR::ZapisVystupy(k, 0xFF, 0);
    EXPECT_EQ(U_LXR::CtiDIN(k), 0xBF);
    Nahraj(R"({"model": 528, "din": {"pattern": "loopback", "wires": []}})");
    U_LXR::ZapisVystupy(k, 0xFF, 0);
    EXPECT_EQ(U_LXR::CtiDIN(k), 0x00);
}

TEST_F(Zapojeni, ExampleLoopbackConfigurationsWireEveryOutputOrLackDout3) {
    // sim/examples: the production test's cable on every card, and the same with the
    // multifunction card's DOUT3 wire missing.
    const std::string priklady = TRIVALO_SIM_PRIKLADY;
    for (const auto& [soubor, din] : {std::pair{"/smycka.json", 0xFF}, std::pair{"/smycka-bez-dout3.json", 0xF7}}) {
        SCOPED_TRACE(soubor);
        NahrajSoubor(priklady + soubor, 0);
        U_MFX5380K::TStavMF stav;
        U_MFX5380K::VychoziStav(stav);
        std::string z;
        U_MFX5380K::NastavAIN(k, stav, z);
        U_MFX5380K::ZapisDOUT(k, 0xFF);
        U_MFX5380K::ZapisAOUT(k, U_MFX5380K::NapetiNaKodAOUT(1, -4.0), U_MFX5380K::NapetiNaKodAOUT(2, 9.0));
        const auto blok = U_MFX5380K::CtiBlokAIN(k);
        ASSERT_TRUE(blok.has_value());
        EXPECT_EQ((*blok)[16], din);
        U_MFX5380K::UlozBlokAIN(*blok, stav);
        EXPECT_NEAR(stav.AIN[0].Hodnota, -4.0, 0.001);
        EXPECT_NEAR(stav.AIN[1].Hodnota, 9.0, 0.001);
        // The other cards' cables are whole in both files.
        NahrajSoubor(priklady + soubor, 1);
        U_MFX5380K::ZapisDOUT(k, 0xA5);
        const auto blokKN = U_MFX5380K::CtiBlokAIN(k);
        ASSERT_TRUE(blokKN.has_value());
        EXPECT_EQ((*blokKN)[16], 0xA5);
        NahrajSoubor(priklady + soubor, 2);
        U_LXR::ZapisVystupy(k, 0x3C, 0);
        EXPECT_EQ(U_LXR::CtiDIN(k), 0x3C);
    }
}

TEST_F(Zapojeni, ExampleWithAPcThatStaysOnShowsOneProgramsDoutToTheNext) {
    // The same cable on a PC that stays on (its state in this test process's own
    // runtime folder): the second program reads at DIN what the first one left at DOUT.
    const std::string soubor = std::string(TRIVALO_SIM_PRIKLADY) + "/smycka-zapnuty-pc.json";
    NahrajSoubor(soubor, 1);
    U_MFX5380K::ZapisDOUT(k, 0x55);
    NahrajSoubor(soubor, 1);
    const auto blok = U_MFX5380K::CtiBlokAIN(k);
    ASSERT_TRUE(blok.has_value());
    EXPECT_EQ((*blok)[16], 0x55);
}

TEST_F(Zapojeni, AnalogInputCabledToAnOutputReadsItsVoltageInItsRange) {
    // AOUT0 in the +-5 V range to AIN2, AOUT1 in the 0-10 V range to AIN5.
    Nahraj(R"({"model": 578, "aoutRanges": [1, 2],
               "ain": [{"signal": "constant", "value": 0}, {"signal": "constant", "value": 0},
                       {"signal": "aout", "output": 0}, {"signal": "constant", "value": 0},
                       {"signal": "constant", "value": 0}, {"signal": "aout", "output": 1}]})");
    U_MFX5380K::TStavMF stav;
    U_MFX5380K::VychoziStav(stav);
    std::string z;
    U_MFX5380K::NastavAIN(k, stav, z);
    U_MFX5380K::ZapisAOUT(k, U_MFX5380K::NapetiNaKodAOUT(1, -2.5), U_MFX5380K::NapetiNaKodAOUT(2, 7.5));
    const auto blok = U_MFX5380K::CtiBlokAIN(k);
    ASSERT_TRUE(blok.has_value());
    U_MFX5380K::UlozBlokAIN(*blok, stav);
    EXPECT_NEAR(stav.AIN[2].Hodnota, -2.5, 0.001);
    EXPECT_NEAR(stav.AIN[5].Hodnota, 7.5, 0.001);
}

TEST_F(Zapojeni, AStuckCounterLoadsAndCapturesButNeverCounts) {
    // CNT1 stuck, CNT0 as a working reference: both see an encoder at 100 cycles/s.
    Nahraj(R"({"model": 528, "counters": [{"source": "encoder", "rate": 100},
                                          {"source": "encoder", "rate": 100, "stuck": true}]})");
    std::array<U_LXR5120ST::NastaveniCitace, 3> n{};
    for (auto& c : n) c.Rozsah = 0xFFFFFF;
    n[1].Prednastaveni = 7;
    U_LXR5120ST::SpustCitace(k, n);
    Cekej(1000);
    std::array<uint32_t, 3> h{};
    std::array<uint8_t, 3> s{};
    U_LXR5120ST::CtiCitace(k, h, s);
    EXPECT_GE(h[0], 99u);
    EXPECT_EQ(h[1], 7u);

    Nahraj(R"({"model": 534, "counters": [{"stuck": true}]})");
    U_LXR5260ST::NulujCitace(k);
    U_LXR5260ST::SpustCitace(k);
    Cekej(3000);
    std::array<uint32_t, 24> v{};
    std::array<uint8_t, 24> in{};
    U_LXR5260ST::CtiCitace(k, v, in);
    EXPECT_EQ(v[0], 0u);
    EXPECT_GE(v[1], 5u);  // 2 pulses a second
}

TEST_F(Zapojeni, ACounterWithAStuckEnableCountsWhenStopped) {
    Nahraj(R"({"model": 576, "counters": [{"source": "encoder", "rate": 100, "alwaysRunning": true},
                                          {"source": "encoder", "rate": 100}]})");
    U_MFX5380K::ZastavCitace(k);
    Cekej(1000);
    std::array<U_MFX5380K::CitacMF, 2> c{};
    U_MFX5380K::CtiCitace(k, c);
    EXPECT_GE(c[0].Hodnota, 99u);
    EXPECT_EQ(c[1].Hodnota, 0u);
}

TEST_F(Zapojeni, StuckBitsReadAtTheirLevelWhateverIsWritten) {
    Nahraj(R"({"model": 578, "stuckBits": [{"offset": "0x004", "mask": "0x81", "value": "0x01"},
                                           {"offset": "0x044", "mask": "0xFF", "value": "0x00"}]})");
    const struct {
        uint8_t zapsano, precteno;
    } pripady[] = {{0x00, 0x01}, {0xFF, 0x7F}, {0x5A, 0x5B}};
    for (const auto& p : pripady) {
        U_MFX5380K::ZapisDOUT(k, p.zapsano);
        EXPECT_EQ(U_MFX5380K::CtiDOUT(k), p.precteno) << int(p.zapsano);
    }
    U_MFX5380K::ZapisAOUT(k, 0xABCD, 0x1234);
    EXPECT_EQ(U_MFX5380K::CtiAOUT(k), (std::array<uint16_t, 2>{0x00CD, 0x1234}));

    // Stuck only after the second write.
    Nahraj(R"({"model": 576, "stuckBits": [{"offset": 4, "mask": 1, "value": 1, "afterWrites": 2}]})");
    U_MFX5380K::ZapisDOUT(k, 0x00);
    EXPECT_EQ(U_MFX5380K::CtiDOUT(k), 0x00);
    U_MFX5380K::ZapisDOUT(k, 0x00);
    EXPECT_EQ(U_MFX5380K::CtiDOUT(k), 0x01);
}

}  // namespace
