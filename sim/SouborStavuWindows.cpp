// Reading, exclusive atomic writing and locked updates of the cards' state files on
// Windows: HANDLEs, a temporary file made with CREATE_NEW, MoveFileExW replacing the
// old file, LockFileEx on "<file>.lock", the file's identity from its volume serial
// number and file index.
#include "sim/SouborStavu.h"

#include <algorithm>
#include <random>
#include <system_error>

#include "platform/Soubory.h"
#include "platform/Utf16.h"
#include "sim/Konfigurace.h"

namespace sim {
namespace {

constexpr int POKUSU_O_JMENO = 100;

HANDLE H(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

std::string Chyba(const std::string& co, DWORD chyba) { return co + ": " + platform::TextChyby(chyba); }

std::string Jmeno(const std::filesystem::path& p) { return platform::ObecnaCesta(p); }

int ZapisVse(HANDLE h, std::string_view obsah, DWORD& chyba) {
    size_t zapsano = 0;
    while (zapsano < obsah.size()) {
        const DWORD kus = static_cast<DWORD>(std::min<size_t>(obsah.size() - zapsano, 1u << 30));
        DWORD n = 0;
        if (!WriteFile(h, obsah.data() + zapsano, kus, &n, nullptr) || n == 0) {
            chyba = n == 0 && GetLastError() == 0 ? ERROR_WRITE_FAULT : GetLastError();
            return -1;
        }
        zapsano += n;
    }
    return 0;
}

// A new file "<soubor>.XXXXXX.tmp" that did not exist before (CREATE_NEW refuses any
// entry of that name, a link included).
HANDLE VytvorDocasny(const std::filesystem::path& soubor, std::filesystem::path& jmeno) {
    static constexpr char znaky[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device nahoda;
    for (int pokus = 0; pokus < POKUSU_O_JMENO; ++pokus) {
        std::string pripona = ".";
        for (int i = 0; i < 6; ++i) pripona += znaky[nahoda() % (sizeof znaky - 1)];
        jmeno = soubor;
        jmeno += pripona + ".tmp";
        HANDLE h = CreateFileW(jmeno.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                               nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h != INVALID_HANDLE_VALUE || (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)) {
            return h;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

SouborStavu_Identita_t Identita(const BY_HANDLE_FILE_INFORMATION& i) {
    return {i.dwVolumeSerialNumber, (uint64_t{i.nFileIndexHigh} << 32) | i.nFileIndexLow,
            (uint64_t{i.nFileSizeHigh} << 32) | i.nFileSizeLow,
            static_cast<int64_t>((uint64_t{i.ftLastWriteTime.dwHighDateTime} << 32) | i.ftLastWriteTime.dwLowDateTime)};
}

// Opens a file for reading that others may replace or remove meanwhile.
HANDLE OtevriKeCteni(const std::filesystem::path& p) {
    return CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string ZapisSouborStavu(const std::filesystem::path& soubor, std::string_view obsah, intptr_t* zapsany,
                             bool naDisk) {
    if (zapsany != nullptr) *zapsany = -1;
    std::error_code ec;
    if (soubor.has_parent_path()) std::filesystem::create_directories(soubor.parent_path(), ec);
    if (ec) return "cannot create the state directory " + Jmeno(soubor.parent_path()) + ": " + ec.message();
    std::filesystem::path docasny;
    HANDLE h = VytvorDocasny(soubor, docasny);
    if (h == INVALID_HANDLE_VALUE) return Chyba("cannot create a temporary file beside " + Jmeno(soubor), GetLastError());
    DWORD chyba = 0;
    ZapisVse(h, obsah, chyba);
    if (chyba == 0 && naDisk && !FlushFileBuffers(h)) chyba = GetLastError();
    // Closed before the move: the file keeps its identity (volume and index) under the
    // new name, and is opened again below for the caller.
    CloseHandle(h);
    if (chyba != 0) {
        DeleteFileW(docasny.c_str());
        return Chyba("cannot write " + Jmeno(docasny), chyba);
    }
    if (!platform::NahradSoubor(docasny.c_str(), soubor.c_str())) {
        chyba = GetLastError();
        DeleteFileW(docasny.c_str());
        return Chyba("cannot replace " + Jmeno(soubor), chyba);
    }
    if (zapsany != nullptr) {
        HANDLE z = OtevriKeCteni(soubor);
        if (z != INVALID_HANDLE_VALUE) *zapsany = reinterpret_cast<intptr_t>(z);
    }
    return "";
}

SouborStavu::~SouborStavu() {
    if (zamek_ != -1) CloseHandle(H(zamek_));
}

// Windows keeps no handle of the file last read or written (znamy_ is 0 once its
// identity is known): an open file could not be replaced by the next save there.
// NTFS does not hand a file's index to a new file while its volume keeps counting up,
// so the identity alone tells the file apart.
void SouborStavu::Zapamatuj(intptr_t soubor) {
    BY_HANDLE_FILE_INFORMATION i{};
    if (GetFileInformationByHandle(H(soubor), &i)) {
        znamyStav_ = Identita(i);
        znamy_ = 0;
    } else {
        znamy_ = -1;
    }
    CloseHandle(H(soubor));
}

std::optional<std::string> SouborStavu::Nacti() {
    const std::string jmeno = Jmeno(cesta_);
    HANDLE h = OtevriKeCteni(cesta_);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return std::nullopt;  // no memory saved yet
        // A folder of that name cannot be opened as a file.
        std::error_code ec;
        if (std::filesystem::is_directory(cesta_, ec)) {
            throw ChybaSouboruStavu(jmeno + ": not " + druh_ + " (a directory)");
        }
        throw ChybaSouboruStavu(Chyba(jmeno + ": cannot be read", e));
    }
    auto odmitni = [&](const std::string& proc) {
        CloseHandle(h);
        throw ChybaSouboruStavu(jmeno + ": not " + druh_ + " (" + proc + ")");
    };
    if (GetFileType(h) != FILE_TYPE_DISK) odmitni("not a regular file");
    LARGE_INTEGER v{};
    if (!GetFileSizeEx(h, &v)) {
        const DWORD e = GetLastError();
        CloseHandle(h);
        throw ChybaSouboruStavu(Chyba(jmeno + ": cannot be read", e));
    }
    const auto velikost = static_cast<uint64_t>(v.QuadPart);
    auto popisVelikosti = [&](uint64_t n) {
        return std::to_string(n) + " bytes " +
               (nejmensi_ == nejvetsi_ ? "instead of " + std::to_string(nejvetsi_)
                                       : "where at most " + std::to_string(nejvetsi_) + " are expected");
    };
    if (velikost < nejmensi_ || velikost > nejvetsi_) odmitni(popisVelikosti(velikost));
    // Read at most one byte more than allowed: a file that grew since is refused too.
    std::string obsah(nejvetsi_ + 1, '\0');
    size_t precteno = 0;
    while (precteno < obsah.size()) {
        DWORD n = 0;
        const DWORD kus = static_cast<DWORD>(std::min<size_t>(obsah.size() - precteno, 1u << 30));
        if (!ReadFile(h, obsah.data() + precteno, kus, &n, nullptr)) {
            const DWORD e = GetLastError();
            CloseHandle(h);
            throw ChybaSouboruStavu(Chyba(jmeno + ": cannot be read", e));
        }
        if (n == 0) break;
        precteno += n;
    }
    if (precteno < nejmensi_ || precteno > nejvetsi_) odmitni(popisVelikosti(precteno));
    obsah.resize(precteno);
    if (kontrola_) {
        try {
            kontrola_(obsah);
        } catch (...) {
            CloseHandle(h);
            throw;
        }
    }
    Zapamatuj(reinterpret_cast<intptr_t>(h));
    return obsah;
}

bool SouborStavu::Zmenen() const {
    if (cesta_.empty()) return false;
    HANDLE h = OtevriKeCteni(cesta_);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        return e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND;
    }
    BY_HANDLE_FILE_INFORMATION i{};
    const bool ok = GetFileInformationByHandle(h, &i);
    CloseHandle(h);
    if (!ok || znamy_ == -1) return true;
    return !(Identita(i) == znamyStav_);
}

std::string SouborStavu::Zamkni() {
    std::filesystem::path jmeno = cesta_;
    jmeno += ".lock";
    if (zamek_ == -1) {
        // Never through a link; the file stays for the next user.
        HANDLE h = CreateFileW(jmeno.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE) return Chyba("cannot open the lock file " + Jmeno(jmeno), GetLastError());
        if (GetFileType(h) != FILE_TYPE_DISK) {
            CloseHandle(h);
            return "the lock file " + Jmeno(jmeno) + " is not a regular file";
        }
        zamek_ = reinterpret_cast<intptr_t>(h);
    }
    OVERLAPPED o{};
    if (!LockFileEx(H(zamek_), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &o)) {
        return Chyba("cannot lock " + Jmeno(jmeno), GetLastError());
    }
    return "";
}

std::string SouborStavu::Aktualizuj(const Zmena& zmena) {
    std::error_code ec;
    if (cesta_.has_parent_path()) std::filesystem::create_directories(cesta_.parent_path(), ec);
    if (ec) return "cannot create the state directory " + Jmeno(cesta_.parent_path()) + ": " + ec.message();
    if (std::string chyba = Zamkni(); !chyba.empty()) return chyba;
    std::string chyba;
    try {
        std::optional<std::string> novejsi;
        if (Zmenen()) novejsi = Nacti();
        const std::string obsah = zmena(novejsi);
        intptr_t soubor = -1;
        chyba = ZapisSouborStavu(cesta_, obsah, &soubor, naDisk_);
        if (chyba.empty() && soubor != -1) Zapamatuj(soubor);
    } catch (const std::exception& e) {
        chyba = e.what();
    }
    OVERLAPPED o{};
    UnlockFileEx(H(zamek_), 0, 1, 0, &o);
    return chyba;
}

}  // namespace sim
