// Counters' rates: counts a second over the last second of readings, down-counting and
// wraps at the counter's range, how often the shown rate is rewritten, and the texts.
#include <gtest/gtest.h>

#include <cstdint>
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

TEST(RychlostCitace, Texts) {
    EXPECT_EQ(TextRychlosti(100.4), "100/s");
    EXPECT_EQ(TextRychlosti(2.54), "2,5/s");
    EXPECT_EQ(TextRychlosti(-25.0), "-25/s");
    EXPECT_EQ(TextRychlosti(0.0), "0,0/s");
}

}  // namespace
