#include "windows/LXR5120ST_Okno.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "memory/FirmwareFPGA.h"
#include "drivers/VzorkovaniKarty.h"
#include "platform/Cas.h"
#include "windows/BunkaRychlosti.h"
#include "windows/Mrizka.h"
#include "windows/Tlacitko.h"
#include "windows/Vstupy.h"

namespace {

constexpr RodinaLXR kRodina{{ZALOHA_ZNAKU_LXR, &U_LXR5120ST::IdentifikaceKarty, &U_LXR5120ST::InfoKarty},
                            &U_LXR5120ST::SpustIRQ,
                            &U_LXR5120ST::ZastavIRQ};

// The largest range and preset the 24-bit counters take.
constexpr uint32_t kMax24 = 0xFFFFFF;

}  // namespace

TFormLXR5120ST::TFormLXR5120ST(QWidget* vlastnik)
    : OknoLXR(vlastnik, 729, 485, kRodina, StavVstupuVystupuLXR::Z(Stav)), Stav(U_LXR5120ST::VychoziStav()) {
    setObjectName("FormLXR5120ST");
    PovolZaznam(U_LXR5120ST::SloupceZaznamu());

    QWidget* cnt = PridejZalozku("TabSheet8", "Test - CNT");
    Label7 = VytvorPopisek(cnt, "Label7", "Nastavení čítačů", 8, 6);
    Label11 = VytvorPopisek(cnt, "Label11", "Aktuální hodnoty čítačů", 432, 6);

    StringGrid7 = VytvorMrizku(cnt, "StringGrid7", MrizkaKarty(4, 6), {84, 108, 108, 108});
    for (int r = 1; r <= 3; ++r) StringGrid7->setRowHeight(r, 21);
    StringGrid7->setGeometry(8, 24, 84 + 3 * 108 + 4, 17 + 3 * 21 + 2 * 17 + 4);
    StringGrid7->setEnabled(false);
    StringGrid7->setStyleSheet(StringGrid7->styleSheet() + " QTableWidget { background-color: white; }");
    StringGrid7->setAccessibleName("Nastavení čítačů");
    const char* radky7[] = {"Režim čítače", "Filtr", "Nulovací puls", "Rozsah čítání", "Přednastavení"};
    for (int r = 1; r <= 5; ++r) NastavBunku(StringGrid7, 0, r, radky7[r - 1]);
    const int cislaRezimu[] = {9, 10, 1}, cislaFiltru[] = {11, 12, 2}, cislaResetu[] = {13, 14, 3};
    const char* jmenaRozsahu[] = {"Edit2", "Edit3", "Edit4"};
    const char* jmenaPredvoleb[] = {"Edit6", "Edit7", "Edit5"};
    for (int c = 0; c < LXR5120_POCET_CITACU; ++c) {
        const auto i = static_cast<size_t>(c);
        NastavBunku(StringGrid7, c + 1, 0, QString("CNT%1").arg(c));
        ComboBoxRezim[i] = Seznam(cnt, cislaRezimu[i],
                                  {"kvadraturní X1", "kvadraturní X2", "kvadraturní X4", "up / down", "count / dir",
                                   "count / gate"},
                                  NadBunkou(StringGrid7, c + 1, 1));
        ComboBoxFiltr[i] = Seznam(cnt, cislaFiltru[i], {"vypnut", "aktivován"}, NadBunkou(StringGrid7, c + 1, 2));
        ComboBoxReset[i] =
            Seznam(cnt, cislaResetu[i], {"neaktivní", "aktivní L", "aktivní H"}, NadBunkou(StringGrid7, c + 1, 3));
        auto edit = [&](const char* jmeno, const QString& text, int radek) {
            auto* e = new QLineEdit(text, cnt);
            e->setObjectName(jmeno);
            e->setFrame(false);
            e->setGeometry(NadBunkou(StringGrid7, c + 1, radek).adjusted(1, 1, -1, -1));
            e->raise();
            return e;
        };
        EditRozsah[i] = edit(jmenaRozsahu[i], "16777215", 4);
        EditPredvolba[i] = edit(jmenaPredvoleb[i], "0", 5);
        PojmenujSeznam(ComboBoxRezim[i], QString("Režim čítače CNT%1").arg(c));
        PojmenujSeznam(ComboBoxFiltr[i], QString("Filtr CNT%1").arg(c));
        PojmenujSeznam(ComboBoxReset[i], QString("Nulovací puls CNT%1").arg(c));
        EditRozsah[i]->setAccessibleName(QString("Rozsah čítání CNT%1").arg(c));
        EditPredvolba[i]->setAccessibleName(QString("Přednastavení CNT%1").arg(c));
    }
    ZrusViditelnyVyber(StringGrid7);

    StringGrid6 = VytvorMrizku(cnt, "StringGrid6", MrizkaKarty(4, 6), {82, 60, 61, 60});
    StringGrid6->setGeometry(432, 24, 82 + 60 + 61 + 60 + 4, 6 * 17 + 4);
    StringGrid6->setEnabled(false);
    StringGrid6->setAccessibleName("Aktuální hodnoty čítačů");
    const char* radky6[] = {"Hodnota", "Signál CNT_A", "Signál CNT_B", "Signál CNT_R", "Chyba"};
    for (int r = 1; r <= 5; ++r) {
        NastavBunku(StringGrid6, 0, r, radky6[r - 1]);
        for (int c = 1; c <= LXR5120_POCET_CITACU; ++c) NastavBunku(StringGrid6, c, r, "0");
    }
    for (int c = 0; c < LXR5120_POCET_CITACU; ++c) NastavBunku(StringGrid6, c + 1, 0, QString("CNT%1").arg(c));
    ZrusViditelnyVyber(StringGrid6);

    StringGridRychlosti = VytvorPasRychlosti(cnt, StringGrid6, "StringGridRychlosti");
    Button8 = VytvorTlacitko(cnt, "Button8", "Nastavit", 8, 170);
    connect(Button8, &QPushButton::clicked, this, &TFormLXR5120ST::Button8Click);
    Button10 = VytvorTlacitko(cnt, "Button10", "Start", 432, 170);
    connect(Button10, &QPushButton::clicked, this, &TFormLXR5120ST::Button10Click);
    NastavMnemoniku(Button8, 'N');
    NastavMnemoniku(Button10, 'S');

    PridejZalozkuIRQ();
    Panel0("Ok");
}

void TFormLXR5120ST::Button8Click() {
    if (Karta.Otevrena == 0) return;
    // The ranges, then the presets, as the 24-bit counters take them.
    std::array<uint32_t, LXR5120_POCET_CITACU> rozsah{}, predvolba{};
    for (size_t c = 0; c < rozsah.size(); ++c) {
        if (!CtiCeleCisloPole(EditRozsah[c], QString("Rozsah čítání CNT%1").arg(c), 1, kMax24, rozsah[c])) return;
    }
    for (size_t c = 0; c < predvolba.size(); ++c) {
        if (!CtiCeleCisloPole(EditPredvolba[c], QString("Přednastavení CNT%1").arg(c), 0, kMax24, predvolba[c])) {
            return;
        }
    }
    for (size_t c = 0; c < rozsah.size(); ++c) {
        auto& n = Stav.Citace[c].Nastaveni;
        n.Rezim = ComboBoxRezim[c]->currentIndex();
        n.Filtr = ComboBoxFiltr[c]->currentIndex();
        const int reset = ComboBoxReset[c]->currentIndex();
        n.NulovaniR = reset > 0;
        n.PolaritaR = reset > 0 ? reset - 1 : 0;
        n.Rozsah = rozsah[c];
        n.Prednastaveni = predvolba[c];
    }
    Panel0("Čítače nastaveny");
}

void TFormLXR5120ST::Button10Click() {
    if (Karta.Otevrena == 0) return;
    if (!Stav.CitaceBezi) {
        for (int c = 0; c < LXR5120_POCET_CITACU; ++c) ZrusRychlost({StringGridRychlosti, c + 1, 0, false}, Rychlosti[size_t(c)]);
        std::array<U_LXR5120ST::NastaveniCitace, LXR5120_POCET_CITACU> nastaveni;
        for (size_t c = 0; c < nastaveni.size(); ++c) nastaveni[c] = Stav.Citace[c].Nastaveni;
        U_LXR5120ST::SpustCitace(Karta, nastaveni);
        Button10->setText("Stop");
        Button8->setEnabled(false);
        Stav.CitaceBezi = true;
    } else {
        U_LXR5120ST::ZastavCitace(Karta);
        CitaceDoKlidu();
    }
    Panel0("Ok");
}

void TFormLXR5120ST::ObnovCitace() {
    std::array<uint32_t, LXR5120_POCET_CITACU> hodnoty{};
    std::array<uint8_t, LXR5120_POCET_CITACU> stavy{};
    U_LXR5120ST::CtiCitace(Karta, hodnoty, stavy);
    const uint64_t ted = platform::Mikrosekundy();
    for (int c = 0; c < LXR5120_POCET_CITACU; ++c) {
        auto& cit = Stav.Citace[static_cast<size_t>(c)];
        cit.Hodnota = hodnoty[static_cast<size_t>(c)];
        cit.Stav = stavy[static_cast<size_t>(c)];
        NastavBunku(StringGrid6, c + 1, 1, QString::number(cit.Hodnota));
        // The card counts within the low 24 bits of the range set.
        UkazRychlost({StringGridRychlosti, c + 1, 0, false}, Rychlosti[size_t(c)], ted, cit.Hodnota,
                     cit.Nastaveni.Rozsah & 0xFFFFFFu);
        for (int bit = 0; bit < 4; ++bit) NastavBunku(StringGrid6, c + 1, bit + 2, Bit(cit.Stav, bit));
    }
}

void TFormLXR5120ST::CitaceDoKlidu() {
    for (int c = 0; c < LXR5120_POCET_CITACU; ++c) ZrusRychlost({StringGridRychlosti, c + 1, 0, false}, Rychlosti[size_t(c)]);
    Button10->setText("Start");
    Button8->setEnabled(true);
    Stav.CitaceBezi = false;
}

std::vector<double> TFormLXR5120ST::RadekZaznamu() const { return U_LXR5120ST::RadekZaznamu(Stav, Stav.CitaceBezi); }
