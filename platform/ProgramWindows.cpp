// The program's surroundings on Windows: the wide command line and environment turned
// into UTF-8, the console switched to UTF-8 output for the program's run.
#include "platform/Program.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "platform/Utf16.h"

#include <shellapi.h>

namespace platform {

ProstrediProgramu::ProstrediProgramu(int argc, char** argv) {
    int pocet = 0;
    wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &pocet);
    if (wargv != nullptr) {
        for (int i = 1; i < pocet; ++i) argumenty_.push_back(Utf8(wargv[i]));
        LocalFree(wargv);
    } else {
        for (int i = 1; i < argc; ++i) argumenty_.emplace_back(argv[i]);
    }
    // The program writes UTF-8; a console shows it as such only with code page 65001.
    // Output to a file or a pipe is not touched: the bytes go there as they are.
    puvodniStrankaKonzole_ = GetConsoleOutputCP();
    if (puvodniStrankaKonzole_ != 0 && puvodniStrankaKonzole_ != CP_UTF8) SetConsoleOutputCP(CP_UTF8);
}

ProstrediProgramu::~ProstrediProgramu() {
    if (puvodniStrankaKonzole_ != 0 && puvodniStrankaKonzole_ != CP_UTF8) SetConsoleOutputCP(puvodniStrankaKonzole_);
}

bool ChybovyVystupJeTerminal() { return _isatty(_fileno(stderr)) != 0; }

void StandardniVystupBinarne() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

std::optional<std::string> PromennaProstredi(const char* jmeno) {
    const std::wstring w = Utf16(jmeno);
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(w.c_str(), nullptr, 0);
    if (n == 0) {
        // Set but empty also reports 0 characters; only a missing one fails this way.
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::wstring hodnota(n, L'\0');
    const DWORD m = GetEnvironmentVariableW(w.c_str(), hodnota.data(), n);
    hodnota.resize(m);
    return Utf8(hodnota);
}

}  // namespace platform
