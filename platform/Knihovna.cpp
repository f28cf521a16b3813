#include "platform/Knihovna.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

namespace platform {
namespace {

class DynamickaKnihovna : public Knihovna {
public:
    explicit DynamickaKnihovna(void* handle) : handle_(handle) {}
    void* NajdiFunkci(const char* jmeno) const override { return dlsym(handle_, jmeno); }

private:
    void* handle_;  // never closed: the library stays loaded until the process ends
};

std::mutex zamekZavadece;
ZavadecKnihovny zavadec;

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

}  // namespace

std::string JmenoSouboruKnihovny(const std::string& jmenoWindows) {
    std::string zaklad = jmenoWindows;
    const std::string pripona = ".dll";
    if (zaklad.size() > pripona.size() &&
        zaklad.compare(zaklad.size() - pripona.size(), pripona.size(), pripona) == 0) {
        zaklad.resize(zaklad.size() - pripona.size());
    }
    return "lib" + zaklad + ".so";
}

HKnihovna LoadLibrary(const std::string& jmenoWindows) {
    ZavadecKnihovny z;
    {
        std::lock_guard<std::mutex> lock(zamekZavadece);
        z = zavadec;
    }
    if (z) return z(jmenoWindows);
    const std::string soubor = JmenoSouboruKnihovny(jmenoWindows);
    // A bare file name (no '/') makes the dynamic loader use the system search path
    // only; the current directory is never searched for it.
    if (soubor.find('/') != std::string::npos) return nullptr;
    return Otevri(soubor, nullptr);
}

void* GetProcAddress(HKnihovna knihovna, const char* jmeno) {
    if (knihovna == nullptr) return nullptr;
    return knihovna->NajdiFunkci(jmeno);
}

void NastavZavadec(ZavadecKnihovny z) {
    std::lock_guard<std::mutex> lock(zamekZavadece);
    zavadec = std::move(z);
}

HKnihovna NahrajZCesty(const std::string& cesta, std::string* chyba) {
    // dlopen treats a name without '/' as a search request; an explicit path is
    // made explicit so that it is never looked up elsewhere.
    std::string soubor = cesta;
    if (soubor.find('/') == std::string::npos) soubor = "./" + soubor;
    return Otevri(soubor, chyba);
}

void* TabulkaFunkci::NajdiFunkci(const char* jmeno) const {
    auto it = funkce_.find(jmeno);
    return it == funkce_.end() ? nullptr : it->second;
}

}  // namespace platform
