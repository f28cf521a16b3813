// Counters' rates beside their values, the value grids left as they are:
//  - under a value grid with room below it (multifunction, LXR-5120), a strip of its
//    own: "Rychlost [1/s]" and one cell per counter, the value grid's columns, the
//    rates without a unit ("100") since the caption has it;
//  - in the LXR-5260's full tab, drawn smaller, grey and to the right inside the
//    input-signal cell under each value (whose text stays "0" or "1"); a screen reader
//    gets the rate as the value cell's description. There is no caption: the rate
//    carries its unit ("100/s").
// Every tab shows whole counts a second (cisla/RychlostCitace.h).
// A rate shows while its counter runs and has been read twice; starting, stopping or
// resetting the counters clears it.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class GrafPrubehu;
class QCheckBox;
class QTableWidget;
class QWidget;
class RychlostCitace;

// The strip under `hodnoty` (its geometry and column widths), on `stranka`.
QTableWidget* VytvorPasRychlosti(QWidget* stranka, const QTableWidget* hodnoty, const char* jmeno);
// Draws rates in the cells of this grid that carry one from now on.
void KresliRychlosti(QTableWidget* mrizka);

// Where a counter's rate goes: a strip's cell (its text), or a drawn cell with the
// value cell above it for the description.
struct MistoRychlosti {
    QTableWidget* mrizka;
    int sloupec;
    int radek;
    bool kreslena;  // drawn into the cell (KresliRychlosti), its text left alone
};

// One refresh's reading of a running counter: into its rate, the rate into its place.
// Answers the rate the place shows now (whole counts a second), nothing when none.
std::optional<int64_t> UkazRychlost(const MistoRychlosti& kde, RychlostCitace& rychlost, uint64_t casUs,
                                    uint32_t hodnota, uint32_t rozsah);
// The counter was started, stopped or reset: its readings are forgotten, no rate shown.
void ZrusRychlost(const MistoRychlosti& kde, RychlostCitace& rychlost);
// The rate shown at a place ("100" in a strip, "100/s" drawn in a cell); empty when none.
QString RychlostNaMiste(const MistoRychlosti& kde);

// "Graf rychlosti" on a counter tab: a check box, off at first, that shows the rates
// of the last minute (as the tab shows them, one curve per counter) in a plot
// (windows/GrafPrubehu.h) under the tab's content, so a counter that stalls is seen
// dropping to 0. While it is ticked the window is taller by the plot's height; the
// plot takes the rates from the box's ticking on, and starts again after a pause in
// them (the counters were stopped). Unticked, it costs nothing at a refresh.
class GrafRychlosti : public QObject {
public:
    // The check box at `x`, `y` of the counter tab `stranka`, whose content ends at
    // `shora`; counters CNT0 .. CNT(citacu - 1).
    GrafRychlosti(QWidget* stranka, int x, int y, int shora, int citacu);

    static constexpr int kVyska = 180;  // the plot's height, the window grows by it

    QCheckBox* Pole() const { return pole_; }
    // The plot; nullptr until the box was first ticked.
    GrafPrubehu* Graf() const { return graf_; }
    // One refresh's rates, as the tab shows them (nothing: a counter without a rate yet).
    void Pridej(uint64_t casUs, const std::vector<std::optional<int64_t>>& rychlosti);

private:
    void Ukaz(bool ukazat);

    QWidget* stranka_;
    int shora_;
    int citacu_;
    QCheckBox* pole_;
    GrafPrubehu* graf_ = nullptr;
    std::optional<uint64_t> posledni_;  // the latest sample's time
    // The latest sample's rates (the check for a change), and full scales of 0: the
    // axis follows the rates.
    std::vector<double> hodnoty_, rozsahy_;
};
