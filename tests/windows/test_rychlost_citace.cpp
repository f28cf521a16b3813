// The counter tabs showing the counters' rates while the counters run, the value grids
// unchanged.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "tests/windows/OknoNaSimulatoru.h"
#include "windows/BunkaRychlosti.h"
#include "windows/LXR5120ST_Okno.h"
#include "windows/LXR5260ST_Okno.h"
#include "windows/Mrizka.h"

namespace {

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
    // Whole counts a second, the unit in the strip's caption only.
    auto cislo = [&](int c) {
        const QString t = Bunka(pas, c, 0);
        bool cele = false;
        const int r = t.toInt(&cele);
        EXPECT_TRUE(cele) << t.toStdString();
        return r;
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
