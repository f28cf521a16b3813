// Counters' rates: counts a second over the last second of readings, down-counting and
// wraps at the counter's range, how often the shown rate is rewritten, and the texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "cisla/RychlostCitace.h"

namespace {

constexpr uint64_t MS = 1000;

TEST(RychlostCitace, CountsASecondOverTheLastSecond) {
    const struct {
        const char* pripad;
        std::vector<std::pair<uint64_t, uint32_t>> cteni;  // ms, value
        uint32_t rozsah;
        std::optional<double> zaSekundu;
    } pripady[] = {
        {"one reading", {{0, 5}}, 0xFFFFFFFF, std::nullopt},
        {"up", {{0, 0}, {100, 10}, {200, 20}}, 0xFFFFFFFF, 100.0},
        // Only the last second counts: the slow start has gone.
        {"the last second", {{0, 0}, {500, 1}, {1000, 2}, {1500, 502}, {2000, 1002}}, 0xFFFFFFFF, 1000.0},
        // Kept: the reading at or before a second ago, here 1.1 s back.
        {"a second back or more", {{0, 0}, {400, 40}, {1500, 150}}, 0xFFFFFFFF, 110.0 / 1.1},
        {"down through 0 at 32 bits", {{0, 10}, {1000, 4294967286u}}, 0xFFFFFFFF, -20.0},
        {"up through the 24-bit end", {{0, 16777210}, {500, 4}}, 0xFFFFFF, 20.0},
        {"down through 0 at 24 bits", {{0, 3}, {250, 16777212}}, 0xFFFFFF, -28.0},
        {"a range set: it wraps after 999", {{0, 990}, {1000, 15}}, 999, 25.0},
        {"standing still", {{0, 7}, {300, 7}}, 0xFFFFFFFF, 0.0},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.pripad);
        RychlostCitace r;
        for (const auto& [ms, v] : p.cteni) r.Pridej(ms * MS, v);
        const auto z = r.ZaSekundu(p.rozsah);
        ASSERT_EQ(z.has_value(), p.zaSekundu.has_value());
        if (z) {
            EXPECT_NEAR(*z, *p.zaSekundu, 1e-9);
        }
    }
    RychlostCitace r;
    r.Pridej(0, 1);
    r.Pridej(100 * MS, 2);
    r.Vymaz();
    r.Pridej(200 * MS, 3);
    EXPECT_FALSE(r.ZaSekundu(0xFFFFFFFF));
}

// The text shown is written the first time and then at most twice a second; a clear
// shows the next rate at once.
TEST(RychlostCitace, AShownRateIsRewrittenAtMostTwiceASecond) {
    RychlostCitace r;
    std::vector<uint64_t> zapsano;
    for (uint64_t ms = 0; ms <= 1300; ms += 100) {
        if (ms == 1000) r.Vymaz();
        if (r.UkazatZnovu(ms * MS)) zapsano.push_back(ms);
    }
    EXPECT_EQ(zapsano, (std::vector<uint64_t>{0, 500, 1000}));
}

// A counter counting steadily, read at a refresh whose ticks wander by a few
// milliseconds: after its first second the rate shown is one number all along. Counted
// over about a second, the count alone is 99, 100 or 101 at 100 a second.
struct StalyCitac {
    double zaSekundu;  // its rate
    double faze;       // where between two counts it starts
    uint32_t rozsah;
    uint32_t start;
    uint32_t Hodnota(uint64_t us) const {
        const double n = std::floor(zaSekundu * double(us) / 1e6 + faze);
        const double modul = double(rozsah) + 1;
        return uint32_t(std::fmod(std::fmod(double(start) + n, modul) + modul, modul));
    }
};

// The refresh's ticks: 100 ms give or take a few, and a few hundred microseconds off.
std::vector<uint64_t> Tiky(uint64_t doMs, uint64_t posunUs) {
    const int odchylky[] = {0, 3, -4, 1, 6, -2, -5, 2, 4, -3, 0, -1, 5, -6};
    std::vector<uint64_t> t;
    uint64_t us = posunUs;
    for (size_t i = 0; us <= doMs * MS; ++i) {
        t.push_back(us);
        us += uint64_t(int64_t(100 * MS) + odchylky[i % std::size(odchylky)] * int64_t(MS) + int64_t(i % 3) * 137);
    }
    return t;
}

TEST(RychlostCitace, ASteadyRateShowsOneNumber) {
    const struct {
        StalyCitac citac;
        int64_t nejmene, nejvice;  // what may be shown
    } pripady[] = {
        {{100, 0.0, 0xFFFFFFFF, 0}, 100, 100},
        {{100, 0.37, 0xFFFFFFFF, 0}, 100, 100},
        {{100, 0.93, 0xFFFFFFFF, 5}, 100, 100},
        {{1000, 0.5, 0xFFFFFFFF, 0}, 999, 1001},
        {{12345, 0.21, 0xFFFFFFFF, 0}, 12330, 12360},
        {{-100, 0.61, 0xFFFFFF, 20}, -100, -100},  // down through 0 at 24 bits
        {{2.5, 0.3, 0xFFFFFFFF, 0}, 2, 3},
        {{0.4, 0.8, 0xFFFFFFFF, 0}, 0, 1},
    };
    for (const auto& p : pripady) {
        for (uint64_t posun : {0u, 333u, 71'000u}) {
            SCOPED_TRACE(testing::Message() << p.citac.zaSekundu << "/s, phase " << p.citac.faze << ", " << posun);
            RychlostCitace r;
            std::vector<int64_t> ukazane;
            for (uint64_t t : Tiky(20'000, posun)) {
                r.Pridej(t, p.citac.Hodnota(t));
                const auto u = r.Ukazana(p.citac.rozsah);
                ASSERT_EQ(u.has_value(), t != posun);
                if (t >= posun + 1200 * MS) ukazane.push_back(*u);
            }
            ASSERT_FALSE(ukazane.empty());
            EXPECT_EQ(*std::min_element(ukazane.begin(), ukazane.end()),
                      *std::max_element(ukazane.begin(), ukazane.end()));
            EXPECT_GE(ukazane.front(), p.nejmene);
            EXPECT_LE(ukazane.front(), p.nejvice);
        }
    }
}

// A counter that stalls, or doubles its rate, shows it within the second that measures
// it: the number held against the readings' uncertainty gives way to the new rate.
TEST(RychlostCitace, AChangeShowsWithinASecond) {
    const struct {
        const char* pripad;
        double pred, po;  // counts a second before and after 5 s
        int64_t ukazano;
    } pripady[] = {
        {"a stall", 100, 0, 0},
        {"twice as fast", 100, 200, 200},
        {"reversed", 50, -50, -50},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.pripad);
        RychlostCitace r;
        std::optional<int64_t> ukazana;
        for (uint64_t t : Tiky(8'000, 250)) {
            const double s = double(t) / 1e6;
            const double n = s < 5 ? p.pred * s : p.pred * 5 + p.po * (s - 5);
            r.Pridej(t, uint32_t(int64_t(std::floor(n + 0.5)) & 0xFFFFFF));
            ukazana = r.Ukazana(0xFFFFFF);
            if (t < 4'900 * MS && t > 1'200 * MS) {
                EXPECT_EQ(*ukazana, int64_t(p.pred)) << t;
            }
            if (t >= 6'150 * MS) {
                EXPECT_EQ(*ukazana, p.ukazano) << t;
            }
        }
    }
}

// The place shows Ukazana's rate, rewritten at most twice a second; a clear forgets it.
TEST(RychlostCitace, ThePlaceShowsTheRateRewrittenTwiceASecond) {
    RychlostCitace r;
    std::vector<std::optional<int64_t>> naMiste;
    // 100 a second for 0.3 s, then 200 a second: the place keeps 100 until 0.6 s,
    // when it takes the rate measured since the start.
    const uint32_t hodnoty[] = {0, 10, 20, 30, 50, 70, 90};
    for (uint64_t i = 0; i < std::size(hodnoty); ++i) {
        r.Pridej(i * 100 * MS, hodnoty[i]);
        naMiste.push_back(r.NaMiste(i * 100 * MS, 0xFFFFFFFF));
    }
    EXPECT_EQ(naMiste, (std::vector<std::optional<int64_t>>{std::nullopt, 100, 100, 100, 100, 100, 150}));
    r.Vymaz();
    r.Pridej(800 * MS, 100);
    EXPECT_FALSE(r.NaMiste(800 * MS, 0xFFFFFFFF));
    r.Pridej(900 * MS, 120);
    EXPECT_EQ(r.NaMiste(900 * MS, 0xFFFFFFFF), 200);
}

TEST(RychlostCitace, Texts) {
    EXPECT_EQ(TextRychlosti(100, false), "100");
    EXPECT_EQ(TextRychlosti(100, true), "100/s");
    EXPECT_EQ(TextRychlosti(-25, true), "-25/s");
    EXPECT_EQ(TextRychlosti(0, false), "0");
}

}  // namespace
