// The MFX-5380KN/KR window driven through its real widgets on the in-process
// simulator, with every register access of the program recorded on the way.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cmath>

#include "drivers/ThreadIRQ.h"
#include "tests/windows/OknoNaSimulatoru.h"
#include "windows/MFX5380KNR_Okno.h"
#include "windows/Mrizka.h"
#include "cisla/Vstupy.h"
#include "windows/OknoKarty.h"

namespace {

class OknoMFX : public OknoNaSimulatoru {
protected:
    std::unique_ptr<TFormMFX5380KNR> Otevri() { return OknoNaSimulatoru::Otevri<TFormMFX5380KNR>(); }
};

TEST_F(OknoMFX, InfoTabAndTabsOfTheWindow) {
    auto okno = Otevri();
    auto* tabs = Najdi<QTabWidget>(*okno, "PageControl1");
    QStringList nazvy;
    for (int i = 0; i < tabs->count(); ++i) nazvy << tabs->tabText(i);
    EXPECT_EQ(nazvy, QStringList({"Info", "Firmware FPGA", "Počáteční stav", "Test - AIN", "Test - DIN",
                                  "Test - DOUT", "Test - CNT", "Test - IRQ"}));
    EXPECT_EQ(tabs->currentIndex(), 0);
    auto* info = Najdi<QTableWidget>(*okno, "StringGrid1");
    EXPECT_EQ(Bunka(info, 0, 4), "Card ID (stav DIP spínače)");
    EXPECT_EQ(Bunka(info, 1, 0), "1415");
    EXPECT_EQ(Bunka(info, 1, 1), "0240 / 0241");
    EXPECT_EQ(Bunka(info, 1, 2), "2");
    EXPECT_EQ(Bunka(info, 1, 9), "FPGA Boot Ok");
    EXPECT_FALSE(info->isEnabled());
    EXPECT_EQ(okno->Karta.Otevrena, 1);
    EXPECT_NE(okno->Karta.VlaknoIRQ, nullptr);
    okno->close();
    EXPECT_EQ(okno->Karta.Otevrena, 0);
    EXPECT_EQ(okno->Karta.VlaknoIRQ, nullptr);
}

TEST_F(OknoMFX, GainChangeShowsTheRangeAndReprogramsTheScan) {
    auto okno = Otevri();
    const size_t zapisuPred = PocetZapisu(0x1F8);
    Najdi<QComboBox>(*okno, "ComboBox4")->setCurrentIndex(5);  // AIN3: 32x
    EXPECT_EQ(Bunka(Najdi<QTableWidget>(*okno, "StringGrid4"), 4, 2), "±0,3125V");
    EXPECT_EQ(Bunka(Najdi<QTableWidget>(*okno, "StringGrid4"), 3, 2), "±10V");
    EXPECT_EQ(okno->StavMF.AIN[3].Zesileni, 5);
    // The whole scan table went out again, AIN3's entry with its new gain.
    std::vector<uint8_t> vstupy;
    const auto z = Zaznam();
    for (size_t i = 0; i < z.size(); ++i) {
        if (z[i].zapis && z[i].offset == 0x1F8 && z[i].hodnota >= 0x80) vstupy.push_back(z[i].hodnota);
    }
    EXPECT_EQ(PocetZapisu(0x1F8), zapisuPred + 14);
    ASSERT_GE(vstupy.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(vstupy.end() - 8, vstupy.end()),
              (std::vector<uint8_t>{0x80, 0x80, 0x80, 0x85, 0x80, 0x80, 0x80, 0x80}));
    okno->close();
}

TEST_F(OknoMFX, SeveralWritesBetweenTwoRefreshesWriteTheLastByteOnce) {
    auto okno = Otevri();
    Tikni(*okno);  // nothing pending: a refresh writes no DOUT
    EXPECT_EQ(PocetZapisu(0x004), 0u);
    auto* tlacitko = Najdi<QPushButton>(*okno, "Button9");
    Najdi<QCheckBox>(*okno, "CheckBox10")->setChecked(true);
    tlacitko->click();
    Najdi<QCheckBox>(*okno, "CheckBox13")->setChecked(true);
    tlacitko->click();
    Najdi<QCheckBox>(*okno, "CheckBox10")->setChecked(false);
    tlacitko->click();
    EXPECT_EQ(Panel(*okno), kDataZapsana);
    EXPECT_EQ(PocetZapisu(0x004), 0u);  // stored only; the refresh writes it
    Tikni(*okno);
    EXPECT_EQ(PocetZapisu(0x004), 1u);
    Tikni(*okno, 2);  // later refreshes do not write it again
    EXPECT_EQ(PocetZapisu(0x004), 1u);
    for (const auto& p : Zaznam()) {
        if (p.zapis && p.offset == 0x004) {
            EXPECT_EQ(p.hodnota, 0x08);
        }
    }
    okno->close();
}

TEST_F(OknoMFX, InputsAndInterruptsReachTheTabs) {
    auto okno = Otevri();
    auto* ain = Najdi<QTableWidget>(*okno, "StringGrid4");
    // AIN2 of the default card is a constant 2.5 V.
    auto volty = [&](int sloupec) { return Bunka(ain, sloupec, 3).replace(',', '.').toDouble(); };
    Tikni(*okno);
    EXPECT_NEAR(volty(3), 2.5, 0.001) << Bunka(ain, 3, 3).toStdString();
    EXPECT_TRUE(Bunka(ain, 3, 3).contains(','));
    EXPECT_EQ(Bunka(ain, 3, 3).size(), 6);  // four decimals
    EXPECT_NEAR(volty(6), -1.25, 0.001);
    Najdi<QTabWidget>(*okno, "PageControl1")->setCurrentIndex(7);
    Najdi<QPushButton>(*okno, "Button12")->click();
    auto* irq = Najdi<QTableWidget>(*okno, "StringGrid11");
    // The count follows the driver's; the maximum is a time-mark reading taken from the
    // second interrupt after "Start" on.
    ASSERT_TRUE(CekejNa([&] { return Bunka(irq, 1, 1).toUInt() >= 3 && Bunka(irq, 2, 1) != "0"; }));
    EXPECT_GE(Bunka(irq, 2, 1).toUInt(), 0xF0u);
    EXPECT_LE(Bunka(irq, 2, 1).toUInt(), 0xFAu);
    okno->close();
}

TEST_F(OknoMFX, CounterSettingsAreCheckedBeforeAnythingIsStored) {
    auto okno = Otevri();
    auto* rozsah = Najdi<QLineEdit>(*okno, "Edit2");
    auto* predvolba = Najdi<QLineEdit>(*okno, "Edit6");
    auto* nastavit = Najdi<QPushButton>(*okno, "Button8");
    const struct {
        const char* rozsah;
        const char* predvolba;
        bool prijato;
        uint32_t ulozenyRozsah;
    } pripady[] = {
        {"4294967295", "0", true, 4294967295u}, {"0", "0", false, 0},    {"4294967296", "0", false, 0},
        {"-1", "7", true, 4294967295u},         {"12x", "0", false, 0},  {"", "0", false, 0},
        {"1000", "abc", false, 0},              {"1000", "", false, 0}, {"4294967297", "5", false, 0},
        {"1000", "4294967296", false, 0},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.rozsah);
        okno->StavMF.CNT[0].Rozsah = 77;
        rozsah->setText(p.rozsah);
        predvolba->setText(p.predvolba);
        nastavit->click();
        EXPECT_EQ(Panel(*okno), p.prijato ? kCitaceNastaveny : kChybaZadanychHodnot);
        EXPECT_EQ(okno->StavMF.CNT[0].Rozsah, p.prijato ? p.ulozenyRozsah : 77u);
    }
    // The reset pulse list sets enable and polarity together.
    Najdi<QComboBox>(*okno, "ComboBox14")->setCurrentIndex(2);
    rozsah->setText("100");
    predvolba->setText("0");
    nastavit->click();
    EXPECT_EQ(okno->StavMF.CNT[1].ResetPovolen, 1);
    EXPECT_EQ(okno->StavMF.CNT[1].PolaritaResetu, 1);
    okno->close();
}

TEST_F(OknoMFX, CountersStartAndStop) {
    auto okno = Otevri();
    auto* start = Najdi<QPushButton>(*okno, "Button10");
    start->click();
    EXPECT_EQ(start->text(), "Stop");
    EXPECT_FALSE(Najdi<QPushButton>(*okno, "Button8")->isEnabled());
    EXPECT_EQ(okno->StavMF.CitaceBezi, 1);
    EXPECT_EQ(PocetZapisu(0x304), 2u + 1u);  // SpustIRQ stopped them; now they run
    start->click();
    EXPECT_EQ(start->text(), "Start");
    EXPECT_TRUE(Najdi<QPushButton>(*okno, "Button8")->isEnabled());
    EXPECT_EQ(okno->StavMF.CitaceBezi, 0);
    EXPECT_EQ(Panel(*okno), "Ok");
    okno->close();
}

TEST_F(OknoMFX, CounterButtonFollowsTheCountersNotItsCaption) {
    // A desktop that adds keyboard accelerators to captions ("&Start") must not turn
    // "Start" into "Stop".
    auto okno = Otevri();
    auto* start = Najdi<QPushButton>(*okno, "Button10");
    start->setText("&Start");
    start->click();
    EXPECT_EQ(okno->StavMF.CitaceBezi, 1);
    EXPECT_EQ(start->text(), "Stop");
    start->setText("&Stop");
    start->click();
    EXPECT_EQ(okno->StavMF.CitaceBezi, 0);
    EXPECT_EQ(start->text(), "Start");
    okno->close();
}

TEST_F(OknoMFX, TabChangeSwitchesTheInterruptTestOff) {
    auto okno = Otevri();
    auto* tabs = Najdi<QTabWidget>(*okno, "PageControl1");
    tabs->setCurrentIndex(7);
    auto* irq = Najdi<QPushButton>(*okno, "Button12");
    irq->click();
    EXPECT_EQ(irq->text(), "Stop");
    auto vlakno = ThreadIRQKarty(okno->Karta);
    ASSERT_NE(vlakno, nullptr);
    EXPECT_EQ(vlakno->Povoleno.load(), 1);
    NastavPanel0(okno->findChild<QStatusBar*>("StatusBar1"), "x");
    tabs->setCurrentIndex(3);
    EXPECT_EQ(irq->text(), "Start");
    EXPECT_EQ(vlakno->Povoleno.load(), 0);
    EXPECT_EQ(Panel(*okno), "Ok");
    okno->close();
}

// A card whose acquisition takes seconds: the refresh waits inside it, letting the
// window process events, when the user closes the window.
class OknoMFXPomalyPrevod : public OknoMFX {
protected:
    std::string Konfigurace() const override {
        return R"({"cards": [{"model": 576, "conversionTimeUs": 1000000}]})";
    }
};

TEST_F(OknoMFXPomalyPrevod, ClosingDuringARefreshEndsItWithoutFurtherAccess) {
    auto okno = Otevri();
    QTimer::singleShot(400, okno.get(), [&] { okno->close(); });
    ASSERT_TRUE(CekejNa([&] { return okno->Karta.Otevrena == 0; }));
    const auto z = Zaznam();
    size_t dotazu = 0, cteniBloku = 0;
    for (const auto& p : z) {
        dotazu += !p.zapis && p.offset == 0x1C4;
        cteniBloku += !p.zapis && p.offset == 0x1C8;
    }
    EXPECT_GT(dotazu, 10u);       // the refresh was waiting for the card ...
    EXPECT_EQ(cteniBloku, 0u);    // ... and never read a block
    ASSERT_FALSE(z.empty());
    EXPECT_TRUE(z.back().zapis);  // the last access is the interrupt test's quieting write
    EXPECT_EQ(z.back().offset, 0x184u);
    // The refresh that was cut short does not start Timer1 again on a closed window.
    EXPECT_FALSE(Najdi<QTimer>(*okno, "Timer1")->isActive());
    Tikni(*okno);  // a tick on a closed card reaches nothing
    EXPECT_EQ(Zaznam().size(), z.size());
}

// A card that cannot be opened: the Info tab is readable, every command does nothing.
class OknoMFXBezSpojeni : public OknoMFX {
protected:
    std::string Konfigurace() const override {
        return R"({"cards": [{"model": 576}], "faults": [{"function": "OX952_Open", "return": 7}]})";
    }
};

TEST_F(OknoMFXBezSpojeni, CommandsDoNothingWithoutAConnection) {
    auto okno = Otevri();
    EXPECT_EQ(Panel(*okno), "Chyba volání funkce OX952_Open (návratový kód=0x00000007)");
    EXPECT_EQ(Bunka(Najdi<QTableWidget>(*okno, "StringGrid1"), 1, 1), "0240 / 0241");
    Najdi<QPushButton>(*okno, "Button9")->click();
    Najdi<QPushButton>(*okno, "Button8")->click();
    Najdi<QPushButton>(*okno, "Button10")->click();
    Najdi<QComboBox>(*okno, "ComboBox1")->setCurrentIndex(3);
    Tikni(*okno);
    EXPECT_FALSE(Najdi<QTimer>(*okno, "Timer1")->isActive());
    EXPECT_EQ(Panel(*okno), "Chyba volání funkce OX952_Open (návratový kód=0x00000007)");
    EXPECT_EQ(Najdi<QPushButton>(*okno, "Button10")->text(), "Start");
    EXPECT_EQ(okno->StavMF.AIN[0].Zesileni, 0);
    okno->close();
    EXPECT_TRUE(Zaznam().empty());  // no register was touched, not even on close
}

}  // namespace
