// The interrupt circuits and time-mark generator of every family, driven as the
// program's interrupt test drives them, on a virtual clock.
#include <gtest/gtest.h>

#include <set>

#include "SimApi.h"
#include "sim/ObvodyPreruseni.h"

namespace {

using simtest::Api;

constexpr uint64_t MS = 1'000'000;

struct Rodina {
    uint32_t model;
    uint32_t rizeni, potvrzeni, zdroj, znacka;
};
constexpr Rodina RODINY[] = {
    {576, 0x180, 0x184, 0x18C, 0x3F0},  // MFX-5380KN
    {579, 0x180, 0x184, 0x18C, 0x3F0},  // MFX-5380KP
    {770, 0x200, 0x204, 0x20C, 0x208},  // GDV-5830S
    {772, 0x200, 0x204, 0x20C, 0x208},  // GDV-5930S
    {528, 0x180, 0x184, 0x18C, 0x3F0},  // LXR-5120S
    {534, 0x180, 0x184, 0x18C, 0x3F0},  // LXR-5260T
};

struct Obvody {
    simtest::VirtualniCas vc;
    Api api;
    Rodina r;
    void* b = nullptr;

    explicit Obvody(const Rodina& rodina) : r(rodina) {
        simtest::Nahraj(R"({"cards": [{"model": )" + std::to_string(r.model) + "}]}");
        uint32_t d = 0;
        EXPECT_EQ(api.Open(0, 1), 0u);
        EXPECT_EQ(api.IRQ_SetTimeout(0, 3), 0u);  // 300 ms: a wait spans a period
        EXPECT_EQ(api.BAR11_BaseAdr(0, &b, &d), 0u);
    }
    void Zapis(uint32_t o, uint8_t v) { api.BAR_Write8(b, o, v); }
    uint8_t Znacka() { return api.BAR_Read8(b, r.znacka); }
    // The interrupt registers as the program's SpustIRQ leaves them.
    void Nastav() {
        for (auto [o, v] : {std::pair{r.znacka, 0x00}, {r.zdroj, 0x00}, {r.rizeni, 0x00}, {r.potvrzeni, 0xFF},
                            {r.potvrzeni, 0xFF}, {r.zdroj, 0x80}, {r.rizeni, 0x10}, {r.znacka, 0xFA}})
            Zapis(o, static_cast<uint8_t>(v));
    }
};

TEST(ObvodyPreruseni, TimeMarksInterruptEvery250msWhileEnabledAndNeverWhenQuiet) {
    for (const Rodina& r : RODINY) {
        SCOPED_TRACE(r.model);
        Obvody o(r);
        o.Nastav();
        const uint64_t start = o.vc.cas.Ns();  // the generator's phase

        // Counting, as the test thread does it: enable, wait, read, acknowledge.
        std::set<uint8_t> cteni;
        for (uint32_t i = 1; i <= 12; ++i) {
            o.Zapis(r.rizeni, 0x10);
            ASSERT_EQ(o.api.IRQ_Wait(0, nullptr), 0u) << i;
            const uint64_t odZnacky = o.vc.cas.Ns() - (start + i * 250 * MS);
            EXPECT_LE(odZnacky, 2600 * 1000u) << i;  // within the configured latency
            const uint8_t t = o.Znacka();
            EXPECT_EQ(t, 250 - (odZnacky + 1000) / MS) << i;  // the down-counter since the mark
            cteni.insert(t);
            o.Zapis(r.potvrzeni, 0xFF);
            EXPECT_EQ(o.api.IRQ_Count(0), i);
        }
        EXPECT_GT(cteni.size(), 1u);  // the latency varies from mark to mark

        // Switch off: the generator keeps its pace but interrupts nobody.
        o.Zapis(r.rizeni, 0x00);
        o.vc.cas.Posun(1000 * MS);
        EXPECT_EQ(o.api.IRQ_Wait(0, nullptr), sim::KOD_CASOVY_LIMIT);
        EXPECT_EQ(o.api.IRQ_Count(0), 12u);
        // On again: the next mark of the same pace.
        o.Zapis(r.rizeni, 0x10);
        ASSERT_EQ(o.api.IRQ_Wait(0, nullptr), 0u);
        EXPECT_LT((o.vc.cas.Ns() - start) % (250 * MS), 2600 * 1000u);
        EXPECT_EQ(o.api.IRQ_Count(0), 13u);

        // Quieted as ZastavIRQ leaves it: no more interrupts, the register reads 0.
        for (auto [reg, v] : {std::pair{r.znacka, 0x00}, {r.zdroj, 0x00}, {r.rizeni, 0x00}, {r.potvrzeni, 0xFF}})
            o.Zapis(reg, static_cast<uint8_t>(v));
        for (int i = 0; i < 5; ++i) EXPECT_EQ(o.api.IRQ_Wait(0, nullptr), sim::KOD_CASOVY_LIMIT);
        EXPECT_EQ(o.api.IRQ_Count(0), 13u);
        EXPECT_EQ(o.Znacka(), 0);
        EXPECT_TRUE(sim::Karta(0)->NeznamePristupy(sim::Okno::BAR11).empty());
    }
}

TEST(ObvodyPreruseni, EachConditionAloneKeepsTheLineQuiet) {
    const Rodina& r = RODINY[2];
    const struct {
        const char* co;
        uint8_t rizeni, zdroj, znacka;
    } pripady[] = {
        {"control off", 0x00, 0x80, 0xFA},
        {"source off", 0x10, 0x00, 0xFA},
        {"generator stopped", 0x10, 0x80, 0x00},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.co);
        Obvody o(r);
        o.Zapis(r.zdroj, p.zdroj);
        o.Zapis(r.rizeni, p.rizeni);
        o.Zapis(r.znacka, p.znacka);
        o.vc.cas.Posun(2000 * MS);
        EXPECT_EQ(o.api.IRQ_Count(0), 0u);
        EXPECT_EQ(o.api.IRQ_Wait(0, nullptr), sim::KOD_CASOVY_LIMIT);
    }
}

TEST(ObvodyPreruseni, TimeMarkRegisterCountsMillisecondsDownFromThePeriod) {
    simtest::VirtualniCas vc;
    simtest::Nahraj(R"({"cards": [{"model": 576, "irqLatencyUs": 0}]})");
    Api api;
    void* b = nullptr;
    uint32_t d = 0;
    ASSERT_EQ(api.Open(0, 1), 0u);
    ASSERT_EQ(api.BAR11_BaseAdr(0, &b, &d), 0u);
    api.BAR_Write8(b, 0x3F0, 100);  // a 100 ms period
    const uint64_t start = vc.cas.Ns();
    // Each read costs the bus access before it reaches the card: aim 1 us early.
    const struct {
        uint64_t us;
        uint8_t cteni;
    } pripady[] = {{1, 100}, {999, 100}, {1000, 99}, {10500, 90}, {99999, 1}, {100000, 100}, {250000, 50}};
    for (const auto& p : pripady) {
        vc.cas.Posun(start + p.us * 1000 - 1000 - vc.cas.Ns());
        EXPECT_EQ(api.BAR_Read8(b, 0x3F0), p.cteni) << p.us;
    }
}

// The circuits claim exactly the offsets of their layout: the four registers for
// writes, the time-mark register alone for reads; anything else is the model's.
TEST(ObvodyPreruseni, ClaimTheOffsetsOfTheirLayoutOnly) {
    simtest::VirtualniCas vc;
    simtest::Nahraj(R"({"cards": [{"model": 512}]})");
    auto karta = sim::Karta(0);
    sim::ObvodyPreruseni irq(*karta, {0x10, 0x14, 0x18, 0x1C}, 0);
    uint8_t v = 0xEE;
    for (uint32_t o : {0x10u, 0x14u, 0x18u, 0x00u, 0x20u, 0x180u, 0x3F0u}) EXPECT_FALSE(irq.Cti(o, v)) << o;
    EXPECT_EQ(v, 0xEE);
    ASSERT_TRUE(irq.Cti(0x1C, v));
    EXPECT_EQ(v, 0);  // generator stopped
    for (uint32_t o : {0x10u, 0x14u, 0x18u}) EXPECT_TRUE(irq.Zapis(o, 0)) << o;
    for (uint32_t o : {0x0Cu, 0x20u, 0x180u, 0x3F0u}) EXPECT_FALSE(irq.Zapis(o, 0)) << o;
    ASSERT_TRUE(irq.Zapis(0x1C, 40));
    vc.cas.Posun(15 * MS);
    ASSERT_TRUE(irq.Cti(0x1C, v));
    EXPECT_EQ(v, 25);
    // Enabled with the generator as source: the card's line counts the marks.
    ASSERT_TRUE(irq.Zapis(0x18, sim::IRQ_SRC_TIMEMARK));
    ASSERT_TRUE(irq.Zapis(0x10, sim::IRQ_CTRL_ENABLE));
    vc.cas.Posun(100 * MS);
    EXPECT_GT(karta->Preruseni().Pocet(), 0u);
    ASSERT_TRUE(irq.Zapis(0x10, 0));
}

}  // namespace
