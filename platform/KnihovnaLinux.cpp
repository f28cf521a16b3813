// Loading libraries on Linux: the library search made here, dlopen with full paths.
#include "platform/Knihovna.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
namespace {

class DynamickaKnihovna : public Knihovna {
public:
    explicit DynamickaKnihovna(void* handle) : handle_(handle) {}
    void* NajdiFunkci(const char* jmeno) const override { return dlsym(handle_, jmeno); }

private:
    void* handle_;  // never closed: the library stays loaded until the process ends
};

// Loaded libraries stay loaded until the process ends; the same library loaded twice
// gives the same handle, as the system's loader counts it once.
std::mutex zamekNactenych;
std::map<void*, std::unique_ptr<DynamickaKnihovna>> nactene;

HKnihovna Otevri(const std::string& soubor, std::string* chyba) {
    void* h = dlopen(soubor.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        if (chyba != nullptr) {
            const char* e = dlerror();
            *chyba = e != nullptr ? e : "dlopen failed";
        }
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(zamekNactenych);
    auto& k = nactene[h];
    if (!k) k = std::make_unique<DynamickaKnihovna>(h);
    return k.get();
}

bool JeSoubor(const std::string& cesta) {
    struct stat st;
    return ::stat(cesta.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void PridejAdresar(std::vector<std::string>& adresare, std::string a) {
    while (a.size() > 1 && a.back() == '/') a.pop_back();
    for (const auto& b : adresare) {
        if (b == a) return;
    }
    adresare.push_back(std::move(a));
}

// The directories the system loader searches for the program itself, as it reports
// them: the program's run paths, LD_LIBRARY_PATH and the system's default
// directories. The cache is not among them.
std::vector<std::string> AdresareZavadece() {
    std::vector<std::string> adresare;
    void* program = dlopen(nullptr, RTLD_NOW);
    if (program == nullptr) return adresare;
    Dl_serinfo velikost;
    if (dlinfo(program, RTLD_DI_SERINFOSIZE, &velikost) == 0 && velikost.dls_size >= sizeof(Dl_serinfo)) {
        std::vector<std::max_align_t> pamet((velikost.dls_size + sizeof(std::max_align_t) - 1) /
                                            sizeof(std::max_align_t));
        auto* info = reinterpret_cast<Dl_serinfo*>(pamet.data());
        *info = velikost;
        if (dlinfo(program, RTLD_DI_SERINFO, info) == 0) {
            for (unsigned i = 0; i < info->dls_cnt; ++i) {
                const char* a = info->dls_serpath[i].dls_name;
                if (a != nullptr && a[0] == '/') PridejAdresar(adresare, a);
            }
        }
    }
    dlclose(program);
    return adresare;
}

}  // namespace

std::vector<std::string> AdresareZCestyKnihoven(const std::string& hodnota) {
    std::vector<std::string> adresare;
    size_t zacatek = 0;
    while (zacatek <= hodnota.size()) {
        // The system loader separates the elements by colons or semicolons.
        size_t konec = hodnota.find_first_of(":;", zacatek);
        if (konec == std::string::npos) konec = hodnota.size();
        const std::string prvek = hodnota.substr(zacatek, konec - zacatek);
        if (!prvek.empty() && prvek[0] == '/' && prvek.find('$') == std::string::npos) {
            PridejAdresar(adresare, prvek);
        }
        zacatek = konec + 1;
    }
    return adresare;
}

std::vector<std::string> CestyZCacheZavadece(const std::string& souborCache, const std::string& jmenoSouboru) {
    // The cache format of current C libraries: a 48-byte header ("glibc-ld.so.cache"
    // "1.1", the number of entries, the size of the string table, ...) followed by
    // 24-byte entries (flags, name offset, path offset, two unused fields); offsets
    // count from the start of the header.
    static constexpr char kZnacka[] = "glibc-ld.so.cache1.1";
    constexpr size_t kZahlavi = 48;
    constexpr size_t kZaznam = 24;
    std::vector<std::string> cesty;
    std::ifstream vstup(souborCache, std::ios::binary);
    if (!vstup) return cesty;
    const std::string data{std::istreambuf_iterator<char>(vstup), std::istreambuf_iterator<char>()};
    if (data.size() < kZahlavi || data.compare(0, sizeof kZnacka - 1, kZnacka) != 0) return cesty;
    const auto slovo = [&](size_t pozice) {
        uint32_t v;
        std::memcpy(&v, data.data() + pozice, sizeof v);
        return v;
    };
    const auto text = [&](uint32_t pozice) -> std::string {
        if (pozice >= data.size()) return {};
        const size_t konec = data.find('\0', pozice);
        if (konec == std::string::npos) return {};
        return data.substr(pozice, konec - pozice);
    };
    const uint64_t pocet = slovo(20);
    if (pocet > (data.size() - kZahlavi) / kZaznam) return cesty;
    for (uint64_t i = 0; i < pocet; ++i) {
        const size_t z = kZahlavi + static_cast<size_t>(i) * kZaznam;
        if (text(slovo(z + 4)) != jmenoSouboru) continue;
        std::string cesta = text(slovo(z + 8));
        if (!cesta.empty() && cesta[0] == '/') cesty.push_back(std::move(cesta));
    }
    return cesty;
}

std::vector<std::string> KandidatiKnihovny(const std::string& jmenoSouboru) {
    std::vector<std::string> kandidati;
    const auto pridej = [&](const std::string& cesta) {
        for (const auto& k : kandidati) {
            if (k == cesta) return;
        }
        kandidati.push_back(cesta);
    };
    // A program started with raised privileges ignores LD_LIBRARY_PATH, as the
    // system loader does.
    const char* cesta = std::getenv("LD_LIBRARY_PATH");
    if (cesta != nullptr && getauxval(AT_SECURE) == 0) {
        for (const auto& a : AdresareZCestyKnihoven(cesta)) pridej(a + "/" + jmenoSouboru);
    }
    for (const auto& c : CestyZCacheZavadece("/etc/ld.so.cache", jmenoSouboru)) pridej(c);
    for (const auto& a : AdresareZavadece()) pridej(a + "/" + jmenoSouboru);
    return kandidati;
}

std::string JmenoSouboruKnihovny(const std::string& jmenoWindows) {
    std::string zaklad = jmenoWindows;
    const std::string pripona = ".dll";
    if (zaklad.size() > pripona.size() &&
        zaklad.compare(zaklad.size() - pripona.size(), pripona.size(), pripona) == 0) {
        zaklad.resize(zaklad.size() - pripona.size());
    }
    return "lib" + zaklad + ".so";
}

HKnihovna NajdiVSystemu(const std::string& jmenoWindows) {
    const std::string soubor = JmenoSouboruKnihovny(jmenoWindows);
    if (soubor.find('/') != std::string::npos) return nullptr;
    // The system loader, given a bare name, takes an empty or relative element of
    // LD_LIBRARY_PATH as the current directory. The search is therefore made here,
    // and the loader is only ever handed a full path.
    bool prvni = true;
    for (const auto& kandidat : KandidatiKnihovny(soubor)) {
        if (!JeSoubor(kandidat)) continue;
        if (HKnihovna k = Otevri(kandidat, nullptr)) return k;
        // The first file found that does not load may be of the other width.
        if (prvni) PoznamenejJinouSirku(kandidat);
        prvni = false;
    }
    return nullptr;
}

HKnihovna NahrajZCesty(const std::string& cesta, std::string* chyba) {
    // dlopen treats a name without '/' as a search request; an explicit path is
    // made explicit so that it is never looked up elsewhere.
    std::string soubor = cesta;
    if (soubor.find('/') == std::string::npos) soubor = "./" + soubor;
    HKnihovna k = Otevri(soubor, chyba);
    if (k == nullptr && PoznamenejJinouSirku(soubor) && chyba != nullptr) *chyba = soubor + ": " + DuvodNenacteni();
    return k;
}

}  // namespace platform
