#include <gtest/gtest.h>

#include "platform/Cas.h"
#include "platform/VirtualniCas.h"

namespace {

// The local date and time a test sets moves on with the virtual clock, across the
// end of a minute, a day, a leap February and a year.
TEST(MistniCas, SetDateMovesOnWithTheVirtualClock) {
    using platform::DatumCas;
    const struct {
        DatumCas pocatek;
        uint64_t posunS;
        DatumCas ocekavano;
    } pripady[] = {
        {{2026, 12, 15, 9, 5, 7}, 0, {2026, 12, 15, 9, 5, 7}},
        {{2026, 12, 15, 9, 5, 59}, 1, {2026, 12, 15, 9, 6, 0}},
        {{2024, 2, 28, 23, 59, 30}, 45, {2024, 2, 29, 0, 0, 15}},
        {{2025, 2, 28, 23, 59, 30}, 45, {2025, 3, 1, 0, 0, 15}},
        {{2026, 12, 31, 23, 59, 59}, 2, {2027, 1, 1, 0, 0, 1}},
    };
    for (const auto& p : pripady) {
        platform::VirtualniCas cas(0xFFFFFFF0u);
        platform::NastavZdrojCasu(&cas);
        cas.Posun(123'456'789);  // the date counts from when it is set
        cas.NastavDatum(p.pocatek);
        cas.Posun(p.posunS * 1'000'000'000u + 999'999'999u);  // whole seconds only
        EXPECT_EQ(platform::MistniCas(), p.ocekavano) << p.ocekavano.Rok << "-" << p.ocekavano.Mesic;
        platform::NastavZdrojCasu(nullptr);
    }
}

TEST(MistniCas, RealClockGivesAPlausibleDate) {
    const platform::DatumCas d = platform::MistniCas();
    EXPECT_GE(d.Rok, 2024);
    EXPECT_GE(d.Mesic, 1);
    EXPECT_LE(d.Mesic, 12);
    EXPECT_GE(d.Den, 1);
    EXPECT_LE(d.Den, 31);
    EXPECT_LE(d.Hodina, 23);
}

}  // namespace
