#include "windows/GrafAIN.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QEvent>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "drivers/U_MFX5380K.h"
#include "cisla/Vstupy.h"

namespace {

// One colour per input, told apart on screen and in print.
const QColor kBarvy[GrafAIN::kKanalu] = {
    QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e),
    QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf),
};

// The full scale of a gain code in volts: 10 V at 1x, halved per step; 10 V for a code
// outside 0-5, as the conversion scales it.
double PlnyRozsah(int zesileni) {
    return -U_MFX5380K::KodAINNaNapeti(0x0000, zesileni);
}

}  // namespace

GrafAIN::GrafAIN(QWidget* stranka, int shora) : QWidget(stranka), shora_(shora) {
    setObjectName("GrafAIN");
    stranka->installEventFilter(this);
    graf_ = new QChart();
    graf_->setMargins(QMargins(2, 2, 2, 0));
    graf_->setBackgroundRoundness(0);
    graf_->layout()->setContentsMargins(0, 0, 0, 0);
    graf_->setLocalizeNumbers(true);
    graf_->setLocale(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    graf_->setAnimationOptions(QChart::NoAnimation);
    QFont maly = font();
    maly.setPointSizeF(std::max(6.0, maly.pointSizeF() - 1));

    osaX_ = new QValueAxis();
    osaX_->setLabelFormat("%.0f s");
    osaX_->setLabelsFont(maly);
    osaY_ = new QValueAxis();
    osaY_->setLabelFormat("%.2f V");
    osaY_->setLabelsFont(maly);
    osaY_->setTickCount(5);
    graf_->addAxis(osaX_, Qt::AlignBottom);
    graf_->addAxis(osaY_, Qt::AlignLeft);
    for (int k = 0; k < kKanalu; ++k) {
        auto* r = new QLineSeries();
        r->setName(QString("AIN%1").arg(k));
        QPen pero(kBarvy[k]);
        pero.setWidthF(1.5);
        r->setPen(pero);
        graf_->addSeries(r);
        r->attachAxis(osaX_);
        r->attachAxis(osaY_);
        rady_[static_cast<size_t>(k)] = r;
    }
    QLegend* legenda = graf_->legend();
    legenda->setAlignment(Qt::AlignRight);
    QFont legendy = maly;
    legendy.setPointSizeF(std::max(6.0, maly.pointSizeF() - 0.5));
    legenda->setFont(legendy);
    legenda->setMarkerShape(QLegend::MarkerShapeFromSeries);
    // Eight entries in the plot's height: without the legend's own margins the last one
    // is not cut off.
    legenda->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < kKanalu; ++k) {
        for (QLegendMarker* m : legenda->markers(rady_[static_cast<size_t>(k)])) {
            connect(m, &QLegendMarker::clicked, this, [this, k] { PrepniKanal(k); });
        }
    }

    pohled_ = new QChartView(graf_, this);
    pohled_->setObjectName("GrafAINPohled");
    pohled_->setRenderHint(QPainter::Antialiasing);
    pohled_->setFrameShape(QFrame::NoFrame);
    pohled_->setAccessibleName("Průběh analogových vstupů");
    pohled_->setAccessibleDescription(
        "Hodnoty AIN0 až AIN7 za zvolené časové okno; kliknutím na položku legendy se vstup skryje nebo zobrazí");

    // The window choice stands on the page's title line, right of the tab's label.
    vyberOkna_ = new QComboBox(stranka);
    vyberOkna_->setObjectName("ComboBoxOknoGrafu");
    vyberOkna_->addItems({"10 s", "1 min", "10 min"});
    vyberOkna_->setAccessibleName("Časové okno grafu");
    vyberOkna_->setFont(maly);
    connect(vyberOkna_, &QComboBox::currentIndexChanged, this, [this] { Prekresli(); });

    zesileni_.fill(0);
    Prekresli();
}

bool GrafAIN::eventFilter(QObject* objekt, QEvent* udalost) {
    if (objekt == parent() && udalost->type() == QEvent::Resize) {
        const QWidget* stranka = parentWidget();
        setGeometry(4, shora_, std::max(0, stranka->width() - 8), std::max(0, stranka->height() - shora_ - 4));
        vyberOkna_->adjustSize();
        vyberOkna_->move(stranka->width() - vyberOkna_->width() - 8, 2);
    }
    return QWidget::eventFilter(objekt, udalost);
}

void GrafAIN::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    pohled_->setGeometry(rect());
}

void GrafAIN::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Prekresli();
}

void GrafAIN::Pridej(uint64_t casUs, const std::array<double, kKanalu>& volty, const std::array<int, kKanalu>& zesileni) {
    vzorky_.push_back({casUs, volty});
    const uint64_t nejdele = uint64_t(kOkna.back()) * 1'000'000;
    while (!vzorky_.empty() && casUs - vzorky_.front().casUs > nejdele) vzorky_.pop_front();
    zesileni_ = zesileni;
    // Hidden behind another tab, the samples are kept and drawn when it shows.
    if (!isVisible()) return;
    if (++novych_ >= krok_) {
        Prekresli(false);
    } else {
        UkazHodnoty();
    }
}

void GrafAIN::Vymaz() {
    vzorky_.clear();
    Prekresli();
}

void GrafAIN::PrepniKanal(int kanal) {
    QLineSeries* r = rady_[static_cast<size_t>(kanal)];
    const bool skryt = r->isVisible();
    r->setVisible(!skryt);
    // A hidden input keeps its legend entry, drawn pale, so it can be shown again.
    for (QLegendMarker* m : graf_->legend()->markers(r)) {
        m->setVisible(true);
        QColor barva = kBarvy[kanal];
        barva.setAlphaF(skryt ? 0.3 : 1.0);
        m->setBrush(barva);
        QColor text = palette().color(QPalette::WindowText);
        text.setAlphaF(skryt ? 0.4 : 1.0);
        m->setLabelBrush(text);
    }
    NastavOsuNapeti();
}

void GrafAIN::NastavOsuNapeti() {
    double rozsah = 0;
    for (int k = 0; k < kKanalu; ++k) {
        if (rady_[static_cast<size_t>(k)]->isVisible()) rozsah = std::max(rozsah, PlnyRozsah(zesileni_[size_t(k)]));
    }
    if (rozsah == 0) rozsah = PlnyRozsah(0);
    if (osaY_->min() != -rozsah || osaY_->max() != rozsah) {
        osaY_->setRange(-rozsah, rozsah);
        osaY_->setLabelFormat(rozsah >= 5 ? "%.0f V" : rozsah >= 1 ? "%.1f V" : "%.2f V");
    }
}

void GrafAIN::Prekresli(bool hned) {
    // Shown, or another window chosen: the legend's values are written at once.
    if (hned) jmenaUs_ = 0;
    const int okno = kOkna[static_cast<size_t>(std::clamp(vyberOkna_->currentIndex(), 0, int(kOkna.size()) - 1))];
    osaX_->setRange(-okno, 0);
    osaX_->setTickCount(okno == 10 ? 6 : 7);
    NastavOsuNapeti();
    if (vzorky_.empty()) {
        for (QLineSeries* r : rady_) r->clear();
        krok_ = 1;
        return;
    }
    const uint64_t ted = vzorky_.back().casUs;
    const uint64_t delka = uint64_t(okno) * 1'000'000;
    auto zacatek = vzorky_.begin();
    while (ted - zacatek->casUs > delka) ++zacatek;
    const size_t n = static_cast<size_t>(vzorky_.end() - zacatek);
    // Stretches of `krok` samples, each drawn by its lowest and highest value in the
    // order they came, when there are more samples than points.
    const size_t krok = n <= size_t(kNejvicBodu) ? 1 : (2 * n + kNejvicBodu - 1) / kNejvicBodu;
    krok_ = krok;
    novych_ = 0;
    auto x = [ted](uint64_t cas) { return -double(ted - cas) / 1e6; };
    for (int k = 0; k < kKanalu; ++k) {
        QList<QPointF> body;
        body.reserve(static_cast<qsizetype>(krok == 1 ? n : 2 * (n / krok + 1)));
        for (auto i = zacatek; i != vzorky_.end();) {
            const auto konec = krok == 1 ? i + 1 : i + static_cast<std::ptrdiff_t>(std::min<size_t>(krok, size_t(vzorky_.end() - i)));
            if (krok == 1) {
                body.append(QPointF(x(i->casUs), i->volty[size_t(k)]));
            } else {
                auto nejmensi = i, nejvetsi = i;
                for (auto j = i; j != konec; ++j) {
                    if (j->volty[size_t(k)] < nejmensi->volty[size_t(k)]) nejmensi = j;
                    if (j->volty[size_t(k)] > nejvetsi->volty[size_t(k)]) nejvetsi = j;
                }
                const auto prvni = std::min(nejmensi, nejvetsi), druhy = std::max(nejmensi, nejvetsi);
                body.append(QPointF(x(prvni->casUs), prvni->volty[size_t(k)]));
                if (druhy != prvni) body.append(QPointF(x(druhy->casUs), druhy->volty[size_t(k)]));
            }
            i = konec;
        }
        rady_[size_t(k)]->replace(body);
    }
    UkazHodnoty();
}

void GrafAIN::UkazHodnoty() {
    if (vzorky_.empty()) return;
    // A legend entry's new text lays the legend out again: twice a second is enough to
    // read the values by.
    const uint64_t ted = vzorky_.back().casUs;
    if (ted - jmenaUs_ < 500'000 && jmenaUs_ != 0) return;
    jmenaUs_ = ted;
    for (int k = 0; k < kKanalu; ++k) {
        rady_[size_t(k)]->setName(
            QString("AIN%1 %2 V").arg(k).arg(QString::fromStdString(TextDesetinny(vzorky_.back().volty[size_t(k)], 4))));
    }
}
