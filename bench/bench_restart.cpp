// How long a card window stops answering during "Restart": the MFX-5380KN window on the
// in-process simulator (offscreen Qt, the program's own message pump installed), a 10 ms
// probe timer in the window's event loop, and "Restart" pressed; the longest gap between
// two probe ticks while the restart runs is the longest freeze. Once with a microcontroller
// that answers the FPGA reboot, once with one that does not (the unanswered reboot with its
// retries and the waits after it); then a firmware update of a 4-block image whose reboot
// gets no answer (the write, the unanswered reboot, 2 s and 1 s).
//
// Usage: bench_restart [runs]   (default 3)
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "access/U_Kx.h"
#include "bench/Mereni.h"
#include "platform/Knihovna.h"
#include "platform/Pumpa.h"
#include "sim/ObrazFpga.h"
#include "sim/Simulator.h"
#include "windows/MFX5380KNR_Okno.h"

namespace {

using mereni::Hodiny;
using mereni::Ms;

[[noreturn]] void Selhani(const std::string& co) { mereni::Selhani("bench_restart", co); }

struct Vysledek {
    double restartMs = 0;
    double nejdelsiMs = 0;
};

// `firmware`: the path of an image to write with "Zapsat" instead of pressing "Restart".
Vysledek Zmer(const std::string& mcu, const std::string& firmware = {}) {
    const std::string chyba = sim::NahrajText(R"({"cards": [{"model": 576, "uartClock": 921600000)" +
                                              (mcu.empty() ? std::string() : ", \"mcu\": " + mcu) + "}]}");
    if (!chyba.empty()) Selhani(chyba);
    TKarta karta;
    std::string zprava;
    if (!NactiUdajeKarty(0, &sim::KnihovnaVProcesu(), karta, zprava)) Selhani(zprava);
    auto okno = std::make_unique<TFormMFX5380KNR>(nullptr);
    okno->Karta = karta;
    okno->show();
    if (okno->Karta.Otevrena == 0) Selhani("the window did not open the card");
    auto* restart = okno->findChild<QPushButton*>(firmware.empty() ? "Button11" : "Button3");
    if (restart == nullptr) Selhani("no Button11 / Button3");
    if (!firmware.empty()) {
        okno->findChild<QLineEdit*>("Edit1")->setText(QString::fromStdString(firmware));
        okno->findChild<QCheckBox*>("CheckBox1")->setChecked(false);
    }

    Vysledek v;
    bool meri = false;
    Hodiny::time_point posledni;
    QTimer sonda;
    sonda.setTimerType(Qt::PreciseTimer);
    sonda.setInterval(10);
    QObject::connect(&sonda, &QTimer::timeout, [&] {
        const auto ted = Hodiny::now();
        if (meri) v.nejdelsiMs = std::max(v.nejdelsiMs, Ms(ted - posledni));
        posledni = ted;
    });
    sonda.start();
    QTimer::singleShot(100, okno.get(), [&] {
        meri = true;
        posledni = Hodiny::now();
        const auto t0 = posledni;
        restart->click();
        const auto t1 = Hodiny::now();
        v.nejdelsiMs = std::max(v.nejdelsiMs, Ms(t1 - posledni));
        v.restartMs = Ms(t1 - t0);
        meri = false;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    okno->close();
    okno.reset();
    sim::Obnov();
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    const int behu = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::NastavPumpu([] { QCoreApplication::processEvents(); });
    mereni::Zatizeni("before");
    const struct {
        const char* nazev;
        std::string mcu;
    } pripady[] = {
        {"answered reboot", ""},
        {"unanswered reboot", R"({"fault": {"kind": "silent", "commands": ["0x02"]}})"},
    };
    for (const auto& p : pripady) {
        for (int i = 0; i < behu; ++i) {
            const Vysledek v = Zmer(p.mcu);
            std::printf("%s, run %d: Restart %.0f ms, longest freeze %.0f ms\n", p.nazev, i + 1, v.restartMs,
                        v.nejdelsiMs);
        }
    }
    const std::filesystem::path obraz = std::filesystem::temp_directory_path() / "bench_restart.rbf";
    {
        const auto data = sim::SestavObrazFpga("FPGA 3.00", 1000);
        std::ofstream(obraz, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    for (int i = 0; i < behu; ++i) {
        const Vysledek v = Zmer(pripady[1].mcu, obraz.string());
        std::printf("firmware update, unanswered reboot, run %d: update %.0f ms, longest freeze %.0f ms\n", i + 1,
                    v.restartMs, v.nejdelsiMs);
    }
    std::filesystem::remove(obraz);
    mereni::Zatizeni("after");
    return 0;
}
