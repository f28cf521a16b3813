/*
 * Builds the digital input and output tabs of the counter-card windows and moves their values
 * between the controls, the family's test record and the card. KrokyPoOtevreni fills the output
 * boxes from the card. Button9Click stores both output bytes in the record and raises
 * ZapsatVystupy; the next ObnovZalozky clears that flag and does the write, so a press makes no
 * register access of its own. The same refresh shows inputs, running counters and interrupt
 * counts.
 */
#include "windows/OknoLXR.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "drivers/ThreadIRQ.h"
#include "drivers/U_LXR.h"
#include "operations/OperaceTestu.h"
#include "windows/Mrizka.h"
#include "windows/Tlacitko.h"

namespace {

// A display grid of eight one-bit cells under the captions `nazev`0 .. `nazev`7.
QTableWidget* MrizkaBitu(QWidget* stranka, const char* jmeno, const char* nazev, int y) {
    QTableWidget* m = VytvorMrizku(stranka, jmeno, MrizkaKarty(9, 2), {64, 60, 60, 60, 60, 60, 60, 60, 60});
    UmistiMrizku(m, 8, y);
    m->setEnabled(false);
    NastavBunku(m, 0, 1, "Stav");
    for (int k = 1; k <= 8; ++k) NastavBunku(m, k, 0, QString("%1%2").arg(nazev).arg(k - 1));
    return m;
}

// The box's index is its bit number: boxes 0 and 2 checked give 0x05. One byte is returned, so the
// list may hold at most eight boxes.
uint8_t ZaskrtnuteBity(const std::vector<QCheckBox*>& pole) {
    uint8_t bajt = 0;
    for (size_t n = 0; n < pole.size(); ++n) {
        if (pole[n]->isChecked()) bajt |= static_cast<uint8_t>(1u << n);
    }
    return bajt;
}

}  // namespace

OknoLXR::OknoLXR(QWidget* vlastnik, const PopisRodiny& rodina, int sirka, int sirkaHodnot)
    : OknoKartySFirmwarem(vlastnik, rodina, sirka, 341, sirkaHodnot) {
    QWidget* din = PridejZalozku("TabSheet6", "Test - DIN");
    Label9 = VytvorPopisek(din, "Label9", "Digitální vstupy", 8, 6);
    StringGrid9 = MrizkaBitu(din, "StringGrid9", "DIN", 24);
    for (int k = 1; k <= 8; ++k) NastavBunku(StringGrid9, k, 1, "0");
    StringGrid9->setAccessibleName("Digitální vstupy");
    ZrusViditelnyVyber(StringGrid9);

    QWidget* dout = PridejZalozku("TabSheet7", "Test - DOUT");
    Label10 = VytvorPopisek(dout, "Label10", "Digitální výstupy", 8, 6);
    StringGrid10 = MrizkaBitu(dout, "StringGrid10", "DOUT", 24);
    ZrusViditelnyVyber(StringGrid10);
    StringGrid10->setAccessibleName("Digitální výstupy");
    CheckBoxDOUT = PolozZaskrtavaciPole(StringGrid10, 1, 1, 8, 10);
    PojmenujPole(CheckBoxDOUT, "Výstup DOUT%1");
    StringGrid4 = MrizkaBitu(dout, "StringGrid4", "RTDOUT", StringGrid10->y() + StringGrid10->height() + 6);
    ZrusViditelnyVyber(StringGrid4);
    StringGrid4->setAccessibleName("Výstupy RTDOUT");
    CheckBoxRTDOUT = PolozZaskrtavaciPole(StringGrid4, 1, 1, 8, 18);
    PojmenujPole(CheckBoxRTDOUT, "Výstup RTDOUT%1");
    Button9 = VytvorTlacitko(dout, "Button9", "Zapsat", 8, StringGrid4->y() + StringGrid4->height() + 12);
    NastavMnemoniku(Button9, 'Z');
    NezapsaneVystupy = new NezapsaneHodnoty(this);
    for (QCheckBox* c : CheckBoxDOUT) NezapsaneVystupy->Pridej(c);
    for (QCheckBox* c : CheckBoxRTDOUT) NezapsaneVystupy->Pridej(c);
    connect(Button9, &QPushButton::clicked, this, &OknoLXR::Button9Click);
}

// The family window's part is already destroyed here, so virtual calls made from this destructor
// cannot reach its overrides.
OknoLXR::~OknoLXR() { FormClose(); }

void OknoLXR::KrokyPoOtevreni() {
    U_LXR::TStavLXR& stav = StavLXR();
    stav.DOUT = CtiDigitalniVystupy(Karta).Precteno;
    for (size_t n = 0; n < CheckBoxDOUT.size(); ++n) CheckBoxDOUT[n]->setChecked((stav.DOUT >> n) & 1u);
    stav.RTDOUT = 0;
    for (QCheckBox* c : CheckBoxRTDOUT) c->setChecked(false);
    NezapsaneVystupy->Zapsano();
}

void OknoLXR::Button9Click() {
    // Leaving before the record is touched keeps a press on a closed card from queuing a write.
    if (Karta.Otevrena == 0) return;
    U_LXR::TStavLXR& stav = StavLXR();
    stav.DOUT = ZaskrtnuteBity(CheckBoxDOUT);
    stav.RTDOUT = ZaskrtnuteBity(CheckBoxRTDOUT);
    stav.ZapsatVystupy = true;
    NezapsaneVystupy->Zapsano();
    Panel0(kDataZapsana);
}

void OknoLXR::ObnovZalozky() {
    // Nothing here lets the window process events: the refresh's register accesses
    // follow each other without any other access of the window between them.
    U_LXR::TStavLXR& stav = StavLXR();
    const DigitalniVstupy vstupy = CtiDigitalniVstupy(Karta);
    stav.DIN = static_cast<uint8_t>(vstupy.Hodnota);
    // Bounded by the shorter of the two lists, so neither is indexed past its end.
    for (size_t n = 0; n < stav.DINBity.size() && n < vstupy.Bity.size(); ++n) stav.DINBity[n] = vstupy.Bity[n];
    for (int n = 0; n < 8; ++n) NastavBunku(StringGrid9, n + 1, 1, Bit(stav.DIN, n));
    if (stav.ZapsatVystupy) {
        // Cleared before the write, so one press gives one write; the result is not looked at and
        // a later refresh does not repeat it.
        stav.ZapsatVystupy = false;
        NastavDigitalniVystupy(Karta, stav.DOUT, stav.RTDOUT);
    }
    if (stav.CitaceBezi) {
        // With the counters running and the card closed, the refresh ends here and the IRQ tab
        // keeps what it showed.
        if (Karta.Otevrena == 0) return;
        ObnovCitace();
    }
    if (const TThreadIRQ* v = VlaknoIRQ()) {
        // Relaxed loads suffice because each number is shown by itself; the two may stem from
        // different interrupts.
        stav.PocetIRQ = v->PocetIRQ.load(std::memory_order_relaxed);
        stav.TimerRegMax = v->TimerRegMax.load(std::memory_order_relaxed);
    }
    ObnovIRQ();
}
