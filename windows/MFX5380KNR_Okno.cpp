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
#include "platform/Cas.h"
#include "windows/BunkaRychlosti.h"
#include "windows/GrafAIN.h"
#include "windows/Mrizka.h"
#include "windows/Tlacitko.h"
#include "windows/Vstupy.h"

TFormMFX5380KNR::TFormMFX5380KNR(QWidget* vlastnik) : TFormMFX5380KNR(vlastnik, false) {}

namespace {

constexpr RodinaFirmwareFPGA kFirmwareMFX{ZALOHA_ZNAKU_MFX, &U_MFX5380K::IdentifikaceKarty,
                                          &U_MFX5380K::InfoKarty};

}  // namespace

TFormMFX5380KNR::TFormMFX5380KNR(QWidget* vlastnik, bool sAOUT)
    : OknoKartySFirmwarem(vlastnik, 608, 341, RozlozeniInfo::Mikropocitac, 365, kFirmwareMFX) {
    setObjectName(sAOUT ? "FormMFX5380KP" : "FormMFX5380KNR");
    // FormCreate: the test state at its defaults, then the tabs and their captions.
    U_MFX5380K::VychoziStav(StavMF);
    TabSheet3 = PridejZalozku("TabSheet3", "Počáteční stav");
    PocatecniStav = VytvorZalozkuPocatecniStavMF(TabSheet3);
    connect(PocatecniStav.Button4, &QPushButton::clicked, this, &TFormMFX5380KNR::Button4Click);
    connect(PocatecniStav.Button5, &QPushButton::clicked, this, &TFormMFX5380KNR::Button5Click);
    connect(PocatecniStav.Button6, &QPushButton::clicked, this, &TFormMFX5380KNR::Button6Click);
    connect(PocatecniStav.Button11, &QPushButton::clicked, this, &TFormMFX5380KNR::Button11Click);
    for (QWidget* w : {PocatecniStav.Button4, PocatecniStav.Button5, PocatecniStav.Button11}) {
        PrvkyOperaci.push_back(w);
    }
    VytvorTestovaciZalozky(sAOUT);
    PridejZalozkuIRQ();
    NezapsanePocatecni = new NezapsaneHodnoty(this);
    for (QCheckBox* c : PocatecniStav.CheckBox) NezapsanePocatecni->Pridej(c);
    NezapsaneDOUT = new NezapsaneHodnoty(this);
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
    const int sirka9 = 64 + 8 * 60 + 4;

    // "Test - AIN"
    TabSheet4 = PridejZalozku("TabSheet4", "Test - AIN");
    VytvorPopisek(TabSheet4, "Label4", "Analogové vstupy", 8, 6);
    const NastaveniMrizky nAin = MrizkaKarty(9, 4);
    StringGrid4 = VytvorMrizku(TabSheet4, "StringGrid4", nAin, sirky9);
    StringGrid4->setRowHeight(1, 21);
    StringGrid4->setGeometry(8, 24, sirka9, 17 + 21 + 17 + 17 + 4);
    StringGrid4->setEnabled(false);
    StringGrid4->setAccessibleName("Analogové vstupy");
    NastavBunku(StringGrid4, 0, 1, "Zesílení");
    NastavBunku(StringGrid4, 0, 2, "Rozsah");
    NastavBunku(StringGrid4, 0, 3, "Hodnota [V]");
    for (int k = 1; k <= 8; ++k) {
        NastavBunku(StringGrid4, k, 0, QString("AIN%1").arg(k - 1));
        NastavBunku(StringGrid4, k, 2, QString::fromStdString(U_MFX5380K::NazevRozsahuAIN(0)));
        NastavBunku(StringGrid4, k, 3, "0");
        auto* c = Seznam(TabSheet4, k, {"1x", "2x", "4x", "8x", "16x", "32x"}, NadBunkou(StringGrid4, k, 1));
        PojmenujSeznam(c, QString("Zesílení AIN%1").arg(k - 1));
        ComboBoxZesileni[static_cast<size_t>(k - 1)] = c;
        connect(c, &QComboBox::currentIndexChanged, this, [this, k] { ComboBoxZesileniChange(k - 1); });
    }
    ZrusViditelnyVyber(StringGrid4);
#ifdef TRIVALO_GRAF
    Graf = new GrafAIN(TabSheet4, StringGrid4->geometry().bottom() + 6);
#endif

    if (sAOUT) TabSheet5 = PridejZalozku("TabSheet5", "Test - AOUT");

    // "Test - DIN"
    QWidget* din = PridejZalozku("TabSheet6", "Test - DIN");
    VytvorPopisek(din, "Label9", "Digitální vstupy", 8, 6);
    StringGrid9 = VytvorMrizku(din, "StringGrid9", n9x2, sirky9);
    StringGrid9->setGeometry(8, 24, sirka9, 2 * 17 + 4);
    StringGrid5 = VytvorMrizku(din, "StringGrid5", n9x2, sirky9);
    StringGrid5->setGeometry(8, 24 + 2 * 17 + 10, sirka9, 2 * 17 + 4);
    for (QTableWidget* m : {StringGrid9, StringGrid5}) {
        m->setEnabled(false);
        NastavBunku(m, 0, 1, "Stav");
        for (int k = 1; k <= 8; ++k) {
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
    StringGrid10->setGeometry(8, 24, sirka9, 2 * 17 + 4);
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
    QWidget* cnt = PridejZalozku("TabSheet8", "Test - CNT");
    VytvorPopisek(cnt, "Label7", "Nastavení čítačů", 8, 6);
    VytvorPopisek(cnt, "Label11", "Aktuální hodnoty čítačů", 320, 6);
    const NastaveniMrizky n7 = MrizkaKarty(3, 6);
    StringGrid7 = VytvorMrizku(cnt, "StringGrid7", n7, {84, 108, 108});
    for (int r = 1; r <= 3; ++r) StringGrid7->setRowHeight(r, 21);
    StringGrid7->setGeometry(8, 24, 84 + 2 * 108 + 4, 17 + 3 * 21 + 2 * 17 + 4);
    StringGrid7->setEnabled(false);
    StringGrid7->setStyleSheet(StringGrid7->styleSheet() + " QTableWidget { background-color: white; }");
    StringGrid7->setAccessibleName("Nastavení čítačů");
    const char* radky7[] = {"Režim čítače", "Filtr", "Nulovací puls", "Rozsah čítání", "Přednastavení"};
    for (int r = 1; r <= 5; ++r) NastavBunku(StringGrid7, 0, r, radky7[r - 1]);
    for (int c = 0; c < 2; ++c) {
        NastavBunku(StringGrid7, c + 1, 0, QString("CNT%1").arg(c));
        ComboBoxRezim[static_cast<size_t>(c)] =
            Seznam(cnt, 9 + c,
                   {"kvadraturní X1", "kvadraturní X2", "kvadraturní X4", "up / down", "count / dir",
                    "count / gate"},
                   NadBunkou(StringGrid7, c + 1, 1));
        ComboBoxFiltr[static_cast<size_t>(c)] =
            Seznam(cnt, 11 + c, {"vypnut", "aktivován"}, NadBunkou(StringGrid7, c + 1, 2));
        ComboBoxReset[static_cast<size_t>(c)] =
            Seznam(cnt, 13 + c, {"neaktivní", "aktivní L", "aktivní H"}, NadBunkou(StringGrid7, c + 1, 3));
        auto edit = [&](const char* jmeno, const QString& text, int radek) {
            auto* e = new QLineEdit(text, cnt);
            e->setObjectName(jmeno);
            e->setFrame(false);
            e->setGeometry(NadBunkou(StringGrid7, c + 1, radek).adjusted(1, 1, -1, -1));
            e->raise();
            return e;
        };
        EditRozsah[static_cast<size_t>(c)] = edit(c == 0 ? "Edit2" : "Edit3", "4294967295", 4);
        EditPredvolba[static_cast<size_t>(c)] = edit(c == 0 ? "Edit6" : "Edit7", "0", 5);
        const size_t i = static_cast<size_t>(c);
        PojmenujSeznam(ComboBoxRezim[i], QString("Režim čítače CNT%1").arg(c));
        PojmenujSeznam(ComboBoxFiltr[i], QString("Filtr CNT%1").arg(c));
        PojmenujSeznam(ComboBoxReset[i], QString("Nulovací puls CNT%1").arg(c));
        EditRozsah[i]->setAccessibleName(QString("Rozsah čítání CNT%1").arg(c));
        EditPredvolba[i]->setAccessibleName(QString("Přednastavení CNT%1").arg(c));
    }
    ZrusViditelnyVyber(StringGrid7);

    StringGrid6 = VytvorMrizku(cnt, "StringGrid6", n7, {82, 81, 82});
    StringGrid6->setGeometry(320, 24, 82 + 81 + 82 + 4, 6 * 17 + 4);
    StringGrid6->setEnabled(false);
    StringGrid6->setAccessibleName("Aktuální hodnoty čítačů");
    const char* radky6[] = {"Hodnota", "Signál CNT_A", "Signál CNT_B", "Signál CNT_R", "Chyba"};
    for (int r = 1; r <= 5; ++r) {
        NastavBunku(StringGrid6, 0, r, radky6[r - 1]);
        NastavBunku(StringGrid6, 1, r, "0");
        NastavBunku(StringGrid6, 2, r, "0");
    }
    NastavBunku(StringGrid6, 1, 0, "CNT0");
    NastavBunku(StringGrid6, 2, 0, "CNT1");
    ZrusViditelnyVyber(StringGrid6);
    StringGridRychlosti = VytvorPasRychlosti(cnt, StringGrid6, "StringGridRychlosti");

    Button8 = VytvorTlacitko(cnt, "Button8", "Nastavit", 8, 170);
    connect(Button8, &QPushButton::clicked, this, &TFormMFX5380KNR::Button8Click);
    Button10 = VytvorTlacitko(cnt, "Button10", "Start", 320, 170);
    NastavMnemoniku(Button8, 'N');
    NastavMnemoniku(Button10, 'S');
    connect(Button10, &QPushButton::clicked, this, &TFormMFX5380KNR::Button10Click);
}

TFormMFX5380KNR::~TFormMFX5380KNR() { FormClose(); }

void TFormMFX5380KNR::KrokyPoOtevreni() {
    StavMF.DOUT = U_MFX5380K::CtiDOUT(Karta);
    for (int n = 0; n < 8; ++n) CheckBoxDOUT[static_cast<size_t>(n)]->setChecked((StavMF.DOUT >> n) & 1u);
    NezapsaneDOUT->Zapsano();
}

bool TFormMFX5380KNR::SpustTestIRQ(std::string& zprava) { return U_MFX5380K::SpustIRQ(Karta, StavMF, zprava); }

void TFormMFX5380KNR::ZastavTestIRQ() {
    std::string zprava;
    U_MFX5380K::ZastavIRQ(Karta, zprava);
}

void TFormMFX5380KNR::ComboBoxZesileniChange(int kanal) {
    if (Karta.Otevrena == 0) return;
    const int zesileni = ComboBoxZesileni[static_cast<size_t>(kanal)]->currentIndex();
    StavMF.AIN[static_cast<size_t>(kanal)].Zesileni = zesileni;
    NastavBunku(StringGrid4, kanal + 1, 2,
                QString::fromStdString(U_MFX5380K::NazevRozsahuAIN(static_cast<uint8_t>(zesileni))));
    std::string zprava;
    U_MFX5380K::NastavAIN(Karta, StavMF, zprava);
}

void TFormMFX5380KNR::Button9Click() {
    if (Karta.Otevrena == 0) return;
    uint8_t bajt = 0;
    for (int n = 0; n < 8; ++n) {
        if (CheckBoxDOUT[static_cast<size_t>(n)]->isChecked()) bajt |= static_cast<uint8_t>(1u << n);
    }
    StavMF.DOUT = bajt;
    StavMF.ZapsatDOUT = 1;
    NezapsaneDOUT->Zapsano();
    Panel0("Data zapsána");
}

void TFormMFX5380KNR::Button8Click() {
    if (Karta.Otevrena == 0) return;
    // A range whose low 32 bits are 0 is refused; a preset may be any 32-bit value.
    std::array<uint32_t, 2> rozsah{}, predvolba{};
    for (size_t c = 0; c < 2; ++c) {
        const int n = static_cast<int>(c);
        if (!CtiCeleCisloPole(EditRozsah[c], QString("Rozsah čítání CNT%1").arg(n), 1, UINT32_MAX, rozsah[c]) ||
            !CtiCeleCisloPole(EditPredvolba[c], QString("Přednastavení CNT%1").arg(n), 0, UINT32_MAX, predvolba[c])) {
            return;
        }
    }
    for (size_t c = 0; c < 2; ++c) {
        auto& cit = StavMF.CNT[c];
        cit.Rezim = ComboBoxRezim[c]->currentIndex();
        cit.Filtr = ComboBoxFiltr[c]->currentIndex();
        const int reset = ComboBoxReset[c]->currentIndex();
        cit.ResetPovolen = reset > 0 ? 1 : 0;
        cit.PolaritaResetu = reset > 0 ? reset - 1 : 0;
        cit.Rozsah = rozsah[c];
        cit.Prednastaveni = predvolba[c];
    }
    Panel0("Čítače nastaveny");
}

void TFormMFX5380KNR::Button10Click() {
    if (Karta.Otevrena == 0) return;
    if (StavMF.CitaceBezi == 0) {
        for (int c = 0; c < 2; ++c) ZrusRychlost({StringGridRychlosti, c + 1, 0, false}, Rychlosti[size_t(c)]);
        U_MFX5380K::SpustCitace(Karta, StavMF.CNT);
        Button10->setText("Stop");
        Button8->setEnabled(false);
        StavMF.CitaceBezi = 1;
    } else {
        U_MFX5380K::ZastavCitace(Karta);
        Button10->setText("Start");
        Button8->setEnabled(true);
        StavMF.CitaceBezi = 0;
    }
    Panel0("Ok");
}

void TFormMFX5380KNR::ObnovZalozky() {
    // The acquisition lets the window process events while it waits: the window may
    // be closed meanwhile, and then nothing more touches the card.
    const auto blok = U_MFX5380K::CtiBlokAIN(Karta);
    if (!blok) return;
    // Nothing between here and the counters lets the window process events, so the
    // connection cannot close while the block is being stored and shown.
    U_MFX5380K::UlozBlokAIN(*blok, StavMF);
    if (Graf != nullptr) {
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
        U_MFX5380K::CtiCitace(Karta, StavMF.CNT);
        const uint64_t ted = platform::Mikrosekundy();
        for (int c = 0; c < 2; ++c) {
            const auto& cit = StavMF.CNT[static_cast<size_t>(c)];
            NastavBunku(StringGrid6, c + 1, 1, QString::number(cit.Hodnota));
            UkazRychlost({StringGridRychlosti, c + 1, 0, false}, Rychlosti[size_t(c)], ted, cit.Hodnota, cit.Rozsah);
            for (int bit = 0; bit < 4; ++bit) NastavBunku(StringGrid6, c + 1, bit + 2, Bit(cit.Stav, bit));
        }
    }
    if (StavMF.ZapsatDOUT != 0) {
        StavMF.ZapsatDOUT = 0;
        U_MFX5380K::ZapisDOUT(Karta, StavMF.DOUT);
    }
    ObnovDalsi();
    ObnovIRQ();
}

void TFormMFX5380KNR::CitaceDoKlidu() {
    for (int c = 0; c < 2; ++c) ZrusRychlost({StringGridRychlosti, c + 1, 0, false}, Rychlosti[size_t(c)]);
    Button10->setText("Start");
    Button8->setEnabled(true);
    StavMF.CitaceBezi = 0;
}

void TFormMFX5380KNR::ObnovTestovaciPrvky() { KrokyPoOtevreni(); }

void TFormMFX5380KNR::Button4Click() {
    if (Karta.Otevrena == 0) return;
    if (!ZacniOperaci([this] { Button4Click(); })) return;
    ProbihaOperace operace(*this);
    Panel0("Probíhá čtení konfigurační paměti ...");
    BlokKonfigurace blok{};
    std::string zprava;
    if (!CtiKonfiguraci(Karta, MFX_CFG_BLOCK, blok, zprava)) {
        Panel0(QString::fromStdString(zprava));
        return;
    }
    const ::PocatecniStav stav = CtiPocatecniStav(blok);
    for (int n = 0; n < 8; ++n) PocatecniStav.CheckBox[static_cast<size_t>(n)]->setChecked((stav.DOUT >> n) & 1u);
    UkazEditorAOUT(stav);
    NezapsanePocatecni->Zapsano();
    Panel0("Konfigurační paměť načtena");
}

void TFormMFX5380KNR::Button5Click() {
    if (Karta.Otevrena == 0) return;
    if (!ZacniOperaci([this] { Button5Click(); })) return;
    ProbihaOperace operace(*this);
    // Every typed value is checked before the card is touched.
    ::PocatecniStav stav;
    if (!CtiEditorAOUT(stav)) return;
    for (int n = 0; n < 8; ++n) {
        if (PocatecniStav.CheckBox[static_cast<size_t>(n)]->isChecked()) stav.DOUT |= static_cast<uint8_t>(1u << n);
    }
    Panel0("Probíhá čtení konfigurační paměti ...");
    BlokKonfigurace blok{};
    std::string zprava;
    if (!CtiKonfiguraci(Karta, MFX_CFG_BLOCK, blok, zprava)) {
        Panel0(QString::fromStdString(zprava));
        return;
    }
    VlozPocatecniStav(blok, stav, MaAOUT());
    Panel0("Probíhá zápis konfigurační paměti ...");
    if (!ZapisKonfiguraci(Karta, MFX_CFG_BLOCK, blok, zprava)) {
        Panel0(QString::fromStdString(zprava));
        return;
    }
    NezapsanePocatecni->Zapsano();
    Panel0("Konfigurační paměť zapsána");
}

void TFormMFX5380KNR::Button6Click() {
    for (QCheckBox* c : PocatecniStav.CheckBox) c->setChecked(false);
    VychoziEditorAOUT();
    Panel0(kVychoziVEditoru);
}

void TFormMFX5380KNR::Button11Click() {
    if (Karta.Otevrena == 0) return;
    if (!ZacniOperaci([this] { Button11Click(); })) return;
    ProbihaOperace operace(*this);
    ZastavTestIRQ();
    CitaceDoKlidu();
    Panel0("Probíhá restart karty ...");
    std::string zprava;
    if (!RebootFPGA(Karta, SinkPanel0(), zprava)) {
        Panel0(QString::fromStdString(zprava));
        return;
    }
    platform::Sleep(1000);
    Panel0(ZpetDoProvozu(zprava) == KrokNavratu::Hotovo ? QString("Karty restartována")
                                                         : QString::fromStdString(zprava));
}
