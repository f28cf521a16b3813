// The per-card lock on Linux: flock on a file in the user's private runtime folder.
#include "platform/ZamekKarty.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

namespace {

struct Drzeni {
    int fd = -1;
    int pocet = 0;
    pid_t vlastnik = 0;  // the process that took it: a child made by fork holds nothing
};

std::mutex& Zamky() {
    static std::mutex m;
    return m;
}

std::map<std::pair<uint32_t, uint32_t>, Drzeni>& Drzene() {
    static std::map<std::pair<uint32_t, uint32_t>, Drzeni> d;
    return d;
}

std::string TextChyby(int chyba) { return std::strerror(chyba); }

// The process ID the holder wrote into the lock file; 0 when there is none yet.
long PidDrzitele(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    char* konec = nullptr;
    const long pid = std::strtol(text, &konec, 10);
    return konec != text && pid > 0 ? pid : 0;
}

}  // namespace

bool SlozkaZamkuKaret(std::string& slozka, std::string& chyba) {
    const char* beh = std::getenv("XDG_RUNTIME_DIR");
    if (beh != nullptr && beh[0] == '/') {
        slozka = std::string(beh) + "/trivalo";
    } else {
        slozka = "/tmp/trivalo-" + std::to_string(::getuid());
    }
    if (::mkdir(slozka.c_str(), 0700) != 0 && errno != EEXIST) {
        const std::string proc = TextChyby(errno);
        chyba = "Složku zámků karet " + slozka + " nelze vytvořit (" + proc + ")";
        return false;
    }
    // A folder planted by someone else (or a link to one) would let them hold or
    // replace the locks: only the user's own private folder is used.
    struct stat s {};
    if (::lstat(slozka.c_str(), &s) != 0) {
        const std::string proc = TextChyby(errno);
        chyba = "Složku zámků karet " + slozka + " nelze použít (" + proc + ")";
        return false;
    }
    std::string proc;
    if (S_ISLNK(s.st_mode)) {
        proc = "je to odkaz";
    } else if (!S_ISDIR(s.st_mode)) {
        proc = "není to složka";
    } else if (s.st_uid != ::getuid()) {
        proc = "patří UID " + std::to_string(s.st_uid);
    } else if ((s.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        proc = "mohou do ní zapisovat i jiní";
    }
    if (proc.empty()) return true;
    chyba = "Složka zámků karet " + slozka + " není soukromá složka uživatele (" + proc + ")";
    return false;
}

bool ZamkniKartu(uint32_t bus, uint32_t slot, std::string& zprava) {
    const std::lock_guard<std::mutex> z(Zamky());
    auto& drzene = Drzene();
    if (const auto it = drzene.find({bus, slot}); it != drzene.end()) {
        if (it->second.vlastnik == ::getpid()) {
            ++it->second.pocet;
            return true;
        }
        // Inherited through fork: the lock is the parent's, and this process asks anew.
        ::close(it->second.fd);
        drzene.erase(it);
    }
    std::string slozka, chyba;
    // Without its folder no card can be locked, so every card stays closed: the message
    // names the folder and why.
    if (!SlozkaZamkuKaret(slozka, chyba)) {
        zprava = chyba;
        return false;
    }
    const std::string soubor = slozka + "/karta-" + std::to_string(bus) + "-" + std::to_string(slot) + ".lock";
    const int fd = ::open(soubor.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const std::string proc = TextChyby(errno);
        zprava = "Zámek karty " + soubor + " nelze vytvořit (" + proc + ")";
        return false;
    }
    // Another program's hold may be a short one (its start-up walk opens every card for
    // a moment): it is waited out for up to half a second before the card counts as
    // taken, and by then the holder has written its ID.
    const auto mez = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        if (e == EINTR) continue;
        if (e != EWOULDBLOCK) {
            zprava = "Zámek karty " + soubor + " nelze vytvořit (" + TextChyby(e) + ")";
            ::close(fd);
            return false;
        }
        if (std::chrono::steady_clock::now() >= mez) {
            const long pid = PidDrzitele(fd);
            zprava = "Kartu používá jiný program" + (pid > 0 ? " (PID " + std::to_string(pid) + ")" : std::string());
            ::close(fd);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Should this fail, the lock holds all the same; a second program just cannot name us.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    drzene[{bus, slot}] = Drzeni{fd, 1, ::getpid()};
    return true;
}

void OdemkniKartu(uint32_t bus, uint32_t slot) {
    const std::lock_guard<std::mutex> z(Zamky());
    auto& drzene = Drzene();
    const auto it = drzene.find({bus, slot});
    if (it == drzene.end() || it->second.vlastnik != ::getpid()) return;
    if (--it->second.pocet > 0) return;
    // Emptied before it is released, so that a process that takes it next never reads
    // this process's ID. The file stays: removing it could split one lock into two
    // files between a second program's open and its flock.
    (void)!::ftruncate(it->second.fd, 0);
    ::close(it->second.fd);
    drzene.erase(it);
}

bool DrziZamekKarty(uint32_t bus, uint32_t slot) {
    const std::lock_guard<std::mutex> z(Zamky());
    const auto it = Drzene().find({bus, slot});
    return it != Drzene().end() && it->second.vlastnik == ::getpid();
}

}  // namespace platform
