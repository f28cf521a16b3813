// Firmware update through the program's own operations: a full 1536-block image
// written with ZapisFirmware and read back with ZalohujFirmware (each with its 1 ms
// pacing sleep and a message pump pass per block) against a simulated MFX-5380KN on
// real time. Each is set against what it cannot do without: the wire time of its
// characters, the simulated microcontroller's own time per command, and the 1 ms sleep
// per block.
//
//   bench_firmware [blocks]     default 1536
#include <sys/resource.h>
#include <unistd.h>
#include <time.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/Mereni.h"
#include "access/U_Kx.h"
#include "link/VRP.h"
#include "memory/FirmwareFPGA.h"
#include "platform/Cas.h"
#include "platform/Pumpa.h"
#include "sim/Simulator.h"

namespace {

using mereni::Hodiny;
using mereni::CpuMs;
using mereni::Ms;
using mereni::Zatizeni;

[[noreturn]] void Selhani(const std::string& co) { mereni::Selhani("bench_firmware", co); }

struct Idealni {
    uint32_t znakuPozadavku;
    uint32_t znakuOdpovedi;
    double mcuMs;  // the microcontroller's time per command
};

// The line format of the link benchmark, the pacing sleep added to the denominator.
void Radek(const char* jmeno, double namereno, double baud, const Idealni& i, uint32_t bloku, double cpu,
           double cpuVlakna) {
    const double drat = double(i.znakuPozadavku + i.znakuOdpovedi) * 10.0 * 1000.0 / baud * bloku;
    const double mcu = i.mcuMs * bloku;
    const double spanek = 1.0 * bloku;
    std::printf("%s: %.2f ms, wire %.2f ms, ratio %.3f\n", jmeno, namereno, drat, namereno / drat);
    std::printf("  microcontroller time: %.2f ms (%.3f ms per command), pacing sleep %.2f ms (1 ms per block), "
                "measured / (wire + microcontroller + pacing): %.3f\n",
                mcu, i.mcuMs, spanek, namereno / (drat + mcu + spanek));
    std::printf("  process CPU: %.2f ms (%.1f %% of the run), program thread CPU: %.2f ms; includes the "
                "in-process simulator\n",
                cpu, 100.0 * cpu / namereno, cpuVlakna);
    std::printf("  send-side busy waits need: %.2f ms (request characters on the wire)\n",
                double(i.znakuPozadavku) * 10.0 * 1000.0 / baud * bloku);
}

}  // namespace

int main(int argc, char** argv) {
    const uint32_t bloku = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : FPGA_POCET_BLOKU;
    if (bloku < 1 || bloku > FPGA_POCET_BLOKU) Selhani("blocks: 1 to 1536");

    const std::string chyba = sim::NahrajText(R"({"cards": [{"model": 576}]})");
    if (!chyba.empty()) Selhani(chyba);
    TKarta karta;
    std::string zprava;
    if (!NactiUdajeKarty(0, &sim::KnihovnaVProcesu(), karta, zprava) || !OtevriKartu(karta, zprava)) Selhani(zprava);
    const auto& konf = sim::Karta(0)->Konfigurace();
    const auto& mcu = konf.mcu;
    const double baud = double(konf.hodinyUart) / 32.0;  // divisor 2, 16 samples per bit
    const Idealni zapis{522, VRP_DELKA_ODPOVEDI_B, (mcu.latenceZapisuUs + mcu.programovaniBlokuUs) / 1000.0};
    const Idealni cteni{10, VRP_DELKA_ODPOVEDI_A, mcu.latenceCteniUs / 1000.0};
    std::printf("simulated MFX-5380KN on real time: UART clock %u Hz, %.0f baud; microcontroller latency read %u us, "
                "write %u us + block programming %u us\n",
                konf.hodinyUart, baud, mcu.latenceCteniUs, mcu.latenceZapisuUs, mcu.programovaniBlokuUs);

    // The message pump a headless command would run: a pass per block.
    uint64_t pruchodu = 0;
    platform::NastavPumpu([&] { ++pruchodu; });

    const std::filesystem::path slozka =
        std::filesystem::temp_directory_path() / ("bench_firmware-" + std::to_string(::getpid()));
    std::filesystem::create_directories(slozka);
    const std::string soubor = (slozka / "firmware.rbf").string();
    const std::string zaloha = (slozka / "zaloha.rbf").string();
    {
        std::vector<char> data(size_t{bloku} * FPGA_VELIKOST_BLOKU);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13 + (i >> 8));
        std::ofstream(soubor, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    }

    Zatizeni("at start");
    double c0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID), v0 = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    auto t0 = Hodiny::now();
    if (!ZapisFirmware(karta, {}, soubor, zprava)) Selhani("write: " + zprava);
    double zed = Ms(Hodiny::now() - t0);
    const std::string jmenoZapisu = "firmware write, " + std::to_string(bloku) + " blocks";
    Radek(jmenoZapisu.c_str(), zed, baud, zapis, bloku, CpuMs(CLOCK_PROCESS_CPUTIME_ID) - c0,
          CpuMs(CLOCK_THREAD_CPUTIME_ID) - v0);

    c0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    v0 = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    t0 = Hodiny::now();
    if (!ZalohujFirmware(karta, {}, zaloha, zprava)) Selhani("backup: " + zprava);
    zed = Ms(Hodiny::now() - t0);
    Radek("firmware backup, 1536 blocks", zed, baud, cteni, FPGA_POCET_BLOKU, CpuMs(CLOCK_PROCESS_CPUTIME_ID) - c0,
          CpuMs(CLOCK_THREAD_CPUTIME_ID) - v0);
    std::printf("message pump passes: %llu\n", static_cast<unsigned long long>(pruchodu));

    // For comparison, in the same conditions: the same blocks through the link alone
    // (no file, no pacing, no pump), and what the pacing sleep really costs.
    {
        std::ifstream f(soubor, std::ios::binary);
        std::vector<std::array<uint8_t, VRP_VELIKOST_BLOKU>> bloky(bloku);
        for (auto& b : bloky) f.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
        c0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
        v0 = CpuMs(CLOCK_THREAD_CPUTIME_ID);
        t0 = Hodiny::now();
        for (uint32_t i = 0; i < bloku; ++i) {
            bool prijato = false;
            if (!VRP_Povel_B(karta.BAR05, static_cast<uint16_t>(FPGA_PRVNI_BLOK + i), bloky[i], prijato) || !prijato) {
                Selhani("link write failed");
            }
        }
        zed = Ms(Hodiny::now() - t0);
        const std::string jmeno = "link alone, " + std::to_string(bloku) + " block writes (no pacing)";
        Radek(jmeno.c_str(), zed, baud, zapis, bloku, CpuMs(CLOCK_PROCESS_CPUTIME_ID) - c0,
              CpuMs(CLOCK_THREAD_CPUTIME_ID) - v0);
        std::printf("  (for this line the pacing term of the denominator is not spent: measured / (wire + "
                    "microcontroller): %.3f)\n",
                    zed / (double(zapis.znakuPozadavku + zapis.znakuOdpovedi) * 10.0 * 1000.0 / baud * bloku +
                           zapis.mcuMs * bloku));
        t0 = Hodiny::now();
        for (int i = 0; i < 200; ++i) platform::Sleep(1);
        std::printf("platform::Sleep(1) takes %.3f ms on average here\n", Ms(Hodiny::now() - t0) / 200);
    }
    Zatizeni("at end");

    std::filesystem::remove_all(slozka);
    platform::NastavPumpu({});
    ZavriKartu(karta, zprava);
    return 0;
}
