// The counter card models driven by the program's own register routines (U_LXR5120ST,
// U_LXR5260ST) through the in-process driver library, on a virtual clock shared by the
// program and the simulator.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/sim/SimApi.h"
#include "drivers/U_LXR5120ST.h"
#include "drivers/U_LXR5260ST.h"
#include "platform/Cas.h"
#include "platform/Pumpa.h"
#include "sim/ModelLXR.h"
#include "tests/sim/KartaNaSimulatoru.h"

namespace {

using simtest::Api;

using simtest::MS;
constexpr uint32_t DVE_NA_24 = 0x1000000;

struct Cteni5120 {
    std::array<uint32_t, LXR5120_POCET_CITACU> hodnoty{};
    std::array<uint8_t, LXR5120_POCET_CITACU> stavy{};
};
struct Cteni5260 {
    std::array<uint32_t, LXR5260_POCET_CITACU> hodnoty{};
    std::array<uint8_t, LXR5260_POCET_CITACU> vstupy{};
};

class Citace : public simtest::KartaNaSimulatoru {
protected:
    // A card of `model` whose counters are wired as `citace` (a JSON array).
    void NahrajKartu(int model, const std::string& citace) {
        Nahraj(R"({"cards": [{"model": )" + std::to_string(model) + R"(, "counters": )" + citace + "}]}");
    }
    Cteni5120 Precti5120() {
        Cteni5120 c;
        U_LXR5120ST::CtiCitace(karta, c.hodnoty, c.stavy);
        return c;
    }
    Cteni5260 Precti5260() {
        Cteni5260 c;
        U_LXR5260ST::CtiCitace(karta, c.hodnoty, c.vstupy);
        return c;
    }
    uint8_t RTDOUT() {
        uint8_t r = 0;
        sim::Karta(0)->SModelem(sim::Okno::BAR11,
                                [&](sim::ModelOkna& m) { r = dynamic_cast<sim::ModelLXR&>(m).RTDOUT(); });
        return r;
    }
};

TEST(KonfiguraceCitacu, WrongWiringIsRefusedWithItsPlace) {
    const struct {
        const char* json;
        const char* chyba;
    } pripady[] = {
        {R"({"cards": [{"model": 770, "counters": []}]})", "/cards/0/counters: only a multifunction card (models "
                                                           "576-581) or a counter card (models 528-535)"},
        {R"({"cards": [{"model": 528, "counters": [{}, {}, {}, {}]}]})", "/cards/0/counters: more than 3 counters"},
        {R"({"cards": [{"model": 532, "counters": [{"rate": -1}]}]})", "/cards/0/counters/0/rate"},
        {R"({"cards": [{"model": 528, "counters": [{"source": "encoder", "gate": "open"}]}]})",
         "/cards/0/counters/0/gate: only a pulse source has a gate"},
        {R"({"cards": [{"model": 528, "counters": [{}, {}, {"gate": "open", "direction": "up"}]}]})",
         "/cards/0/counters/2: give \"direction\" or \"gate\", not both"},
        {R"({"cards": [{"model": 528, "counters": [{}, {}, {"source": "pulses", "gate": "half"}]}]})",
         "/cards/0/counters/2/gate: expected"},
        {R"({"cards": [{"model": 533, "din": {"pattern": "constant", "value": 256}}]})",
         "/cards/0/din/value: a counter card has eight inputs"},
        {R"({"cards": [{"model": 533, "ain": []}]})", "/cards/0/ain: only a multifunction card"},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.json);
        EXPECT_NE(sim::NahrajText(p.json).find(p.chyba), std::string::npos) << sim::NahrajText(p.json);
    }
    // The example of sim/README.md.
    simtest::Nahraj(R"({"cards": [
  {"model": 528, "din": {"pattern": "constant", "value": "0x5A"},
   "counters": [{"source": "encoder", "rate": 2000, "direction": "down", "index": 500},
                {"source": "pulses", "rate": 10, "direction": "up"},
                {"source": "pulses", "rate": 1000, "gate": "open"}]},
  {"model": 532, "din": {"pattern": "counter", "periodMs": 100},
   "counters": [{"source": "encoder", "rate": 1000000}]}
]})");
}

// ---------------------------------------------------------------------------------
// LXR-5120.

using Nastaveni5120 = std::array<U_LXR5120ST::NastaveniCitace, LXR5120_POCET_CITACU>;

// Settings as the window gives them: reset 0 off, 1 active low, 2 active high.
U_LXR5120ST::NastaveniCitace Citac(int32_t rezim, uint32_t prednastaveni = 0, uint32_t rozsah = 0xFFFFFF,
                                   int32_t reset = 0, int32_t filtr = 0) {
    U_LXR5120ST::NastaveniCitace c;
    c.Rezim = rezim;
    c.Filtr = filtr;
    c.NulovaniR = reset > 0;
    c.PolaritaR = reset == 2 ? 1 : 0;
    c.Rozsah = rozsah;
    c.Prednastaveni = prednastaveni;
    return c;
}

class LXR5120 : public Citace {
protected:
    Cteni5120 Precti() { return Precti5120(); }
};

TEST_F(LXR5120, EveryModeCountsItsSourceAsTheCardWould) {
    const struct {
        const char* zdroj;
        int32_t rezim;
        uint32_t zaSekundu;
    } pripady[] = {
        {R"("source": "encoder", "direction": "up")", 0, 100},
        {R"("source": "encoder", "direction": "up")", 1, 200},
        {R"("source": "encoder", "direction": "up")", 2, 400},
        {R"("source": "encoder", "direction": "down")", 2, DVE_NA_24 - 400},  // wraps below 0 at 24 bits
        {R"("source": "encoder", "direction": "up")", 3, 0},                  // up/down: A and B cancel
        {R"("source": "pulses", "direction": "up")", 3, 100},
        {R"("source": "pulses", "direction": "up")", 4, 100},
        {R"("source": "pulses", "direction": "down")", 4, DVE_NA_24 - 100},
        {R"("source": "pulses", "gate": "open")", 5, 100},
        {R"("source": "pulses", "gate": "closed")", 5, 0},
        {R"("source": "pulses", "direction": "up")", 0, 0},  // no quadrature from pulses
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(std::string(p.zdroj) + " mode " + std::to_string(p.rezim));
        NahrajKartu(528, std::string("[{\"rate\": 100, ") + p.zdroj + "}, {\"rate\": 0}, {\"rate\": 0}]");
        U_LXR5120ST::SpustCitace(karta, {Citac(p.rezim), Citac(0), Citac(0)});
        Na(1000);
        const Cteni5120 c = Precti();
        EXPECT_EQ(c.hodnoty[0], p.zaSekundu);
        EXPECT_EQ(c.hodnoty[1], 0u);
    }
}

TEST_F(LXR5120, CountersStartAtThePresetAndWrapAtTheRange) {
    NahrajKartu(530, R"([{"source": "encoder", "rate": 100, "direction": "up"},
                         {"source": "pulses", "rate": 40, "direction": "down"},
                         {"source": "encoder", "rate": 100, "direction": "up"}])");
    U_LXR5120ST::SpustCitace(karta, {Citac(2, 1000, 1199), Citac(4, 5, 999), Citac(0, 258)});
    Cteni5120 c = Precti();
    EXPECT_EQ(c.hodnoty, (std::array<uint32_t, 3>{1000, 5, 258}));

    Na(1000);
    c = Precti();
    EXPECT_EQ(c.hodnoty[0], 200u);  // 1000 + 400 wraps above 1199
    EXPECT_EQ(c.hodnoty[1], 965u);  // 5 - 40 wraps below 0 to 999 - 39
    EXPECT_EQ(c.hodnoty[2], 358u);

    // Stopped, the counters keep their values; a new start loads the presets again.
    U_LXR5120ST::ZastavCitace(karta);
    Na(3000);
    EXPECT_EQ(Precti().hodnoty, c.hodnoty);
    U_LXR5120ST::SpustCitace(karta, {Citac(2, 1000, 1199), Citac(4, 5, 999), Citac(0, 16777215)});
    Na(3500);
    // CNT0: 1000 + 200 wraps to 0; CNT2: 16777215 + 50 wraps at 24 bits.
    EXPECT_EQ(Precti().hodnoty, (std::array<uint32_t, 3>{0, 985, 49}));
}

TEST_F(LXR5120, ValuesChangeOnlyAtACapture) {
    NahrajKartu(528, R"([{"rate": 100}, {"rate": 0}, {"rate": 0}])");
    U_LXR5120ST::SpustCitace(karta, {Citac(0), Citac(0), Citac(0)});
    Na(500);
    EXPECT_EQ(Precti().hodnoty[0], 50u);
    Na(900);
    EXPECT_EQ(Cti(LXR5120_CNT_VALUE_REG(0)), 50);  // no capture since
    Zapis(LXR5120_CMD_REG, LXR5120_CMD_CAPTURE);
    EXPECT_EQ(Cti(LXR5120_CNT_VALUE_REG(0)), 90);
}

TEST_F(LXR5120, ResetInputHoldsTheCounterAtZeroAtItsActiveLevelWhenEnabled) {
    // The index pulse is high for the first quarter of cycles 0, 25, 50, ...
    const struct {
        int32_t reset;  // 0 off, 1 active low, 2 active high
        uint64_t ms;
        uint32_t hodnota;
        uint8_t r;
    } pripady[] = {
        {0, 1100, 500 + 110, 0},
        {0, 1251, 500 + 125, sim::CNT_STATUS_R},  // the level shows, disabled or not
        {2, 1100, 10, 0},                          // released at cycle 100.25: ten whole cycles since
        {2, 1251, 0, sim::CNT_STATUS_R},           // inside the pulse of cycle 125
        {1, 1100, 0, 0},                           // R low: held
        {1, 1251, 0, sim::CNT_STATUS_R},           // released at 125.0, not a whole cycle yet
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(std::to_string(p.reset) + " at " + std::to_string(p.ms));
        // CNT2 has the same source with its reset input off: the enable bits are per counter.
        NahrajKartu(529, R"([{"rate": 100, "index": 25}, {"rate": 0},
                             {"source": "encoder", "direction": "up", "rate": 100, "index": 25}])");
        U_LXR5120ST::SpustCitace(karta, {Citac(0, 500, 0xFFFFFF, p.reset), Citac(0), Citac(0, 500)});
        Na(p.ms);
        const Cteni5120 c = Precti();
        EXPECT_EQ(c.hodnoty[0], p.hodnota);
        EXPECT_EQ(c.stavy[0] & sim::CNT_STATUS_R, p.r);
        EXPECT_EQ(c.hodnoty[2], 500 + p.ms / 10);
    }
}

TEST_F(LXR5120, StatusByteShowsTheLiveInputLevels) {
    NahrajKartu(528, R"([{"source": "encoder", "rate": 100, "direction": "up", "index": 0},
                         {"source": "pulses", "rate": 300000, "direction": "down"},
                         {"source": "pulses", "rate": 300000, "direction": "up"}])");
    constexpr uint8_t A = sim::CNT_STATUS_A, B = sim::CNT_STATUS_B;
    // An encoder turning up: B a quarter cycle behind A. Stopped, no error shows.
    const struct {
        uint64_t ms;
        uint8_t stav;
    } pripady[] = {{1001, A}, {1003, A | B}, {1006, B}, {1008, 0}};
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.ms);
        Na(p.ms);
        EXPECT_EQ(Precti().stavy[0], p.stav);
    }
    // Too fast for the filter: the error bit, while running, for the counter whose filter is on.
    U_LXR5120ST::SpustCitace(karta, {Citac(0), Citac(4, 0, 0xFFFFFF, 0, 1), Citac(4)});
    const Cteni5120 c = Precti();
    EXPECT_EQ(c.stavy[1] & (sim::CNT_STATUS_ERROR | B), sim::CNT_STATUS_ERROR | B);
    EXPECT_EQ(c.stavy[2] & (sim::CNT_STATUS_ERROR | B), 0);
}

TEST_F(LXR5120, DefaultCardCountsOnEveryCounter) {
    Nahraj(R"({"cards": [{"model": 528}]})");
    U_LXR5120ST::SpustCitace(karta, {Citac(0), Citac(0), Citac(4)});
    Na(2000);
    // CNT0 an encoder turning up, CNT1 one turning down, CNT2 a slow one turning up.
    EXPECT_EQ(Precti().hodnoty, (std::array<uint32_t, 3>{200, DVE_NA_24 - 50, 20}));
}

// ---------------------------------------------------------------------------------
// Both families: inputs, outputs and the program's whole sequences.

TEST_F(Citace, InputsFollowThePatternAndOutputsReadBack) {
    const struct {
        int model;
        const char* din;
        uint64_t ms;
        uint8_t hodnota;
    } pripady[] = {
        {528, R"({"pattern": "constant", "value": 165})", 700, 0xA5},
        {532, R"({"pattern": "walking", "periodMs": 100})", 350, 0x08},
        {532, R"({"pattern": "walking", "periodMs": 100})", 850, 0x01},  // eight inputs: back to DIN0
        {530, R"({"pattern": "counter", "periodMs": 10})", 2570, 1},     // step 257 shows its low byte
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.din);
        Nahraj(R"({"cards": [{"model": )" + std::to_string(p.model) + R"(, "din": )" + p.din + "}]}");
        Na(p.ms);
        EXPECT_EQ(U_LXR::CtiDIN(karta), p.hodnota);
        U_LXR::ZapisVystupy(karta, 0x3C, 0x81);
        EXPECT_EQ(U_LXR::CtiDOUT(karta), 0x3C);
        EXPECT_EQ(RTDOUT(), 0x81);
        U_LXR::ZapisVystupy(karta, 0xC3, 0x18);
        EXPECT_EQ(U_LXR::CtiDOUT(karta), 0xC3);
        EXPECT_EQ(RTDOUT(), 0x18);
        EXPECT_TRUE(Nezname().empty());
    }
}

TEST_F(Citace, TheProgramsSequencesTouchOnlyRegistersTheModelKnows) {
    std::string z;
    Nahraj(R"({"cards": [{"model": 531}]})");
    ASSERT_TRUE(U_LXR5120ST::SpustIRQ(karta, z));
    ASSERT_TRUE(U_LXR5120ST::ZastavIRQ(karta, z));
    U_LXR5120ST::SpustCitace(karta, {Citac(0), Citac(5, 1, 2, 2, 1), Citac(2, 3, 4, 1)});
    Precti5120();
    U_LXR5120ST::ZastavCitace(karta);
    EXPECT_TRUE(Nezname().empty());

    Nahraj(R"({"cards": [{"model": 535}]})");
    ASSERT_TRUE(U_LXR5260ST::SpustIRQ(karta, z));
    ASSERT_TRUE(U_LXR5260ST::ZastavIRQ(karta, z));
    U_LXR5260ST::SpustCitace(karta);
    U_LXR5260ST::NulujCitace(karta);
    Precti5260();
    U_LXR5260ST::ZastavCitace(karta);
    EXPECT_TRUE(Nezname().empty());
}

// ---------------------------------------------------------------------------------
// LXR-5260.

TEST_F(Citace, LXR5260CountersRunStopAndResetTogether) {
    Nahraj(R"({"cards": [{"model": 532}]})");  // by default counter n counts n + 1 pulses per second
    auto kazdy = [](auto f) {
        std::array<uint32_t, LXR5260_POCET_CITACU> a{};
        for (uint32_t n = 0; n < a.size(); ++n) a[n] = f(n + 1);
        return a;
    };
    U_LXR5260ST::SpustCitace(karta);
    Na(2500);
    EXPECT_EQ(Precti5260().hodnoty, kazdy([](uint32_t r) { return 5 * r / 2; }));
    U_LXR5260ST::ZastavCitace(karta);
    Na(4000);
    EXPECT_EQ(Precti5260().hodnoty, kazdy([](uint32_t r) { return 5 * r / 2; }));
    // Reset while stopped: zero, and zero it stays.
    U_LXR5260ST::NulujCitace(karta);
    Na(5000);
    EXPECT_EQ(Precti5260().hodnoty, kazdy([](uint32_t) { return 0u; }));
    U_LXR5260ST::SpustCitace(karta);
    Na(6000);
    EXPECT_EQ(Precti5260().hodnoty, kazdy([](uint32_t r) { return r; }));
    // Reset while running: counting goes on from zero.
    U_LXR5260ST::NulujCitace(karta);
    Na(6500);
    EXPECT_EQ(Precti5260().hodnoty, kazdy([](uint32_t r) { return r / 2; }));
    EXPECT_TRUE(Nezname().empty());
}

TEST_F(Citace, LXR5260ReadsWideValuesAndInputLevelsThroughTheSelector) {
    // Weeks of counting cost nothing on the virtual clock.
    NahrajKartu(534, R"([{"source": "encoder", "rate": 10, "direction": "down"}, {"rate": 1000}])");
    U_LXR5260ST::SpustCitace(karta);
    Na(3'000'000'000);
    Cteni5260 c = Precti5260();
    EXPECT_EQ(c.hodnoty[0], 30000000u);    // edges count up whatever the direction
    EXPECT_EQ(c.hodnoty[1], 3000000000u);  // above 2^31, read unsigned
    Na(4'325'000'250);
    c = Precti5260();
    EXPECT_EQ(c.hodnoty[1], 4325000250u - 4294967296u);  // wraps at 32 bits
    // The input of counter n (n + 1 pulses per second from n = 2) is high in the first
    // half of each pulse; the reads come a few microseconds after the quarter second.
    const struct {
        int n;
        uint8_t vstup;
    } pripady[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 1}, {5, 0}, {6, 0}, {7, 1}, {8, 1}, {22, 0}, {23, 1}};
    for (const auto& p : pripady) EXPECT_EQ(c.vstupy[p.n], p.vstup) << "CNT" << p.n;
    // The selector's fourth byte has no inputs; a selector past the counters is not taken.
    EXPECT_EQ(Cti(LXR5260_DATA_REG(3)), 0);
    EXPECT_TRUE(Nezname().empty());
    Zapis(LXR5260_SELECT_REG, 24);
    EXPECT_EQ(Nezname()[LXR5260_SELECT_REG].zapisy, 1u);
    EXPECT_EQ(Cti(LXR5260_DATA_REG(0)), 0x9A) << "still the inputs of CNT0-CNT7";
}

}  // namespace
