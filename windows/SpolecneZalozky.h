// Tabs that several card windows carry: "Firmware FPGA" (multifunction and counter
// windows), the digital-output part of "Počáteční stav" (multifunction windows) and
// "Test - CNT" of the multifunction and LXR-5120 windows.
#pragma once

#include <QString>

#include "cisla/RychlostCitace.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class GrafRychlosti;
struct PopisRodiny;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QString;
class QLabel;
class QLineEdit;
class QProgressBar;
class QString;
class QPushButton;
class QTableWidget;
class QWidget;

struct ZalozkaFirmware {
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Button2;  // "Procházet"
    QPushButton* Button3;  // "Programovat"
    QCheckBox* CheckBox1;
    // Blocks done of the running phase (backup, then write) and, below, what runs and
    // the time left; both hidden while no backup or write runs.
    QProgressBar* UkazatelPrubehu;
    QLabel* PopisPrubehu;
};
ZalozkaFirmware VytvorZalozkuFirmware(QWidget* stranka);

// The firmware tab's file-open dialog (OpenDialog1): firmware files (*.rbf) or all
// files, default extension "rbf". Made when the user browses, not with the window:
// a file dialog starts worker threads of its own. It opens in the folder the dialog
// showed when it was last closed in this run (nothing is kept between runs).
QFileDialog* VytvorOpenDialog1(QWidget* rodic);
// The open dialog's second filter: every file. On Windows "*.*" matches names without a
// dot too; on Linux it would hide them, so there the pattern is "*".
#ifdef _WIN32
inline constexpr const char* kFiltrVsechSouboru = "Všechny soubory (*.*)";
#else
inline constexpr const char* kFiltrVsechSouboru = "Všechny soubory (*)";
#endif
// The save dialog of a card test's report: an HTML page (its JSON beside it) under
// `jmeno`, in the folder the file dialogs of this run last showed.
QFileDialog* VytvorSaveDialogProtokolu(QWidget* rodic, const QString& jmeno);
// Remembers, for the next file dialog of this run, the folder of the file chosen in
// `dialog` (typed with a full path too), or the folder it showed when it was left.
void ZapamatujSlozkuDialogu(const QFileDialog* dialog, int vysledek);
// That folder; empty before any file dialog of this run was closed.
QString SlozkaDialogu();

struct ZalozkaPocatecniStavMF {
    QLabel* Label2;
    QTableWidget* StringGrid2;
    std::vector<QCheckBox*> CheckBox;  // CheckBox2 .. CheckBox9: DOUT0 .. DOUT7
    QPushButton* Button4;   // "Přečíst konfiguraci"
    QPushButton* Button5;   // "Zapsat konfiguraci"
    QPushButton* Button6;   // "Výchozí nastavení"
    QPushButton* Button11;  // "Restart"
};
ZalozkaPocatecniStavMF VytvorZalozkuPocatecniStavMF(QWidget* stranka);

// "Test - CNT" with counters that have their own settings: what one window's tab has
// that the other's has not. The tab has a column for each of the family's counters
// (PocetCitacuRodiny); the layout names the controls of the counters it knows, and a
// counter past them gets its controls named after it (ComboBoxRezimCNT<n>,
// ComboBoxFiltrCNT<n>, ComboBoxResetCNT<n>, EditRozsahCNT<n>, EditPredvolbaCNT<n>) and
// the values' column width of the last one named.
struct RozlozeniZalozkyCitacu {
    // Left edge of the values' caption, their grid and "Start"; further right when the
    // settings grid of more counters reaches it.
    int XHodnot;
    std::vector<int> SirkyHodnot;  // the values' grid: captions, one per counter
    // Per counter: the numbers of its three lists (ComboBox<n>) and the names of its
    // range and preset boxes.
    std::vector<int> CislaRezimu, CislaFiltru, CislaResetu;
    std::vector<const char*> JmenaRozsahu, JmenaPredvoleb;
    uint32_t Max;     // the largest counting range and preset; also the typed range at first
};
// The counters of a family as its record gives them (the card test's counters); 0 for a
// family without counters.
int PocetCitacuRodiny(const PopisRodiny& rodina);

// One counter's settings as the tab's controls give them.
struct NastaveniCitaceZalozky {
    int32_t Rezim = 0;           // 0..5: quadrature X1, X2, X4, up/down, count/dir, count/gate
    int32_t Filtr = 0;           // 0 off, 1 on
    bool ResetPovolen = false;   // the reset input is used
    int32_t PolaritaResetu = 0;  // 1: active high; 0: active low, or not used
    uint32_t Rozsah = 0;
    uint32_t Prednastaveni = 0;
};

struct ZalozkaCitacu {
    QLabel* Label7;
    QLabel* Label11;
    QTableWidget* StringGrid7;  // settings
    QTableWidget* StringGrid6;  // values and status bits
    std::vector<QComboBox*> ComboBoxRezim;
    std::vector<QComboBox*> ComboBoxFiltr;
    std::vector<QComboBox*> ComboBoxReset;
    std::vector<QLineEdit*> EditRozsah;
    std::vector<QLineEdit*> EditPredvolba;
    QPushButton* Button8;   // "Nastavit"
    QPushButton* Button10;  // "Start" / "Stop"
    uint32_t Max = 0;
    // Each counter's rate while they run, in a strip under the values' grid
    // (windows/BunkaRychlosti.h); "Start" and "Stop" clear them.
    QTableWidget* StringGridRychlosti;
    std::vector<RychlostCitace> Rychlosti;
    // "Graf rychlosti" beside "Start": the rates of the last minute in a plot under the
    // tab, fed by UkazCitac with the rates the strip shows (windows/BunkaRychlosti.h).
    GrafRychlosti* GrafRychlostiCitacu = nullptr;
    std::vector<std::optional<int64_t>> UkazaneRychlosti;

    // Reads a typed whole number that must lie within [min, max]; false when it is
    // refused (the window has then said why, naming the box by `nazev`).
    using CtiPole = std::function<bool(const QLineEdit* pole, const QString& nazev, uint32_t min, uint32_t max,
                                       uint32_t& hodnota)>;
    // "Nastavit": every typed range (1 to Max) and then every preset (0 to Max) is read
    // by `cti` first; then `uloz` gets every counter's settings in order. False, and
    // nothing given, when a value is refused.
    bool Nastav(const CtiPole& cti,
                const std::function<void(size_t citac, const NastaveniCitaceZalozky& nastaveni)>& uloz) const;
    // "Stop" with the settings locked while the counters run, "Start" with them free;
    // the rates start again either way.
    void UkazBeh(bool bezi);
    // Counter c's value and status bits (CNT_A, CNT_B, CNT_R, error) in the values' grid,
    // and its rate from this reading at `casUs` (the monotonic clock), the counter
    // counting within 0 .. `rozsah`. The last counter's reading hands the refresh's
    // rates to the plot.
    void UkazCitac(int c, uint32_t hodnota, uint8_t stav, uint64_t casUs, uint32_t rozsah);
};
ZalozkaCitacu VytvorZalozkuCitacu(QWidget* stranka, const RozlozeniZalozkyCitacu& rozlozeni, int citacu);
