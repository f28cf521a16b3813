// The window of the LXR-5120S and LXR-5120T counter cards: three 24-bit counters with
// their mode, filter, reset input, range and preset, the digital inputs and outputs and
// the interrupt test, refreshed every 100 ms.
#pragma once

#include <array>

#include "drivers/U_LXR5120ST.h"
#include "windows/OknoLXR.h"
#include "windows/SpolecneZalozky.h"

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
    U_LXR::TStavLXR& StavLXR() override { return Stav; }
    void ObnovCitace() override;
    void CitaceDoKlidu() override;
    bool CitaceBezi() const override { return Stav.CitaceBezi; }
    void SpustCitaceOkna() override;
    // What the refresh has just read: the inputs, and the counters when they run.
    std::vector<double> RadekZaznamu() const override;

    ZalozkaCitacu Citace;  // "Test - CNT"
};
