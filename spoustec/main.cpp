// trivalo-start.exe, the Start menu's "Trivalo" of an installation with both widths:
// starts x64\trivalo.exe or x86\trivalo.exe, whichever can load the installed driver
// library (VyberSirky.h), with the arguments it was given, and writes what it chose to
// %LOCALAPPDATA%\Trivalo\spoustec.txt.
//
//   trivalo-start [--vypis] [arguments for trivalo.exe...]
//   --vypis: print the choice (to the console it was started from) and start nothing
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Knihovna.h"
#include "spoustec/VyberSirky.h"

namespace fs = std::filesystem;

namespace {

fs::path SlozkaSpoustece() {
    std::wstring cesta(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, cesta.data(), static_cast<DWORD>(cesta.size()));
        if (n == 0) return {};
        if (n < cesta.size()) return fs::path(cesta.substr(0, n)).parent_path();
        cesta.resize(cesta.size() * 2);
    }
}

fs::path Syswow64() {
    wchar_t c[MAX_PATH];
    UINT n = GetSystemWow64DirectoryW(c, MAX_PATH);
    if (n > 0 && n < MAX_PATH) return fs::path(std::wstring(c, n));
    // A Windows (or Wine) that does not answer: the folder's usual place.
    n = GetWindowsDirectoryW(c, MAX_PATH);
    return n > 0 && n < MAX_PATH ? fs::path(std::wstring(c, n)) / "SysWOW64" : fs::path();
}

fs::path System32() {
    wchar_t c[MAX_PATH];
    const UINT n = GetSystemDirectoryW(c, MAX_PATH);
    return n > 0 && n < MAX_PATH ? fs::path(std::wstring(c, n)) : fs::path();
}

// One argument quoted as CommandLineToArgvW reads it back.
std::wstring Uvozovky(const std::wstring& a) {
    if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) return a;
    std::wstring v = L"\"";
    size_t lomitka = 0;
    for (wchar_t c : a) {
        if (c == L'\\') {
            ++lomitka;
            continue;
        }
        v.append(c == L'"' ? lomitka * 2 + 1 : lomitka, L'\\');
        lomitka = 0;
        v.push_back(c);
    }
    v.append(lomitka * 2, L'\\');
    return v + L"\"";
}

void Zapis(const std::string& radka) {
    wchar_t c[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", c, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    std::error_code ec;
    const fs::path slozka = fs::path(std::wstring(c, n)) / "Trivalo";
    fs::create_directories(slozka, ec);
    std::ofstream(slozka / "spoustec.txt", std::ios::binary | std::ios::trunc) << radka << "\r\n";
}

std::wstring Siroky(const std::string& s) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int pocet = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &pocet);
    std::vector<std::wstring> argumenty(argv + (pocet > 0 ? 1 : 0), argv + pocet);
    LocalFree(argv);
    bool vypis = false;
    if (!argumenty.empty() && argumenty.front() == L"--vypis") {
        vypis = true;
        argumenty.erase(argumenty.begin());
    }

    const fs::path slozka = SlozkaSpoustece();
    const spoustec::Volba v = spoustec::VyberSirku(slozka, spoustec::MistaKnihovny(slozka, System32(), Syswow64()),
                                                   [](const fs::path& p) { return platform::SirkaSouboru(p); });
    const std::string& duvod = v.duvod;
    if (vypis) {
        AttachConsole(ATTACH_PARENT_PROCESS);
        DWORD zapsano = 0;
        const std::string radka = duvod + "\n";
        HANDLE ven = GetStdHandle(STD_OUTPUT_HANDLE);
        if (ven != nullptr && ven != INVALID_HANDLE_VALUE) {
            // A console wants UTF-16; a file or a pipe gets the UTF-8 bytes.
            DWORD rezim = 0;
            if (GetConsoleMode(ven, &rezim)) {
                const std::wstring w = Siroky(radka);
                WriteConsoleW(ven, w.data(), static_cast<DWORD>(w.size()), &zapsano, nullptr);
            } else {
                WriteFile(ven, radka.data(), static_cast<DWORD>(radka.size()), &zapsano, nullptr);
            }
        }
        return 0;
    }
    Zapis(duvod);

    std::wstring prikaz = Uvozovky(v.program.wstring());
    for (const auto& a : argumenty) prikaz += L" " + Uvozovky(a);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(v.program.c_str(), prikaz.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        v.program.parent_path().c_str(), &si, &pi)) {
        MessageBoxW(nullptr, Siroky(duvod + "\n\nProgram nelze spustit.").c_str(), L"Trivalo", MB_ICONERROR | MB_OK);
        return 1;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 0;
}
