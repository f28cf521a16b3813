/*
 * Sets up the general strip chart for eight voltage inputs and turns each refresh's gain codes
 * into the full scales it draws by.
 */
#include "windows/GrafAIN.h"

#include "drivers/U_MFX5380K.h"
#include "cisla/Vstupy.h"

namespace {

GrafPrubehu::Nastaveni NastaveniAIN() {
    GrafPrubehu::Nastaveni n;
    for (int k = 0; k < GrafAIN::kKanalu; ++k) n.jmena.push_back(QString("AIN%1").arg(k));
    n.jednotka = "V";
    // The grid's text of the same value.
    n.text = [](double v) { return QString::fromStdString(TextDesetinny(v, 4)); };
    n.okna.assign(GrafAIN::kOkna.begin(), GrafAIN::kOkna.end());
    n.symetricky = true;
    n.vyberOsy = true;
    n.popis = "Průběh analogových vstupů";
    n.podrobnosti =
        "Hodnoty AIN0 až AIN7 za zvolené časové okno; kliknutím na položku legendy se vstup skryje nebo zobrazí";
    // The base measures this value's text to reserve width for axis labels and legend entries.
    n.vzorovaHodnota = -10.0;
    return n;
}

}  // namespace

// Code 0 converts to the negative end, -10 V at 1x, so negating it gives the full scale.
double GrafAIN::PlnyRozsah(int zesileni) { return -U_MFX5380K::KodAINNaNapeti(0x0000, zesileni); }

GrafAIN::GrafAIN(QWidget* stranka, int shora) : GrafPrubehu(stranka, shora, NastaveniAIN()) {
    setObjectName("GrafAIN");
}

void GrafAIN::Pridej(uint64_t casUs, const std::array<double, kKanalu>& volty, const std::array<int, kKanalu>& zesileni) {
    std::array<double, kKanalu> rozsahy{};
    // A range above zero is taken as fixed; at zero or below the base would scale to the data.
    for (size_t k = 0; k < rozsahy.size(); ++k) rozsahy[k] = PlnyRozsah(zesileni[k]);
    GrafPrubehu::Pridej(casUs, volty.data(), rozsahy.data());
}
