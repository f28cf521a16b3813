// The in-process simulator with hooks on its register accessors, which the window tests
// and the window benchmark stand on.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "SimApi.h"
#include "access/FunkceOx952.h"
#include "sim/ModelMFX.h"
#include "sim/SledovanaKnihovna.h"

namespace {

using sim::MFX_DOUT_REG;

TEST(SledovanaKnihovna, HooksSeeEveryRegisterAccessTheRestIsTheSimulatorsOwn) {
    simtest::Nahraj(R"({"cards": [{"model": 576}]})");
    const simtest::Api simulator;
    std::vector<std::pair<uint32_t, uint8_t>> zapisy;
    std::vector<uint8_t> simulatorPriZapisu;
    void* baze = nullptr;
    const platform::Knihovna& k = sim::SledovanaKnihovna({
        [](uint32_t offset, uint8_t v) -> uint8_t { return offset == MFX_DOUT_REG ? static_cast<uint8_t>(v ^ 0xFF) : v; },
        [&](uint32_t offset, uint8_t v) {
            zapisy.emplace_back(offset, v);
            simulatorPriZapisu.push_back(simulator.BAR_Read8(baze, MFX_DOUT_REG));
        },
    });

    // Every function but the two accessors is the simulator's own, and every one is there.
    const VazbaOx952 f = NavazOx952(&k);
    EXPECT_EQ(f.Open.fn, simulator.Open);
    EXPECT_EQ(f.BAR11_BaseAdr.fn, simulator.BAR11_BaseAdr);
    EXPECT_EQ(f.EEPROM_WR.fn, simulator.EEPROM_WR);
    EXPECT_NE(f.BAR_Read8.fn, simulator.BAR_Read8);
    EXPECT_NE(f.BAR_Write8.fn, simulator.BAR_Write8);
    for (const auto& fn : kFunkceOx952) EXPECT_NE(k.NajdiFunkci(fn.jmeno), nullptr) << fn.jmeno;

    ASSERT_EQ(f.Open.fn(0, 1), 0u);
    uint32_t delka = 0;
    ASSERT_EQ(f.BAR11_BaseAdr.fn(0, &baze, &delka), 0u);
    f.BAR_Write8.fn(baze, MFX_DOUT_REG, 0x5A);
    f.BAR_Write8.fn(baze, MFX_DOUT_REG, 0x3C);
    // The write hook runs after the simulator took the byte.
    EXPECT_EQ(zapisy, (std::vector<std::pair<uint32_t, uint8_t>>{{MFX_DOUT_REG, 0x5A}, {MFX_DOUT_REG, 0x3C}}));
    EXPECT_EQ(simulatorPriZapisu, (std::vector<uint8_t>{0x5A, 0x3C}));
    // The read hook decides what the caller gets.
    EXPECT_EQ(simulator.BAR_Read8(baze, MFX_DOUT_REG), 0x3C);
    EXPECT_EQ(f.BAR_Read8.fn(baze, MFX_DOUT_REG), 0xC3);

    // Empty hooks: straight through.
    const platform::Knihovna& bez = sim::SledovanaKnihovna({});
    const VazbaOx952 g = NavazOx952(&bez);
    g.BAR_Write8.fn(baze, MFX_DOUT_REG, 0x81);
    EXPECT_EQ(g.BAR_Read8.fn(baze, MFX_DOUT_REG), 0x81);
    EXPECT_EQ(zapisy.size(), 2u);
    EXPECT_EQ(simulator.Close(0), 0u);
    sim::Obnov();
}

}  // namespace
