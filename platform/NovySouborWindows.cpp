// New files on Windows: CreateFileW with CREATE_NEW, which fails on any entry of the
// name (a file, a folder, a link whether or not its target exists) and so never writes
// through a link; the finished file is moved to its name only while that is free.
#include "platform/NovySoubor.h"

#include <algorithm>

#include "platform/Utf16.h"

namespace platform {

namespace {

HANDLE Handle(intptr_t soubor) { return reinterpret_cast<HANDLE>(soubor); }

}  // namespace

NovySoubor::~NovySoubor() {
    if (soubor_ != -1) CloseHandle(Handle(soubor_));
}

bool NovySoubor::Vytvor(const std::string& cesta, std::string& duvod, bool ctenaBehem) {
    Zahod();
    // FILE_FLAG_OPEN_REPARSE_POINT: should the name be a link after all, it is the link
    // that is looked at, never its target.
    HANDLE h = CreateFileW(Utf16(cesta).c_str(), GENERIC_WRITE, ctenaBehem ? FILE_SHARE_READ : 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        duvod = TextChyby(GetLastError());
        return false;
    }
    soubor_ = reinterpret_cast<intptr_t>(h);
    cesta_ = cesta;
    return true;
}

bool NovySoubor::Zapis(const void* data, size_t delka, std::string& duvod) {
    const char* p = static_cast<const char*>(data);
    while (delka > 0) {
        const DWORD kus = static_cast<DWORD>(std::min<size_t>(delka, 1u << 30));
        DWORD n = 0;
        if (!WriteFile(Handle(soubor_), p, kus, &n, nullptr) || n == 0) {
            duvod = TextChyby(n == 0 ? GetLastError() : ERROR_WRITE_FAULT);
            return false;
        }
        p += n;
        delka -= n;
    }
    return true;
}

bool NovySoubor::Zkrat(uint64_t delka, std::string& duvod) {
    LARGE_INTEGER pozice;
    pozice.QuadPart = static_cast<LONGLONG>(delka);
    if (!SetFilePointerEx(Handle(soubor_), pozice, nullptr, FILE_BEGIN) || !SetEndOfFile(Handle(soubor_))) {
        duvod = TextChyby(GetLastError());
        return false;
    }
    return true;
}

bool NovySoubor::Dokonci(std::string& duvod) {
    // On the disk before it gets a name that says it is complete.
    if (!FlushFileBuffers(Handle(soubor_))) {
        duvod = TextChyby(GetLastError());
        return false;
    }
    HANDLE h = Handle(soubor_);
    soubor_ = -1;
    if (!CloseHandle(h)) {
        duvod = TextChyby(GetLastError());
        return false;
    }
    cesta_.clear();
    return true;
}

void NovySoubor::Zahod() {
    if (soubor_ != -1) {
        CloseHandle(Handle(soubor_));
        soubor_ = -1;
    }
    // DeleteFileW removes a link itself, never its target.
    if (!cesta_.empty()) DeleteFileW(Utf16(cesta_).c_str());
    cesta_.clear();
}

bool PrejmenujBezPrepsani(const std::string& z, const std::string& na, std::string& duvod) {
    // Without MOVEFILE_REPLACE_EXISTING an existing entry of the new name is never replaced.
    if (MoveFileExW(Utf16(z).c_str(), Utf16(na).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    duvod = TextChyby(GetLastError());
    return false;
}

}  // namespace platform
