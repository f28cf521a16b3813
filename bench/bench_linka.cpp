// How fast the microcontroller link runs against the simulated card on real time:
// one identification, one block read, one block write, then the whole FPGA image
// (blocks 512..2047) written and read back, each through the program's own VRP layer.
// Every figure is compared with the time the characters need on the wire plus the
// time the simulated microcontroller itself takes (its latency and block programming).
//
// The simulator runs inside this process, lazily on the program's thread: every
// register access advances the UART model. Its CPU time therefore counts in the
// process's CPU time; a second run of the block transfers, made of the exchange's own
// steps timed one by one, shows how much of it is the simulator's.
//
// Usage: bench_linka [blocks]   (default 1536, the whole image)
#include <sys/resource.h>
#include <time.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/Mereni.h"
#include "access/U_Kx.h"
#include "link/VRP.h"
#include "platform/Cas.h"
#include "sim/Simulator.h"

namespace {

using mereni::Hodiny;
using mereni::CpuMs;
using mereni::Ms;
using mereni::Zatizeni;

double CpuProcesu() { return CpuMs(CLOCK_PROCESS_CPUTIME_ID); }
double CpuVlakna() { return CpuMs(CLOCK_THREAD_CPUTIME_ID); }

// How often the kernel took the CPU away from this process although it could run.
long VynuceneVymeny() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_nivcsw;
}

constexpr uint16_t kPrvniBlok = 512;
constexpr uint16_t kDelkaPozadavkuA = 10;
constexpr uint16_t kDelkaPozadavkuB = 522;
constexpr uint16_t kDelkaPozadavku0 = 6;

// What one kind of command costs at best: its characters on the wire and the
// microcontroller's own time, both per command.
struct Idealni {
    uint32_t znakuPozadavku;
    uint32_t znakuOdpovedi;
    double mcuMs;
};

struct Prostredi {
    TKarta karta;
    double baud = 0;
    Idealni identifikace{}, cteni{}, zapis{};

    double DratMs(const Idealni& i, uint32_t pocet) const {
        return double(i.znakuPozadavku + i.znakuOdpovedi) * 10.0 * 1000.0 / baud * pocet;
    }
    double VysilaniMs(const Idealni& i, uint32_t pocet) const {
        return double(i.znakuPozadavku) * 10.0 * 1000.0 / baud * pocet;
    }
};

[[noreturn]] void Selhani(const std::string& co) { mereni::Selhani("bench_linka", co); }

// The card's data of a given block: different in every block and every byte, so that
// a block landing in the wrong place shows when the image is read back.
std::array<uint8_t, VRP_VELIKOST_BLOKU> Vzor(uint16_t blok) {
    std::array<uint8_t, VRP_VELIKOST_BLOKU> d;
    for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<uint8_t>(blok * 7 + i * 13 + (blok >> 8));
    return d;
}

// The figure's line, and below it the microcontroller's own time for the same commands.
void Radek(const char* jmeno, double namereno, const Prostredi& p, const Idealni& i, uint32_t pocet) {
    const double drat = p.DratMs(i, pocet);
    const double mcu = i.mcuMs * pocet;
    std::printf("%s: %.2f ms, wire %.2f ms, ratio %.3f\n", jmeno, namereno, drat, namereno / drat);
    std::printf("  microcontroller time: %.2f ms (%.3f ms per command), measured / (wire + microcontroller): %.3f\n",
                mcu, i.mcuMs, namereno / (drat + mcu));
}

// The lines a 1536-block run adds: the CPU time against what the send-side busy
// waits need (target: the ratio above <= 1.15, CPU no more than the busy waits).
void Podrobnosti(const Prostredi& p, const Idealni& i, uint32_t bloku, double namereno, double cpu, long vymen) {
    std::printf("  process CPU: %.2f ms (%.1f %% of the run; includes the in-process simulator, see breakdown)\n",
                cpu, 100.0 * cpu / namereno);
    std::printf("  send-side busy waits need: %.2f ms (request characters on the wire)\n",
                p.VysilaniMs(i, bloku));
    std::printf("  involuntary context switches: %ld\n", vymen);
}

// ---- the breakdown run ----

// Time spent inside the simulator's register accessors, and how many accesses. The
// accessors never sleep, so their wall time is the simulator's CPU time on this thread,
// unless the thread loses its core inside one.
struct CasSimulatoru {
    uint64_t pristupu = 0;
    Hodiny::duration uvnitr{};
};
CasSimulatoru simulator;
OX952_BAR_Read8_t simCti = nullptr;
OX952_BAR_Write8_t simZapis = nullptr;

extern "C" uint8_t CtiMerene(void* baze, uint32_t offset) {
    const auto t0 = Hodiny::now();
    const uint8_t v = simCti(baze, offset);
    simulator.uvnitr += Hodiny::now() - t0;
    ++simulator.pristupu;
    return v;
}
extern "C" void ZapisMerene(void* baze, uint32_t offset, uint8_t hodnota) {
    const auto t0 = Hodiny::now();
    simZapis(baze, offset, hodnota);
    simulator.uvnitr += Hodiny::now() - t0;
    ++simulator.pristupu;
}

// The platform's real clock, counting the program's sleeps and how long they last.
class PocitanyCas : public platform::ZdrojCasu {
public:
    uint64_t spanku = 0;
    Hodiny::duration spano{};

    uint32_t Tiky() override {
        return static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Hodiny::now().time_since_epoch()).count());
    }
    void Spi(uint32_t ms) override {
        const auto t0 = Hodiny::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        spano += Hodiny::now() - t0;
        ++spanku;
    }
};

// One phase of the exchange, summed over a run.
struct Faze {
    Hodiny::duration zed{};
    double cpu = 0;
    CasSimulatoru sim;
    uint64_t spanku = 0;
    Hodiny::duration spano{};
};

// Runs `krok` and adds its wall time, thread CPU time, simulator time and sleeps to `f`.
template <typename F>
void Zmer(Faze& f, PocitanyCas& cas, F&& krok) {
    const CasSimulatoru s0 = simulator;
    const uint64_t sp0 = cas.spanku;
    const auto spano0 = cas.spano;
    const double c0 = CpuVlakna();
    const auto t0 = Hodiny::now();
    krok();
    f.zed += Hodiny::now() - t0;
    f.cpu += CpuVlakna() - c0;
    f.sim.pristupu += simulator.pristupu - s0.pristupu;
    f.sim.uvnitr += simulator.uvnitr - s0.uvnitr;
    f.spanku += cas.spanku - sp0;
    f.spano += cas.spano - spano0;
}

// A request frame as the commands build it: '{', hex pairs, checksum pair, '}'.
std::vector<uint8_t> Ramec(const std::vector<uint8_t>& zprava) {
    std::vector<uint8_t> r{'{'};
    uint8_t soucet = 0;
    auto pridej = [&](uint8_t b) {
        char h, l;
        VRP_ByteToHex(b, h, l);
        r.push_back(static_cast<uint8_t>(h));
        r.push_back(static_cast<uint8_t>(l));
    };
    for (uint8_t b : zprava) {
        soucet = static_cast<uint8_t>(soucet + b);
        pridej(b);
    }
    pridej(static_cast<uint8_t>(-soucet));
    r.push_back('}');
    return r;
}

// The same block transfers again, made of the exchange's steps (flush, send, receive)
// so that each is measured on its own; the register window's accessors are wrapped to
// time the simulator, the platform's clock to count the sleeps.
void Rozklad(const Prostredi& p, const char* jmeno, const Idealni& ideal, bool zapis, uint32_t bloku) {
    OknoRegistru okno = p.karta.BAR05;
    simCti = okno.Cti;
    simZapis = okno.Zapis;
    okno.Cti = &CtiMerene;
    okno.Zapis = &ZapisMerene;
    PocitanyCas cas;
    platform::NastavZdrojCasu(&cas);

    Faze odeslani, prijem;
    const auto t0 = Hodiny::now();
    const double c0 = CpuProcesu();
    uint32_t chyb = 0;
    std::vector<uint8_t> odpoved(zapis ? VRP_DELKA_ODPOVEDI_B : VRP_DELKA_ODPOVEDI_A);
    for (uint32_t k = 0; k < bloku; ++k) {
        const uint16_t blok = static_cast<uint16_t>(kPrvniBlok + k);
        std::vector<uint8_t> zprava{zapis ? VRP_POVEL_ZAPIS_BLOK : VRP_POVEL_CTI_BLOK,
                                    static_cast<uint8_t>(blok & 0xFF), static_cast<uint8_t>(blok >> 8)};
        if (zapis) {
            const auto d = Vzor(blok);
            zprava.insert(zprava.end(), d.begin(), d.end());
        }
        const std::vector<uint8_t> pozadavek = Ramec(zprava);
        uint16_t prijato = 0;
        Zmer(odeslani, cas, [&] {
            VRP_FlushRx(okno);
            VRP_SendBytes(okno, pozadavek.data(), static_cast<uint16_t>(pozadavek.size()));
        });
        Zmer(prijem, cas, [&] {
            VRP_ReceiveBytes(okno, VRP_TIMEOUT_MS, static_cast<uint16_t>(odpoved.size()), prijato, odpoved.data());
        });
        if (prijato != odpoved.size()) ++chyb;
    }
    const double zed = Ms(Hodiny::now() - t0);
    const double cpu = CpuProcesu() - c0;
    platform::NastavZdrojCasu(nullptr);

    const double drat = p.DratMs(ideal, bloku);
    const double mcu = ideal.mcuMs * bloku;
    std::printf("breakdown, %s (second run, exchange steps measured one by one): %.2f ms, "
                "measured / (wire + microcontroller) %.3f, process CPU %.2f ms, short replies %u\n",
                jmeno, zed, zed / (drat + mcu), cpu, chyb);
    // The sender never sleeps: whatever of its wall time is not its CPU time it spent
    // waiting for a core, and meanwhile the transmitter ran dry (it holds at most the
    // character in its shift register and one more).
    std::printf("  flush + send: wall %.2f ms, thread CPU %.2f ms, not running (waiting for a core) %.2f ms; "
                "%llu register accesses, %.2f ms inside the simulator's accessors (wall)\n",
                Ms(odeslani.zed), odeslani.cpu, Ms(odeslani.zed) - odeslani.cpu,
                static_cast<unsigned long long>(odeslani.sim.pristupu), Ms(odeslani.sim.uvnitr));
    // The receiver sleeps between polls; its CPU time is the polls, the sleeps' own
    // cost in the kernel, and the simulator inside the polls.
    std::printf("  receive: wall %.2f ms, thread CPU %.2f ms, of it in the simulator %.2f ms (%llu register "
                "accesses); sleeps %llu, %.3f ms each on average; wall beyond reply wire time and "
                "microcontroller %.3f ms per block\n",
                Ms(prijem.zed), prijem.cpu, Ms(prijem.sim.uvnitr), static_cast<unsigned long long>(prijem.sim.pristupu),
                static_cast<unsigned long long>(prijem.spanku), prijem.spanku ? Ms(prijem.spano) / double(prijem.spanku) : 0.0,
                (Ms(prijem.zed) - (drat - p.VysilaniMs(ideal, bloku)) - mcu) / bloku);
    std::printf("  measured less the sender's time without a core / (wire + microcontroller): %.3f\n",
                (zed - (Ms(odeslani.zed) - odeslani.cpu)) / (drat + mcu));
    std::printf("  wire time of the requests %.2f ms, of the replies %.2f ms; microcontroller %.2f ms\n",
                p.VysilaniMs(ideal, bloku), drat - p.VysilaniMs(ideal, bloku), mcu);
}

}  // namespace

int main(int argc, char** argv) {
    const uint32_t bloku = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 1536;
    if (bloku < 1 || bloku > 1536) Selhani("blocks: 1 to 1536");

    // One multifunction card with the simulator's defaults (UART clock, microcontroller
    // latencies), whatever ZORVA_SIM_CONFIG says.
    const std::string chyba = sim::NahrajText(R"({"cards": [{"model": 576}]})");
    if (!chyba.empty()) Selhani(chyba);
    Prostredi p;
    std::string zprava;
    if (!NactiUdajeKarty(0, &sim::KnihovnaVProcesu(), p.karta, zprava) || !OtevriKartu(p.karta, zprava)) {
        Selhani(zprava);
    }
    const auto& konf = sim::Karta(0)->Konfigurace();
    const auto& mcu = konf.mcu;
    p.baud = double(konf.hodinyUart) / 32.0;  // divisor 2, 16 samples per bit
    p.identifikace = {kDelkaPozadavku0, VRP_DELKA_ODPOVEDI_0, mcu.latenceIdentifikaceUs / 1000.0};
    p.cteni = {kDelkaPozadavkuA, VRP_DELKA_ODPOVEDI_A, mcu.latenceCteniUs / 1000.0};
    p.zapis = {kDelkaPozadavkuB, VRP_DELKA_ODPOVEDI_B, (mcu.latenceZapisuUs + mcu.programovaniBlokuUs) / 1000.0};
    std::printf("simulated MFX-5380KN on real time: UART clock %u Hz, %.0f baud; microcontroller latency "
                "identify %u us, read %u us, write %u us + block programming %u us\n",
                konf.hodinyUart, p.baud, mcu.latenceIdentifikaceUs, mcu.latenceCteniUs, mcu.latenceZapisuUs,
                mcu.programovaniBlokuUs);
    std::printf("the simulator runs in this process on the program's thread: its CPU time is part of the "
                "process CPU time below\n");

    Zatizeni("at start");
    const OknoRegistru& uart = p.karta.BAR05;
    VRP_Init(uart);

    auto t0 = Hodiny::now();
    std::string text;
    if (!VRP_Povel_0(uart, text)) Selhani("identification failed");
    Radek("identification", Ms(Hodiny::now() - t0), p, p.identifikace, 1);

    std::array<uint8_t, VRP_VELIKOST_BLOKU> data{};
    t0 = Hodiny::now();
    if (!VRP_Povel_A(uart, kPrvniBlok, data)) Selhani("block read failed");
    Radek("block read", Ms(Hodiny::now() - t0), p, p.cteni, 1);

    bool prijato = false;
    t0 = Hodiny::now();
    if (!VRP_Povel_B(uart, kPrvniBlok, data, prijato) || !prijato) Selhani("block write failed");
    Radek("block write", Ms(Hodiny::now() - t0), p, p.zapis, 1);

    uint32_t chyb = 0;
    long v0 = VynuceneVymeny();
    double c0 = CpuProcesu();
    t0 = Hodiny::now();
    for (uint32_t k = 0; k < bloku; ++k) {
        const uint16_t blok = static_cast<uint16_t>(kPrvniBlok + k);
        if (!VRP_Povel_B(uart, blok, Vzor(blok), prijato) || !prijato) ++chyb;
    }
    double zed = Ms(Hodiny::now() - t0);
    double cpu = CpuProcesu() - c0;
    const std::string jmenoZapisu = std::to_string(bloku) + " block writes";
    Radek(jmenoZapisu.c_str(), zed, p, p.zapis, bloku);
    Podrobnosti(p, p.zapis, bloku, zed, cpu, VynuceneVymeny() - v0);
    std::printf("  failed writes: %u\n", chyb);

    chyb = 0;
    v0 = VynuceneVymeny();
    c0 = CpuProcesu();
    t0 = Hodiny::now();
    for (uint32_t k = 0; k < bloku; ++k) {
        const uint16_t blok = static_cast<uint16_t>(kPrvniBlok + k);
        if (!VRP_Povel_A(uart, blok, data) || data != Vzor(blok)) ++chyb;
    }
    zed = Ms(Hodiny::now() - t0);
    cpu = CpuProcesu() - c0;
    const std::string jmenoCteni = std::to_string(bloku) + " block reads";
    Radek(jmenoCteni.c_str(), zed, p, p.cteni, bloku);
    Podrobnosti(p, p.cteni, bloku, zed, cpu, VynuceneVymeny() - v0);
    std::printf("  failed or wrong reads: %u\n", chyb);

    Rozklad(p, jmenoZapisu.c_str(), p.zapis, true, bloku);
    Rozklad(p, jmenoCteni.c_str(), p.cteni, false, bloku);

    Zatizeni("at end");
    ZavriKartu(p.karta, zprava);
    return 0;
}
