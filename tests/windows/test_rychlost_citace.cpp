// The counter tabs showing the counters' rates while the counters run, the value grids
// unchanged, and "Graf rychlosti": the rates of the last minute in a plot; the shared
// counter tab with a column for each of the family's counters.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "tests/windows/OknoNaSimulatoru.h"
#include "windows/BunkaRychlosti.h"
#include "windows/GrafPrubehu.h"
#include "windows/LXR5120ST_Okno.h"
#include "windows/LXR5260ST_Okno.h"
#include "windows/MFX5380KNR_Okno.h"
#include "windows/Mrizka.h"
#include "windows/SpolecneZalozky.h"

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

// Shows the window's "Test - CNT" page.
void UkazCNT(OknoKarty& okno) {
    auto* zalozky = okno.findChild<QTabWidget*>("PageControl1");
    for (int i = 0; i < zalozky->count(); ++i) {
        if (zalozky->tabText(i) == "Test - CNT") zalozky->setCurrentIndex(i);
    }
}

// "Graf rychlosti" is off at first and the window as its layout gives it. Ticked, the
// window is taller by the plot, which stands under the tab's buttons, the window's
// buttons and status bar moved down; the plot's curves end at the rates the strip shows,
// its legend names them, and a counter counting down takes the axis below 0. Unticked,
// the window is as before.
TEST_F(RychlostLXR5120, TheRatePlotShowsTheStripsRatesUnderTheTab) {
    auto okno = Otevri<TFormLXR5120ST>();
    UkazCNT(*okno);
    auto* pole = Najdi<QCheckBox>(*okno, "CheckBoxGrafRychlosti");
    EXPECT_EQ(pole->text(), "Graf rychlosti");
    EXPECT_FALSE(pole->isChecked());
    EXPECT_EQ(okno->findChild<GrafPrubehu*>("GrafRychlosti"), nullptr);
    const QSize velikost = okno->size();
    auto* cancel = Najdi<QPushButton>(*okno, "Button1");
    const QPoint mistoCancel = cancel->pos();
    Najdi<QPushButton>(*okno, "Button10")->click();  // "Start"
    pole->click();
    auto* graf = Najdi<GrafPrubehu>(*okno, "GrafRychlosti");
    EXPECT_EQ(okno->size(), velikost + QSize(0, GrafRychlosti::kVyska));
    EXPECT_EQ(cancel->pos(), mistoCancel + QPoint(0, GrafRychlosti::kVyska));
    EXPECT_TRUE(graf->isVisible());
    EXPECT_GE(graf->y(), Najdi<QPushButton>(*okno, "Button10")->geometry().bottom());
    EXPECT_LE(graf->geometry().bottom(), graf->parentWidget()->height());
    EXPECT_GT(graf->height(), 100);
    DvaTiky(*okno);
    QTest::qWait(120);
    okno->Timer1Timer();
    auto* pas = Najdi<QTableWidget>(*okno, "StringGridRychlosti");
    for (int k = 0; k < 3; ++k) {
        const QString pasu = Bunka(pas, k + 1, 0);
        EXPECT_EQ(graf->TextLegendy(k), QString("CNT%1 %2 /s").arg(k).arg(pasu));
        const std::vector<QPointF> krivka = graf->Krivka(k);
        ASSERT_GE(krivka.size(), 1u) << k;
        const double pixel = (graf->OsaDo() - graf->OsaOd()) / graf->Plocha().height();
        EXPECT_NEAR(graf->HodnotaNaY(k, krivka.back().y()), pasu.toDouble(), 1.5 * pixel) << k;
    }
    EXPECT_LT(graf->OsaOd(), 0);  // CNT1 counts down
    EXPECT_EQ(graf->OsaOd(), -graf->OsaDo());
    pole->click();
    EXPECT_EQ(okno->size(), velikost);
    EXPECT_EQ(cancel->pos(), mistoCancel);
    EXPECT_FALSE(graf->isVisible());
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

// The windows' counter tabs stand as their layouts give them: the values' grid, its
// caption and "Start" at the layout's left edge, right of the settings.
TEST_F(RychlostLXR5120, TheValuesStandWhereTheLayoutPutsThem) {
    auto okno = Otevri<TFormLXR5120ST>();
    EXPECT_EQ(Najdi<QTableWidget>(*okno, "StringGrid6")->x(), 432);
    EXPECT_EQ(Najdi<QPushButton>(*okno, "Button10")->x(), 432);
    EXPECT_EQ(Najdi<QTableWidget>(*okno, "StringGrid7")->columnCount(), 4);
    okno->close();
}

class RychlostMFX : public OknoNaSimulatoru {};

TEST_F(RychlostMFX, TheValuesStandWhereTheLayoutPutsThem) {
    auto okno = Otevri<TFormMFX5380KNR>();
    EXPECT_EQ(Najdi<QTableWidget>(*okno, "StringGrid6")->x(), 320);
    EXPECT_EQ(Najdi<QLabel>(*okno, "Label11")->x(), 320);
    EXPECT_EQ(Najdi<QTableWidget>(*okno, "StringGrid7")->columnCount(), 3);
    okno->close();
}

// The LXR-5260's plot has a curve for each of the 24 counters, named with the rates the
// cells show.
TEST_F(RychlostLXR5260, TheRatePlotNamesTheRatesTheCellsShow) {
    auto okno = Otevri<TFormLXR5260ST>();
    UkazCNT(*okno);
    Najdi<QPushButton>(*okno, "Button10")->click();  // "Start"
    Najdi<QCheckBox>(*okno, "CheckBoxGrafRychlosti")->click();
    DvaTiky(*okno);
    auto* graf = Najdi<GrafPrubehu>(*okno, "GrafRychlosti");
    ASSERT_EQ(graf->PocetKrivek(), 24);
    for (int n = 0; n < 24; ++n) {
        auto* m = Najdi<QTableWidget>(*okno, n < 8 ? "StringGrid6" : n < 16 ? "StringGrid2" : "StringGrid3");
        const QString r = RychlostNaMiste({m, n % 8 + 1, 2, true});
        EXPECT_EQ(graf->TextLegendy(n), QString("CNT%1 %2 /s").arg(n).arg(r.chopped(2))) << n;
        EXPECT_FALSE(graf->Krivka(n).empty()) << n;
    }
    okno->close();
}

// The plot on a window of its own: a page in a page control, a button under it.
struct OknoSGrafem {
    QWidget okno;
    QTabWidget* zalozky = new QTabWidget(&okno);
    QWidget* stranka = new QWidget;
    QPushButton* tlacitko = new QPushButton("Cancel", &okno);
    GrafRychlosti* graf;
    explicit OknoSGrafem(int citacu) {
        okno.setFixedSize(700, 340);
        zalozky->setGeometry(4, 4, 692, 280);
        zalozky->addTab(stranka, "Test - CNT");
        tlacitko->setGeometry(600, 290, 75, 25);
        graf = new GrafRychlosti(stranka, 100, 200, 230, citacu);
        okno.show();
    }
    // Rates `r` for each counter, from `odMs` to `doMs` every 100 ms.
    void Pridej(uint64_t odMs, uint64_t doMs, const std::function<int64_t(size_t citac, uint64_t ms)>& r) {
        std::vector<std::optional<int64_t>> v(size_t(graf->Graf() ? graf->Graf()->PocetKrivek() : 1));
        for (uint64_t ms = odMs; ms <= doMs; ms += 100) {
            for (size_t c = 0; c < v.size(); ++c) v[c] = r(c, ms);
            graf->Pridej(ms * 1000, v);
        }
    }
};

// Unticked, the plot takes nothing; ticked, a counter that stalls drops to 0 at the end
// of its curve, and a pause in the rates (the counters stopped and started again) starts
// the plot again instead of joining the runs.
TEST(GrafRychlosti, AStallDropsTo0AndAPauseStartsThePlotAgain) {
    OknoSGrafem o(2);
    o.Pridej(0, 1000, [](size_t, uint64_t) { return 100; });
    EXPECT_EQ(o.graf->Graf(), nullptr);
    o.graf->Pole()->click();
    EXPECT_EQ(o.okno.height(), 340 + GrafRychlosti::kVyska);
    EXPECT_EQ(o.tlacitko->y(), 290 + GrafRychlosti::kVyska);
    GrafPrubehu* g = o.graf->Graf();
    ASSERT_NE(g, nullptr);
    // CNT1 stalls at 10 s.
    o.Pridej(2000, 15000, [](size_t c, uint64_t ms) { return c == 1 && ms >= 10000 ? 0 : 100; });
    EXPECT_EQ(g->OsaOd(), 0);
    EXPECT_EQ(g->OsaDo(), 100);
    const std::vector<QPointF> k0 = g->Krivka(0), k1 = g->Krivka(1);
    ASSERT_FALSE(k0.empty());
    ASSERT_FALSE(k1.empty());
    EXPECT_NEAR(g->HodnotaNaY(0, k0.back().y()), 100, 1);
    EXPECT_NEAR(g->HodnotaNaY(1, k1.back().y()), 0, 1);
    EXPECT_NEAR(g->HodnotaNaY(1, k1.front().y()), 100, 1);
    EXPECT_NEAR(g->SekundyNaX(k1.front().x()), 13, 0.3);  // 13 s back: the plot started at 2 s
    EXPECT_EQ(g->TextLegendy(1), "CNT1 0 /s");
    // Counting again 5 s later: only the new run is drawn.
    o.Pridej(20000, 22000, [](size_t, uint64_t) { return 50; });
    EXPECT_NEAR(g->SekundyNaX(g->Krivka(1).front().x()), 2, 0.3);
    EXPECT_EQ(g->OsaDo(), 50);
}

// 24 counters: the legend's entries stand in columns within the plot, each click on an
// entry hides its own counter.
TEST(GrafRychlosti, ALegendOf24CountersInColumnsWithinThePlot) {
    OknoSGrafem o(24);
    o.graf->Pole()->click();
    GrafPrubehu* g = o.graf->Graf();
    o.Pridej(0, 2000, [](size_t c, uint64_t) { return int64_t(c) * 10; });
    const QRect cely = g->rect();
    for (int k = 0; k < 24; ++k) {
        const QRect r = g->PolozkaLegendy(k);
        EXPECT_TRUE(cely.contains(r)) << k;
        EXPECT_FALSE(r.intersects(g->Plocha())) << k;
        for (int j = 0; j < k; ++j) EXPECT_FALSE(r.intersects(g->PolozkaLegendy(j))) << k << " " << j;
    }
    for (int k : {0, 11, 16, 23}) {
        QTest::mouseClick(g, Qt::LeftButton, {}, g->PolozkaLegendy(k).center());
        for (int j = 0; j < 24; ++j) EXPECT_EQ(g->Zobrazena(j), j != k) << k << " " << j;
        QTest::mouseClick(g, Qt::LeftButton, {}, g->PolozkaLegendy(k).center());
    }
}

// The shared counter tab has a column for each counter it is given, however many its
// layout names: the counters past the named ones get controls named after them, the
// values' grid moves right of the wider settings, and "Nastavit" reads and hands over
// every counter's settings.
TEST(ZalozkaCitacu, AColumnForEachOfTheFamilysCounters) {
    QWidget stranka;
    stranka.resize(1100, 300);
    const RozlozeniZalozkyCitacu r{.XHodnot = 320,
                                   .SirkyHodnot = {82, 81, 82},
                                   .CislaRezimu = {9, 10},
                                   .CislaFiltru = {11, 12},
                                   .CislaResetu = {13, 14},
                                   .JmenaRozsahu = {"Edit2", "Edit3"},
                                   .JmenaPredvoleb = {"Edit6", "Edit7"},
                                   .Max = 0xFFFF};
    ZalozkaCitacu z = VytvorZalozkuCitacu(&stranka, r, 5);
    EXPECT_EQ(z.StringGrid7->columnCount(), 6);
    EXPECT_EQ(z.StringGrid6->columnCount(), 6);
    EXPECT_EQ(z.StringGridRychlosti->columnCount(), 6);
    EXPECT_EQ(Bunka(z.StringGrid7, 5, 0), "CNT4");
    EXPECT_EQ(Bunka(z.StringGrid6, 5, 0), "CNT4");
    EXPECT_EQ(z.StringGrid6->columnWidth(5), 82);
    for (const char* jmeno : {"ComboBox9", "ComboBox14", "Edit3", "Edit7", "ComboBoxRezimCNT2", "ComboBoxFiltrCNT4",
                              "ComboBoxResetCNT4", "EditRozsahCNT4", "EditPredvolbaCNT4"}) {
        EXPECT_NE(stranka.findChild<QWidget*>(jmeno), nullptr) << jmeno;
    }
    EXPECT_GT(z.StringGrid6->x(), z.StringGrid7->geometry().right());
    EXPECT_EQ(z.Label11->x(), z.StringGrid6->x());
    EXPECT_EQ(z.Button10->x(), z.StringGrid6->x());

    stranka.findChild<QLineEdit*>("EditRozsahCNT4")->setText("77");
    stranka.findChild<QComboBox*>("ComboBoxRezimCNT4")->setCurrentIndex(3);
    const auto cti = [](const QLineEdit* pole, const QString& nazev, uint32_t min, uint32_t max, uint32_t& hodnota) {
        bool ok = false;
        hodnota = pole->text().toUInt(&ok);
        EXPECT_FALSE(nazev.isEmpty());
        return ok && hodnota >= min && hodnota <= max;
    };
    std::vector<NastaveniCitaceZalozky> ulozeno;
    ASSERT_TRUE(z.Nastav(cti, [&](size_t, const NastaveniCitaceZalozky& n) { ulozeno.push_back(n); }));
    ASSERT_EQ(ulozeno.size(), 5u);
    EXPECT_EQ(ulozeno[4].Rozsah, 77u);
    EXPECT_EQ(ulozeno[4].Rezim, 3);
    EXPECT_EQ(ulozeno[0].Rozsah, 0xFFFFu);
    z.UkazCitac(4, 1234, 0b0101, 0, 0xFFFF);
    EXPECT_EQ(Bunka(z.StringGrid6, 5, 1), "1234");
    EXPECT_EQ(Bunka(z.StringGrid6, 5, 2), "1");
}

}  // namespace
