// String grids and the status bar panel as the windows use them.
//
// A grid is a QTableWidget without header views: every cell, fixed ones included, is
// an item, addressed as (column, row). Fixed cells are drawn in the button face colour. Display grids are disabled controls; after a
// grid is filled its selection is moved outside it so no cell shows as selected.
#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QWidget;

struct NastaveniMrizky {
    int sloupcu = 1;
    int radku = 1;
    int pevnychSloupcu = 0;
    int pevnychRadku = 0;
    int vyskaRadku = 18;
    bool celeRadky = false;          // whole-row selection
    bool posuvnikSvisly = false;     // vertical scroll bar
    // The colour of the cells that have none of their own, and the one the style derives
    // the grid's lines and frame from; the palette's colours when invalid. It is set in
    // the grid's palette, not by a style sheet: a grid whose background a style sheet
    // paints is not opaque, and then every changed cell repaints the page under it.
    QColor pozadi;
};

// The card windows' usual grid: row 0 and column 0 fixed, rows of 17 pixels.
inline NastaveniMrizky MrizkaKarty(int sloupcu, int radku) {
    NastaveniMrizky n;
    n.sloupcu = sloupcu;
    n.radku = radku;
    n.pevnychSloupcu = 1;
    n.pevnychRadku = 1;
    n.vyskaRadku = 17;
    return n;
}

QTableWidget* VytvorMrizku(QWidget* rodic, const char* jmeno, const NastaveniMrizky& n,
                           std::initializer_list<int> sirkySloupcu);

// The size of a grid that shows all its cells: the widths of its columns and the
// heights of its rows as they are set, and a border of 2 pixels on each side.
QSize VelikostMrizky(const QTableWidget* m);
// Puts a grid at (x, y) of its parent with that size.
void UmistiMrizku(QTableWidget* m, int x, int y);

void NastavBunku(QTableWidget* m, int sloupec, int radek, const QString& text);
QString Bunka(const QTableWidget* m, int sloupec, int radek);

// "No visible selection": the current cell moves outside the grid.
void ZrusViditelnyVyber(QTableWidget* m);

// Where a control laid over a grid cell goes, in the coordinates of the grid's parent.
QRect NadBunkou(const QTableWidget* m, int sloupec, int radek);

// Bit n of a byte as a grid shows it: "0" or "1".
QString Bit(unsigned bajt, int n);

// A drop-down list named ComboBox<cislo> with its first item selected, at `kde` above
// its siblings (laid over a grid cell).
QComboBox* Seznam(QWidget* rodic, int cislo, const QStringList& polozky, const QRect& kde);

// `pocet` check boxes of the given size laid over row `radek` of a grid, one per cell
// from column `prvniSloupec` on, centred in their cells and named CheckBox<prvniCislo>,
// CheckBox<prvniCislo + 1>, ... The grid is a disabled display control, so the boxes
// are its siblings and stay usable.
std::vector<QCheckBox*> PolozZaskrtavaciPole(QTableWidget* m, int radek, int prvniSloupec, int pocet,
                                             int prvniCislo, QSize velikost = QSize(16, 15));

// Accessible names "<vzor with %1 = prvni + n>" for a row of check boxes, one per
// element: ("Výstup DOUT%1", 0) names them "Výstup DOUT0" ... "Výstup DOUT7".
void PojmenujPole(const std::vector<QCheckBox*>& pole, const QString& vzor, int prvni = 0);

// What a drop-down list is, for a screen reader: its accessible name, and a label that
// names it (hidden: the grid cell beside the list shows the caption). On Linux a
// list's accessible name is its current item, and readers take what the list is from
// the label that names it.
void PojmenujSeznam(QComboBox* seznam, const QString& jmeno);

// A label and a button at a fixed place, named as the layouts name their controls.
// A card window's buttons are pressed only by a click, the space bar or their mnemonic
// (a Tlacitko: NastavMnemoniku): none of them is a default button that Enter would press.
QLabel* VytvorPopisek(QWidget* rodic, const char* jmeno, const QString& text, int x, int y, int sirka = 250);
QPushButton* VytvorTlacitko(QWidget* rodic, const char* jmeno, const QString& text, int x, int y,
                            int sirka = 75);

// The program's font: the small sans serif the window layouts were drawn for ("MS Sans
// Serif" at 8 points), or the closest font the system has, at the same pixel size.
void NastavPismoAplikace();

// Qt's own texts (the file dialog, the edit boxes' context menu, standard buttons) in
// Czech, like the rest of the program: Qt's Czech translation, found at run time where
// QLibraryInfo says this Qt keeps its translations (on Debian the package
// qt6-translations-l10n puts it there), and Czech dates in those dialogs. Called once
// the application object exists; false when the translation is not installed, and the
// standard texts stay English. (The program's own numbers do not depend on a locale.)
bool NactiPrekladQt();

// Window titles are the windows' own captions. The platform appends " — <application
// display name>" to every title unless that name is empty, so this empties it (the
// application name stays). A window's title is composed when the window is created
// or retitled, so this is called before the windows concerned exist.
void TitulkyBezJmenaAplikace();

// A status bar (StavovyRadek) whose panel 0 is a label named "Panel0" (width at least
// `sirka`), with the history of its texts.
QStatusBar* VytvorStavovyRadek(QWidget* rodic, int sirka);
// Panel 0 shows `text`; the history records `doHistorie` instead when it is given.
void NastavPanel0(QStatusBar* sb, const QString& text, const QString& doHistorie = {});
QString Panel0Text(const QStatusBar* sb);
