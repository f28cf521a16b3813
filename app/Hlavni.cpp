/*
 * Builds the overview form, walks the cards while it is being built and, when the walk completes,
 * fills the summary and the card list. Prehled is the state these steps share: the grids are
 * written from it, and a card window works on a copy of one of its records, written back when the
 * window closes. Slot s stands in row s + 1 of the list, because row 0 holds the headings. Button,
 * double click and Enter make the same check of the selected row before ZobrazOknoKarty opens its
 * window.
 */
#include "app/Hlavni.h"

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>

#include "platform/ZamekKarty.h"
#include "windows/Mrizka.h"
#include "windows/OknoKarty.h"
#include "windows/Tlacitko.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// The caption of a card window: " MFX-5380KN  (index 0)".
std::string TitulekOkna(const ModelKarty& model, int slot) {
    return std::string(" ") + model.Nazev + "  (index " + std::to_string(slot) + ")";
}


// The board follows the given size, while the chips and the front connector keep fixed sizes. At
// 116 x 88 the board is 94 x 58 with its top left corner at (14, 10).
QPixmap ObrazekKarty(int sirka, int vyska, const QColor& pozadi) {
    QPixmap obr(sirka, vyska);
    obr.fill(pozadi);
    QPainter p(&obr);
    p.setRenderHint(QPainter::Antialiasing);
    // Board with its bracket on the left and the edge connector below.
    const QRectF deska(14, 10, sirka - 22, vyska - 30);
    p.setPen(QPen(QColor(0x10, 0x40, 0x20), 1.5));
    p.setBrush(QColor(0x2E, 0x7D, 0x46));
    p.drawRoundedRect(deska, 3, 3);
    p.setBrush(QColor(0xB0, 0xB0, 0xB8));
    p.setPen(QPen(QColor(0x60, 0x60, 0x68), 1));
    p.drawRect(QRectF(4, 4, 8, vyska - 14));
    p.setBrush(QColor(0xD4, 0xA0, 0x17));
    p.setPen(Qt::NoPen);
    const double prstyY = deska.bottom();
    // Contacts 3 px wide, one every 5 px, kept clear of the board's corners. On the 94 px board x
    // runs from 26 to 96, which makes 15 of them.
    for (double x = deska.left() + 12; x < deska.right() - 8; x += 5) {
        p.drawRect(QRectF(x, prstyY, 3, 10));
    }
    // Bridge, FPGA and microcontroller.
    p.setBrush(QColor(0x20, 0x20, 0x24));
    p.drawRect(QRectF(deska.left() + 10, deska.top() + 18, 22, 22));
    p.drawRect(QRectF(deska.left() + 42, deska.top() + 10, 30, 30));
    // Ends 80 + 14 = 94 px from the board's left edge, exactly the board's width in a 116 px
    // picture; in a narrower one it would stick out.
    p.drawRect(QRectF(deska.left() + 80, deska.top() + 26, 14, 14));
    p.setPen(QColor(0xE0, 0xE0, 0xE0));
    QFont f = p.font();
    f.setPixelSize(7);
    p.setFont(f);
    p.drawText(QRectF(deska.left() + 42, deska.top() + 10, 30, 30), Qt::AlignCenter, "FPGA");
    // Front connector.
    p.setBrush(QColor(0x30, 0x30, 0x90));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(deska.left() + 2, deska.bottom() - 18, 10, 16));
    return obr;
}

// One line per slot whose record has a model, read back from the grid, so it gives what the user
// sees, not the raw record. A missing cell still adds its tab, which keeps the columns aligned:
// with six columns a line has seven fields.
std::string TForm1::TextSeznamuKaret() const {
    std::string text;
    for (int s = 0; s < kPocetSlotu; ++s) {
        if (Prehled.KonfigKarty[static_cast<size_t>(s)].Model.empty()) continue;
        text += "karta " + std::to_string(s);
        for (int c = 0; c < StringGrid1->columnCount(); ++c) {
            const QTableWidgetItem* bunka = StringGrid1->item(s + 1, c);
            text += "\t" + (bunka != nullptr ? bunka->text().toStdString() : std::string());
        }
        text += "\n";
    }
    return text;
}

QIcon IkonaProgramu() {
    QIcon ikona;
    // The card picture on a clear square, drawn at its own size and scaled for the rest.
    const QPixmap karta = ObrazekKarty(116, 88, Qt::transparent);
    // The picture is wider than high, so its width fills the square and the rest is split above
    // and below. For 64 it becomes 64 x 48, drawn 8 px from the top.
    for (const int strana : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap ctverec(strana, strana);
        ctverec.fill(Qt::transparent);
        QPainter p(&ctverec);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPixmap s = karta.scaled(strana, strana, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawPixmap((strana - s.width()) / 2, (strana - s.height()) / 2, s);
        // Painting must be over before the pixmap is copied into the icon; the painter would
        // otherwise stay active on it until the end of the loop body.
        p.end();
        ikona.addPixmap(ctverec);
    }
    return ikona;
}

TForm1::TForm1(QWidget* rodic) : QWidget(rodic) {
    setObjectName("Form1");
    setWindowTitle(" Trivalo - konfigurace karet  (v.1.00)");
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(468, 367);

    Label6 = VytvorPopisek(this, "Label6", "Přehled", 8, 6);

    NastaveniMrizky souhrn;
    souhrn.sloupcu = 2;
    souhrn.radku = 4;
    souhrn.pevnychSloupcu = 1;
    StringGrid2 = VytvorMrizku(this, "StringGrid2", souhrn, {271, 48});
    StringGrid2->setGeometry(8, 24, 323, 4 * 18 + 4);
    StringGrid2->setEnabled(false);
    StringGrid2->setAccessibleName("Přehled");

    auto* panel1 = new QFrame(this);
    panel1->setObjectName("Panel1");
    panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel1->setGeometry(340, 8, 120, 92);
    auto* image1 = new QLabel(panel1);
    image1->setObjectName("Image1");
    image1->setGeometry(2, 2, 116, 88);
    image1->setPixmap(ObrazekKarty(116, 88));
    image1->setAccessibleName("Obrázek karty");

    Label1 = VytvorPopisek(this, "Label1", "Konfigurovatelné karty", 8, 106);

    NastaveniMrizky karty;
    karty.sloupcu = 6;
    // One heading row and one row per slot: this has to stay at least kPocetSlotu + 1, since slot
    // s is written to row s + 1.
    karty.radku = 9;
    karty.pevnychSloupcu = 1;
    karty.pevnychRadku = 1;
    karty.celeRadky = true;
    StringGrid1 = VytvorMrizku(this, "StringGrid1", karty, {53, 123, 78, 63, 63, 60});
    StringGrid1->setGeometry(8, 124, 444, 9 * 18 + 4);
    StringGrid1->setAccessibleName("Konfigurovatelné karty");
    // Tab leaves the list for the buttons; the arrows move in it.
    StringGrid1->setTabKeyNavigation(false);
    StringGrid1->installEventFilter(this);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { StringGrid1DblClick(); });
    // Row 0 is fixed and cannot be selected.
    connect(StringGrid1, &QTableWidget::currentCellChanged, this,
            [this](int radek, int, int predchozi, int) {
                // Goes back to the row the selection came from, or to row 1 when there was none.
                // Setting the cell raises this signal again, but then with a row above 0, so it
                // ends there.
                if (radek == 0) StringGrid1->setCurrentCell(predchozi > 0 ? predchozi : 1, 1);
            });

    Button3 = VytvorTlacitko(this, "Button3", "Vybrat", 296, 300);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);

    Button2 = VytvorTlacitko(this, "Button2", "Konec", 377, 300);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    NastavMnemoniku(Button3, 'V');
    NastavMnemoniku(Button2, 'K');

    StatusBar1 = VytvorStavovyRadek(this, 50);
    StatusBar1->setGeometry(0, 367 - 20, 468, 20);

    // The walk runs inside the constructor and writes to both grids and the status bar, so these
    // must exist by now.
    FormCreate();

    // Centred on the screen it opens on.
    if (const QScreen* obrazovka = screen()) {
        // Uses the area left free by task bars and panels. On one 1920 px wide the form's left
        // edge comes to (1920 - 468) / 2 = 726.
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), obrazovka->availableGeometry()));
    }
}

void TForm1::FormCreate() {
    const auto zahlavi = ZahlaviKaret();
    for (int c = 0; c < 6; ++c) NastavBunku(StringGrid1, c, 0, Q(zahlavi[static_cast<size_t>(c)]));
    for (int s = 0; s < kPocetSlotu; ++s) NastavBunku(StringGrid1, 0, s + 1, Q(TextSlotu(s)));

    // Runs once before the walk and once after it, so the summary has its texts even when the walk
    // does not complete.
    auto zapisSouhrn = [this](bool vyplnit) {
        const auto souhrn = TextySouhrnu(Prehled, vyplnit);
        for (int r = 0; r < 4; ++r) {
            NastavBunku(StringGrid2, 0, r, Q(souhrn[static_cast<size_t>(r)][0]));
            NastavBunku(StringGrid2, 1, r, Q(souhrn[static_cast<size_t>(r)][1]));
        }
        ZrusViditelnyVyber(StringGrid2);
    };
    zapisSouhrn(false);

    ZpravyPruchodu.clear();
    // A card's message names its card: two cards failing alike are two entries.
    std::string nazvana;
    const bool dokoncen = ProvedPruchod(
        Prehled,
        [this, &nazvana](const std::string& text) {
            // A named text left by the other callback replaces this message and is cleared at
            // once, so that it cannot stick to the message after it.
            const std::string t = nazvana.empty() ? text : nazvana;
            nazvana.clear();
            ZpravyPruchodu.push_back(t);
            NastavPanel0(StatusBar1, Q(t));
        },
        [this, &nazvana](int32_t index, int slot, const std::string& text) {
            // Shows nothing itself; it only leaves the text, with the card's name in front, for
            // the next message to pick up.
            nazvana = NazevKartyPruchodu(Prehled, index, slot) + ": " + text;
        });
    // After a broken-off walk the list keeps just its headings and slot labels, and the status bar
    // keeps the last message.
    if (!dokoncen) return;

    zapisSouhrn(true);
    // The cards counted but not listed are named on the counts.
    if (!Prehled.Nekonfigurovatelne.empty()) {
        QString tip = QString(kNadpisNekonfigurovatelnych) + ":";
        for (const auto& k : Prehled.Nekonfigurovatelne) tip += "\n" + Q(TextNekonfigurovatelneKarty(k));
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 2; ++c) StringGrid2->item(r, c)->setToolTip(tip);
        }
        StringGrid2->setAccessibleDescription(tip);  // what a screen reader says of the summary
    }
    for (int s = 0; s < kPocetSlotu; ++s) VyplnRadek(s);
    // Selects the first slot's row, so Enter and the button have a row to work on without a click.
    StringGrid1->setCurrentCell(1, 1);
}

// Writes the row of slot s from its record, both after the walk and again after a card window
// closes. Column 0 is left alone, as FormCreate has already put the slot's label there.
void TForm1::VyplnRadek(int s) {
    const TKarta& karta = Prehled.KonfigKarty[static_cast<size_t>(s)];
    if (!RadekVyplnen(karta)) return;
    const auto radek = RadekKarty(s, karta);
    const std::string& proc = Prehled.Neidentifikovana[static_cast<size_t>(s)];
    // A card the walk could not identify has no Card ID to show: its row says so and
    // why, in the tooltip and to a screen reader.
    const QString tip = proc.empty() ? QString() : QString(kKartaNenactena) + ": " + Q(proc);
    for (int c = 1; c < 6; ++c) {
        const QString text = c == 5 && !proc.empty() ? QString(kCardIdNenacteno) : Q(radek[static_cast<size_t>(c)]);
        NastavBunku(StringGrid1, c, s + 1, text);
        QTableWidgetItem* bunka = StringGrid1->item(s + 1, c);
        // Set even when empty: a card identified since the last call loses its old explanation
        // this way.
        bunka->setToolTip(tip);
        bunka->setData(Qt::AccessibleDescriptionRole, tip);
    }
}

// The range test must come before the array access: the heading row gives s = -1 and no current
// row gives s = -2.
bool TForm1::SlotVybranehoRadkuPouzit() const {
    const int s = StringGrid1->currentRow() - 1;
    return Prehled.PocetKonfig != 0 && s >= 0 && s < kPocetSlotu &&
           Prehled.KonfigKarty[static_cast<size_t>(s)].Pouzita != 0;
}

void TForm1::Button3Click() {
    if (SlotVybranehoRadkuPouzit()) ZobrazOknoKarty();
}

void TForm1::StringGrid1DblClick() {
    if (SlotVybranehoRadkuPouzit()) ZobrazOknoKarty();
}

void TForm1::StringGrid1KeyPress(char klavesa) {
    if (klavesa == 13 && SlotVybranehoRadkuPouzit()) ZobrazOknoKarty();
}

void TForm1::Button2Click() { close(); }

bool TForm1::eventFilter(QObject* objekt, QEvent* udalost) {
    if (objekt == StringGrid1 && udalost->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(udalost);
        switch (k->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Both Enter keys arrive as 13, the carriage return StringGrid1KeyPress tests for.
                // The event is consumed even when the row's slot is not in use.
                StringGrid1KeyPress(13);
                return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                break;
            default:
                // Every other key does nothing here: a letter would otherwise move the
                // selection to a row starting with it (the view's keyboard search), and a
                // following Enter would open a card the user did not pick.
                return true;
        }
    }
    // The base class lets the event through, so the navigation keys reach the grid and move the
    // selection there.
    return QWidget::eventFilter(objekt, udalost);
}

// Opens the window of the selected card and blocks until it closes. The order is fixed: make the
// window, take the card's lock, copy the record in, run, release the lock, copy the record back.
void TForm1::ZobrazOknoKarty() {
    const int radek = StringGrid1->currentRow();
    if (radek <= 0) return;
    NastavPanel0(StatusBar1, "Ok");
    const int s = radek - 1;
    TKarta& slot = Prehled.KonfigKarty[static_cast<size_t>(s)];

    const ModelKarty* model = NajdiModel(slot.KodModelu);
    // An unknown code and a model for which no window is made end alike, in the message below,
    // before any lock is taken.
    OknoKarty* okno = model != nullptr ? VytvorOknoKarty(model->Okno, this) : nullptr;
    if (okno == nullptr) {
        NastavPanel0(StatusBar1, "Nepodporovaná karta");
        return;
    }

    // While another program has the card, its window is not opened: the overview says
    // who holds it. Held here, the lock spans the window's own opening of the card.
    std::string zprava;
    if (!platform::ZamkniKartu(slot.Bus, slot.Slot, zprava)) {
        // The window was made before the lock was tried, so this way out has to delete it as well.
        delete okno;
        NastavPanel0(StatusBar1, QString::fromStdString(zprava));
        return;
    }
    okno->Karta = slot;
    okno->Radek = s;
    // A stored reason means the walk could not identify this card, which leaves that job to the
    // window.
    okno->Identifikovat = !Prehled.Neidentifikovana[static_cast<size_t>(s)].empty();
    okno->setWindowTitle(QString::fromStdString(TitulekOkna(*model, s)));
    okno->exec();
    // Releases by the list's own record, which still has the bus and slot the lock was taken with,
    // as the window's copy is written back only afterwards.
    platform::OdemkniKartu(slot.Bus, slot.Slot);
    // Takes over the whole record, not just the texts shown: the checksum counts in SouctyMCU have
    // to carry on in the card's next window.
    slot = okno->Karta;
    // Identified by its window, the card's row shows what the window read.
    if (!okno->Identifikovat) {
        // The reason has to go before the row is written, or VyplnRadek would still show the card
        // as unidentified. For a card identified from the start it is empty already.
        Prehled.Neidentifikovana[static_cast<size_t>(s)].clear();
        VyplnRadek(s);
    }
    delete okno;
}
