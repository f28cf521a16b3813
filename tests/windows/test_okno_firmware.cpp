// The "Firmware FPGA" and "Počáteční stav" tabs of the multifunction windows, the firmware tab
// of the counter windows and the MFX-5380KP's analog outputs, driven through their widgets on the
// in-process simulator with the program's and the cards' time on one virtual clock.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <type_traits>

#include "drivers/ThreadIRQ.h"
#include "drivers/U_MFX5380K.h"
#include "link/VRP.h"
#include "platform/Pumpa.h"
#include "platform/VirtualniCas.h"
#include "sim/Hodiny.h"
#include "sim/KartaSim.h"
#include "sim/Mikropocitac.h"
#include "sim/ModelyMostu.h"
#include "sim/ObrazFpga.h"
#include "sim/Simulator.h"
#include "tests/windows/OknoNaSimulatoru.h"
#include "windows/LXR5120ST_Okno.h"
#include "windows/LXR5260ST_Okno.h"
#include "windows/MFX5380KNR_Okno.h"
#include "windows/MFX5380KP_Okno.h"
#include "windows/Mrizka.h"
#include "windows/StavovyRadek.h"
#include "cisla/Vstupy.h"
#include "memory/Texty.h"
#include "windows/OknoKarty.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> CtiSoubor(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

class OknoFirmware : public OknoNaSimulatoru {
protected:
    // The microcontroller's own keys (a fault) and the card's model.
    virtual std::string Mcu() const { return "{}"; }
    virtual int Model() const { return 576; }
    virtual std::string StavovaSlozka() const { return ""; }
    virtual std::string DalsiKlice() const { return ""; }

    std::string Konfigurace() const override {
        std::string k = R"({"cards": [{"model": )" + std::to_string(Model()) +
                        R"(, "bus": 2, "slot": 4, "uartClock": 921600000, "mcu": )" + Mcu() + DalsiKlice() +
                        "}]";
        if (!StavovaSlozka().empty()) k += R"(, "stateDir": ")" + StavovaSlozka() + "\"";
        return k + "}";
    }

    void SetUp() override {
        slozka = fs::temp_directory_path() /
                 ("trivalo-okna-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(slozka);
        fs::create_directories(slozka);
        platform::NastavZdrojCasu(&cas);
        sim::NastavHodiny(&hodiny);
        cas.NastavDatum({2009, 3, 5, 14, 7, 9});
        // Every pass of the message pump: panel 0 as it stands is recorded, and the
        // test's own step may act from inside the running operation.
        platform::NastavPumpu([this] {
            if (sledovane != nullptr) {
                const QString t = Panel(*sledovane);
                if (texty.empty() || texty.back() != t) texty.push_back(t);
                if (vPumpe) vPumpe(t);
            }
            QCoreApplication::processEvents();
        });
        OknoNaSimulatoru::SetUp();
    }
    void TearDown() override {
        platform::NastavPumpu([] { QCoreApplication::processEvents(); });
        OknoNaSimulatoru::TearDown();
        sim::NastavHodiny(nullptr);
        platform::NastavZdrojCasu(nullptr);
        fs::remove_all(slozka);
    }

    template <typename Okno>
    std::unique_ptr<Okno> OtevriSledovane() {
        auto okno = Otevri<Okno>();
        sledovane = okno.get();
        return okno;
    }

    std::string Soubor(const std::string& jmeno, const std::vector<uint8_t>& obsah) const {
        const fs::path p = slozka / jmeno;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(obsah.data()),
                                                 static_cast<std::streamsize>(obsah.size()));
        return p.string();
    }

    // What the card's microcontroller holds and received.
    static std::vector<uint8_t> ObrazNaKarte() {
        std::vector<uint8_t> obraz;
        for (uint16_t b = sim::PRVNI_BLOK_FPGA; b <= sim::POSLEDNI_BLOK_FPGA; ++b) {
            const auto blok = Blok(b);
            obraz.insert(obraz.end(), blok.begin(), blok.end());
        }
        return obraz;
    }
    static std::array<uint8_t, 256> Blok(uint16_t cislo) {
        return sim::Karta(0)->SModelem(sim::Okno::BAR05,
                                       [&](sim::ModelOkna& m) { return sim::MikropocitacUartu(m)->Blok(cislo); });
    }
    static uint64_t Ramce() {
        return sim::Karta(0)->SModelem(sim::Okno::BAR05,
                                       [](sim::ModelOkna& m) { return sim::MikropocitacUartu(m)->PrijateRamce(); });
    }
    std::vector<std::string> Zalohy() const {
        std::vector<std::string> z;
        for (const auto& e : fs::directory_iterator(slozka)) {
            const std::string n = e.path().filename().string();
            if (n.rfind("Zaloha_", 0) == 0) z.push_back(n);
        }
        std::sort(z.begin(), z.end());
        return z;
    }
    bool Videno(const QString& text) const { return std::find(texty.begin(), texty.end(), text) != texty.end(); }

    static void Programuj(QWidget& okno, const std::string& soubor, bool zaloha) {
        Najdi<QLineEdit>(okno, "Edit1")->setText(QString::fromStdString(soubor));
        Najdi<QCheckBox>(okno, "CheckBox1")->setChecked(zaloha);
        Najdi<QPushButton>(okno, "Button3")->click();
    }
    static QString Info(QWidget& okno, int radek) {
        return Bunka(Najdi<QTableWidget>(okno, "StringGrid1"), 1, radek).trimmed();
    }

    platform::VirtualniCas cas;
    sim::VirtualniHodiny hodiny{cas};
    fs::path slozka;
    QWidget* sledovane = nullptr;
    std::vector<QString> texty;  // panel 0 texts seen by the message pump, in order
    std::function<void(const QString&)> vPumpe;
};

// A bootable image with a new version text, written with a backup first: the backup
// lands beside the firmware file under a free name and holds the old image; after the
// automatic reboot Info shows the new firmware.
TEST_F(OknoFirmware, UpdateWithBackupBesideTheFileShowsTheNewFirmware) {
    auto okno = OtevriSledovane<TFormMFX5380KNR>();
    EXPECT_EQ(Info(*okno, 8), "");  // the fixture's record was not identified
    const auto stareTiky = okno->Karta.VlaknoIRQ;
    const std::string fw = Soubor("novy.rbf", sim::SestavObrazFpga("FPGA 2.00", 1000));
    // 1 November and 11 January ... give one name; an older backup of that name stays.
    const std::string obsazena = Soubor("Zaloha_MFX-5380KN_935_1479.rbf", {1, 2, 3});
    const std::string cwd = fs::current_path().string();

    Programuj(*okno, fw, true);

    EXPECT_EQ(Panel(*okno), kKartaNaprogramovana);
    EXPECT_EQ(Info(*okno, 8), "FPGA 2.00");
    EXPECT_EQ(Info(*okno, 9), "FPGA Boot Ok");
    EXPECT_EQ(Info(*okno, 5), "MFX-5380KN");
    const fs::path zaloha = slozka / "Zaloha_MFX-5380KN_935_1479_2.rbf";
    EXPECT_EQ(okno->PosledniZaloha(), zaloha.string());
    EXPECT_EQ(Zalohy(), (std::vector<std::string>{"Zaloha_MFX-5380KN_935_1479.rbf",
                                                  "Zaloha_MFX-5380KN_935_1479_2.rbf"}));
    EXPECT_EQ(CtiSoubor(obsazena), (std::vector<uint8_t>{1, 2, 3}));
    const auto stary = CtiSoubor(zaloha);
    EXPECT_EQ(stary.size(), 393216u);
    EXPECT_EQ(sim::BootujFpga(stary).verze, "SIM-FPGA 1.00   ");
    EXPECT_FALSE(fs::exists(fs::path(cwd) / "Zaloha_MFX-5380KN_935_1479.rbf"));
    // Panel 0 said where the backup went, then counted the write down.
    EXPECT_TRUE(Videno(QString::fromStdString(kFazeZalohyFirmware + zaloha.string() +
                                              " (1536)")));
    EXPECT_TRUE(Videno("Probíhá zápis firmware (1)"));
    // The card runs the file's image (its FPGA was rebooted); the test machinery was
    // started anew.
    EXPECT_EQ(sim::BootujFpga(ObrazNaKarte()).verze, "FPGA 2.00       ");
    EXPECT_NE(okno->Karta.VlaknoIRQ, nullptr);
    EXPECT_NE(okno->Karta.VlaknoIRQ, stareTiky);
    okno->close();
}

// The progress bar counts the backup's 1536 blocks, then the write's, with the time
// left once it can be told; panel 0 keeps the end of a text too long for it (the block
// count) and carries the whole text in its tooltip. Bar and line go when the job ends.
TEST_F(OknoFirmware, ProgressBarFollowsTheBackupThenTheWriteWithTheTimeLeft) {
    auto okno = OtevriSledovane<TFormMFX5380KNR>();
    const std::string fw = Soubor("novy.rbf", sim::SestavObrazFpga("FPGA 2.00", 100000));
    const int bloku = static_cast<int>((fs::file_size(fw) + 255) / 256);
    auto* ukazatel = Najdi<QProgressBar>(*okno, "UkazatelPrubehu");
    auto* popis = Najdi<QLabel>(*okno, "PopisPrubehu");
    auto* panel0 = Najdi<PopisekPanelu0>(*okno, "Panel0");
    EXPECT_TRUE(ukazatel->isHidden());
    struct Stav {
        int hodnota, maximum;
        QString popis;
    };
    std::vector<Stav> zaznam;
    QString zkraceny, celyText, tip;
    vPumpe = [&](const QString& t) {
        EXPECT_FALSE(ukazatel->isHidden());
        EXPECT_FALSE(popis->isHidden());
        zaznam.push_back({ukazatel->value(), ukazatel->maximum(), popis->text()});
        if (t.endsWith("(1536)") && t.startsWith("Probíhá ukládání")) {
            zkraceny = panel0->ZobrazenyText();
            celyText = panel0->text();
            tip = panel0->toolTip();
        }
    };
    Programuj(*okno, fw, true);
    vPumpe = nullptr;
    ASSERT_EQ(Panel(*okno), kKartaNaprogramovana);
    EXPECT_TRUE(ukazatel->isHidden());
    EXPECT_TRUE(popis->isHidden());
    ASSERT_FALSE(zaznam.empty());
    // The backup from 0 to 1535 of 1536, then the write from 0 to bloku - 1, never back.
    size_t i = 0;
    for (const auto& [maximum, nazev] : {std::pair{1536, QString("Ukládání záložní kopie")},
                                         std::pair{bloku, QString("Zápis firmware")}}) {
        SCOPED_TRACE(nazev.toStdString());
        while (i < zaznam.size() && zaznam[i].maximum != maximum) ++i;
        ASSERT_LT(i, zaznam.size());
        EXPECT_EQ(zaznam[i].hodnota, 0);
        int predchozi = 0;
        bool zbyva = false;
        for (; i < zaznam.size() && zaznam[i].maximum == maximum; ++i) {
            EXPECT_GE(zaznam[i].hodnota, predchozi);
            predchozi = zaznam[i].hodnota;
            EXPECT_TRUE(zaznam[i].popis.startsWith(nazev + ": " + QString::number(predchozi) + " z " +
                                                   QString::number(maximum) + " bloků"))
                << zaznam[i].popis.toStdString();
            zbyva = zbyva || zaznam[i].popis.contains(" – zbývá přibližně ");
        }
        // The backup's last block goes after its last count; the write's bar stands full
        // while the interrupt test stops after it.
        EXPECT_GE(predchozi, maximum - 1);
        EXPECT_TRUE(zbyva);
    }
    // The long backup text: cut in the middle, its count kept, whole in the tooltip.
    EXPECT_TRUE(celyText.startsWith(kFazeZalohyFirmware + QString::fromStdString(slozka.string())));
    EXPECT_EQ(tip, celyText);
    EXPECT_NE(zkraceny, celyText);
    EXPECT_TRUE(zkraceny.contains(QChar(0x2026))) << zkraceny.toStdString();
    EXPECT_TRUE(zkraceny.startsWith("Probíhá")) << zkraceny.toStdString();
    EXPECT_TRUE(zkraceny.endsWith(".rbf (1536)")) << zkraceny.toStdString();
    okno->close();
}

// Files the card must never see, and a name that is missing: refused before any
// backup or block, with the card's microcontroller not asked anything.
TEST_F(OknoFirmware, RefusedFilesNeverReachTheCard) {
    auto okno = OtevriSledovane<TFormMFX5380KNR>();
    const std::string velky = Soubor("velky.rbf", std::vector<uint8_t>(393217, 0x11));
    const std::string prazdny = Soubor("prazdny.rbf", {});
    const std::string chybi = (slozka / "chybi.rbf").string();
    const struct {
        std::string soubor;
        std::string zprava;
    } pripady[] = {
        {"", "Nezadán firmware FPGA"},
        {chybi, "Soubor " + chybi + " nenalezen"},
        {prazdny, "Soubor " + prazdny + " je prázdný"},
        {velky, "Soubor " + velky + " je větší než obraz FPGA (nejvýše 393216 bajtů)"},
        {slozka.string(), "Soubor " + slozka.string() + " není soubor s firmware FPGA"},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.soubor);
        Programuj(*okno, p.soubor, true);
        EXPECT_EQ(Panel(*okno).toStdString(), p.zprava);
    }
    EXPECT_EQ(Ramce(), 0u);
    EXPECT_TRUE(Zalohy().empty());
    okno->close();
}

// While the write lets messages through, the window refuses to close and refuses every
// other card command; when it has ended, the update is complete and the window closes.
TEST_F(OknoFirmware, NothingInterleavesWithAWriteAndTheWindowStaysOpen) {
    auto okno = OtevriSledovane<TFormMFX5380KNR>();
    const std::string fw = Soubor("novy.rbf", sim::SestavObrazFpga("FPGA 3.00", 2000));
    bool hotovo = false;
    std::vector<QString> odmitnuti;
    std::vector<bool> zapnuto;
    uint64_t ramcePred = 0;
    vPumpe = [&](const QString& t) {
        if (hotovo || t != "Probíhá zápis firmware (3)") return;
        hotovo = true;
        ramcePred = Ramce();
        okno->close();  // the close box
        odmitnuti.push_back(Panel(*okno));
        Najdi<QPushButton>(*okno, "Button1")->click();  // "Cancel"
        odmitnuti.push_back(Panel(*okno));
        for (const char* b : {"Button2", "Button3", "Button4", "Button5", "Button11"}) {
            zapnuto.push_back(Najdi<QPushButton>(*okno, b)->isEnabled());
        }
        okno->Button3Click();
        odmitnuti.push_back(Panel(*okno));
        okno->Button4Click();
        odmitnuti.push_back(Panel(*okno));
        okno->Button11Click();
        odmitnuti.push_back(Panel(*okno));
        EXPECT_EQ(Ramce(), ramcePred);  // none of them reached the card
        EXPECT_TRUE(okno->isVisible());
        EXPECT_EQ(okno->Karta.Otevrena, 1);
    };
    Programuj(*okno, fw, false);
    ASSERT_TRUE(hotovo);
    EXPECT_EQ(odmitnuti, (std::vector<QString>{kNelzeZavrit, kNelzeZavrit, kProbihaOperace, kProbihaOperace,
                                               kProbihaOperace}));
    EXPECT_EQ(zapnuto, std::vector<bool>(5, false));
    EXPECT_EQ(Panel(*okno), kKartaNaprogramovana);
    EXPECT_EQ(Info(*okno, 8), "FPGA 3.00");
    EXPECT_TRUE(okno->isVisible());
    for (const char* b : {"Button2", "Button3", "Button4", "Button5", "Button11"}) {
        EXPECT_TRUE(Najdi<QPushButton>(*okno, b)->isEnabled()) << b;
    }
    okno->close();
    EXPECT_FALSE(okno->isVisible());
    EXPECT_EQ(okno->Karta.Otevrena, 0);
}

// A tab change during the write leaves the write's texts alone: the history keeps its
// count as one entry with no "Ok" in it.
TEST_F(OknoFirmware, ATabChangeDuringTheWriteLeavesItsTextsAlone) {
    auto okno = OtevriSledovane<TFormMFX5380KNR>();
    const std::string fw = Soubor("novy.rbf", sim::SestavObrazFpga("FPGA 3.00", 2000));
    auto* zalozky = Najdi<QTabWidget>(*okno, "PageControl1");
    bool zmeneno = false;
    vPumpe = [&](const QString& t) {
        if (zmeneno || t != "Probíhá zápis firmware (6)") return;
        zmeneno = true;
        zalozky->setCurrentIndex(2);
    };
    Programuj(*okno, fw, false);
    vPumpe = nullptr;
    ASSERT_TRUE(zmeneno);
    EXPECT_EQ(Panel(*okno), kKartaNaprogramovana);
    std::vector<std::string> texty;
    for (const auto& z : okno->findChild<StavovyRadek*>("StatusBar1")->Historie().Zaznamy()) texty.push_back(z.Text);
    const std::vector<std::string> konec(texty.end() - 5, texty.end());
    EXPECT_EQ(konec, (std::vector<std::string>{kProbihaZapisFirmware, "Probíhá zápis firmware (8 … 1)",
                                               kProbihaRebootFPGA, "Reboot FPGA proveden",
                                               kKartaNaprogramovana}))
        << ::testing::PrintToString(texty);
    okno->close();
}

// A tab change that was clicked while "Restart" blocked the window arrives just after it
// has ended: the result stays in panel 0, and the history gets no "Ok" after it. A tab
// change later says "Ok" as ever.
TEST_F(OknoFirmware, ATabChangeJustAfterAnOperationLeavesItsResult) {
    auto okno = OtevriSledovane<TFormMFX5380KNR>();
    auto* zalozky = Najdi<QTabWidget>(*okno, "PageControl1");
    zalozky->setCurrentIndex(3);
    Najdi<QPushButton>(*okno, "Button11")->click();
    const QString vysledek = Panel(*okno);
    ASSERT_EQ(vysledek, kKartaRestartovana);
    zalozky->setCurrentIndex(2);  // the click queued meanwhile, delivered as the restart returns
    EXPECT_EQ(Panel(*okno), vysledek);
    EXPECT_EQ(okno->findChild<StavovyRadek*>("StatusBar1")->Historie().Zaznamy().back().Text, vysledek.toStdString());

    cas.Posun(uint64_t{kKlidPoOperaciMs} * 1'000'000u);
    zalozky->setCurrentIndex(1);
    EXPECT_EQ(Panel(*okno), "Ok");
    okno->close();
}

// A refused close stays in view beside panel 0 while the write's next blocks replace
// panel 0, and goes when the write has ended; the window's history keeps the texts the
// next ones replaced, the write's count as one entry, and opens from the status bar.
TEST_F(OknoFirmware, TheRefusalStaysInViewAndTheHistoryKeepsWhatPanel0Lost) {
    auto okno = OtevriSledovane<TFormMFX5380KNR>();
    const std::string fw = Soubor("novy.rbf", sim::SestavObrazFpga("FPGA 3.00", 2000));
    ASSERT_EQ((fs::file_size(fw) + 255) / 256, 8u);
    auto* upozorneni = Najdi<QLabel>(*okno, "PanelUpozorneni");
    std::vector<std::pair<QString, QString>> videno;  // panel 0 and the notice, block by block
    vPumpe = [&](const QString& t) {
        if (t == "Probíhá zápis firmware (6)") okno->close();
        if (t.startsWith("Probíhá zápis firmware (") && (videno.empty() || videno.back().first != t)) {
            videno.emplace_back(t, upozorneni->isHidden() ? QString() : upozorneni->text());
        }
    };
    Programuj(*okno, fw, false);
    vPumpe = nullptr;
    ASSERT_EQ(Panel(*okno), kKartaNaprogramovana);
    ASSERT_EQ(videno.size(), 8u);
    for (size_t k = 0; k < videno.size(); ++k) {
        SCOPED_TRACE(videno[k].first.toStdString());
        EXPECT_EQ(videno[k].second, k < 2 ? QString() : QString(kNelzeZavrit));
    }
    EXPECT_TRUE(upozorneni->isHidden());
    EXPECT_TRUE(okno->isVisible());

    // A tab change later puts "Ok" into panel 0; the history still has what came before.
    cas.Posun(uint64_t{kKlidPoOperaciMs} * 1'000'000u);
    Najdi<QTabWidget>(*okno, "PageControl1")->setCurrentIndex(2);
    EXPECT_EQ(Panel(*okno), "Ok");
    std::vector<std::string> texty;
    for (const auto& z : okno->findChild<StavovyRadek*>("StatusBar1")->Historie().Zaznamy()) texty.push_back(z.Text);
    const std::vector<std::string> konec(texty.end() - 8, texty.end());
    EXPECT_EQ(konec, (std::vector<std::string>{kProbihaZapisFirmware, "Probíhá zápis firmware (8 … 6)",
                                               kNelzeZavrit, "Probíhá zápis firmware (5 … 1)",
                                               kProbihaRebootFPGA, "Reboot FPGA proveden",
                                               kKartaNaprogramovana, "Ok"}))
        << ::testing::PrintToString(texty);

    // The "Historie" button opens the history in a window of its own, not modal; its
    // texts carry their times and can be copied whole.
    Najdi<QToolButton>(*okno, "TlacitkoHistorie")->click();
    auto* oknoHistorie = okno->findChild<QDialog*>("OknoHistorie");
    ASSERT_NE(oknoHistorie, nullptr);
    EXPECT_TRUE(oknoHistorie->isVisible());
    EXPECT_FALSE(oknoHistorie->isModal());
    const QString historie = oknoHistorie->findChild<QPlainTextEdit*>("TextHistorie")->toPlainText();
    EXPECT_TRUE(historie.contains(QRegularExpression("\\n14:07:\\d\\d  Karta naprogramována\\n"))) << historie.toStdString();
    oknoHistorie->findChild<QPushButton*>("TlacitkoKopirovat")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), historie);
    // New texts reach the open window.
    Najdi<QPushButton>(*okno, "Button6")->click();
    EXPECT_TRUE(CekejNa([&] {
        return oknoHistorie->findChild<QPlainTextEdit*>("TextHistorie")->toPlainText().endsWith(
            QString("  ") + kVychoziVEditoru + "\n");
    }));
    oknoHistorie->findChild<QPushButton*>("TlacitkoZavrit")->click();
    EXPECT_FALSE(oknoHistorie->isVisible());
    // A click on panel 0 opens it as well.
    QTest::mouseClick(Najdi<QLabel>(*okno, "Panel0"), Qt::LeftButton);
    EXPECT_TRUE(oknoHistorie->isVisible());
    okno->close();
}

// A card command clicked while a refresh waits on the card (the refresh lets messages
// through) runs once that refresh has ended, not inside it.
TEST_F(OknoFirmware, ACardCommandDuringARefreshRunsAfterIt) {
    auto okno = OtevriSledovane<TFormMFX5380KNR>();
    bool kliknuto = false;
    uint64_t ramceVObnove = 99;
    QString panelVObnove;
    vPumpe = [&](const QString&) {
        if (kliknuto) return;
        kliknuto = true;
        okno->Button4Click();
        ramceVObnove = Ramce();
        panelVObnove = Panel(*okno);
    };
    Tikni(*okno);
    vPumpe = nullptr;
    ASSERT_TRUE(kliknuto);
    EXPECT_EQ(ramceVObnove, 0u);
    EXPECT_EQ(panelVObnove, "Ok");
    QCoreApplication::processEvents();
    EXPECT_EQ(Panel(*okno), kKonfiguraceNactena);
    EXPECT_EQ(Ramce(), 1u);
    okno->close();
}

// The microcontroller does not answer the backup's first block (three attempts): no
// backup file is left, nothing is written, the card keeps its image and its test.
class OknoFirmwareTicho : public OknoFirmware {
protected:
    std::string Mcu() const override { return R"({"fault": {"kind": "silent", "first": 3}})"; }
};

TEST_F(OknoFirmwareTicho, SilentMicrocontrollerDuringTheBackupLeavesNoBackupAndWritesNothing) {
    auto okno = OtevriSledovane<TFormMFX5380KNR>();
    const auto vlakno = okno->Karta.VlaknoIRQ;
    const std::string fw = Soubor("novy.rbf", sim::SestavObrazFpga("FPGA 2.00", 1000));
    const uint64_t pred = cas.Ns();
    Programuj(*okno, fw, true);
    EXPECT_EQ(Panel(*okno), "Chyba čtení firmware");
    EXPECT_GE(cas.Ns() - pred, 1'500'000'000u);  // three 500 ms attempts
    EXPECT_TRUE(Zalohy().empty());
    EXPECT_EQ(okno->PosledniZaloha(), "");
    EXPECT_FALSE(Videno(kProbihaZapisFirmware));
    // Later commands would be carried out again, yet the image is the old one.
    EXPECT_EQ(sim::BootujFpga(ObrazNaKarte()).verze, "SIM-FPGA 1.00   ");
    EXPECT_EQ(okno->Karta.VlaknoIRQ, vlakno);
    okno->close();
}

// The last block of the file is not taken (the card cannot store it): the write stops
// with its message, says the image is incomplete and names the backup to write back;
// no reboot, the test machinery keeps running.
class OknoFirmwareStav : public OknoFirmware {
protected:
    // With "/" on Windows too: the text goes into the simulator's JSON as it is.
    std::string StavovaSlozka() const override { return (slozka / "stav").generic_string(); }
};

TEST_F(OknoFirmwareStav, FailureOnTheLastBlockSaysTheImageIsIncompleteAndDoesNotReboot) {
#ifdef _WIN32
    GTEST_SKIP() << "the fault is a state folder replaced by a file mid-write; Windows cannot remove the folder "
                    "while the simulator holds its lock file open";
#endif
    auto okno = OtevriSledovane<TFormMFX5380KNR>();
    const auto vlakno = okno->Karta.VlaknoIRQ;
    const auto obraz = sim::SestavObrazFpga("FPGA 2.00", 1000);
    ASSERT_EQ((obraz.size() + 255) / 256, 5u);
    const std::string fw = Soubor("novy.rbf", obraz);
    vPumpe = [&](const QString& t) {
        // Before the last block goes out, the card's memory can no longer be stored.
        if (t == "Probíhá zápis firmware (1)" && fs::is_directory(slozka / "stav")) {
            fs::remove_all(slozka / "stav");
            std::ofstream(slozka / "stav") << "x";
        }
    };
    Programuj(*okno, fw, true);
    const std::string zaloha = (slozka / "Zaloha_MFX-5380KN_935_1479.rbf").string();
    EXPECT_EQ(Panel(*okno).toStdString(),
              "Chyba verifikace firmware – karta má neúplný obraz FPGA a po vypnutí nenaběhne; zapište zpět zálohu " +
                  zaloha);
    EXPECT_EQ(CtiSoubor(zaloha).size(), 393216u);
    EXPECT_FALSE(Videno(kProbihaRebootFPGA));
    EXPECT_EQ(okno->Karta.VlaknoIRQ, vlakno);
    EXPECT_EQ(Info(*okno, 8), "");
    // Four blocks of the new image went in; the fifth is the old image's.
    const auto naKarte = ObrazNaKarte();
    EXPECT_TRUE(std::equal(obraz.begin(), obraz.begin() + 1024, naKarte.begin()));
    EXPECT_FALSE(sim::BootujFpga(naKarte).nabehlo);
    // Without a backup of this run there is none to name.
    fs::remove(slozka / "stav");
    fs::create_directories(slozka / "stav");
    Programuj(*okno, fw, false);
    EXPECT_EQ(Panel(*okno).toStdString(),
              "Chyba verifikace firmware – karta má neúplný obraz FPGA a po vypnutí nenaběhne");
    EXPECT_EQ(okno->PosledniZaloha(), "");
    okno->close();
}

// ---------------------------------------------------------------------------------
// "Počáteční stav"

TEST_F(OknoFirmware, ConfigurationReadWriteAndDefaultsKeepTheRestOfTheBlock) {
    auto okno = OtevriSledovane<TFormMFX5380KNR>();
    const auto puvodni = Blok(256);
    auto box = [&](int n) { return Najdi<QCheckBox>(*okno, ("CheckBox" + std::to_string(2 + n)).c_str()); };
    // Only DOUT3: 0x08 at 144, every other byte as it was.
    box(3)->setChecked(true);
    Najdi<QPushButton>(*okno, "Button5")->click();
    EXPECT_EQ(Panel(*okno), kKonfiguraceZapsana);
    auto ocekavano = puvodni;
    ocekavano[144] = 0x08;
    EXPECT_EQ(Blok(256), ocekavano);
    // 0xA5 read back checks DOUT0, 2, 5 and 7.
    for (int n = 0; n < 8; ++n) box(n)->setChecked((0xA5 >> n) & 1);
    Najdi<QPushButton>(*okno, "Button5")->click();
    Najdi<QPushButton>(*okno, "Button6")->click();
    for (int n = 0; n < 8; ++n) EXPECT_FALSE(box(n)->isChecked());
    EXPECT_EQ(Blok(256)[144], 0xA5);  // the defaults touch only the editor
    Najdi<QPushButton>(*okno, "Button4")->click();
    EXPECT_EQ(Panel(*okno), kKonfiguraceNactena);
    for (int n = 0; n < 8; ++n) EXPECT_EQ(box(n)->isChecked(), n == 0 || n == 2 || n == 5 || n == 7) << n;
    // Defaults written: DOUT byte 0.
    Najdi<QPushButton>(*okno, "Button6")->click();
    Najdi<QPushButton>(*okno, "Button5")->click();
    ocekavano[144] = 0x00;
    EXPECT_EQ(Blok(256), ocekavano);
    okno->close();
}

// A microcontroller that sums its block-read replies by another rule: the configuration
// is read all the same, each read taking two attempts, and the history says once, before
// the first result, that such replies are taken only when two attempts agree.
class OknoFirmwareJinySoucet : public OknoFirmware {
protected:
    std::string Mcu() const override { return R"({"fault": {"kind": "wrongChecksum", "commands": [10]}})"; }
};

TEST_F(OknoFirmwareJinySoucet, ConfigurationIsReadAndTheHistorySaysSoOnce) {
    auto okno = OtevriSledovane<TFormMFX5380KNR>();
    auto box = [&](int n) { return Najdi<QCheckBox>(*okno, ("CheckBox" + std::to_string(2 + n)).c_str()); };
    box(0)->setChecked(true);
    box(7)->setChecked(true);
    Najdi<QPushButton>(*okno, "Button5")->click();  // reads the block first, then writes it
    EXPECT_EQ(Panel(*okno), kKonfiguraceZapsana);
    EXPECT_EQ(Blok(256)[144], 0x81);
    Najdi<QPushButton>(*okno, "Button6")->click();
    Najdi<QPushButton>(*okno, "Button4")->click();
    EXPECT_EQ(Panel(*okno), kKonfiguraceNactena);
    for (int n = 0; n < 8; ++n) EXPECT_EQ(box(n)->isChecked(), n == 0 || n == 7) << n;
    std::vector<std::string> texty;
    for (const auto& z : okno->findChild<StavovyRadek*>("StatusBar1")->Historie().Zaznamy()) texty.push_back(z.Text);
    EXPECT_EQ(std::count(texty.begin(), texty.end(), VRP_OZNAMENI_SOUCTU), 1);
    const auto zapis = std::find(texty.begin(), texty.end(), kProbihaZapisKonfigurace);
    ASSERT_NE(zapis, texty.end());
    ASSERT_NE(zapis, texty.begin());
    EXPECT_EQ(*(zapis - 1), VRP_OZNAMENI_SOUCTU);
    okno->close();
}

// During "Restart"'s second after the reboot the window keeps answering: the message
// pump runs every kKrokCekaniMs, a close and a second command are refused, and the
// refresh rests (no card access) until the restart has ended.
TEST_F(OknoFirmware, TheSecondAfterTheRebootKeepsTheWindowAnswering) {
    auto okno = OtevriSledovane<TFormMFX5380KNR>();
    auto* casovac = Najdi<QTimer>(*okno, "Timer1");
    ASSERT_TRUE(casovac->isActive());
    int pruchodu = 0;
    bool obnova = false, zavreno = false;
    vPumpe = [&](const QString& t) {
        if (t != "Reboot FPGA proveden" && t != kNelzeZavrit && t != kProbihaOperace) return;
        if (++pruchodu == 3) {
            okno->close();
            okno->Button11Click();
        }
        obnova = obnova || casovac->isActive();
        zavreno = zavreno || !okno->isVisible();
    };
    Najdi<QPushButton>(*okno, "Button11")->click();
    vPumpe = nullptr;
    EXPECT_GE(pruchodu, static_cast<int>(1000 / platform::kKrokCekaniMs));
    EXPECT_FALSE(obnova);
    EXPECT_FALSE(zavreno);
    std::vector<std::string> historie;
    for (const auto& z : okno->findChild<StavovyRadek*>("StatusBar1")->Historie().Zaznamy()) historie.push_back(z.Text);
    for (const char* odmitnuti : {kNelzeZavrit, kProbihaOperace}) {
        EXPECT_NE(std::find(historie.begin(), historie.end(), odmitnuti), historie.end()) << odmitnuti;
    }
    EXPECT_EQ(Panel(*okno), kKartaRestartovana);
    EXPECT_TRUE(casovac->isActive());  // refreshing again
    okno->close();
}

// The interrupt test started again after the reboot programs the input scan with the
// gains the window's lists show, not the defaults.
TEST_F(OknoFirmware, RestartStartsTheInterruptTestWithTheWindowsGains) {
    auto okno = OtevriSledovane<TFormMFX5380KNR>();
    Najdi<QComboBox>(*okno, "ComboBox4")->setCurrentIndex(5);  // AIN3: 32x
    Najdi<QComboBox>(*okno, "ComboBox7")->setCurrentIndex(2);  // AIN6: 4x
    const size_t pred = Zaznam().size();
    Najdi<QPushButton>(*okno, "Button11")->click();
    ASSERT_EQ(Panel(*okno), kKartaRestartovana);
    std::vector<uint8_t> vstupy;
    const auto z = Zaznam();
    for (size_t i = pred; i < z.size(); ++i) {
        if (z[i].zapis && z[i].offset == MFX_SCAN_ENTRY_LSB_REG && z[i].hodnota >= 0x80) {
            vstupy.push_back(z[i].hodnota);
        }
    }
    EXPECT_EQ(vstupy, (std::vector<uint8_t>{0x80, 0x80, 0x80, 0x85, 0x80, 0x80, 0x82, 0x80}));
    okno->close();
}

TEST_F(OknoFirmware, RestartRebootsIdentifiesAndStartsTheTestAgain) {
    auto okno = OtevriSledovane<TFormMFX5380KNR>();
    // Power-up state DOUT3 and DOUT6 written; the test outputs then driven otherwise.
    Najdi<QCheckBox>(*okno, "CheckBox5")->setChecked(true);
    Najdi<QCheckBox>(*okno, "CheckBox8")->setChecked(true);
    Najdi<QPushButton>(*okno, "Button5")->click();
    ASSERT_EQ(Panel(*okno), kKonfiguraceZapsana);
    Najdi<QCheckBox>(*okno, "CheckBox10")->setChecked(true);
    Najdi<QCheckBox>(*okno, "CheckBox13")->setChecked(false);
    okno->Timer1Timer();
    const auto vlakno = okno->Karta.VlaknoIRQ;
    Najdi<QPushButton>(*okno, "Button10")->click();  // counters running
    Najdi<QPushButton>(*okno, "Button12")->click();  // interrupt test counting
    const uint64_t pred = cas.Ns();
    Najdi<QPushButton>(*okno, "Button11")->click();
    EXPECT_EQ(Panel(*okno), kKartaRestartovana);
    EXPECT_GE(cas.Ns() - pred, 1'000'000'000u);  // the second after the reboot
    EXPECT_EQ(Info(*okno, 8), "SIM-FPGA 1.00");
    EXPECT_EQ(Najdi<QPushButton>(*okno, "Button10")->text(), "Start");
    EXPECT_TRUE(Najdi<QPushButton>(*okno, "Button8")->isEnabled());
    EXPECT_EQ(okno->StavMF.CitaceBezi, 0);
    ASSERT_NE(okno->Karta.VlaknoIRQ, nullptr);
    EXPECT_NE(okno->Karta.VlaknoIRQ, vlakno);
    // The new thread is off, and the IRQ tab's button says so.
    EXPECT_EQ(ThreadIRQKarty(okno->Karta)->Povoleno.load(), 0);
    EXPECT_EQ(Najdi<QPushButton>(*okno, "Button12")->text(), "Start");
    // The card came up in its power-up state, and the DOUT test shows it.
    for (int n = 0; n < 8; ++n) {
        const std::string jmeno = "CheckBox" + std::to_string(10 + n);
        EXPECT_EQ(Najdi<QCheckBox>(*okno, jmeno.c_str())->isChecked(), n == 3 || n == 6) << n;
    }
    okno->close();
}

// An image that is written and accepted but from which the FPGA does not come up: the
// window says so, and names the backup of this run to write back when there is one.
TEST_F(OknoFirmware, AnImageTheFpgaDoesNotBootFromIsNotReportedAsProgrammed) {
    auto okno = OtevriSledovane<TFormMFX5380KNR>();
    auto obraz = sim::SestavObrazFpga("FPGA 9.00", 1000);
    obraz.back() ^= 0xFF;  // the check no longer matches
    const std::string fw = Soubor("rozbity.rbf", obraz);
    const std::string nenabehlo = "FPGA z nového obrazu nenaběhlo (Stav konfigurace FPGA: FPGA Boot Error)";
    for (const bool zaloha : {false, true}) {
        SCOPED_TRACE(zaloha);
        Programuj(*okno, fw, zaloha);
        ASSERT_EQ(zaloha, !okno->PosledniZaloha().empty());
        EXPECT_EQ(Panel(*okno).toStdString(),
                  nenabehlo + (zaloha ? " – zapište zpět zálohu " + okno->PosledniZaloha()
                                      : " – záložní kopie nebyla pořízena; zapište platný firmware"));
        EXPECT_EQ(Info(*okno, 9), "FPGA Boot Error");
        EXPECT_EQ(Info(*okno, 8), "boot error");
        EXPECT_FALSE(sim::BootujFpga(ObrazNaKarte()).nabehlo);
    }
    okno->close();
}

// "Procházet" offers firmware files or all files and puts the chosen file's full name
// into Edit1.
TEST_F(OknoFirmware, BrowsingPutsTheChosenFileIntoEdit1) {
    auto okno = OtevriSledovane<TFormMFX5380KNR>();
    const std::string fw = Soubor("vybrany.rbf", {1});
    QStringList filtry;
    QString pripona;
    QTimer::singleShot(0, okno.get(), [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        filtry = d->nameFilters();
        pripona = d->defaultSuffix();
        ZvolSoubor(d, QString::fromStdString(fw));
    });
    Najdi<QPushButton>(*okno, "Button2")->click();
#ifdef _WIN32
    EXPECT_EQ(filtry, QStringList({"Firmware FPGA (*.rbf)", "Všechny soubory (*.*)"}));
#else
    // "*.*" would hide the names without a dot here.
    EXPECT_EQ(filtry, QStringList({"Firmware FPGA (*.rbf)", "Všechny soubory (*)"}));
#endif
    EXPECT_EQ(pripona, "rbf");
    EXPECT_EQ(Najdi<QLineEdit>(*okno, "Edit1")->text().toStdString(), fw);
    okno->close();
}

// Within one run the dialog opens in the folder it showed when it was last closed,
// chosen from or left, in this window or the next.
TEST_F(OknoFirmware, TheFileDialogReopensInTheFolderLastUsed) {
    const std::string fw = Soubor("vybrany.rbf", {1});
    fs::create_directories(slozka / "jina");
    const QString jina = QString::fromStdString((slozka / "jina").generic_string());
    std::vector<QString> otevreno;
    auto prochazej = [&](QWidget& okno, const std::function<void(QFileDialog*)>& krok) {
        QTimer::singleShot(0, &okno, [&, krok] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            otevreno.push_back(d->directory().absolutePath());
            krok(d);
        });
        Najdi<QPushButton>(okno, "Button2")->click();
    };
    auto okno = OtevriSledovane<TFormMFX5380KNR>();
    prochazej(*okno, [&](QFileDialog* d) {
        ZvolSoubor(d, QString::fromStdString(fw));
    });
    prochazej(*okno, [&](QFileDialog* d) {
        d->setDirectory(jina);
        d->reject();
    });
    okno->close();
    auto dalsi = OtevriSledovane<TFormMFX5380KNR>();
    prochazej(*dalsi, [](QFileDialog* d) { d->reject(); });
    ASSERT_EQ(otevreno.size(), 3u);
    EXPECT_EQ(otevreno[1], QString::fromStdString(slozka.generic_string()));
    EXPECT_EQ(otevreno[2], jina);
    dalsi->close();
}

class OknoFirmwareBezRebootu : public OknoFirmware {
protected:
    std::string Mcu() const override { return R"({"fault": {"kind": "silent", "commands": ["0x02"]}})"; }
};

// The image is written but the reboot gets no answer: the old image still runs, so the
// window does not claim the card programmed; it says when the new image will load.
TEST_F(OknoFirmwareBezRebootu, AWriteWhoseRebootGetsNoAnswerSaysWhenTheNewImageLoads) {
    auto okno = OtevriSledovane<TFormMFX5380KNR>();
    const std::string fw = Soubor("novy.rbf", sim::SestavObrazFpga("FPGA 2.00", 1000));
    const uint64_t pred = cas.Ns();
    Programuj(*okno, fw, false);
    EXPECT_EQ(Panel(*okno), "Chyba reboot FPGA – nový firmware je zapsán a FPGA ho načte až při příštím restartu "
                            "karty nebo zapnutí počítače");
    EXPECT_GE(cas.Ns() - pred, 3'000'000'000u);  // 2 s more after the unanswered reboot, then 1 s
    EXPECT_EQ(Info(*okno, 8), "SIM-FPGA 1.00");
    EXPECT_EQ(sim::BootujFpga(ObrazNaKarte()).verze, "FPGA 2.00       ");
    EXPECT_NE(okno->Karta.VlaknoIRQ, nullptr);  // the test machinery runs on the old image
    okno->close();
}

TEST_F(OknoFirmwareBezRebootu, RestartWithoutAReplyStopsWithTheTestStopped) {
    auto okno = OtevriSledovane<TFormMFX5380KNR>();
    // While the reboot's reply does not come (its attempts' time-outs), the window
    // keeps answering.
    int pruchodu = 0;
    vPumpe = [&](const QString& t) {
        if (t == kProbihaRebootFPGA) ++pruchodu;
    };
    Najdi<QPushButton>(*okno, "Button11")->click();
    vPumpe = nullptr;
    EXPECT_GE(pruchodu, static_cast<int>(1000 / platform::kKrokCekaniMs));
    // The window says that its tests are stopped and how they start again.
    EXPECT_EQ(Panel(*okno), "Chyba reboot FPGA – testy okna jsou zastaveny, znovu je spustí Restart nebo nové "
                            "otevření okna");
    EXPECT_EQ(okno->Karta.VlaknoIRQ, nullptr);
    EXPECT_EQ(okno->Karta.Otevrena, 1);
    okno->close();
    // As the text says, a window opened again runs its tests.
    auto znovu = Otevri<TFormMFX5380KNR>();
    EXPECT_NE(znovu->Karta.VlaknoIRQ, nullptr);
    znovu->close();
}

// ---------------------------------------------------------------------------------
// MFX-5380KP

class OknoKP : public OknoFirmware {
protected:
    int Model() const override { return 578; }
};

TEST_F(OknoKP, TabsAndOutputsAsTheCardCameUp) {
    auto okno = OtevriSledovane<TFormMFX5380KP>();
    auto* tabs = Najdi<QTabWidget>(*okno, "PageControl1");
    QStringList nazvy;
    for (int i = 0; i < tabs->count(); ++i) nazvy << tabs->tabText(i);
    EXPECT_EQ(nazvy, QStringList({"Info", "Firmware FPGA", "Počáteční stav", "Test - AIN", "Test - AOUT",
                                  "Test - DIN", "Test - DOUT", "Test - CNT", "Test - IRQ"}));
    auto* g3 = Najdi<QTableWidget>(*okno, "StringGrid3");
    EXPECT_EQ(Bunka(g3, 2, 0), "Stav portu [V]   (rozsah ±5V)");
    EXPECT_EQ(Bunka(g3, 3, 2), "0,000");
    // Power-up: 0 V in AOUT0's ±5V range (0x8000) and AOUT1's 0÷10V range (0).
    EXPECT_EQ(okno->StavMF.AOUT[0].Kod, 0x8000);
    EXPECT_EQ(Najdi<QLineEdit>(*okno, "Edit4")->text(), "0,000");
    EXPECT_EQ(Najdi<QLineEdit>(*okno, "Edit5")->text(), "0,000");
    auto* g8 = Najdi<QTableWidget>(*okno, "StringGrid8");
    EXPECT_EQ(Bunka(g8, 1, 1), "0÷5V");
    Tikni(*okno);
    EXPECT_EQ(Bunka(g8, 1, 1), "±5V");
    EXPECT_EQ(Bunka(g8, 2, 1), "0÷10V");
    okno->close();
}

// AOUT0 in ±5V, AOUT1 in 0÷10V (the card's default jumpers).
TEST_F(OknoKP, TypedOutputVoltagesAreCheckedAndReachTheCardAtTheNextRefresh) {
    auto okno = OtevriSledovane<TFormMFX5380KP>();
    Tikni(*okno);
    auto* e4 = Najdi<QLineEdit>(*okno, "Edit4");
    auto* e5 = Najdi<QLineEdit>(*okno, "Edit5");
    const struct {
        const char* v0;
        const char* v1;
        bool prijato;
        uint16_t kod0, kod1;
    } pripady[] = {
        {"-5", "10", true, 0x0000, 0xFFFF}, {"0", "5", true, 0x8000, 0x8000}, {"5", "0", true, 0xFFFF, 0x0000},
        {"2.5", "2,5", true, 49152, 16384}, {"5,001", "1", false, 0, 0},      {"1", "-0,1", false, 0, 0},
        {"2,5.0", "1", false, 0, 0},        {"", "1", false, 0, 0},           {"1", "x", false, 0, 0},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(std::string(p.v0) + " / " + p.v1);
        const auto pred = U_MFX5380K::CtiAOUT(okno->Karta);
        e4->setText(p.v0);
        e5->setText(p.v1);
        Najdi<QPushButton>(*okno, "Button7")->click();
        EXPECT_EQ(Panel(*okno), p.prijato ? kDataZapsana : kChybaZadanychHodnot);
        EXPECT_EQ(okno->StavMF.ZapsatAOUT, p.prijato ? 1 : 0);
        Tikni(*okno);
        const auto po = U_MFX5380K::CtiAOUT(okno->Karta);
        if (p.prijato) {
            EXPECT_EQ(po, (std::array<uint16_t, 2>{p.kod0, p.kod1}));
        } else {
            EXPECT_EQ(po, pred);
        }
        EXPECT_EQ(e4->text(), p.v0);  // the refresh leaves the typed texts alone
    }
    okno->close();
}

TEST_F(OknoKP, PowerUpVoltagesAreCheckedBeforeTheCardAndStoredLowByteFirst) {
    auto okno = OtevriSledovane<TFormMFX5380KP>();
    auto* g3 = Najdi<QTableWidget>(*okno, "StringGrid3");
    auto* zapsat = Najdi<QPushButton>(*okno, "Button5");
    // Refused before anything is sent: 5,001 in 0÷5V, −0,001 in 0÷10V, an empty cell.
    const struct {
        int sloupec, radek;
        const char* text;
    } spatne[] = {{1, 1, "5,001"}, {3, 2, "-0,001"}, {2, 2, ""}, {2, 1, "2,5.0"}};
    for (const auto& s : spatne) {
        SCOPED_TRACE(s.text);
        Najdi<QPushButton>(*okno, "Button6")->click();
        NastavBunku(g3, s.sloupec, s.radek, s.text);
        const uint64_t ramce = Ramce();
        zapsat->click();
        EXPECT_EQ(Panel(*okno), kChybaZadanychHodnot);
        EXPECT_EQ(Ramce(), ramce);
    }
    // 2.5 and 2,5 in 0÷5V, −5 and 5 in ±5V, 10 in 0÷10V.
    const auto puvodni = Blok(256);
    NastavBunku(g3, 1, 1, "2.5");
    NastavBunku(g3, 2, 1, "-5");
    NastavBunku(g3, 3, 1, "10");
    NastavBunku(g3, 1, 2, "2,5");
    NastavBunku(g3, 2, 2, "5");
    NastavBunku(g3, 3, 2, "0");
    Najdi<QCheckBox>(*okno, "CheckBox9")->setChecked(true);
    zapsat->click();
    EXPECT_EQ(Panel(*okno), kKonfiguraceZapsana);
    auto ocekavano = puvodni;
    const std::pair<size_t, uint8_t> pole[] = {{128, 0x00}, {129, 0x80}, {130, 0x00}, {131, 0x00}, {132, 0xFF},
                                               {133, 0xFF}, {136, 0x00}, {137, 0x80}, {138, 0xFF}, {139, 0xFF},
                                               {140, 0x00}, {141, 0x00}, {144, 0x80}};
    for (const auto& [o, b] : pole) ocekavano[o] = b;
    EXPECT_EQ(Blok(256), ocekavano);
    // Read back: −5,000 for code 0 in ±5V, 10,000 for 65535 in 0÷10V.
    Najdi<QPushButton>(*okno, "Button6")->click();
    Najdi<QPushButton>(*okno, "Button4")->click();
    EXPECT_EQ(Bunka(g3, 2, 1), "-5,000");
    EXPECT_EQ(Bunka(g3, 3, 1), "10,000");
    EXPECT_EQ(Bunka(g3, 1, 2), "2,500");
    EXPECT_TRUE(Najdi<QCheckBox>(*okno, "CheckBox9")->isChecked());
    // Defaults written: DOUT 0 and 0, 32768, 0 per output.
    Najdi<QPushButton>(*okno, "Button6")->click();
    EXPECT_EQ(Bunka(g3, 2, 2), "0,000");
    zapsat->click();
    const auto blok = Blok(256);
    EXPECT_EQ(blok[144], 0);
    for (size_t v = 0; v < 2; ++v) {
        EXPECT_EQ(blok[128 + 8 * v] | (blok[129 + 8 * v] << 8), 0);
        EXPECT_EQ(blok[130 + 8 * v] | (blok[131 + 8 * v] << 8), 32768);
        EXPECT_EQ(blok[132 + 8 * v] | (blok[133 + 8 * v] << 8), 0);
    }
    okno->close();
}

// AOUT0's jumpers on a code that is no range: "???", any number passes, code 0 goes out.
class OknoKPRozsah3 : public OknoKP {
protected:
    std::string DalsiKlice() const override { return R"(, "aoutRanges": [3, 0])"; }
};

TEST_F(OknoKPRozsah3, ARangeCodeOfThreeTakesAnyNumberAndWritesZero) {
    auto okno = OtevriSledovane<TFormMFX5380KP>();
    Tikni(*okno);
    EXPECT_EQ(Bunka(Najdi<QTableWidget>(*okno, "StringGrid8"), 1, 1), "???");
    Najdi<QLineEdit>(*okno, "Edit4")->setText("-123,5");
    Najdi<QLineEdit>(*okno, "Edit5")->setText("5");
    Najdi<QPushButton>(*okno, "Button7")->click();
    EXPECT_EQ(Panel(*okno), kDataZapsana);
    Tikni(*okno);
    EXPECT_EQ(U_MFX5380K::CtiAOUT(okno->Karta), (std::array<uint16_t, 2>{0, 0xFFFF}));
    okno->close();
}

TEST_F(OknoKP, FirmwareUpdateShowsTheOutputsAgain) {
    auto okno = OtevriSledovane<TFormMFX5380KP>();
    Najdi<QLineEdit>(*okno, "Edit4")->setText("1,5");
    const std::string fw = Soubor("kp.rbf", sim::SestavObrazFpga("FPGA 4.00", 500));
    Programuj(*okno, fw, false);
    EXPECT_EQ(Panel(*okno), kKartaNaprogramovana);
    EXPECT_EQ(Info(*okno, 8), "FPGA 4.00");
    EXPECT_EQ(Info(*okno, 5), "MFX-5380KP");
    EXPECT_EQ(Najdi<QLineEdit>(*okno, "Edit4")->text(), "0,000");
    okno->close();
}

// The counter cards put nine characters of the type designation into a backup's name
// (the tenth, here a blank, would show); the update puts their counting back to
// stopped and brings their outputs' boxes back from the card.
template <typename Okno>
class OknoFirmwareLXR : public OknoFirmware {
protected:
    int Model() const override { return std::is_same_v<Okno, TFormLXR5120ST> ? 528 : 532; }
    void SetUp() override {
        OknoFirmware::SetUp();
        karta.TypoveOznaceni = std::is_same_v<Okno, TFormLXR5120ST> ? "LXR-5120S       " : "LXR-5260T       ";
    }
};
using OknaLXRFirmware = ::testing::Types<TFormLXR5120ST, TFormLXR5260ST>;
TYPED_TEST_SUITE(OknoFirmwareLXR, OknaLXRFirmware);

TYPED_TEST(OknoFirmwareLXR, BackupNameTakesNineCharactersAndCountingStops) {
    auto okno = this->template OtevriSledovane<TypeParam>();
    auto* start = this->template Najdi<QPushButton>(*okno, "Button10");
    start->click();
    ASSERT_EQ(start->text(), "Stop");
    const std::string fw = this->Soubor("lxr.rbf", sim::SestavObrazFpga("FPGA 3.00", 500));
    this->Programuj(*okno, fw, true);
    EXPECT_EQ(this->Panel(*okno), kKartaNaprogramovana);
    EXPECT_EQ(this->Info(*okno, 8), "FPGA 3.00");
    const std::string jmeno = std::is_same_v<TypeParam, TFormLXR5120ST> ? "Zaloha_LXR-5120S_935_1479.rbf"
                                                                         : "Zaloha_LXR-5260T_935_1479.rbf";
    EXPECT_EQ(this->Zalohy(), std::vector<std::string>{jmeno});
    EXPECT_EQ(start->text(), "Start");
    EXPECT_FALSE(okno->Stav.CitaceBezi);
    EXPECT_TRUE(this->template Najdi<QPushButton>(*okno, "Button8")->isEnabled());
    EXPECT_NE(okno->Karta.VlaknoIRQ, nullptr);
    okno->close();
}

}  // namespace
