// The window of the LXR-5260S and LXR-5260T counter cards: 24 counters of 32 bits
// started, stopped and reset together, the digital inputs and outputs and the
// interrupt test, refreshed every 100 ms.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "drivers/U_LXR5260ST.h"
#include "windows/OknoLXR.h"
#include "cisla/RychlostCitace.h"

class GrafRychlosti;

class TFormLXR5260ST : public OknoLXR {
    Q_OBJECT
public:
    explicit TFormLXR5260ST(QWidget* vlastnik);

    // The window's test state.
    U_LXR5260ST::TStavLXR5260 Stav;

public slots:
    void Button8Click();
    void Button10Click();

protected:
    U_LXR::TStavLXR& StavLXR() override { return Stav; }
    void ObnovCitace() override;
    void CitaceDoKlidu() override;
    bool CitaceBezi() const override { return Stav.CitaceBezi; }
    void SpustCitaceOkna() override;
    // What the refresh has just read: the inputs, and the counters when they run.
    std::vector<double> RadekZaznamu() const override;

    // Values and input signals of all 24 counters from the record.
    void UkazCitace();

    QLabel* Label11;
    // CNT0-7, CNT8-15, CNT16-23: StringGrid6, StringGrid2, StringGrid3.
    std::array<QTableWidget*, 3> MrizkyCitacu{};
    QPushButton* Button8;   // "Nulovat"
    QPushButton* Button10;  // "Start" / "Stop"
    // Each counter's rate while they run, drawn in the input-signal cell under its value.
    std::array<RychlostCitace, LXR5260_POCET_CITACU> Rychlosti{};
    void ZrusRychlosti();
    // "Graf rychlosti" beside "Start": the rates drawn in the cells, of the last minute.
    GrafRychlosti* GrafRychlostiCitacu = nullptr;
    std::vector<std::optional<int64_t>> UkazaneRychlosti = std::vector<std::optional<int64_t>>(LXR5260_POCET_CITACU);
};
