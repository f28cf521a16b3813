// Loading libraries on Windows. The driver library is looked for in the program's own
// folder and the system folder only (LOAD_LIBRARY_SEARCH_DEFAULT_DIRS), the Windows
// form of never searching the current directory: plain LoadLibrary would also look in
// the current directory and along PATH, where anyone can plant a zorva_ox952.dll.
#include "platform/Knihovna.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/Soubory.h"
#include "platform/Utf16.h"

// windows.h names its ANSI/wide pair LoadLibrary through a macro.
#undef LoadLibrary

namespace platform {
namespace {

class ModulWindows : public Knihovna {
public:
    explicit ModulWindows(HMODULE modul) : modul_(modul) {}
    void* NajdiFunkci(const char* jmeno) const override {
        return reinterpret_cast<void*>(::GetProcAddress(modul_, jmeno));
    }

private:
    HMODULE modul_;  // never freed: the library stays loaded until the process ends
};

// The same module loaded twice gives the same handle, as Windows counts it once.
std::mutex zamekNactenych;
std::map<HMODULE, std::unique_ptr<ModulWindows>> nactene;

HKnihovna Zaznamenej(HMODULE modul) {
    std::lock_guard<std::mutex> lock(zamekNactenych);
    auto& k = nactene[modul];
    if (!k) k = std::make_unique<ModulWindows>(modul);
    return k.get();
}

std::filesystem::path SlozkaProgramu() {
    std::wstring cesta(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, cesta.data(), static_cast<DWORD>(cesta.size()));
        if (n == 0) return {};
        if (n < cesta.size()) {
            cesta.resize(n);
            return std::filesystem::path(cesta).parent_path();
        }
        cesta.resize(cesta.size() * 2);
    }
}

std::filesystem::path SlozkaSystemu() {
    wchar_t cesta[MAX_PATH];
    const UINT n = GetSystemDirectoryW(cesta, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::filesystem::path(std::wstring(cesta, n)) : std::filesystem::path();
}

}  // namespace

std::string JmenoSouboruKnihovny(const std::string& jmenoWindows) { return jmenoWindows; }

HKnihovna NajdiVSystemu(const std::string& jmenoWindows) {
    // A name with a folder in it would be loaded from there.
    if (jmenoWindows.find_first_of("/\\:") != std::string::npos) return nullptr;
    // No error box when the file is there but does not load.
    const UINT rezim = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE modul = LoadLibraryExW(Utf16(jmenoWindows).c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    SetErrorMode(rezim);
    if (modul != nullptr) return Zaznamenej(modul);
    // Not loaded: the first file of that name where the search looks (the program's
    // folder, then the system folder) may be a library of the other width.
    for (const auto& slozka : {SlozkaProgramu(), SlozkaSystemu()}) {
        if (slozka.empty()) continue;
        const std::filesystem::path soubor = slozka / CestaZUtf8(jmenoWindows);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(soubor, ec)) continue;
        PoznamenejJinouSirku(soubor);
        break;
    }
    return nullptr;
}

HKnihovna NahrajZCesty(const std::string& cesta, std::string* chyba) {
    // A relative path is made absolute so that it is never searched for; the library's
    // own dependencies come from its folder and the system's.
    std::error_code ec;
    std::filesystem::path soubor = CestaZUtf8(cesta);
    if (soubor.is_relative()) soubor = std::filesystem::absolute(soubor, ec);
    const UINT rezim = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE modul = LoadLibraryExW(soubor.c_str(), nullptr,
                                   LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    const DWORD kod = GetLastError();
    SetErrorMode(rezim);
    if (modul == nullptr) {
        const bool jinaSirka = PoznamenejJinouSirku(soubor);
        if (chyba != nullptr) *chyba = NativniCesta(cesta) + ": " + (jinaSirka ? DuvodNenacteni() : TextChyby(kod));
        return nullptr;
    }
    return Zaznamenej(modul);
}

}  // namespace platform
