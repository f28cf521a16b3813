/*
 * Extends the multifunction window with two analog outputs: an editor of their power-up voltages
 * and a tab that sets them directly. For the direct test Button7Click turns the typed voltages
 * into codes in StavMF.AOUT and raises ZapsatAOUT; the next refresh writes them through
 * ObnovDalsi, which also reads the ranges again. Those ranges decide how the next typed value is
 * checked and converted. The editor holds one voltage for each output and range, and the base
 * class's configuration handlers reach it through the virtual methods overridden here.
 */
#include "windows/MFX5380KP_Okno.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "windows/Mrizka.h"
#include "operations/OperaceTestu.h"
#include "windows/Tlacitko.h"
#include "cisla/Vstupy.h"

namespace {

// The voltages a range accepts, bounds included; a range code of 3 (or any other) has
// no check.
bool NapetiVRozsahu(uint8_t rozsah, double v) {
    switch (rozsah) {
        case 0:
            return v >= 0.0 && v <= 5.0;
        case 1:
            return v >= -5.0 && v <= 5.0;
        case 2:
            return v >= 0.0 && v <= 10.0;
        default:
            return true;
    }
}

// What a voltage field of that range accepts, as the history names it.
QString PovolenoNapeti(uint8_t rozsah) {
    // These limits must agree with NapetiVRozsahu, because the text tells the user why that check
    // refused a value.
    switch (rozsah) {
        case 0:
            return "číslo 0 až 5";
        case 1:
            return "číslo -5 až 5";
        case 2:
            return "číslo 0 až 10";
        default:
            return "číslo";
    }
}

// The voltage depends on both arguments, so the range has to be the one the code belongs to. The
// text is given to three decimals, like the "0,000" the fields start with.
QString TextNapeti(uint8_t rozsah, uint16_t kod) {
    return QString::fromStdString(TextDesetinny(U_MFX5380K::KodAOUTNaNapeti(rozsah, kod), 3));
}

}  // namespace

// The base constructor, called with true, has already made TabSheet3, TabSheet5 and
// NezapsanePocatecni, which this body fills and extends.
TFormMFX5380KP::TFormMFX5380KP(QWidget* vlastnik) : TFormMFX5380KNR(vlastnik, true) {
    // "Počáteční stav": the power-up voltages below the DOUT part; the cells are edited,
    // so the grid keeps its selection.
    VytvorPopisek(TabSheet3, "Label3", "Konfigurace AOUT", 8, 70);
    StringGrid3 = VytvorMrizku(TabSheet3, "StringGrid3", MrizkaKarty(4, 3), {64, 172, 172, 172});
    UmistiMrizku(StringGrid3, 8, 88);
    StringGrid3->setAccessibleName("Konfigurace AOUT");
    StringGrid3->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    NastavBunku(StringGrid3, 1, 0, "Stav portu [V]   (rozsah 0÷5V)");
    NastavBunku(StringGrid3, 2, 0, "Stav portu [V]   (rozsah ±5V)");
    NastavBunku(StringGrid3, 3, 0, "Stav portu [V]   (rozsah 0÷10V)");
    NastavBunku(StringGrid3, 0, 1, "AOUT0");
    NastavBunku(StringGrid3, 0, 2, "AOUT1");
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) {
            // Row 0 and column 0 hold captions, so they lose the editable flag while the six
            // voltage cells keep it. Every item touched here must already exist, since item()
            // answers null for a cell without one.
            if (c == 0 || r == 0) StringGrid3->item(r, c)->setFlags(StringGrid3->item(r, c)->flags() & ~Qt::ItemIsEditable);
        }
    }
    VychoziEditorAOUT();

    // "Test - AOUT"
    VytvorPopisek(TabSheet5, "Label8", "Analogové výstupy", 8, 6);
    StringGrid8 = VytvorMrizku(TabSheet5, "StringGrid8", MrizkaKarty(3, 3), {84, 100, 100});
    UmistiMrizku(StringGrid8, 8, 24);
    StringGrid8->setEnabled(false);
    StringGrid8->setAccessibleName("Analogové výstupy");
    NastavBunku(StringGrid8, 0, 1, "Rozsah");
    NastavBunku(StringGrid8, 0, 2, "Hodnota [V]");
    for (int k = 1; k <= 2; ++k) {
        NastavBunku(StringGrid8, k, 0, QString("AOUT%1").arg(k - 1));
        NastavBunku(StringGrid8, k, 1, QString::fromStdString(U_MFX5380K::NazevRozsahuAOUT(0)));
        // A white borderless panel over the cell holds the borderless edit box.
        auto* panel = new QFrame(TabSheet5);
        panel->setObjectName(QString("Panel%1").arg(k));
        panel->setFrameShape(QFrame::NoFrame);
        panel->setAutoFillBackground(true);
        panel->setStyleSheet("QFrame { background-color: white; }");
        // The panel belongs to the tab and is only laid over the cell. Qt disables the children of
        // a disabled widget, so inside StringGrid8 the edit box could not be typed into. The
        // cell's rectangle is valid only once the grid has been placed.
        const QRect bunka = NadBunkou(StringGrid8, k, 2);
        panel->setGeometry(bunka);
        auto* e = new QLineEdit("0,000", panel);
        e->setObjectName(k == 1 ? "Edit4" : "Edit5");
        e->setAccessibleName(QString("Hodnota AOUT%1 [V]").arg(k - 1));
        e->setFrame(false);
        e->setGeometry(1, 1, bunka.width() - 2, bunka.height() - 2);
        panel->raise();
        EditAOUT[static_cast<size_t>(k - 1)] = e;
    }
    ZrusViditelnyVyber(StringGrid8);
    NezapsaneAOUT = new NezapsaneHodnoty(this);
    for (QLineEdit* e : EditAOUT) NezapsaneAOUT->Pridej(e);
    for (int v = 1; v <= 2; ++v) {
        // The cells join the DOUT boxes the base constructor already watches, so one Zapsano
        // covers the whole power-up editor. They were filled with defaults beforehand, and the
        // call after the loop takes that content as the starting point.
        for (int r = 1; r <= 3; ++r) NezapsanePocatecni->Pridej(StringGrid3, r, v);
    }
    NezapsanePocatecni->Zapsano();
    Button7 = VytvorTlacitko(TabSheet5, "Button7", "Zapsat", 8, 90);
    NastavMnemoniku(Button7, 'Z');
    connect(Button7, &QPushButton::clicked, this, &TFormMFX5380KP::Button7Click);
}

void TFormMFX5380KP::KrokyPoOtevreni() {
    // The base step takes the digital outputs over first; the analog ones follow. Storing the
    // ranges here gives Button7Click a range to check against even before the first refresh.
    TFormMFX5380KNR::KrokyPoOtevreni();
    const AnalogoveVystupy v = CtiAnalogoveVystupy(Karta);
    for (size_t i = 0; i < 2; ++i) {
        StavMF.AOUT[i].Kod = v.Kody[i];
        StavMF.AOUT[i].Rozsah = v.Rozsahy[i];
        EditAOUT[i]->setText(TextNapeti(v.Rozsahy[i], v.Kody[i]));
    }
    // Comes after the fields have been set, so that voltages just read from the card do not count
    // as unwritten.
    NezapsaneAOUT->Zapsano();
}

// Called from ObnovZalozky after the digital outputs are written. The flag is cleared before the
// write, so a request raised meanwhile is kept. Both codes are written together, even if only one
// voltage was changed.
void TFormMFX5380KP::ObnovDalsi() {
    if (StavMF.ZapsatAOUT != 0) {
        StavMF.ZapsatAOUT = 0;
        ZapisKodyAOUT(Karta, {StavMF.AOUT[0].Kod, StavMF.AOUT[1].Kod});
    }
    // The ranges are read at every refresh because Button7Click depends on them. The edit boxes
    // are left alone, so a value being typed is not overwritten.
    const AnalogoveVystupy v = CtiRozsahyAnalogovychVystupu(Karta);
    for (size_t i = 0; i < 2; ++i) {
        StavMF.AOUT[i].Rozsah = v.Rozsahy[i];
        NastavBunku(StringGrid8, static_cast<int>(i) + 1, 1, QString::fromStdString(v.NazvyRozsahu[i]));
    }
}

void TFormMFX5380KP::Button7Click() {
    if (Karta.Otevrena == 0) return;
    // AOUT0 is checked before AOUT1; any failure leaves the codes and the pending flag.
    std::array<uint16_t, 2> kody{};
    for (size_t i = 0; i < 2; ++i) {
        double v = 0;
        const uint8_t rozsah = StavMF.AOUT[i].Rozsah;
        const QString text = EditAOUT[i]->text().trimmed();  // a pasted value's blanks left out
        // The range is checked only after the text has proved to be a number, because v means
        // nothing before that. With range code 0 a value of 7 is refused; with code 2 it passes.
        if (!CtiDesetinneCislo(text.toStdString(), v) || !NapetiVRozsahu(rozsah, v)) {
            ChybaHodnoty(QString("Hodnota AOUT%1 [V]").arg(i), text, PovolenoNapeti(rozsah));
            return;
        }
        kody[i] = static_cast<uint16_t>(U_MFX5380K::NapetiNaKodAOUT(rozsah, v));
    }
    // Stored in a loop of its own, so that a bad AOUT1 cannot leave a new AOUT0 code behind.
    for (size_t i = 0; i < 2; ++i) StavMF.AOUT[i].Kod = kody[i];
    StavMF.ZapsatAOUT = 1;
    NezapsaneAOUT->Zapsano();
    Panel0(kDataZapsana);
}

bool TFormMFX5380KP::CtiEditorAOUT(::PocatecniStav& stav) {
    // All six cells are present, numbers, and within their columns' ranges, or nothing
    // is taken; the first cell that is not names itself in the history.
    std::array<std::array<double, 3>, 2> napeti{};
    for (int v = 0; v < 2; ++v) {
        for (int r = 0; r < 3; ++r) {
            const QString text = Bunka(StringGrid3, r + 1, v + 1).trimmed();  // a pasted value's blanks left out
            double& u = napeti[static_cast<size_t>(v)][static_cast<size_t>(r)];
            // The column index r doubles as the range code: -3 is refused in the first voltage
            // column, r = 0, and accepted in the second, r = 1.
            if (!CtiDesetinneCislo(text.toStdString(), u) || !NapetiVRozsahu(static_cast<uint8_t>(r), u)) {
                // The column's caption names the cell, and simplified() shrinks the run of blanks
                // inside it to one.
                ChybaHodnoty(QString("AOUT%1, %2").arg(v).arg(Bunka(StringGrid3, r + 1, 0).simplified()), text,
                             PovolenoNapeti(static_cast<uint8_t>(r)));
                return false;
            }
        }
    }
    // Conversion waits until all six cells have passed, so a refusal leaves the caller's record as
    // it was.
    for (size_t v = 0; v < 2; ++v) {
        for (size_t r = 0; r < 3; ++r) {
            stav.AOUT[v][r] = static_cast<uint16_t>(U_MFX5380K::NapetiNaKodAOUT(static_cast<uint8_t>(r), napeti[v][r]));
        }
    }
    return true;
}

// The reverse of CtiEditorAOUT, with the same layout: AOUT[v][r] goes to row v + 1, column r + 1,
// so AOUT[1][2] is the AOUT1 cell of the 0 to 10 V column.
void TFormMFX5380KP::UkazEditorAOUT(const ::PocatecniStav& stav) {
    for (size_t v = 0; v < 2; ++v) {
        for (size_t r = 0; r < 3; ++r) {
            NastavBunku(StringGrid3, static_cast<int>(r) + 1, static_cast<int>(v) + 1,
                        TextNapeti(static_cast<uint8_t>(r), stav.AOUT[v][r]));
        }
    }
}

// Zero volts lies within all three ranges, so one text suits all six cells. The unwritten marks
// are left to the callers: the constructor clears them afterwards, Button6Click does not.
void TFormMFX5380KP::VychoziEditorAOUT() {
    for (int v = 1; v <= 2; ++v) {
        for (int r = 1; r <= 3; ++r) NastavBunku(StringGrid3, r, v, "0,000");
    }
}
