// Names, checked reading, exclusive atomic writing and locked updates of the cards'
// state files: Linux (descriptors, flock).
#include "sim/SouborStavu.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "sim/Konfigurace.h"

namespace sim {
namespace {

// Attempts at a free temporary name before giving up (each name is 36 random bits).
constexpr int POKUSU_O_JMENO = 100;

std::string Chyba(const std::string& co, int chyba) { return co + ": " + std::strerror(chyba); }

const char* DruhUzlu(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Writes all of `obsah`; 0 or the errno of the failure.
int ZapisVse(int fd, std::string_view obsah) {
    // Counts the bytes already taken, because write may accept only part: if 4 of 10 bytes go out,
    // the next call starts at offset 4 with 6 left. An interrupted call is repeated without moving
    // the count.
    size_t zapsano = 0;
    while (zapsano < obsah.size()) {
        const ssize_t n = ::write(fd, obsah.data() + zapsano, obsah.size() - zapsano);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // No progress and no errno: reported as an I/O error, since repeating could loop forever.
        if (n == 0) return EIO;
        zapsano += static_cast<size_t>(n);
    }
    return 0;
}

// A new file "<soubor>.XXXXXX.tmp" that did not exist before (O_EXCL) and is no link
// (O_NOFOLLOW), so that neither a concurrent save nor a planted link can make two
// writers share it or send the content elsewhere.
int VytvorDocasny(const std::filesystem::path& soubor, std::string& jmeno) {
    static constexpr char znaky[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device nahoda;
    for (int pokus = 0; pokus < POKUSU_O_JMENO; ++pokus) {
        std::string pripona;
        // sizeof counts the terminating NUL, so one is subtracted: 62 characters, indexes 0 to 61.
        for (int i = 0; i < 6; ++i) pripona += znaky[nahoda() % (sizeof znaky - 1)];
        jmeno = soubor.string() + "." + pripona + ".tmp";
        const int fd = ::open(jmeno.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Only a name already taken is worth another attempt. Other failures return at once, with
        // errno still set for the caller's message.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

std::string ZapisSouborStavu(const std::filesystem::path& soubor, std::string_view obsah, intptr_t* zapsany,
                             bool naDisk) {
    if (zapsany != nullptr) *zapsany = -1;
    std::error_code ec;
    if (soubor.has_parent_path()) std::filesystem::create_directories(soubor.parent_path(), ec);
    if (ec) return "cannot create the state directory " + soubor.parent_path().string() + ": " + ec.message();
    std::string docasny;
    const int fd = VytvorDocasny(soubor, docasny);
    if (fd < 0) return Chyba("cannot create a temporary file beside " + soubor.string(), errno);
    int chyba = ZapisVse(fd, obsah);
    // The flush comes before the rename, so that after a power cut the final name does not lead to
    // content that never reached the disk.
    if (chyba == 0 && naDisk && ::fsync(fd) != 0) chyba = errno;
    if (chyba == 0 && ::rename(docasny.c_str(), soubor.c_str()) != 0) {
        // Saved first, because unlink and close may overwrite errno.
        chyba = errno;
        ::unlink(docasny.c_str());
        ::close(fd);
        return Chyba("cannot replace " + soubor.string(), chyba);
    }
    if (chyba != 0) {
        ::unlink(docasny.c_str());
        ::close(fd);
        return Chyba("cannot write " + docasny, chyba);
    }
    // The descriptor follows the file, not its name, so after the rename it refers to what
    // `soubor` now names.
    if (zapsany != nullptr) *zapsany = fd;
    else ::close(fd);
    return "";
}

SouborStavu::~SouborStavu() {
    if (znamy_ >= 0) ::close(static_cast<int>(znamy_));
    if (zamek_ >= 0) ::close(static_cast<int>(zamek_));
}

namespace {
SouborStavu_Identita_t Identita(const struct stat& st) {
    // The time becomes one number of nanoseconds: 2 s and 5 ns give 2000000005.
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}
}  // namespace

// Takes ownership of the descriptor and closes the one held before. If the metadata cannot be
// read, nothing counts as known, and Zmenen then reports an existing file as changed.
void SouborStavu::Zapamatuj(intptr_t soubor) {
    const int fd = static_cast<int>(soubor);
    if (znamy_ >= 0) ::close(static_cast<int>(znamy_));
    znamy_ = fd;
    struct stat st {};
    if (::fstat(fd, &st) == 0) znamyStav_ = Identita(st);
    else {
        ::close(fd);
        znamy_ = -1;
    }
}

std::optional<std::string> SouborStavu::Nacti() {
    const std::string jmeno = cesta_.string();
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(jmeno.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;  // no memory saved yet
        throw ChybaSouboruStavu(Chyba(jmeno + ": cannot be read", errno));
    }
    struct stat st {};
    // Asks the open descriptor rather than the path, so the file checked is the one read below
    // even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        throw ChybaSouboruStavu(Chyba(jmeno + ": cannot be read", e));
    }
    // Closes the descriptor and throws, so the code after each check runs only when the check
    // passed.
    auto odmitni = [&](const std::string& proc) {
        ::close(fd);
        throw ChybaSouboruStavu(jmeno + ": not " + druh_ + " (" + proc + ")");
    };
    if (!S_ISREG(st.st_mode)) odmitni(DruhUzlu(st.st_mode));
    const auto velikost = static_cast<uint64_t>(st.st_size);
    auto popisVelikosti = [&](uint64_t n) {
        // With both limits 256, a file of 100 bytes is described as "100 bytes instead of 256".
        return std::to_string(n) + " bytes " +
               (nejmensi_ == nejvetsi_ ? "instead of " + std::to_string(nejvetsi_)
                                       : "where at most " + std::to_string(nejvetsi_) + " are expected");
    };
    if (velikost < nejmensi_ || velikost > nejvetsi_) odmitni(popisVelikosti(velikost));
    // Read at most one byte more than allowed: a file that grew since is refused too.
    std::string obsah(nejvetsi_ + 1, '\0');
    size_t precteno = 0;
    while (precteno < obsah.size()) {
        const ssize_t n = ::read(fd, obsah.data() + precteno, obsah.size() - precteno);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            throw ChybaSouboruStavu(Chyba(jmeno + ": cannot be read", e));
        }
        if (n == 0) break;
        precteno += static_cast<size_t>(n);
    }
    // Checked again because the size may have changed since fstat: with a limit of 256, a file
    // grown to 300 stops at 257 bytes read and is refused.
    if (precteno < nejmensi_ || precteno > nejvetsi_) odmitni(popisVelikosti(precteno));
    obsah.resize(precteno);
    if (kontrola_) {
        try {
            kontrola_(obsah);
        } catch (...) {
            ::close(fd);
            throw;
        }
    }
    Zapamatuj(fd);
    return obsah;
}

bool SouborStavu::Zmenen() const {
    if (cesta_.empty()) return false;
    struct stat st {};
    // A failure other than a missing file counts as changed, so that Aktualizuj goes on to Nacti,
    // which reports the reason.
    if (::stat(cesta_.c_str(), &st) != 0) return errno != ENOENT && errno != ENOTDIR;
    if (znamy_ < 0) return true;
    return !(Identita(st) == znamyStav_);
}

// Locks a separate file because each save replaces the state file: a lock on that one would stay
// with the old inode. The descriptor is opened once and kept for later updates; since flock
// belongs to the open file, two instances in one process exclude each other too.
std::string SouborStavu::Zamkni() {
    const std::string jmeno = cesta_.string() + ".lock";
    if (zamek_ < 0) {
        // Never through a link, never waiting on a FIFO; the file stays for the next user.
        const int fd = ::open(jmeno.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0) return Chyba("cannot open the lock file " + jmeno, errno);
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return "the lock file " + jmeno + " is not a regular file";
        }
        zamek_ = fd;
    }
    while (::flock(static_cast<int>(zamek_), LOCK_EX) != 0) {
        if (errno != EINTR) return Chyba("cannot lock " + jmeno, errno);
    }
    return "";
}

// The directory is made first because the lock file lives in it. The comparison, the reading and
// the replacement all happen under the lock: if two instances know content A and the first saves
// B, the second finds another identity, hands B to `zmena` and builds on it.
std::string SouborStavu::Aktualizuj(const Zmena& zmena) {
    std::error_code ec;
    if (cesta_.has_parent_path()) std::filesystem::create_directories(cesta_.parent_path(), ec);
    if (ec) return "cannot create the state directory " + cesta_.parent_path().string() + ": " + ec.message();
    if (std::string chyba = Zamkni(); !chyba.empty()) return chyba;
    std::string chyba;
    try {
        std::optional<std::string> novejsi;
        if (Zmenen()) novejsi = Nacti();
        const std::string obsah = zmena(novejsi);
        intptr_t fd = -1;
        chyba = ZapisSouborStavu(cesta_, obsah, &fd, naDisk_);
        // Remembers the file just written, so that the next Zmenen does not take this instance's
        // own save for a foreign one.
        if (chyba.empty()) Zapamatuj(fd);
    } catch (const std::exception& e) {
        // Turned into a message, so that control still reaches the unlock below.
        chyba = e.what();
    }
    ::flock(static_cast<int>(zamek_), LOCK_UN);
    return chyba;
}

}  // namespace sim
