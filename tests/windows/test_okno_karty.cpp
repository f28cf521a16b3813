// The frame every card window shares, tried on the MFX-5380KN window: keys that must
// not close it, the Info grid inside its page, the caption, the IRQ tab's button and
// the refresh that Timer1 drives.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "drivers/ThreadIRQ.h"
#include "tests/windows/OknoNaSimulatoru.h"
#include "windows/MFX5380KNR_Okno.h"
#include "windows/MFX5380KP_Okno.h"
#include "windows/Mrizka.h"
#include "windows/StavovyRadek.h"

namespace {

class OknoKartyRam : public OknoNaSimulatoru {
protected:
    std::unique_ptr<TFormMFX5380KNR> Otevri() { return OknoNaSimulatoru::Otevri<TFormMFX5380KNR>(); }
};

TEST_F(OknoKartyRam, EnterAndEscapeNeitherCloseTheWindowNorPressAButton) {
    const struct {
        const char* ovladac;  // where the focus is when the key comes
        int zalozka;
        Qt::Key klavesa;
    } pripady[] = {
        {"Edit2", 6, Qt::Key_Return},     {"Edit6", 6, Qt::Key_Enter},      {"Edit3", 6, Qt::Key_Escape},
        {"ComboBox9", 6, Qt::Key_Return}, {"ComboBox3", 3, Qt::Key_Return}, {"CheckBox10", 5, Qt::Key_Return},
        {"Button8", 6, Qt::Key_Return},   {"Button1", 0, Qt::Key_Escape},   {"StringGrid1", 0, Qt::Key_Return},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(std::string(p.ovladac) + " " + std::to_string(p.klavesa));
        auto okno = Otevri();
        QApplication::setActiveWindow(okno.get());
        Najdi<QTabWidget>(*okno, "PageControl1")->setCurrentIndex(p.zalozka);
        auto* rozsah = Najdi<QLineEdit>(*okno, "Edit2");
        rozsah->setText("1234");  // typed, not yet set with "Nastavit"
        QWidget* w = Najdi<QWidget>(*okno, p.ovladac);
        w->setFocus();
        QTest::keyClick(w, p.klavesa);
        EXPECT_TRUE(okno->isVisible());
        EXPECT_EQ(okno->Karta.Otevrena, 1);
        EXPECT_EQ(rozsah->text(), "1234");
        EXPECT_EQ(Panel(*okno), "Ok");  // no button was pressed
        EXPECT_EQ(okno->StavMF.CNT[0].Rozsah, 4294967295u);
        okno->close();
        EXPECT_FALSE(okno->isVisible());
    }
}

TEST_F(OknoKartyRam, NoButtonIsADefaultButton) {
    auto okno = Otevri();
    for (auto* b : okno->findChildren<QPushButton*>()) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_FALSE(b->isDefault());
        EXPECT_FALSE(b->autoDefault());
    }
    okno->close();
}

TEST_F(OknoKartyRam, InfoGridWithItsScrollBarLiesInsideItsPage) {
    auto okno = Otevri();
    auto* stranka = Najdi<QWidget>(*okno, "TabSheet1");
    auto* info = Najdi<QTableWidget>(*okno, "StringGrid1");
    ASSERT_GT(stranka->width(), 0);
    EXPECT_TRUE(stranka->rect().contains(info->geometry())) << info->geometry().right() << " > " << stranka->width();
    // Both columns fit beside the scroll bar, the values taking what the captions leave.
    QScrollBar* posuvnik = info->verticalScrollBar();
    EXPECT_TRUE(posuvnik->isVisible());
    EXPECT_LE(info->mapTo(stranka, posuvnik->geometry().topRight()).x(), stranka->width());
    EXPECT_EQ(info->columnWidth(0), 217);
    EXPECT_EQ(info->columnWidth(0) + info->columnWidth(1), info->viewport()->width());
    EXPECT_GE(info->columnWidth(1), 300);
    okno->close();
}

TEST_F(OknoKartyRam, TheCaptionIsTheWindowsOwn) {
    // The program names itself; the platform appends a non-empty display name to every
    // window title ("… — Trivalo"), so the program sets it empty, as main does.
    QApplication::setApplicationName("Trivalo");
    QApplication::setApplicationDisplayName("Trivalo");
    TitulkyBezJmenaAplikace();
    auto okno = Otevri();
    okno->setWindowTitle(" MFX-5380KN  (index 0)");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "");
    EXPECT_EQ(QCoreApplication::applicationName(), "Trivalo");
    EXPECT_EQ(okno->windowTitle(), " MFX-5380KN  (index 0)");
    okno->close();
}

// Tab follows the screen: the bottom row left to right, the status bar's history, then
// round to the tab bar.
TEST_F(OknoKartyRam, TabWalksTheBottomRowAsItLies) {
    auto okno = Otevri();
    QApplication::setActiveWindow(okno.get());
    Najdi<QPushButton>(*okno, "ButtonZaznam")->setFocus();
    QStringList cesta;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        cesta << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(cesta.join(" "), "ButtonProtokol Button1 TlacitkoHistorie qt_tabwidget_tabbar");
    okno->close();
}

class OknoKartyKP : public OknoNaSimulatoru {
protected:
    std::string Konfigurace() const override { return R"({"cards": [{"model": 578, "bus": 2, "slot": 4}]})"; }
};

// The edited AOUT grid of the MFX-5380KP keeps the arrows, not Tab.
TEST_F(OknoKartyKP, TabLeavesTheAoutGrid) {
    auto okno = OknoNaSimulatoru::Otevri<TFormMFX5380KP>();
    QApplication::setActiveWindow(okno.get());
    auto* mrizka = Najdi<QTableWidget>(*okno, "StringGrid3");
    Najdi<QTabWidget>(*okno, "PageControl1")->setCurrentWidget(mrizka->parentWidget());
    mrizka->setFocus();
    mrizka->setCurrentCell(1, 1);
    QTest::keyClick(mrizka, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), mrizka);
    okno->close();
}

class OknoKartyNeidentifikovane : public OknoNaSimulatoru {
protected:
    std::string Konfigurace() const override {
        return R"({"cards": [{"model": 576, "bus": 2, "slot": 4, "cardId": 7, "serialNumber": "SIM-000042"}]})";
    }
};

// A card the start-up walk could not identify (another program held it) is identified
// by its window when it opens: Info shows the card as it is, not an empty identity with
// "FPGA Boot Error".
TEST_F(OknoKartyNeidentifikovane, ACardTheWalkCouldNotIdentifyIsIdentifiedOnOpening) {
    karta.TypoveOznaceni.clear();
    karta.StavFPGA.clear();
    karta.CardIDText.clear();
    auto okno = std::make_unique<TFormMFX5380KNR>(nullptr);
    okno->Karta = karta;
    okno->Identifikovat = true;
    okno->show();
    auto* info = Najdi<QTableWidget>(*okno, "StringGrid1");
    EXPECT_EQ(Bunka(info, 1, 5).trimmed(), "MFX-5380KN");
    EXPECT_EQ(Bunka(info, 1, 6).trimmed(), "SIM-000042");
    EXPECT_EQ(Bunka(info, 1, 9), "FPGA Boot Ok");
    EXPECT_EQ(okno->Karta.CardID, 7);  // read with the info
    EXPECT_FALSE(okno->Identifikovat);
    okno->close();
}

class OknoKartyTicho : public OknoNaSimulatoru {
protected:
    std::string Konfigurace() const override {
        return R"({"cards": [{"model": 576, "bus": 2, "slot": 4, "mcu": {"fault": {"kind": "silent"}}}]})";
    }
};

// A card whose microcontroller does not answer is not a card whose FPGA failed to boot:
// Info says the state is unknown and why, panel 0 what the driver's error means; a card
// never identified reads as unknown too.
TEST_F(OknoKartyTicho, InfoSaysTheCardDidNotAnswer) {
    karta.TypoveOznaceni.clear();
    karta.StavFPGA.clear();
    karta.CardIDText.clear();
    auto okno = std::make_unique<TFormMFX5380KNR>(nullptr);
    okno->Karta = karta;
    okno->Identifikovat = true;
    okno->show();
    auto* info = Najdi<QTableWidget>(*okno, "StringGrid1");
    EXPECT_EQ(Bunka(info, 1, 9), kStavFpgaNeodpovida);
    EXPECT_TRUE(okno->Identifikovat);
    bool receno = false;
    for (const auto& z : Najdi<StavovyRadek>(*okno, "StatusBar1")->Historie().Zaznamy())
        receno = receno || z.Text == "Chyba volání funkce VRP_Povel_0 – mikrokontrolér karty neodpovídá";
    EXPECT_TRUE(receno);
    okno->close();

    auto nezname = std::make_unique<TFormMFX5380KNR>(nullptr);
    nezname->Karta = karta;  // not asked to identify: nothing known of the FPGA
    nezname->show();
    EXPECT_EQ(Bunka(Najdi<QTableWidget>(*nezname, "StringGrid1"), 1, 9), kStavFpgaNezjisten);
    nezname->close();
}

TEST_F(OknoKartyRam, InterruptButtonFollowsTheTestNotItsCaption) {
    auto okno = Otevri();
    Najdi<QTabWidget>(*okno, "PageControl1")->setCurrentIndex(7);
    auto* tlacitko = Najdi<QPushButton>(*okno, "Button12");
    auto vlakno = ThreadIRQKarty(okno->Karta);
    ASSERT_NE(vlakno, nullptr);
    // Captions as a desktop with keyboard accelerators shows them.
    tlacitko->setText("&Start");
    tlacitko->click();
    EXPECT_EQ(vlakno->Povoleno.load(), 1);
    EXPECT_EQ(tlacitko->text(), "Stop");
    tlacitko->setText("&Stop");
    tlacitko->click();
    EXPECT_EQ(vlakno->Povoleno.load(), 0);
    EXPECT_EQ(tlacitko->text(), "Start");
    // A tab change stops the test: the next press starts it again.
    tlacitko->click();
    Najdi<QTabWidget>(*okno, "PageControl1")->setCurrentIndex(0);
    Najdi<QTabWidget>(*okno, "PageControl1")->setCurrentIndex(7);
    tlacitko->click();
    EXPECT_EQ(vlakno->Povoleno.load(), 1);
    okno->close();
}

TEST_F(OknoKartyRam, RefreshRestartsTheTimerOnlyWhileTheWindowIsOpen) {
    auto okno = Otevri();
    auto* casovac = Najdi<QTimer>(*okno, "Timer1");
    ASSERT_TRUE(casovac->isActive());
    casovac->stop();
    Tikni(*okno);
    EXPECT_TRUE(casovac->isActive());
    okno->close();
    EXPECT_FALSE(casovac->isActive());
    Tikni(*okno);
    EXPECT_FALSE(casovac->isActive());
}

}  // namespace
