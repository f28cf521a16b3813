// Counters' rates: counts a second over the last second of readings, down-counting and
// wraps at the counter's range, the texts; and the counter tabs showing them while the
// counters run, the value grids unchanged.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <optional>
#include <vector>

#include "tests/windows/OknoNaSimulatoru.h"
#include "windows/BunkaRychlosti.h"
#include "windows/LXR5120ST_Okno.h"
#include "windows/LXR5260ST_Okno.h"
#include "windows/Mrizka.h"
#include "windows/RychlostCitace.h"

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

// Two readings of running counters at least 120 ms apart.
void DvaTiky(OknoKarty& okno) {
    okno.Timer1Timer();
    QTest::qWait(120);
    okno.Timer1Timer();
}

class RychlostLXR5120 : public OknoNaSimulatoru {
protected:
    std::string Konfigurace() const override { return R"({"cards": [{"model": 528, "bus": 2, "slot": 4}]})"; }
};

// The default LXR-5120S: CNT0 and CNT2 count up, CNT1 down (through 0 to the 24-bit
// end). The strip under the value grid shows their rates while they run; the value
// grid keeps its cells.
TEST_F(RychlostLXR5120, TheStripShowsTheRatesWhileTheCountersRun) {
    auto okno = Otevri<TFormLXR5120ST>();
    auto* pas = Najdi<QTableWidget>(*okno, "StringGridRychlosti");
    EXPECT_EQ(Bunka(pas, 0, 0), "Rychlost [1/s]");
    Najdi<QPushButton>(*okno, "Button10")->click();  // "Start"
    DvaTiky(*okno);
    auto cislo = [&](int c) {
        QString t = Bunka(pas, c, 0);
        EXPECT_TRUE(t.endsWith("/s")) << t.toStdString();
        return t.chopped(2).replace(',', '.').toDouble();
    };
    EXPECT_GT(cislo(1), 0);
    EXPECT_LT(cislo(2), 0);
    EXPECT_GE(cislo(3), 0);  // 10 a second: a count or none in the time between
    auto* hodnoty = Najdi<QTableWidget>(*okno, "StringGrid6");
    EXPECT_FALSE(Bunka(hodnoty, 1, 1).contains('/'));
    Najdi<QPushButton>(*okno, "Button10")->click();  // "Stop"
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(Bunka(pas, c, 0), "") << c;
    okno->close();
}

class RychlostLXR5260 : public OknoNaSimulatoru {
protected:
    std::string Konfigurace() const override { return R"({"cards": [{"model": 534, "bus": 2, "slot": 4}]})"; }
};

// The LXR-5260's rates are drawn in the input-signal cells, whose texts stay "0"/"1";
// the value cell describes its rate; "Nulovat" clears them until two readings again.
TEST_F(RychlostLXR5260, RatesBesideTheValuesAndClearedByAReset) {
    auto okno = Otevri<TFormLXR5260ST>();
    Najdi<QPushButton>(*okno, "Button10")->click();  // "Start"
    DvaTiky(*okno);
    for (const char* jmeno : {"StringGrid6", "StringGrid2", "StringGrid3"}) {
        auto* m = Najdi<QTableWidget>(*okno, jmeno);
        for (int k = 1; k <= 8; ++k) {
            const QString r = RychlostNaMiste({m, k, 2, true});
            EXPECT_TRUE(r.endsWith("/s")) << jmeno << " " << k << ": " << r.toStdString();
            EXPECT_TRUE(Bunka(m, k, 2) == "0" || Bunka(m, k, 2) == "1");
            EXPECT_EQ(m->item(1, k)->data(Qt::AccessibleDescriptionRole).toString(), "rychlost " + r);
        }
    }
    Najdi<QPushButton>(*okno, "Button8")->click();  // "Nulovat"
    auto* m = Najdi<QTableWidget>(*okno, "StringGrid6");
    EXPECT_EQ(RychlostNaMiste({m, 1, 2, true}), "");
    okno->Timer1Timer();
    EXPECT_EQ(RychlostNaMiste({m, 1, 2, true}), "");  // one reading since the reset
    QTest::qWait(120);
    okno->Timer1Timer();
    EXPECT_NE(RychlostNaMiste({m, 1, 2, true}), "");
    okno->close();
}

}  // namespace
