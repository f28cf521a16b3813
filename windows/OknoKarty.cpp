/*
 * Runs the modal window of one card, from opening its connection to closing it. The first show
 * event leads to FormShow, which opens the connection, identifies the card if asked, lets the
 * derived window do its steps and starts the interrupt test; only then does Timer1 begin to
 * refresh the tabs and feed the recording. Longer operations are bracketed by ZacniOperaci and
 * SkonciOperaci. The flags operaceBezi_, obnovaBezi_ and zavreno_ keep operations, refreshes and
 * closing apart, since events can arrive while one of them waits on the card. Closing goes through
 * done to FormClose, which stops the timer, the recording and the interrupt test before the
 * connection.
 */
#include "windows/OknoKarty.h"

#include <algorithm>
#include <memory>

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include "access/U_Kx.h"
#include "drivers/IdentitaKarty.h"
#include "drivers/ThreadIRQ.h"
#include "kontroly/Protokol.h"
#include "operations/OperaceIdentifikace.h"
#include "operations/OperaceTestuKarty.h"
#include "link/VRP.h"
#include "platform/Cas.h"
#include "windows/HistorieKarty.h"
#include "windows/Mrizka.h"
#include "windows/SpolecneZalozky.h"
#include "windows/StavovyRadek.h"
#include "windows/Tlacitko.h"
#include "cisla/Vstupy.h"

// The length is passed along, so a zero byte does not cut the text short; byte 0xE1 becomes the
// character U+00E1.
QString TextKarty(const std::string& s) {
    // Identity texts are bytes from the card; shown one character per byte.
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

OknoKarty::OknoKarty(QWidget* vlastnik, const PopisRodiny& rodina, int sirka, int vyska, int sirkaHodnot)
    : QDialog(vlastnik), Rodina(rodina), sirkaHodnot_(sirkaHodnot) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(sirka, vyska);
    setModal(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setGeometry(4, 4, sirka - 8, vyska - 62);
    PageControl1->setStyleSheet("QTabBar::tab { padding: 3px 5px; }");
    PageControl1->setAccessibleName("Záložky okna karty");

    TabSheet1 = PridejZalozku("TabSheet1", "Info");
    QWidget* info = TabSheet1;
    Label6 = VytvorPopisek(info, "Label6", "Přehled", 8, 6);
    NastaveniMrizky n;
    n.sloupcu = 2;
    // The rows are counted on an empty card, so RadkyInfo has to give as many for a card that was
    // read: NastavBunku silently skips a row the grid does not have.
    n.radku = static_cast<int>(RadkyInfo(TKarta{}, Rodina).size());
    n.pevnychSloupcu = 1;
    n.vyskaRadku = 17;
    n.posuvnikSvisly = true;
    n.pozadi = info->palette().color(QPalette::ToolTipBase);
    StringGrid1 = VytvorMrizku(info, "StringGrid1", n, {217, sirkaHodnot});
    StringGrid1->setGeometry(8, 24, 217 + sirkaHodnot + 22, n.radku * 17 + 4);
    // Installed only once StringGrid1 exists, because the page's resize event leads to UmistiInfo,
    // which uses the grid.
    info->installEventFilter(this);  // the grid follows the page's size (UmistiInfo)
    StringGrid1->setEnabled(false);
    StringGrid1->setAccessibleName("Přehled karty");
    StringGrid1->installEventFilter(this);
    // A scroll area gets its mouse and wheel events on the viewport, so a filter on the grid alone
    // would miss them.
    StringGrid1->viewport()->installEventFilter(this);

    const std::vector<RadekInfo> radky = RadkyInfo(TKarta{}, Rodina);
    for (size_t r = 0; r < radky.size(); ++r) {
        NastavBunku(StringGrid1, 0, static_cast<int>(r), QString::fromStdString(radky[r].Popisek));
    }
    ZrusViditelnyVyber(StringGrid1);

    StatusBar1 = VytvorStavovyRadek(this, 50);
    StatusBar1->setGeometry(0, vyska - 20, sirka, 20);

    Button1 = VytvorTlacitko(this, "Button1", "Cancel", sirka - 83, vyska - 50);
    NastavMnemoniku(Button1, 'C');
    connect(Button1, &QPushButton::clicked, this, &OknoKarty::Button1Click);
    // The buttons are 75 pixels wide and 81 apart, which leaves gaps of 6. In a window 600 wide
    // Cancel starts at 517 and this one at 436.
    ButtonProtokol = VytvorTlacitko(this, "ButtonProtokol", "Protokol", sirka - 83 - 81, vyska - 50);
    NastavMnemoniku(ButtonProtokol, 'o');
    ButtonProtokol->setAccessibleName("Protokol: test karty a uložení protokolu");
    ButtonProtokol->setToolTip("Otestuje kartu a uloží protokol o testu (HTML a JSON)");
    connect(ButtonProtokol, &QPushButton::clicked, this, &OknoKarty::ProtokolClick);
    // ZacniOperaci disables the controls in this list for the length of an operation.
    PrvkyOperaci.push_back(ButtonProtokol);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    PridejHistoriiKarty(*this);
}

QWidget* OknoKarty::PridejZalozku(const char* jmeno, const QString& text) {
    auto* stranka = new QWidget();
    stranka->setObjectName(jmeno);
    const QSignalBlocker ticho(PageControl1);  // adding pages is not a user's tab change
    PageControl1->addTab(stranka, text);
    return stranka;
}

// A window without this tab does not call it. ObnovIRQ and TestIRQVypnut therefore test
// StringGrid11 and Button12 for null before they use them.
void OknoKarty::PridejZalozkuIRQ() {
    QWidget* z = PridejZalozku("TabSheet9", "Test - IRQ");
    VytvorPopisek(z, "Label12", "Obvody přerušení", 8, 6);
    StringGrid11 = VytvorMrizku(z, "StringGrid11", MrizkaKarty(3, 2), {150, 150, 150});
    UmistiMrizku(StringGrid11, 8, 24);
    StringGrid11->setEnabled(false);
    StringGrid11->setAccessibleName("Obvody přerušení");
    NastavBunku(StringGrid11, 1, 0, "Počet IRQ (perioda 250ms)");
    NastavBunku(StringGrid11, 2, 0, "IRQ TimerReg (maximum)");
    NastavBunku(StringGrid11, 0, 1, "Generátor časových značek");
    NastavBunku(StringGrid11, 1, 1, "0");
    NastavBunku(StringGrid11, 2, 1, "0");
    ZrusViditelnyVyber(StringGrid11);
    Button12 = VytvorTlacitko(z, "Button12", "Start", 8, 70);
    NastavMnemoniku(Button12, 'S');
    connect(Button12, &QPushButton::clicked, this, &OknoKarty::Button12Click);
}

// A family supplies one of two start functions. The second is called without a test, so it must be
// set wherever SpustIRQ is null.
bool OknoKarty::SpustTestIRQ(std::string& zprava) {
    if (Rodina.SpustIRQ != nullptr) return Rodina.SpustIRQ(Karta, zprava);
    return Rodina.SpustIRQSeZesilenim(Karta, ZesileniOkna(), zprava);
}

void OknoKarty::ZastavTestIRQ() {
    std::string zprava;
    Rodina.ZastavIRQ(Karta, zprava);
}

// The pointer carries no ownership and can be null. Callers fetch it anew for each use and test
// it.
TThreadIRQ* OknoKarty::VlaknoIRQ() const { return ThreadIRQKarty(Karta).get(); }

void OknoKarty::Panel0(const QString& text, const QString& doHistorie) {
    // A reply the link took although its checksum did not add up is told once, before
    // the text of the operation that took it.
    if (VRP_VezmiOznameni(Karta.SouctyMCU)) NastavPanel0(StatusBar1, VRP_OZNAMENI_SOUCTU);
    // This replaces the notice in the panel at once, so the notice remains readable only in the
    // status bar's history.
    NastavPanel0(StatusBar1, text, doHistorie);
}

void OknoKarty::Panel0(const platform::PocetBloku& pocet) {
    if (VRP_VezmiOznameni(Karta.SouctyMCU)) NastavPanel0(StatusBar1, VRP_OZNAMENI_SOUCTU);
    if (auto* radek = qobject_cast<StavovyRadek*>(StatusBar1)) {
        radek->NastavPocet(pocet);
    } else {
        NastavPanel0(StatusBar1, QString::fromStdString(pocet.Text()));
    }
}

// The panel gets the short general message and the history the full one, with the field, the entry
// and the allowed range. The four texts go into one arg call, which substitutes them in a single
// pass: a "%4" typed by the user stays as typed.
void OknoKarty::ChybaHodnoty(const QString& pole, const QString& zadano, const QString& povoleno) {
    const QString co = zadano.isEmpty() ? QString("nic nezadáno") : "„" + zadano + "“";
    Panel0(kChybaZadanychHodnot,
           QString("%1 – %2: %3 (povoleno: %4)").arg(QString(kChybaZadanychHodnot), pole, co, povoleno));
}

void OknoKarty::NastavCitaceZalozky(const ZalozkaCitacu& zalozka,
                                    const std::function<void(size_t, const NastaveniCitaceZalozky&)>& uloz) {
    const bool prijato = zalozka.Nastav(
        [this](const QLineEdit* pole, const QString& nazev, uint32_t min, uint32_t max, uint32_t& hodnota) {
            return CtiCeleCisloPole(pole, nazev, min, max, hodnota);
        },
        uloz);
    // When a field was refused, CtiCeleCisloPole has already put the reason in the panel, and
    // nothing may overwrite it here.
    if (prijato) Panel0(kCitaceNastaveny);
}

bool OknoKarty::CtiCeleCisloPole(const QLineEdit* pole, const QString& nazev, uint32_t min, uint32_t max,
                                 uint32_t& hodnota) {
    const QString text = pole->text().trimmed();
    uint32_t h = 0;
    // The number is parsed into a local, so the caller's value stays untouched on refusal. With a
    // range of 1 to 100, "0" parses but is refused, and an empty field fails in the parser.
    if (!CtiCeleCislo32(text.toStdString(), h) || h < min || h > max) {
        ChybaHodnoty(nazev, text, QString("celé číslo %1 až %2").arg(min).arg(max));
        return false;
    }
    hodnota = h;
    return true;
}

// While the card test runs, panel 0 shows its progress, so a refusal goes only to the status bar's
// notice, which SkonciOperaci clears. The cast relies on StatusBar1 coming from
// VytvorStavovyRadek.
void OknoKarty::Odmitni(const QString& text) {
    if (!protokolBezi_) Panel0(text);
    static_cast<StavovyRadek*>(StatusBar1)->NastavUpozorneni(text);
}
QString OknoKarty::Panel0Text() const { return ::Panel0Text(StatusBar1); }

// Fills the value column by row index, in the order the constructor used for the captions. The
// text for an unknown FPGA state goes to row 9 by its number, so a change in the order of
// RadkyInfo's rows must be followed here.
void OknoKarty::VyplnInfo() {
    const std::vector<RadekInfo> radky = RadkyInfo(Karta, Rodina);
    for (size_t r = 0; r < radky.size(); ++r) NastavBunku(StringGrid1, 1, static_cast<int>(r), TextKarty(radky[r].Hodnota));
    // No identity text read yet: the FPGA's state is not known, and a card that did not
    // answer is not a card whose FPGA failed to boot.
    if (Rodina.Mikropocitac && Karta.StavFPGA.empty())
        NastavBunku(StringGrid1, 1, 9, neodpovedela_ ? kStavFpgaNeodpovida : kStavFpgaNezjisten);
    ZrusViditelnyVyber(StringGrid1);
}

void OknoKarty::UmistiInfo() {
    // The value column takes what the page leaves beside the captions and the scroll bar,
    // at most the layout's width.
    const int okraje = 2 * StringGrid1->frameWidth() + StringGrid1->verticalScrollBar()->sizeHint().width();
    // For example, with captions of 217, a value width of 300, okraje 20, a page 500 wide and the
    // grid at x = 8, this is min(537, 484) = 484, and the value column gets 484 - 20 - 217 = 247.
    const int sirka = std::min(StringGrid1->columnWidth(0) + sirkaHodnot_ + okraje,
                               TabSheet1->width() - 2 * StringGrid1->x());
    // A page too narrow for any value column leaves the grid as it is; the width computed below
    // would be zero or negative.
    if (sirka <= StringGrid1->columnWidth(0) + okraje) return;
    StringGrid1->resize(sirka, StringGrid1->height());
    StringGrid1->setColumnWidth(1, sirka - okraje - StringGrid1->columnWidth(0));
}

// QDialog would close on Escape and could press a button on Enter. Both are swallowed here, so a
// stray key cannot end the work with the card.
void OknoKarty::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            e->accept();
            return;
        default:
            QDialog::keyPressEvent(e);
    }
}

void OknoKarty::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A window can get further show events, for instance when it is shown again after being
    // hidden. The connection is opened on the first only, and by then the derived constructors
    // have added their buttons for the tab order.
    if (!zobrazeno_) {
        zobrazeno_ = true;
        PoradiTabulatoru();
        FormShow();
    }
}

void OknoKarty::PoradiTabulatoru() {
    // Tab follows the screen: after the tab bar and the page, the bottom row from left
    // to right (the buttons are made in another order), then the status bar's history.
    std::vector<QWidget*> rada;
    if (ButtonZaznam != nullptr) rada.push_back(ButtonZaznam);
    rada.push_back(ButtonProtokol);
    rada.push_back(Button1);
    if (auto* historie = StatusBar1->findChild<QToolButton*>("TlacitkoHistorie")) rada.push_back(historie);
    for (size_t i = 1; i < rada.size(); ++i) setTabOrder(rada[i - 1], rada[i]);
}

// The Info page is filled first, so the window shows what is known even if the connection does not
// open; in that case the timer stays off. A failed identification does not end the sequence: the
// derived window's steps and the interrupt test still follow.
void OknoKarty::FormShow() {
    VyplnInfo();
    std::string zprava;
    if (!sezeni_.Otevri(zprava)) {
        Panel0(QString::fromStdString(zprava));
        return;
    }
    if (Identifikovat) IdentifikujPoOtevreni();
    KrokyPoOtevreni();
    if (SpustTestIRQ(zprava)) {
        Timer1->start();
    } else {
        // The closing gets its own message variable, so that the reason why the interrupt test did
        // not start survives to be shown.
        std::string z2;
        sezeni_.Zavri(z2);
        Panel0(QString::fromStdString(zprava));
    }
}

void OknoKarty::IdentifikujPoOtevreni() {
    std::string zprava;
    if (!Rodina.IdentifikaceKarty(Karta, zprava)) {
        // A silent card is recognised by the exact text of the driver's message, so that text and
        // the constant must stay the same. The flag has to be set before VyplnInfo, which chooses
        // the FPGA text by it.
        neodpovedela_ = zprava == kZpravaChybaPovel0;
        VyplnInfo();
        // The driver's text first, as everywhere, then what it means.
        Panel0(QString::fromStdString(neodpovedela_ ? zprava + " – mikrokontrolér karty neodpovídá" : zprava));
        return;
    }
    // Cleared only on success: after a failure the request to identify the card stands.
    Identifikovat = false;
    neodpovedela_ = false;
    if (!Rodina.InfoKarty(Karta, zprava)) Panel0(QString::fromStdString(zprava));
    VyplnInfo();
}

void OknoKarty::FormClose() {
    if (zavreno_) return;
    // Set before anything else, so that a refresh or an operation still on the stack does not
    // start the timer again when it resumes.
    zavreno_ = true;
    Timer1->stop();
    // The window is going away: the recording's file is closed, nothing is shown.
    QString duvod;
    zaznam_.Ukonci(duvod);
    // Nothing waits here for a refresh: refreshes run on this thread, and one that let
    // this close happen while it waited on the card finds the connection closed when
    // it resumes.
    if (Karta.Otevrena != 0) {
        // The interrupt test works on the card's connection, so it is stopped while that is still
        // open.
        ZastavTestIRQ();
        std::string zprava;
        sezeni_.Zavri(zprava);  // the window is going away: nothing is shown
    }
}

void OknoKarty::closeEvent(QCloseEvent* e) {
    if (operaceBezi_) {
        Odmitni(kNelzeZavrit);
        e->ignore();
        return;
    }
    // QDialog's own handler calls reject, which ends in done, so the title bar's button and Cancel
    // release the card along the same path.
    QDialog::closeEvent(e);
}

void OknoKarty::done(int vysledek) {
    // The operation running lower on the stack still uses the connection: the window
    // stays open until it ends.
    if (operaceBezi_) {
        Odmitni(kNelzeZavrit);
        return;
    }
    // Runs before QDialog::done, which lets exec return: whoever waits there finds the connection
    // already closed.
    FormClose();
    QDialog::done(vysledek);
}

// Returns true when the operation may run, and SkonciOperaci must then follow. False means either
// a refusal, told to the user, or a delay: during a refresh the command is queued to the event
// loop and tried again from there. A caller therefore passes its own call as prikaz and returns at
// once on false.
bool OknoKarty::ZacniOperaci(const std::function<void()>& prikaz) {
    if (operaceBezi_) {
        Odmitni(kProbihaOperace);
        return false;
    }
    if (obnovaBezi_) {
        QTimer::singleShot(0, this, prikaz);
        return false;
    }
    operaceBezi_ = true;
    vypnuto_.clear();
    for (QWidget* w : PrvkyOperaci) {
        // Only controls that were enabled are remembered, so SkonciOperaci does not enable one
        // that was off for another reason.
        if (w->isEnabled()) {
            w->setEnabled(false);
            vypnuto_.push_back(w);
        }
    }
    return true;
}

void OknoKarty::PozastavObnovu() {
    if (!Timer1->isActive()) return;
    Timer1->stop();
    // Noted only when the timer was really running, so SkonciOperaci does not start one that was
    // off before the operation.
    obnovaPozastavena_ = true;
}

void OknoKarty::SkonciOperaci() {
    for (QWidget* w : vypnuto_) w->setEnabled(true);
    vypnuto_.clear();
    operaceBezi_ = false;
    if (obnovaPozastavena_) {
        obnovaPozastavena_ = false;
        // The window may have closed or the connection gone during the operation; the refresh then
        // stays off.
        if (!zavreno_ && Karta.Otevrena != 0) Timer1->start();
    }
    // PageControl1Change measures its quiet time from this moment.
    skoncilaMs_ = platform::GetTickCount();
    skoncila_ = true;
    static_cast<StavovyRadek*>(StatusBar1)->NastavUpozorneni({});
}

void OknoKarty::Button1Click() { reject(); }

// Stops the window's refresh, interrupt test and counters, runs the card test, restores what ran
// before, and then offers to save the result. The saving comes last so that the card does not
// stand idle while the user chooses a file.
void OknoKarty::ProtokolClick() {
    if (Karta.Otevrena == 0) return;
    if (!ZacniOperaci([this] { ProtokolClick(); })) return;
    ProbihaOperace operace(*this);
    // The window's own test machinery rests while the card test drives the card.
    const bool casovacBezel = Timer1->isActive();
    // Both states are read before anything is stopped, as they decide what is started again
    // afterwards.
    const bool citaceBezely = CitaceBezi();
    protokolBezi_ = true;
    Timer1->stop();
    TestIRQVypnut();
    ZastavTestIRQ();
    CitaceDoKlidu();
    ZadaniTestu zadani;
    zadani.Radek = Radek;
    zadani.Prubeh = [this](const std::string& t) {
        Panel0(QString::fromStdString(t));
        // Draws the progress text immediately instead of waiting for the event loop, which the
        // running test holds up.
        StatusBar1->repaint();
    };
    const TestKarty test = OtestujKartu(Karta, zadani);
    const ProtokolKarty& protokol = test.Protokol;
    protokolBezi_ = false;
    VyplnInfo();
    std::string zprava;
    // With the connection closed the interrupt test is not tried, and zprava stays empty. Timer
    // and counters below come back only if this succeeded.
    const bool obnoveno = Karta.Otevrena != 0 && SpustTestIRQ(zprava);
    if (casovacBezel && !zavreno_ && obnoveno) Timer1->start();
    // The counters the user had running count again with the tab's settings.
    if (citaceBezely && obnoveno) SpustCitaceOkna();
    const QString souhrn = QString::fromStdString(test.Zprava);
    Panel0(souhrn);

    std::unique_ptr<QFileDialog> dialog(VytvorSaveDialogProtokolu(this, QString::fromStdString(ZakladJmenaProtokolu(protokol))));
    const int vysledek = dialog->exec();
    ZapamatujSlozkuDialogu(dialog.get(), vysledek);
    const QStringList vybrane = dialog->selectedFiles();
    if (vysledek == QDialog::Accepted && !vybrane.isEmpty() && !vybrane.front().isEmpty()) {
        QString html = vybrane.front();
        // "test" becomes "test.html", while "test.HTML" stays as it is.
        if (!html.endsWith(".html", Qt::CaseInsensitive)) html += ".html";
        const UlozeniProtokolu u = UlozProtokolJako(protokol, html.toStdString());
        // After a successful save the panel shows the summary alone and the history adds the path.
        // After a failure the second text is empty, so panel and history both get the reason.
        Panel0(u.Ulozen ? souhrn : souhrn + " – protokol neuložen: " + QString::fromStdString(u.Chyba),
               u.Ulozen ? souhrn + " – protokol: " + QDir::toNativeSeparators(html) : QString());
    } else {
        Panel0(souhrn + " – protokol neuložen");
    }
    // Told last, because the messages about saving would otherwise replace it.
    if (!obnoveno) Panel0(souhrn + " – " + QString::fromStdString(zprava));
}

void OknoKarty::Button12Click() {
    irqBezi_ = !irqBezi_;
    // The thread itself is started in FormShow; the button only switches its flag. Relaxed order
    // is enough, as no other data is handed over with it.
    if (TThreadIRQ* v = VlaknoIRQ()) v->Povoleno.store(irqBezi_ ? 1 : 0, std::memory_order_relaxed);
    Button12->setText(irqBezi_ ? "Stop" : "Start");
    Panel0("Ok");
}

// Clears the flag and resets the caption but leaves the thread running; ending the test is the
// work of ZastavTestIRQ.
void OknoKarty::TestIRQVypnut() {
    irqBezi_ = false;
    if (TThreadIRQ* v = VlaknoIRQ()) v->Povoleno.store(0, std::memory_order_relaxed);
    if (Button12 != nullptr) Button12->setText("Start");
}

void OknoKarty::PageControl1Change() {
    TestIRQVypnut();
    // A running operation's texts stay: a tab change in its middle is no event of it.
    // Nor does the result go just after it ended: a click the user made while the
    // operation blocked the window arrives then, and its "Ok" would hide the result.
    const bool tesnePoOperaci = skoncila_ && platform::GetTickCount() - skoncilaMs_ < kKlidPoOperaciMs;
    if (!operaceBezi_ && !tesnePoOperaci) Panel0("Ok");
}

void OknoKarty::Timer1Timer() {
    if (Karta.Otevrena == 0) return;
    // The timer rests during the refresh, so a slow read cannot be entered again by the next tick.
    // The 100 ms count from the end of the work: after a refresh of 40 ms the next one begins
    // about 140 ms after the last began.
    Timer1->stop();
    obnovaBezi_ = true;
    // A row's time is when its refresh began to read.
    const platform::ZnackaCasu znacka = platform::SkutecnaZnackaCasu();
    const uint64_t casUs = platform::Mikrosekundy();
    ObnovZalozky();
    obnovaBezi_ = false;
    // The connection and the window are checked again, since both may have been closed while
    // ObnovZalozky waited on the card.
    if (zaznam_.Bezi() && Karta.Otevrena != 0 && !zavreno_) ZapisRadekZaznamu(platform::TextIso8601(znacka), casUs);
    if (!zavreno_) Timer1->start();
}

// ---------------------------------------------------------------------------------
// Recording.

void OknoKarty::PovolZaznam(const std::vector<SloupecZaznamu>& sloupce) {
    sloupceZaznamu_ = sloupce;
    // Left of "Protokol" and "Cancel".
    ButtonZaznam = VytvorTlacitko(this, "ButtonZaznam", "Záznam", width() - 83 - 81 - 81, height() - 50);
    ButtonZaznam->setCheckable(true);
    NastavMnemoniku(ButtonZaznam, 'm');
    ButtonZaznam->setAccessibleDescription("Hodnoty z každé obnovy testovacích záložek do souboru CSV");
    // Whatever toggles the button (a click, the keyboard, a screen reader's toggle
    // action, which emits no click), the recording follows, and the button is then
    // drawn as the recording is.
    connect(ButtonZaznam, &QPushButton::toggled, this, [this](bool zapnuto) {
        // The comparison tells a wish from an echo: the click handler is called only if the
        // button's new state differs from the recording's.
        if (zapnuto != zaznam_.Bezi()) ButtonZaznamClick();
        UkazStavZaznamu();
    });
}

void OknoKarty::UkazStavZaznamu() {
    if (ButtonZaznam == nullptr) return;
    // Without the blocker, setChecked would emit toggled and come back through the handler that
    // called this.
    const QSignalBlocker ticho(ButtonZaznam);
    ButtonZaznam->setChecked(zaznam_.Bezi());
}

void OknoKarty::ButtonZaznamClick() {
    if (zaznam_.Bezi()) {
        UkonciZaznam();
        return;
    }
    // The toggle has already checked the button, but nothing is recorded yet. It goes back up
    // while the dialog is open, so cancelling needs no further correction.
    UkazStavZaznamu();
    std::unique_ptr<QFileDialog> dialog(VytvorDialogZaznamu(this));
    const int vysledek = dialog->exec();
    ZapamatujSlozkuDialogu(dialog.get(), vysledek);
    if (vysledek != QDialog::Accepted) return;
    const QStringList soubory = dialog->selectedFiles();
    if (soubory.isEmpty() || soubory.front().isEmpty()) return;
    ZacniZaznam(soubory.front(), FormatZDialogu(dialog.get()));
}

bool OknoKarty::ZacniZaznam(const QString& soubor, FormatZaznamu format) {
    QString duvod;
    // One recording at a time: the running one is closed before the new file is opened, and its
    // closing reason is not shown.
    if (zaznam_.Bezi()) zaznam_.Ukonci(duvod);
    if (!zaznam_.Zacni(soubor, format, sloupceZaznamu_, duvod)) {
        Panel0(QString("Soubor záznamu %1 nelze vytvořit: %2").arg(QDir::toNativeSeparators(soubor), duvod));
        UkazStavZaznamu();
        return false;
    }
    UkazStavZaznamu();
    UkazZaznam(true);
    return true;
}

void OknoKarty::UkonciZaznam() {
    if (!zaznam_.Bezi()) {
        UkazStavZaznamu();
        return;
    }
    const QString soubor = QDir::toNativeSeparators(zaznam_.Soubor());
    QString duvod;
    const bool zapsano = zaznam_.Ukonci(duvod);
    UkazStavZaznamu();
    if (zapsano) {
        Panel0(QString("Záznam ukončen: %1, zaznamenáno řádků: %2").arg(soubor).arg(zaznam_.Radku()));
    } else {
        Panel0(QString("Chyba zápisu záznamu do souboru %1: %2; zaznamenáno řádků: %3")
                   .arg(soubor, duvod)
                   .arg(zaznam_.Radku()));
    }
}

void OknoKarty::ZapisRadekZaznamu(const std::string& cas, uint64_t casUs) {
    QString duvod;
    if (!zaznam_.Zapis(cas, casUs, RadekZaznamu(), duvod)) {
        // The button follows the recording's own state after the failed write.
        UkazStavZaznamu();
        Panel0(QString("Chyba zápisu záznamu do souboru %1: %2; zaznamenáno řádků: %3")
                   .arg(QDir::toNativeSeparators(zaznam_.Soubor()), duvod)
                   .arg(zaznam_.Radku()));
        return;
    }
    UkazZaznam(false);
}

// Keeps the recording's line in panel 0 without hiding other messages. A foreign text seen first
// at 10.0 s keeps the panel until 13.0 s; a second foreign text in that time does not restart the
// wait. The recording's own text is renewed at most once a second, and hned skips both waits. Zero
// in jinyTextOdUs_ means that no foreign text is being timed.
void OknoKarty::UkazZaznam(bool hned) {
    const uint64_t ted = platform::Mikrosekundy();
    if (!hned) {
        if (Panel0Text() != textZaznamu_) {
            if (jinyTextOdUs_ == 0) jinyTextOdUs_ = ted;
            if (ted - jinyTextOdUs_ < 3'000'000) return;
        } else if (ted - ukazanoUs_ < 1'000'000) {
            return;
        }
    }
    jinyTextOdUs_ = 0;
    ukazanoUs_ = ted;
    // A count in parentheses: the window's history keeps it as one entry.
    textZaznamu_ = QString("Záznam do souboru %1 (%2)").arg(QDir::toNativeSeparators(zaznam_.Soubor())).arg(zaznam_.Radku());
    Panel0(textZaznamu_);
}

void OknoKarty::ObnovIRQ() {
    TThreadIRQ* v = VlaknoIRQ();
    if (Karta.Otevrena == 0 || v == nullptr || StringGrid11 == nullptr) return;
    // The two values are loaded separately from a running thread, so they need not belong to the
    // same instant.
    NastavBunku(StringGrid11, 1, 1, QString::number(v->PocetIRQ.load(std::memory_order_relaxed)));
    NastavBunku(StringGrid11, 2, 1, QString::number(v->TimerRegMax.load(std::memory_order_relaxed)));
}

bool OknoKarty::eventFilter(QObject* objekt, QEvent* udalost) {
    // The resize event is only observed and goes on to the page, unlike the mouse events below,
    // which end here.
    if (objekt == TabSheet1 && udalost->type() == QEvent::Resize) UmistiInfo();
    // The Info grid neither scrolls on the mouse wheel nor selects a cell.
    if ((objekt == StringGrid1 || objekt == StringGrid1->viewport()) &&
        (udalost->type() == QEvent::Wheel || udalost->type() == QEvent::MouseButtonPress ||
         udalost->type() == QEvent::MouseButtonDblClick)) {
        udalost->accept();
        return true;
    }
    return QDialog::eventFilter(objekt, udalost);
}
