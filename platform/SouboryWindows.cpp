// Files and paths on Windows: UTF-8 inside, wide paths for the system's W functions.
#include "platform/Soubory.h"

#include <algorithm>

#include "platform/Utf16.h"

namespace platform {

std::filesystem::path CestaZUtf8(std::string_view utf8) { return std::filesystem::path(Utf16(utf8)); }

std::string Utf8ZCesty(const std::filesystem::path& cesta) { return Utf8(cesta.native()); }

std::string ObecnaCesta(const std::filesystem::path& cesta) { return Utf8(cesta.generic_wstring()); }

std::string NativniCesta(std::string utf8) {
    std::replace(utf8.begin(), utf8.end(), '/', '\\');
    return utf8;
}

std::string ZapisSouborNahrazenim(const std::filesystem::path& soubor, std::string_view obsah) {
    const std::wstring docasny = soubor.native() + L".tmp";
    const std::string jmenoDocasneho = Utf8(docasny);
    // No sharing while it is written; CREATE_ALWAYS empties a leftover of a crash.
    HANDLE h = CreateFileW(docasny.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "cannot write " + jmenoDocasneho + ": " + TextChyby(GetLastError());
    size_t zapsano = 0;
    DWORD chyba = 0;
    while (chyba == 0 && zapsano < obsah.size()) {
        const DWORD kus = static_cast<DWORD>(std::min<size_t>(obsah.size() - zapsano, 1u << 30));
        DWORD n = 0;
        if (!WriteFile(h, obsah.data() + zapsano, kus, &n, nullptr)) chyba = GetLastError();
        else if (n == 0) chyba = ERROR_WRITE_FAULT;
        else zapsano += n;
    }
    if (chyba == 0 && !FlushFileBuffers(h)) chyba = GetLastError();
    if (!CloseHandle(h) && chyba == 0) chyba = GetLastError();
    if (chyba != 0) {
        DeleteFileW(docasny.c_str());
        return "cannot write " + jmenoDocasneho + ": " + TextChyby(chyba);
    }
    // rename() on Windows refuses to replace an existing file; MoveFileEx replaces it
    // and, with WRITE_THROUGH, returns only once the move is on the disk.
    if (!NahradSoubor(docasny.c_str(), soubor.c_str())) {
        chyba = GetLastError();
        DeleteFileW(docasny.c_str());
        return "cannot replace " + Utf8ZCesty(soubor) + ": " + TextChyby(chyba);
    }
    return "";
}

}  // namespace platform
