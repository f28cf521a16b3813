/*
 * Builds the tabs of a multifunction card window and keeps them current from a periodic refresh.
 * The handlers and the refresh share StavMF: output bytes wait there behind a flag until
 * ObnovZalozky writes them, counter settings wait until SpustCitaceOkna sends them, and a gain is
 * stored and sent at once. The buttons of the power-up tab instead run whole card operations, each
 * admitted by ZacniOperaci, except the one that only fills in defaults. A derived window with
 * analog outputs joins in through virtual methods called from the refresh and from the
 * configuration handlers.
 */
#include "windows/MFX5380KNR_Okno.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include "drivers/VzorkovaniKarty.h"
#include "memory/FirmwareFPGA.h"
#include "memory/Texty.h"
#include "operations/OperaceFirmware.h"
#include "operations/OperaceKonfigurace.h"
#include "operations/OperaceTestu.h"
#include "platform/Cas.h"
#include "windows/GrafAIN.h"
#include "windows/Mrizka.h"
#include "windows/Tlacitko.h"
#include "cisla/Vstupy.h"

TFormMFX5380KNR::TFormMFX5380KNR(QWidget* vlastnik) : TFormMFX5380KNR(vlastnik, false) {}

namespace {

// Counters of 32 bits (two, the family's record says).
const RozlozeniZalozkyCitacu kRozlozeniCitacuMFX{
    .XHodnot = 320,
    .SirkyHodnot = {82, 81, 82},
    .CislaRezimu = {9, 10},
    .CislaFiltru = {11, 12},
    .CislaResetu = {13, 14},
    .JmenaRozsahu = {"Edit2", "Edit3"},
    .JmenaPredvoleb = {"Edit6", "Edit7"},
    .Max = 0xFFFFFFFF,
};

}  // namespace

// The presence of analog outputs comes in as a parameter because MaAOUT cannot be asked here:
// while this constructor runs, a virtual call gets this class's own answer, false, even when a
// derived window is being built.
TFormMFX5380KNR::TFormMFX5380KNR(QWidget* vlastnik, bool sAOUT)
    : OknoKartySFirmwarem(vlastnik, *NajdiRodinu(RodinaKaret::MFX5380K), 608, 341, 365) {
    setObjectName(sAOUT ? "FormMFX5380KP" : "FormMFX5380KNR");
    // FormCreate: the test state at its defaults, then the tabs and their captions.
    U_MFX5380K::VychoziStav(StavMF);
    TabSheet3 = PridejZalozku("TabSheet3", "Počáteční stav");
    PocatecniStav = VytvorZalozkuPocatecniStavMF(TabSheet3);
    connect(PocatecniStav.Button4, &QPushButton::clicked, this, &TFormMFX5380KNR::Button4Click);
    connect(PocatecniStav.Button5, &QPushButton::clicked, this, &TFormMFX5380KNR::Button5Click);
    connect(PocatecniStav.Button6, &QPushButton::clicked, this, &TFormMFX5380KNR::Button6Click);
    connect(PocatecniStav.Button11, &QPushButton::clicked, this, &TFormMFX5380KNR::Button11Click);
    // Button6 is left out of the list, since its handler only fills the editor and starts no
    // operation on the card.
    for (QWidget* w : {PocatecniStav.Button4, PocatecniStav.Button5, PocatecniStav.Button11}) {
        PrvkyOperaci.push_back(w);
    }
    VytvorTestovaciZalozky(sAOUT);
    PridejZalozkuIRQ();
    NezapsanePocatecni = new NezapsaneHodnoty(this);
    for (QCheckBox* c : PocatecniStav.CheckBox) NezapsanePocatecni->Pridej(c);
    NezapsaneDOUT = new NezapsaneHodnoty(this);
    // CheckBoxDOUT is filled by VytvorTestovaciZalozky, so that call has to come before this loop;
    // earlier the list would be empty and no box would be watched.
    for (QCheckBox* c : CheckBoxDOUT) NezapsaneDOUT->Pridej(c);
    PovolZaznam(U_MFX5380K::SloupceZaznamu());
    Panel0("Ok");
}

std::vector<double> TFormMFX5380KNR::RadekZaznamu() const {
    return U_MFX5380K::RadekZaznamu(StavMF, StavMF.CitaceBezi != 0);
}

void TFormMFX5380KNR::VytvorTestovaciZalozky(bool sAOUT) {
    const NastaveniMrizky n9x2 = MrizkaKarty(9, 2);
    const std::initializer_list<int> sirky9 = {64, 60, 60, 60, 60, 60, 60, 60, 60};

    // "Test - AIN"
    TabSheet4 = PridejZalozku("TabSheet4", "Test - AIN");
    VytvorPopisek(TabSheet4, "Label4", "Analogové vstupy", 8, 6);
    const NastaveniMrizky nAin = MrizkaKarty(9, 4);
    StringGrid4 = VytvorMrizku(TabSheet4, "StringGrid4", nAin, sirky9);
    StringGrid4->setRowHeight(1, 21);  // the gain lists' row
    UmistiMrizku(StringGrid4, 8, 24);
    StringGrid4->setEnabled(false);
    StringGrid4->setAccessibleName("Analogové vstupy");
    NastavBunku(StringGrid4, 0, 1, "Zesílení");
    NastavBunku(StringGrid4, 0, 2, "Rozsah");
    NastavBunku(StringGrid4, 0, 3, "Hodnota [V]");
    for (int k = 1; k <= 8; ++k) {
        NastavBunku(StringGrid4, k, 0, QString("AIN%1").arg(k - 1));
        NastavBunku(StringGrid4, k, 2, QString::fromStdString(U_MFX5380K::NazevRozsahuAIN(0)));
        NastavBunku(StringGrid4, k, 3, "0");
        // The position in the list is itself the gain code that ComboBoxZesileniChange stores and
        // sends, so "8x" is code 3. Reordering the texts would change what the card is told.
        auto* c = Seznam(TabSheet4, k, {"1x", "2x", "4x", "8x", "16x", "32x"}, NadBunkou(StringGrid4, k, 1));
        PojmenujSeznam(c, QString("Zesílení AIN%1").arg(k - 1));
        ComboBoxZesileni[static_cast<size_t>(k - 1)] = c;
        // Connected only after the list has been filled, so that filling it does not run the
        // handler. The column k is captured by value, and k - 1 is the channel.
        connect(c, &QComboBox::currentIndexChanged, this, [this, k] { ComboBoxZesileniChange(k - 1); });
    }
    ZrusViditelnyVyber(StringGrid4);
    // The plot starts 6 pixels below the grid, so the grid must already have its final place and
    // height.
    Graf = new GrafAIN(TabSheet4, StringGrid4->geometry().bottom() + 6);

    // Made between the input tabs so that it keeps that place in the row of tabs. It is left empty
    // here and the derived constructor fills it; without analog outputs the pointer stays null.
    if (sAOUT) TabSheet5 = PridejZalozku("TabSheet5", "Test - AOUT");

    // "Test - DIN"
    QWidget* din = PridejZalozku("TabSheet6", "Test - DIN");
    VytvorPopisek(din, "Label9", "Digitální vstupy", 8, 6);
    StringGrid9 = VytvorMrizku(din, "StringGrid9", n9x2, sirky9);
    UmistiMrizku(StringGrid9, 8, 24);
    StringGrid5 = VytvorMrizku(din, "StringGrid5", n9x2, sirky9);
    UmistiMrizku(StringGrid5, 8, StringGrid9->y() + StringGrid9->height() + 6);
    for (QTableWidget* m : {StringGrid9, StringGrid5}) {
        m->setEnabled(false);
        NastavBunku(m, 0, 1, "Stav");
        for (int k = 1; k <= 8; ++k) {
            // The second grid continues the numbering: its column 1 is DIN8 and its column 8 is
            // DIN15.
            NastavBunku(m, k, 0, QString("DIN%1").arg(m == StringGrid9 ? k - 1 : k + 7));
            NastavBunku(m, k, 1, "0");
        }
        m->setAccessibleName(m == StringGrid9 ? "Digitální vstupy DIN0–DIN7" : "Digitální vstupy DIN8–DIN15");
        ZrusViditelnyVyber(m);
    }

    // "Test - DOUT"
    QWidget* dout = PridejZalozku("TabSheet7", "Test - DOUT");
    VytvorPopisek(dout, "Label10", "Digitální výstupy", 8, 6);
    StringGrid10 = VytvorMrizku(dout, "StringGrid10", n9x2, sirky9);
    UmistiMrizku(StringGrid10, 8, 24);
    StringGrid10->setEnabled(false);
    NastavBunku(StringGrid10, 0, 1, "Stav");
    for (int k = 1; k <= 8; ++k) NastavBunku(StringGrid10, k, 0, QString("DOUT%1").arg(k - 1));
    ZrusViditelnyVyber(StringGrid10);
    StringGrid10->setAccessibleName("Digitální výstupy");
    CheckBoxDOUT = PolozZaskrtavaciPole(StringGrid10, 1, 1, 8, 10);
    PojmenujPole(CheckBoxDOUT, "Výstup DOUT%1");
    Button9 = VytvorTlacitko(dout, "Button9", "Zapsat", 8, 72);
    NastavMnemoniku(Button9, 'Z');
    connect(Button9, &QPushButton::clicked, this, &TFormMFX5380KNR::Button9Click);

    // "Test - CNT"
    Citace = VytvorZalozkuCitacu(PridejZalozku("TabSheet8", "Test - CNT"), kRozlozeniCitacuMFX,
                                 PocetCitacuRodiny(Rodina));
    connect(Citace.Button8, &QPushButton::clicked, this, &TFormMFX5380KNR::Button8Click);
    connect(Citace.Button10, &QPushButton::clicked, this, &TFormMFX5380KNR::Button10Click);
}

// The body runs before this class's members are destroyed, so FormClose can still use them. A
// derived part is already gone by then, and virtual calls made from FormClose end at the versions
// of this class or its bases.
TFormMFX5380KNR::~TFormMFX5380KNR() { FormClose(); }

// Takes the outputs over from the card, so that the boxes start from its real state: a byte of
// 0x05 ticks DOUT0 and DOUT2. Zapsano comes last, because setting the boxes would otherwise count
// as a change the user has yet to write.
void TFormMFX5380KNR::KrokyPoOtevreni() {
    StavMF.DOUT = CtiDigitalniVystupy(Karta).Precteno;
    for (int n = 0; n < 8; ++n) CheckBoxDOUT[static_cast<size_t>(n)]->setChecked((StavMF.DOUT >> n) & 1u);
    NezapsaneDOUT->Zapsano();
}

void TFormMFX5380KNR::ComboBoxZesileniChange(int kanal) {
    if (Karta.Otevrena == 0) return;
    const int zesileni = ComboBoxZesileni[static_cast<size_t>(kanal)]->currentIndex();
    StavMF.AIN[static_cast<size_t>(kanal)].Zesileni = zesileni;
    NastavBunku(StringGrid4, kanal + 1, 2,
                QString::fromStdString(U_MFX5380K::NazevRozsahuAIN(static_cast<uint8_t>(zesileni))));
    // ZesileniOkna builds the gains from StavMF and not from the lists, so the new code must be
    // stored above before this call, or the card would get the previous one.
    NastavZesileniAIN(Karta, ZesileniOkna());
}

// Packs the boxes into one byte, bit n for DOUTn, so that DOUT0 and DOUT3 give 0x09. The card is
// not touched here: the byte waits in StavMF with its flag for the next ObnovZalozky. Two clicks
// between refreshes therefore end in one write, with the later byte.
void TFormMFX5380KNR::Button9Click() {
    if (Karta.Otevrena == 0) return;
    uint8_t bajt = 0;
    for (int n = 0; n < 8; ++n) {
        if (CheckBoxDOUT[static_cast<size_t>(n)]->isChecked()) bajt |= static_cast<uint8_t>(1u << n);
    }
    StavMF.DOUT = bajt;
    StavMF.ZapsatDOUT = 1;
    NezapsaneDOUT->Zapsano();
    Panel0(kDataZapsana);
}

void TFormMFX5380KNR::Button8Click() {
    if (Karta.Otevrena == 0) return;
    // The settings go only into StavMF. The card receives them from SpustCitaceOkna, so for
    // counters already running they are sent at the next start.
    NastavCitaceZalozky(Citace, [this](size_t c, const NastaveniCitaceZalozky& n) {
        U_MFX5380K::CitacMF& citac = StavMF.CNT[c];
        citac.Rezim = n.Rezim;
        citac.Filtr = n.Filtr;
        citac.ResetPovolen = n.ResetPovolen ? 1 : 0;
        citac.PolaritaResetu = n.PolaritaResetu;
        citac.Rozsah = n.Rozsah;
        citac.Prednastaveni = n.Prednastaveni;
    });
}

void TFormMFX5380KNR::Button10Click() {
    if (Karta.Otevrena == 0) return;
    if (StavMF.CitaceBezi == 0) {
        SpustCitaceOkna();
    } else {
        ZastavCitaceKarty(Karta);
        CitaceDoKlidu();
    }
    Panel0("Ok");
}

// Sends the card the settings last stored in StavMF, not what the fields of the tab hold at this
// moment. It does not check the connection itself; Button10Click does that before calling. Once
// CitaceBezi is set, the refresh reads the counters as well.
void TFormMFX5380KNR::SpustCitaceOkna() {
    std::vector<NastaveniCitaceTestu> nastaveni(StavMF.CNT.size());
    for (size_t c = 0; c < nastaveni.size(); ++c) {
        const U_MFX5380K::CitacMF& citac = StavMF.CNT[c];
        nastaveni[c] = {.Rezim = citac.Rezim,
                        .Filtr = citac.Filtr,
                        .ResetPovolen = citac.ResetPovolen != 0,
                        .PolaritaResetu = citac.PolaritaResetu,
                        .Rozsah = citac.Rozsah,
                        .Prednastaveni = citac.Prednastaveni};
    }
    SpustCitaceKarty(Karta, nastaveni);
    Citace.UkazBeh(true);
    StavMF.CitaceBezi = 1;
}

void TFormMFX5380KNR::ObnovZalozky() {
    // The acquisition lets the window process events while it waits: the window may
    // be closed meanwhile, and then nothing more touches the card.
    const AnalogoveVstupy vstupy = AkviziceAIN(Karta, ZesileniOkna(), std::nullopt);
    // An unfinished reading ends the whole refresh: the cells keep their previous values, the
    // counters are not read, and a waiting DOUT byte keeps its flag for a later refresh.
    if (vstupy.Stav != VysledekTestu::Hotovo) return;
    // Nothing between here and the counters lets the window process events, so the
    // connection cannot close while the block is being stored and shown.
    for (size_t k = 0; k < StavMF.AIN.size(); ++k) {
        StavMF.AIN[k].Kod = vstupy.Kody[k];
        StavMF.AIN[k].Hodnota = vstupy.Volty[k];
    }
    // The inputs arrive as one word, DIN0 in the lowest bit. A word of 0x8103 splits into 0x03,
    // which is DIN0 and DIN1, and 0x81, which is DIN8 and DIN15.
    StavMF.DINNizky = static_cast<uint8_t>(vstupy.DIN & 0xFF);
    StavMF.DINVysoky = static_cast<uint8_t>(vstupy.DIN >> 8);
    for (int n = 0; n < 8; ++n) {
        StavMF.DINNizkyBity[static_cast<size_t>(n)] = (StavMF.DINNizky >> n) & 1;
        StavMF.DINVysokyBity[static_cast<size_t>(n)] = (StavMF.DINVysoky >> n) & 1;
    }
    {
        // The plot and the grid show the same values of this refresh.
        std::array<double, 8> volty{};
        std::array<int, 8> zesileni{};
        for (size_t k = 0; k < 8; ++k) {
            volty[k] = StavMF.AIN[k].Hodnota;
            zesileni[k] = StavMF.AIN[k].Zesileni;
        }
        Graf->Pridej(platform::Mikrosekundy(), volty, zesileni);
    }
    for (int k = 0; k < 8; ++k) {
        NastavBunku(StringGrid4, k + 1, 3,
                    QString::fromStdString(TextDesetinny(StavMF.AIN[static_cast<size_t>(k)].Hodnota, 4)));
    }
    for (int n = 0; n < 8; ++n) {
        NastavBunku(StringGrid9, n + 1, 1, Bit(StavMF.DINNizky, n));
        NastavBunku(StringGrid5, n + 1, 1, Bit(StavMF.DINVysoky, n));
    }
    if (StavMF.CitaceBezi != 0) {
        if (Karta.Otevrena == 0) return;
        const CitaceKarty citace = CtiCitaceKarty(Karta);
        // Bounded by both lists; a counter absent from the reading keeps its previous value and
        // state.
        for (size_t c = 0; c < StavMF.CNT.size() && c < citace.Citace.size(); ++c) {
            StavMF.CNT[c].Hodnota = citace.Citace[c].Hodnota;
            StavMF.CNT[c].Stav = citace.Citace[c].Stav;
        }
        // Taken once after the reading, so that the counters are all shown against the same time.
        const uint64_t ted = platform::Mikrosekundy();
        for (size_t c = 0; c < StavMF.CNT.size(); ++c) {
            Citace.UkazCitac(static_cast<int>(c), StavMF.CNT[c].Hodnota, StavMF.CNT[c].Stav, ted, StavMF.CNT[c].Rozsah);
        }
    }
    if (StavMF.ZapsatDOUT != 0) {
        // The flag is cleared before the write, so that clearing it cannot wipe out a request
        // raised while the write is under way.
        StavMF.ZapsatDOUT = 0;
        NastavDigitalniVystupy(Karta, StavMF.DOUT);
    }
    ObnovDalsi();
    ObnovIRQ();
}

// Answers from StavMF, so the scan, the plot and the card are all given the same stored gain
// codes.
ZesileniAIN TFormMFX5380KNR::ZesileniOkna() const {
    ZesileniAIN z{};
    for (size_t k = 0; k < z.size(); ++k) z[k] = StavMF.AIN[k].Zesileni;
    return z;
}

// Changes only the window and sends the card nothing. Button10Click stops the counters on the card
// before it calls this.
void TFormMFX5380KNR::CitaceDoKlidu() {
    Citace.UkazBeh(false);
    StavMF.CitaceBezi = 0;
}

// The call is virtual, so a window that extends KrokyPoOtevreni also gets its own controls read
// again from the card.
void TFormMFX5380KNR::ObnovTestovaciPrvky() { KrokyPoOtevreni(); }

void TFormMFX5380KNR::Button4Click() {
    if (Karta.Otevrena == 0) return;
    // ZacniOperaci is handed a way to repeat this click, and its refusal ends the handler before
    // the card is touched. The ProbihaOperace object below lives until the handler returns, so it
    // covers every way out.
    if (!ZacniOperaci([this] { Button4Click(); })) return;
    ProbihaOperace operace(*this);
    const KonfiguraceKarty v = CtiKonfiguraciKarty(Karta, SinkPanel0());
    // The editor is overwritten only by a successful reading; after any other result the typed
    // values and their unwritten marks stay. The message is shown in both cases.
    if (v.Stav == VysledekKonfigurace::Nactena) {
        for (int n = 0; n < 8; ++n) {
            PocatecniStav.CheckBox[static_cast<size_t>(n)]->setChecked((v.Hodnoty.DOUT >> n) & 1u);
        }
        UkazEditorAOUT(v.Hodnoty);
        NezapsanePocatecni->Zapsano();
    }
    Panel0(QString::fromStdString(v.Zprava));
}

void TFormMFX5380KNR::Button5Click() {
    if (Karta.Otevrena == 0) return;
    if (!ZacniOperaci([this] { Button5Click(); })) return;
    ProbihaOperace operace(*this);
    // Every typed value is checked before the card is touched.
    ::PocatecniStav stav;
    // The refusal has already been reported by the check itself, so nothing more is shown here.
    // The record's type is written with a leading :: because the member PocatecniStav hides it
    // inside this class.
    if (!CtiEditorAOUT(stav)) return;
    ZmenaKonfigurace zmena;
    // DOUT has to hold a value before the loop adds bits through *zmena.DOUT. It also makes an
    // editor with no box ticked ask for zero rather than leave the field unset.
    zmena.DOUT = 0;
    for (int n = 0; n < 8; ++n) {
        if (PocatecniStav.CheckBox[static_cast<size_t>(n)]->isChecked()) *zmena.DOUT |= static_cast<uint8_t>(1u << n);
    }
    // In a window without analog outputs CtiEditorAOUT leaves the record untouched, so AOUT then
    // carries just what a fresh record holds, and SAOUT is false.
    zmena.SAOUT = MaAOUT();
    for (size_t o = 0; o < 2; ++o) zmena.AOUT[o] = stav.AOUT[o];
    const KonfiguraceKarty v = ZapisKonfiguraciKarty(Karta, zmena, SinkPanel0());
    // The unwritten marks go only after a confirmed write; after any other result the values still
    // count as not being on the card.
    if (v.Stav == VysledekKonfigurace::Zapsana) NezapsanePocatecni->Zapsano();
    Panel0(QString::fromStdString(v.Zprava));
}

// Fills in the editor without touching the card, so it needs no open connection and no
// ZacniOperaci. Zapsano is not called, because the defaults reach the card only through
// Button5Click.
void TFormMFX5380KNR::Button6Click() {
    const KonfiguraceKarty v = VychoziKonfigurace();
    for (int n = 0; n < 8; ++n) {
        PocatecniStav.CheckBox[static_cast<size_t>(n)]->setChecked((v.Hodnoty.DOUT >> n) & 1u);
    }
    VychoziEditorAOUT();
    Panel0(QString::fromStdString(v.Zprava));
}

void TFormMFX5380KNR::Button11Click() {
    if (Karta.Otevrena == 0) return;
    if (!ZacniOperaci([this] { Button11Click(); })) return;
    ProbihaOperace operace(*this);
    ZadaniRestartu zadani;
    // Runs before the reboot. The refresh is paused first, so that it does not go on reading while
    // the interrupt test is ended and the counters are put to rest in the window.
    zadani.PredRebootem = [this] {
        PozastavObnovu();
        ZastavTestIRQ();
        CitaceDoKlidu();
    };
    zadani.Navrat = [this](TKarta&, std::string& zprava) { return ZpetDoProvozu(zprava); };
    const RestartKarty r = RestartujKartu(Karta, zadani, SinkPanel0());
    // The tests were stopped before the reboot and nothing started them again: the
    // user learns so and how to get them back.
    Panel0(QString::fromStdString(r.Zprava) +
           (r.Stav == VysledekRestartu::RebootSelhal ? kTestyZastavenyPoRestartu : ""));
}
