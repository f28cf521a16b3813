// The frame every card window stands on: the "Info" tab, status bar panel 0, "Cancel",
// the 100 ms refresh timer, the "Test - IRQ" tab, and the life of the card connection
// (opened when the window is shown, closed when it is closed). A family window adds
// its own tabs and supplies its steps: what it does once the card is open, how its
// interrupt test starts and stops, and its refresh.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "access/RodinyKaret.h"
#include "access/U_KxType.h"
#include "drivers/Rodiny.h"
#include "drivers/ZaznamKarty.h"
#include "memory/Texty.h"
#include "operations/OperaceIdentifikace.h"
#include "operations/SezeniKarty.h"
#include "platform/Pumpa.h"
#include "windows/ZaznamOkna.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QTimer;
class TThreadIRQ;
struct NastaveniCitaceZalozky;
struct ZalozkaCitacu;

class OknoKarty : public QDialog {
    Q_OBJECT
public:
    // The window's own copy of the card record, filled before it is shown and taken
    // back after it has closed.
    TKarta Karta;
    // The card's row in the overview (its slot), written into the card test's report;
    // -1 while the window was not opened from the overview.
    int Radek = -1;
    // The start-up walk could not identify the card (it was held by another program,
    // or did not answer): the window identifies it and reads its info once it has
    // opened it, and clears this when that succeeded.
    bool Identifikovat = false;

    // The maker's PCI vendor ID as row 0 of the Info tab shows it.
    static constexpr const char* kPciVid = kPciVidKarty;

public slots:
    void FormShow();
    void FormClose();
    void Button1Click();
    void Button12Click();
    // "Protokol": the card test on the window's open card, its own test machinery
    // paused meanwhile and restored after; the report saved through the file dialog,
    // the summary in panel 0.
    void ProtokolClick();
    void PageControl1Change();
    // "Záznam": the file dialog, then every refresh's row into the file chosen; the
    // second click stops it.
    void ButtonZaznamClick();

public:
    // The recording without the dialog: starts into `soubor` (replaced if it exists),
    // panel 0 saying where it writes; false with the reason in panel 0.
    bool ZacniZaznam(const QString& soubor, FormatZaznamu format);
    // Stops it (panel 0 says where it wrote and how many rows).
    void UkonciZaznam();
    const ZaznamOkna& Zaznam() const { return zaznam_; }

public slots:
    // One refresh of all test tabs, whichever is visible: nothing while the connection
    // is closed; otherwise Timer1 stops, the family's refresh body runs (it may let the
    // window process events and may return early), and Timer1 starts again unless the
    // window has been closed meanwhile. Refreshes therefore never overlap.
    void Timer1Timer();

protected:
    // `rodina`: the record of the family the window shows (it outlives the window). The
    // Info tab has ten rows for a card with a microcontroller, seven otherwise.
    OknoKarty(QWidget* vlastnik, const PopisRodiny& rodina, int sirka, int vyska, int sirkaHodnot);

    // A new tab page after the ones added so far (the IRQ tab always comes last).
    QWidget* PridejZalozku(const char* jmeno, const QString& text);
    // Adds "Test - IRQ" as the last tab; family constructors call it once, last.
    void PridejZalozkuIRQ();

    // The family's refresh body, run inside Timer1Timer with the connection open.
    virtual void ObnovZalozky() = 0;

    // A window whose refresh can be recorded gets "Záznam" beside "Cancel"; after every
    // refresh that ended with the connection open, RadekZaznamu gives its row (the
    // values the refresh has just read, in the columns' order).
    void PovolZaznam(const std::vector<SloupecZaznamu>& sloupce);
    virtual std::vector<double> RadekZaznamu() const { return {}; }
    QPushButton* ButtonZaznam = nullptr;

    // The family's steps once the connection is open (read the outputs' state ...).
    virtual void KrokyPoOtevreni() {}
    // The family's SpustIRQ / ZastavIRQ on the window's card record, as the family's
    // record gives them; a family whose start takes the input gains starts with the
    // window's (ZesileniOkna).
    virtual bool SpustTestIRQ(std::string& zprava);
    // The gain codes of the window's analog inputs AIN0-7; a family without them has 0s.
    virtual std::array<int32_t, 8> ZesileniOkna() const { return {}; }
    virtual void ZastavTestIRQ();
    // The counter tab in its idle state (the card's counters have been stopped); a
    // family without counters has nothing to do.
    virtual void CitaceDoKlidu() {}
    // Whether the counter tab has the card's counters running, and their start with the
    // tab's settings; a family without counters has neither.
    virtual bool CitaceBezi() const { return false; }
    virtual void SpustCitaceOkna() {}

    // Card commands that run long or let the window process messages (firmware backup
    // and write, configuration read and write, restart) run one at a time. ZacniOperaci
    // answers false when the command must not run now: another one is running (panel 0
    // says so), or a refresh is waiting on the card, in which case `prikaz` runs again
    // once that refresh has ended. While one runs, the controls named in
    // PrvkyOperaci are disabled and the window refuses to close.
    bool ZacniOperaci(const std::function<void()>& prikaz);
    void SkonciOperaci();
    // The refresh rests from here to the operation's end (no card access while the FPGA
    // reboots and the window answers meanwhile); it runs again when the operation ends.
    void PozastavObnovu();
    bool OperaceBezi() const { return operaceBezi_; }
    class ProbihaOperace {
    public:
        explicit ProbihaOperace(OknoKarty& okno) : okno_(okno) {}
        ~ProbihaOperace() { okno_.SkonciOperaci(); }
        ProbihaOperace(const ProbihaOperace&) = delete;
        ProbihaOperace& operator=(const ProbihaOperace&) = delete;

    private:
        OknoKarty& okno_;
    };
    std::vector<QWidget*> PrvkyOperaci;

    // The IRQ tab back to "Start" with its thread's switch off (a new thread starts off).
    void TestIRQVypnut();

    // Column 1 of the Info grid from the card record.
    void VyplnInfo();
    // The IRQ tab's cells from the running thread (part of every refresh).
    void ObnovIRQ();
    TThreadIRQ* VlaknoIRQ() const;
    // Panel 0 shows `text`; the window's history records `doHistorie` instead when it
    // is given (what exactly was refused, where panel 0 keeps the design's short text).
    // A link notice due on the card record (VRP_VezmiOznameni) goes first.
    void Panel0(const QString& text, const QString& doHistorie = {});
    // Panel 0 shows a step of a running count (the history keeps the count one entry).
    void Panel0(const platform::PocetBloku& pocet);
    QString Panel0Text() const;
    // A command or a close refused while an operation runs: panel 0 says so, and so does
    // the notice beside it, which the operation's next progress text does not replace;
    // the notice goes when the operation ends.
    void Odmitni(const QString& text);
    // While "Protokol" runs, panel 0 shows the card test's steps: a refusal shows only
    // beside it.
    bool protokolBezi_ = false;

    // A typed value refused: panel 0 says "Chyba zadaných hodnot"; the history names the
    // field, what was typed and what the field allows.
    void ChybaHodnoty(const QString& pole, const QString& zadano, const QString& povoleno);
    // An integer field (read as CtiCeleCislo32 reads it, the blanks around a pasted
    // value left out) that must lie within [min, max]; false after ChybaHodnoty.
    bool CtiCeleCisloPole(const QLineEdit* pole, const QString& nazev, uint32_t min, uint32_t max,
                          uint32_t& hodnota);
    // "Nastavit" of a counter tab: its typed values read as CtiCeleCisloPole reads them,
    // then `uloz` gets every counter's settings in order and panel 0 says so; nothing is
    // given when a value is refused.
    void NastavCitaceZalozky(const ZalozkaCitacu& zalozka,
                             const std::function<void(size_t citac, const NastaveniCitaceZalozky&)>& uloz);

    // Enter and Escape do nothing to a card window: it closes only by "Cancel" or its
    // close box, and Enter in an edit box only ends the edit.
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int vysledek) override;
    bool eventFilter(QObject* objekt, QEvent* udalost) override;

    QTabWidget* PageControl1;
    QTableWidget* StringGrid1;
    QLabel* Label6;
    QStatusBar* StatusBar1;
    QPushButton* Button1;
    QPushButton* ButtonProtokol;
    QTimer* Timer1;
    QTableWidget* StringGrid11 = nullptr;
    QPushButton* Button12 = nullptr;

    // What the window's family is and carries.
    const PopisRodiny& Rodina;

private:
    // The Info grid fills its tab page's width (both columns and the scroll bar visible).
    void UmistiInfo();
    // The bottom row's Tab order, once the family's constructor has made its controls.
    void PoradiTabulatoru();

    // The identification FormShow makes when the walk could not identify the card.
    void IdentifikujPoOtevreni();

    int sirkaHodnot_;  // the layout's width of the Info grid's value column
    // Info's "Stav konfigurace FPGA" of a card never identified: unknown, or that its
    // microcontroller did not answer the window's identification.
    bool neodpovedela_ = false;
    QWidget* TabSheet1;
    bool irqBezi_ = false;  // the IRQ tab's "Start"/"Stop" state
    bool zobrazeno_ = false;
    bool zavreno_ = false;
    bool operaceBezi_ = false;
    bool obnovaPozastavena_ = false;
    bool skoncila_ = false;     // an operation has ended, at skoncilaMs_ (GetTickCount)
    uint32_t skoncilaMs_ = 0;
    bool obnovaBezi_ = false;  // a refresh is running (it may be waiting on the card)
    std::vector<QWidget*> vypnuto_;  // the controls an operation disabled

    void ZapisRadekZaznamu(const std::string& cas, uint64_t casUs);
    // "Záznam" drawn pressed exactly while the recording runs (no toggle signal).
    void UkazStavZaznamu();
    // Panel 0 says where the recording writes and its rows: at once when `hned`, else at
    // most once a second, and a text of another kind is left in place for 3 s first.
    void UkazZaznam(bool hned);
    ZaznamOkna zaznam_;
    std::vector<SloupecZaznamu> sloupceZaznamu_;
    SezeniKarty sezeni_{Karta};  // the card open from the window's showing to its close
    QString textZaznamu_;      // what panel 0 last got from the recording
    uint64_t ukazanoUs_ = 0;   // when
    uint64_t jinyTextOdUs_ = 0;  // since when panel 0 shows something else, 0: it does not
};

// Info's "Stav konfigurace FPGA" of a card that has not been identified, and of one whose
// microcontroller did not answer the identification (its FPGA state is unknown, not an
// FPGA that failed to boot).
inline constexpr const char* kStavFpgaNezjisten = "Nezjištěn";
inline constexpr const char* kStavFpgaNeodpovida = "Nezjištěn – karta neodpovídá";

// How long after an operation's end a tab change leaves its result in panel 0 (the
// clicks queued while the operation blocked the window arrive within it).
inline constexpr uint32_t kKlidPoOperaciMs = 500;

// Panel 0 when a card command or closing the window is refused during an operation.
inline constexpr const char* kProbihaOperace = "Probíhá operace s kartou – vyčkejte na její dokončení";
inline constexpr const char* kTestyZastavenyPoRestartu =
    " – testy okna jsou zastaveny, znovu je spustí Restart nebo nové otevření okna";
inline constexpr const char* kNelzeZavrit = "Okno nelze zavřít, dokud probíhá operace s kartou";
// Panel 0 when output values have been taken for the next refresh, and when the
// counter settings have been taken.
inline constexpr const char* kDataZapsana = "Data zapsána";
inline constexpr const char* kCitaceNastaveny = "Čítače nastaveny";
// Panel 0 after "Výchozí nastavení" is kVychoziVEditoru (memory/Texty.h).

// A new card window of that kind, owned by `vlastnik`; nullptr when this program has no
// window class for it.
OknoKarty* VytvorOknoKarty(TypOkna typ, QWidget* vlastnik);

// Card texts (identity bytes) for display.
QString TextKarty(const std::string& s);
