// The checks of files that hold on every system.
#include "platform/Soubory.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace platform {

std::string OverCtenySoubor(const std::string& soubor, const DruhSouboru& druh) {
    namespace fs = std::filesystem;
    std::error_code chyba;
    const fs::path cesta = CestaZUtf8(soubor);
    const std::string uvod = std::string(druh.jmenovka) + " " + NativniCesta(soubor) + " ";
    const fs::file_status stav = fs::status(cesta, chyba);
    if (!fs::exists(stav)) return uvod + "nenalezen";
    if (!fs::is_regular_file(stav)) return uvod + druh.neniSouborem;
    const uintmax_t velikost = fs::file_size(cesta, chyba);
    if (chyba) return uvod + "nelze číst: " + chyba.message();
    if (velikost == 0) return uvod + "je prázdný";
    if (velikost > druh.nejvyse) {
        return uvod + druh.vetsiNez + " (nejvýše " + std::to_string(druh.nejvyse) + " bajtů)";
    }
    // A file that cannot be opened is found out here, before anything else is done.
    errno = 0;
    if (!std::ifstream(cesta, std::ios::binary)) return uvod + "nelze číst: " + std::strerror(errno);
    return {};
}

}  // namespace platform
