/*
 * Adds the firmware tab to a card window and carries one FPGA update through from the chosen file
 * to a working card. Choosing a file only fills the path field; the write button first claims the
 * window's single operation slot, and Programuj then checks the file, plans the progress phases
 * and hands AktualizujFirmware a set of callbacks. Through these the update moves the bar, writes
 * to panel 0, quiets the window before the FPGA reboots and calls ZpetDoProvozu to identify the
 * card again and restart its interrupt test. The operation slot is held until Programuj has
 * returned, whichever way it ends.
 */
#include "windows/OknoKartySFirmwarem.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <filesystem>
#include <memory>
#include <vector>

#include "memory/FirmwareFPGA.h"
#include "memory/Texty.h"
#include "operations/OperaceFirmware.h"
#include "operations/OperaceIdentifikace.h"
#include "platform/Cas.h"
#include "windows/HistoriePanelu.h"
#include "windows/PrubehBloku.h"

namespace {

// What follows the write's own message when the write stopped after blocks had gone
// to the card.
std::string NeuplnyObraz(const std::string& zaloha) {
    std::string t = " – karta má neúplný obraz FPGA a po vypnutí nenaběhne";
    // An empty path means there is no backup to name, so the text then ends with the warning
    // alone.
    if (!zaloha.empty()) t += "; zapište zpět zálohu " + zaloha;
    return t;
}

}  // namespace

// The firmware tab's progress bar and its line below while one job runs: shown for the
// job, moved by the phases' block counts, hidden again when the job ends, however.
class OknoKartySFirmwarem::ZobrazeniPrubehu {
public:
    // Nothing is shown yet: the bar appears with the first Faze, so a job that ends before any
    // phase leaves the tab unchanged. Both references must outlive this object, which is why
    // Programuj declares the PrubehBloku first.
    ZobrazeniPrubehu(OknoKartySFirmwarem& okno, PrubehBloku& prubeh) : okno_(okno), prubeh_(prubeh) {
        okno_.Firmware.UkazatelPrubehu->reset();
        okno_.Firmware.PopisPrubehu->clear();
    }
    ~ZobrazeniPrubehu() {
        okno_.Firmware.UkazatelPrubehu->hide();
        okno_.Firmware.PopisPrubehu->hide();
    }
    ZobrazeniPrubehu(const ZobrazeniPrubehu&) = delete;
    ZobrazeniPrubehu& operator=(const ZobrazeniPrubehu&) = delete;

    // `i` is the phase's position in the block list PrubehBloku was built from. The name is kept
    // because later counts redraw the whole line.
    void Faze(size_t i, const char* nazev) {
        nazev_ = nazev;
        prubeh_.ZacniFazi(i, platform::GetTickCount());
        okno_.Firmware.UkazatelPrubehu->show();
        okno_.Firmware.PopisPrubehu->show();
        Ukaz();
    }
    // A step of the running phase's count moves the bar.
    void Pocet(const platform::PocetBloku& pocet) {
        // The count is handed over as blocks still to go, not blocks done.
        prubeh_.Pocet(pocet.Zbyva(), platform::GetTickCount());
        Ukaz();
    }
    void Dokonceno() {
        prubeh_.DokonciFazi(platform::GetTickCount());
        Ukaz();
    }

private:
    void Ukaz() {
        QProgressBar* ukazatel = okno_.Firmware.UkazatelPrubehu;
        // The maximum goes first: QProgressBar ignores a value outside its current range.
        ukazatel->setMaximum(static_cast<int>(prubeh_.Celkem()));
        ukazatel->setValue(static_cast<int>(prubeh_.Hotovo()));
        QString t = QString("%1: %2 z %3 bloků").arg(nazev_).arg(prubeh_.Hotovo()).arg(prubeh_.Celkem());
        if (const auto ms = prubeh_.ZbyvaMs()) t += " – zbývá " + QString::fromStdString(TextZbyva(*ms));
        okno_.Firmware.PopisPrubehu->setText(t);
    }

    OknoKartySFirmwarem& okno_;
    PrubehBloku& prubeh_;
    QString nazev_;
};

OknoKartySFirmwarem::OknoKartySFirmwarem(QWidget* vlastnik, const PopisRodiny& rodina, int sirka, int vyska,
                                         int sirkaHodnot)
    : OknoKarty(vlastnik, rodina, sirka, vyska, sirkaHodnot) {
    Firmware = VytvorZalozkuFirmware(PridejZalozku("TabSheet2", "Firmware FPGA"));
    connect(Firmware.Button2, &QPushButton::clicked, this, &OknoKartySFirmwarem::Button2Click);
    connect(Firmware.Button3, &QPushButton::clicked, this, &OknoKartySFirmwarem::Button3Click);
    // Both buttons are disabled while any card operation runs, not just a firmware write.
    PrvkyOperaci.push_back(Firmware.Button2);
    PrvkyOperaci.push_back(Firmware.Button3);
}

platform::Panel0 OknoKartySFirmwarem::SinkPanel0() {
    return [this](const std::string& text) {
        Panel0(QString::fromStdString(text));
        // Painted at once, because the caller may keep the thread busy and a queued repaint would
        // wait for the event loop.
        StatusBar1->repaint();
    };
}

platform::Hlaseni OknoKartySFirmwarem::HlaseniPanelu0(const std::function<void(const platform::PocetBloku&)>& pocty) {
    // `pocty` is captured by copy, so the result may outlive the argument. It may also be empty,
    // and calling an empty std::function would throw.
    return {SinkPanel0(), [this, pocty](const platform::PocetBloku& pocet) {
                if (pocty) pocty(pocet);
                Panel0(pocet);
                StatusBar1->repaint();
            }};
}

void OknoKartySFirmwarem::Button2Click() {
    if (Karta.Otevrena == 0) return;
    // Choosing a file does not claim the operation slot, so a running operation has to be checked
    // for here.
    if (OperaceBezi()) {
        Odmitni(kProbihaOperace);
        return;
    }
    std::unique_ptr<QFileDialog> dialog(VytvorOpenDialog1(this));
    const int vysledek = dialog->exec();
    ZapamatujSlozkuDialogu(dialog.get(), vysledek);
    if (vysledek != QDialog::Accepted) return;
    const QStringList soubory = dialog->selectedFiles();
    if (!soubory.isEmpty() && !soubory.front().isEmpty()) {
        // The path as the system writes it: with "\" on Windows.
        Firmware.Edit1->setText(QDir::toNativeSeparators(soubory.front()));
    }
}

void OknoKartySFirmwarem::Button3Click() {
    if (Karta.Otevrena == 0) return;
    // When a refresh is waiting on the card, the whole click is repeated later, including the
    // check that the card is still open. The guard below is made only after a successful claim,
    // since its destructor releases the slot.
    if (!ZacniOperaci([this] { Button3Click(); })) return;
    ProbihaOperace operace(*this);
    Programuj();
}

void OknoKartySFirmwarem::Programuj() {
    const std::string soubor = Firmware.Edit1->text().toStdString();
    if (soubor.empty()) {
        Panel0("Nezadán firmware FPGA");
        return;
    }
    std::string zprava;
    // A missing file gives "Soubor ... nenalezen"; an empty one, one larger than the
    // image area or a directory is refused here too, before the card is touched.
    if (!OverSouborFirmware(soubor, zprava)) {
        Panel0(QString::fromStdString(zprava));
        return;
    }
    // Cleared only once the file has passed, so a refused file leaves the previous backup's path
    // in place.
    posledniZaloha_.clear();
    const bool zalohovat = Firmware.CheckBox1->isChecked();
    // The progress bar follows the backup's blocks, then the write's.
    std::vector<uint32_t> bloky;
    if (zalohovat) bloky.push_back(FPGA_POCET_BLOKU);
    std::error_code chyba;
    const uint64_t velikost = std::filesystem::file_size(soubor, chyba);
    // Rounded up, so a partly filled last block counts: one byte more than a full block gives 2.
    bloky.push_back(static_cast<uint32_t>((velikost + FPGA_VELIKOST_BLOKU - 1) / FPGA_VELIKOST_BLOKU));
    PrubehBloku prubeh(bloky);
    ZobrazeniPrubehu zobrazeni(*this, prubeh);

    ZadaniAktualizace zadani;
    zadani.Soubor = soubor;
    // The backup goes beside the firmware file.
    if (zalohovat) zadani.SlozkaZalohy = SlozkaSouboru(soubor);
    zadani.ZnakuZalohy = Rodina.ZnakuZalohy;
    zadani.ZacatekFaze = [&](FazeFirmware faze) {
        if (faze == FazeFirmware::Zaloha) {
            zobrazeni.Faze(0, "Ukládání záložní kopie");
        } else {
            // The index must match `bloky`: the write is entry 1 after a backup, entry 0 without
            // one.
            zobrazeni.Faze(zalohovat ? 1 : 0, "Zápis firmware");
        }
    };
    zadani.KonecFaze = [&](FazeFirmware, const AktualizaceFirmware&) { zobrazeni.Dokonceno(); };
    zadani.PredRebootem = [this] {
        // The refresh rests first, so it cannot reach the card while the interrupt test and
        // counters are being stopped. It resumes when the operation ends.
        PozastavObnovu();
        ZastavTestIRQ();
        CitaceDoKlidu();
        Panel0(kProbihaRebootFPGA);
    };
    zadani.Navrat = [this](TKarta&, std::string& z) { return ZpetDoProvozu(z); };
    const AktualizaceFirmware v =
        AktualizujFirmware(Karta, zadani, HlaseniPanelu0([&](const platform::PocetBloku& p) { zobrazeni.Pocet(p); }));
    posledniZaloha_ = v.Zaloha;
    std::string text = v.Zprava;
    // Only an interrupted write gets the warning, and it names the backup made in this run, if
    // there was one.
    if (v.Stav == VysledekAktualizace::ZapisPrerusen) text += NeuplnyObraz(posledniZaloha_);
    Panel0(QString::fromStdString(text));
}

// Nezjisten means the card could not be identified; Neuplny means that reading its info or
// starting the interrupt test failed. The test controls are touched only after a full
// identification.
NavratKarty OknoKartySFirmwarem::ZpetDoProvozu(std::string& zprava) {
    const ZjisteniKarty z = ZjistiKartu(Karta, {.KazdyKrok = false, .PoIdentifikaci = [this] { VyplnInfo(); }});
    if (z.Stav != VysledekZjisteni::Zjistena) {
        zprava = z.Zprava;
        return z.Stav == VysledekZjisteni::InfoSelhalo ? NavratKarty::Neuplny : NavratKarty::Nezjisten;
    }
    ObnovTestovaciPrvky();
    // The new thread starts switched off; the IRQ tab says so.
    TestIRQVypnut();
    // The IRQ tab is already back at "Start", so a failed start leaves it showing the test as off.
    if (!SpustTestIRQ(zprava)) return NavratKarty::Neuplny;
    return NavratKarty::Hotovo;
}
