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

namespace {

TEST(ZnackaCasu, Iso8601WithMillisecondsAndTheOffset) {
    using platform::ZnackaCasu;
    const struct {
        ZnackaCasu znacka;
        const char* text;
    } pripady[] = {
        {{{2026, 12, 15, 22, 13, 42}, 123, 60}, "2026-12-15T22:13:42.123+01:00"},
        {{{2026, 7, 1, 0, 0, 0}, 0, 120}, "2026-07-01T00:00:00.000+02:00"},
        {{{2026, 1, 2, 3, 4, 5}, 9, 0}, "2026-01-02T03:04:05.009+00:00"},
        {{{2026, 1, 2, 3, 4, 5}, 999, -330}, "2026-01-02T03:04:05.999-05:30"},
    };
    for (const auto& p : pripady) EXPECT_EQ(platform::TextIso8601(p.znacka), p.text);
}

// The system's wall clock agrees with the local date and time to the second, and its
// offset is one a time zone can have.
TEST(ZnackaCasu, TheRealClockAgreesWithTheLocalTime) {
    platform::DatumCas pred, po;
    platform::ZnackaCasu z;
    do {
        pred = platform::MistniCas();
        z = platform::SkutecnaZnackaCasu();
        po = platform::MistniCas();
    } while (!(pred == po));
    EXPECT_EQ(z.Datum, pred);
    EXPECT_GE(z.Milisekundy, 0);
    EXPECT_LE(z.Milisekundy, 999);
    EXPECT_GE(z.PosunMinut, -12 * 60);
    EXPECT_LE(z.PosunMinut, 14 * 60);
}

// The monotonic microseconds follow the virtual clock and its sleep, far beyond the
// 32-bit ticks' wrap.
TEST(Mikrosekundy, FollowTheVirtualClock) {
    platform::VirtualniCas cas(0xFFFFFFFFu);
    platform::NastavZdrojCasu(&cas);
    const uint64_t t0 = platform::Mikrosekundy();
    platform::SpiMikrosekundy(5'000'000'000'123ull);
    EXPECT_EQ(platform::Mikrosekundy() - t0, 5'000'000'000'123ull);
    platform::NastavZdrojCasu(nullptr);
    const uint64_t a = platform::Mikrosekundy();
    platform::SpiMikrosekundy(2000);
    EXPECT_GE(platform::Mikrosekundy() - a, 2000u);
}

}  // namespace
