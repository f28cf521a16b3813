#include "windows/OknoKartySFirmwarem.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include <memory>

#include "drivers/IdentitaKarty.h"
#include "memory/FirmwareFPGA.h"
#include "platform/Cas.h"

namespace {

// What follows the write's own message when the write stopped after blocks had gone
// to the card.
std::string NeuplnyObraz(const std::string& zaloha) {
    std::string t = " – karta má neúplný obraz FPGA a po vypnutí nenaběhne";
    if (!zaloha.empty()) t += "; zapište zpět zálohu " + zaloha;
    return t;
}

// The reboot after a complete write got no answer: the FPGA still runs the old image
// and loads the new one when the card next starts.
constexpr const char* kNovyObrazPriRestartu =
    "Chyba reboot FPGA – nový firmware je zapsán a FPGA ho načte až při příštím restartu karty nebo zapnutí "
    "počítače";

// The FPGA did not come up from the image just written; the backup of this run, if
// there is one, is what to write back.
std::string FpgaNenabehlo(const std::string& zaloha) {
    std::string t = "FPGA z nového obrazu nenaběhlo (Stav konfigurace FPGA: FPGA Boot Error)";
    if (zaloha.empty()) return t + " – záložní kopie nebyla pořízena; zapište platný firmware";
    return t + " – zapište zpět zálohu " + zaloha;
}

}  // namespace

OknoKartySFirmwarem::OknoKartySFirmwarem(QWidget* vlastnik, int sirka, int vyska, RozlozeniInfo rozlozeni,
                                         int sirkaHodnot, const RodinaFirmwareFPGA& rodina)
    : OknoKarty(vlastnik, sirka, vyska, rozlozeni, sirkaHodnot), rodina_(rodina) {
    Firmware = VytvorZalozkuFirmware(PridejZalozku("TabSheet2", "Firmware FPGA"));
    connect(Firmware.Button2, &QPushButton::clicked, this, &OknoKartySFirmwarem::Button2Click);
    connect(Firmware.Button3, &QPushButton::clicked, this, &OknoKartySFirmwarem::Button3Click);
    PrvkyOperaci.push_back(Firmware.Button2);
    PrvkyOperaci.push_back(Firmware.Button3);
}

platform::Panel0 OknoKartySFirmwarem::SinkPanel0() {
    return [this](const std::string& text) {
        Panel0(QString::fromStdString(text));
        StatusBar1->repaint();
    };
}

void OknoKartySFirmwarem::Button2Click() {
    if (Karta.Otevrena == 0) return;
    if (OperaceBezi()) {
        Panel0(kProbihaOperace);
        return;
    }
    std::unique_ptr<QFileDialog> dialog(VytvorOpenDialog1(this));
    if (dialog->exec() != QDialog::Accepted) return;
    const QStringList soubory = dialog->selectedFiles();
    if (!soubory.isEmpty() && !soubory.front().isEmpty()) Firmware.Edit1->setText(soubory.front());
}

void OknoKartySFirmwarem::Button3Click() {
    if (Karta.Otevrena == 0) return;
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
    const platform::Panel0 sink = SinkPanel0();
    posledniZaloha_.clear();
    if (Firmware.CheckBox1->isChecked()) {
        // The backup goes beside the firmware file, under a name no earlier backup holds.
        const std::string jmeno = JmenoZalohy(Karta.TypoveOznaceni, rodina_.ZnakuOznaceni, platform::MistniCas());
        const std::string cesta = CestaZalohy(SlozkaSouboru(soubor), jmeno);
        Panel0("Probíhá ukládání záložní kopie firmware  ...");
        if (!ZalohujFirmware(Karta, sink, cesta, zprava)) {
            Panel0(QString::fromStdString(zprava));
            return;
        }
        posledniZaloha_ = cesta;
    }
    Panel0("Probíhá zápis firmware ...");
    uint32_t zapsano = 0;
    if (!ZapisFirmware(Karta, sink, soubor, zprava, &zapsano)) {
        if (zapsano > 0) zprava += NeuplnyObraz(posledniZaloha_);
        Panel0(QString::fromStdString(zprava));
        return;
    }
    ZastavTestIRQ();
    CitaceDoKlidu();
    Panel0("Probíhá reboot FPGA ...");
    const bool rebootProveden = RebootFPGA(Karta, sink, zprava);
    if (!rebootProveden) platform::Sleep(2000);
    platform::Sleep(1000);
    const KrokNavratu krok = ZpetDoProvozu(zprava);
    if (krok == KrokNavratu::Identifikace) {
        Panel0(QString::fromStdString(zprava));
        return;
    }
    // The card is written; what runs on it now decides what the window may claim.
    std::string vysledek;
    if (!rebootProveden) {
        vysledek = kNovyObrazPriRestartu;
    } else if (!FpgaNabehlo(Karta)) {
        vysledek = FpgaNenabehlo(posledniZaloha_);
    }
    if (vysledek.empty()) {
        vysledek = krok == KrokNavratu::Hotovo ? "Karta naprogramována" : zprava;
    } else if (krok != KrokNavratu::Hotovo) {
        vysledek += "; " + zprava;
    }
    Panel0(QString::fromStdString(vysledek));
}

OknoKartySFirmwarem::KrokNavratu OknoKartySFirmwarem::ZpetDoProvozu(std::string& zprava) {
    if (!rodina_.IdentifikaceKarty(Karta, zprava)) return KrokNavratu::Identifikace;
    VyplnInfo();
    if (!rodina_.InfoKarty(Karta, zprava)) return KrokNavratu::Info;
    ObnovTestovaciPrvky();
    // The new thread starts switched off; the IRQ tab says so.
    TestIRQVypnut();
    if (!SpustTestIRQ(zprava)) return KrokNavratu::TestIRQ;
    return KrokNavratu::Hotovo;
}
