// The counter cards end to end: the program opens the default simulator's LXR-5120 and
// LXR-5260 the way it opens any card and runs its counter routines with the window's
// default settings on one virtual clock; every counter must move.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "access/U_Kx.h"
#include "drivers/U_LXR5120ST.h"
#include "drivers/U_LXR5260ST.h"
#include "platform/Cas.h"
#include "platform/VirtualniCas.h"
#include "sim/Hodiny.h"
#include "sim/Konfigurace.h"
#include "sim/Simulator.h"
#include "tests/sim/KartaNaSimulatoru.h"

namespace {

constexpr uint64_t MS = 1'000'000;

// The simulator's default configuration.
class CitaceSim : public simtest::SimulatorMistoKnihovny {
protected:
    void SetUp() override {
        SimulatorMistoKnihovny::SetUp();
        ASSERT_EQ(sim::NahrajText(sim::VychoziKonfiguraceJson()), "");
    }
};

TEST_F(CitaceSim, DefaultLXR5120CountsOnEveryCounterWithTheWindowsDefaults) {
    Otevri(528);
    const U_LXR5120ST::TStavLXR5120 stav = U_LXR5120ST::VychoziStav();
    U_LXR5120ST::SpustCitace(karta, {stav.Citace[0].Nastaveni, stav.Citace[1].Nastaveni, stav.Citace[2].Nastaveni});
    std::array<uint32_t, 3> prvni{}, druhe{};
    std::array<uint8_t, 3> stavy{};
    U_LXR5120ST::CtiCitace(karta, prvni, stavy);
    cas.Posun(1000 * MS);
    U_LXR5120ST::CtiCitace(karta, druhe, stavy);
    for (size_t n = 0; n < prvni.size(); ++n) EXPECT_NE(prvni[n], druhe[n]) << "CNT" << n;
    EXPECT_LT(druhe[1], 1u << 24);
}

TEST_F(CitaceSim, DefaultLXR5260CountsOnEveryCounterAndItsInputsMove) {
    Otevri(534);
    U_LXR5260ST::SpustCitace(karta);
    std::array<uint32_t, 24> hodnoty{};
    std::array<uint8_t, 24> vstupy{}, jindy{};
    cas.Posun(1250 * MS);
    U_LXR5260ST::CtiCitace(karta, hodnoty, vstupy);
    for (size_t n = 0; n < hodnoty.size(); ++n) EXPECT_NE(hodnoty[n], 0u) << "CNT" << n;
    cas.Posun(250 * MS);
    U_LXR5260ST::CtiCitace(karta, hodnoty, jindy);
    EXPECT_NE(vstupy, jindy);
}

}  // namespace
