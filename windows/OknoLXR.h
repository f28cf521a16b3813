// What the windows of both counter-card families share: the "Test - DIN" and
// "Test - DOUT" tabs (eight inputs; eight outputs and eight RTDOUT outputs written
// together by "Zapsat"), the refresh of those tabs and of the IRQ tab, and the
// interrupt test's start and stop (from the family's record). A family window adds its "Test - CNT" tab, the
// counters' part of the refresh and its Start/Stop.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "drivers/U_LXR.h"
#include "windows/NezapsaneHodnoty.h"
#include "windows/OknoKartySFirmwarem.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

class OknoLXR : public OknoKartySFirmwarem {
    Q_OBJECT
public:
    // A window destroyed without having been closed still ends its interrupt test and
    // closes its connection first.
    ~OknoLXR() override;

public slots:
    // "Zapsat": both output bytes from the check boxes, written at the next refresh.
    void Button9Click();

protected:
    // Adds "Test - DIN" and "Test - DOUT" after "Firmware FPGA".
    OknoLXR(QWidget* vlastnik, const PopisRodiny& rodina, int sirka, int sirkaHodnot);

    // The family window's test record, whose shared part this part reads and writes.
    virtual U_LXR::TStavLXR& StavLXR() = 0;

    // DOUT check boxes from the card; RTDOUT and its check boxes cleared, the card
    // untouched.
    void KrokyPoOtevreni() override;
    void ObnovTestovaciPrvky() override { KrokyPoOtevreni(); }
    // Inputs, pending outputs, the counters while they run (ObnovCitace), the IRQ tab.
    void ObnovZalozky() final;

    // The counters' values and states from the card into the record and the CNT tab.
    virtual void ObnovCitace() = 0;

    QLabel* Label9;
    QTableWidget* StringGrid9;   // DIN0 .. DIN7
    QLabel* Label10;
    QTableWidget* StringGrid10;  // DOUT0 .. DOUT7
    std::vector<QCheckBox*> CheckBoxDOUT;    // CheckBox10 .. CheckBox17
    QTableWidget* StringGrid4;   // RTDOUT0 .. RTDOUT7
    std::vector<QCheckBox*> CheckBoxRTDOUT;  // CheckBox18 .. CheckBox25
    QPushButton* Button9;
    NezapsaneHodnoty* NezapsaneVystupy;  // DOUT and RTDOUT boxes until "Zapsat" takes them
};
