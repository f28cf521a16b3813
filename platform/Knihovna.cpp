// What library loading does the same on every system: the replaceable loader, the
// lookup of a function under its plain and its decorated names, and the in-process table.
#include "platform/Knihovna.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex zamekZavadece;
ZavadecKnihovny zavadec;

thread_local std::string duvodNenacteni;

uint32_t Cti(const std::vector<uint8_t>& d, size_t od, size_t bajtu) {
    uint32_t v = 0;
    for (size_t i = 0; i < bajtu; ++i) v |= static_cast<uint32_t>(d[od + i]) << (8 * i);
    return v;
}

}  // namespace

int SirkaZHlavicky(const std::vector<uint8_t>& d) {
    // ELF: "\x7FELF", then the class (1: 32-bit, 2: 64-bit).
    if (d.size() >= 5 && d[0] == 0x7F && d[1] == 'E' && d[2] == 'L' && d[3] == 'F') {
        return d[4] == 1 ? 32 : d[4] == 2 ? 64 : 0;
    }
    // PE: "MZ", the PE header's offset at 0x3C; "PE\0\0", the 20-byte COFF header, then
    // the optional header's magic (0x10B PE32, 0x20B PE32+).
    if (d.size() < 0x40 || d[0] != 'M' || d[1] != 'Z') return 0;
    const size_t pe = Cti(d, 0x3C, 4);
    if (pe > d.size() || d.size() - pe < 4 + 20 + 2) return 0;
    if (Cti(d, pe, 4) != 0x00004550) return 0;
    const uint32_t magic = Cti(d, pe + 24, 2);
    return magic == 0x10B ? 32 : magic == 0x20B ? 64 : 0;
}

int SirkaSouboru(const std::filesystem::path& soubor) {
    std::ifstream f(soubor, std::ios::binary);
    if (!f) return 0;
    // The PE header follows the DOS stub, a few hundred bytes in any linker's output.
    std::vector<uint8_t> zacatek(4096);
    f.read(reinterpret_cast<char*>(zacatek.data()), static_cast<std::streamsize>(zacatek.size()));
    zacatek.resize(static_cast<size_t>(f.gcount()));
    return SirkaZHlavicky(zacatek);
}

std::string ZpravaJineSirky(const std::string& jmenoSouboru, int sirka) {
    if ((sirka != 32 && sirka != 64) || sirka == kSirkaProgramu) return {};
    const std::string s = std::to_string(sirka);
    return "knihovna " + jmenoSouboru + " je " + s + "bitová, tento program je " + std::to_string(kSirkaProgramu) +
           "bitový: spusťte " + s + "bitovou verzi";
}

std::string DuvodNenacteni() { return duvodNenacteni; }

bool PoznamenejJinouSirku(const std::filesystem::path& soubor) {
    std::string zprava = ZpravaJineSirky(soubor.filename().string(), SirkaSouboru(soubor));
    if (zprava.empty()) return false;
    duvodNenacteni = std::move(zprava);
    return true;
}

HKnihovna LoadLibrary(const std::string& jmenoWindows) {
    duvodNenacteni.clear();
    ZavadecKnihovny z;
    {
        std::lock_guard<std::mutex> lock(zamekZavadece);
        z = zavadec;
    }
    if (z) return z(jmenoWindows);
    return NajdiVSystemu(jmenoWindows);
}

void NastavZavadec(ZavadecKnihovny z) {
    std::lock_guard<std::mutex> lock(zamekZavadece);
    zavadec = std::move(z);
}

void* GetProcAddress(HKnihovna knihovna, const char* jmeno) {
    if (knihovna == nullptr) return nullptr;
    return knihovna->NajdiFunkci(jmeno);
}

std::vector<std::string> JmenaFunkce(const char* jmeno, uint32_t bajtyArgumentu) {
    const std::string zavinac = "@" + std::to_string(bajtyArgumentu);
    return {jmeno, "_" + std::string(jmeno) + zavinac, jmeno + zavinac};
}

void* GetProcAddress(HKnihovna knihovna, const char* jmeno, uint32_t bajtyArgumentu) {
    if (knihovna == nullptr) return nullptr;
    for (const auto& j : JmenaFunkce(jmeno, bajtyArgumentu)) {
        if (void* f = knihovna->NajdiFunkci(j.c_str())) return f;
    }
    return nullptr;
}

void* TabulkaFunkci::NajdiFunkci(const char* jmeno) const {
    auto it = funkce_.find(jmeno);
    return it == funkce_.end() ? nullptr : it->second;
}

}  // namespace platform
