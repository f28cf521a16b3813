// Files and paths on Linux: file names are bytes, UTF-8 by convention.
#include "platform/Soubory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

// Converts between the program's UTF-8 texts and paths, passing the text through as it is, and
// replaces a file's content in one step. The replacement goes into a neighbour named with .tmp,
// which is flushed, closed and only then renamed over the target, so a reader finds either the old
// content or the whole new one. Errors come back as text; an empty string means success.
std::filesystem::path CestaZUtf8(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

std::string Utf8ZCesty(const std::filesystem::path& cesta) { return cesta.string(); }

std::string ObecnaCesta(const std::filesystem::path& cesta) { return cesta.generic_string(); }

std::string NativniCesta(std::string utf8) { return utf8; }

std::string ZapisSouborNahrazenim(const std::filesystem::path& soubor, std::string_view obsah) {
    const std::string docasny = soubor.string() + ".tmp";
    const int fd = ::open(docasny.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return "cannot write " + docasny + ": " + std::strerror(errno);
    size_t zapsano = 0;
    int chyba = 0;
    while (chyba == 0 && zapsano < obsah.size()) {
        const ssize_t n = ::write(fd, obsah.data() + zapsano, obsah.size() - zapsano);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) chyba = errno;
        else if (n == 0) chyba = EIO;
        else zapsano += static_cast<size_t>(n);
    }
    // Flushed before the rename: otherwise a power loss could leave the target's name on data that
    // never reached the disk.
    if (chyba == 0 && ::fsync(fd) != 0) chyba = errno;
    if (::close(fd) != 0 && chyba == 0) chyba = errno;
    if (chyba != 0) {
        ::unlink(docasny.c_str());
        return "cannot write " + docasny + ": " + std::strerror(chyba);
    }
    if (::rename(docasny.c_str(), soubor.c_str()) != 0) {
        chyba = errno;
        ::unlink(docasny.c_str());
        return "cannot replace " + soubor.string() + ": " + std::strerror(chyba);
    }
    return "";
}

}  // namespace platform
