// Names and atomic writing of the cards' state files.
#include "sim/SouborStavu.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace sim {

std::string JmenoSouboruStavu(const std::string& vyrobniCislo, std::string_view pripona) {
    std::string s = vyrobniCislo;
    for (char& c : s) {
        const bool dobry = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (!dobry) c = '_';
    }
    if (s.empty() || s == "." || s == "..") s = "_" + s;
    return s + std::string(pripona);
}

std::string ZapisSouborStavu(const std::filesystem::path& soubor, std::string_view obsah) {
    std::error_code ec;
    if (soubor.has_parent_path()) std::filesystem::create_directories(soubor.parent_path(), ec);
    if (ec) return "cannot create the state directory " + soubor.parent_path().string() + ": " + ec.message();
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

}  // namespace sim
