/*
 * Moves an FPGA image between a local file and the card in 256-byte blocks, reboots the FPGA and
 * words the outcome. The backup and write loops share one shape: show the count, let the window
 * process messages, check that the card is still open, then transfer one block. That pause can run
 * handlers that change `karta`, so its state is tested again for each block. Errors come back as
 * false with a text in `zprava`, while progress goes to the `hlaseni` sink.
 */
#include "memory/FirmwareFPGA.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "drivers/IdentitaKarty.h"
#include "link/VRP.h"
#include "memory/Texty.h"
#include "platform/NovySoubor.h"
#include "platform/Soubory.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kChybaCteni = "Chyba čtení firmware";
constexpr const char* kChybaZapisu = "Chyba zápisu firmware";
constexpr const char* kChybaVerifikace = "Chyba verifikace firmware";
constexpr const char* kPriponaNeuplne = ".neuplna";

// Between two blocks: the window repaints, its timer ticks, input is delivered.
void Nadechni() {
    platform::ZpracujZpravy();
    platform::Sleep(1);
}

}  // namespace

std::string JmenoZalohy(const std::string& typoveOznaceni, size_t znaku, const platform::DatumCas& kdy) {
    const auto c = [](int n) { return std::to_string(n); };
    // A `znaku` beyond the end simply takes the whole designation. The unpadded fields can
    // collide: 11 January and 1 November of one year both give "111" after the year, which is why
    // CestaZalohy looks for a free name.
    return "Zaloha_" + typoveOznaceni.substr(0, znaku) + "_" + c(kdy.Rok % 100) + c(kdy.Mesic) + c(kdy.Den) + "_" +
           c(kdy.Hodina) + c(kdy.Minuta) + c(kdy.Sekunda) + ".rbf";
}

std::string CestaZalohy(const std::string& slozka, const std::string& jmeno) {
    // UTF-8 in and out; the file system gets the system's form of each path.
    const fs::path zaklad = platform::CestaZUtf8(slozka) / platform::CestaZUtf8(jmeno);
    // Any directory entry takes the name, a dangling link too: the backup is created
    // only where nothing of that name lies.
    const auto volna = [](const fs::path& p) {
        std::error_code chyba;
        fs::path neuplna = p;
        neuplna += kPriponaNeuplne;
        // Both names must be free, because a leftover partial file would block the creation in
        // ZalohujFirmware. A folder that does not exist makes both names count as free, so that
        // failure shows up only when the file is created.
        return !fs::exists(fs::symlink_status(p, chyba)) && !fs::exists(fs::symlink_status(neuplna, chyba));
    };
    if (volna(zaklad)) return platform::Utf8ZCesty(zaklad);
    const fs::path kmen = zaklad.stem();
    const fs::path pripona = zaklad.extension();
    for (int n = 2;; ++n) {
        // `/` adds a separator and `+=` does not, so "a.rbf" becomes "a_2.rbf" in the same folder.
        fs::path p = zaklad.parent_path() / kmen;
        p += "_" + std::to_string(n);
        p += pripona;
        if (volna(p)) return platform::Utf8ZCesty(p);
    }
}

std::string SlozkaSouboru(const std::string& soubor) {
    const fs::path slozka = platform::CestaZUtf8(soubor).parent_path();
    return slozka.empty() ? "." : platform::Utf8ZCesty(slozka);
}

bool OverSouborFirmware(const std::string& soubor, std::string& zprava) {
    // An empty result means the file passed, and `zprava` then stays as it was. The limit is 1536
    // * 256 = 393216 bytes.
    const std::string chyba = platform::OverCtenySoubor(
        soubor, {"Soubor", "není soubor s firmware FPGA", FPGA_VELIKOST_OBRAZU, "je větší než obraz FPGA"});
    if (chyba.empty()) return true;
    zprava = chyba;
    return false;
}

bool ZalohujFirmware(TKarta& karta, const platform::Hlaseni& hlaseni, const std::string& cesta,
                     std::string& zprava) {
    const std::string rozpracovana = cesta + kPriponaNeuplne;
    // A local file failure says why after the text; a block the card did not give
    // says nothing more.
    std::string duvod;
    auto selhani = [&](platform::NovySoubor& soubor) {
        soubor.Zahod();
        zprava = kChybaCteni;
        if (!duvod.empty()) zprava += ": " + duvod;
        return false;
    };
    // The file first: a folder that cannot take it stops the backup before the card is
    // touched.
    platform::NovySoubor soubor;
    if (!soubor.Vytvor(rozpracovana, duvod)) {
        duvod = platform::NativniCesta(rozpracovana) + ": " + duvod;
        return selhani(soubor);
    }
    VRP_Init(karta.BAR05);
    const std::string faze = kFazeZalohyFirmware + platform::NativniCesta(cesta);
    std::array<uint8_t, VRP_VELIKOST_BLOKU> blok{};
    for (uint32_t i = 0; i < FPGA_POCET_BLOKU; ++i) {
        platform::UkazPocet(hlaseni, {faze, i, FPGA_POCET_BLOKU});
        Nadechni();
        // Tested after Nadechni, where a handler may have closed the card; the short circuit then
        // keeps the command from being sent. The last block, i = 1535, is number 2047, so the cast
        // loses nothing.
        if (karta.Otevrena == 0 ||
            !VRP_Povel_A(karta.BAR05, static_cast<uint16_t>(FPGA_PRVNI_BLOK + i), blok, &karta.SouctyMCU)) {
            return selhani(soubor);
        }
        if (VRP_VezmiOznameni(karta.SouctyMCU)) platform::Ukaz(hlaseni, VRP_OZNAMENI_SOUCTU);
        if (!soubor.Zapis(blok.data(), blok.size(), duvod)) return selhani(soubor);
    }
    // Finishing comes before the rename, so a failure here leaves the final name unused.
    if (!soubor.Dokonci(duvod)) return selhani(soubor);
    // The finished file takes the final name only when nothing has taken it meanwhile.
    if (!platform::PrejmenujBezPrepsani(rozpracovana, cesta, duvod)) {
        duvod = platform::NativniCesta(cesta) + ": " + duvod;
        // The removal has its own error variable, so the message keeps the reason the rename
        // failed.
        std::error_code chyba;
        fs::remove(platform::CestaZUtf8(rozpracovana), chyba);
        zprava = std::string(kChybaCteni) + ": " + duvod;
        return false;
    }
    return true;
}

bool ZapisFirmware(TKarta& karta, const platform::Hlaseni& hlaseni, const std::string& soubor, std::string& zprava,
                   uint32_t* zapsanoBloku) {
    // Cleared first, so that every exit before the first block reports zero.
    if (zapsanoBloku != nullptr) *zapsanoBloku = 0;
    if (!OverSouborFirmware(soubor, zprava)) return false;
    std::ifstream vstup(platform::CestaZUtf8(soubor), std::ios::binary);
    std::error_code chyba;
    // Taken once: the block count and the expected length of each read both follow from this size.
    const uintmax_t velikost = fs::file_size(platform::CestaZUtf8(soubor), chyba);
    if (!vstup || chyba) {
        zprava = std::string(kChybaZapisu) + ": " + platform::NativniCesta(soubor) + ": " + (chyba ? chyba.message() : std::strerror(errno));
        return false;
    }
    VRP_Init(karta.BAR05);
    // Rounds up: 1000 bytes give 1255 / 256 = 4 blocks, the last with 232 bytes.
    const auto pocet = static_cast<uint32_t>((velikost + FPGA_VELIKOST_BLOKU - 1) / FPGA_VELIKOST_BLOKU);
    std::array<uint8_t, VRP_VELIKOST_BLOKU> blok;
    for (uint32_t i = 0; i < pocet; ++i) {
        platform::UkazPocet(hlaseni, {kFazeZapisuFirmware, i, pocet});
        Nadechni();
        if (karta.Otevrena == 0) {
            zprava = kChybaZapisu;
            return false;
        }
        // Without this, a short last block would end with bytes left from the block before it.
        blok.fill(0x00);
        // Cleared so that a nonzero value after a short read comes from this read and not from an
        // earlier call.
        errno = 0;
        vstup.read(reinterpret_cast<char*>(blok.data()), static_cast<std::streamsize>(blok.size()));
        // The last block may be short; any other short read means the file changed or failed.
        const auto precteno = static_cast<uint64_t>(vstup.gcount());
        // For 1000 bytes and i = 3 this is min(256, 1000 - 768) = 232. The subtraction cannot
        // wrap, because i < `pocet` keeps the block's start below `velikost`.
        const uint64_t ocekavano = std::min<uint64_t>(FPGA_VELIKOST_BLOKU, velikost - uint64_t{i} * FPGA_VELIKOST_BLOKU);
        if (precteno != ocekavano) {
            zprava = std::string(kChybaZapisu) + ": " + platform::NativniCesta(soubor) + ": " +
                     (errno != 0 ? std::strerror(errno) : "soubor se během zápisu změnil");
            return false;
        }
        bool prijato = false;
        const bool odpoved = VRP_Povel_B(karta.BAR05, static_cast<uint16_t>(FPGA_PRVNI_BLOK + i), blok, prijato);
        // Counted before the reply is judged: a block without an answer, or a refused one, was
        // still sent. If the third block fails, the caller gets 3.
        if (zapsanoBloku != nullptr) *zapsanoBloku = i + 1;
        if (!odpoved) {
            zprava = kChybaZapisu;
            return false;
        }
        if (!prijato) {
            zprava = kChybaVerifikace;
            return false;
        }
    }
    return true;
}

bool RebootFPGA(TKarta& karta, const platform::Hlaseni& hlaseni, std::string& zprava) {
    VRP_Init(karta.BAR05);
    platform::Ukaz(hlaseni, kProbihaRebootFPGA);
    // On success `zprava` is not touched; the closing text goes to the sink instead.
    if (!VRP_Povel_2(karta.BAR05)) {
        zprava = "Chyba reboot FPGA";
        return false;
    }
    platform::Ukaz(hlaseni, "Reboot FPGA proveden");
    return true;
}

std::string VysledekZapisu(const TKarta& karta, bool rebootProveden, const std::string& zaloha) {
    // Without the reboot's answer what the card reports is the previous image's state.
    if (!rebootProveden) {
        return "Chyba reboot FPGA – nový firmware je zapsán a FPGA ho načte až při příštím restartu karty nebo "
               "zapnutí počítače";
    }
    // Judges the identification held in `karta`, so the caller must refresh it after the reboot.
    if (FpgaNabehlo(karta)) return {};
    const std::string t = "FPGA z nového obrazu nenaběhlo (Stav konfigurace FPGA: FPGA Boot Error)";
    if (zaloha.empty()) return t + " – záložní kopie nebyla pořízena; zapište platný firmware";
    return t + " – zapište zpět zálohu " + zaloha;
}
