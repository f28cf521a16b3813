/*
 * Finds which controls of an editor differ from the values last taken to the card, and paints
 * those. Pridej stores a control with its present value as the reference and connects its change
 * signal to Porovnej, which goes over the stored entries and calls Oznac where the outcome has
 * flipped. Zapsano makes the present values the new references and compares again, which clears
 * the marks.
 */
#include "windows/NezapsaneHodnoty.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTableWidget>

#include "cisla/Vstupy.h"

namespace {

const QColor kZluta(0xFF, 0xE5, 0x8F);

// A typed value as the card would take it: a number by its value ("2.5" and "2,500"
// alike), anything else by its text without the blanks around it.
QString Normalizuj(const QString& text) {
    const QString t = text.trimmed();
    double v = 0;
    // Fifteen significant digits: numbers that differ only beyond the fifteenth count as the same
    // value.
    if (CtiDesetinneCislo(t.toStdString(), v)) return QString::number(v, 'g', 15);
    return t;
}

}  // namespace

void NezapsaneHodnoty::Pridej(QAbstractButton* pole) {
    Prvek p;
    p.pole = pole;
    prvky_.push_back(p);
    // The reference is what the control shows now, so an entry starts unmarked.
    prvky_.back().zapsano = Hodnota(prvky_.back());
    connect(pole, &QAbstractButton::toggled, this, &NezapsaneHodnoty::Porovnej);
}

void NezapsaneHodnoty::Pridej(QLineEdit* pole) {
    Prvek p;
    p.pole = pole;
    prvky_.push_back(p);
    prvky_.back().zapsano = Hodnota(prvky_.back());
    connect(pole, &QLineEdit::textChanged, this, &NezapsaneHodnoty::Porovnej);
}

void NezapsaneHodnoty::Pridej(QTableWidget* mrizka, int sloupec, int radek) {
    Prvek p;
    p.mrizka = mrizka;
    p.sloupec = sloupec;
    p.radek = radek;
    // Kept before any mark is painted, because Oznac gives the cell this background back.
    if (const QTableWidgetItem* i = mrizka->item(radek, sloupec)) p.pozadiPuvodne = i->background();
    prvky_.push_back(p);
    prvky_.back().zapsano = Hodnota(prvky_.back());
    // One connection per grid is enough.
    for (size_t k = 0; k + 1 < prvky_.size(); ++k) {
        // The entry just added is left out of the search. A second connection would run the whole
        // comparison twice for one cell change.
        if (prvky_[k].mrizka == mrizka) return;
    }
    connect(mrizka, &QTableWidget::itemChanged, this, &NezapsaneHodnoty::Porovnej);
}

QString NezapsaneHodnoty::Hodnota(const Prvek& p) const {
    if (p.mrizka != nullptr) {
        const QTableWidgetItem* i = p.mrizka->item(p.radek, p.sloupec);
        return i != nullptr ? Normalizuj(i->text()) : QString();
    }
    if (auto* b = qobject_cast<QAbstractButton*>(p.pole)) return b->isChecked() ? "1" : "0";
    if (auto* e = qobject_cast<QLineEdit*>(p.pole)) return Normalizuj(e->text());
    return {};
}

void NezapsaneHodnoty::Zapsano() {
    for (Prvek& p : prvky_) p.zapsano = Hodnota(p);
    Porovnej();
}

void NezapsaneHodnoty::Porovnej() {
    for (Prvek& p : prvky_) {
        const bool jiny = Hodnota(p) != p.zapsano;
        // Oznac must run only on a flip: marking a marked control again would save the yellow
        // style sheet as the original one.
        if (jiny != p.oznacen) Oznac(p, jiny);
    }
}

void NezapsaneHodnoty::Oznac(Prvek& p, bool oznacit) {
    if (p.mrizka != nullptr) {
        QTableWidgetItem* i = p.mrizka->item(p.radek, p.sloupec);
        if (i == nullptr) return;
        // Changing the cell's look is no change of its value.
        const QSignalBlocker ticho(p.mrizka);
        // With signals on, this would emit itemChanged and enter Porovnej again while oznacen
        // still has its old value, and so recurse.
        i->setBackground(oznacit ? QBrush(kZluta) : p.pozadiPuvodne);
        i->setToolTip(oznacit ? kNezapsano : QString());
        p.oznacen = oznacit;
        return;
    }
    QWidget* w = p.pole;
    // A style sheet rule of the control's own class: the windows' style sheets make a
    // palette colour alone show only on the box's outline.
    if (oznacit) {
        // For a plain QLineEdit the added rule reads " QLineEdit { background-color: #ffe58f; }".
        // A style sheet set from elsewhere while the mark is on is lost when this saved one
        // returns.
        p.stylPuvodne = w->styleSheet();
        w->setStyleSheet(p.stylPuvodne + QString(" %1 { background-color: %2; }")
                                             .arg(QString::fromLatin1(w->metaObject()->className()), kZluta.name()));
    } else {
        w->setStyleSheet(p.stylPuvodne);
    }
    w->setToolTip(oznacit ? kNezapsano : QString());
    w->setAccessibleDescription(oznacit ? kNezapsano : QString());
    p.oznacen = oznacit;
}

bool NezapsaneHodnoty::Oznacen(const QWidget* pole) const {
    for (const Prvek& p : prvky_) {
        if (p.pole == pole) return p.oznacen;
    }
    return false;
}

bool NezapsaneHodnoty::Oznacen(const QTableWidget* mrizka, int sloupec, int radek) const {
    for (const Prvek& p : prvky_) {
        if (p.mrizka == mrizka && p.sloupec == sloupec && p.radek == radek) return p.oznacen;
    }
    return false;
}

int NezapsaneHodnoty::PocetOznacenych() const {
    int n = 0;
    for (const Prvek& p : prvky_) n += p.oznacen ? 1 : 0;
    return n;
}
