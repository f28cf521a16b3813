// New files on Linux: O_EXCL|O_NOFOLLOW, renameat2 with RENAME_NOREPLACE.
#include "platform/NovySoubor.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

std::string Duvod(int chyba) { return std::strerror(chyba); }

}  // namespace

NovySoubor::~NovySoubor() {
    if (soubor_ >= 0) ::close(static_cast<int>(soubor_));
}

bool NovySoubor::Vytvor(const std::string& cesta, std::string& duvod, bool) {
    Zahod();
    // O_EXCL refuses any existing entry, a link (dangling or not) included, and with
    // O_CREAT never follows one.
    soubor_ = ::open(cesta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (soubor_ < 0) {
        duvod = Duvod(errno);
        return false;
    }
    cesta_ = cesta;
    return true;
}

bool NovySoubor::Zapis(const void* data, size_t delka, std::string& duvod) {
    const char* p = static_cast<const char*>(data);
    while (delka > 0) {
        const ssize_t n = ::write(static_cast<int>(soubor_), p, delka);
        if (n < 0) {
            if (errno == EINTR) continue;
            duvod = Duvod(errno);
            return false;
        }
        p += n;
        delka -= static_cast<size_t>(n);
    }
    return true;
}

bool NovySoubor::Zkrat(uint64_t delka, std::string& duvod) {
    const int fd = static_cast<int>(soubor_);
    if (::ftruncate(fd, static_cast<off_t>(delka)) != 0 || ::lseek(fd, static_cast<off_t>(delka), SEEK_SET) < 0) {
        duvod = Duvod(errno);
        return false;
    }
    return true;
}

bool NovySoubor::Dokonci(std::string& duvod) {
    // A file that is renamed into place before its data is on the disk can come back
    // empty after a power cut, under a name that says it is complete.
    if (::fsync(static_cast<int>(soubor_)) != 0) {
        duvod = Duvod(errno);
        return false;
    }
    const int fd = static_cast<int>(soubor_);
    soubor_ = -1;
    if (::close(fd) != 0) {
        duvod = Duvod(errno);
        return false;
    }
    cesta_.clear();
    return true;
}

void NovySoubor::Zahod() {
    // Removes the entry itself (had someone put a link there meanwhile, its target
    // stays), and only while the name still gives the file made here: a file someone
    // else put under the name meanwhile is theirs.
    bool nas = !cesta_.empty();
    if (soubor_ >= 0) {
        struct stat otevreny {};
        struct stat jmeno {};
        nas = nas && ::fstat(static_cast<int>(soubor_), &otevreny) == 0 && ::lstat(cesta_.c_str(), &jmeno) == 0 &&
              otevreny.st_dev == jmeno.st_dev && otevreny.st_ino == jmeno.st_ino;
        ::close(static_cast<int>(soubor_));
        soubor_ = -1;
    }
    if (nas) ::unlink(cesta_.c_str());
    cesta_.clear();
}

bool PrejmenujBezPrepsani(const std::string& z, const std::string& na, std::string& duvod) {
    if (::renameat2(AT_FDCWD, z.c_str(), AT_FDCWD, na.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        duvod = Duvod(errno);
        return false;
    }
    // A file system without RENAME_NOREPLACE: a hard link fails on any existing entry
    // just the same.
    if (::link(z.c_str(), na.c_str()) == 0) {
        ::unlink(z.c_str());
        return true;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) {
        duvod = Duvod(errno);
        return false;
    }
    // Neither (a FAT stick): the name is checked, then the file renamed.
    struct stat s {};
    if (::lstat(na.c_str(), &s) == 0) {
        duvod = Duvod(EEXIST);
        return false;
    }
    if (::rename(z.c_str(), na.c_str()) != 0) {
        duvod = Duvod(errno);
        return false;
    }
    return true;
}

}  // namespace platform
