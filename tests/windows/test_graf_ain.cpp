// The analog inputs' plot: which samples each time window shows and where, the
// lowest/highest drawing of a long window, the voltage axis following the gains of the
// inputs shown, a legend click hiding an input, and the MFX window feeding it from its
// refresh.
#include <QChart>
#include <QComboBox>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <array>

#include "tests/windows/OknoNaSimulatoru.h"
#include "windows/GrafAIN.h"
#include "windows/MFX5380KNR_Okno.h"
#include "windows/Mrizka.h"

namespace {

constexpr uint64_t kSekundaUs = 1'000'000;

struct Stranka {
    QWidget stranka;
    GrafAIN* graf;
    Stranka() : graf(new GrafAIN(&stranka, 10)) {
        stranka.resize(600, 300);
        stranka.show();
    }
    // `kolik` samples 100 ms apart; input k reads k + i/1000 V at sample i, except
    // the spikes given.
    void Pridej(int kolik, std::array<int, 8> zesileni = {}, std::pair<int, double> spicka = {-1, 0}) {
        for (int i = 0; i < kolik; ++i) {
            std::array<double, 8> v{};
            for (int k = 0; k < 8; ++k) v[size_t(k)] = k + (n + i) / 1000.0;
            if (n + i == spicka.first) v[3] = spicka.second;
            graf->Pridej(uint64_t(n + i) * kSekundaUs / 10, v, zesileni);
        }
        n += kolik;
    }
    int n = 0;
};

TEST(GrafAIN, EachWindowShowsItsLastSecondsCountedBackFromTheLatestSample) {
    Stranka s;
    s.Pridej(700);  // 69.9 s
    const struct {
        int okno;
        qsizetype bodu;
        double prvniX;
    } pripady[] = {{0, 101, -10.0}, {1, 601, -60.0}, {2, 700, -69.9}};
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.okno);
        s.graf->VyberOkna()->setCurrentIndex(p.okno);
        EXPECT_EQ(s.graf->OsaCasu()->min(), -GrafAIN::kOkna[size_t(p.okno)]);
        EXPECT_EQ(s.graf->OsaCasu()->max(), 0);
        for (int k = 0; k < 8; ++k) {
            const QList<QPointF> b = s.graf->Rada(k)->points();
            ASSERT_EQ(b.size(), p.bodu) << k;
            EXPECT_NEAR(b.front().x(), p.prvniX, 1e-9);
            EXPECT_EQ(b.back().x(), 0.0);
            EXPECT_NEAR(b.back().y(), k + 0.699, 1e-12);
            EXPECT_NEAR(b[b.size() - 2].x(), -0.1, 1e-9);
        }
    }
    // The latest values in the legend.
    EXPECT_EQ(s.graf->Rada(2)->name(), "AIN2 2,6990 V");
}

// Ten minutes of samples are drawn as lowest/highest pairs: at most the plot's points,
// in time order, and a single sample's spike is still there. Such a window moves on a
// stretch of samples at a time; the legend has every latest value.
TEST(GrafAIN, ALongWindowKeepsEveryPeak) {
    Stranka s;
    s.graf->VyberOkna()->setCurrentIndex(2);
    s.Pridej(6500, {}, {4321, -9.5});
    const QList<QPointF> b = s.graf->Rada(3)->points();
    EXPECT_LE(b.size(), GrafAIN::kNejvicBodu);
    EXPECT_GT(b.size(), GrafAIN::kNejvicBodu / 2);
    EXPECT_TRUE(std::is_sorted(b.begin(), b.end(), [](const QPointF& a, const QPointF& c) { return a.x() < c.x(); }));
    EXPECT_NEAR(b.front().x(), -600.0, 0.1);
    // Input 3 rises by 1 mV a sample: its highest point is the latest sample drawn.
    const auto nejvetsi = std::max_element(b.begin(), b.end(), [](auto& a, auto& c) { return a.y() < c.y(); });
    EXPECT_EQ(nejvetsi->x(), 0.0);
    const int posledni = static_cast<int>(std::lround((nejvetsi->y() - 3) * 1000));
    EXPECT_GT(posledni, 6499 - 11);
    const auto nejmensi = std::min_element(b.begin(), b.end(), [](auto& a, auto& c) { return a.y() < c.y(); });
    EXPECT_EQ(nejmensi->y(), -9.5);
    EXPECT_NEAR(nejmensi->x(), -(posledni - 4321) / 10.0, 1e-9);
    // The legend's value is at most half a second old: one of the last five samples.
    const QString jmeno = s.graf->Rada(3)->name();
    ASSERT_TRUE(jmeno.startsWith("AIN3 ") && jmeno.endsWith(" V")) << jmeno.toStdString();
    const double v = jmeno.mid(5, jmeno.size() - 7).replace(',', '.').toDouble();
    EXPECT_GE(v, 9.495);
    EXPECT_LE(v, 9.499);
}

// The voltage axis spans the largest full scale among the inputs shown; a click on a
// legend entry hides its input (its entry stays) and a second shows it again.
TEST(GrafAIN, TheVoltageAxisFollowsTheGainsOfTheInputsShown) {
    Stranka s;
    s.Pridej(3, {0, 1, 2, 3, 4, 5, 5, 5});
    EXPECT_EQ(s.graf->OsaNapeti()->max(), 10.0);
    EXPECT_EQ(s.graf->OsaNapeti()->min(), -10.0);
    auto klik = [&](int k) {
        const auto m = s.graf->Graf()->legend()->markers(s.graf->Rada(k));
        ASSERT_EQ(m.size(), 1);
        emit m[0]->clicked();
    };
    klik(0);
    EXPECT_FALSE(s.graf->Rada(0)->isVisible());
    EXPECT_TRUE(s.graf->Graf()->legend()->markers(s.graf->Rada(0))[0]->isVisible());
    EXPECT_EQ(s.graf->OsaNapeti()->max(), 5.0);
    for (int k : {1, 2, 3}) klik(k);
    EXPECT_EQ(s.graf->OsaNapeti()->max(), 0.625);
    EXPECT_EQ(s.graf->OsaNapeti()->min(), -0.625);
    klik(2);
    EXPECT_TRUE(s.graf->Rada(2)->isVisible());
    EXPECT_EQ(s.graf->OsaNapeti()->max(), 2.5);
    // A gain changed on the card moves the axis with the next sample.
    s.Pridej(1, {0, 1, 4, 3, 4, 5, 5, 5});
    EXPECT_EQ(s.graf->OsaNapeti()->max(), 0.625);
}

class OknoMFXGraf : public OknoNaSimulatoru {
protected:
    std::string Konfigurace() const override {
        return R"({"cards": [{"model": 576, "bus": 2, "slot": 4,
                   "ain": [{"signal": "constant", "value": -3.25}, {"signal": "constant", "value": 0.5}]}]})";
    }
};

// The refresh feeds the plot with the values it shows in the grid, while another tab
// is shown too.
TEST_F(OknoMFXGraf, TheRefreshFeedsThePlotWithTheGridsValues) {
    auto okno = Otevri<TFormMFX5380KNR>();
    auto* graf = Najdi<GrafAIN>(*okno, "GrafAIN");
    ASSERT_NE(graf, nullptr);
    Tikni(*okno, 3);
    Najdi<QTabWidget>(*okno, "PageControl1")->setCurrentIndex(3);  // "Test - AIN"
    EXPECT_TRUE(graf->isVisible());
    auto* mrizka = Najdi<QTableWidget>(*okno, "StringGrid4");
    for (int k = 0; k < 8; ++k) {
        const QList<QPointF> b = graf->Rada(k)->points();
        ASSERT_EQ(b.size(), 3) << k;
        EXPECT_EQ(QString::number(b.back().y(), 'f', 4).replace('.', ','), Bunka(mrizka, k + 1, 3)) << k;
        EXPECT_LT(b.front().x(), b[1].x());
    }
    EXPECT_NEAR(graf->Rada(0)->points().back().y(), -3.25, 0.001);
    EXPECT_NEAR(graf->Rada(1)->points().back().y(), 0.5, 0.001);
    okno->close();
}

}  // namespace
