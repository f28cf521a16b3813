// The analog inputs' plot: what each time window draws and where, the lowest/highest
// drawing of a long window, the voltage axis following the gains of the inputs shown
// or each input in its own range, a legend click hiding an input, the cursor's texts,
// the picture drawn a column strip at a time being the picture drawn whole, and the
// MFX window feeding it from its refresh with the grid's values.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>

#include "tests/windows/OknoNaSimulatoru.h"
#include "windows/GrafAIN.h"
#include "windows/MFX5380KNR_Okno.h"
#include "windows/Mrizka.h"

namespace {

constexpr uint64_t kSekundaUs = 1'000'000;

// The plot with every polyline handed to the painter recorded.
class ZaznamGrafu : public GrafAIN {
public:
    using GrafAIN::GrafAIN;
    struct Cara {
        int k;
        std::vector<QPointF> body;
    };
    std::vector<Cara> cary;

protected:
    void KresliKrivku(QPainter& p, int k, const QPointF* body, int pocet) override {
        cary.push_back({k, std::vector<QPointF>(body, body + pocet)});
        GrafAIN::KresliKrivku(p, k, body, pocet);
    }
};

struct Stranka {
    QWidget stranka;
    ZaznamGrafu* graf;
    Stranka() : graf(new ZaznamGrafu(&stranka, 30)) {
        stranka.resize(600, 300);
        stranka.show();
    }
    // `kolik` samples 100 ms apart; input k reads k/2 + i/1000 V at sample i (input 0
    // from 0 down), except the spike given.
    void Pridej(int kolik, std::array<int, 8> zesileni = {}, std::pair<int, double> spicka = {-1, 0}) {
        for (int i = 0; i < kolik; ++i) {
            graf->Pridej(uint64_t(n) * kSekundaUs / 10, Hodnoty(n, spicka), zesileni);
            ++n;
        }
    }
    static std::array<double, 8> Hodnoty(int i, std::pair<int, double> spicka = {-1, 0}) {
        std::array<double, 8> v{};
        for (int k = 0; k < 8; ++k) v[size_t(k)] = k / 2.0 + i / 1000.0;
        v[0] = -i / 1000.0;
        if (i == spicka.first) v[3] = spicka.second;
        return v;
    }
    int n = 0;
};

double VyskaKrivky(const std::vector<QPointF>& b) {
    const auto [lo, hi] = std::minmax_element(b.begin(), b.end(), [](auto& a, auto& c) { return a.y() < c.y(); });
    return hi->y() - lo->y();
}

TEST(GrafAIN, EachWindowDrawsItsLastSecondsAtTheirTimesAndValues) {
    Stranka s;
    s.Pridej(700);  // 69.9 s
    const double sirka = s.graf->Plocha().width();
    const struct {
        int okno;
        int vzorku;  // samples in the window
        std::vector<QString> casy;
    } pripady[] = {{0, 100, {"-10 s", "-8 s", "-6 s", "-4 s", "-2 s", "0 s"}},
                   {1, 600, {"-60 s", "-50 s", "-40 s", "-30 s", "-20 s", "-10 s", "0 s"}},
                   {2, 700, {"-600 s", "-500 s", "-400 s", "-300 s", "-200 s", "-100 s", "0 s"}}};
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.okno);
        s.graf->VyberOkna()->setCurrentIndex(p.okno);
        EXPECT_EQ(s.graf->PopiskyOsyCasu(), p.casy);
        for (int k = 0; k < 8; ++k) {
            const std::vector<QPointF> b = s.graf->Krivka(k);
            ASSERT_FALSE(b.empty());
            // The latest sample at the right edge, at its value; time runs left to right.
            EXPECT_EQ(b.back().x(), sirka - 0.5);
            EXPECT_NEAR(s.graf->HodnotaNaY(k, b.back().y()), Stranka::Hodnoty(699)[size_t(k)], 20.0 / s.graf->Plocha().height());
            EXPECT_TRUE(std::is_sorted(b.begin(), b.end(), [](auto& a, auto& c) { return a.x() < c.x(); }));
            // The oldest sample shown is the window's length back (or the first one).
            const auto prvni = std::find_if(b.begin(), b.end(), [](auto& a) { return a.x() >= 0; });
            ASSERT_NE(prvni, b.end());
            EXPECT_NEAR(s.graf->SekundyNaX(prvni->x()), (p.vzorku - 1) / 10.0, 0.1 + GrafAIN::kOkna[size_t(p.okno)] / sirka);
        }
        // In the 10 s window every sample has a point of its own.
        if (p.okno == 0) {
            EXPECT_GE(s.graf->Krivka(3).size(), 100u);
        }
    }
    EXPECT_EQ(s.graf->TextLegendy(2), "AIN2 1,6990 V");
    EXPECT_EQ(s.graf->TextLegendy(0), "AIN0 -0,6990 V");
}

// Ten minutes of samples over a few hundred pixels: every pixel column is drawn from
// its lowest and highest sample, so a single sample's spike is still there, and the
// polyline stays within a few points a column.
TEST(GrafAIN, ALongWindowKeepsEveryPeak) {
    Stranka s;
    s.graf->VyberOkna()->setCurrentIndex(2);
    s.Pridej(6500, {}, {4321, -9.5});
    const std::vector<QPointF> b = s.graf->Krivka(3);
    EXPECT_LE(b.size(), size_t(4 * s.graf->Plocha().width() + 4));
    EXPECT_TRUE(std::is_sorted(b.begin(), b.end(), [](auto& a, auto& c) { return a.x() < c.x(); }));
    const auto nejnizsi = std::max_element(b.begin(), b.end(), [](auto& a, auto& c) { return a.y() < c.y(); });
    EXPECT_NEAR(s.graf->HodnotaNaY(3, nejnizsi->y()), -9.5, 20.0 / s.graf->Plocha().height());
    EXPECT_NEAR(s.graf->SekundyNaX(nejnizsi->x()), (6499 - 4321) / 10.0, 600.0 / s.graf->Plocha().width());
    // The picture has it too: the spike's column holds the curve's colour near the bottom.
    const QImage& obraz = s.graf->Obraz();
    const int x = int(nejnizsi->x());
    bool barva = false;
    for (int y = obraz.height() * 9 / 10; y < obraz.height(); ++y) barva = barva || obraz.pixelColor(x, y) != Qt::white;
    EXPECT_TRUE(barva);
}

// The common voltage axis spans the largest full scale among the inputs shown; a click
// on a legend entry hides its input and a second shows it again. Each input in its own
// range makes a 32x input among 1x inputs as tall as its signal is in its range.
TEST(GrafAIN, TheVoltageAxisFollowsTheGainsOfTheInputsShownOrEachInputsOwn) {
    Stranka s;
    s.graf->VyberOkna()->setCurrentIndex(0);
    s.Pridej(3, {0, 1, 2, 3, 4, 5, 5, 5});
    EXPECT_EQ(s.graf->OsaDo(), 10.0);
    EXPECT_EQ(s.graf->OsaOd(), -10.0);
    EXPECT_EQ(s.graf->PopiskyOsyHodnot(), (std::vector<QString>{"-10 V", "-5 V", "0 V", "5 V", "10 V"}));
    // The legend's entries stand one below the other from the plot area's top.
    const QRect plocha = s.graf->Plocha();
    const int vyska = s.graf->fontMetrics().height() + 2;
    auto klik = [&](int k) {
        QTest::mouseClick(s.graf, Qt::LeftButton, {}, QPoint(plocha.right() + 20, plocha.top() + k * vyska + vyska / 2));
    };
    klik(0);
    EXPECT_FALSE(s.graf->Zobrazena(0));
    EXPECT_TRUE(s.graf->Krivka(0).empty());
    EXPECT_EQ(s.graf->OsaDo(), 5.0);
    for (int k : {1, 2, 3}) klik(k);
    EXPECT_EQ(s.graf->OsaDo(), 0.625);
    EXPECT_EQ(s.graf->PopiskyOsyHodnot(), (std::vector<QString>{"-0,625 V", "-0,3125 V", "0 V", "0,3125 V", "0,625 V"}));
    klik(2);
    EXPECT_TRUE(s.graf->Zobrazena(2));
    EXPECT_EQ(s.graf->OsaDo(), 2.5);
    // A gain changed on the card moves the axis with the next sample.
    s.Pridej(1, {0, 1, 4, 3, 4, 5, 5, 5});
    EXPECT_EQ(s.graf->OsaDo(), 0.625);
    for (int k : {0, 1, 3}) klik(k);

    // AIN0 at 1x, AIN5 at 32x; a swing of 0.2 V on both.
    Stranka t;
    t.graf->VyberOkna()->setCurrentIndex(0);
    for (int i = 0; i < 50; ++i) {
        std::array<double, 8> v{};
        v[0] = v[5] = 0.1 * std::sin(i / 3.0);
        t.graf->Pridej(uint64_t(i) * kSekundaUs / 10, v, {0, 0, 0, 0, 0, 5, 0, 0});
    }
    const double h = t.graf->Plocha().height();
    EXPECT_LT(VyskaKrivky(t.graf->Krivka(5)), 0.02 * h);  // flat next to the 10 V scale
    t.graf->VyberOsy()->setChecked(true);
    EXPECT_EQ(t.graf->PopiskyOsyHodnot(), (std::vector<QString>{"-100 %", "-50 %", "0 %", "50 %", "100 %"}));
    EXPECT_GT(VyskaKrivky(t.graf->Krivka(5)), 0.3 * h);  // 0.2 V of 2 x 0.3125 V
    EXPECT_LT(VyskaKrivky(t.graf->Krivka(0)), 0.02 * h);
    EXPECT_NEAR(t.graf->HodnotaNaY(5, t.graf->Krivka(5).back().y()), 0.1 * std::sin(49 / 3.0), 0.625 / h);
    t.graf->VyberOsy()->setChecked(false);
    EXPECT_LT(VyskaKrivky(t.graf->Krivka(5)), 0.02 * h);
}

// A new sample moves the picture and draws only the columns from the previous latest
// sample on; what stands then is the picture drawn whole, in a short and a long window.
TEST(GrafAIN, DrawingTheNewColumnsGivesThePictureDrawnWhole) {
    for (int okno : {0, 2}) {
        SCOPED_TRACE(okno);
        Stranka s;
        s.graf->VyberOkna()->setCurrentIndex(okno);
        s.Pridej(150);
        for (int i = 0; i < 30; ++i) {
            s.graf->cary.clear();
            s.Pridej(1, {}, {s.n, 4.0 * (i % 3) - 4});
            ASSERT_GE(s.graf->cary.size(), 8u);
            // The last few columns of a curve, not the window's whole width.
            for (const auto& c : s.graf->cary) {
                EXPECT_LE(c.body.back().x() - c.body.front().x(), 20.0) << c.k;
                EXPECT_LE(c.body.size(), 24u) << c.k;
            }
        }
        const QImage postupne = s.graf->Obraz().copy();
        s.graf->cary.clear();
        s.graf->PrekresliVse();
        ASSERT_GE(s.graf->cary.size(), 8u);
        // The whole curve: its 18 s of samples, or the whole width.
        const std::vector<QPointF>& cela = s.graf->cary[3].body;
        const double sirka = s.graf->Plocha().width();
        const double okno_s = GrafAIN::kOkna[size_t(okno)];
        EXPECT_GE(cela.back().x() - cela.front().x(), std::min(17.9, okno_s) / okno_s * sirka - 2);
        EXPECT_EQ(cela, s.graf->Krivka(3));
        const QImage cely = s.graf->Obraz();
        ASSERT_EQ(postupne.size(), cely.size());
        int rozdilu = 0, nejvic = 0;
        for (int y = 0; y < cely.height(); ++y) {
            for (int x = 0; x < cely.width(); ++x) {
                const QColor a = postupne.pixelColor(x, y), b = cely.pixelColor(x, y);
                const int d = std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                        std::abs(a.blue() - b.blue())});
                if (d > 0) ++rozdilu;
                nejvic = std::max(nejvic, d);
            }
        }
        // The thin lines' antialiasing may shade a pixel where a strip's polyline starts
        // a little differently; a curve missing or left over differs by far more.
        EXPECT_LE(nejvic, 24) << rozdilu << " pixels differ";
    }
}

// A paint device whose engine records the pictures handed to it: each picture's size
// and the part of it drawn.
class ZaznamObrazu : public QPaintDevice {
public:
    struct Blit {
        QSize obraz;
        QRect zdroj;
    };
    explicit ZaznamObrazu(QSize velikost) : velikost_(velikost) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<Blit>& Blity() const { return engine_.blity; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth: return velikost_.width();
            case PdmHeight: return velikost_.height();
            case PdmDepth: return 32;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
            case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
            default: return velikost_.width() / 4;
        }
    }

private:
    struct Engine : QPaintEngine {
        std::vector<Blit> blity;
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage& obraz, const QRectF& zdroj, Qt::ImageConversionFlags) override {
            blity.push_back({obraz.size(), zdroj.toRect()});
        }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF&, const QTextItem&) override {}
        Type type() const override { return User; }
    };
    QSize velikost_;
    mutable Engine engine_;
};

// The plot hands its picture and its legend to the painter in bands of a few rows (a
// taller blit the raster engine spreads over its threads, waking them at every
// refresh), and the bands cover each picture whole, once.
TEST(GrafAIN, ThePicturesAreDrawnInBandsOfFewRowsCoveringThemWhole) {
    Stranka s;
    s.stranka.resize(600, 400);
    s.Pridej(50);
    ASSERT_GT(s.graf->Plocha().height(), 200);
    ASSERT_GT(s.graf->ObrazLegendy().height(), 100);
    ZaznamObrazu zaznam(s.graf->size());
    s.graf->render(&zaznam);
    const QSize plot = s.graf->Plocha().size(), legenda = s.graf->ObrazLegendy().size();
    qint64 plochaPlotu = 0, plochaLegendy = 0;
    for (const auto& b : zaznam.Blity()) {
        EXPECT_LE(b.zdroj.height(), 64) << b.zdroj.y();
        EXPECT_TRUE(QRect(QPoint(), b.obraz).contains(b.zdroj));
        const qint64 plocha = qint64(b.zdroj.width()) * b.zdroj.height();
        if (b.obraz == plot) plochaPlotu += plocha;
        if (b.obraz == legenda) plochaLegendy += plocha;
    }
    EXPECT_EQ(plochaPlotu, qint64(plot.width()) * plot.height());
    EXPECT_EQ(plochaLegendy, qint64(legenda.width()) * legenda.height());
}

// The legend rewrites only what changed of its texts; what stands is the legend
// written whole, however long the texts become.
TEST(GrafAIN, TheLegendWrittenByItsChangesIsTheLegendWrittenWhole) {
    Stranka s;
    const double hodnoty[] = {-10, 5, 0.1, -0.0001, -9.9999, 1.25, 1.2501, 10};
    for (size_t i = 0; i < std::size(hodnoty); ++i) {
        std::array<double, 8> v{};
        for (size_t k = 0; k < 8; ++k) v[k] = hodnoty[(i + k) % std::size(hodnoty)];
        s.graf->Pridej(uint64_t(i) * kSekundaUs / 10, v, {});
        if (i == 3) s.graf->PrepniKrivku(2);
        const QImage postupne = s.graf->ObrazLegendy().copy();
        s.graf->PrekresliVse();
        EXPECT_EQ(postupne, s.graf->ObrazLegendy()) << i;
    }
}

// The cursor names the time under it and each shown input's value nearest that time.
TEST(GrafAIN, TheCursorShowsTimeAndValues) {
    Stranka s;
    s.graf->VyberOkna()->setCurrentIndex(0);
    s.Pridej(200);
    const QRect p = s.graf->Plocha();
    EXPECT_TRUE(s.graf->TextKurzoru(p.topLeft() - QPoint(2, 0)).empty());
    const std::vector<QString> vpravo = s.graf->TextKurzoru(QPoint(p.right(), p.center().y()));
    ASSERT_EQ(vpravo.size(), 9u);
    EXPECT_EQ(vpravo[0], "0,0 s");
    EXPECT_EQ(vpravo[3], s.graf->TextLegendy(2));
    // Half way back: 5 s before the latest sample, sample 149.
    const std::vector<QString> stred = s.graf->TextKurzoru(QPoint(p.left() + p.width() / 2, p.center().y()));
    ASSERT_EQ(stred.size(), 9u);
    EXPECT_EQ(stred[0], "-5,0 s");
    EXPECT_EQ(stred[5], "AIN4 2,1490 V");
    s.graf->PrepniKrivku(1);
    EXPECT_EQ(s.graf->TextKurzoru(QPoint(p.right(), p.center().y())).size(), 8u);
}

// The time window's box has a label in the page's font, a tooltip and an accessible
// name; it stands on the title line right of the page's caption, as the axis choice.
TEST(GrafAIN, TheTimeWindowsBoxIsLabelledInThePagesFont) {
    Stranka s;
    QLabel* popisek = s.graf->PopisekOkna();
    ASSERT_NE(popisek, nullptr);
    EXPECT_EQ(popisek->text(), "Časové okno:");
    EXPECT_EQ(popisek->buddy(), s.graf->VyberOkna());
    EXPECT_EQ(popisek->font(), s.stranka.font());
    EXPECT_EQ(s.graf->VyberOkna()->font(), s.stranka.font());
    EXPECT_EQ(s.graf->VyberOkna()->accessibleName(), "Časové okno grafu");
    EXPECT_FALSE(s.graf->VyberOkna()->toolTip().isEmpty());
    EXPECT_FALSE(s.graf->VyberOsy()->accessibleName().isEmpty());
    EXPECT_FALSE(s.graf->VyberOsy()->toolTip().isEmpty());
    for (QWidget* w : std::initializer_list<QWidget*>{popisek, s.graf->VyberOkna(), s.graf->VyberOsy()}) {
        EXPECT_TRUE(w->isVisible());
        EXPECT_LT(w->geometry().bottom(), s.graf->geometry().top()) << w->objectName().toStdString();
        EXPECT_LE(w->geometry().right(), s.stranka.width());
    }
    EXPECT_LT(s.graf->VyberOsy()->geometry().right(), popisek->geometry().left());
    EXPECT_LT(popisek->geometry().right(), s.graf->VyberOkna()->geometry().left());
}

class OknoMFXGraf : public OknoNaSimulatoru {
protected:
    std::string Konfigurace() const override {
        return R"({"cards": [{"model": 576, "bus": 2, "slot": 4,
                   "ain": [{"signal": "constant", "value": -3.25}, {"signal": "constant", "value": 0.5},
                           {"signal": "sine", "amplitude": 2.0, "frequency": 1.3}]}]})";
    }
};

// The refresh feeds the plot with the values it shows in the grid, while another tab
// is shown too; at every refresh the legend names the grid's value.
TEST_F(OknoMFXGraf, TheRefreshFeedsThePlotWithTheGridsValues) {
    auto okno = Otevri<TFormMFX5380KNR>();
    auto* graf = Najdi<GrafAIN>(*okno, "GrafAIN");
    ASSERT_NE(graf, nullptr);
    Tikni(*okno, 3);
    Najdi<QTabWidget>(*okno, "PageControl1")->setCurrentIndex(3);  // "Test - AIN"
    EXPECT_TRUE(graf->isVisible());
    auto* mrizka = Najdi<QTableWidget>(*okno, "StringGrid4");
    for (int k = 0; k < 8; ++k) {
        const std::vector<QPointF> b = graf->Krivka(k);
        ASSERT_FALSE(b.empty()) << k;
        EXPECT_EQ(b.back().x(), graf->Plocha().width() - 0.5);
    }
    EXPECT_NEAR(graf->HodnotaNaY(0, graf->Krivka(0).back().y()), -3.25, 0.1);
    EXPECT_NEAR(graf->HodnotaNaY(1, graf->Krivka(1).back().y()), 0.5, 0.1);
    for (int tik = 0; tik < 8; ++tik) {
        Tikni(*okno, 1);
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(graf->TextLegendy(k), QString("AIN%1 %2 V").arg(k).arg(Bunka(mrizka, k + 1, 3))) << tik;
        }
    }
    okno->close();
}

// The "Test - AIN" tab as it stands in the window: the plot has drawn each curve and
// its legend its texts (on Linux and under Wine alike). With TRIVALO_SNIMEK_GRAFU set
// to a file name the window's picture is saved there, to be looked at.
TEST_F(OknoMFXGraf, TheAinTabShowsTheCurvesAndTheLegend) {
    auto okno = Otevri<TFormMFX5380KNR>();
    okno->resize(okno->width(), okno->height() + 120);
    Najdi<QTabWidget>(*okno, "PageControl1")->setCurrentIndex(3);
    auto* graf = Najdi<GrafAIN>(*okno, "GrafAIN");
    ASSERT_NE(graf, nullptr);
    // Eight seconds of samples with the inputs' own shapes, then the card's values.
    for (int i = 0; i < 80; ++i) {
        std::array<double, 8> v{};
        for (int k = 0; k < 8; ++k) v[size_t(k)] = (k - 3.5) * 2 + std::sin(i / (3.0 + k));
        graf->Pridej(uint64_t(i) * kSekundaUs / 10, v, {});
    }
    const QImage obraz = okno->grab().toImage();
    const QImage plot = graf->Obraz();
    // Where the model puts each curve's points, the picture is no longer the plain
    // background and its grid lines: the curves have been drawn there.
    for (int k = 0; k < 8; ++k) {
        int bodu = 0, nakreslenych = 0;
        for (const QPointF& b : graf->Krivka(k)) {
            const int x = int(b.x()), y = int(b.y());
            if (x < 0 || y < 0 || x >= plot.width() || y >= plot.height()) continue;
            ++bodu;
            const QColor c = plot.pixelColor(x, y);
            nakreslenych += c.saturation() > 40 || c.value() < 150;
        }
        EXPECT_GT(bodu, 60) << k;
        EXPECT_GE(nakreslenych, bodu * 8 / 10) << k;
    }
    const QImage legenda = graf->ObrazLegendy();
    int tmavych = 0;
    for (int y = 0; y < legenda.height(); ++y) {
        for (int x = 20; x < legenda.width(); ++x) tmavych += qGray(legenda.pixel(x, y)) < 100;
    }
    EXPECT_GT(tmavych, 8 * 20);
    if (const QByteArray cesta = qgetenv("TRIVALO_SNIMEK_GRAFU"); !cesta.isEmpty()) {
        EXPECT_TRUE(obraz.save(QString::fromLocal8Bit(cesta)));
    }
    okno->close();
}

}  // namespace
