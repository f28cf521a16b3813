// The per-card lock on Windows: a named mutex in the user's session. Windows gives a
// mutex up ("abandons" it) when its holder ends, however it ends. The holder's process
// ID waits in a small named shared memory beside it, which lives as long as a process
// has it open.
//
// A mutex belongs to the thread that took it. The lock is counted per process, and the
// thread that gives the last hold back may be another one: the handle is then closed
// without ReleaseMutex, which frees the card just the same once no process has the
// mutex open any more (the holder is the only one that keeps it open).
#include "platform/ZamekKarty.h"

#include <cstdint>
#include <cwchar>
#include <map>
#include <mutex>
#include <utility>

#include "platform/Program.h"
#include "platform/Utf16.h"

namespace platform {

namespace {

struct Drzeni {
    HANDLE mutex = nullptr;
    HANDLE pid = nullptr;  // the shared memory with the holder's process ID
    int pocet = 0;
};

std::mutex& Zamky() {
    static std::mutex m;
    return m;
}

std::map<std::pair<uint32_t, uint32_t>, Drzeni>& Drzene() {
    static std::map<std::pair<uint32_t, uint32_t>, Drzeni> d;
    return d;
}

// Local\trivalo-card-<bus>-<slot>. Processes given a runtime folder of their own
// (XDG_RUNTIME_DIR, as the tests give each test process, or as Wine passes on the Linux
// user's) share their locks with the programs of that folder only, as on Linux: the
// folder's hash then goes into the name (a name may hold no further backslash).
std::wstring Jmeno(uint32_t bus, uint32_t slot, const wchar_t* pripona) {
    std::wstring obor;
    if (const auto beh = PromennaProstredi("XDG_RUNTIME_DIR"); beh && !beh->empty()) {
        uint64_t h = 14695981039346656037ull;  // FNV-1a
        for (const unsigned char c : *beh) h = (h ^ c) * 1099511628211ull;
        wchar_t text[17];
        swprintf(text, 17, L"%016llx", static_cast<unsigned long long>(h));
        obor = std::wstring(text) + L"-";
    }
    return L"Local\\trivalo-" + obor + L"card-" + std::to_wstring(bus) + L"-" + std::to_wstring(slot) + pripona;
}

// The process ID the holder left; 0 when there is none.
DWORD PidDrzitele(uint32_t bus, uint32_t slot) {
    HANDLE h = OpenFileMappingW(FILE_MAP_READ, FALSE, Jmeno(bus, slot, L"-pid").c_str());
    if (h == nullptr) return 0;
    DWORD pid = 0;
    if (const void* p = MapViewOfFile(h, FILE_MAP_READ, 0, 0, sizeof(DWORD))) {
        pid = *static_cast<const volatile DWORD*>(p);
        UnmapViewOfFile(p);
    }
    CloseHandle(h);
    return pid;
}

HANDLE ZapisPid(uint32_t bus, uint32_t slot) {
    HANDLE h = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(DWORD),
                                  Jmeno(bus, slot, L"-pid").c_str());
    if (h == nullptr) return nullptr;
    if (void* p = MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, sizeof(DWORD))) {
        *static_cast<volatile DWORD*>(p) = GetCurrentProcessId();
        UnmapViewOfFile(p);
    }
    return h;
}

}  // namespace

bool ZamkniKartu(uint32_t bus, uint32_t slot, std::string& zprava) {
    const std::lock_guard<std::mutex> z(Zamky());
    auto& drzene = Drzene();
    if (const auto it = drzene.find({bus, slot}); it != drzene.end()) {
        ++it->second.pocet;
        return true;
    }
    const std::wstring jmeno = Jmeno(bus, slot, L"");
    HANDLE m = CreateMutexW(nullptr, FALSE, jmeno.c_str());
    if (m == nullptr) {
        const DWORD chyba = GetLastError();
        zprava = "Zámek karty " + Utf8(jmeno) + " nelze vytvořit (" + TextChyby(chyba) + ")";
        return false;
    }
    const DWORD w = WaitForSingleObject(m, 0);
    // WAIT_ABANDONED: the last holder ended without giving it back; it is this process's now.
    if (w != WAIT_OBJECT_0 && w != WAIT_ABANDONED) {
        const DWORD chyba = GetLastError();
        CloseHandle(m);
        if (w == WAIT_TIMEOUT) {
            const DWORD pid = PidDrzitele(bus, slot);
            zprava = "Kartu používá jiný program" + (pid != 0 ? " (PID " + std::to_string(pid) + ")" : std::string());
        } else {
            zprava = "Zámek karty " + Utf8(jmeno) + " nelze vytvořit (" + TextChyby(chyba) + ")";
        }
        return false;
    }
    // Should this fail, the lock holds all the same; a second program just cannot name us.
    drzene[{bus, slot}] = Drzeni{m, ZapisPid(bus, slot), 1};
    return true;
}

void OdemkniKartu(uint32_t bus, uint32_t slot) {
    const std::lock_guard<std::mutex> z(Zamky());
    auto& drzene = Drzene();
    const auto it = drzene.find({bus, slot});
    if (it == drzene.end()) return;
    if (--it->second.pocet > 0) return;
    // The ID first, so that a process that takes the card next never reads this one's.
    if (it->second.pid != nullptr) CloseHandle(it->second.pid);
    ReleaseMutex(it->second.mutex);  // fails harmlessly on another thread than the one that took it
    CloseHandle(it->second.mutex);
    drzene.erase(it);
}

std::string NazevZamkuKarty(uint32_t bus, uint32_t slot) { return Utf8(Jmeno(bus, slot, L"")); }

bool DrziZamekKarty(uint32_t bus, uint32_t slot) {
    const std::lock_guard<std::mutex> z(Zamky());
    return Drzene().count({bus, slot}) != 0;
}

}  // namespace platform
