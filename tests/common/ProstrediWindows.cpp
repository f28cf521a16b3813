// The test helpers on Windows: the wide environment, CreateProcessW with a command line
// quoted as the C runtime splits it, the output into temporary files.
#include "tests/common/Prostredi.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/Soubory.h"
#include "platform/Utf16.h"

namespace testy {

void NastavPromennou(const std::string& jmeno, const std::optional<std::string>& hodnota) {
    // _wputenv_s keeps the C runtime's copy and the process's environment together;
    // an empty value removes the variable there.
    const std::wstring j = platform::Utf16(jmeno);
    if (hodnota && !hodnota->empty()) {
        _wputenv_s(j.c_str(), platform::Utf16(*hodnota).c_str());
    } else {
        _wputenv_s(j.c_str(), L"");
        // A variable set to "" exists on Windows too; the runtime cannot make one.
        if (hodnota) SetEnvironmentVariableW(j.c_str(), L"");
    }
}

std::string JmenoProgramu(const std::string& zaklad) { return zaklad + ".exe"; }

namespace {

std::string Precti(const std::filesystem::path& soubor) {
    std::ifstream f(soubor, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string BezCR(std::string t) {
    size_t w = 0;
    for (size_t r = 0; r < t.size(); ++r) {
        if (t[r] == '\r' && r + 1 < t.size() && t[r + 1] == '\n') continue;
        t[w++] = t[r];
    }
    t.resize(w);
    return t;
}

// One argument as CommandLineToArgvW and the C runtime read it back: quoted, with
// backslashes doubled before a quote.
std::wstring Citovany(const std::wstring& a) {
    if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) return a;
    std::wstring t = L"\"";
    size_t lomitka = 0;
    for (const wchar_t c : a) {
        if (c == L'\\') {
            ++lomitka;
            continue;
        }
        if (c == L'"') t.append(lomitka * 2 + 1, L'\\');
        else t.append(lomitka, L'\\');
        lomitka = 0;
        t += c;
    }
    t.append(lomitka * 2, L'\\');
    return t + L"\"";
}

// This process's environment with the changes, as CreateProcessW takes it.
std::wstring Prostredi(const std::map<std::string, std::optional<std::string>>& zmeny) {
    std::map<std::wstring, std::wstring> promenne;  // Windows sorts them; case is kept as given
    wchar_t* blok = GetEnvironmentStringsW();
    for (const wchar_t* p = blok; *p != L'\0'; p += wcslen(p) + 1) {
        const std::wstring radek = p;
        const size_t rovnase = radek.find(L'=', 1);  // "=C:=C:\..." entries begin with '='
        if (rovnase == std::wstring::npos) continue;
        promenne[radek.substr(0, rovnase)] = radek.substr(rovnase + 1);
    }
    FreeEnvironmentStringsW(blok);
    for (const auto& [jmeno, hodnota] : zmeny) {
        const std::wstring j = platform::Utf16(jmeno);
        for (auto it = promenne.begin(); it != promenne.end();) {
            it = _wcsicmp(it->first.c_str(), j.c_str()) == 0 ? promenne.erase(it) : std::next(it);
        }
        if (hodnota) promenne[j] = platform::Utf16(*hodnota);
    }
    std::wstring vysledek;
    for (const auto& [j, h] : promenne) vysledek += j + L"=" + h + L'\0';
    return vysledek + L'\0';
}

HANDLE Soubor(const std::filesystem::path& p, bool zapis) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(p.c_str(), zapis ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                       zapis ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

namespace {

struct Bezici {
    HANDLE proces = nullptr;
    std::unique_ptr<DocasnaSlozka> vystupy;
};

Bezici Zacni(const Spusteni& s) {
    Bezici b;
    b.vystupy = std::make_unique<DocasnaSlozka>("trivalo-beh");
    // A path such as "/work/build/trivalo.exe" names the current drive's root; made
    // absolute here, it keeps naming this process's drive in another working directory.
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::absolute(s.program, ec);
    std::wstring radka = Citovany(program.native());
    for (const auto& a : s.argumenty) radka += L" " + Citovany(platform::Utf16(a));
    std::wstring prostredi = Prostredi(s.prostredi);
    HANDLE vstup = Soubor(L"NUL", false);
    HANDLE out = Soubor(b.vystupy->Cesta() / "stdout", true);
    HANDLE err = Soubor(b.vystupy->Cesta() / "stderr", true);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = vstup;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    // DETACHED_PROCESS: no console. A console program given one without a window
    // (CREATE_NO_WINDOW) gets a console host process beside it (Wine's conhost.exe), started
    // in the program's working directory and ending a moment after the program: a test
    // that removes that folder as soon as the program has ended finds it still in use
    // ("cannot remove: Access denied"). Its standard handles are the files above anyway.
    const BOOL ok = CreateProcessW(program.c_str(), radka.data(), nullptr, nullptr, TRUE,
                                   CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS, prostredi.data(),
                                   s.slozka.empty() ? nullptr : s.slozka.c_str(), &si, &pi);
    CloseHandle(vstup);
    CloseHandle(out);
    CloseHandle(err);
    if (ok) {
        CloseHandle(pi.hThread);
        b.proces = pi.hProcess;
    }
    return b;
}

Beh Dokonci(Bezici& b) {
    Beh v;
    if (b.proces == nullptr) return v;
    WaitForSingleObject(b.proces, INFINITE);
    DWORD kod = 0;
    if (GetExitCodeProcess(b.proces, &kod)) v.navrat = static_cast<int>(kod);
    CloseHandle(b.proces);
    // A program writes its lines with Windows' line end (text mode); the tests compare
    // them with "\n" as on Linux.
    v.vystup = BezCR(Precti(b.vystupy->Cesta() / "stdout"));
    v.chyby = BezCR(Precti(b.vystupy->Cesta() / "stderr"));
    return v;
}

}  // namespace

Beh Spust(const Spusteni& s) {
    Bezici b = Zacni(s);
    return Dokonci(b);
}

std::vector<Beh> SpustNaraz(const std::vector<Spusteni>& s) {
    std::vector<Bezici> bezici;
    for (const auto& x : s) bezici.push_back(Zacni(x));
    std::vector<Beh> v;
    for (auto& b : bezici) v.push_back(Dokonci(b));
    return v;
}

}  // namespace testy
