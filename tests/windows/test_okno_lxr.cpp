// The counter-card windows (LXR-5120, LXR-5260) driven through their real widgets on the
// in-process simulator. What the card answers is set per test where it matters (the
// recorder hands the program chosen bytes), so the windows are checked against the
// register bytes they write and the reads they show.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <ostream>
#include <type_traits>

#include "tests/windows/OknoNaSimulatoru.h"
#include "windows/LXR5120ST_Okno.h"
#include "windows/LXR5260ST_Okno.h"
#include "windows/Mrizka.h"
#include "cisla/Vstupy.h"
#include "windows/OknoKarty.h"

// Accesses compare by direction and offset, writes by their byte too (what a read
// returned is the card's business).
static bool operator==(const Pristup& a, const Pristup& b) {
    // The directions are compared first, so the byte test needs to look at one side alone. The
    // zero that R() puts in an expected read therefore matches whatever byte the card returned.
    return a.zapis == b.zapis && a.offset == b.offset && (!a.zapis || a.hodnota == b.hodnota);
}
// Both operators stay outside the unnamed namespace. std::vector's comparison and googletest's
// printing find them by argument-dependent lookup in the namespace of Pristup, which would not
// look inside an unnamed one.
static std::ostream& operator<<(std::ostream& os, const Pristup& p) {
    // The byte goes through int because a stream prints a uint8_t as a character. Output is
    // hexadecimal without a prefix, so W(0x004, 0x08) prints as "W 4=8". std::dec sets the stream
    // back for whatever googletest prints next.
    return os << (p.zapis ? "W " : "R ") << std::hex << p.offset << "=" << int{p.hodnota} << std::dec;
}

namespace {

// The interrupt test's registers: its thread writes them on its own, between the
// window's accesses.
bool RegistrIRQ(uint32_t offset) { return offset == 0x180 || offset == 0x184 || offset == 0x18C || offset == 0x3F0; }

// The window's own accesses from record index `od` on, the interrupt test's left out.
std::vector<Pristup> PristupyOkna(const std::vector<Pristup>& z, size_t od) {
    // The order of the record is kept, so tests can compare whole sequences. Callers take `od`
    // from Zaznam().size() just before an action; with nothing recorded since, the result is
    // empty. An access by the window itself to one of the interrupt registers is dropped too, so
    // this list can't be used to check those.
    std::vector<Pristup> v;
    for (size_t i = od; i < z.size(); ++i) {
        if (!RegistrIRQ(z[i].offset)) v.push_back(z[i]);
    }
    return v;
}

// Short forms for the expected sequences: a write carries the byte it must have, a read just its
// offset.
Pristup W(uint32_t offset, uint8_t hodnota) { return {true, offset, hodnota}; }
Pristup R(uint32_t offset) { return {false, offset, 0}; }

// Any window type other than TFormLXR5120ST gets 532, so a third type added to Okna needs its own
// branch here.
template <typename Okno>
constexpr int kModel = std::is_same_v<Okno, TFormLXR5120ST> ? 528 : 532;

// Shared fixture of the two windows. The tests below reach inherited members through `this->`
// because the base class depends on the template parameter, and template members such as Otevri
// and Najdi need the `template` keyword as well.
template <typename Okno>
class OknaLXR : public OknoNaSimulatoru {
protected:
    std::string Konfigurace() const override {
        // The raw strings are cut around the model number; for the LXR-5120 the result is
        // {"cards": [{"model": 528, "bus": 2, "slot": 4}]}.
        return R"({"cards": [{"model": )" + std::to_string(kModel<Okno>) + R"(, "bus": 2, "slot": 4}]})";
    }
};
using Okna = ::testing::Types<TFormLXR5120ST, TFormLXR5260ST>;
TYPED_TEST_SUITE(OknaLXR, Okna);

TYPED_TEST(OknaLXR, TabsAndTheSharedInputOutputTabs) {
    auto okno = this->template Otevri<TypeParam>();
    constexpr bool lxr5120 = std::is_same_v<TypeParam, TFormLXR5120ST>;
    // Sizes, captions and object names are compared exactly, so a change in a form's layout has to
    // be matched here. The two windows differ in width and in the identifiers on the Info tab,
    // while the rest of this test is common to both.
    EXPECT_EQ(okno->size(), lxr5120 ? QSize(729, 341) : QSize(697, 341));
    auto* tabs = this->template Najdi<QTabWidget>(*okno, "PageControl1");
    QStringList nazvy, jmena;
    for (int i = 0; i < tabs->count(); ++i) {
        nazvy << tabs->tabText(i);
        jmena << tabs->widget(i)->objectName();
    }
    EXPECT_EQ(nazvy, QStringList({"Info", "Firmware FPGA", "Test - DIN", "Test - DOUT", "Test - CNT", "Test - IRQ"}));
    EXPECT_EQ(jmena, QStringList({"TabSheet1", "TabSheet2", "TabSheet6", "TabSheet7", "TabSheet8", "TabSheet9"}));
    // Bunka takes the column first and the row second, the reverse of QTableWidget::item.
    EXPECT_EQ(Bunka(this->template Najdi<QTableWidget>(*okno, "StringGrid1"), 1, 1),
              lxr5120 ? "0210 / 0211" : "0214 / 0215");
    const struct {
        const char* mrizka;
        const char* nazev;
    } mrizky[] = {{"StringGrid9", "DIN"}, {"StringGrid10", "DOUT"}, {"StringGrid4", "RTDOUT"}};
    // In these grids column 0 holds the row captions, so bit n stands in column n + 1: DIN0 in
    // column 1 and DIN7 in column 8.
    for (const auto& m : mrizky) {
        auto* g = this->template Najdi<QTableWidget>(*okno, m.mrizka);
        EXPECT_EQ(Bunka(g, 0, 1), "Stav");
        EXPECT_EQ(Bunka(g, 1, 0), QString(m.nazev) + "0");
        EXPECT_EQ(Bunka(g, 8, 0), QString(m.nazev) + "7");
        EXPECT_FALSE(g->isEnabled());
    }
    for (int n = 10; n <= 25; ++n) this->template Najdi<QCheckBox>(*okno, QString("CheckBox%1").arg(n).toLatin1());
    EXPECT_EQ(this->template Najdi<QPushButton>(*okno, "Button9")->text(), "Zapsat");
    EXPECT_EQ(this->template Najdi<QLabel>(*okno, "Label9")->text(), "Digitální vstupy");
    EXPECT_EQ(this->template Najdi<QLabel>(*okno, "Label10")->text(), "Digitální výstupy");
    EXPECT_EQ(this->template Najdi<QLabel>(*okno, "Label11")->text(), "Aktuální hodnoty čítačů");
    EXPECT_EQ(this->template Najdi<QPushButton>(*okno, "Button10")->text(), "Start");
    EXPECT_EQ(this->template Najdi<QPushButton>(*okno, "Button12")->text(), "Start");
    EXPECT_TRUE(this->template Najdi<QTimer>(*okno, "Timer1")->isActive());
    okno->close();
    EXPECT_EQ(okno->Karta.Otevrena, 0);
}

// The card's outputs as they stand load the DOUT boxes; RTDOUT starts cleared without a
// write; inputs show bit by bit; "Zapsat" writes DOUT then RTDOUT at the next refresh.
TYPED_TEST(OknaLXR, InputsAndOutputs) {
    // The answers must be in place before the window is shown, because showing it reads the
    // outputs into the boxes. 0x81 sets inputs 0 and 7, 0x05 sets outputs 0 and 2; other offsets
    // keep the byte they would have returned.
    this->NastavCteni([](uint32_t offset, uint8_t v) -> uint8_t {
        if (offset == 0x000) return 0x81;
        if (offset == 0x004) return 0x05;
        return v;
    });
    // The window is built by hand instead of through Otevri, so that a box can be ticked between
    // construction and show(). CheckBox25 ticked here and found clear afterwards proves that
    // opening clears RTDOUT, not merely that the boxes start out empty.
    auto okno = std::make_unique<TypeParam>(nullptr);
    okno->Karta = this->karta;
    this->template Najdi<QCheckBox>(*okno, "CheckBox25")->setChecked(true);
    okno->show();
    auto box = [&](int n) { return this->template Najdi<QCheckBox>(*okno, QString("CheckBox%1").arg(n).toLatin1()); };
    // CheckBox10 to CheckBox17 are DOUT0 to DOUT7, so 0x05 must tick boxes 10 and 12. CheckBox18
    // to CheckBox25 are RTDOUT0 to RTDOUT7 in the same way.
    for (int n = 10; n <= 17; ++n) EXPECT_EQ(box(n)->isChecked(), n == 10 || n == 12) << n;
    for (int n = 18; n <= 25; ++n) EXPECT_FALSE(box(n)->isChecked()) << n;
    EXPECT_EQ(okno->Stav.DOUT, 0x05);
    // The counts are unsigned, so a sum of zero means that neither output register was written
    // while the window opened.
    EXPECT_EQ(this->PocetZapisu(0x004) + this->PocetZapisu(0x3A0), 0u);

    this->Tikni(*okno);
    auto* din = this->template Najdi<QTableWidget>(*okno, "StringGrid9");
    for (int n = 0; n < 8; ++n) EXPECT_EQ(Bunka(din, n + 1, 1), n == 0 || n == 7 ? "1" : "0") << n;
    EXPECT_EQ(okno->Stav.DIN, 0x81);
    EXPECT_EQ(okno->Stav.DINBity[7], 1);
    EXPECT_EQ(okno->Stav.DINBity[6], 0);
    EXPECT_EQ(this->PocetZapisu(0x004) + this->PocetZapisu(0x3A0), 0u);  // nothing pending, nothing written

    // Clearing bits 0 and 2 of 0x05 and setting bit 3 gives 0x08 for DOUT; box 25 alone gives 0x80
    // for RTDOUT.
    box(10)->setChecked(false);
    box(12)->setChecked(false);
    box(13)->setChecked(true);  // DOUT3
    box(25)->setChecked(true);  // RTDOUT7
    this->template Najdi<QPushButton>(*okno, "Button9")->click();
    EXPECT_EQ(this->Panel(*okno), kDataZapsana);
    // The click has stored the bytes and reported them as written, but the register write itself
    // is left to the refresh.
    EXPECT_EQ(this->PocetZapisu(0x004), 0u);
    const size_t od = this->Zaznam().size();
    // Two refreshes, so that a request not cleared after the first one would show up as a second
    // pair of writes.
    this->Tikni(*okno, 2);
    std::vector<Pristup> vystupy;
    // The whole record is searched, not just the part from `od`, so a stray output write at any
    // earlier moment would fail the comparison as well.
    for (const auto& p : this->Zaznam()) {
        if (p.zapis && (p.offset == 0x004 || p.offset == 0x3A0)) vystupy.push_back(p);
    }
    EXPECT_EQ(vystupy, (std::vector<Pristup>{W(0x004, 0x08), W(0x3A0, 0x80)}));
    const auto okna = PristupyOkna(this->Zaznam(), od);
    // Stops the test before the three indexed reads below could run past the end of the list.
    ASSERT_GE(okna.size(), 3u);
    EXPECT_EQ(okna[0], R(0x000));  // the inputs are read first, then the outputs written
    EXPECT_EQ(okna[1], W(0x004, 0x08));
    EXPECT_EQ(okna[2], W(0x3A0, 0x80));
    okno->close();
}

// The same windows on a card whose OX952_Open fails with code 7, which the status panel shows as
// 0x00000007.
template <typename Okno>
class OknaLXRBezSpojeni : public OknaLXR<Okno> {
protected:
    std::string Konfigurace() const override {
        return R"({"cards": [{"model": )" + std::to_string(kModel<Okno>) +
               R"(}], "faults": [{"function": "OX952_Open", "return": 7}]})";
    }
};
TYPED_TEST_SUITE(OknaLXRBezSpojeni, Okna);

TYPED_TEST(OknaLXRBezSpojeni, ButtonsDoNothingWithoutAConnection) {
    auto okno = this->template Otevri<TypeParam>();
    const QString chyba = "Chyba volání funkce OX952_Open (návratový kód=0x00000007)";
    EXPECT_EQ(this->Panel(*okno), chyba);
    // With DOUT0 ticked, a "Zapsat" that got through would leave ZapsatVystupy set or a write in
    // the record.
    this->template Najdi<QCheckBox>(*okno, "CheckBox10")->setChecked(true);
    // Button8 is "Nastavit" on the LXR-5120 and "Nulovat" on the LXR-5260. None of these buttons
    // may replace the opening error in the panel, or the user would lose the reason why nothing
    // works.
    for (const char* b : {"Button9", "Button8", "Button10", "Button2", "Button3"}) {
        this->template Najdi<QPushButton>(*okno, b)->click();
    }
    this->Tikni(*okno);
    EXPECT_EQ(this->Panel(*okno), chyba);
    EXPECT_EQ(this->template Najdi<QPushButton>(*okno, "Button10")->text(), "Start");
    EXPECT_FALSE(okno->Stav.CitaceBezi);
    EXPECT_FALSE(okno->Stav.ZapsatVystupy);
    EXPECT_FALSE(this->template Najdi<QTimer>(*okno, "Timer1")->isActive());
    okno->close();
    // Checked after close(), so that closing is also shown to touch no register.
    EXPECT_TRUE(this->Zaznam().empty());
}

// ---------------------------------------------------------------------------------
// LXR-5120

class OknoLXR5120 : public OknaLXR<TFormLXR5120ST> {
protected:
    // This name hides the template Otevri of the base class, hence the qualified call; in return
    // the tests can write plain Otevri().
    std::unique_ptr<TFormLXR5120ST> Otevri() { return OknoNaSimulatoru::Otevri<TFormLXR5120ST>(); }
    // What one counter's set-up writes: mode, range and preset low byte first, its
    // load command.
    static std::vector<Pristup> NastaveniCitace(int n, uint8_t rezim, uint32_t rozsah, uint32_t predvolba) {
        // Counter n has a block of 0x80 from 0x200 on: CNT0 at 0x200, CNT1 at 0x280, CNT2 at
        // 0x300. The preset bytes lie at +0x00, +0x04 and +0x08, the range bytes at +0x10, +0x14
        // and +0x18, the mode at +0x70.
        const uint32_t b = 0x200 + 0x80 * static_cast<uint32_t>(n);
        std::vector<Pristup> v{W(b + 0x70, rezim)};
        // Three bytes carry the 24-bit value; a range of 1000 (0x0003E8) goes out as 0xE8, 0x03,
        // 0x00.
        for (int i = 0; i < 3; ++i) v.push_back(W(b + 0x10 + 4 * i, static_cast<uint8_t>(rozsah >> (8 * i))));
        for (int i = 0; i < 3; ++i) v.push_back(W(b + 4 * i, static_cast<uint8_t>(predvolba >> (8 * i))));
        // The load command comes after the preset bytes and has one bit per counter: 0x10, 0x20
        // and 0x40 for CNT0, CNT1 and CNT2.
        v.push_back(W(0x384, static_cast<uint8_t>(0x10 << n)));
        return v;
    }
};

TEST_F(OknoLXR5120, CounterTabLayout) {
    auto okno = Otevri();
    auto* g7 = Najdi<QTableWidget>(*okno, "StringGrid7");
    ASSERT_EQ(g7->columnCount(), 4);
    ASSERT_EQ(g7->rowCount(), 6);
    EXPECT_EQ((std::vector<int>{g7->columnWidth(0), g7->columnWidth(1), g7->columnWidth(2), g7->columnWidth(3)}),
              (std::vector<int>{84, 108, 108, 108}));
    EXPECT_EQ((std::vector<int>{g7->rowHeight(0), g7->rowHeight(1), g7->rowHeight(3), g7->rowHeight(4)}),
              (std::vector<int>{17, 21, 21, 17}));
    EXPECT_EQ(Bunka(g7, 3, 0), "CNT2");
    EXPECT_EQ(Bunka(g7, 0, 3), "Nulovací puls");
    EXPECT_EQ(Bunka(g7, 0, 5), "Přednastavení");
    auto* g6 = Najdi<QTableWidget>(*okno, "StringGrid6");
    EXPECT_EQ((std::vector<int>{g6->columnWidth(0), g6->columnWidth(1), g6->columnWidth(2), g6->columnWidth(3)}),
              (std::vector<int>{82, 60, 61, 60}));
    EXPECT_EQ(Bunka(g6, 0, 5), "Chyba");
    EXPECT_EQ(Bunka(g6, 3, 1), "0");
    // Edit2, Edit3 and Edit4 are the ranges of CNT0 to CNT2, by default the largest 24-bit number.
    // The presets are Edit6, Edit7 and Edit5 in that order, so Edit5 belongs to CNT2.
    for (const char* e : {"Edit2", "Edit3", "Edit4"}) EXPECT_EQ(Najdi<QLineEdit>(*okno, e)->text(), "16777215");
    for (const char* e : {"Edit6", "Edit7", "Edit5"}) EXPECT_EQ(Najdi<QLineEdit>(*okno, e)->text(), "0");
    EXPECT_EQ(Najdi<QComboBox>(*okno, "ComboBox1")->count(), 6);
    EXPECT_EQ(Najdi<QComboBox>(*okno, "ComboBox1")->itemText(4), "count / dir");
    EXPECT_EQ(Najdi<QComboBox>(*okno, "ComboBox2")->itemText(1), "aktivován");
    EXPECT_EQ(Najdi<QComboBox>(*okno, "ComboBox3")->itemText(2), "aktivní H");
    EXPECT_EQ(Najdi<QPushButton>(*okno, "Button8")->text(), "Nastavit");
    EXPECT_EQ(Najdi<QLabel>(*okno, "Label7")->text(), "Nastavení čítačů");
    okno->close();
}

// Ranges and presets of 24 bits, a range of at least 1; every other text refused
// with nothing stored.
TEST_F(OknoLXR5120, CounterSettingsAreCheckedBeforeAnythingIsStored) {
    auto okno = Otevri();
    // Range and preset are checked separately, not against each other: a preset of 16777215 passes
    // with a range of 1000. The last two texts are 2^32 + 1 and 2^32, which would turn into the
    // acceptable 1 and 0 if they were cut to 32 bits before the check.
    const struct {
        const char* edit;
        const char* text;
        bool prijato;
    } pripady[] = {
        {"Edit2", "16777215", true}, {"Edit6", "16777215", true},  {"Edit2", "16777216", false},
        {"Edit3", "16777216", false}, {"Edit4", "16777216", false}, {"Edit6", "16777216", false},
        {"Edit7", "16777216", false}, {"Edit5", "16777216", false}, {"Edit2", "0", false},
        {"Edit4", "0", false},        {"Edit6", "0", true},         {"Edit2", "1", true},
        {"Edit2", "-1", false},       {"Edit5", "-1", false},       {"Edit2", "12x", false},
        {"Edit3", "", false},         {"Edit7", "", false},         {"Edit2", "4294967297", false},
        {"Edit6", "4294967296", false},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(std::string(p.edit) + " = " + p.text);
        // All six fields get valid texts first, so the outcome of a case depends on the one field
        // it changes.
        for (const char* e : {"Edit2", "Edit3", "Edit4"}) Najdi<QLineEdit>(*okno, e)->setText("1000");
        for (const char* e : {"Edit6", "Edit7", "Edit5"}) Najdi<QLineEdit>(*okno, e)->setText("5");
        Najdi<QLineEdit>(*okno, p.edit)->setText(p.text);
        // 77 differs from the 1000 and 5 in the fields, so any value stored by a refused click
        // would be noticed.
        for (auto& c : okno->Stav.Citace) c.Nastaveni.Rozsah = c.Nastaveni.Prednastaveni = 77;
        Najdi<QPushButton>(*okno, "Button8")->click();
        EXPECT_EQ(Panel(*okno), p.prijato ? kCitaceNastaveny : kChybaZadanychHodnot);
        // All three counters are looked at, whichever field was wrong: a bad Edit4 must also keep
        // the valid settings of CNT0 and CNT1 from being stored.
        for (size_t c = 0; c < 3; ++c) {
            const auto& n = okno->Stav.Citace[c].Nastaveni;
            if (!p.prijato) {
                EXPECT_EQ(n.Rozsah, 77u);
                EXPECT_EQ(n.Prednastaveni, 77u);
            }
        }
        if (p.prijato) {
            const uint32_t cislo = QString(p.text).toUInt();
            // The accepted cases use Edit2 or Edit6, both of CNT0, and this flag tells them apart.
            // An accepted case for another field would need its own expectations.
            const bool rozsah = std::string(p.edit) == "Edit2";
            EXPECT_EQ(okno->Stav.Citace[0].Nastaveni.Rozsah, rozsah ? cislo : 1000u);
            EXPECT_EQ(okno->Stav.Citace[0].Nastaveni.Prednastaveni, rozsah ? 5u : cislo);
            EXPECT_EQ(okno->Stav.Citace[2].Nastaveni.Rozsah, 1000u);
        }
    }
    okno->close();
}

// "Start" before any "Nastavit" sets all three counters up with the defaults; with
// settings, the bytes of the chosen mode, range, preset and reset input go out.
TEST_F(OknoLXR5120, StartWritesTheSettingsAndStopEnablesThemAgain) {
    auto okno = Otevri();
    auto* nastavit = Najdi<QPushButton>(*okno, "Button8");
    auto* start = Najdi<QPushButton>(*okno, "Button10");
    size_t od = Zaznam().size();
    start->click();
    // Counting is switched off and the command register cleared before any set-up. Then come eight
    // writes per counter, and the enabling write last, so no counter runs with half of its
    // settings: 27 writes in all.
    std::vector<Pristup> ocekavane{W(0x380, 0x00), W(0x384, 0x00)};
    for (int n = 0; n < 3; ++n) {
        const auto c = NastaveniCitace(n, 0x08, 0xFFFFFF, 0);
        ocekavane.insert(ocekavane.end(), c.begin(), c.end());
    }
    ocekavane.push_back(W(0x380, 0x07));
    EXPECT_EQ(PristupyOkna(Zaznam(), od), ocekavane);
    EXPECT_EQ(start->text(), "Stop");
    EXPECT_FALSE(nastavit->isEnabled());
    EXPECT_TRUE(okno->Stav.CitaceBezi);
    EXPECT_EQ(Panel(*okno), "Ok");

    // Stopping is a single write of zero to 0x380; the settings in the card are left as they are.
    od = Zaznam().size();
    start->click();
    EXPECT_EQ(PristupyOkna(Zaznam(), od), (std::vector<Pristup>{W(0x380, 0x00)}));
    EXPECT_EQ(start->text(), "Start");
    EXPECT_TRUE(nastavit->isEnabled());
    EXPECT_FALSE(okno->Stav.CitaceBezi);

    // CNT2: count / dir, filter on, reset input active high, preset 258.
    Najdi<QComboBox>(*okno, "ComboBox1")->setCurrentIndex(4);
    Najdi<QComboBox>(*okno, "ComboBox2")->setCurrentIndex(1);
    Najdi<QComboBox>(*okno, "ComboBox3")->setCurrentIndex(2);
    Najdi<QLineEdit>(*okno, "Edit5")->setText("258");
    Najdi<QLineEdit>(*okno, "Edit3")->setText("1000");
    // `od` still dates from before the "Stop" click, so the one access counted is that write.
    EXPECT_EQ(PristupyOkna(Zaznam(), od).size(), 1u);  // changing the boxes touches nothing
    nastavit->click();
    EXPECT_EQ(Panel(*okno), kCitaceNastaveny);
    // One list entry, "aktivní H", sets both the enabling of the reset input and its polarity.
    EXPECT_TRUE(okno->Stav.Citace[2].Nastaveni.NulovaniR);
    EXPECT_EQ(okno->Stav.Citace[2].Nastaveni.PolaritaR, 1);
    od = Zaznam().size();
    start->click();
    ocekavane = {W(0x380, 0x00), W(0x384, 0x00)};
    for (const auto& c : {NastaveniCitace(0, 0x08, 0xFFFFFF, 0), NastaveniCitace(1, 0x08, 1000, 0),
                          NastaveniCitace(2, 0x5B, 0xFFFFFF, 258)}) {
        ocekavane.insert(ocekavane.end(), c.begin(), c.end());
    }
    // The start byte is the earlier 0x07 with 0x40 added, which comes from the new settings of
    // CNT2.
    ocekavane.push_back(W(0x380, 0x47));
    EXPECT_EQ(PristupyOkna(Zaznam(), od), ocekavane);
    okno->close();
}

// While counting runs each refresh captures and shows the values and status bits it
// reads; after "Stop" refreshes leave the counters alone and the values stay.
TEST_F(OknoLXR5120, RefreshShowsTheCountersOnlyWhileTheyRun) {
    // The value bytes of CNT1 join low byte first: 0x01 + 0x02 * 256 + 0x80 * 65536 = 8389121. In
    // the status byte bits 0 to 3 are A, B, R and the error, shown in rows 2 to 5, so 0x0A gives
    // 0, 1, 0, 1.
    NastavCteni([](uint32_t offset, uint8_t v) -> uint8_t {
        switch (offset) {
            case 0x280: return 0x01;  // CNT1 = 0x800201
            case 0x284: return 0x02;
            case 0x288: return 0x80;
            case 0x2F0: return 0x0A;  // CNT1 status: B and the error bit
            case 0x370: return 0x05;  // CNT2 status: A and R
            default: return v;
        }
    });
    auto okno = Otevri();
    auto* g6 = Najdi<QTableWidget>(*okno, "StringGrid6");
    Tikni(*okno);
    EXPECT_EQ(PocetZapisu(0x384), 0u);  // stopped: no capture
    Najdi<QPushButton>(*okno, "Button10")->click();
    const size_t od = Zaznam().size();
    Tikni(*okno);
    // The capture must come before the value reads, so that the three bytes of a counter belong to
    // one moment. 0x07 captures the three counters together, through the same register that takes
    // the load commands; the status bytes follow after all the values.
    std::vector<Pristup> ocekavane{R(0x000), W(0x384, 0x07)};
    for (uint32_t b : {0x200u, 0x280u, 0x300u}) {
        for (uint32_t i = 0; i < 3; ++i) ocekavane.push_back(R(b + 4 * i));
    }
    for (uint32_t b : {0x270u, 0x2F0u, 0x370u}) ocekavane.push_back(R(b));
    EXPECT_EQ(PristupyOkna(Zaznam(), od), ocekavane);
    const QStringList cnt1 = {Bunka(g6, 2, 1), Bunka(g6, 2, 2), Bunka(g6, 2, 3), Bunka(g6, 2, 4), Bunka(g6, 2, 5)};
    EXPECT_EQ(cnt1, QStringList({"8389121", "0", "1", "0", "1"}));
    EXPECT_EQ(Bunka(g6, 3, 2), "1");
    EXPECT_EQ(Bunka(g6, 3, 3), "0");
    EXPECT_EQ(Bunka(g6, 3, 4), "1");
    EXPECT_EQ(okno->Stav.Citace[1].Hodnota, 8389121u);
    EXPECT_EQ(okno->Stav.Citace[1].Stav, 0x0A);

    Najdi<QPushButton>(*okno, "Button10")->click();
    // "Start" has written to 0x384 too, so the count is compared with its own earlier state and
    // not with a fixed number.
    const size_t zachyceni = PocetZapisu(0x384);
    Tikni(*okno, 2);
    EXPECT_EQ(PocetZapisu(0x384), zachyceni);
    EXPECT_EQ(Bunka(g6, 2, 1), "8389121");
    okno->close();
}

// ---------------------------------------------------------------------------------
// LXR-5260

class OknoLXR5260 : public OknaLXR<TFormLXR5260ST> {
protected:
    std::unique_ptr<TFormLXR5260ST> Otevri() { return OknoNaSimulatoru::Otevri<TFormLXR5260ST>(); }

    // The card answers by its selector: CNT5 all ones, CNT9 = 0x80000001, CNT(n) = n
    // otherwise; of the inputs only CNT8's is set.
    void SetUp() override {
        OknaLXR<TFormLXR5260ST>::SetUp();
        NastavCteni([](uint32_t offset, uint8_t v) -> uint8_t {
            // Four value registers spaced by 4, 0x200 to 0x20C, serve whichever counter the last
            // write to 0x220 selected. Dividing the distance from 0x200 by 4 gives the byte
            // number, 0 being the lowest.
            if (offset < 0x200 || offset > 0x20C) return v;
            const int vyber = PosledniZapis(0x220);
            const int bajt = static_cast<int>(offset - 0x200) / 4;
            // Selector 0x80 stands for the input signals, eight per byte: bit 0 of byte 1 is input
            // 8.
            if (vyber == 0x80) return bajt == 1 ? 0x01 : 0x00;
            if (vyber == 5) return 0xFF;
            if (vyber == 9) return bajt == 0 ? 0x01 : bajt == 3 ? 0x80 : 0x00;
            return bajt == 0 ? static_cast<uint8_t>(vyber) : 0;
        });
    }
    // The 24 counters are spread over three grids of eight, and the grid names don't follow the
    // counter order. CNT9 is in StringGrid2, column 2; CNT23 in StringGrid3, column 8. Row 1 holds
    // the value, row 2 the input signal.
    static QString Hodnota(QWidget& okno, int n) {
        const char* jmena[] = {"StringGrid6", "StringGrid2", "StringGrid3"};
        return Bunka(Najdi<QTableWidget>(okno, jmena[n / 8]), n % 8 + 1, 1);
    }
    static QString Vstup(QWidget& okno, int n) {
        const char* jmena[] = {"StringGrid6", "StringGrid2", "StringGrid3"};
        return Bunka(Najdi<QTableWidget>(okno, jmena[n / 8]), n % 8 + 1, 2);
    }
};

TEST_F(OknoLXR5260, CounterTabLayout) {
    auto okno = Otevri();
    const struct {
        const char* jmeno;
        int prvni;
        int sirkaNulteho;
    } mrizky[] = {{"StringGrid6", 0, 79}, {"StringGrid2", 8, 80}, {"StringGrid3", 16, 80}};
    for (const auto& m : mrizky) {
        auto* g = Najdi<QTableWidget>(*okno, m.jmeno);
        ASSERT_EQ(g->columnCount(), 9);
        ASSERT_EQ(g->rowCount(), 3);
        EXPECT_EQ(g->columnWidth(0), m.sirkaNulteho);
        EXPECT_EQ(g->columnWidth(8), 73);
        EXPECT_EQ(Bunka(g, 1, 0), QString("CNT%1").arg(m.prvni));
        EXPECT_EQ(Bunka(g, 8, 0), QString("CNT%1").arg(m.prvni + 7));
        EXPECT_EQ(Bunka(g, 0, 1), "Hodnota");
        EXPECT_EQ(Bunka(g, 0, 2), "Vstupní signál");
        EXPECT_EQ(Bunka(g, 4, 1), "0");
        EXPECT_EQ(Bunka(g, 4, 2), "0");
    }
    EXPECT_EQ(Najdi<QPushButton>(*okno, "Button8")->text(), "Nulovat");
    okno->close();
}

// One refresh while counting: the inputs, then 24 selector writes each followed by the
// four value bytes, then the input selector and its three bytes, nothing between.
TEST_F(OknoLXR5260, RefreshReadsAll24CountersAndTheirInputs) {
    auto okno = Otevri();
    size_t od = Zaznam().size();
    Najdi<QPushButton>(*okno, "Button10")->click();
    // Starting writes one bit per counter, three bytes for 24 counters. The offsets are the ones
    // the values are read from, so here the direction decides what an access means.
    EXPECT_EQ(PristupyOkna(Zaznam(), od), (std::vector<Pristup>{W(0x200, 0xFF), W(0x204, 0xFF), W(0x208, 0xFF)}));
    od = Zaznam().size();
    Tikni(*okno);
    std::vector<Pristup> ocekavane{R(0x000)};
    // The selector has to precede the four reads of its counter, since the same offsets return a
    // different counter after each selection.
    for (int n = 0; n < 24; ++n) {
        ocekavane.push_back(W(0x220, static_cast<uint8_t>(n)));
        for (uint32_t i = 0; i < 4; ++i) ocekavane.push_back(R(0x200 + 4 * i));
    }
    ocekavane.push_back(W(0x220, 0x80));
    for (uint32_t i = 0; i < 3; ++i) ocekavane.push_back(R(0x200 + 4 * i));
    EXPECT_EQ(PristupyOkna(Zaznam(), od), ocekavane);
    // All ones must appear as an unsigned number; a signed conversion on the way would show -1.
    // CNT9 with its top bit set checks the same for the stored state.
    EXPECT_EQ(Hodnota(*okno, 5), "4294967295");
    EXPECT_EQ(Hodnota(*okno, 9), "2147483649");
    EXPECT_EQ(Hodnota(*okno, 23), "23");
    EXPECT_EQ(okno->Stav.Citace[9].Hodnota, 2147483649u);
    for (int n = 0; n < 24; ++n) EXPECT_EQ(Vstup(*okno, n), n == 8 ? "1" : "0") << n;

    // "Stop" keeps the last values; refreshes no longer read the counters.
    Najdi<QPushButton>(*okno, "Button10")->click();
    EXPECT_EQ(Najdi<QPushButton>(*okno, "Button10")->text(), "Start");
    const size_t vyberu = PocetZapisu(0x220);
    Tikni(*okno, 2);
    EXPECT_EQ(PocetZapisu(0x220), vyberu);
    EXPECT_EQ(Hodnota(*okno, 5), "4294967295");
    okno->close();
}

// "Nulovat" resets the card's counters and shows zeros at once, whether counting runs
// or not; it starts nothing and stops nothing.
TEST_F(OknoLXR5260, NulovatWhileStoppedAndWhileRunning) {
    // Each pass opens a new window in the same test, and `od` is taken again so that the record of
    // the first pass doesn't count in the second.
    for (const bool bezi : {false, true}) {
        SCOPED_TRACE(bezi ? "running" : "stopped");
        auto okno = Otevri();
        auto* start = Najdi<QPushButton>(*okno, "Button10");
        auto* nulovat = Najdi<QPushButton>(*okno, "Button8");
        start->click();
        Tikni(*okno);
        if (!bezi) start->click();
        // Without a value on display beforehand, the zeros checked below would prove nothing.
        ASSERT_EQ(Hodnota(*okno, 5), "4294967295");
        const size_t od = Zaznam().size();
        EXPECT_TRUE(nulovat->isEnabled());
        nulovat->click();
        // Exactly the three reset writes, with none to the start registers, so counting goes on or
        // stays stopped as before.
        EXPECT_EQ(PristupyOkna(Zaznam(), od), (std::vector<Pristup>{W(0x210, 0xFF), W(0x214, 0xFF), W(0x218, 0xFF)}));
        EXPECT_EQ(Panel(*okno), "Čítače vynulovány");
        // No refresh has run since the click, and the test's card would still answer all ones for
        // CNT5. The zeros must therefore come from the window clearing its own state and grids,
        // not from reading the card.
        for (int n = 0; n < 24; ++n) {
            EXPECT_EQ(Hodnota(*okno, n), "0") << n;
            EXPECT_EQ(Vstup(*okno, n), "0") << n;
            EXPECT_EQ(okno->Stav.Citace[static_cast<size_t>(n)].Hodnota, 0u);
        }
        EXPECT_EQ(start->text(), bezi ? "Stop" : "Start");
        EXPECT_EQ(okno->Stav.CitaceBezi, bezi);
        EXPECT_TRUE(nulovat->isEnabled());
        Tikni(*okno);
        // Running, the next refresh shows what the card counted since; stopped, the
        // zeros stay.
        EXPECT_EQ(Hodnota(*okno, 5), bezi ? "4294967295" : "0");
        EXPECT_EQ(Vstup(*okno, 8), bezi ? "1" : "0");
        okno->close();
    }
}

}  // namespace
