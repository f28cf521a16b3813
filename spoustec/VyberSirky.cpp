/*
 * Lists the paths where the driver library may lie, then picks the program width from the first
 * one that the passed-in function reports as 32 or 64.
 */
#include "spoustec/VyberSirky.h"

namespace spoustec {

namespace fs = std::filesystem;

namespace {

// u8string() gives UTF-8 whatever the system code page; its char8_t units are copied one by one
// into a plain string.
std::string Utf8(const fs::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

}  // namespace

std::vector<fs::path> MistaKnihovny(const fs::path& slozka, const fs::path& system32, const fs::path& syswow64) {
    const fs::path jmeno = "zorva_ox952.dll";
    std::vector<fs::path> mista{slozka / "x64" / jmeno, slozka / "x86" / jmeno};
    // An empty folder is left out, since joining it would give a bare relative file name.
    if (!system32.empty()) mista.push_back(system32 / jmeno);
    if (!syswow64.empty()) mista.push_back(syswow64 / jmeno);
    return mista;
}

Volba VyberSirku(const fs::path& slozka, const std::vector<fs::path>& mista,
                 const std::function<int(const fs::path&)>& sirkaSouboru) {
    Volba v;
    std::string nalez = "knihovna zorva_ox952.dll nenalezena";
    for (const auto& m : mista) {
        const int s = sirkaSouboru(m);
        if (s != 32 && s != 64) continue;
        v.sirka = s;
        nalez = "knihovna " + Utf8(m) + " je " + std::to_string(s) + "bitová";
        break;
    }
    // With no usable library v.sirka is still its default 64, so this gives x64.
    const fs::path podslozka = v.sirka == 32 ? "x86" : "x64";
    v.program = slozka / podslozka / "trivalo.exe";
    v.duvod = nalez + ": spouštím " + std::to_string(v.sirka) + "bitovou verzi (" + Utf8(podslozka / "trivalo.exe") +
              ")";
    return v;
}

}  // namespace spoustec
