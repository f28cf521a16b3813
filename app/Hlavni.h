// The overview window TForm1: library versions, card counts and the list of
// configurable cards; opens the selected card's window.
#pragma once

#include <QColor>
#include <QWidget>

#include "access/RodinyKaret.h"
#include "app/Pruchod.h"

class QLabel;
class QPushButton;
class QStatusBar;
class QTableWidget;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* rodic = nullptr);

    // The overview's state for the whole run.
    TPrehled Prehled;
    // Every text the start-up walk put into panel 0, in order.
    std::vector<std::string> ZpravyPruchodu;

    // The list of configurable cards as shown, one line a card with a model:
    // "karta <slot>\t<cell>\t<cell>..." (the check of an installed window).
    std::string TextSeznamuKaret() const;

public slots:
    void ZobrazOknoKarty();
    void Button3Click();
    void Button2Click();
    void StringGrid1DblClick();
    void StringGrid1KeyPress(char klavesa);

protected:
    bool eventFilter(QObject* objekt, QEvent* udalost) override;

private:
    void FormCreate();
    void VyberJeSmysluplny();
    // Row s + 1 of the card list from slot s (nothing for an empty slot).
    void VyplnRadek(int s);
    bool SlotVybranehoRadkuPouzit() const;

    QLabel* Label6;
    QTableWidget* StringGrid2;
    QLabel* Label1;
    QTableWidget* StringGrid1;
    QPushButton* Button3;
    QPushButton* Button2;
    QStatusBar* StatusBar1;
};

// The Card ID cell of a card the walk could not identify, and its tooltip's start.
inline constexpr const char* kCardIdNenacteno = "nenačteno";
inline constexpr const char* kKartaNenactena = "Karta nenačtena";

// The caption of a card window.
std::string TitulekOkna(const ModelKarty& model, int slot);

// The picture of the overview's top right corner: a card outline drawn here, on the
// window's grey or, for the program's icon, on nothing.
class QPixmap;
class QIcon;
QPixmap ObrazekKarty(int sirka, int vyska, const QColor& pozadi = QColor(0xF0, 0xF0, 0xF0));

// The program's icon, every window's (set on the application): that card picture on a
// transparent square, 16 to 256 pixels.
QIcon IkonaProgramu();
