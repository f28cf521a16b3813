// What a card window costs while it stands open: the window shown on the in-process
// simulator (offscreen Qt), left alone for 10 s with its 100 ms refresh and the
// interrupt test thread idling, then one refresh tick on its own, called directly many
// times and averaged, and at the end the time the window takes to close. The simulator
// runs in this process: its CPU time counts.
// Three windows: the MFX-5380KN (an acquisition of eight inputs per tick), the
// LXR-5260S with its counting started (24 counters read through the selector per tick),
// its CNT tab shown and every value changing every tick (the bench hands the window
// changing bytes), so that all 72 counter cells are repainted every 100 ms, and the
// GDV-5830S (twelve register reads per tick). The LXR-5260S also counting with its
// "Info" tab shown, and with its CNT tab's "Graf rychlosti" ticked (the 24 rates
// plotted), to compare; and with the simulator's own steady counting (CNT0 1/s ..
// CNT23 24/s, no bytes changed by the bench) on its CNT tab without and with the plot.
//
// Usage: bench_okno [seconds at rest] [ticks]
//        [mfx|mfx-ain|lxr5260|lxr5260-info|lxr5260-graf|lxr5260-steady|lxr5260-steady-graf|gdv|all]
//        (default 10, 200, all)
#include <time.h>

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "bench/Mereni.h"
#include "access/U_Kx.h"
#include "platform/Knihovna.h"
#include "platform/Pumpa.h"
#include "sim/SledovanaKnihovna.h"
#include "sim/Simulator.h"
#include "windows/GDV_Okno.h"
#include "windows/LXR5260ST_Okno.h"
#include "windows/MFX5380KNR_Okno.h"

namespace {

using mereni::Hodiny;
using mereni::CpuMs;
using mereni::Ms;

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

// The user-interface thread's register accesses, counted by the simulator's accessor
// hooks (the interrupt thread's are left out).
std::thread::id vlaknoUI;
std::atomic<uint64_t> cteniUI{0}, zapisyUI{0};
// Reads of these offsets return a byte that changes from read to read, so that every
// value cell the window shows changes every tick (what counting cards give it).
std::atomic<uint32_t> meniciOd{1}, meniciDo{0};

// The in-process simulator's library with the counting hooks.
const platform::Knihovna& PocitanaKnihovna() {
    return sim::SledovanaKnihovna({
        [](uint32_t offset, uint8_t v) -> uint8_t {
            if (std::this_thread::get_id() != vlaknoUI) return v;
            const uint64_t n = cteniUI.fetch_add(1, std::memory_order_relaxed);
            if (offset >= meniciOd.load(std::memory_order_relaxed) && offset <= meniciDo.load(std::memory_order_relaxed)) {
                return static_cast<uint8_t>(n * 7);
            }
            return v;
        },
        [](uint32_t, uint8_t) {
            if (std::this_thread::get_id() == vlaknoUI) zapisyUI.fetch_add(1, std::memory_order_relaxed);
        },
    });
}

[[noreturn]] void Selhani(const std::string& co) { mereni::Selhani("bench_okno", co); }

// Other work on the machine changes every figure: the load average (1, 5, 15 min).
std::string Zatez() {
    std::ifstream f("/proc/loadavg");
    double a = 0, b = 0, c = 0;
    if (!(f >> a >> b >> c)) return "unknown";
    char t[64];
    std::snprintf(t, sizeof t, "%.2f %.2f %.2f on %u cores", a, b, c, std::thread::hardware_concurrency());
    return t;
}

struct Okno {
    const char* nazev;
    int model;
    std::function<std::unique_ptr<OknoKarty>()> vytvor;
    bool spustCitace;  // "Start" on the CNT tab before measuring
    uint32_t meniciOd = 1, meniciDo = 0;  // offsets whose reads change every time
    int zalozka = 0;                      // the tab shown while measuring
    bool grafRychlosti = false;           // "Graf rychlosti" ticked on the CNT tab
};

// At rest, the process's CPU in % of one core; returned by Zmer.
double Zmer(const Okno& o, int sekund, int tiku) {
    const std::string chyba = sim::NahrajText(R"({"cards": [{"model": )" + std::to_string(o.model) + "}]}");
    if (!chyba.empty()) Selhani(chyba);
    static const platform::Knihovna& knihovna = PocitanaKnihovna();
    TKarta karta;
    std::string zprava;
    if (!NactiUdajeKarty(0, &knihovna, karta, zprava)) Selhani(zprava);

    std::unique_ptr<OknoKarty> okno = o.vytvor();
    okno->Karta = karta;
    okno->show();
    if (okno->Karta.Otevrena == 0 || okno->Karta.VlaknoIRQ == nullptr) Selhani("the window did not open the card");
    auto* timer1 = okno->findChild<QTimer*>("Timer1");
    if (timer1 == nullptr || !timer1->isActive()) Selhani("Timer1 is not running");
    if (o.spustCitace) {
        auto* start = okno->findChild<QPushButton*>("Button10");
        if (start == nullptr) Selhani("no Button10");
        start->click();
        if (start->text() != "Stop") Selhani("counting did not start");
    }
    if (auto* tabs = okno->findChild<QTabWidget*>("PageControl1")) tabs->setCurrentIndex(o.zalozka);
    if (o.grafRychlosti) {
        auto* graf = okno->findChild<QCheckBox*>("CheckBoxGrafRychlosti");
        if (graf == nullptr) Selhani("no CheckBoxGrafRychlosti");
        graf->click();
    }
    meniciOd = o.meniciOd;
    meniciDo = o.meniciDo;
    int obnoveni = 0;
    QObject::connect(timer1, &QTimer::timeout, [&] { ++obnoveni; });

    std::printf("\n%s window on the in-process simulator, offscreen Qt%s; the simulator's CPU time counts in the "
                "process\n",
                o.nazev,
                !o.spustCitace ? ""
                : o.meniciOd > o.meniciDo
                    ? (o.grafRychlosti ? ", counting steadily, CNT tab shown, rate plot on"
                                       : ", counting steadily, CNT tab shown")
                : o.zalozka == 0 ? ", counting started, every value changing every tick, Info tab shown"
                : o.grafRychlosti ? ", counting started, every value changing every tick, CNT tab shown, rate plot on"
                                  : ", counting started, every value changing every tick, CNT tab shown");

    // At rest: the event loop runs the refresh every 100 ms, the interrupt test
    // thread idles (switch off: it blocks on its switch).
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
    okno->Timer1Timer();  // warm-up: first paint of the cells
    const uint64_t r0 = cteniUI.load(), w0 = zapisyUI.load();
    const double cv0 = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    const double cp0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const auto tt0 = Hodiny::now();
    for (int i = 0; i < tiku; ++i) okno->Timer1Timer();
    const double zed = Ms(Hodiny::now() - tt0) / tiku;
    const double cpuVlakna = (CpuMs(CLOCK_THREAD_CPUTIME_ID) - cv0) / tiku;
    const double cpuProcesu = (CpuMs(CLOCK_PROCESS_CPUTIME_ID) - cp0) / tiku;
    std::printf("refresh tick, ticks averaged: %d\n", tiku);
    std::printf("refresh tick, register accesses: %.1f reads, %.1f writes\n", double(cteniUI.load() - r0) / tiku,
                double(zapisyUI.load() - w0) / tiku);
    std::printf("refresh tick, wall: %.3f ms\n", zed);
    std::printf("refresh tick, CPU of the user-interface thread: %.3f ms (%.2f %% of one core at 10 ticks/s)\n",
                cpuVlakna, cpuVlakna);
    std::printf("refresh tick, process CPU (with the idling interrupt thread): %.3f ms\n", cpuProcesu);

    // Closing: the timer stops, the interrupt test thread ends, the registers are quieted
    // and the card connection is closed.
    const auto z0 = Hodiny::now();
    okno->close();
    std::printf("close, wall: %.1f ms (target below 50 ms)\n", Ms(Hodiny::now() - z0));
    okno.reset();
    meniciOd = 1;
    meniciDo = 0;
    sim::Obnov();
    return 100.0 * cpuKlid / klid;
}

}  // namespace

int main(int argc, char** argv) {
    const int sekund = argc > 1 ? std::atoi(argv[1]) : 10;
    const int tiku = argc > 2 ? std::atoi(argv[2]) : 200;
    const std::string ktera = argc > 3 ? argv[3] : "all";
    if (sekund < 1 || tiku < 1 ||
        (ktera != "all" && ktera != "mfx" && ktera != "mfx-ain" && ktera != "lxr5260" && ktera != "lxr5260-info" &&
         ktera != "lxr5260-graf" && ktera != "lxr5260-steady" && ktera != "lxr5260-steady-graf" && ktera != "gdv")) {
        Selhani("usage: bench_okno [seconds at rest] [ticks] "
                "[mfx|mfx-ain|lxr5260|lxr5260-info|lxr5260-graf|lxr5260-steady|lxr5260-steady-graf|gdv|all]");
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::NastavPumpu([] { QCoreApplication::processEvents(); });
    vlaknoUI = std::this_thread::get_id();

    const Okno okna[] = {
        {"MFX-5380KN", 576, [] { return std::make_unique<TFormMFX5380KNR>(nullptr); }, false},
        // The analog inputs' tab with its plot drawn at every refresh (10 s window).
        {"MFX-5380KN \"Test - AIN\" with the plot", 576, [] { return std::make_unique<TFormMFX5380KNR>(nullptr); },
         false, 1, 0, 3},
        {"LXR-5260S", 532, [] { return std::make_unique<TFormLXR5260ST>(nullptr); }, true,
         LXR5260_DATA_REG(0), LXR5260_DATA_REG(3), 4},
        {"GDV-5830S", 770, [] { return std::make_unique<TFormGDV5830S>(nullptr); }, false},
        {"LXR-5260S", 532, [] { return std::make_unique<TFormLXR5260ST>(nullptr); }, true,
         LXR5260_DATA_REG(0), LXR5260_DATA_REG(3), 0},
        {"LXR-5260S with the rate plot", 532, [] { return std::make_unique<TFormLXR5260ST>(nullptr); }, true,
         LXR5260_DATA_REG(0), LXR5260_DATA_REG(3), 4, true},
        {"LXR-5260S", 532, [] { return std::make_unique<TFormLXR5260ST>(nullptr); }, true, 1, 0, 4},
        {"LXR-5260S with the rate plot", 532, [] { return std::make_unique<TFormLXR5260ST>(nullptr); }, true, 1, 0, 4,
         true},
    };
    std::printf("load average at the start: %s\n", Zatez().c_str());
    const char* klice[] = {"mfx",          "mfx-ain",      "lxr5260",        "gdv",
                           "lxr5260-info", "lxr5260-graf", "lxr5260-steady", "lxr5260-steady-graf"};
    double klid[std::size(okna)] = {};
    for (size_t i = 0; i < std::size(okna); ++i) {
        if (ktera == "all" || ktera == klice[i]) klid[i] = Zmer(okna[i], sekund, tiku);
    }
    if (klid[0] > 0 && klid[1] > 0) {
        std::printf("\nat rest, MFX-5380KN \"Test - AIN\" with the plot against \"Info\" in this run: %.2f times\n",
                    klid[1] / klid[0]);
    }
    for (size_t i : {size_t(2), size_t(5), size_t(6), size_t(7)}) {
        if (klid[4] > 0 && klid[i] > 0) {
            std::printf("at rest, LXR-5260S counting%s, CNT tab shown%s, against \"Info\" in this run: %.2f times\n",
                        i >= 6 ? " steadily" : "", i == 5 || i == 7 ? " with the rate plot" : "", klid[i] / klid[4]);
        }
    }

    std::printf("\nload average at the end: %s\n", Zatez().c_str());
    std::printf("\na bare loop of 1 ms sleeps on this machine (an idle thread polling every 1 ms): %.2f %% of one core\n",
                CenaSpankuPoMs(3000));
    return 0;
}
