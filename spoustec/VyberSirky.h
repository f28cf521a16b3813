// Which width of the program the Start menu's "Trivalo" starts: the one that can load
// the installed driver library. A 64-bit program loads only a 64-bit zorva_ox952.dll, a
// 32-bit one only a 32-bit one; the launcher reads the width from the header of the first
// library it finds, where the two programs would look for it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace spoustec {

// The places looked at, in order, for a launcher in `slozka` (the installation folder
// with x64\ and x86\) on 64-bit Windows: each program's own folder, then the 64-bit
// system folder (System32) and the 32-bit one (SysWOW64).
std::vector<std::filesystem::path> MistaKnihovny(const std::filesystem::path& slozka,
                                                 const std::filesystem::path& system32,
                                                 const std::filesystem::path& syswow64);

struct Volba {
    int sirka = 64;                  // 64: x64\trivalo.exe, 32: x86\trivalo.exe
    std::filesystem::path program;   // the program to start
    std::string duvod;               // UTF-8: one line saying what was found and what is started
};

// The first of `mista` that is a library of a known width decides; without one, the
// 64-bit program is started (and says that the library is not there). `sirkaSouboru`
// gives a file's width (platform::SirkaSouboru), 0 when it is none or missing.
Volba VyberSirku(const std::filesystem::path& slozka, const std::vector<std::filesystem::path>& mista,
                 const std::function<int(const std::filesystem::path&)>& sirkaSouboru);

}  // namespace spoustec
