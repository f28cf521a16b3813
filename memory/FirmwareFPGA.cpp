#include "memory/FirmwareFPGA.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "link/VRP.h"
#include "memory/Texty.h"
#include "platform/NovySoubor.h"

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

void Ukaz(const platform::Panel0& panel0, const std::string& text) {
    if (panel0) panel0(text);
}

}  // namespace

std::string JmenoZalohy(const std::string& typoveOznaceni, size_t znaku, const platform::DatumCas& kdy) {
    const auto c = [](int n) { return std::to_string(n); };
    return "Zaloha_" + typoveOznaceni.substr(0, znaku) + "_" + c(kdy.Rok % 100) + c(kdy.Mesic) + c(kdy.Den) + "_" +
           c(kdy.Hodina) + c(kdy.Minuta) + c(kdy.Sekunda) + ".rbf";
}

std::string CestaZalohy(const std::string& slozka, const std::string& jmeno) {
    const fs::path zaklad = fs::path(slozka) / jmeno;
    // Any directory entry takes the name, a dangling link too: the backup is created
    // only where nothing of that name lies.
    const auto volna = [](const fs::path& p) {
        std::error_code chyba;
        return !fs::exists(fs::symlink_status(p, chyba)) &&
               !fs::exists(fs::symlink_status(p.string() + kPriponaNeuplne, chyba));
    };
    if (volna(zaklad)) return zaklad.string();
    const std::string kmen = zaklad.stem().string();
    const std::string pripona = zaklad.extension().string();
    for (int n = 2;; ++n) {
        const fs::path p = zaklad.parent_path() / (kmen + "_" + std::to_string(n) + pripona);
        if (volna(p)) return p.string();
    }
}

std::string SlozkaSouboru(const std::string& soubor) {
    const fs::path slozka = fs::path(soubor).parent_path();
    return slozka.empty() ? "." : slozka.string();
}

bool OverSouborFirmware(const std::string& soubor, std::string& zprava) {
    std::error_code chyba;
    const fs::file_status stav = fs::status(soubor, chyba);
    if (!fs::exists(stav)) {
        zprava = "Soubor " + soubor + " nenalezen";
        return false;
    }
    if (!fs::is_regular_file(stav)) {
        zprava = "Soubor " + soubor + " není soubor s firmware FPGA";
        return false;
    }
    const uintmax_t velikost = fs::file_size(soubor, chyba);
    if (chyba) {
        zprava = "Soubor " + soubor + " nelze číst: " + chyba.message();
        return false;
    }
    if (velikost == 0) {
        zprava = "Soubor " + soubor + " je prázdný";
        return false;
    }
    if (velikost > FPGA_VELIKOST_OBRAZU) {
        zprava = "Soubor " + soubor + " je větší než obraz FPGA (nejvýše " + std::to_string(FPGA_VELIKOST_OBRAZU) +
                 " bajtů)";
        return false;
    }
    // A file that cannot be opened is found out here, before a backup is taken and
    // before the card is touched.
    std::FILE* f = std::fopen(soubor.c_str(), "rb");
    if (f == nullptr) {
        zprava = "Soubor " + soubor + " nelze číst: " + std::strerror(errno);
        return false;
    }
    std::fclose(f);
    return true;
}

bool ZalohujFirmware(TKarta& karta, const platform::Panel0& panel0, const std::string& cesta,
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
        duvod = rozpracovana + ": " + duvod;
        return selhani(soubor);
    }
    VRP_Init(karta.BAR05);
    std::array<uint8_t, VRP_VELIKOST_BLOKU> blok{};
    for (uint32_t i = 0; i < FPGA_POCET_BLOKU; ++i) {
        Ukaz(panel0, "Probíhá ukládání záložní kopie firmware " + cesta + " (" + std::to_string(FPGA_POCET_BLOKU - i) +
                         ")");
        Nadechni();
        if (karta.Otevrena == 0 || !VRP_Povel_A(karta.BAR05, static_cast<uint16_t>(FPGA_PRVNI_BLOK + i), blok)) {
            return selhani(soubor);
        }
        if (!soubor.Zapis(blok.data(), blok.size(), duvod)) return selhani(soubor);
    }
    if (!soubor.Dokonci(duvod)) return selhani(soubor);
    // The finished file takes the final name only when nothing has taken it meanwhile.
    if (!platform::PrejmenujBezPrepsani(rozpracovana, cesta, duvod)) {
        duvod = cesta + ": " + duvod;
        std::error_code chyba;
        fs::remove(rozpracovana, chyba);
        zprava = std::string(kChybaCteni) + ": " + duvod;
        return false;
    }
    return true;
}

bool ZapisFirmware(TKarta& karta, const platform::Panel0& panel0, const std::string& soubor, std::string& zprava,
                   uint32_t* zapsanoBloku) {
    if (zapsanoBloku != nullptr) *zapsanoBloku = 0;
    if (!OverSouborFirmware(soubor, zprava)) return false;
    std::ifstream vstup(soubor, std::ios::binary);
    std::error_code chyba;
    const uintmax_t velikost = fs::file_size(soubor, chyba);
    if (!vstup || chyba) {
        zprava = std::string(kChybaZapisu) + ": " + soubor + ": " + (chyba ? chyba.message() : std::strerror(errno));
        return false;
    }
    VRP_Init(karta.BAR05);
    const auto pocet = static_cast<uint32_t>((velikost + FPGA_VELIKOST_BLOKU - 1) / FPGA_VELIKOST_BLOKU);
    std::array<uint8_t, VRP_VELIKOST_BLOKU> blok;
    for (uint32_t i = 0; i < pocet; ++i) {
        Ukaz(panel0, "Probíhá zápis firmware (" + std::to_string(pocet - i) + ")");
        Nadechni();
        if (karta.Otevrena == 0) {
            zprava = kChybaZapisu;
            return false;
        }
        blok.fill(0x00);
        errno = 0;
        vstup.read(reinterpret_cast<char*>(blok.data()), static_cast<std::streamsize>(blok.size()));
        // The last block may be short; any other short read means the file changed or failed.
        const auto precteno = static_cast<uint64_t>(vstup.gcount());
        const uint64_t ocekavano = std::min<uint64_t>(FPGA_VELIKOST_BLOKU, velikost - uint64_t{i} * FPGA_VELIKOST_BLOKU);
        if (precteno != ocekavano) {
            zprava = std::string(kChybaZapisu) + ": " + soubor + ": " +
                     (errno != 0 ? std::strerror(errno) : "soubor se během zápisu změnil");
            return false;
        }
        bool prijato = false;
        const bool odpoved = VRP_Povel_B(karta.BAR05, static_cast<uint16_t>(FPGA_PRVNI_BLOK + i), blok, prijato);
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

bool RebootFPGA(TKarta& karta, const platform::Panel0& panel0, std::string& zprava) {
    VRP_Init(karta.BAR05);
    Ukaz(panel0, kProbihaRebootFPGA);
    if (!VRP_Povel_2(karta.BAR05)) {
        zprava = "Chyba reboot FPGA";
        return false;
    }
    Ukaz(panel0, "Reboot FPGA proveden");
    return true;
}
