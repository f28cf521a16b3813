#include "windows/BunkaRychlosti.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <optional>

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
            maly.setPointSizeF(maly.pointSizeF() * 0.85);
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

}  // namespace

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
