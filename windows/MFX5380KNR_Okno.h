// The window of the MFX-5380KN and MFX-5380KR multifunction cards: analog inputs with
// their gains, digital inputs and outputs, two counters and the interrupt test, all
// refreshed every 100 ms, on the frame every card window shares.
#pragma once

#include <array>
#include <vector>

#include "drivers/U_MFX5380K.h"
#include "memory/KonfiguraceMCU.h"
#include "operations/OperaceTestu.h"
#include "windows/NezapsaneHodnoty.h"
#include "windows/OknoKartySFirmwarem.h"
#include "windows/SpolecneZalozky.h"

class GrafAIN;
class QCheckBox;
class QComboBox;

class TFormMFX5380KNR : public OknoKartySFirmwarem {
    Q_OBJECT
public:
    explicit TFormMFX5380KNR(QWidget* vlastnik);
    // A window destroyed without having been closed still ends its interrupt test and
    // closes its connection first.
    ~TFormMFX5380KNR() override;

    // The window's test state.
    U_MFX5380K::TStavMF StavMF;

public slots:
    void ComboBoxZesileniChange(int kanal);
    void Button9Click();
    void Button8Click();
    void Button10Click();
    // "Počáteční stav": read, write, defaults, restart.
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button11Click();

protected:
    TFormMFX5380KNR(QWidget* vlastnik, bool sAOUT);

    void KrokyPoOtevreni() override;
    void ObnovZalozky() override;
    void CitaceDoKlidu() override;
    // The gains of the window's lists, as the input scan takes them.
    ZesileniAIN ZesileniOkna() const override;
    bool CitaceBezi() const override { return StavMF.CitaceBezi != 0; }
    void SpustCitaceOkna() override;
    void ObnovTestovaciPrvky() override;
    // What the refresh has just read: the inputs with their gains, and the counters
    // when they run.
    std::vector<double> RadekZaznamu() const override;

    // Extra work of a derived window inside the refresh (the analog outputs), after
    // the DOUT write and before the IRQ cells.
    virtual void ObnovDalsi() {}

    // The analog-output part of the configuration editor, in a window that has one:
    // its values into `stav` (false: a value is missing, not a number or out of range),
    // the values of `stav` into the editor, and the editor's defaults.
    // A refused value has been reported (ChybaHodnoty) when it answers false.
    virtual bool CtiEditorAOUT(::PocatecniStav& stav) { (void)stav; return true; }
    virtual void UkazEditorAOUT(const ::PocatecniStav& stav) { (void)stav; }
    virtual void VychoziEditorAOUT() {}
    virtual bool MaAOUT() const { return false; }

    ZalozkaPocatecniStavMF PocatecniStav;
    // What of the "Počáteční stav" editor and of the DOUT test is not yet on the card.
    NezapsaneHodnoty* NezapsanePocatecni;
    NezapsaneHodnoty* NezapsaneDOUT;
    QWidget* TabSheet3;  // "Počáteční stav"
    QWidget* TabSheet4;
    QWidget* TabSheet5 = nullptr;  // "Test - AOUT", in the window with analog outputs
    QTableWidget* StringGrid4;
    std::array<QComboBox*, 8> ComboBoxZesileni{};  // ComboBox1 .. ComboBox8
    // The inputs' plot below StringGrid4.
    GrafAIN* Graf = nullptr;
    QTableWidget* StringGrid9;
    QTableWidget* StringGrid5;
    QTableWidget* StringGrid10;
    std::vector<QCheckBox*> CheckBoxDOUT;           // CheckBox10 .. CheckBox17
    QPushButton* Button9;
    ZalozkaCitacu Citace;  // "Test - CNT"

private:
    void VytvorTestovaciZalozky(bool sAOUT);
};
