#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "app/HlaseniQt.h"
#include "app/Hlavni.h"
#include "platform/Pumpa.h"
#include "platform/VirtualniCas.h"
#include "platform/ZamekKarty.h"
#include "tests/access/FalesnaKnihovna.h"
#include "tests/common/Prostredi.h"
#include "windows/Mrizka.h"
#include "windows/OknoKarty.h"
#include "windows/SpolecneZalozky.h"
#include "windows/StavovyRadek.h"
#include "windows/Tlacitko.h"
#include "drivers/Identifikace.h"

namespace {

class Prehled : public ::testing::Test {
protected:
    void SetUp() override {
        f = &falesna::Instaluj();
        f->karty = {{576, 1, 2}, {529, 3, 4}};
    }
    void TearDown() override { falesna::Odinstaluj(); }

    static QString Panel(TForm1& okno) { return Panel0Text(okno.findChild<QStatusBar*>("StatusBar1")); }
    falesna::Stav* f = nullptr;
};

// The program's icon is the overview's card picture on a clear square, in every size
// Windows and the desktops ask for: the corners clear, the board's green in the middle.
TEST(Ikona, TheCardPictureOnAClearSquareInEverySize) {
    const QIcon ikona = IkonaProgramu();
    QList<int> strany;
    for (const QSize& s : ikona.availableSizes()) strany.push_back(s.width());
    EXPECT_EQ(strany, (QList<int>{16, 24, 32, 48, 64, 128, 256}));
    for (const int strana : strany) {
        const QImage obr = ikona.pixmap(strana, strana).toImage();
        SCOPED_TRACE(strana);
        ASSERT_EQ(obr.size(), QSize(strana, strana));
        EXPECT_EQ(qAlpha(obr.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(obr.pixel(strana - 1, strana - 1)), 0);
        const QColor stred = obr.pixelColor(strana * 3 / 4, strana / 3);
        EXPECT_GT(stred.green(), stred.red() + 40) << stred.name().toStdString();
        EXPECT_EQ(stred.alpha(), 255);
    }
}

TEST_F(Prehled, GridsShowTheWalk) {
    TForm1 okno;
    EXPECT_EQ(okno.windowTitle(), " Trivalo - konfigurace karet  (v.1.00)");
    EXPECT_EQ(okno.size(), QSize(468, 367));
    auto* g1 = okno.findChild<QTableWidget*>("StringGrid1");
    auto* g2 = okno.findChild<QTableWidget*>("StringGrid2");
    ASSERT_TRUE(g1 && g2);
    EXPECT_FALSE(g2->isEnabled());
    EXPECT_EQ(g1->columnWidth(1), 123);
    EXPECT_EQ(Bunka(g1, 0, 0), "    Index");
    EXPECT_EQ(Bunka(g1, 5, 0), "Card ID");
    EXPECT_EQ(Bunka(g1, 0, 8), "       7");
    EXPECT_EQ(Bunka(g1, 1, 1), "MFX-5380KN");
    EXPECT_EQ(Bunka(g1, 2, 2), "0211 / 0212");
    EXPECT_EQ(Bunka(g1, 3, 2), "3");
    EXPECT_EQ(Bunka(g1, 1, 3), "");
    EXPECT_EQ(Bunka(g2, 0, 1), "Počet konfigurovatelných karet");
    EXPECT_EQ(Bunka(g2, 1, 0), "2");
    EXPECT_EQ(Bunka(g2, 1, 2), "2.50");
    EXPECT_TRUE(g2->selectedItems().isEmpty());
    EXPECT_EQ(Panel(okno), "Ok");
    EXPECT_EQ(okno.findChild<QPushButton*>("Button3")->text(), "Vybrat");
    EXPECT_EQ(okno.findChild<QPushButton*>("Button2")->text(), "Konec");
    EXPECT_EQ(okno.findChild<QLabel*>("Label1")->text(), "Konfigurovatelné karty");
}

// The list an installed window's check reads: one line a listed card, its row's cells.
TEST_F(Prehled, CardListAsTextIsTheGridsRows) {
    TForm1 okno;
    EXPECT_EQ(okno.TextSeznamuKaret(), "karta 0\t       0\tMFX-5380KN\t0240 / 0241\t1\t2\t" + std::string() +
                                           Bunka(okno.findChild<QTableWidget*>("StringGrid1"), 5, 1).toStdString() +
                                           "\nkarta 1\t       1\tLXR-5120S\t0211 / 0212\t3\t4\t" +
                                           Bunka(okno.findChild<QTableWidget*>("StringGrid1"), 5, 2).toStdString() +
                                           "\n");
}

TEST_F(Prehled, EnterOpensTheSelectedCardOtherKeysDoNothing) {
    TForm1 okno;
    okno.show();
    auto* g1 = okno.findChild<QTableWidget*>("StringGrid1");
    g1->setFocus();
    g1->setCurrentCell(2, 1);  // the 529 card: listed, but it has no window
    QTest::keyClick(g1, Qt::Key_A);
    EXPECT_EQ(Panel(okno), "Ok");
    QTest::keyClick(g1, Qt::Key_Return);
    EXPECT_EQ(Panel(okno), kZpravaNepodporovana);

    NastavPanel0(okno.findChild<QStatusBar*>("StatusBar1"), "x");
    g1->setCurrentCell(4, 1);  // an empty row
    QTest::keyClick(g1, Qt::Key_Return);
    okno.StringGrid1DblClick();
    okno.Button3Click();
    EXPECT_EQ(Panel(okno), "x");

    g1->setCurrentCell(2, 3);
    okno.Button3Click();
    EXPECT_EQ(Panel(okno), kZpravaNepodporovana);
}

// "Vybrat" on a multifunction card opens its window modally with the slot's record and
// caption, and takes the record back when the window closes.
TEST_F(Prehled, CardWindowGetsTheSlotAndGivesItBack) {
    f->karty = {{512, 1, 1}, {580, 5, 6}};
    TForm1 okno;
    okno.show();
    QString titulek;
    int indexVOkne = -1;
    int radekVOkne = -1;
    QTimer::singleShot(50, [&] {
        auto* modalni = qobject_cast<OknoKarty*>(QApplication::activeModalWidget());
        ASSERT_NE(modalni, nullptr);
        titulek = modalni->windowTitle();
        indexVOkne = modalni->Karta.Index;
        radekVOkne = modalni->Radek;
        modalni->Karta.TypoveOznaceni = "novy firmware";  // as a firmware update would
        modalni->close();
    });
    auto* g1 = okno.findChild<QTableWidget*>("StringGrid1");
    g1->setCurrentCell(1, 1);
    okno.Button3Click();
    EXPECT_EQ(titulek, " MFX-5380KR  (index 0)");
    EXPECT_EQ(indexVOkne, 1);  // the driver's index travels with the record
    EXPECT_EQ(radekVOkne, 0);  // and the overview's row, for the card test's report
    EXPECT_EQ(okno.Prehled.KonfigKarty[0].TypoveOznaceni, "novy firmware");
    EXPECT_EQ(okno.Prehled.KonfigKarty[0].Otevrena, 0);
    EXPECT_EQ(okno.Prehled.KonfigKarty[0].VlaknoIRQ, nullptr);
    EXPECT_EQ(Panel(okno), "Ok");
    EXPECT_EQ(falesna::Pocet("OX952_Open(1)"), 2);  // the walk's and the window's
    EXPECT_EQ(falesna::Pocet("OX952_Close(1)"), 2);
}

#ifndef _WIN32  // another process holding the card: fork (the lock itself has its own Windows tests)
// While another program has the card, its window does not open: the overview names the
// holder and the card is not opened again.
TEST_F(Prehled, CardHeldByAnotherProgramOpensNoWindow) {
    f->karty = {{580, 5, 6}};
    TForm1 okno;
    okno.show();
    const testy::DrzitelKarty drzitel(5, 6);
    ASSERT_TRUE(drzitel.Drzi());

    bool otevreno = false;
    QTimer::singleShot(50, [&] {
        if (QWidget* modalni = QApplication::activeModalWidget()) {
            otevreno = true;
            modalni->close();
        }
    });
    okno.findChild<QTableWidget*>("StringGrid1")->setCurrentCell(1, 1);
    okno.Button3Click();
    EXPECT_FALSE(otevreno);
    EXPECT_EQ(Panel(okno), QString::fromStdString("Kartu používá jiný program (PID " + std::to_string(drzitel.Pid()) + ")"));
    EXPECT_EQ(falesna::Pocet("OX952_Open(0)"), 1);  // the walk's only
    EXPECT_FALSE(platform::DrziZamekKarty(5, 6));
}

// A card another program holds during the walk: its row shows that it was not read and
// why (not Card ID 0), and the history names it.
TEST_F(Prehled, ACardHeldDuringTheWalkIsShownUnread) {
    f->karty = {{580, 5, 6}};
    auto drzitel = std::make_unique<testy::DrzitelKarty>(5, 6);
    ASSERT_TRUE(drzitel->Drzi());
    const std::string drzi = "Kartu používá jiný program (PID " + std::to_string(drzitel->Pid()) + ")";
    TForm1 okno;
    okno.show();
    auto* g1 = okno.findChild<QTableWidget*>("StringGrid1");
    EXPECT_EQ(Bunka(g1, 1, 1), "MFX-5380KR");
    EXPECT_EQ(Bunka(g1, 5, 1), kCardIdNenacteno);
    const QString tip = QString(kKartaNenactena) + ": " + QString::fromStdString(drzi);
    EXPECT_EQ(g1->item(1, 5)->toolTip(), tip);
    EXPECT_EQ(g1->item(1, 1)->data(Qt::AccessibleDescriptionRole).toString(), tip);
    const auto& zaznamy = okno.findChild<StavovyRadek*>("StatusBar1")->Historie().Zaznamy();
    EXPECT_TRUE(std::any_of(zaznamy.begin(), zaznamy.end(),
                            [&](const auto& z) { return z.Text == "MFX-5380KR (index 0): " + drzi; }));

}
#endif

// Every model with a window kind gets its caption from the model table; a configurable
// card whose window class this program lacks says so instead of doing nothing.
TEST_F(Prehled, CaptionsAndWindowsFromTheModelTable) {
    const std::pair<uint32_t, const char*> titulky[] = {
        {528, " LXR-5120S  (index 3)"}, {530, " LXR-5120T  (index 3)"}, {532, " LXR-5260S  (index 3)"},
        {534, " LXR-5260T  (index 3)"}, {576, " MFX-5380KN  (index 3)"}, {578, " MFX-5380KP  (index 3)"},
        {580, " MFX-5380KR  (index 3)"}, {770, " GDV-5830S  (index 3)"}, {772, " GDV-5930S  (index 3)"},
    };
    for (const auto& [kod, titulek] : titulky) {
        const ModelKarty* m = NajdiModel(kod);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(TitulekOkna(*m, 3), titulek);
        // Every model the overview can open has its window class.
        std::unique_ptr<OknoKarty> okno(VytvorOknoKarty(m->Okno, nullptr));
        EXPECT_NE(okno, nullptr) << kod;
    }
    EXPECT_EQ(VytvorOknoKarty(TypOkna::Zadne, nullptr), nullptr);
}

// Typed letters do not move the selection (no search by the first letter), so the
// following Enter opens the card the user picked; the arrow keys still move it.
TEST_F(Prehled, LettersDoNotMoveTheSelection) {
    f->karty = {{576, 1, 2}, {770, 3, 4}, {529, 5, 6}};
    TForm1 okno;
    okno.show();
    auto* g1 = okno.findChild<QTableWidget*>("StringGrid1");
    g1->setFocus();
    g1->setCurrentCell(3, 1);  // the 529 card ("LXR-5120S"): it has no window
    for (const auto klavesa : {Qt::Key_G, Qt::Key_M, Qt::Key_Space, Qt::Key_0}) {
        QTest::keyClick(g1, klavesa);
        EXPECT_EQ(g1->currentRow(), 3) << klavesa;
    }
    QTest::keyClicks(g1, "GDV");
    EXPECT_EQ(g1->currentRow(), 3);
    QTest::keyClick(g1, Qt::Key_Return);
    EXPECT_EQ(Panel(okno), kZpravaNepodporovana);

    QTest::keyClick(g1, Qt::Key_Up);
    EXPECT_EQ(g1->currentRow(), 2);
    QTest::keyClick(g1, Qt::Key_Down);
    EXPECT_EQ(g1->currentRow(), 3);
}

TEST_F(Prehled, OpensCentredOnTheScreen) {
    TForm1 okno;
    okno.show();
    const QRect plocha = okno.screen()->availableGeometry();
    EXPECT_LE((okno.geometry().center() - plocha.center()).manhattanLength(), 2)
        << okno.geometry().x() << "," << okno.geometry().y() << " on " << plocha.width() << "x" << plocha.height();
    EXPECT_EQ(okno.size(), QSize(468, 367));
}

TEST_F(Prehled, FixedRowCannotBeSelected) {
    TForm1 okno;
    auto* g1 = okno.findChild<QTableWidget*>("StringGrid1");
    g1->setCurrentCell(2, 1);
    g1->setCurrentCell(0, 1);
    EXPECT_EQ(g1->currentRow(), 2);
}

TEST_F(Prehled, NoLibraryMessageStaysInPanel0) {
    falesna::Odinstaluj();
    TForm1 okno;
    EXPECT_EQ(Panel(okno), "Knihovna zorva_ox952.dll nenalezena (LoadLibrary)");
    auto* g2 = okno.findChild<QTableWidget*>("StringGrid2");
    for (int r = 0; r < 4; ++r) EXPECT_EQ(Bunka(g2, 1, r), "0");
    okno.Button3Click();  // nothing configurable: nothing happens
    EXPECT_EQ(Panel(okno), "Knihovna zorva_ox952.dll nenalezena (LoadLibrary)");
}

// Tab leaves the card list for "Vybrat" and "Konec" and comes back to it (the list does
// not keep Tab for its cells); the arrows move in the list.
TEST_F(Prehled, TabLeavesTheCardListForTheButtons) {
    TForm1 okno;
    okno.show();
    okno.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&okno));
    auto* g1 = okno.findChild<QTableWidget*>("StringGrid1");
    g1->setFocus();
    g1->setCurrentCell(1, 1);
    QTest::keyClick(g1, Qt::Key_Down);
    EXPECT_EQ(g1->currentRow(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), okno.findChild<QPushButton*>("Button3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), okno.findChild<QPushButton*>("Button2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), g1);
    EXPECT_EQ(g1->currentRow(), 2);  // the list kept its row
    // Alt+V is "Vybrat": the 529 card has no window.
    QTest::keyClick(&okno, Qt::Key_V, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Panel(okno) == kZpravaNepodporovana; }));
}

// The overview's controls are named for a screen reader; its buttons keep their texts
// and carry mnemonics. The walk's messages, which the final "Ok" replaces in panel 0,
// stay in the history.
TEST_F(Prehled, NamesMnemonicsAndTheWalksMessagesInTheHistory) {
    TForm1 okno;
    for (const char* jmeno : {"StringGrid1", "StringGrid2"}) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(okno.findChild<QWidget*>(jmeno));
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << jmeno;
    }
    const std::pair<const char*, char> tlacitka[] = {{"Button3", 'V'}, {"Button2", 'K'}};
    for (const auto& [jmeno, pismeno] : tlacitka) {
        auto* t = dynamic_cast<Tlacitko*>(okno.findChild<QPushButton*>(jmeno));
        ASSERT_NE(t, nullptr) << jmeno;
        EXPECT_EQ(t->Mnemonika(), pismeno);
    }
    EXPECT_EQ(Panel(okno), "Ok");
    std::vector<std::string> texty;
    for (const auto& z : okno.findChild<StavovyRadek*>("StatusBar1")->Historie().Zaznamy()) texty.push_back(z.Text);
    ASSERT_GE(texty.size(), 2u);
    EXPECT_EQ(texty.back(), "Ok");
    EXPECT_NE(std::find(texty.begin(), texty.end(), "MFX-5380KN (index 0): Chyba volání funkce VRP_Povel_0"),
              texty.end())
        << ::testing::PrintToString(texty);
}

// Every message of the walk names its card: two cards failing alike are two entries.
TEST_F(Prehled, TheWalksMessagesNameTheirCards) {
    f->karty = {{576, 1, 2}, {578, 3, 4}};
    TForm1 okno;
    std::vector<std::string> texty;
    for (const auto& z : okno.findChild<StavovyRadek*>("StatusBar1")->Historie().Zaznamy()) texty.push_back(z.Text);
    for (const char* t : {"MFX-5380KN (index 0): Chyba volání funkce VRP_Povel_0",
                          "MFX-5380KP (index 1): Chyba volání funkce VRP_Povel_0"}) {
        EXPECT_NE(std::find(texty.begin(), texty.end(), t), texty.end()) << t << ::testing::PrintToString(texty);
    }
    // Neither was identified: their rows say so, and the windows are told to identify.
    auto* g1 = okno.findChild<QTableWidget*>("StringGrid1");
    EXPECT_EQ(Bunka(g1, 5, 2), kCardIdNenacteno);
    EXPECT_EQ(g1->item(2, 1)->toolTip(), QString(kKartaNenactena) + ": Chyba volání funkce VRP_Povel_0");
}

// The cards the program cannot configure are counted in the summary and named in the
// tooltip of the counts.
TEST_F(Prehled, TheCountsNameTheCardsThatCannotBeConfigured) {
    f->karty = {{512, 1, 1}, {580, 5, 6}, {0x1234, 7, 8}};
    TForm1 okno;
    auto* g2 = okno.findChild<QTableWidget*>("StringGrid2");
    EXPECT_EQ(Bunka(g2, 1, 0), "3");
    EXPECT_EQ(Bunka(g2, 1, 1), "1");
    const QString tip = "Nekonfigurovatelné karty (nejsou v seznamu):\n"
                        "index ovladače 0: PCI DID 0200 / 0201, PCI BUS 1, PCI SLOT 1\n"
                        "index ovladače 2: PCI DID 1234 / 1235, PCI BUS 7, PCI SLOT 8";
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(g2->item(r, 1)->toolTip(), tip) << r;
        EXPECT_EQ(g2->item(r, 0)->toolTip(), tip) << r;
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(g2)->text(QAccessible::Description), tip);
    f->karty = {{580, 5, 6}};
    TForm1 vsechny;
    EXPECT_EQ(vsechny.findChild<QTableWidget*>("StringGrid2")->item(0, 1)->toolTip(), "");
}

// Qt's own texts in the file dialog are Czech once the program has loaded Qt's Czech
// translation, found where this Qt keeps its translations.
TEST(Preklad, TheFileDialogSpeaksCzech) {
    ASSERT_TRUE(NactiPrekladQt()) << QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString();
    std::unique_ptr<QFileDialog> d(VytvorOpenDialog1(nullptr));
    d->setOption(QFileDialog::DontUseNativeDialog);
    const std::pair<const char*, const char*> popisky[] = {
        {"lookInLabel", "Look in:"}, {"fileNameLabel", "File &name:"}, {"fileTypeLabel", "Files of type:"}};
    for (const auto& [jmeno, anglicky] : popisky) {
        auto* l = d->findChild<QLabel*>(jmeno);
        ASSERT_NE(l, nullptr) << jmeno;
        EXPECT_EQ(l->text(), QCoreApplication::translate("QFileDialog", anglicky)) << jmeno;
        EXPECT_NE(l->text(), anglicky) << jmeno;
    }
    auto* tlacitka = d->findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(tlacitka, nullptr);
    EXPECT_EQ(tlacitka->button(QDialogButtonBox::Cancel)->text().remove('&'), "Zrušit");
}

// The notice Qt gives on every start without XDG_RUNTIME_DIR is dropped; every other
// message goes on to the handler that was there before.
std::vector<QString> zachycene;
void Zachyt(QtMsgType, const QMessageLogContext&, const QString& text) { zachycene.push_back(text); }

TEST(HlaseniQt, OnlyTheRuntimeDirNoticeIsDropped) {
    const QtMessageHandler puvodni = qInstallMessageHandler(Zachyt);
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    zachycene.clear();
    ZtlumZbytecnaHlaseniQt();
    QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);  // Qt's own notice, as at start-up
    qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-x'");
    qWarning("Jiné varování");
    qInfo("QStandardPaths: XDG_RUNTIME_DIR not set");  // not a warning: not Qt's notice
    qInstallMessageHandler(puvodni);
    if (!xdg.isNull()) qputenv("XDG_RUNTIME_DIR", xdg);
    EXPECT_EQ(zachycene, (std::vector<QString>{"Jiné varování", "QStandardPaths: XDG_RUNTIME_DIR not set"}));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The fake library's microcontroller cards are silent: their identification times
    // out on virtual time.
    platform::VirtualniCas cas;
    platform::NastavZdrojCasu(&cas);
    platform::NastavPumpu([] { QCoreApplication::processEvents(); });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
