#include "windows/BunkaRychlosti.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "windows/Mrizka.h"
#include "windows/RychlostCitace.h"

namespace {

constexpr int kRoleRychlosti = Qt::UserRole + 7;

class DelegatRychlosti : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& volby, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(p, volby, index);
        const QString rychlost = index.data(kRoleRychlosti).toString();
        if (rychlost.isEmpty()) return;
        QFont maly = volby.font;
        maly.setPointSizeF(maly.pointSizeF() * 0.85);
        const int text = QFontMetrics(volby.font).horizontalAdvance(index.data().toString());
        if (QFontMetrics(maly).horizontalAdvance(rychlost) + text + 12 > volby.rect.width()) return;
        p->save();
        p->setFont(maly);
        p->setPen(QColor(0x55, 0x55, 0x55));
        p->drawText(volby.rect.adjusted(0, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, rychlost);
        p->restore();
    }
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

void UkazRychlost(const MistoRychlosti& kde, RychlostCitace& rychlost, uint64_t casUs, uint32_t hodnota,
                  uint32_t rozsah) {
    rychlost.Pridej(casUs, hodnota);
    const auto r = rychlost.ZaSekundu(rozsah);
    Nastav(kde, r ? QString::fromStdString(TextRychlosti(*r)) : QString());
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
