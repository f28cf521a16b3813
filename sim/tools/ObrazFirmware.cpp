// trivalo-sim-image: writes an FPGA firmware file for the simulated multifunction and
// counter cards, so that a user can try a firmware update without a maker's file.
//
//   trivalo-sim-image [--broken] [--data BYTES] [--seed N] VERSION FILE
//
// The file is a bootable image (sim/ObrazFpga.h) whose version text VERSION (at most
// 16 characters) the card reports as its FPGA firmware after the update. With
// --broken the image's check word is spoilt: the card takes every block, but its FPGA
// does not come up from it ("boot error", FPGA state 0). --data sets the amount of
// configuration data (default 65536 bytes; the file is 44 bytes longer), --seed the
// pseudo-random data. An existing FILE is not overwritten.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Program.h"
#include "platform/Soubory.h"
#include "sim/ObrazFpga.h"

namespace {

int Pouziti(const char* chyba) {
    if (chyba != nullptr) std::fprintf(stderr, "trivalo-sim-image: %s\n", chyba);
    std::fprintf(chyba != nullptr ? stderr : stdout,
                 "Usage: trivalo-sim-image [--broken] [--data BYTES] [--seed N] VERSION FILE\n"
                 "Writes a firmware file for the simulated cards: bootable with the FPGA firmware text\n"
                 "VERSION (at most 16 characters), or with --broken one that does not boot.\n");
    return chyba != nullptr ? 2 : 0;
}

bool Cislo(const char* text, unsigned long& hodnota) {
    const char* konec = text + std::strlen(text);
    const auto [p, ec] = std::from_chars(text, konec, hodnota);
    return text != konec && ec == std::errc() && p == konec;
}

}  // namespace

int main(int argc, char** argv) {
    // UTF-8 arguments (a file named with Czech letters on Windows too).
    const platform::ProstrediProgramu prostredi(argc, argv);
    const std::vector<std::string>& args = prostredi.Argumenty();
    bool rozbity = false;
    unsigned long data = 65536, seminko = 1;
    std::vector<std::string> pozicni;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string a = args[i];
        if (a == "-h" || a == "--help") return Pouziti(nullptr);
        if (a == "--broken") {
            rozbity = true;
        } else if (a == "--data" || a == "--seed") {
            unsigned long& cil = a == "--data" ? data : seminko;
            if (i + 1 >= args.size() || !Cislo(args[++i].c_str(), cil)) return Pouziti((a + " needs a number").c_str());
        } else if (a.size() > 1 && a[0] == '-') {
            return Pouziti(("unknown option " + a).c_str());
        } else {
            pozicni.push_back(a);
        }
    }
    if (pozicni.size() != 2) return Pouziti("VERSION and FILE expected");
    const std::string& verze = pozicni[0];
    const std::string& soubor = pozicni[1];
    if (verze.size() > sim::DELKA_VERZE_FPGA) return Pouziti("VERSION has more than 16 characters");

    std::vector<uint8_t> obraz;
    try {
        obraz = sim::SestavObrazFpga(verze, data, static_cast<uint32_t>(seminko));
    } catch (const std::exception&) {
        return Pouziti("--data: 1 to 393172 bytes (the file, 44 bytes more, must fit the 393216-byte image area)");
    }
    if (rozbity) obraz.back() ^= 0xFF;  // the CRC no longer matches

    std::error_code chyba;
    const std::filesystem::path cesta = platform::CestaZUtf8(soubor);
    if (std::filesystem::exists(std::filesystem::symlink_status(cesta, chyba))) {
        std::fprintf(stderr, "trivalo-sim-image: %s exists; not overwritten\n", soubor.c_str());
        return 1;
    }
    std::ofstream f(cesta, std::ios::binary);
    f.write(reinterpret_cast<const char*>(obraz.data()), static_cast<std::streamsize>(obraz.size()));
    f.close();
    if (!f) {
        std::fprintf(stderr, "trivalo-sim-image: %s cannot be written\n", soubor.c_str());
        return 1;
    }
    std::printf("%s: %zu bytes, %s, FPGA firmware \"%s\"\n", soubor.c_str(), obraz.size(),
                rozbity ? "does not boot" : "bootable", verze.c_str());
    return 0;
}
