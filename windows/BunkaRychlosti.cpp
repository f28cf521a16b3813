#include "windows/BunkaRychlosti.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <optional>

#include "windows/GrafPrubehu.h"
#include "windows/Mrizka.h"
#include "cisla/RychlostCitace.h"
#include "windows/TextCisla.h"

namespace {

constexpr int kRoleRychlosti = Qt::UserRole + 7;

// Draws the grid's cell as its own delegate does (a display grid's cheap plain text),
// then the rate at its right.
class DelegatRychlosti : public QStyledItemDelegate {
public:
    explicit DelegatRychlosti(QTableWidget* mrizka) : QStyledItemDelegate(mrizka), bunka_(mrizka->itemDelegate()) {}
    void paint(QPainter* p, const QStyleOptionViewItem& volby, const QModelIndex& index) const override {
        bunka_->paint(p, volby, index);
        const QString rychlost = index.data(kRoleRychlosti).toString();
        if (rychlost.isEmpty()) return;
        // The fonts and their metrics are the same for every cell: made once, not for
        // each of the cells redrawn ten times a second.
        if (!pisma_ || pisma_->font != volby.font) {
            QFont maly = volby.font;
            // A font given in pixels (as the grids' is on some systems) has no point size.
            if (maly.pointSizeF() > 0) {
                maly.setPointSizeF(maly.pointSizeF() * 0.85);
            } else {
                maly.setPixelSize(std::max(1, int(std::lround(maly.pixelSize() * 0.85))));
            }
            pisma_.emplace(Pisma{volby.font, maly, QFontMetrics(volby.font), QFontMetrics(maly), QFontMetricsF(maly)});
        }
        const QString hodnota = index.data().toString();
        qreal text = text_cisla::Sirka(volby.font, hodnota);
        if (text < 0) text = pisma_->metrikaPisma.horizontalAdvance(hodnota);
        const qreal sirka = text_cisla::Sirka(pisma_->maly, rychlost);
        if ((sirka < 0 ? pisma_->metrikaMaleho.horizontalAdvance(rychlost) : sirka) + text + 12 > volby.rect.width()) {
            return;
        }
        p->save();
        p->setFont(pisma_->maly);
        p->setPen(QColor(0x55, 0x55, 0x55));
        // Right-aligned and centred as the text call would put it, drawn as glyphs.
        const QRect r = volby.rect.adjusted(0, 0, -3, 0);
        const QFontMetricsF& m = pisma_->metrikaMalehoF;
        const QPointF zaklad(r.right() + 1 - sirka, r.top() + (r.height() - m.height()) / 2 + m.ascent());
        if (sirka < 0 || !text_cisla::Kresli(*p, zaklad, rychlost)) {
            p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, rychlost);
        }
        p->restore();
    }

private:
    struct Pisma {
        QFont font;
        QFont maly;
        QFontMetrics metrikaPisma;
        QFontMetrics metrikaMaleho;
        QFontMetricsF metrikaMalehoF;
    };
    QAbstractItemDelegate* bunka_;  // owned by the grid
    mutable std::optional<Pisma> pisma_;
};

void Nastav(const MistoRychlosti& kde, const QString& text) {
    if (!kde.kreslena) {
        NastavBunku(kde.mrizka, kde.sloupec, kde.radek, text);
        return;
    }
    QTableWidgetItem* b = kde.mrizka->item(kde.radek, kde.sloupec);
    if (b == nullptr || b->data(kRoleRychlosti).toString() == text) return;
    b->setData(kRoleRychlosti, text);
    if (QTableWidgetItem* hodnota = kde.mrizka->item(kde.radek - 1, kde.sloupec)) {
        hodnota->setData(Qt::AccessibleDescriptionRole, text.isEmpty() ? QString() : "rychlost " + text);
    }
}

// The window of the page `stranka` taller by `o` pixels: its page control with it,
// and what stands below the page control (the buttons, the status bar) moved down.
void ProdluzOkno(QWidget* stranka, int o) {
    QWidget* okno = stranka->window();
    QTabWidget* zalozky = nullptr;
    for (QWidget* w = stranka; w != nullptr && w != okno; w = w->parentWidget()) {
        if (auto* t = qobject_cast<QTabWidget*>(w)) zalozky = t;
    }
    if (zalozky == nullptr) return;
    const int spodek = zalozky->geometry().bottom();
    for (QObject* dite : okno->children()) {
        auto* w = qobject_cast<QWidget*>(dite);
        if (w != nullptr && !w->isWindow() && w != zalozky && w->y() > spodek) w->move(w->x(), w->y() + o);
    }
    zalozky->resize(zalozky->width(), zalozky->height() + o);
    okno->setFixedSize(okno->width(), okno->height() + o);
}

GrafPrubehu::Nastaveni NastaveniGrafuRychlosti(int citacu) {
    GrafPrubehu::Nastaveni n;
    for (int c = 0; c < citacu; ++c) n.jmena.push_back(QString("CNT%1").arg(c));
    n.jednotka = "/s";
    n.text = [](double v) { return QString::fromStdString(TextRychlosti(std::llround(v), false)); };
    n.okna = {60};
    n.symetricky = false;  // from 0, or as far below 0 as above while a counter counts down
    n.vyberOsy = false;
    n.popis = "Graf rychlostí čítačů";
    n.podrobnosti = "Rychlosti čítačů za poslední minutu; kliknutím na položku legendy se čítač skryje nebo zobrazí";
    n.vzorovaHodnota = -99999;
    return n;
}

}  // namespace

GrafRychlosti::GrafRychlosti(QWidget* stranka, int x, int y, int shora, int citacu)
    : QObject(stranka), stranka_(stranka), shora_(shora), citacu_(citacu) {
    pole_ = new QCheckBox("Graf rychlosti", stranka);
    pole_->setObjectName("CheckBoxGrafRychlosti");
    pole_->setAccessibleName("Graf rychlosti");
    pole_->setToolTip("Ukáže rychlosti čítačů za poslední minutu v grafu pod záložkou");
    pole_->adjustSize();
    pole_->move(x, y);
    pole_->setChecked(false);
    connect(pole_, &QCheckBox::toggled, this, [this](bool ano) { Ukaz(ano); });
    hodnoty_.resize(size_t(citacu));
    rozsahy_.assign(size_t(citacu), 0.0);  // the axis follows the rates
}

void GrafRychlosti::Ukaz(bool ukazat) {
    if (ukazat == (graf_ != nullptr && !graf_->isHidden())) return;
    if (ukazat && graf_ == nullptr) graf_ = new GrafPrubehu(stranka_, shora_, NastaveniGrafuRychlosti(citacu_));
    ProdluzOkno(stranka_, ukazat ? kVyska : -kVyska);
    if (ukazat) {
        graf_->setObjectName("GrafRychlosti");
        graf_->Vymaz();
        posledni_.reset();
    }
    graf_->setVisible(ukazat);
}

void GrafRychlosti::Pridej(uint64_t casUs, const std::vector<std::optional<int64_t>>& rychlosti) {
    if (graf_ == nullptr || !pole_->isChecked()) return;
    bool jine = false;
    for (size_t c = 0; c < hodnoty_.size(); ++c) {
        if (c >= rychlosti.size() || !rychlosti[c]) return;
        jine = jine || hodnoty_[c] != double(*rychlosti[c]);
        hodnoty_[c] = double(*rychlosti[c]);
    }
    // A pause of more than a second in the rates: the counters were stopped and started
    // again; the line does not join the runs.
    if (posledni_ && casUs - *posledni_ > 1'000'000) {
        graf_->Vymaz();
        posledni_.reset();
    }
    // The rates shown change at most twice a second: a sample when one changed, else
    // one each half second, so that the plot is drawn again twice a second, not ten
    // times, for the same picture.
    if (posledni_ && !jine && casUs - *posledni_ < 500'000) return;
    posledni_ = casUs;
    graf_->Pridej(casUs, hodnoty_.data(), rozsahy_.data());
}

QTableWidget* VytvorPasRychlosti(QWidget* stranka, const QTableWidget* hodnoty, const char* jmeno) {
    NastaveniMrizky n;
    n.sloupcu = hodnoty->columnCount();
    n.radku = 1;
    n.pevnychSloupcu = 1;
    n.vyskaRadku = 17;
    QTableWidget* pas = VytvorMrizku(stranka, jmeno, n, {});
    for (int c = 0; c < n.sloupcu; ++c) pas->setColumnWidth(c, hodnoty->columnWidth(c));
    const QRect g = hodnoty->geometry();
    pas->setGeometry(g.x(), g.bottom() + 5, g.width(), 17 + 4);
    pas->setEnabled(false);
    pas->setAccessibleName("Rychlosti čítačů");
    NastavBunku(pas, 0, 0, "Rychlost [1/s]");
    ZrusViditelnyVyber(pas);
    return pas;
}

void KresliRychlosti(QTableWidget* mrizka) { mrizka->setItemDelegate(new DelegatRychlosti(mrizka)); }

std::optional<int64_t> UkazRychlost(const MistoRychlosti& kde, RychlostCitace& rychlost, uint64_t casUs,
                                    uint32_t hodnota, uint32_t rozsah) {
    rychlost.Pridej(casUs, hodnota);
    const std::optional<int64_t> r = rychlost.NaMiste(casUs, rozsah);
    // The strip's caption carries the unit; a rate drawn into a cell carries its own.
    Nastav(kde, r ? QString::fromStdString(TextRychlosti(*r, kde.kreslena)) : QString());
    return r;
}

void ZrusRychlost(const MistoRychlosti& kde, RychlostCitace& rychlost) {
    rychlost.Vymaz();
    Nastav(kde, QString());
}

QString RychlostNaMiste(const MistoRychlosti& kde) {
    if (!kde.kreslena) return Bunka(kde.mrizka, kde.sloupec, kde.radek);
    const QTableWidgetItem* b = kde.mrizka->item(kde.radek, kde.sloupec);
    return b != nullptr ? b->data(kRoleRychlosti).toString() : QString();
}
