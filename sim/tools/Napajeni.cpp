// trivalo-sim-power: switches the simulated PC off and on, for a configuration whose PC
// stays on between programs ("pcStaysOn"), so that the next program finds its cards just
// powered up.
//
//   trivalo-sim-power [CONFIG]
//
// CONFIG defaults to the file ZORVA_SIM_CONFIG names. Every card's "<serial>.powered"
// file in its state directory is removed; the cards' memories (EEPROM, microcontroller)
// stay. Exit status 0 when done (also when the configuration does not keep the PC on:
// then every program powers up its cards anyway), 1 when the configuration cannot be
// read or a file cannot be removed, 2 for a bad command line.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Program.h"
#include "platform/Soubory.h"
#include "sim/Konfigurace.h"
#include "sim/ZapnutyPC.h"

namespace {

int Pouziti(const char* chyba) {
    if (chyba != nullptr) std::fprintf(stderr, "trivalo-sim-power: %s\n", chyba);
    std::fprintf(chyba != nullptr ? stderr : stdout,
                 "Usage: trivalo-sim-power [CONFIG]\n"
                 "Switches the simulated PC of the configuration CONFIG (default: the file ZORVA_SIM_CONFIG\n"
                 "names) off and on: the next program finds its cards just powered up.\n");
    return chyba != nullptr ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const platform::ProstrediProgramu prostredi(argc, argv);
    const std::vector<std::string>& args = prostredi.Argumenty();
    std::string cesta;
    for (const std::string& a : args) {
        if (a == "-h" || a == "--help") return Pouziti(nullptr);
        if (a.size() > 1 && a[0] == '-') return Pouziti(("unknown option " + a).c_str());
        if (!cesta.empty()) return Pouziti("give one configuration file");
        cesta = a;
    }
    if (cesta.empty()) {
        const auto promenna = platform::PromennaProstredi("ZORVA_SIM_CONFIG");
        if (!promenna || promenna->empty())
            return Pouziti("no configuration: give CONFIG or set ZORVA_SIM_CONFIG (the built-in one "
                           "powers up with every program)");
        cesta = *promenna;
    }
    const std::filesystem::path soubor = platform::CestaZUtf8(cesta);
    std::ifstream f(soubor, std::ios::binary);
    std::ostringstream text;
    if (f) text << f.rdbuf();
    if (!f || f.bad()) {
        std::fprintf(stderr, "trivalo-sim-power: %s: cannot be read\n", cesta.c_str());
        return 1;
    }
    sim::KonfiguraceSimulatoru k;
    try {
        k = sim::CtiKonfiguraci(text.str(), platform::Utf8ZCesty(soubor.parent_path()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "trivalo-sim-power: %s: %s\n", cesta.c_str(), e.what());
        return 1;
    }
    const std::vector<sim::VypnutaKarta> karty = sim::ZapniPC(k);
    if (karty.empty()) {
        std::printf("%s: the PC does not stay on (no \"pcStaysOn\"): every program powers up its cards\n",
                    cesta.c_str());
        return 0;
    }
    int vysledek = 0;
    for (size_t i = 0; i < karty.size(); ++i) {
        const sim::VypnutaKarta& v = karty[i];
        if (!v.chyba.empty()) {
            std::fprintf(stderr, "trivalo-sim-power: %s: cannot be removed: %s\n", v.soubor.c_str(), v.chyba.c_str());
            vysledek = 1;
        } else {
            std::printf("%s %s\n", v.bylZapnuty ? "removed" : "was off:", v.soubor.c_str());
        }
    }
    if (vysledek == 0) std::printf("powered up: the next program finds the cards as at power-up\n");
    return vysledek;
}
