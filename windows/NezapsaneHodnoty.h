// Marks the controls of one editor whose value is not yet on the card: a control whose
// value differs from the one the card was last known to take from it (the last read or
// write through the editor's buttons, or, before any, what the control showed when the
// window was made or opened) gets a light yellow background, and a tooltip and an
// accessible description that say so. The marks follow every change of the controls.
//
// One object per write button: "Zapsat konfiguraci" takes the whole "Počáteční stav"
// editor to the card, "Nastavit směr" the direction buttons, "Zapsat" the outputs.
#pragma once

#include <QBrush>
#include <QObject>
#include <QString>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QTableWidget;
class QWidget;

inline constexpr const char* kNezapsano = "Hodnota ještě není zapsána do karty";

class NezapsaneHodnoty : public QObject {
    Q_OBJECT
public:
    explicit NezapsaneHodnoty(QObject* rodic) : QObject(rodic) {}

    void Pridej(QAbstractButton* pole);                      // checked or not
    void Pridej(QLineEdit* pole);                            // its number (or text)
    void Pridej(QTableWidget* mrizka, int sloupec, int radek);  // a cell's number (or text)

    // The controls' current values are what the card holds now.
    void Zapsano();

    // Whether a control (a cell: its grid with the cell given) is marked.
    bool Oznacen(const QWidget* pole) const;
    bool Oznacen(const QTableWidget* mrizka, int sloupec, int radek) const;
    int PocetOznacenych() const;

public slots:
    void Porovnej();

private:
    struct Prvek {
        QWidget* pole = nullptr;
        QTableWidget* mrizka = nullptr;  // a cell: its grid, column and row
        int sloupec = 0, radek = 0;
        QString zapsano;  // the value the card was last known to take
        bool oznacen = false;
        QString stylPuvodne;
        QBrush pozadiPuvodne;
    };
    QString Hodnota(const Prvek& p) const;
    void Oznac(Prvek& p, bool oznacit);

    std::vector<Prvek> prvky_;
};
