// The window of the LXR-5120S and LXR-5120T counter cards: three 24-bit counters with
// their mode, filter, reset input, range and preset, the digital inputs and outputs and
// the interrupt test, refreshed every 100 ms.
#pragma once

#include <array>

#include "drivers/U_LXR5120ST.h"
#include "windows/OknoLXR.h"
#include "windows/RychlostCitace.h"

class QComboBox;
class QLineEdit;

class TFormLXR5120ST : public OknoLXR {
    Q_OBJECT
public:
    explicit TFormLXR5120ST(QWidget* vlastnik);

    // The window's test state.
    U_LXR5120ST::TStavLXR5120 Stav;

public slots:
    void Button8Click();
    void Button10Click();

protected:
    void ObnovCitace() override;
    void CitaceDoKlidu() override;
    // What the refresh has just read: the inputs, and the counters when they run.
    std::vector<double> RadekZaznamu() const override;

    QLabel* Label7;
    QLabel* Label11;
    QTableWidget* StringGrid7;  // settings
    QTableWidget* StringGrid6;  // values and status bits
    std::array<QComboBox*, LXR5120_POCET_CITACU> ComboBoxRezim{};  // ComboBox9, ComboBox10, ComboBox1
    std::array<QComboBox*, LXR5120_POCET_CITACU> ComboBoxFiltr{};  // ComboBox11, ComboBox12, ComboBox2
    std::array<QComboBox*, LXR5120_POCET_CITACU> ComboBoxReset{};  // ComboBox13, ComboBox14, ComboBox3
    std::array<QLineEdit*, LXR5120_POCET_CITACU> EditRozsah{};     // Edit2, Edit3, Edit4
    std::array<QLineEdit*, LXR5120_POCET_CITACU> EditPredvolba{};  // Edit6, Edit7, Edit5
    QPushButton* Button8;   // "Nastavit"
    QPushButton* Button10;  // "Start" / "Stop"
    // Each counter's rate while they run, in a strip under StringGrid6.
    QTableWidget* StringGridRychlosti;
    std::array<RychlostCitace, LXR5120_POCET_CITACU> Rychlosti{};
};
