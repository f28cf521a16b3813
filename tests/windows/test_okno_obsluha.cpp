// What the technician meets in every card window beyond the layouts' texts: an
// accessible name on every control, mnemonics on the buttons, pasted values taken
// without their blanks, a refused value named with its allowed range in the history,
// and editor values that are not yet on the card marked as such.
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <map>
#include <set>

#include "access/U_Kx.h"
#include "tests/windows/OknoNaSimulatoru.h"
#include "windows/GDV_Okno.h"
#include "windows/LXR5120ST_Okno.h"
#include "windows/LXR5260ST_Okno.h"
#include "windows/MFX5380KNR_Okno.h"
#include "windows/MFX5380KP_Okno.h"
#include "windows/Mrizka.h"
#include "windows/NezapsaneHodnoty.h"
#include "windows/StavovyRadek.h"
#include "windows/Tlacitko.h"
#include "cisla/Vstupy.h"
#include "memory/Texty.h"
#include "windows/OknoKarty.h"

namespace {

// Every card window class, made without a card.
std::vector<std::pair<const char*, std::function<std::unique_ptr<OknoKarty>()>>> VsechnaOkna() {
    return {
        {"MFX5380KNR", [] { return std::make_unique<TFormMFX5380KNR>(nullptr); }},
        {"MFX5380KP", [] { return std::make_unique<TFormMFX5380KP>(nullptr); }},
        {"LXR5120ST", [] { return std::make_unique<TFormLXR5120ST>(nullptr); }},
        {"LXR5260ST", [] { return std::make_unique<TFormLXR5260ST>(nullptr); }},
        {"GDV5830S", [] { return std::make_unique<TFormGDV5830S>(nullptr); }},
        {"GDV5930S", [] { return std::make_unique<TFormGDV5930S>(nullptr); }},
    };
}

// The controls a user reaches: buttons, check and radio boxes, lists, edit boxes, grids,
// progress bars; not the parts Qt builds inside them (a grid's corner button, a tab bar's
// scroll arrows).
std::vector<QWidget*> Ovladaci(QWidget& okno) {
    std::vector<QWidget*> v;
    for (QWidget* w : okno.findChildren<QWidget*>()) {
        const bool prvek = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                           qobject_cast<QProgressBar*>(w);
        if (!prvek) continue;
        bool uvnitr = false;
        for (QWidget* r = w->parentWidget(); r != nullptr && r != &okno; r = r->parentWidget()) {
            uvnitr = uvnitr || qobject_cast<QAbstractItemView*>(r) || qobject_cast<QTabBar*>(r) ||
                     qobject_cast<QComboBox*>(r) || qobject_cast<QScrollBar*>(r);
        }
        if (!uvnitr && w->window() == &okno) v.push_back(w);
    }
    return v;
}

// What a screen reader says a control is: the name of the label that names it when
// there is one (how Linux readers name a drop-down list), its own name otherwise.
QString JmenoProCtecku(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    if (a == nullptr) return {};
    for (const auto& [popisek, vztah] : a->relations(QAccessible::Label)) {
        if (popisek != nullptr && !popisek->text(QAccessible::Name).isEmpty()) return popisek->text(QAccessible::Name);
    }
    return a->text(QAccessible::Name);
}

// Every control says what it is: a name that is not empty and not a numbered
// "CheckBoxN"; check boxes, radio buttons, lists, edit boxes and grids each by a name
// of their own within the window (the digital I/O bit boxes are "CheckBox1" ... "8" by
// their texts, eight times on each tab).
TEST(OknaObsluha, EveryControlHasAnAccessibleNameOfItsOwn) {
    const QRegularExpression cislovany("^CheckBox\\d+$");
    for (const auto& [nazev, vytvor] : VsechnaOkna()) {
        SCOPED_TRACE(nazev);
        auto okno = vytvor();
        std::map<QString, QString> jmena;
        for (QWidget* w : Ovladaci(*okno)) {
            const QString jmeno = JmenoProCtecku(w);
            EXPECT_FALSE(jmeno.trimmed().isEmpty()) << w->objectName().toStdString();
            EXPECT_FALSE(cislovany.match(jmeno).hasMatch()) << w->objectName().toStdString();
            if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w) || qobject_cast<QProgressBar*>(w)) {
                continue;  // buttons read as their texts ("Zapsat" on two tabs)
            }
            const auto [kde, nove] = jmena.emplace(jmeno, w->objectName());
            EXPECT_TRUE(nove) << jmeno.toStdString() << ": " << w->objectName().toStdString() << " and "
                              << kde->second.toStdString();
        }
        EXPECT_GT(jmena.size(), 20u);
    }
}

// The mnemonic letters of the buttons a page shows, the frame's own ("Cancel",
// "Historie") included, differ from each other; each letter is in its button's text,
// which keeps the layout's letters (no '&' in it).
TEST(OknaObsluha, MnemonicsDifferOnEveryPageAndKeepTheTexts) {
    for (const auto& [nazev, vytvor] : VsechnaOkna()) {
        SCOPED_TRACE(nazev);
        auto okno = vytvor();
        okno->show();
        auto* zalozky = okno->findChild<QTabWidget*>("PageControl1");
        for (int i = 0; i < zalozky->count(); ++i) {
            zalozky->setCurrentIndex(i);
            SCOPED_TRACE(zalozky->tabText(i).toStdString());
            std::map<QChar, QString> pismena;
            for (QAbstractButton* b : okno->findChildren<QAbstractButton*>()) {
                if (!b->isVisible() || qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) continue;
                QChar pismeno;
                if (auto* t = dynamic_cast<Tlacitko*>(b)) {
                    EXPECT_FALSE(t->text().contains('&')) << t->text().toStdString();
                    ASSERT_NE(t->Mnemonika(), 0) << t->text().toStdString();
                    pismeno = QChar(t->Mnemonika());
                    EXPECT_TRUE(t->text().toUpper().contains(pismeno)) << t->text().toStdString();
                    EXPECT_EQ(t->TextSMnemonikou().remove('&'), t->text());
                } else {
                    const QKeySequence m = QKeySequence::mnemonic(b->text());
                    if (m.isEmpty()) continue;
                    pismeno = QChar(m[0].key());
                }
                const auto [kde, nove] = pismena.emplace(pismeno, b->text());
                EXPECT_TRUE(nove) << "Alt+" << QString(pismeno).toStdString() << ": " << b->text().toStdString()
                                  << " and " << kde->second.toStdString();
            }
            EXPECT_GE(pismena.size(), 2u);  // at least "Cancel" and "Historie"
        }
        okno->close();
    }
}

// Cards of three families for the tests that type into a window.
class OknoObsluha : public OknoNaSimulatoru {
protected:
    std::string Konfigurace() const override {
        return R"({"cards": [{"model": 576, "bus": 2, "slot": 4}, {"model": 578, "bus": 2, "slot": 5},
                             {"model": 528, "bus": 3, "slot": 1}]})";
    }
    template <typename Okno>
    std::unique_ptr<Okno> OtevriKartu(int32_t index) {
        std::string z;
        EXPECT_TRUE(NactiUdajeKarty(index, karta.Knihovna, karta, z)) << z;
        return Otevri<Okno>();
    }
    static std::string Historie(QWidget& okno) {
        const auto& z = okno.findChild<StavovyRadek*>("StatusBar1")->Historie().Zaznamy();
        return z.empty() ? std::string() : z.back().Text;
    }
    static bool Oznacen(QWidget* w) { return w->accessibleDescription() == kNezapsano; }
};

// Alt and a letter press the button of the page shown, and nothing on another page.
TEST_F(OknoObsluha, AltAndTheMnemonicPressTheButtonOfThePageShown) {
    auto okno = OtevriKartu<TFormMFX5380KNR>(0);
    okno->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(okno.get()));
    QTest::keyClick(okno.get(), Qt::Key_Z, Qt::AltModifier);  // "Info": no "Zapsat" there
    QTest::qWait(300);
    EXPECT_EQ(Panel(*okno), "Ok");
    Najdi<QTabWidget>(*okno, "PageControl1")->setCurrentIndex(5);  // "Test - DOUT"
    QTest::keyClick(okno.get(), Qt::Key_Z, Qt::AltModifier);
    EXPECT_TRUE(CekejNa([&] { return Panel(*okno) == kDataZapsana; }));
    okno->close();
}

// Blanks before and after a pasted value do not count; a refused value leaves panel 0
// with "Chyba zadaných hodnot" and the history with the field, what was typed and the
// values the field takes.
TEST_F(OknoObsluha, PastedValuesAreTrimmedAndRefusedOnesNamedWithTheirRange) {
    auto mfx = OtevriKartu<TFormMFX5380KNR>(0);
    const struct {
        const char* pole;
        const char* text;
        const char* historie;  // nullptr: accepted
    } mfxPripady[] = {
        {"Edit2", " 1234 ", nullptr},
        {"Edit7", "\t77\n", nullptr},
        {"Edit2", "0", "Chyba zadaných hodnot – Rozsah čítání CNT0: „0“ (povoleno: celé číslo 1 až 4294967295)"},
        {"Edit3", "4294967296",
         "Chyba zadaných hodnot – Rozsah čítání CNT1: „4294967296“ (povoleno: celé číslo 1 až 4294967295)"},
        {"Edit7", " ", "Chyba zadaných hodnot – Přednastavení CNT1: nic nezadáno (povoleno: celé číslo 0 až 4294967295)"},
    };
    for (const auto& p : mfxPripady) {
        SCOPED_TRACE(std::string(p.pole) + " '" + p.text + "'");
        Najdi<QLineEdit>(*mfx, "Edit2")->setText("1234");
        Najdi<QLineEdit>(*mfx, "Edit3")->setText("1");
        Najdi<QLineEdit>(*mfx, "Edit7")->setText("0");
        Najdi<QLineEdit>(*mfx, p.pole)->setText(p.text);
        mfx->StavMF.CNT[0].Rozsah = 5;
        Najdi<QPushButton>(*mfx, "Button8")->click();
        if (p.historie == nullptr) {
            EXPECT_EQ(Panel(*mfx), kCitaceNastaveny);
            EXPECT_EQ(mfx->StavMF.CNT[0].Rozsah, 1234u);
        } else {
            EXPECT_EQ(Panel(*mfx), kChybaZadanychHodnot);
            EXPECT_EQ(Historie(*mfx), p.historie);
            EXPECT_EQ(mfx->StavMF.CNT[0].Rozsah, 5u);  // nothing stored
        }
    }
    EXPECT_EQ(mfx->StavMF.CNT[1].Prednastaveni, 77u);
    mfx->close();

    // MFX-5380KP: AOUT0 in ±5V, AOUT1 in 0÷10V once a refresh has read the jumpers.
    auto kp = OtevriKartu<TFormMFX5380KP>(1);
    Tikni(*kp);
    Najdi<QLineEdit>(*kp, "Edit4")->setText(" 2.5\t");
    Najdi<QLineEdit>(*kp, "Edit5")->setText("10 ");
    Najdi<QPushButton>(*kp, "Button7")->click();
    EXPECT_EQ(Panel(*kp), kDataZapsana);
    EXPECT_EQ(kp->StavMF.AOUT[0].Kod, 49152);
    EXPECT_EQ(kp->StavMF.AOUT[1].Kod, 65535);
    Najdi<QLineEdit>(*kp, "Edit5")->setText("10,5");
    Najdi<QPushButton>(*kp, "Button7")->click();
    EXPECT_EQ(Panel(*kp), kChybaZadanychHodnot);
    EXPECT_EQ(Historie(*kp), "Chyba zadaných hodnot – Hodnota AOUT1 [V]: „10,5“ (povoleno: číslo 0 až 10)");
    auto* g3 = Najdi<QTableWidget>(*kp, "StringGrid3");
    NastavBunku(g3, 1, 1, " 2,5 ");
    NastavBunku(g3, 2, 2, "-5,5");
    Najdi<QPushButton>(*kp, "Button5")->click();
    EXPECT_EQ(Panel(*kp), kChybaZadanychHodnot);
    EXPECT_EQ(Historie(*kp),
              "Chyba zadaných hodnot – AOUT1, Stav portu [V] (rozsah ±5V): „-5,5“ (povoleno: číslo -5 až 5)");
    NastavBunku(g3, 2, 2, "-5 ");
    Najdi<QPushButton>(*kp, "Button5")->click();
    EXPECT_EQ(Panel(*kp), kKonfiguraceZapsana);
    kp->close();

    auto lxr = OtevriKartu<TFormLXR5120ST>(2);
    Najdi<QLineEdit>(*lxr, "Edit4")->setText(" 16777215 ");
    Najdi<QLineEdit>(*lxr, "Edit5")->setText("16777216");
    Najdi<QPushButton>(*lxr, "Button8")->click();
    EXPECT_EQ(Panel(*lxr), kChybaZadanychHodnot);
    EXPECT_EQ(Historie(*lxr), "Chyba zadaných hodnot – Přednastavení CNT2: „16777216“ (povoleno: celé číslo 0 až 16777215)");
    Najdi<QLineEdit>(*lxr, "Edit5")->setText("16777215 ");
    Najdi<QPushButton>(*lxr, "Button8")->click();
    EXPECT_EQ(Panel(*lxr), kCitaceNastaveny);
    EXPECT_EQ(lxr->Stav.Citace[2].Nastaveni.Rozsah, 16777215u);
    EXPECT_EQ(lxr->Stav.Citace[2].Nastaveni.Prednastaveni, 16777215u);
    lxr->close();
}

// "Výchozí nastavení" says that only the editor changed; the controls whose value is not
// what the card was last given are marked until the write takes them, on the DOUT test
// too until "Zapsat".
TEST_F(OknoObsluha, DefaultsSayWhatHappenedAndUnwrittenValuesAreMarked) {
    auto okno = OtevriKartu<TFormMFX5380KP>(1);
    auto box = [&](int cislo) { return Najdi<QCheckBox>(*okno, ("CheckBox" + std::to_string(cislo)).c_str()); };
    auto* g3 = Najdi<QTableWidget>(*okno, "StringGrid3");
    for (int n = 2; n <= 17; ++n) EXPECT_FALSE(Oznacen(box(n))) << n;
    box(4)->setChecked(true);
    NastavBunku(g3, 2, 1, "2.5");
    EXPECT_TRUE(Oznacen(box(4)));
    EXPECT_EQ(g3->item(1, 2)->toolTip(), kNezapsano);
    Najdi<QPushButton>(*okno, "Button5")->click();
    ASSERT_EQ(Panel(*okno), kKonfiguraceZapsana);
    EXPECT_FALSE(Oznacen(box(4)));
    EXPECT_EQ(g3->item(1, 2)->toolTip(), "");
    NastavBunku(g3, 2, 1, "2,500");  // the same value written otherwise
    EXPECT_EQ(g3->item(1, 2)->toolTip(), "");

    Najdi<QPushButton>(*okno, "Button6")->click();
    EXPECT_EQ(Panel(*okno), kVychoziVEditoru);
    EXPECT_TRUE(Oznacen(box(4)));  // written checked, cleared by the defaults
    EXPECT_FALSE(Oznacen(box(5)));
    EXPECT_EQ(g3->item(1, 2)->toolTip(), kNezapsano);
    EXPECT_EQ(g3->item(1, 1)->toolTip(), "");
    Najdi<QPushButton>(*okno, "Button4")->click();  // the card's values back in the editor
    EXPECT_FALSE(Oznacen(box(4)));
    EXPECT_TRUE(box(4)->isChecked());

    // The DOUT test: a box clicked is marked until "Zapsat" queues it.
    box(12)->setChecked(!box(12)->isChecked());
    EXPECT_TRUE(Oznacen(box(12)));
    EXPECT_FALSE(Oznacen(box(4)));
    Najdi<QPushButton>(*okno, "Button9")->click();
    EXPECT_FALSE(Oznacen(box(12)));
    okno->close();
}

}  // namespace
