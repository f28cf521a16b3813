// What a card window (the MFX-5380KN's, or the GDV-5830S's) costs while it stands
// open: the window shown on the in-process simulator (offscreen Qt), left alone for 10 s with its 100 ms refresh and
// the interrupt test thread idling, then one refresh tick on its own, called directly
// many times and averaged. The simulator runs in this process: its CPU time counts.
//
// Usage: bench_okno [seconds at rest] [ticks] [mfx|gdv]   (default 10, 200, mfx)
#include <time.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "access/U_Kx.h"
#include "platform/Pumpa.h"
#include "sim/Simulator.h"
#include "windows/OknoKarty.h"

namespace {

using Hodiny = std::chrono::steady_clock;

double CpuMs(clockid_t hodiny) {
    timespec t{};
    clock_gettime(hodiny, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Ms(Hodiny::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time of each thread of the process so far in ns, by thread id (/proc schedstat).
std::map<int, uint64_t> CpuVlaken() {
    std::map<int, uint64_t> v;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream f(e.path() / "schedstat");
        uint64_t ns = 0;
        if (f >> ns) v[std::stoi(e.path().filename().string())] = ns;
    }
    return v;
}

// What a thread that only sleeps 1 ms at a time costs on this machine, in % of one
// core: the floor under any loop paced by 1 ms sleeps.
double CenaSpankuPoMs(int ms) {
    const double c0 = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    const auto t0 = Hodiny::now();
    while (Hodiny::now() - t0 < std::chrono::milliseconds(ms)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 100.0 * (CpuMs(CLOCK_THREAD_CPUTIME_ID) - c0) / Ms(Hodiny::now() - t0);
}

[[noreturn]] void Selhani(const std::string& co) {
    std::fprintf(stderr, "bench_okno: %s\n", co.c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const int sekund = argc > 1 ? std::atoi(argv[1]) : 10;
    const int tiku = argc > 2 ? std::atoi(argv[2]) : 200;
    const std::string druh = argc > 3 ? argv[3] : "mfx";
    if (sekund < 1 || tiku < 1 || (druh != "mfx" && druh != "gdv"))
        Selhani("usage: bench_okno [seconds at rest] [ticks] [mfx|gdv]");
    const bool gdv = druh == "gdv";

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::NastavPumpu([] { QCoreApplication::processEvents(); });

    const std::string chyba = sim::NahrajText(gdv ? R"({"cards": [{"model": 770}]})" : R"({"cards": [{"model": 576}]})");
    if (!chyba.empty()) Selhani(chyba);
    TKarta karta;
    std::string zprava;
    if (!NactiUdajeKarty(0, &sim::KnihovnaVProcesu(), karta, zprava)) Selhani(zprava);

    OknoKarty* vytvorene = VytvorOknoKarty(gdv ? TypOkna::GDV5830S : TypOkna::MFX5380KNR, nullptr);
    if (vytvorene == nullptr) Selhani("no window class");
    std::unique_ptr<OknoKarty> vlastnik(vytvorene);
    OknoKarty& okno = *vytvorene;
    okno.Karta = karta;
    okno.show();
    if (okno.Karta.Otevrena == 0 || okno.Karta.VlaknoIRQ == nullptr) Selhani("the window did not open the card");
    auto* timer1 = okno.findChild<QTimer*>("Timer1");
    if (timer1 == nullptr || !timer1->isActive()) Selhani("Timer1 is not running");
    int obnoveni = 0;
    QObject::connect(timer1, &QTimer::timeout, [&] { ++obnoveni; });

    std::printf("%s window on the in-process simulator, offscreen Qt; the simulator's CPU time "
                "counts in the process\n",
                gdv ? "GDV-5830S" : "MFX-5380KN");

    // At rest: the event loop runs the refresh every 100 ms, the interrupt test
    // thread idles (switch off: two register writes and a 1 ms sleep per round).
    QEventLoop smycka;
    QTimer::singleShot(sekund * 1000, Qt::PreciseTimer, &smycka, &QEventLoop::quit);
    const auto vlakna0 = CpuVlaken();
    const double c0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const auto t0 = Hodiny::now();
    smycka.exec();
    const double klid = Ms(Hodiny::now() - t0);
    const double cpuKlid = CpuMs(CLOCK_PROCESS_CPUTIME_ID) - c0;
    double cpuUI = 0, cpuOstatni = 0;  // ms
    for (const auto& [tid, ns] : CpuVlaken()) {
        const auto pred = vlakna0.find(tid);
        const double ms = double(ns - (pred != vlakna0.end() ? pred->second : 0)) / 1e6;
        (tid == getpid() ? cpuUI : cpuOstatni) += ms;
    }
    std::printf("at rest, wall: %.0f ms\n", klid);
    std::printf("at rest, refresh ticks: %d\n", obnoveni);
    std::printf("at rest, process CPU: %.1f ms\n", cpuKlid);
    std::printf("at rest, process CPU of one core: %.2f %% (target below 1 %%)\n", 100.0 * cpuKlid / klid);
    std::printf("at rest, user-interface thread (refresh): %.2f %% of one core\n", 100.0 * cpuUI / klid);
    std::printf("at rest, other threads (interrupt test thread idling, Qt): %.2f %% of one core\n",
                100.0 * cpuOstatni / klid);

    // One refresh tick, called directly; the interrupt thread keeps idling meanwhile,
    // so the tick's own CPU time is the user-interface thread's.
    okno.Timer1Timer();  // warm-up: first paint of the cells
    const double cv0 = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    const double cp0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const auto tt0 = Hodiny::now();
    for (int i = 0; i < tiku; ++i) okno.Timer1Timer();
    const double zed = Ms(Hodiny::now() - tt0) / tiku;
    const double cpuVlakna = (CpuMs(CLOCK_THREAD_CPUTIME_ID) - cv0) / tiku;
    const double cpuProcesu = (CpuMs(CLOCK_PROCESS_CPUTIME_ID) - cp0) / tiku;
    std::printf("refresh tick, ticks averaged: %d\n", tiku);
    std::printf("refresh tick, wall: %.3f ms\n", zed);
    std::printf("refresh tick, CPU of the user-interface thread: %.3f ms\n", cpuVlakna);
    std::printf("refresh tick, process CPU (with the idling interrupt thread): %.3f ms\n", cpuProcesu);

    okno.close();

    std::printf("a bare loop of 1 ms sleeps on this machine (an idle thread polling every 1 ms): %.2f %% of one core\n",
                CenaSpankuPoMs(3000));
    return 0;
}
