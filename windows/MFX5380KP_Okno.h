// The window of the MFX-5380KP: the MFX-5380KN/KR window plus its two analog outputs,
// set on the "Test - AOUT" tab and given power-up values on "Počáteční stav".
#pragma once

#include <array>

#include "windows/MFX5380KNR_Okno.h"

class QLineEdit;
class QTableWidget;

class TFormMFX5380KP : public TFormMFX5380KNR {
    Q_OBJECT
public:
    explicit TFormMFX5380KP(QWidget* vlastnik);

public slots:
    void Button7Click();

protected:
    void KrokyPoOtevreni() override;
    void ObnovDalsi() override;
    bool CtiEditorAOUT(::PocatecniStav& stav) override;
    void UkazEditorAOUT(const ::PocatecniStav& stav) override;
    void VychoziEditorAOUT() override;
    bool MaAOUT() const override { return true; }

    QTableWidget* StringGrid3;  // power-up voltages: AOUT0/AOUT1 in rows 1-2, ranges 0-2 in columns 1-3
    QTableWidget* StringGrid8;  // "Test - AOUT"
    std::array<QLineEdit*, 2> EditAOUT{};  // Edit4, Edit5
    QPushButton* Button7;
    NezapsaneHodnoty* NezapsaneAOUT;  // Edit4 and Edit5 until "Zapsat" takes them
};
