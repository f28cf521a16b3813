/*
 * Runs the counter test tab of one card type's window. The tab's fields are copied into Stav by
 * one button, and the other starts the card's counters from Stav or stops them. While they are
 * read, ObnovCitace carries values from the card into Stav and onto the tab, and the recording row
 * is made from Stav as well.
 */
#include "windows/LXR5120ST_Okno.h"

#include <QPushButton>

#include "drivers/VzorkovaniKarty.h"
#include "operations/OperaceTestu.h"
#include "platform/Cas.h"
#include "cisla/Vstupy.h"

namespace {

// Three counters of 24 bits.
constexpr RozlozeniZalozkyCitacu kRozlozeniCitacu5120{
    .Pocet = LXR5120_POCET_CITACU,
    .XHodnot = 432,
    .SirkyHodnot = {82, 60, 61, 60},
    .CislaRezimu = {9, 10, 1},
    .CislaFiltru = {11, 12, 2},
    .CislaResetu = {13, 14, 3},
    .JmenaRozsahu = {"Edit2", "Edit3", "Edit4"},
    .JmenaPredvoleb = {"Edit6", "Edit7", "Edit5"},
    .Max = 0xFFFFFF,
};

}  // namespace

TFormLXR5120ST::TFormLXR5120ST(QWidget* vlastnik)
    : OknoLXR(vlastnik, *NajdiRodinu(RodinaKaret::LXR5120ST), 729, 485),
      Stav(U_LXR5120ST::VychoziStav()) {
    setObjectName("FormLXR5120ST");
    PovolZaznam(U_LXR5120ST::SloupceZaznamu());
    // The buttons connected below belong to the tab, so it has to be created first.
    Citace = VytvorZalozkuCitacu(PridejZalozku("TabSheet8", "Test - CNT"), kRozlozeniCitacu5120);
    connect(Citace.Button8, &QPushButton::clicked, this, &TFormLXR5120ST::Button8Click);
    connect(Citace.Button10, &QPushButton::clicked, this, &TFormLXR5120ST::Button10Click);
    PridejZalozkuIRQ();
    Panel0("Ok");
}

void TFormLXR5120ST::Button8Click() {
    if (Karta.Otevrena == 0) return;
    // The callback only stores counter c's settings in Stav; SpustCitaceOkna reads them from there
    // when it starts the counters.
    NastavCitaceZalozky(Citace, [this](size_t c, const NastaveniCitaceZalozky& n) {
        Stav.Citace[c].Nastaveni = {.Rezim = n.Rezim,
                                    .Filtr = n.Filtr,
                                    .PolaritaR = n.PolaritaResetu,
                                    .NulovaniR = n.ResetPovolen,
                                    .Rozsah = n.Rozsah,
                                    .Prednastaveni = n.Prednastaveni};
    });
}

void TFormLXR5120ST::Button10Click() {
    if (Karta.Otevrena == 0) return;
    // One button both starts and stops; Stav.CitaceBezi decides which, so it has to follow what
    // the card is doing.
    if (!Stav.CitaceBezi) {
        SpustCitaceOkna();
    } else {
        ZastavCitaceKarty(Karta);
        CitaceDoKlidu();
    }
    Panel0("Ok");
}

void TFormLXR5120ST::SpustCitaceOkna() {
    // Entry c belongs to counter c. Stav keeps the range and preset as entered and only the copy
    // for the card is masked: 0x1000005 goes out as 5.
    std::vector<NastaveniCitaceTestu> nastaveni(Stav.Citace.size());
    for (size_t c = 0; c < nastaveni.size(); ++c) {
        const U_LXR5120ST::NastaveniCitace& n = Stav.Citace[c].Nastaveni;
        // The card takes the low 24 bits of the range and the preset.
        nastaveni[c] = {.Rezim = n.Rezim,
                        .Filtr = n.Filtr,
                        .ResetPovolen = n.NulovaniR,
                        .PolaritaResetu = n.PolaritaR,
                        .Rozsah = n.Rozsah & 0xFFFFFFu,
                        .Prednastaveni = n.Prednastaveni & 0xFFFFFFu};
    }
    SpustCitaceKarty(Karta, nastaveni);
    Citace.UkazBeh(true);
    Stav.CitaceBezi = true;
}

void TFormLXR5120ST::ObnovCitace() {
    // Both arrays start at zero, so a counter missing from the card's answer is shown with value
    // and state 0.
    std::array<uint32_t, LXR5120_POCET_CITACU> hodnoty{};
    std::array<uint8_t, LXR5120_POCET_CITACU> stavy{};
    const CitaceKarty citace = CtiCitaceKarty(Karta);
    for (size_t c = 0; c < hodnoty.size() && c < citace.Citace.size(); ++c) {
        hodnoty[c] = citace.Citace[c].Hodnota;
        stavy[c] = citace.Citace[c].Stav;
    }
    // One time is taken for the whole reading, so all counters are shown with the same moment.
    const uint64_t ted = platform::Mikrosekundy();
    for (size_t c = 0; c < hodnoty.size(); ++c) {
        Stav.Citace[c].Hodnota = hodnoty[c];
        Stav.Citace[c].Stav = stavy[c];
        // The card counts within the low 24 bits of the range set.
        Citace.UkazCitac(static_cast<int>(c), hodnoty[c], stavy[c], ted, Stav.Citace[c].Nastaveni.Rozsah & 0xFFFFFFu);
    }
}

// Resets only the tab and the flag; stopping the card is up to the caller, as Button10Click does
// beforehand.
void TFormLXR5120ST::CitaceDoKlidu() {
    Citace.UkazBeh(false);
    Stav.CitaceBezi = false;
}

// The row has to match the columns given to PovolZaznam in the constructor; both come from
// U_LXR5120ST.
std::vector<double> TFormLXR5120ST::RadekZaznamu() const { return U_LXR5120ST::RadekZaznamu(Stav, Stav.CitaceBezi); }
