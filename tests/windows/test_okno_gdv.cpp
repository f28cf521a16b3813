// The GDV-5830S and GDV-5930S window driven through its real widgets on the in-process
// simulator, with every register access of the program recorded on the way.
#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <nlohmann/json.hpp>

#include <utility>

#include "access/U_Kx.h"
#include "platform/Pumpa.h"
#include "sim/Simulator.h"
#include "tests/windows/OknoNaSimulatoru.h"
#include "windows/GDV_Okno.h"
#include "windows/Mrizka.h"
#include "windows/NezapsaneHodnoty.h"
#include "memory/Texty.h"
#include "windows/OknoKarty.h"

namespace {

// Zone5 at 2 of a 0x9601 image: outputs o0 = 0x81, o2 = 0x3C, o1 = 0x42, direction 0x05,
// pull-ups off. The card applies it at power-up.
const nlohmann::json kObraz = {0x9601, 0x0000, 0x8900, 0x8081, 0x8901, 0x8042, 0x8902,
                               0x803C, 0x8920, 0x8005, 0x8921, 0x0000, 0x0000};

nlohmann::json Karta(uint32_t model, nlohmann::json obraz = kObraz) {
    nlohmann::json porty = nlohmann::json::array();
    for (int p = 0; p < 6; ++p) porty.push_back({{"source", "constant"}, {"value", 0x10 + p}});
    return {{"model", model}, {"ports", porty}, {"eeprom", {{"image", obraz}}}};
}

class OknoGDV : public OknoNaSimulatoru {
protected:
    std::string Konfigurace() const override {
        return nlohmann::json{{"cards", {Karta(770), Karta(772), Karta(770, {0x9601, 0x0000, 0x8921, 0x0000, 0x0000}),
                                         Karta(772, {0x9601, 0x0000, 0x8921, 0x0000, 0x0000})}}}
            .dump();
    }
    // The window of card `index` of the configuration.
    template <typename Okno>
    std::unique_ptr<Okno> OtevriKartu(int32_t index) {
        std::string z;
        EXPECT_TRUE(NactiUdajeKarty(index, karta.Knihovna, karta, z)) << z;
        return Otevri<Okno>();
    }
    static QCheckBox* Pole(QWidget& o, int cislo) {
        return Najdi<QCheckBox>(o, ("CheckBox" + std::to_string(cislo)).c_str());
    }
    static QRadioButton* Radio(QWidget& o, int cislo) {
        return Najdi<QRadioButton>(o, ("RadioButton" + std::to_string(cislo)).c_str());
    }
    static QTableWidget* Mrizka(QWidget& o, int cislo) {
        return Najdi<QTableWidget>(o, ("StringGrid" + std::to_string(cislo)).c_str());
    }
    static void Klik(QWidget& o, const char* tlacitko) { Najdi<QPushButton>(o, tlacitko)->click(); }
    static uint16_t Slovo(int32_t karta, uint32_t a) {
        auto rd = reinterpret_cast<OX952_EEPROM_RD_t>(sim::KnihovnaVProcesu().NajdiFunkci("OX952_EEPROM_RD"));
        uint16_t w = 0;
        EXPECT_EQ(rd(karta, a, &w), 0u);
        return w;
    }
    // The program's port, direction and pull-up accesses (the interrupt thread's are left out).
    static std::vector<Pristup> PristupyPortu() {
        std::vector<Pristup> v;
        for (const auto& p : Zaznam())
            if (p.offset < 0x100) v.push_back(p);
        return v;
    }
    static int PosledniZapis(uint32_t offset) {
        int h = -1;
        for (const auto& p : Zaznam())
            if (p.zapis && p.offset == offset) h = p.hodnota;
        return h;
    }
};

// First check box of each port's row: "Počáteční stav", then "Test - DIO".
constexpr int kPolePocatecni[6] = {2, 57, 65, 73, 81, 89};
constexpr int kPoleTest[6] = {98, 106, 114, 122, 130, 138};
constexpr int kBityTest[6] = {27, 28, 29, 30, 31, 32};

// With the font the program sets for its windows ("MS Sans Serif", 11 px, or what stands
// in for it), every direction row's "IN" and "OUT" shows whole inside its white panel,
// at the layout's places, in both windows.
TEST_F(OknoGDV, DirectionCaptionsFitWithTheProgramsFont) {
#ifdef _WIN32
    // Under Wine the system's font and style still leave "IN" and "OUT" too little room
    // (39 of 33 and 50 of 41 pixels): not mended for Windows yet.
    GTEST_SKIP() << "the captions' fit is mended for the Linux font only";
#endif
    const QFont puvodni = QApplication::font();
    NastavPismoAplikace();
    std::vector<std::unique_ptr<OknoKarty>> okna;
    okna.push_back(std::make_unique<TFormGDV5830S>(nullptr));
    okna.push_back(std::make_unique<TFormGDV5930S>(nullptr));
    for (auto& okno : okna) {
        const auto volby = okno->findChildren<QRadioButton*>();
        ASSERT_EQ(volby.size(), 24);  // IN and OUT of six ports on two tabs
        for (QRadioButton* r : volby) {
            SCOPED_TRACE(okno->metaObject()->className() + (" " + r->objectName().toStdString()));
            EXPECT_EQ(r->x(), r->text() == "IN" ? 5 : 44);
            EXPECT_LE(r->sizeHint().width(), r->width());
            EXPECT_LE(r->geometry().right(), r->parentWidget()->width() - 1);
        }
    }
    QApplication::setFont(puvodni);
}

TEST_F(OknoGDV, ControlsOfTheTabsAtCreation) {
    TFormGDV5830S okno(nullptr);
    EXPECT_EQ(okno.size(), QSize(609, 390));
    auto* tabs = Najdi<QTabWidget>(okno, "PageControl1");
    QStringList nazvy;
    for (int i = 0; i < tabs->count(); ++i) nazvy << tabs->tabText(i);
    EXPECT_EQ(nazvy, QStringList({"Info", "Počáteční stav", "Test - DIO", "Test - IRQ"}));
    EXPECT_EQ(Panel(okno), "Ok");
    const int smerPocatecni[6] = {26, 21, 22, 23, 24, 25}, bityPocatecni[6] = {2, 3, 17, 18, 19, 20};
    const int smerTest[6] = {4, 5, 6, 9, 7, 8};
    for (int p = 0; p < 6; ++p) {
        SCOPED_TRACE(p);
        for (int g : {smerPocatecni[p], smerTest[p]}) {
            QTableWidget* m = Mrizka(okno, g);
            EXPECT_EQ(m->geometry(), QRect(8, 24 + 36 * p, 145, 37));
            EXPECT_EQ(Bunka(m, 0, 1), QString("Port %1").arg(p));
            EXPECT_EQ(Bunka(m, 1, 0), p == 0 ? "Směr portu" : "");
            EXPECT_FALSE(m->isEnabled());
        }
        for (int g : {bityPocatecni[p], kBityTest[p]}) {
            QTableWidget* m = Mrizka(okno, g);
            EXPECT_EQ(m->geometry(), QRect(168, 24 + 36 * p, 425, 37));
            for (int k = 0; k < 8; ++k) {
                EXPECT_EQ(Bunka(m, k, 0), QString("DIO%1").arg(8 * p + k));
                EXPECT_EQ(Bunka(m, k, 1), g == kBityTest[p] ? "0" : "");
            }
        }
        for (int k = 0; k < 8; ++k) {
            for (int c : {kPolePocatecni[p], kPoleTest[p]}) {
                QCheckBox* b = Pole(okno, c + k);
                EXPECT_EQ(b->text(), QString("CheckBox%1").arg(k + 1));
                EXPECT_EQ(b->geometry().x(), 190 + 53 * k);
                EXPECT_EQ(b->size(), QSize(17, 17));
            }
        }
        for (int r : {13 + 2 * p, 1 + 2 * p}) {
            EXPECT_TRUE(Radio(okno, r)->isChecked());
            EXPECT_EQ(Radio(okno, r)->text(), "IN");
            EXPECT_EQ(Radio(okno, r + 1)->text(), "OUT");
            EXPECT_EQ(Radio(okno, r)->geometry(), QRect(5, 1, 33, 17));
            EXPECT_EQ(Radio(okno, r + 1)->geometry(), QRect(44, 1, 41, 17));
        }
    }
    const struct {
        const char* jmeno;
        const char* text;
        QRect kde;
    } tlacitka[] = {
        {"Button4", "Přečíst konfiguraci", {16, 256, 129, 21}}, {"Button5", "Zapsat konfiguraci", {160, 256, 129, 21}},
        {"Button6", "Výchozí nastavení", {464, 256, 121, 21}},  {"Button2", "Nastavit směr", {16, 256, 105, 21}},
        {"Button7", "Zapsat DOUT", {176, 256, 105, 21}},
    };
    for (const auto& t : tlacitka) {
        EXPECT_EQ(Najdi<QPushButton>(okno, t.jmeno)->text(), t.text);
        EXPECT_EQ(Najdi<QPushButton>(okno, t.jmeno)->geometry(), t.kde);
    }
    QCheckBox* pullUp = Pole(okno, 97);
    EXPECT_EQ(pullUp->text(), "aktivace pull-up rezistorů");
    EXPECT_EQ(pullUp->geometry(), QRect(450, 2, 145, 17));
    EXPECT_TRUE(pullUp->isChecked());
    EXPECT_EQ(okno.StavDIO.Smer, 0x00);
}

// The opening read gives Smer and the outputs' values: output ports show their check
// boxes from TestDOUT and an empty value row; input ports hide them and show their
// lines from the next tick.
TEST_F(OknoGDV, OpeningAndRefreshDrawFromTheCard) {
    auto okno = OtevriKartu<TFormGDV5830S>(0);
    ASSERT_EQ(okno->Karta.Otevrena, 1);
    EXPECT_EQ(okno->StavDIO.Smer, 0x05);
    EXPECT_EQ(okno->StavDIO.PullUp, 0x00);
    EXPECT_TRUE(Radio(*okno, 2)->isChecked());  // port 0 OUT
    EXPECT_TRUE(Radio(*okno, 3)->isChecked());  // port 1 IN
    for (int k = 0; k < 8; ++k) {
        EXPECT_FALSE(Pole(*okno, kPoleTest[0] + k)->isHidden());
        EXPECT_EQ(Pole(*okno, kPoleTest[0] + k)->isChecked(), ((0x81 >> k) & 1) != 0);
        EXPECT_TRUE(Pole(*okno, kPoleTest[1] + k)->isHidden());
        EXPECT_EQ(Pole(*okno, kPoleTest[1] + k)->isChecked(), ((0x42 >> k) & 1) != 0);  // its latch
        EXPECT_EQ(Bunka(Mrizka(*okno, kBityTest[0]), k, 1), "");
    }
    Tikni(*okno);
    for (int p = 0; p < 6; ++p) {
        const bool vystup = (0x05 >> p) & 1;
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(Bunka(Mrizka(*okno, kBityTest[p]), k, 1), vystup ? "" : Bit(0x10 + p, k)) << p << "," << k;
    }
    // A tick reads the direction register before each of the six ports.
    const size_t pred = PristupyPortu().size();
    Tikni(*okno);
    const auto z = PristupyPortu();
    ASSERT_EQ(z.size() - pred, 12u);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_FALSE(z[pred + i].zapis);
        EXPECT_EQ(z[pred + i].offset, i % 2 == 0 ? 0x080u : 4u * (i / 2));
    }
}

// "Nastavit směr" writes the test tab's directions; "Zapsat DOUT" queues all six
// ports, hidden check boxes included, for the next tick.
TEST_F(OknoGDV, DirectionsAndQueuedOutputs) {
    auto okno = OtevriKartu<TFormGDV5830S>(0);
    Radio(*okno, 8)->setChecked(true);  // port 3 OUT
    Radio(*okno, 1)->setChecked(true);  // port 0 IN
    Klik(*okno, "Button2");
    EXPECT_EQ(okno->StavDIO.Smer, 0x0C);
    EXPECT_EQ(PosledniZapis(0x080), 0x0C);
    for (int k = 0; k < 8; ++k) {
        EXPECT_FALSE(Pole(*okno, kPoleTest[3] + k)->isHidden());
        EXPECT_EQ(Bunka(Mrizka(*okno, kBityTest[3]), k, 1), "");
        EXPECT_TRUE(Pole(*okno, kPoleTest[0] + k)->isHidden());
    }
    Pole(*okno, kPoleTest[1] + 7)->setChecked(true);  // hidden: port 1 is an input
    Pole(*okno, kPoleTest[3] + 0)->setChecked(true);
    const size_t zapisuPred = PocetZapisu(0x004);
    Klik(*okno, "Button7");
    EXPECT_EQ(Panel(*okno), kDataZapsana);
    EXPECT_EQ(PocetZapisu(0x004), zapisuPred);
    EXPECT_TRUE(okno->StavDIO.ZapsatDOUT);
    Tikni(*okno);
    EXPECT_FALSE(okno->StavDIO.ZapsatDOUT);
    std::vector<Pristup> zapisy;
    for (const auto& p : PristupyPortu())
        if (p.zapis && p.offset < 0x18) zapisy.push_back(p);
    ASSERT_GE(zapisy.size(), 6u);
    const uint8_t ocekavane[6] = {0x81, 0xC2, 0x3C, 0x01, 0x00, 0x00};
    for (int p = 0; p < 6; ++p) {
        const Pristup& z = zapisy[zapisy.size() - 6 + p];
        EXPECT_EQ(z.offset, 4u * p);
        EXPECT_EQ(z.hodnota, ocekavane[p]) << p;
    }
    Tikni(*okno);
    EXPECT_EQ(okno->StavDIO.Bity[3][0], 1);  // port 3 now drives and reads back 0x01
}

// "Přečíst konfiguraci" fills only the "Počáteční stav" controls; the test tab keeps
// the directions of the card. "Zapsat konfiguraci" writes that tab's controls.
TEST_F(OknoGDV, ConfigurationTabIsIndependentOfTheTestTab) {
    auto okno = OtevriKartu<TFormGDV5830S>(0);
    Radio(*okno, 12)->setChecked(true);  // test tab, port 5 OUT
    Klik(*okno, "Button2");
    Klik(*okno, "Button4");
    EXPECT_EQ(Panel(*okno), kKonfiguraceNactena);
    EXPECT_TRUE(Radio(*okno, 14)->isChecked());
    EXPECT_TRUE(Radio(*okno, 15)->isChecked());
    EXPECT_TRUE(Radio(*okno, 18)->isChecked());
    EXPECT_TRUE(Radio(*okno, 23)->isChecked());  // EEPROM: port 5 IN
    EXPECT_TRUE(Radio(*okno, 12)->isChecked());  // test tab: port 5 OUT
    EXPECT_FALSE(Pole(*okno, 97)->isChecked());
    for (int k = 0; k < 8; ++k) EXPECT_EQ(Pole(*okno, kPolePocatecni[2] + k)->isChecked(), ((0x3C >> k) & 1) != 0);

    Radio(*okno, 24)->setChecked(true);  // port 5 OUT
    Pole(*okno, kPolePocatecni[5] + 1)->setChecked(true);
    Pole(*okno, 97)->setChecked(true);
    Klik(*okno, "Button5");
    EXPECT_EQ(Panel(*okno), "Konfigurační paměť zapsána  (nové nastavení se projeví po restartu PC)");
    const uint16_t obraz[17] = {0x8900, 0x8081, 0x8901, 0x8042, 0x8902, 0x803C, 0x8903, 0x8000, 0x8904,
                                0x8000, 0x8905, 0x8002, 0x8920, 0x8025, 0x8921, 0x0080, 0x0000};
    for (uint32_t k = 0; k < 17; ++k) EXPECT_EQ(Slovo(0, 2 + k), obraz[k]) << k;
    Klik(*okno, "Button6");
    for (int p = 0; p < 6; ++p) {
        EXPECT_TRUE(Radio(*okno, 13 + 2 * p)->isChecked());
        for (int k = 0; k < 8; ++k) EXPECT_FALSE(Pole(*okno, kPolePocatecni[p] + k)->isChecked());
    }
    EXPECT_TRUE(Pole(*okno, 97)->isChecked());
}

// "Přečíst konfiguraci" and "Zapsat konfiguraci" run to their end before any other
// handler of the window: a "Zapsat konfiguraci" and a "Cancel" clicked while the read
// reports its progress, or a "Přečíst konfiguraci" and a "Cancel" while the write does,
// neither run inside it nor close the connection under it.
TEST_F(OknoGDV, Zone5ReadAndWriteLetNoOtherHandlerIn) {
    auto okno = OtevriKartu<TFormGDV5830S>(0);
    const char* uprostred = nullptr;  // the command clicked from inside the running one
    platform::NastavPumpu([&] {
        if (const char* t = std::exchange(uprostred, nullptr)) {
            Klik(*okno, t);
            Klik(*okno, "Button1");
        }
        QCoreApplication::processEvents();
    });
    const struct {
        const char* tlacitko;
        const char* uprostred;
        const char* vysledek;
    } pripady[] = {
        {"Button4", "Button5", kKonfiguraceNactena},
        {"Button5", "Button4", "Konfigurační paměť zapsána  (nové nastavení se projeví po restartu PC)"},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.tlacitko);
        // Editor values that a write slipped into the read would store: port 5 OUT,
        // DIO47 on, pull-ups on (Zone5 holds IN, 0 and off).
        Radio(*okno, 24)->setChecked(true);
        Pole(*okno, kPolePocatecni[5] + 7)->setChecked(true);
        Pole(*okno, 97)->setChecked(true);
        uprostred = p.uprostred;
        Klik(*okno, p.tlacitko);
        uprostred = nullptr;
        EXPECT_EQ(Panel(*okno), p.vysledek);
        EXPECT_TRUE(okno->isVisible());
        EXPECT_EQ(okno->Karta.Otevrena, 1);
    }
    // The read left Zone5 as it was; the write then stored the editor's values in full.
    const uint16_t obraz[17] = {0x8900, 0x8081, 0x8901, 0x8042, 0x8902, 0x803C, 0x8903, 0x8000, 0x8904,
                                0x8000, 0x8905, 0x8080, 0x8920, 0x8025, 0x8921, 0x0080, 0x0000};
    for (uint32_t k = 0; k < 17; ++k) EXPECT_EQ(Slovo(0, 2 + k), obraz[k]) << k;
    platform::NastavPumpu([] { QCoreApplication::processEvents(); });
}

// "Nastavit směr" says which ports it made outputs and which inputs. A direction button
// clicked but not yet set, an output box not yet queued and a "Počáteční stav" value
// not yet written are marked, until their button takes them; "Výchozí nastavení" says
// that only the editor changed.
TEST_F(OknoGDV, DirectionsAndDefaultsSayWhatHappenedAndUnwrittenValuesAreMarked) {
    auto okno = OtevriKartu<TFormGDV5830S>(0);
    const auto oznacen = [](QWidget* w) { return w->accessibleDescription() == kNezapsano; };
    // The card's directions 0x05: the test tab shows them, nothing is marked.
    for (int r = 1; r <= 12; ++r) EXPECT_FALSE(oznacen(Radio(*okno, r))) << r;
    Radio(*okno, 12)->setChecked(true);  // port 5 OUT, not set yet
    EXPECT_TRUE(oznacen(Radio(*okno, 12)));
    EXPECT_TRUE(oznacen(Radio(*okno, 11)));
    EXPECT_FALSE(oznacen(Radio(*okno, 2)));
    Klik(*okno, "Button2");
    EXPECT_EQ(Panel(*okno), "Směr portů nastaven – výstupy: 0, 2, 5; vstupy: 1, 3, 4");
    EXPECT_FALSE(oznacen(Radio(*okno, 12)));
    Pole(*okno, kPoleTest[5] + 3)->setChecked(true);
    EXPECT_TRUE(oznacen(Pole(*okno, kPoleTest[5] + 3)));
    Klik(*okno, "Button7");
    EXPECT_FALSE(oznacen(Pole(*okno, kPoleTest[5] + 3)));
    for (int r : {2, 6, 12}) Radio(*okno, r - 1)->setChecked(true);
    Klik(*okno, "Button2");
    EXPECT_EQ(Panel(*okno), "Směr portů nastaven – výstupy: žádné; vstupy: 0, 1, 2, 3, 4, 5");

    // "Počáteční stav": read, one box changed, the defaults, the write.
    Klik(*okno, "Button4");
    for (int k = 0; k < 8; ++k) EXPECT_FALSE(oznacen(Pole(*okno, kPolePocatecni[2] + k)));
    Pole(*okno, kPolePocatecni[4])->setChecked(true);
    EXPECT_TRUE(oznacen(Pole(*okno, kPolePocatecni[4])));
    Klik(*okno, "Button6");
    EXPECT_EQ(Panel(*okno), kVychoziVEditoru);
    EXPECT_FALSE(oznacen(Pole(*okno, kPolePocatecni[4])));  // back to what the card holds
    EXPECT_TRUE(oznacen(Pole(*okno, kPolePocatecni[2] + 2)));  // 0x3C on the card, cleared here
    EXPECT_TRUE(oznacen(Radio(*okno, 17)));  // port 2 IN here, OUT on the card
    EXPECT_TRUE(oznacen(Pole(*okno, 97)));  // pull-ups on here, off on the card
    EXPECT_FALSE(oznacen(Pole(*okno, kPolePocatecni[3])));
    Klik(*okno, "Button5");
    EXPECT_EQ(Panel(*okno), "Konfigurační paměť zapsána  (nové nastavení se projeví po restartu PC)");
    for (int c : {kPolePocatecni[2] + 2, 97}) EXPECT_FALSE(oznacen(Pole(*okno, c))) << c;
    EXPECT_FALSE(oznacen(Radio(*okno, 17)));
}

TEST_F(OknoGDV, DifferencesOfTheGDV5930S) {
    auto okno = OtevriKartu<TFormGDV5930S>(1);
    ASSERT_EQ(okno->Karta.Otevrena, 1);
    for (int r : {13, 1, 16, 4}) {
        EXPECT_TRUE(Radio(*okno, r)->isHidden()) << r;
        EXPECT_FALSE(Radio(*okno, r)->isEnabled()) << r;
    }
    EXPECT_TRUE(Radio(*okno, 14)->isChecked());
    EXPECT_TRUE(Radio(*okno, 15)->isChecked());
    for (int k = 0; k < 8; ++k) {
        EXPECT_TRUE(Pole(*okno, 57 + k)->isHidden());
        EXPECT_FALSE(Pole(*okno, 57 + k)->isEnabled());
    }
    // Card direction 0x05 as Zone5 set it: port 0 output, port 1 input, port 2 output.
    EXPECT_EQ(okno->StavDIO.Smer, 0x05);
    // "Nastavit směr" with every selectable port OUT: port 1 stays an input.
    for (int r : {6, 8, 10, 12}) Radio(*okno, r)->setChecked(true);
    Klik(*okno, "Button2");
    EXPECT_EQ(PosledniZapis(0x080), 0x3D);
    // A direction register holding 0x02 is sampled as 0x01: port 0 drawn as output,
    // port 1 as input, whatever Smer says.
    ZapisBajt(okno->Karta.BAR11, 0x080, 0x02);
    Tikni(*okno);
    EXPECT_EQ(okno->StavDIO.Smer, 0x01);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(Bunka(Mrizka(*okno, kBityTest[1]), k, 1), Bit(0x11, k));
        EXPECT_EQ(Bunka(Mrizka(*okno, kBityTest[0]), k, 1), "");
    }
    // Hidden port 1 power-up boxes go into the image as the reading left them
    // (0x42), and the defaults clear them; port 0 is always written as an output.
    Klik(*okno, "Button4");
    Klik(*okno, "Button5");
    EXPECT_EQ(Slovo(1, 2 + 3), 0x8042);
    EXPECT_EQ(Slovo(1, 2 + 13), 0x8005);
    Klik(*okno, "Button6");
    EXPECT_TRUE(Radio(*okno, 14)->isChecked());
    Klik(*okno, "Button5");
    EXPECT_EQ(Slovo(1, 2 + 3), 0x8000);
    EXPECT_EQ(Slovo(1, 2 + 13), 0x8001);
}

// GDV-5930S and a Zone5 without a direction entry: Smer 0 leaves port 0's only visible
// radio button unchecked; writing still stores port 0 as an output.
TEST_F(OknoGDV, GDV5930SZone5WithoutDirection) {
    auto okno = OtevriKartu<TFormGDV5930S>(3);
    Klik(*okno, "Button4");
    EXPECT_EQ(Panel(*okno), kKonfiguraceNactena);
    EXPECT_EQ(okno->StavDIO.Smer, 0x00);
    EXPECT_FALSE(Radio(*okno, 14)->isChecked());
    Klik(*okno, "Button5");
    EXPECT_EQ(Slovo(3, 2 + 13), 0x8001);
}

// A connection that could not be opened: every card button does nothing, "Výchozí
// nastavení" still resets the controls, the test grids keep their "0".
TEST_F(OknoGDV, ClosedConnection) {
    auto okno = std::make_unique<TFormGDV5830S>(nullptr);
    okno->Karta = karta;  // card 0, never opened
    okno->Karta.Otevrena = 0;
    const size_t pred = Zaznam().size();
    Radio(*okno, 24)->setChecked(true);
    Pole(*okno, 89)->setChecked(true);
    for (const char* b : {"Button4", "Button5", "Button2", "Button7"}) {
        Klik(*okno, b);
        EXPECT_EQ(Panel(*okno), "Ok") << b;
    }
    Tikni(*okno);
    EXPECT_EQ(Zaznam().size(), pred);
    EXPECT_FALSE(okno->StavDIO.ZapsatDOUT);
    EXPECT_EQ(Bunka(Mrizka(*okno, kBityTest[0]), 0, 1), "0");
    Klik(*okno, "Button6");
    EXPECT_TRUE(Radio(*okno, 23)->isChecked());
    EXPECT_FALSE(Pole(*okno, 89)->isChecked());
}

}  // namespace
