#include "windows/OknoKartySFirmwarem.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include <memory>

#include "memory/FirmwareFPGA.h"
#include "memory/Texty.h"
#include "platform/Cas.h"

namespace {

// What follows the write's own message when the write stopped after blocks had gone
// to the card.
std::string NeuplnyObraz(const std::string& zaloha) {
    std::string t = " – karta má neúplný obraz FPGA a po vypnutí nenaběhne";
    if (!zaloha.empty()) t += "; zapište zpět zálohu " + zaloha;
    return t;
}

}  // namespace

OknoKartySFirmwarem::OknoKartySFirmwarem(QWidget* vlastnik, const PopisRodiny& rodina, int sirka, int vyska,
                                         int sirkaHodnot)
    : OknoKarty(vlastnik, rodina, sirka, vyska, sirkaHodnot) {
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
        const std::string jmeno = JmenoZalohy(Karta.TypoveOznaceni, Rodina.ZnakuZalohy, platform::MistniCas());
        const std::string cesta = CestaZalohy(SlozkaSouboru(soubor), jmeno);
        Panel0(kProbihaUkladaniZalohy);
        if (!ZalohujFirmware(Karta, sink, cesta, zprava)) {
            Panel0(QString::fromStdString(zprava));
            return;
        }
        posledniZaloha_ = cesta;
    }
    Panel0(kProbihaZapisFirmware);
    uint32_t zapsano = 0;
    if (!ZapisFirmware(Karta, sink, soubor, zprava, &zapsano)) {
        if (zapsano > 0) zprava += NeuplnyObraz(posledniZaloha_);
        Panel0(QString::fromStdString(zprava));
        return;
    }
    ZastavTestIRQ();
    CitaceDoKlidu();
    Panel0(kProbihaRebootFPGA);
    if (!RebootFPGA(Karta, sink, zprava)) platform::Sleep(2000);
    platform::Sleep(1000);
    ZpetDoProvozu(kKartaNaprogramovana);
}

void OknoKartySFirmwarem::ZpetDoProvozu(const QString& hotovo) {
    std::string zprava;
    if (!Rodina.IdentifikaceKarty(Karta, zprava)) {
        Panel0(QString::fromStdString(zprava));
        return;
    }
    VyplnInfo();
    if (!Rodina.InfoKarty(Karta, zprava)) {
        Panel0(QString::fromStdString(zprava));
        return;
    }
    ObnovTestovaciPrvky();
    // The new thread starts switched off; the IRQ tab says so.
    TestIRQVypnut();
    if (SpustTestIRQ(zprava)) {
        Panel0(hotovo);
    } else {
        Panel0(QString::fromStdString(zprava));
    }
}
