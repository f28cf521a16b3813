/*
 * Runs card windows against an in-process simulator and records the register accesses they make.
 * SetUp loads the configuration, hooks the simulator's reads and writes, empties the record and
 * fills the card data a window is opened on. The hooks and the query methods share one log and one
 * last-write map under a mutex.
 */
#include "tests/windows/OknoNaSimulatoru.h"

#include <QLineEdit>

#include <QApplication>
#include <QTest>

#include <map>
#include <mutex>

#include "access/U_Kx.h"
#include "platform/Knihovna.h"
#include "platform/Pumpa.h"
#include "sim/SledovanaKnihovna.h"
#include "sim/Simulator.h"
#include "windows/Mrizka.h"

namespace {

// The program's register accesses, recorded by the simulator's accessor hooks.
std::mutex zamek;
std::vector<Pristup> zaznam;
std::map<uint32_t, uint8_t> posledniZapisy;
std::function<uint8_t(uint32_t, uint8_t)> cteni;

}  // namespace

void OknoNaSimulatoru::SetUp() {
    ASSERT_EQ(sim::NahrajText(Konfigurace()), "");
    const platform::Knihovna& knihovna = sim::SledovanaKnihovna({
        [](uint32_t offset, uint8_t v) {
            // The override runs before the lock is taken, so it may query the record itself; the
            // log keeps the byte it returns.
            if (cteni) v = cteni(offset, v);
            std::lock_guard<std::mutex> l(zamek);
            zaznam.push_back({false, offset, v});
            return v;
        },
        [](uint32_t offset, uint8_t hodnota) {
            std::lock_guard<std::mutex> l(zamek);
            zaznam.push_back({true, offset, hodnota});
            posledniZapisy[offset] = hodnota;
        },
    });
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
    // Widening to int keeps a written 0xFF (255) distinct from -1.
    return i == posledniZapisy.end() ? -1 : i->second;
}

QString OknoNaSimulatoru::Panel(QWidget& okno) { return Panel0Text(okno.findChild<QStatusBar*>("StatusBar1")); }

void OknoNaSimulatoru::ZvolSoubor(QFileDialog* dialog, const QString& cesta) {
    auto* pole = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(pole, nullptr);
    pole->setText(cesta);
    // QFileDialog declares accept() protected; through the base it is callable and still
    // dispatches virtually.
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
    // Counts 5 ms steps, not elapsed time: 5000 allows 1000 waits. The condition is evaluated
    // again after the loop, so it must be repeatable.
    for (int t = 0; t < mezMs && !podminka(); t += 5) QTest::qWait(5);
    return podminka();
}

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin on construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::NastavPumpu([] { QCoreApplication::processEvents(); });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
