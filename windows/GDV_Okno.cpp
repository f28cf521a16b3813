/*
 * Builds and runs the window of a GDV card: one tab edits the power-up configuration kept in the
 * card's EEPROM, the other drives and shows the six ports live. Both tabs get their rows from
 * VytvorRadky, and StavDIO is the state shared by the refresh, the buttons and the display.
 * ObnovZalozky samples the ports into StavDIO, performs a requested output write and shows the
 * input levels. Directions are set at once by their button, while output bits wait for the next
 * refresh. Three NezapsaneHodnoty objects follow which edits have not been written yet.
 */
#include "windows/GDV_Okno.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>

#include "drivers/VzorkovaniKarty.h"
#include "memory/Texty.h"
#include "memory/Zone5.h"
#include "operations/OperaceTestu.h"
#include "operations/OperaceZone5.h"
#include "windows/Mrizka.h"
#include "windows/Tlacitko.h"

const ModelOknaGDV kOknoGDV5830S{RodinaKaret::GDV5830S, "FormGDV5830S", {}};
// Port 0 is wired as an output and port 1 as an input. JeVystup and SlozSmer take the direction of
// such ports from this list, whatever the state byte or the radio buttons say.
const ModelOknaGDV kOknoGDV5930S{
    RodinaKaret::GDV5930S,
    "FormGDV5930S",
    {PevnySmer::Vystup, PevnySmer::Vstup, PevnySmer::Volitelny, PevnySmer::Volitelny, PevnySmer::Volitelny,
     PevnySmer::Volitelny}};

namespace {

// Control numbers of one tab's port rows, port 0 first.
struct CislaRadku {
    int smer[GDV_POCET_PORTU];     // StringGrid of the direction
    int in[GDV_POCET_PORTU];       // RadioButton "IN" ("OUT" is the next number)
    int bity[GDV_POCET_PORTU];     // StringGrid of the bits
    int pole[GDV_POCET_PORTU];     // CheckBox of bit 0
};

// The index is the port and the value is the number in the control's object name, so the order is
// not ascending: port 0 has StringGrid26, RadioButton13 and 14, StringGrid2 and check boxes from
// 2. Each port needs eight check box numbers, hence the steps of 8 from 57 on.
constexpr CislaRadku kPocatecni = {
    {26, 21, 22, 23, 24, 25}, {13, 15, 17, 19, 21, 23}, {2, 3, 17, 18, 19, 20}, {2, 57, 65, 73, 81, 89}};
constexpr CislaRadku kTest = {
    {4, 5, 6, 9, 7, 8}, {1, 3, 5, 7, 9, 11}, {27, 28, 29, 30, 31, 32}, {98, 106, 114, 122, 130, 138}};

constexpr int kRadekY0 = 24;
// One pixel less than the grids' height of 37, so neighbouring rows share a border line. Port 5
// starts at 24 + 5 * 36 = 204 and ends above the buttons at 256.
constexpr int kRadekKrok = 36;

// The buffer is a temporary at the call sites, so constData() may be used only within the same
// full expression.
QByteArray Jmeno(const char* druh, int cislo) { return QByteArray(druh) + QByteArray::number(cislo); }

// Accessible names of one tab's port rows: "%1" is the port, "%2" a line DIO number.
struct NazvyRadku {
    const char* smer;   // the direction grid
    const char* volba;  // the radio buttons, followed by ": IN" / ": OUT"
    const char* bity;   // the bit grid, followed by " DIOa–DIOb"
    const char* pole;   // a check box, "%1" its line number
};
constexpr NazvyRadku kNazvyPocatecni = {"Směr portu %1 po zapnutí", "Port %1 po zapnutí", "Počáteční stav",
                                        "Počáteční stav DIO%1"};
constexpr NazvyRadku kNazvyTest = {"Směr portu %1", "Port %1", "Aktuální stav", "Výstup DIO%1"};

// The six port rows of a tab (layout of both tabs alike); `hodnoty`: row 1 of the bit
// grids shows "0" (the test tab).
RadkyPortu VytvorRadky(QWidget* tab, const CislaRadku& c, const NazvyRadku& nazvy, bool hodnoty) {
    // Each pass builds one port: a direction grid with the IN/OUT pair laid over its cell, then a
    // bit grid with eight check boxes over its lower row. The returned struct is how the rest of
    // the class reaches these controls.
    RadkyPortu r;
    NastaveniMrizky nSmer = MrizkaKarty(2, 2);
    NastaveniMrizky nBity = MrizkaKarty(8, 2);
    nBity.pevnychSloupcu = 0;
    for (int p = 0; p < GDV_POCET_PORTU; ++p) {
        const int y = kRadekY0 + kRadekKrok * p;
        QTableWidget* s = VytvorMrizku(tab, Jmeno("StringGrid", c.smer[p]).constData(), nSmer, {54, 88});
        s->setGeometry(8, y, 145, 37);
        s->setEnabled(false);
        if (p == 0) NastavBunku(s, 1, 0, "Směr portu");
        NastavBunku(s, 0, 1, QString("Port %1").arg(p));
        ZrusViditelnyVyber(s);
        s->setAccessibleName(QString(nazvy.smer).arg(p));
        r.Smer[p] = s;

        // The panel is a child of the tab, not of the grid: the grid is disabled, and Qt would
        // disable its children with it. Its white fill hides the cell beneath.
        auto* panel = new QFrame(tab);
        panel->setObjectName(Jmeno("Panel", c.smer[p]));
        panel->setFrameShape(QFrame::NoFrame);
        panel->setAutoFillBackground(true);
        QPalette bila = panel->palette();
        bila.setColor(QPalette::Window, Qt::white);
        panel->setPalette(bila);
        panel->setGeometry(64, NadBunkou(s, 1, 1).y(), 88, 17);
        panel->raise();
        auto* in = new QRadioButton("IN", panel);
        in->setObjectName(Jmeno("RadioButton", c.in[p]));
        in->setGeometry(5, 1, 33, 17);
        auto* out = new QRadioButton("OUT", panel);
        out->setObjectName(Jmeno("RadioButton", c.in[p] + 1));
        // At the layout's places and sizes, "IN" and "OUT" whole: with the font standing
        // in for "MS Sans Serif" the style's gap between the circle and the caption
        // (6 px) leaves the captions too little room; a 2 px gap leaves them enough.
        for (QRadioButton* volba : {in, out}) volba->setStyleSheet("QRadioButton { spacing: 2px; }");
        out->setGeometry(44, 1, 41, 17);
        // An explicit group keeps the pair exclusive also while one of them is hidden.
        auto* skupina = new QButtonGroup(panel);
        skupina->addButton(in);
        skupina->addButton(out);
        // The pair starts with one button checked, so reading OUT gives a definite answer before
        // any card is opened.
        in->setChecked(true);
        in->setAccessibleName(QString(nazvy.volba).arg(p) + ": IN");
        out->setAccessibleName(QString(nazvy.volba).arg(p) + ": OUT");
        r.IN[p] = in;
        r.OUT[p] = out;

        QTableWidget* b =
            VytvorMrizku(tab, Jmeno("StringGrid", c.bity[p]).constData(), nBity, {52, 52, 52, 52, 52, 52, 52, 52});
        b->setGeometry(168, y, 425, 37);
        b->setEnabled(false);
        for (int k = 0; k < 8; ++k) {
            // Lines are numbered through all ports, so bit 3 of port 2 is DIO19.
            NastavBunku(b, k, 0, QString("DIO%1").arg(8 * p + k));
            if (hodnoty) NastavBunku(b, k, 1, "0");
        }
        ZrusViditelnyVyber(b);
        b->setAccessibleName(QString("%1 DIO%2–DIO%3").arg(nazvy.bity).arg(8 * p).arg(8 * p + 7));
        r.Bity[p] = b;
        r.Pole[p] = PolozZaskrtavaciPole(b, 1, 0, 8, c.pole[p], QSize(17, 17));
        // The boxes' own texts "CheckBox1" ... "CheckBox8" are the layout's; what they
        // stand for is their line.
        PojmenujPole(r.Pole[p], nazvy.pole, 8 * p);
        const int yPole = NadBunkou(b, 0, 1).y();
        for (int k = 0; k < 8; ++k) {
            QCheckBox* pole = r.Pole[p][static_cast<size_t>(k)];
            pole->setText(QString("CheckBox%1").arg(k + 1));
            // The step of 53 is the column width of 52 plus one pixel for the grid line, which
            // keeps each box inside its own cell; the box of bit 2 stands at 296. The width of 17
            // leaves no room for the caption.
            pole->setGeometry(190 + 53 * k, yPole, 17, 17);
            pole->setAutoFillBackground(true);
            QPalette bila2 = pole->palette();
            bila2.setColor(QPalette::Window, Qt::white);
            pole->setPalette(bila2);
        }
    }
    return r;
}

QPushButton* TlacitkoRadku(QWidget* tab, const char* jmeno, const QString& text, int x, int sirka) {
    QPushButton* b = VytvorTlacitko(tab, jmeno, text, x, 256, sirka);
    // Sets the height of 21, which VytvorTlacitko is not given, so that both tabs' button rows
    // line up.
    b->setGeometry(x, 256, sirka, 21);
    return b;
}

}  // namespace

TFormGDV::TFormGDV(QWidget* vlastnik, const ModelOknaGDV& model)
    : OknoKarty(vlastnik, *NajdiRodinu(model.rodina), 609, 390, 365),
      modelOkna_(model),
      modelDIO_(*Rodina.DigitalniIO) {
    setObjectName(model.jmenoObjektu);
    // FormCreate: the state record at the model's defaults, then the tabs.
    StavDIO = U_GDV::VychoziStav(modelDIO_);

    QWidget* pocatecni = PridejZalozku("TabSheet2", "Počáteční stav");
    VytvorPopisek(pocatecni, "Label1", "Směr DIO portu", 8, 8, 150);
    VytvorPopisek(pocatecni, "Label2", "Počáteční stav DOUT", 168, 8, 250);
    CheckBox97 = new QCheckBox("aktivace pull-up rezistorů", pocatecni);
    CheckBox97->setObjectName("CheckBox97");
    CheckBox97->setGeometry(450, 2, 145, 17);
    CheckBox97->setChecked(true);
    Pocatecni = VytvorRadky(pocatecni, kPocatecni, kNazvyPocatecni, false);
    Button4 = TlacitkoRadku(pocatecni, "Button4", "Přečíst konfiguraci", 16, 129);
    Button5 = TlacitkoRadku(pocatecni, "Button5", "Zapsat konfiguraci", 160, 129);
    Button6 = TlacitkoRadku(pocatecni, "Button6", "Výchozí nastavení", 464, 121);
    // The letters differ within a tab; Z serves once on each of the two.
    NastavMnemoniku(Button4, 'P');
    NastavMnemoniku(Button5, 'Z');
    NastavMnemoniku(Button6, 'V');

    QWidget* test = PridejZalozku("TabSheet3", "Test - DIO");
    VytvorPopisek(test, "Label3", "Směr DIO portu", 8, 8, 150);
    VytvorPopisek(test, "Label4", "Aktuální stav", 168, 8, 250);
    Test = VytvorRadky(test, kTest, kNazvyTest, true);
    Button2 = TlacitkoRadku(test, "Button2", "Nastavit směr", 16, 105);
    Button7 = TlacitkoRadku(test, "Button7", "Zapsat DOUT", 176, 105);
    NastavMnemoniku(Button2, 'N');
    NastavMnemoniku(Button7, 'Z');

    // Fixed directions: the radio button the wiring rules out is hidden and disabled,
    // the other one checked; a fixed input's power-up check boxes are hidden too.
    for (int p = 0; p < GDV_POCET_PORTU; ++p) {
        const PevnySmer s = model.smery[static_cast<size_t>(p)];
        for (RadkyPortu* r : {&Pocatecni, &Test}) {
            // Stays null for a selectable port, which keeps both buttons. On the GDV5930S it is IN
            // for port 0 and OUT for port 1.
            QRadioButton* vyloucen = s == PevnySmer::Vystup ? r->IN[p] : s == PevnySmer::Vstup ? r->OUT[p] : nullptr;
            if (vyloucen == nullptr) continue;
            vyloucen->setVisible(false);
            vyloucen->setEnabled(false);
            (s == PevnySmer::Vystup ? r->OUT[p] : r->IN[p])->setChecked(true);
        }
        // Only the power-up tab is handled here; on the test tab VypisZalozka_DIO shows or hides
        // the boxes by the current direction.
        if (s == PevnySmer::Vstup) {
            for (QCheckBox* c : Pocatecni.Pole[p]) {
                c->setVisible(false);
                c->setEnabled(false);
            }
        }
    }

    PridejZalozkuIRQ();
    // "Záznam": the directions and the 48 lines every refresh reads, as `trivalo log`
    // records them.
    PovolZaznam(U_GDV::SloupceZaznamu());

    // One object for each button that writes: the configuration (Button5), the directions
    // (Button2) and the output bits (Button7). Writing one group must not mark the others as
    // written, so a new control belongs in the group of the button that sends it.
    NezapsanePocatecni = new NezapsaneHodnoty(this);
    NezapsanySmer = new NezapsaneHodnoty(this);
    NezapsaneDOUT = new NezapsaneHodnoty(this);
    for (int p = 0; p < GDV_POCET_PORTU; ++p) {
        NezapsanePocatecni->Pridej(Pocatecni.IN[p]);
        NezapsanePocatecni->Pridej(Pocatecni.OUT[p]);
        for (QCheckBox* c : Pocatecni.Pole[p]) NezapsanePocatecni->Pridej(c);
        NezapsanySmer->Pridej(Test.IN[p]);
        NezapsanySmer->Pridej(Test.OUT[p]);
        for (QCheckBox* c : Test.Pole[p]) NezapsaneDOUT->Pridej(c);
    }
    NezapsanePocatecni->Pridej(CheckBox97);

    connect(Button2, &QPushButton::clicked, this, &TFormGDV::Button2Click);
    connect(Button7, &QPushButton::clicked, this, &TFormGDV::Button7Click);
    connect(Button4, &QPushButton::clicked, this, &TFormGDV::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TFormGDV::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TFormGDV::Button6Click);
    Panel0("Ok");
}

// FormClose runs here because the members of TFormGDV still exist at this point; in the base
// destructor they would already be gone.
TFormGDV::~TFormGDV() { FormClose(); }

// Wiring comes before the state byte, in which a set bit means output. With 0x24 ports 2 and 5 are
// outputs, and on the GDV5930S port 0 is one as well although its bit is 0.
bool TFormGDV::JeVystup(int p, uint8_t smer) const {
    switch (modelOkna_.smery[static_cast<size_t>(p)]) {
    case PevnySmer::Vystup: return true;
    case PevnySmer::Vstup: return false;
    case PevnySmer::Volitelny: break;
    }
    return (smer >> p) & 1u;
}

// Builds the byte that JeVystup reads, one bit a port. On the GDV5930S with OUT chosen only for
// port 3 the result is 0x09, bit 0 coming from the wiring.
uint8_t TFormGDV::SlozSmer(const RadkyPortu& radky) const {
    uint8_t d = 0;
    for (int p = 0; p < GDV_POCET_PORTU; ++p) {
        const PevnySmer s = modelOkna_.smery[static_cast<size_t>(p)];
        const bool vystup = s == PevnySmer::Volitelny ? radky.OUT[p]->isChecked() : s == PevnySmer::Vystup;
        if (vystup) d |= static_cast<uint8_t>(1u << p);
    }
    return d;
}

// The first box is bit 0, so boxes 1 and 7 give 0x82. Hidden boxes count too: the bits read for a
// fixed input go back as they were.
uint8_t TFormGDV::Bajt(const std::vector<QCheckBox*>& pole) {
    uint8_t v = 0;
    for (size_t k = 0; k < pole.size(); ++k)
        if (pole[k]->isChecked()) v |= static_cast<uint8_t>(1u << k);
    return v;
}

// The flags choose what is copied from StavDIO to the test tab: 1 the directions, 2 the output
// check boxes, 4 the input levels. They can be added together.
void TFormGDV::VypisZalozka_DIO(uint8_t priznaky) {
    if (priznaky & 1) {
        for (int p = 0; p < GDV_POCET_PORTU; ++p) {
            const bool vystup = JeVystup(p, StavDIO.Smer);
            (vystup ? Test.OUT[p] : Test.IN[p])->setChecked(true);
            for (QCheckBox* c : Test.Pole[p]) c->setVisible(vystup);
            // Flag 4 skips outputs, so a level left from the port's time as an input would
            // otherwise stay in the cells under the boxes.
            if (vystup)
                for (int k = 0; k < 8; ++k) NastavBunku(Test.Bity[p], k, 1, QString());
        }
        NezapsanySmer->Zapsano();  // the buttons show the card's directions
    }
    if (priznaky & 2) {
        // Inputs are filled as well, though their boxes are hidden, so the right bits appear if
        // the port becomes an output.
        for (int p = 0; p < GDV_POCET_PORTU; ++p)
            for (int k = 0; k < 8; ++k)
                Test.Pole[p][static_cast<size_t>(k)]->setChecked((StavDIO.Vystupy[p].TestDOUT >> k) & 1u);
        NezapsaneDOUT->Zapsano();
    }
    if (priznaky & 4) {
        for (int p = 0; p < GDV_POCET_PORTU; ++p) {
            if (JeVystup(p, StavDIO.Smer)) continue;
            for (int k = 0; k < 8; ++k) NastavBunku(Test.Bity[p], k, 1, QString::number(StavDIO.Bity[p][k]));
        }
    }
}

void TFormGDV::KrokyPoOtevreni() {
    OtevriPorty(Karta, StavDIO);
    // Drawn after OtevriPorty, so the controls start from the state it leaves in StavDIO. The
    // levels are left to the first refresh.
    VypisZalozka_DIO(1 + 2);
}

// Gets only StavDIO, so a recorded row holds the values of the latest refresh and costs no extra
// card access here.
std::vector<double> TFormGDV::RadekZaznamu() const { return U_GDV::RadekZaznamu(StavDIO); }

void TFormGDV::ObnovZalozky() {
    VzorkujPorty(Karta, StavDIO);
    // Button7Click only raises this flag; the output write itself is done here, after the
    // sampling.
    if (StavDIO.ZapsatDOUT) ZapisPorty(Karta, StavDIO, {});
    // Only the levels are redrawn. Flags 1 or 2 would overwrite directions and bits that the user
    // has changed but not yet sent.
    VypisZalozka_DIO(4);
    ObnovIRQ();
}

void TFormGDV::Button2Click() {
    if (Karta.Otevrena == 0) return;
    const PortyKarty v = NastavSmeryPortu(Karta, StavDIO, SlozSmer(Test));
    // Redraws from StavDIO rather than from the buttons, so the tab shows the directions the state
    // really holds after the call, and check boxes appear or vanish with them.
    VypisZalozka_DIO(1);
    Panel0(QString::fromStdString(v.Zprava));
}

void TFormGDV::Button7Click() {
    if (Karta.Otevrena == 0) return;
    // The bytes of all six ports are stored, inputs included, before the flag hands them to the
    // next refresh.
    for (int p = 0; p < GDV_POCET_PORTU; ++p) StavDIO.Vystupy[p].TestDOUT = Bajt(Test.Pole[p]);
    StavDIO.ZapsatDOUT = true;
    NezapsaneDOUT->Zapsano();
    Panel0(kDataZapsana);
}

// The returned function captures this, so it must not outlive the window; both callers pass it
// straight into an EEPROM operation.
platform::Panel0 TFormGDV::SinkPanel0() {
    // The EEPROM operations let no messages through, so each text is painted at once.
    return [this](const std::string& text) {
        Panel0(QString::fromStdString(text));
        StatusBar1->repaint();
    };
}

void TFormGDV::Button4Click() {
    if (Karta.Otevrena == 0) return;
    const Zone5Karty v = CtiZone5Karty(Karta, SinkPanel0());
    // Any other result leaves both StavDIO and the editor as they were.
    if (v.Stav != VysledekZone5::Nactena) return;
    for (int p = 0; p < GDV_POCET_PORTU; ++p) StavDIO.Vystupy[p].PocatecniDOUT = v.Hodnoty.Vystupy[static_cast<size_t>(p)];
    StavDIO.Smer = v.Hodnoty.Smer;
    StavDIO.PullUp = v.Hodnoty.PullUp;
    for (int p = 0; p < GDV_POCET_PORTU; ++p) {
        ((StavDIO.Smer >> p) & 1u ? Pocatecni.OUT[p] : Pocatecni.IN[p])->setChecked(true);
        for (int k = 0; k < 8; ++k)
            Pocatecni.Pole[p][static_cast<size_t>(k)]->setChecked((StavDIO.Vystupy[p].PocatecniDOUT >> k) & 1u);
    }
    CheckBox97->setChecked(StavDIO.PullUp & GDV_PULLUP_ON);
    // Comes after the last setChecked, when the whole editor matches what was read from the card.
    NezapsanePocatecni->Zapsano();
    Panel0(QString::fromStdString(v.Zprava));
}

void TFormGDV::Button5Click() {
    if (Karta.Otevrena == 0) return;
    ZmenaZone5 zmena;
    for (int p = 0; p < GDV_POCET_PORTU; ++p) zmena.Vystupy[static_cast<size_t>(p)] = Bajt(Pocatecni.Pole[p]);
    // SlozSmer puts the wired directions into the record regardless of the buttons.
    zmena.Smer = SlozSmer(Pocatecni);
    zmena.PullUp = CheckBox97->isChecked() ? GDV_PULLUP_ON : 0x00;
    // Any result but Zapsana keeps the edits marked as unwritten, so they can be sent again.
    // StavDIO is not changed by this button.
    if (ZapisZone5Karty(Karta, zmena, SinkPanel0()).Stav == VysledekZone5::Zapsana) NezapsanePocatecni->Zapsano();
}

// Changes the editor alone, so it needs no open card, and Zapsano is not called: the defaults
// reach the card only through Button5Click. They are IN for every port not wired as an output, all
// bits 0 and the pull-ups on.
void TFormGDV::Button6Click() {
    for (int p = 0; p < GDV_POCET_PORTU; ++p) {
        const bool vystup = modelOkna_.smery[static_cast<size_t>(p)] == PevnySmer::Vystup;
        (vystup ? Pocatecni.OUT[p] : Pocatecni.IN[p])->setChecked(true);
        for (QCheckBox* c : Pocatecni.Pole[p]) c->setChecked(false);
    }
    CheckBox97->setChecked(true);
    Panel0(kVychoziVEditoru);
}
