/*
 * Shows 24 card counters in three grids of eight, lets the user reset, start and stop them
 * together, and plots how fast they count. ObnovCitace copies a reading of the card into Stav,
 * UkazCitace paints the cells from Stav, and the rates worked out from the same reading go to the
 * plot. Stav.CitaceBezi decides whether Button10Click starts or stops, and SpustCitaceOkna and
 * CitaceDoKlidu set it. Starting, stopping and resetting all drop the rates, so that none is
 * measured across a break in the counting.
 */
#include "windows/LXR5260ST_Okno.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>

#include "drivers/VzorkovaniKarty.h"
#include "operations/OperaceTestu.h"
#include "platform/Cas.h"
#include "windows/BunkaRychlosti.h"
#include "windows/Mrizka.h"
#include "windows/Tlacitko.h"

TFormLXR5260ST::TFormLXR5260ST(QWidget* vlastnik)
    : OknoLXR(vlastnik, *NajdiRodinu(RodinaKaret::LXR5260ST), 697, 453),
      Stav(U_LXR5260ST::VychoziStav()) {
    setObjectName("FormLXR5260ST");
    PovolZaznam(U_LXR5260ST::SloupceZaznamu());

    QWidget* cnt = PridejZalozku("TabSheet8", "Test - CNT");
    Label11 = VytvorPopisek(cnt, "Label11", "Aktuální hodnoty čítačů", 8, 6);
    const char* jmena[] = {"StringGrid6", "StringGrid2", "StringGrid3"};
    int y = 24;
    for (int g = 0; g < 3; ++g) {
        const int prvni = g == 0 ? 79 : 80;
        NastaveniMrizky n = MrizkaKarty(9, 3);
        n.pozadi = cnt->palette().color(QPalette::ToolTipBase);
        QTableWidget* m = VytvorMrizku(cnt, jmena[g], n, {prvni, 73, 73, 73, 73, 73, 73, 73, 73});
        UmistiMrizku(m, 8, y);
        y += m->height() + 6;
        m->setEnabled(false);
        NastavBunku(m, 0, 1, "Hodnota");
        NastavBunku(m, 0, 2, "Vstupní signál");
        // Column 0 holds the row captions, so column k of grid g is counter 8 * g + k - 1: g = 2
        // and k = 3 give CNT18.
        for (int k = 1; k <= 8; ++k) {
            NastavBunku(m, k, 0, QString("CNT%1").arg(8 * g + k - 1));
            NastavBunku(m, k, 1, "0");
            NastavBunku(m, k, 2, "0");
        }
        m->setAccessibleName(QString("Čítače CNT%1–CNT%2").arg(8 * g).arg(8 * g + 7));
        ZrusViditelnyVyber(m);
        MrizkyCitacu[static_cast<size_t>(g)] = m;
        KresliRychlosti(m);
    }
    const int yTlacitek = y + 4;
    Button8 = VytvorTlacitko(cnt, "Button8", "Nulovat", 8, yTlacitek);
    connect(Button8, &QPushButton::clicked, this, &TFormLXR5260ST::Button8Click);
    Button10 = VytvorTlacitko(cnt, "Button10", "Start", 8 + 75 + 8, yTlacitek);
    connect(Button10, &QPushButton::clicked, this, &TFormLXR5260ST::Button10Click);
    NastavMnemoniku(Button8, 'N');
    NastavMnemoniku(Button10, 'S');
    // The plot takes its place from the button's geometry, so Button10 has to be placed before
    // this point.
    const QRect start = Button10->geometry();
    GrafRychlostiCitacu =
        new GrafRychlosti(cnt, start.right() + 13, start.top() + 3, start.bottom() + 8, LXR5260_POCET_CITACU);

    PridejZalozkuIRQ();
    Panel0("Ok");
}

void TFormLXR5260ST::Button8Click() {
    if (Karta.Otevrena == 0) return;
    const CitaceKarty v = NulujCitaceKarty(Karta);
    ZrusRychlosti();
    // Clearing the record and painting it shows the zeros at once, without waiting for the next
    // refresh. CitaceBezi stays as it was: a reset does not stop running counters.
    for (auto& c : Stav.Citace) c = U_LXR5260ST::CitacLXR5260{};
    UkazCitace();
    Panel0(QString::fromStdString(v.Zprava));
}

void TFormLXR5260ST::Button10Click() {
    if (Karta.Otevrena == 0) return;
    if (!Stav.CitaceBezi) {
        SpustCitaceOkna();
    } else {
        // CitaceDoKlidu changes only the window, so the card itself has to be stopped here.
        ZastavCitaceKarty(Karta);
        CitaceDoKlidu();
    }
    Panel0("Ok");
}

void TFormLXR5260ST::SpustCitaceOkna() {
    ZrusRychlosti();
    SpustCitaceKarty(Karta);
    Button10->setText("Stop");
    Stav.CitaceBezi = true;
}

void TFormLXR5260ST::ObnovCitace() {
    std::array<uint32_t, LXR5260_POCET_CITACU> hodnoty{};
    std::array<uint8_t, LXR5260_POCET_CITACU> vstupy{};
    const CitaceKarty citace = CtiCitaceKarty(Karta);
    // The loop ends at the shorter of the two lists. Counters absent from the reading stay zero in
    // the local arrays and are stored and shown as zero.
    for (size_t n = 0; n < hodnoty.size() && n < citace.Citace.size(); ++n) {
        hodnoty[n] = citace.Citace[n].Hodnota;
        vstupy[n] = citace.Citace[n].Stav;
    }
    for (size_t n = 0; n < hodnoty.size(); ++n) Stav.Citace[n] = {hodnoty[n], vstupy[n]};
    UkazCitace();
    // One time for all 24 counters, so their rates and the plotted point belong to the same
    // moment.
    const uint64_t ted = platform::Mikrosekundy();
    for (int n = 0; n < LXR5260_POCET_CITACU; ++n) {
        // Counter 18 lands in grid 18 / 8 = 2, column 18 % 8 + 1 = 3. ZrusRychlosti must address
        // the same cells, or old rates would stay drawn.
        const MistoRychlosti misto{MrizkyCitacu[size_t(n / 8)], n % 8 + 1, 2, true};
        UkazaneRychlosti[size_t(n)] = UkazRychlost(misto, Rychlosti[size_t(n)], ted, hodnoty[size_t(n)], 0xFFFFFFFFu);
    }
    GrafRychlostiCitacu->Pridej(ted, UkazaneRychlosti);
}

void TFormLXR5260ST::ZrusRychlosti() {
    for (int n = 0; n < LXR5260_POCET_CITACU; ++n) {
        ZrusRychlost({MrizkyCitacu[size_t(n / 8)], n % 8 + 1, 2, true}, Rychlosti[size_t(n)]);
    }
}

void TFormLXR5260ST::UkazCitace() {
    for (int n = 0; n < LXR5260_POCET_CITACU; ++n) {
        const auto& c = Stav.Citace[static_cast<size_t>(n)];
        QTableWidget* m = MrizkyCitacu[static_cast<size_t>(n / 8)];
        NastavBunku(m, n % 8 + 1, 1, QString::number(c.Hodnota));
        NastavBunku(m, n % 8 + 1, 2, QString::number(c.Vstup));
    }
}

void TFormLXR5260ST::CitaceDoKlidu() {
    ZrusRychlosti();
    Button10->setText("Start");
    Stav.CitaceBezi = false;
}

std::vector<double> TFormLXR5260ST::RadekZaznamu() const { return U_LXR5260ST::RadekZaznamu(Stav, Stav.CitaceBezi); }
