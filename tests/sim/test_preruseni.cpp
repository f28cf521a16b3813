#include <gtest/gtest.h>

#include <thread>

#include "SimApi.h"

namespace {

using simtest::Api;

using simtest::MS;

struct Preruseni : testing::Test {
    simtest::VirtualniCas vc;
    Api api;
    std::shared_ptr<sim::KartaSim> karta;
    void SetUp() override {
        simtest::Nahraj(R"({"cards": [{"model": 576}]})");
        ASSERT_EQ(api.Open(0, 1), 0u);
        ASSERT_EQ(api.IRQ_SetTimeout(0, 1), 0u);  // what the program sets: 100 ms
        karta = sim::Karta(0);
    }
};

TEST_F(Preruseni, WaitWithoutInterruptEndsAfterTheTimeOut) {
    const uint64_t t0 = vc.cas.Ns();
    uint32_t v = 0;
    EXPECT_EQ(api.IRQ_Wait(0, &v), sim::KOD_CASOVY_LIMIT);
    EXPECT_EQ(vc.cas.Ns() - t0, 100 * MS);
    ASSERT_EQ(api.IRQ_SetTimeout(0, 0), 0u);  // 0: only looks
    EXPECT_EQ(api.IRQ_Wait(0, &v), sim::KOD_CASOVY_LIMIT);
    EXPECT_EQ(vc.cas.Ns() - t0, 100 * MS);
    EXPECT_EQ(api.IRQ_Count(0), 0u);
}

TEST_F(Preruseni, RaisedInterruptIsTakenByTheNextWaitOnce) {
    karta->Preruseni().Vyvolej();
    karta->Preruseni().Vyvolej();  // two before anyone waits: one event, two counted
    const uint64_t t0 = vc.cas.Ns();
    uint32_t v = 0;
    EXPECT_EQ(api.IRQ_Wait(0, &v), 0u);
    EXPECT_EQ(vc.cas.Ns(), t0);
    EXPECT_EQ(v, 2u);
    EXPECT_EQ(api.IRQ_Count(0), 2u);
    EXPECT_EQ(api.IRQ_Wait(0, &v), sim::KOD_CASOVY_LIMIT);
}

TEST_F(Preruseni, TimeMarkGeneratorInterruptsEveryPeriod) {
    const uint64_t t0 = vc.cas.Ns();
    karta->Preruseni().ZapniGenerator(250 * MS);
    // With a 100 ms time-out the waits end at 100 and 200 ms, the mark comes at 250.
    const uint32_t ocekavane[] = {sim::KOD_CASOVY_LIMIT, sim::KOD_CASOVY_LIMIT, 0, sim::KOD_CASOVY_LIMIT,
                                  sim::KOD_CASOVY_LIMIT, 0};
    const uint64_t casy[] = {100, 200, 250, 350, 450, 500};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(api.IRQ_Wait(0, nullptr), ocekavane[i]) << i;
        EXPECT_EQ(vc.cas.Ns() - t0, casy[i] * MS) << i;
    }
    EXPECT_EQ(api.IRQ_Count(0), 2u);
    EXPECT_EQ(karta->Preruseni().PosledniZnackaNs(), t0 + 500 * MS);
    // Marks nobody waited for are counted all the same; the next wait takes one event.
    vc.cas.Posun(1000 * MS);
    EXPECT_EQ(api.IRQ_Count(0), 6u);
    EXPECT_EQ(api.IRQ_Wait(0, nullptr), 0u);
    karta->Preruseni().VypniGenerator();
    vc.cas.Posun(1000 * MS);
    EXPECT_EQ(api.IRQ_Count(0), 6u);
    EXPECT_EQ(api.IRQ_Wait(0, nullptr), sim::KOD_CASOVY_LIMIT);
}

TEST_F(Preruseni, ReopeningForgetsAnInterruptNobodyTookButNotTheCount) {
    karta->Preruseni().Vyvolej();
    ASSERT_EQ(api.Close(0), 0u);
    EXPECT_EQ(api.IRQ_Count(0), 0u);  // closed: nothing to count
    ASSERT_EQ(api.Open(0, 1), 0u);
    ASSERT_EQ(api.IRQ_SetTimeout(0, 1), 0u);
    EXPECT_EQ(api.IRQ_Wait(0, nullptr), sim::KOD_CASOVY_LIMIT);
    EXPECT_EQ(api.IRQ_Count(0), 1u);
}

TEST(PreruseniRealnyCas, ClosingTheCardEndsAWaitInProgress) {
    simtest::Nahraj(R"({"cards": [{"model": 576}]})");
    Api api;
    ASSERT_EQ(api.Open(0, 1), 0u);
    ASSERT_EQ(api.IRQ_SetTimeout(0, 600), 0u);  // a minute: the test would hang if close did not end it
    uint32_t vysledek = 0;
    std::thread cekatel([&] { vysledek = api.IRQ_Wait(0, nullptr); });
    ASSERT_EQ(api.Close(0), 0u);
    cekatel.join();
    EXPECT_EQ(vysledek, sim::KOD_KARTA_NEOTEVRENA);
}

}  // namespace
