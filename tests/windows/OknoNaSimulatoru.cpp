#include "tests/windows/OknoNaSimulatoru.h"

#include <QLineEdit>

#include <QApplication>
#include <QTest>

#include <map>
#include <mutex>

#include "access/FunkceOx952.h"
#include "access/U_Kx.h"
#include "platform/Knihovna.h"
#include "platform/Pumpa.h"
#include "sim/Simulator.h"
#include "windows/Mrizka.h"

namespace {

// The simulator's functions, with the two register accessors wrapped by a recorder.
std::mutex zamek;
std::vector<Pristup> zaznam;
OX952_BAR_Read8_t simCti = nullptr;
OX952_BAR_Write8_t simZapis = nullptr;
platform::TabulkaFunkci knihovna;
std::map<uint32_t, uint8_t> posledniZapisy;
std::function<uint8_t(uint32_t, uint8_t)> cteni;

extern "C" uint8_t OX952_CALL CtiZaznam(void* baze, uint32_t offset) {
    uint8_t v = simCti(baze, offset);
    if (cteni) v = cteni(offset, v);
    std::lock_guard<std::mutex> l(zamek);
    zaznam.push_back({false, offset, v});
    return v;
}
extern "C" void OX952_CALL ZapisZaznam(void* baze, uint32_t offset, uint8_t hodnota) {
    simZapis(baze, offset, hodnota);
    std::lock_guard<std::mutex> l(zamek);
    zaznam.push_back({true, offset, hodnota});
    posledniZapisy[offset] = hodnota;
}

}  // namespace

void OknoNaSimulatoru::SetUp() {
    ASSERT_EQ(sim::NahrajText(Konfigurace()), "");
    const platform::Knihovna& s = sim::KnihovnaVProcesu();
    for (const char* jmeno :
         {"OX952_InterfaceVersion", "OX952_DriverVersion", "OX952_CardsInSystem", "OX952_Card_DID",
          "OX952_Card_BUS", "OX952_Card_SLOT", "OX952_Open", "OX952_Close", "OX952_BAR05_BaseAdr",
          "OX952_BAR11_BaseAdr", "OX952_BAR13_BaseAdr", "OX952_IRQ_SetTimeout", "OX952_IRQ_Wait",
          "OX952_IRQ_Count", "OX952_EEPROM_RD", "OX952_EEPROM_WR"}) {
        knihovna.Pridej(jmeno, s.NajdiFunkci(jmeno));
    }
    simCti = reinterpret_cast<OX952_BAR_Read8_t>(s.NajdiFunkci("OX952_BAR_Read8"));
    simZapis = reinterpret_cast<OX952_BAR_Write8_t>(s.NajdiFunkci("OX952_BAR_Write8"));
    PridejFunkciOx952(knihovna, "OX952_BAR_Read8", &CtiZaznam);
    PridejFunkciOx952(knihovna, "OX952_BAR_Write8", &ZapisZaznam);
    {
        std::lock_guard<std::mutex> l(zamek);
        zaznam.clear();
        posledniZapisy.clear();
    }
    cteni = nullptr;
    std::string z;
    ASSERT_TRUE(NactiUdajeKarty(0, &knihovna, karta, z)) << z;
    karta.TypoveOznaceni = "MFX-5380KN      ";
    karta.StavFPGA = "1";
    karta.CardIDText = "1";
}

void OknoNaSimulatoru::TearDown() {
    cteni = nullptr;
    sim::Obnov();
}

void OknoNaSimulatoru::NastavCteni(Cteni c) { cteni = std::move(c); }

int OknoNaSimulatoru::PosledniZapis(uint32_t offset) {
    std::lock_guard<std::mutex> l(zamek);
    const auto i = posledniZapisy.find(offset);
    return i == posledniZapisy.end() ? -1 : i->second;
}

QString OknoNaSimulatoru::Panel(QWidget& okno) { return Panel0Text(okno.findChild<QStatusBar*>("StatusBar1")); }

void OknoNaSimulatoru::ZvolSoubor(QFileDialog* dialog, const QString& cesta) {
    auto* pole = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(pole, nullptr);
    pole->setText(cesta);
    static_cast<QDialog*>(dialog)->accept();
}

std::vector<Pristup> OknoNaSimulatoru::Zaznam() {
    std::lock_guard<std::mutex> l(zamek);
    return zaznam;
}

size_t OknoNaSimulatoru::PocetZapisu(uint32_t offset) {
    size_t n = 0;
    for (const auto& p : Zaznam()) n += p.zapis && p.offset == offset;
    return n;
}

bool OknoNaSimulatoru::CekejNa(const std::function<bool()>& podminka, int mezMs) {
    for (int t = 0; t < mezMs && !podminka(); t += 5) QTest::qWait(5);
    return podminka();
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::NastavPumpu([] { QCoreApplication::processEvents(); });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
