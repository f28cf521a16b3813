#include "windows/GrafPrubehu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// One colour per curve, told apart on screen and in print; more curves than colours
// take them again.
const QColor kBarvy[] = {
    QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e),
    QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf),
};

constexpr int kZnacka = 10;  // a legend entry's colour swatch
// The most rows of a picture handed to the widget's painter at once: the raster engine
// spreads a blit of more than about 96 clipped rows over its thread pool, waking its
// threads at every refresh for a copy that costs less than the wake-ups.
constexpr int kPasRadku = 64;
const QColor kMrizka(0xe4, 0xe4, 0xe4);
const QColor kNula(0xb8, 0xb8, 0xb8);

// The part `zdroj` of `obraz` at `cil`, in bands of at most kPasRadku rows.
void KresliVPasech(QPainter& p, QPoint cil, const QImage& obraz, const QRect& zdroj) {
    for (int y = 0; y < zdroj.height(); y += kPasRadku) {
        const int h = std::min(kPasRadku, zdroj.height() - y);
        p.drawImage(cil.x(), cil.y() + y, obraz, zdroj.x(), zdroj.y() + y, zdroj.width(), h);
    }
}

// A number with a decimal comma and at most `desetin` decimals, as few as it needs.
QString Cislo(double v, int desetin) {
    int d = 0;
    while (d < desetin && std::abs(v * std::pow(10.0, d) - std::round(v * std::pow(10.0, d))) > 1e-6) ++d;
    double r = std::round(v * std::pow(10.0, d)) / std::pow(10.0, d);
    if (r == 0) r = 0;  // no "-0"
    return QString::number(r, 'f', d).replace('.', ',');
}

// The round number (1, 2 or 5 times a power of ten) at or above v; 1 for nothing.
double Zaokrouhli(double v) {
    if (!(v > 0)) return 1;
    const double rad = std::pow(10.0, std::floor(std::log10(v)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * rad >= v * (1 - 1e-12)) return m * rad;
    }
    return 10 * rad;
}

QString NazevOkna(int s) { return s < 60 ? QString("%1 s").arg(s) : QString("%1 min").arg(s / 60); }

}  // namespace

GrafPrubehu::GrafPrubehu(QWidget* stranka, int shora, Nastaveni nastaveni)
    : QWidget(stranka), nast_(std::move(nastaveni)), krivek_(nast_.jmena.size()), shora_(shora) {
    if (nast_.okna.empty()) nast_.okna = {60};
    if (!nast_.text) nast_.text = [](double v) { return Cislo(v, 4); };
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setAccessibleName(nast_.popis);
    setAccessibleDescription(nast_.podrobnosti);

    kapacita_ = size_t(*std::max_element(nast_.okna.begin(), nast_.okna.end())) *
                    size_t(std::max(1, nast_.nejvicVzorkuZaSekundu)) + 2;
    casy_.resize(kapacita_);
    hodnoty_.resize(kapacita_ * krivek_);
    rozsahy_.assign(krivek_, 0.0);
    zobrazena_.assign(krivek_, 1);
    odK_.assign(krivek_, -1.0);
    vlastni_.assign(krivek_, 0.0);
    krivky_.resize(krivek_);
    nakresleno_.resize(krivek_);
    sirkaLegendy_.assign(krivek_, 0);
    doK_.assign(krivek_, 1.0);
    for (size_t k = 0; k < krivek_; ++k) legenda_.push_back(nast_.jmena[k]);

    stranka->installEventFilter(this);
    // The choice of the time window stands on the page's title line, with its label in
    // the page's font.
    vyberOkna_ = new QComboBox(stranka);
    vyberOkna_->setObjectName("ComboBoxOknoGrafu");
    for (int s : nast_.okna) vyberOkna_->addItem(NazevOkna(s));
    vyberOkna_->setAccessibleName("Časové okno grafu");
    vyberOkna_->setToolTip("Jak dlouhý úsek průběhu graf ukazuje");
    popisekOkna_ = new QLabel("Časové okno:", stranka);
    popisekOkna_->setObjectName("LabelOknoGrafu");
    popisekOkna_->setBuddy(vyberOkna_);
    if (nast_.okna.size() < 2) {
        vyberOkna_->hide();
        popisekOkna_->hide();
    }
    connect(vyberOkna_, &QComboBox::currentIndexChanged, this, [this] { PrekresliVse(); });
    if (nast_.vyberOsy) {
        vyberOsy_ = new QCheckBox("Každý vstup ve svém rozsahu", stranka);
        vyberOsy_->setObjectName("CheckBoxOsaGrafu");
        vyberOsy_->setAccessibleName("Každý vstup ve svém rozsahu");
        vyberOsy_->setToolTip(
            "Zaškrtnuto: každý vstup je vykreslen v plném rozsahu svého zesílení a osa ukazuje procenta rozsahu; "
            "jinak mají všechny vstupy společnou osu podle největšího rozsahu");
        connect(vyberOsy_, &QCheckBox::toggled, this, [this] { PrekresliVse(); });
    }
    NastavMeritko();
}

QPoint GrafPrubehu::MistoPolozky(size_t k) const {
    const size_t radku = size_t(std::max(1, radkuLegendy_));
    return {int(k / radku) * sirkaPolozky_, int(k % radku) * vyskaPolozky_};
}

QRect GrafPrubehu::PolozkaLegendy(int k) const {
    return {legendaRect_.topLeft() + MistoPolozky(size_t(k)), QSize(sirkaPolozky_, vyskaPolozky_)};
}

QColor GrafPrubehu::Barva(size_t k) { return kBarvy[k % std::size(kBarvy)]; }

int GrafPrubehu::Okno() const {
    const int i = std::clamp(vyberOkna_->currentIndex(), 0, int(nast_.okna.size()) - 1);
    return nast_.okna[size_t(i)];
}

bool GrafPrubehu::KazdaSvymRozsahem() const { return vyberOsy_ != nullptr && vyberOsy_->isChecked(); }

bool GrafPrubehu::eventFilter(QObject* objekt, QEvent* udalost) {
    if (objekt == parent() && udalost->type() == QEvent::Resize) RozmistiOvladani();
    return QWidget::eventFilter(objekt, udalost);
}

void GrafPrubehu::RozmistiOvladani() {
    const QWidget* stranka = parentWidget();
    setGeometry(4, shora_, std::max(0, stranka->width() - 8), std::max(0, stranka->height() - shora_ - 4));
    int x = stranka->width() - 8;
    if (!vyberOkna_->isHidden()) {
        vyberOkna_->adjustSize();
        x -= vyberOkna_->width();
        vyberOkna_->move(x, 2);
        popisekOkna_->adjustSize();
        x -= popisekOkna_->width() + 4;
        popisekOkna_->move(x, 2 + (vyberOkna_->height() - popisekOkna_->height()) / 2);
        x -= 12;
    }
    if (vyberOsy_ != nullptr) {
        vyberOsy_->adjustSize();
        x -= vyberOsy_->width();
        vyberOsy_->move(x, 2 + (vyberOkna_->height() - vyberOsy_->height()) / 2);
    }
}

int64_t GrafPrubehu::SloupecCasu(uint64_t casUs) const {
    const int sirka = std::max(1, plocha_.width());
    return static_cast<int64_t>(std::floor(double(casUs) * sirka / (double(Okno()) * 1e6)));
}

size_t GrafPrubehu::PrvniOd(int64_t sloupec) const {
    size_t od = 0, po = pocet_;
    while (od < po) {
        const size_t s = (od + po) / 2;
        if (SloupecCasu(Cas(s)) < sloupec) {
            od = s + 1;
        } else {
            po = s;
        }
    }
    return od;
}

void GrafPrubehu::Pridej(uint64_t casUs, const double* hodnoty, const double* rozsahy) {
    if (pocet_ == kapacita_) {
        zacatek_ = (zacatek_ + 1) % kapacita_;
        --pocet_;
    }
    const size_t i = (zacatek_ + pocet_) % kapacita_;
    casy_[i] = casUs;
    std::copy(hodnoty, hodnoty + krivek_, hodnoty_.begin() + std::ptrdiff_t(i * krivek_));
    ++pocet_;
    const uint64_t nejdele = uint64_t(*std::max_element(nast_.okna.begin(), nast_.okna.end())) * 1'000'000;
    while (pocet_ > 1 && casUs - Cas(0) > nejdele) {
        zacatek_ = (zacatek_ + 1) % kapacita_;
        --pocet_;
    }
    std::copy(rozsahy, rozsahy + krivek_, rozsahy_.begin());
    // The legend names the value the window's grid shows at this same refresh.
    bool jinaLegenda = false;
    for (size_t k = 0; k < krivek_; ++k) {
        QString t = TextLegendy(int(k));
        if (t != legenda_[k]) {
            legenda_[k] = std::move(t);
            jinaLegenda = true;
        }
    }
    // Hidden behind another tab, the samples are kept and drawn when it shows.
    if (!isVisible() || obraz_.isNull()) {
        celyZnovu_ = true;
        return;
    }
    if (jinaLegenda) KresliLegendu(false);
    if (NastavMeritko()) celyZnovu_ = true;
    // Only the strip drawn again is painted, unless the plot moved on.
    update(KresliOd(posledniSloupec_).translated(plocha_.topLeft()));
    if (jinaLegenda) update(legendaRect_);
    if (plocha_.contains(kurzor_)) update();
}

void GrafPrubehu::Vymaz() {
    zacatek_ = pocet_ = 0;
    for (size_t k = 0; k < krivek_; ++k) legenda_[k] = nast_.jmena[k];
    PrekresliVse();
}

QString GrafPrubehu::TextLegendy(int k) const {
    if (pocet_ == 0) return nast_.jmena[size_t(k)];
    return nast_.jmena[size_t(k)] + " " + nast_.text(Hodnota(pocet_ - 1, k)) + " " + nast_.jednotka;
}

void GrafPrubehu::PrepniKrivku(int k) {
    zobrazena_[size_t(k)] = !zobrazena_[size_t(k)];
    PrekresliVse();
}

bool GrafPrubehu::NastavMeritko() {
    const bool kazda = KazdaSvymRozsahem();
    // Each curve's own full scale; one that follows the data takes the largest value
    // of the window.
    double spolecny = 0;
    // An axis from 0 that follows the data reaches as far below 0 as above when a curve
    // shown went below 0 in the window (a counter counting down).
    bool podNulou = false;
    const int64_t prvniSloupec = PosledniSloupec() - std::max(1, plocha_.width()) + 1;
    const size_t prvni = pocet_ > 0 ? PrvniOd(prvniSloupec) : 0;
    std::vector<double>& vlastni = vlastni_;
    for (size_t k = 0; k < krivek_; ++k) {
        double r = rozsahy_[k];
        bool zaporna = false;
        if (r <= 0) {
            double m = 0;
            for (size_t i = prvni; i < pocet_; ++i) {
                const double v = Hodnota(i, int(k));
                m = std::max(m, std::abs(v));
                zaporna = zaporna || v < 0;
            }
            r = Zaokrouhli(m);
        }
        vlastni[k] = r;
        if (zobrazena_[k]) podNulou = podNulou || zaporna;
        if (zobrazena_[k]) spolecny = std::max(spolecny, r);
    }
    if (spolecny == 0) spolecny = *std::max_element(vlastni.begin(), vlastni.end());
    if (spolecny == 0) spolecny = 1;
    const bool symetricky = nast_.symetricky || (!kazda && podNulou);
    bool zmena = false;
    for (size_t k = 0; k < krivek_; ++k) {
        const double r = kazda ? vlastni[k] : spolecny;
        const double od = symetricky ? -r : 0;
        zmena = zmena || doK_[k] != r || odK_[k] != od;
        doK_[k] = r;
        odK_[k] = od;
    }
    const double predOsaOd = osaOd_, predOsaDo = osaDo_;
    if (kazda) {
        osaDo_ = 100;
        osaOd_ = nast_.symetricky ? -100 : 0;
    } else {
        osaDo_ = spolecny;
        osaOd_ = symetricky ? -spolecny : 0;
    }
    zmena = zmena || osaOd_ != predOsaOd || osaDo_ != predOsaDo;
    if (zmena || popiskyY_.empty()) {
        popiskyY_.clear();
        const QString jednotka = kazda ? QString("%") : nast_.jednotka;
        for (int i = 0; i <= 4; ++i) {
            const double v = osaOd_ + (osaDo_ - osaOd_) * i / 4;
            popiskyY_.push_back(Cislo(v, 4) + " " + jednotka);
        }
        if (!pozadi_.isNull()) KresliPozadi();
    }
    return zmena;
}

void GrafPrubehu::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Rozvrhni();
}

void GrafPrubehu::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::PaletteChange) {
        znaky_.clear();
        if (!obraz_.isNull()) Rozvrhni();
    }
}

void GrafPrubehu::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    celyZnovu_ = true;
}

void GrafPrubehu::Rozvrhni() {
    const QFontMetrics fm(font());
    const int levy = std::max(fm.horizontalAdvance(nast_.text(nast_.vzorovaHodnota) + " " + nast_.jednotka),
                              fm.horizontalAdvance("-100 %")) + 8;
    int legenda = 0;
    for (const QString& j : nast_.jmena) {
        legenda = std::max(legenda, fm.horizontalAdvance(j + " " + nast_.text(nast_.vzorovaHodnota) + " " + nast_.jednotka));
    }
    legenda += kZnacka + 10;
    vyskaPolozky_ = fm.height() + 2;
    const int dole = fm.height() + 6;
    const int vyska = std::max(1, height() - fm.height() / 2 - dole);
    // The legend's entries one below the other, in as many columns as the plot's
    // height needs.
    const int krivek = std::max(1, int(krivek_));
    radkuLegendy_ = std::clamp(vyska / std::max(1, vyskaPolozky_), 1, krivek);
    const int sloupcu = (krivek + radkuLegendy_ - 1) / radkuLegendy_;
    sirkaPolozky_ = legenda;
    plocha_ = QRect(levy, fm.height() / 2, std::max(1, width() - levy - sloupcu * legenda - 8), vyska);
    legendaRect_ = QRect(plocha_.right() + 8, plocha_.top(), sloupcu * legenda,
                         std::min(int(krivek_), radkuLegendy_) * vyskaPolozky_);
    obraz_ = QImage(plocha_.size(), QImage::Format_RGB32);
    pozadi_ = QPixmap(size());
    NastavMeritko();
    KresliPozadi();
    celyZnovu_ = true;
}

void GrafPrubehu::KresliPozadi() {
    if (pozadi_.isNull()) return;
    pozadi_.fill(palette().color(QPalette::Window));
    QPainter p(&pozadi_);
    p.setFont(font());
    const QFontMetrics fm(font());
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(plocha_.adjusted(-1, -1, 0, 0));
    p.setPen(palette().color(QPalette::WindowText));
    // The value axis: five labels from the bottom up.
    for (size_t i = 0; i < popiskyY_.size(); ++i) {
        const double y = plocha_.top() + (1 - double(i) / double(popiskyY_.size() - 1)) * (plocha_.height() - 1);
        const QRect r(0, int(std::lround(y)) - fm.height() / 2, plocha_.left() - 5, fm.height());
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, popiskyY_[i]);
    }
    // The time axis: seconds back at round steps, 0 at the right edge.
    const int okno = Okno();
    int krok = 1;
    for (int k : {1, 2, 5, 10, 20, 30, 60, 100, 120, 300, 600, 1200, 3000}) {
        krok = k;
        if (okno / k <= 6) break;
    }
    popiskyX_.clear();
    for (int s = okno - okno % krok; s >= 0; s -= krok) {
        const QString t = Cislo(-s, 0) + " s";
        popiskyX_.push_back(t);
        const double x = plocha_.left() + (1 - double(s) / okno) * (plocha_.width() - 1);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(QPointF(x, plocha_.bottom() + 1), QPointF(x, plocha_.bottom() + 4));
        p.setPen(palette().color(QPalette::WindowText));
        const int w = fm.horizontalAdvance(t);
        const int xt = std::clamp(int(std::lround(x)) - w / 2, 0, width() - w);
        p.drawText(QRect(xt, plocha_.bottom() + 4, w + 1, fm.height()), Qt::AlignCenter, t);
    }
    p.end();
    // The legend's swatches; their texts are written with each refresh.
    legendaObraz_ = QImage(legendaRect_.size(), QImage::Format_RGB32);
    legendaObraz_.fill(palette().color(QPalette::Window));
    QPainter l(&legendaObraz_);
    for (size_t k = 0; k < krivek_; ++k) {
        QColor c = Barva(k);
        if (!zobrazena_[k]) c.setAlphaF(0.3);
        const QPoint m = MistoPolozky(k);
        l.fillRect(QRect(m.x(), m.y() + (vyskaPolozky_ - kZnacka) / 2, kZnacka, kZnacka), c);
    }
    l.end();
    KresliLegendu(true);
    update();
}

double GrafPrubehu::Y(int k, double hodnota) const {
    const double od = odK_[size_t(k)], po = doK_[size_t(k)];
    const double y = (1 - (hodnota - od) / (po - od)) * (obraz_.height() - 1) + 0.5;
    return std::clamp(y, -1.0, double(obraz_.height()) + 1);
}

double GrafPrubehu::HodnotaNaY(int k, double y) const {
    const double od = odK_[size_t(k)], po = doK_[size_t(k)];
    return od + (1 - (y - 0.5) / (obraz_.height() - 1)) * (po - od);
}

double GrafPrubehu::SekundyNaX(double x) const {
    const double sirka = std::max(1, plocha_.width());
    return (sirka - 0.5 - x) * Okno() / sirka;
}

int64_t GrafPrubehu::PosledniSloupec() const { return pocet_ > 0 ? SloupecCasu(Cas(pocet_ - 1)) : posledniSloupec_; }

void GrafPrubehu::SestavKrivku(int k, int64_t odSloupce, int64_t posledni, std::vector<QPointF>& body) const {
    size_t i = PrvniOd(odSloupce);
    // The segment that comes into the first column from the sample before it.
    if (i > 0) i = PrvniOd(SloupecCasu(Cas(i - 1)));
    const double sirka = obraz_.width();
    while (i < pocet_) {
        const int64_t sloupec = SloupecCasu(Cas(i));
        Sloupec s{Hodnota(i, k), Hodnota(i, k), Hodnota(i, k), Hodnota(i, k), true};
        size_t j = i + 1;
        for (; j < pocet_ && SloupecCasu(Cas(j)) == sloupec; ++j) {
            const double v = Hodnota(j, k);
            if (v < s.nejmensi) {
                s.nejmensi = v;
                s.minDriv = false;
            }
            if (v > s.nejvetsi) {
                s.nejvetsi = v;
                s.minDriv = true;
            }
            s.posledni = v;
        }
        // minDriv: the last extreme found was the highest, so the lowest came first.
        const double x = sirka - 1 - double(posledni - sloupec) + 0.5;
        auto pridej = [&](double v) {
            const QPointF b(x, Y(k, v));
            if (body.empty() || body.back() != b) body.push_back(b);
        };
        pridej(s.prvni);
        if (j - i > 1) {
            pridej(s.minDriv ? s.nejmensi : s.nejvetsi);
            pridej(s.minDriv ? s.nejvetsi : s.nejmensi);
            pridej(s.posledni);
        }
        i = j;
    }
}

std::vector<QPointF> GrafPrubehu::Krivka(int k) const {
    std::vector<QPointF> body;
    const int64_t posledni = PosledniSloupec();
    // As a full drawing builds it: two columns more on the left, for the line coming in.
    if (zobrazena_[size_t(k)] && pocet_ > 0) SestavKrivku(k, posledni - obraz_.width() + 1 - 2, posledni, body);
    return body;
}

void GrafPrubehu::KresliKrivku(QPainter& p, int k, const QPointF* body, int pocet) {
    (void)k;
    if (pocet == 1) {
        p.drawPoint(body[0]);
    } else {
        p.drawPolyline(body, pocet);
    }
}

void GrafPrubehu::PrekresliVse() {
    celyZnovu_ = true;
    NastavMeritko();
    if (!pozadi_.isNull()) KresliPozadi();
    if (!obraz_.isNull()) KresliOd(posledniSloupec_);
    update();
}

int GrafPrubehu::Posun() const {
    const int64_t sirka = std::max(1, obraz_.width());
    return int(((posledniSloupec_ + 1) % sirka + sirka) % sirka);
}

QImage GrafPrubehu::Obraz() const {
    QImage v(obraz_.size(), obraz_.format());
    QPainter p(&v);
    const int posun = Posun(), sirka = obraz_.width();
    p.drawImage(0, 0, obraz_, posun, 0, sirka - posun, obraz_.height());
    p.drawImage(sirka - posun, 0, obraz_, 0, 0, posun, obraz_.height());
    return v;
}

QRect GrafPrubehu::KresliOd(int64_t odSloupce) {
    if (obraz_.isNull()) return {};
    const int sirka = obraz_.width(), vyska = obraz_.height();
    const int64_t novy = PosledniSloupec();
    int od = 0;  // the first column of the plot area drawn again
    bool posunuto = true;
    if (!celyZnovu_ && novy - odSloupce < sirka && novy >= odSloupce) {
        // The columns already drawn stay where they are in the picture, whose columns
        // are a ring: the plot starts at the oldest column's place in it. From the
        // previous latest column on (it may have taken more samples) everything is
        // drawn again, two pixels more for the width of the line.
        od = std::max(0, sirka - 1 - int(novy - odSloupce) - 2);
        posunuto = novy != odSloupce;
    }
    celyZnovu_ = false;
    posledniSloupec_ = novy;
    const int posun = Posun();
    // The strip [od, sirka) of the plot area in the picture: one piece, or two where
    // it passes the ring's end.
    struct Kus {
        int dx;  // picture x = plot x + dx
        QRect obdelnik;
    };
    Kus kusy[2];
    int kusu = 0;
    if (od + posun < sirka) kusy[kusu++] = {posun, QRect(od + posun, 0, sirka - od - posun, vyska)};
    if (posun > 0) {
        const int zacatek = std::max(0, od + posun - sirka);
        kusy[kusu++] = {posun - sirka, QRect(zacatek, 0, posun - zacatek, vyska)};
    }
    const int64_t odKrivky = novy - (sirka - 1 - od) - 2;
    for (size_t k = 0; k < krivek_ && pocet_ > 0; ++k) {
        if (!zobrazena_[k]) continue;
        krivky_[k].clear();
        SestavKrivku(int(k), odKrivky, novy, krivky_[k]);
    }
    QPainter p(&obraz_);
    for (int i = 0; i < kusu; ++i) {
        const Kus& kus = kusy[i];
        p.setClipRect(kus.obdelnik);
        p.fillRect(kus.obdelnik, palette().color(QPalette::Base));
        p.setRenderHint(QPainter::Antialiasing, false);
        // The value axis' grid: its five labels' lines, the zero line darker.
        for (int j = 0; j <= 4; ++j) {
            const int y = int(std::lround((1 - j / 4.0) * (vyska - 1)));
            const double v = osaOd_ + (osaDo_ - osaOd_) * j / 4;
            p.setPen(std::abs(v) < 1e-12 ? kNula : kMrizka);
            p.drawLine(kus.obdelnik.left(), y, kus.obdelnik.right(), y);
        }
        if (pocet_ == 0) continue;
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(kus.dx, 0);
        for (size_t k = 0; k < krivek_; ++k) {
            if (!zobrazena_[k] || krivky_[k].empty()) continue;
            // A cosmetic pen: the rasterizer's fast path for thin lines.
            QPen pero(Barva(k), 1.0);
            pero.setCosmetic(true);
            p.setPen(pero);
            KresliKrivku(p, int(k), krivky_[k].data(), int(krivky_[k].size()));
        }
        p.resetTransform();
    }
    if (posunuto) return QRect(QPoint(0, 0), obraz_.size());
    return QRect(od, 0, sirka - od, vyska);
}

void GrafPrubehu::paintEvent(QPaintEvent* e) {
    if (celyZnovu_ && !obraz_.isNull()) {
        NastavMeritko();
        KresliOd(posledniSloupec_);
    }
    QPainter p(this);
    // The axes around the plot area and the legend, then the two pictures.
    for (const QRect& r : e->region() - QRegion(plocha_) - QRegion(legendaRect_)) p.drawPixmap(r, pozadi_, r);
    // The picture's columns are a ring starting at the oldest column's place. The
    // pictures go in bands of rows, so that no blit goes to the thread pool.
    const int posun = Posun(), sirka = obraz_.width();
    KresliVPasech(p, plocha_.topLeft(), obraz_, QRect(posun, 0, sirka - posun, obraz_.height()));
    if (posun > 0) {
        KresliVPasech(p, plocha_.topLeft() + QPoint(sirka - posun, 0), obraz_, QRect(0, 0, posun, obraz_.height()));
    }
    KresliVPasech(p, legendaRect_.topLeft(), legendaObraz_, legendaObraz_.rect());
    // The cursor: a line at its time and a box with the time and the values.
    if (plocha_.contains(kurzor_)) {
        const std::vector<QString> texty = TextKurzoru(kurzor_);
        if (!texty.empty()) {
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(kurzor_.x(), plocha_.top(), kurzor_.x(), plocha_.bottom());
            const QFontMetrics fm(font());
            int w = 0;
            for (const QString& t : texty) w = std::max(w, fm.horizontalAdvance(t));
            QRect box(0, 0, w + 8, int(texty.size()) * fm.height() + 4);
            box.moveTopLeft(kurzor_ + QPoint(10, 10));
            if (box.right() > plocha_.right()) box.moveRight(kurzor_.x() - 10);
            if (box.bottom() > plocha_.bottom()) box.moveBottom(plocha_.bottom());
            box.moveLeft(std::max(box.left(), plocha_.left()));
            box.moveTop(std::max(box.top(), plocha_.top()));
            p.fillRect(box, palette().color(QPalette::ToolTipBase));
            p.drawRect(box.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(QPalette::ToolTipText));
            for (size_t i = 0; i < texty.size(); ++i) {
                p.drawText(box.left() + 4, box.top() + 2 + int(i) * fm.height() + fm.ascent(), texty[i]);
            }
        }
    }
}

const QImage& GrafPrubehu::Znak(QChar c, bool bledy) {
    const uint32_t klic = uint32_t(c.unicode()) * 2 + (bledy ? 1 : 0);
    auto i = znaky_.find(klic);
    if (i != znaky_.end()) return i->second;
    const QFontMetrics fm(font());
    QImage z(std::max(1, fm.horizontalAdvance(c)), std::max(1, vyskaPolozky_), QImage::Format_RGB32);
    z.fill(palette().color(QPalette::Window));
    QPainter p(&z);
    p.setFont(font());
    QColor barva = palette().color(QPalette::WindowText);
    if (bledy) barva.setAlphaF(0.4);
    p.setPen(barva);
    p.drawText(QPoint(0, (vyskaPolozky_ - fm.height()) / 2 + fm.ascent()), QString(c));
    p.end();
    return znaky_.emplace(klic, std::move(z)).first->second;
}

void GrafPrubehu::KresliLegendu(bool vse) {
    // The legend's texts change at every refresh, but of a few characters: each is
    // drawn once into a small picture, and a text is put together from them by copying
    // their rows, which costs a fraction of laying out and drawing the text.
    if (legendaObraz_.isNull()) return;
    const uint32_t pozadi = palette().color(QPalette::Window).rgb();
    uchar* bity = legendaObraz_.bits();
    const size_t radek = size_t(legendaObraz_.bytesPerLine());
    const int vyska = legendaObraz_.height();
    if (vse) std::fill(nakresleno_.begin(), nakresleno_.end(), QString());
    for (size_t k = 0; k < krivek_; ++k) {
        // Only an entry whose text changed, from its first other character on.
        const QString& t = legenda_[k];
        const QString& pred = nakresleno_[k];
        if (!vse && t == pred) continue;
        const QPoint misto = MistoPolozky(k);
        const int odX = misto.x() + kZnacka + 4;
        const int sirka = std::min(legendaObraz_.width(), misto.x() + sirkaPolozky_);
        qsizetype stejne = 0;
        int x = odX;
        if (!vse) {
            while (stejne < t.size() && stejne < pred.size() && t[stejne] == pred[stejne]) {
                x += Znak(t[stejne], !zobrazena_[k]).width();
                ++stejne;
            }
        }
        const int y0 = misto.y();
        const int y1 = std::min(y0 + vyskaPolozky_, vyska);
        for (int y = y0; y < y1; ++y) {
            auto* r = reinterpret_cast<uint32_t*>(bity + size_t(y) * radek);
            std::fill(r + x, r + std::max(x, std::min(sirka, odX + sirkaLegendy_[k])), pozadi);
        }
        for (qsizetype i = stejne; i < t.size(); ++i) {
            const QImage& z = Znak(t[i], !zobrazena_[k]);
            const int w = std::min(z.width(), sirka - x);
            if (w <= 0) break;
            const uchar* zdroj = z.constBits();
            for (int y = 0; y < std::min(z.height(), y1 - y0); ++y) {
                std::memcpy(bity + size_t(y0 + y) * radek + size_t(x) * 4, zdroj + size_t(y) * size_t(z.bytesPerLine()),
                            size_t(w) * 4);
            }
            x += z.width();
        }
        // What the next change has to clear: up to the end of this text.
        sirkaLegendy_[k] = x - odX;
        nakresleno_[k] = t;
    }
}

std::vector<QString> GrafPrubehu::TextKurzoru(QPoint bod) const {
    std::vector<QString> texty;
    if (!plocha_.contains(bod) || pocet_ == 0) return texty;
    const double s = SekundyNaX(bod.x() - plocha_.left() + 0.5);
    double zpet = -std::round(s * 10) / 10;
    if (zpet == 0) zpet = 0;  // no "-0,0"
    texty.push_back(QString::number(zpet, 'f', 1).replace('.', ',') + " s");
    // The sample nearest that time.
    const uint64_t ted = Cas(pocet_ - 1);
    const double hledany = double(ted) - s * 1e6;
    size_t od = 0, po = pocet_;
    while (od < po) {
        const size_t m = (od + po) / 2;
        if (double(Cas(m)) < hledany) {
            od = m + 1;
        } else {
            po = m;
        }
    }
    size_t i = std::min(od, pocet_ - 1);
    if (i > 0 && std::abs(double(Cas(i - 1)) - hledany) <= std::abs(double(Cas(i)) - hledany)) --i;
    for (size_t k = 0; k < krivek_; ++k) {
        if (zobrazena_[k]) texty.push_back(nast_.jmena[k] + " " + nast_.text(Hodnota(i, int(k))) + " " + nast_.jednotka);
    }
    return texty;
}

int GrafPrubehu::Legenda(QPoint bod) const {
    if (!legendaRect_.contains(bod)) return -1;
    const int sloupec = (bod.x() - legendaRect_.left()) / std::max(1, sirkaPolozky_);
    const int k = sloupec * radkuLegendy_ + (bod.y() - legendaRect_.top()) / std::max(1, vyskaPolozky_);
    return k < int(krivek_) ? k : -1;
}

void GrafPrubehu::mouseMoveEvent(QMouseEvent* e) {
    const QPoint bod = e->position().toPoint();
    const bool bylo = plocha_.contains(kurzor_);
    kurzor_ = plocha_.contains(bod) ? bod : QPoint(-1, -1);
    setCursor(Legenda(bod) >= 0 ? Qt::PointingHandCursor : plocha_.contains(bod) ? Qt::CrossCursor : Qt::ArrowCursor);
    if (bylo || plocha_.contains(kurzor_)) update(plocha_.adjusted(-1, -1, 1, 1));
}

void GrafPrubehu::mousePressEvent(QMouseEvent* e) {
    const int k = Legenda(e->position().toPoint());
    if (k >= 0 && e->button() == Qt::LeftButton) PrepniKrivku(k);
}

void GrafPrubehu::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (plocha_.contains(kurzor_)) update(plocha_.adjusted(-1, -1, 1, 1));
    kurzor_ = QPoint(-1, -1);
}
