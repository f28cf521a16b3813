// How steadily a recording keeps its interval: `trivalo log`'s own loop and sampling
// (Zaznamenavej, the family's sampling, a new file written row by row) on a simulated
// card on real time, at 100 ms, at 10 ms and at the card's shortest interval. For each:
// the achieved interval, how late the samples began against their due times (median,
// 99th percentile, largest), the largest gap between two samples, the intervals missed,
// the process's CPU time per sample and as a share of one core, and rows written a
// second. The simulator runs inside the process, so its CPU time is part of the figures.
//
// Usage: bench_log [seconds] [mfx|gdv|lxr5120|lxr5260]   (default 60 s per interval, mfx)
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "drivers/Rodiny.h"
#include "access/U_Kx.h"
#include "app/Zaznamnik.h"
#include "bench/Mereni.h"
#include "drivers/VzorkovaniKarty.h"
#include "platform/NovySoubor.h"
#include "platform/Ukonceni.h"
#include "sim/Simulator.h"

namespace {

[[noreturn]] void Selhani(const std::string& co) { mereni::Selhani("bench_log", co); }

double CpuProcesu() { return mereni::CpuMs(CLOCK_PROCESS_CPUTIME_ID); }

double Percentil(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * double(v.size() - 1) + 0.5));
    return v[i];
}

struct Vysledek {
    uint64_t radku = 0, vynechano = 0;
    double prumernyIntervalMs = 0, zpozdeniMedianMs = 0, zpozdeniP99Ms = 0, zpozdeniMaxMs = 0;
    double nejvetsiMezeraMs = 0, cpuNaVzorekMs = 0, podilJadra = 0, radkuZaSekundu = 0, bajtuNaRadek = 0;
};

Vysledek Mer(VzorkovaniKarty& v, uint64_t intervalUs, double sekund, const std::string& soubor) {
    std::filesystem::remove(soubor);
    platform::NovySoubor f;
    std::string duvod;
    if (!f.Vytvor(soubor, duvod)) Selhani(soubor + ": " + duvod);
    uint64_t bajtu = 0;
    std::vector<double> zpozdeni;
    std::vector<uint64_t> zacatky;
    zpozdeni.reserve(size_t(sekund * 1e6 / double(intervalUs)) + 16);
    zacatky.reserve(zpozdeni.capacity());
    NastaveniZaznamu n;
    n.IntervalUs = intervalUs;
    n.DelkaUs = static_cast<uint64_t>(sekund * 1e6);
    const auto start = mereni::Hodiny::now();
    const double cpu0 = CpuProcesu();
    const VysledekZaznamu r = Zaznamenavej(
        v, n,
        [&](const std::string& t, std::string& d) {
            bajtu += t.size();
            return f.Zapis(t.data(), t.size(), d);
        },
        {nullptr, [&](uint64_t splatny, uint64_t zacatek, uint64_t) {
             zpozdeni.push_back(double(zacatek - splatny) / 1000.0);
             zacatky.push_back(zacatek);
         }});
    const double cpu = CpuProcesu() - cpu0;
    const double wall = mereni::Ms(mereni::Hodiny::now() - start);
    if (r.Konec != KonecZaznamu::Hotovo) Selhani("the recording ended early: " + r.Duvod);
    if (!f.Dokonci(duvod)) Selhani(soubor + ": " + duvod);
    std::filesystem::remove(soubor);

    Vysledek x;
    x.radku = r.Stav.Radku;
    x.vynechano = r.Stav.Vynechano;
    if (zacatky.size() >= 2) {
        x.prumernyIntervalMs = double(zacatky.back() - zacatky.front()) / 1000.0 / double(zacatky.size() - 1);
        for (size_t i = 1; i < zacatky.size(); ++i) {
            x.nejvetsiMezeraMs = std::max(x.nejvetsiMezeraMs, double(zacatky[i] - zacatky[i - 1]) / 1000.0);
        }
    }
    x.zpozdeniMedianMs = Percentil(zpozdeni, 0.5);
    x.zpozdeniP99Ms = Percentil(zpozdeni, 0.99);
    x.zpozdeniMaxMs = zpozdeni.empty() ? 0 : *std::max_element(zpozdeni.begin(), zpozdeni.end());
    x.cpuNaVzorekMs = x.radku ? cpu / double(x.radku) : 0;
    x.podilJadra = cpu / wall;
    x.radkuZaSekundu = double(x.radku) / (wall / 1000.0);
    x.bajtuNaRadek = x.radku ? double(bajtu) / double(x.radku + 1) : 0;
    return x;
}

}  // namespace

int main(int argc, char** argv) {
    const double sekund = argc > 1 ? std::atof(argv[1]) : 60.0;
    const std::string rodina = argc > 2 ? argv[2] : "mfx";
    const struct {
        const char* jmeno;
        uint32_t model;
    } modely[] = {{"mfx", 576}, {"gdv", 770}, {"lxr5120", 528}, {"lxr5260", 534}};
    uint32_t model = 0;
    for (const auto& m : modely) {
        if (rodina == m.jmeno) model = m.model;
    }
    if (sekund <= 0 || model == 0) Selhani("usage: bench_log [seconds] [mfx|gdv|lxr5120|lxr5260]");

    if (const std::string z = sim::NahrajText(sim::VychoziKonfiguraceJson()); !z.empty()) Selhani(z);
    TKarta karta;
    std::string z;
    for (int32_t i = 0; i < 16; ++i) {
        karta = TKarta{};
        if (!NactiUdajeKarty(i, &sim::KnihovnaVProcesu(), karta, z)) Selhani("no card " + std::to_string(model));
        if (karta.KodModelu == model) break;
    }
    if (!OtevriKartu(karta, z)) Selhani(z);
    platform::ZachytUkonceni zachyt;  // Ctrl+C ends a run early as it ends a recording
    auto v = RodinaKarty(model)->Zaznam->Vzorkovani(karta);
    v->Zacni();
    const auto nejkratsi = NejkratsiIntervalUs(*v, z);
    if (!nejkratsi) Selhani(z);

    std::printf("bench_log: %s (model %u) on the in-process simulator, real time, %.0f s per interval\n",
                rodina.c_str(), model, sekund);
    std::printf("shortest interval of the card: %llu ms (the longest of three trial samples, rounded up)\n",
                static_cast<unsigned long long>(*nejkratsi / 1000));
    mereni::Zatizeni("before");
    std::printf("%10s %7s %9s %26s %9s %7s %11s %9s %8s %7s\n", "interval", "rows", "achieved",
                "late: median / p99 / max", "max gap", "missed", "CPU/sample", "CPU core", "rows/s", "B/row");
    const std::string soubor = (std::filesystem::temp_directory_path() / "bench_log.csv").string();
    for (const uint64_t us : {uint64_t{100'000}, uint64_t{10'000}, *nejkratsi}) {
        const Vysledek x = Mer(*v, us, sekund, soubor);
        std::printf("%7.0f ms %7llu %6.3f ms %7.3f / %6.3f / %6.3f ms %6.2f ms %7llu %8.3f ms %8.2f %% %8.1f %7.0f\n",
                    double(us) / 1000.0, static_cast<unsigned long long>(x.radku), x.prumernyIntervalMs,
                    x.zpozdeniMedianMs, x.zpozdeniP99Ms, x.zpozdeniMaxMs, x.nejvetsiMezeraMs,
                    static_cast<unsigned long long>(x.vynechano), x.cpuNaVzorekMs, 100.0 * x.podilJadra,
                    x.radkuZaSekundu, x.bajtuNaRadek);
        std::fflush(stdout);
        if (platform::UkonceniPozadovano()) break;
    }
    mereni::Zatizeni("after");
    v->Skonci();
    if (!ZavriKartu(karta, z)) Selhani(z);
    return 0;
}
