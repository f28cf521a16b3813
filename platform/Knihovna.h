// Run-time loading of the driver library and lookup of its functions by name.
//
// The program names the library by its Windows file name ("zorva_ox952.dll"); the
// platform maps that to its own name and searches only where the installed driver
// belongs, never the current directory:
// - Linux: libzorva_ox952.so where the system's library search would find it
//   (LD_LIBRARY_PATH, the loader's cache, the system's directories), but only in
//   absolute directories, since the loader takes an empty or relative element as the
//   current directory (KnihovnaLinux.cpp);
// - Windows: zorva_ox952.dll in the program's own folder and the system folder
//   (LoadLibraryExW with LOAD_LIBRARY_SEARCH_DEFAULT_DIRS), never the current
//   directory or PATH (KnihovnaWindows.cpp).
// Tests and the program's --knihovna option replace the loader, so that an in-process
// table of functions or an explicitly named file can stand in for the installed library.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A loaded library: something functions can be looked up in by name.
class Knihovna {
public:
    virtual ~Knihovna() = default;
    // Address of the exported function, or nullptr when the library lacks it.
    virtual void* NajdiFunkci(const char* jmeno) const = 0;
};

// Library handle as the card record carries it. Libraries stay loaded until the
// process ends, so a handle never dangles.
using HKnihovna = const Knihovna*;

// The platform's file name for a library named by its Windows file name:
// "zorva_ox952.dll" -> "libzorva_ox952.so" on Linux, the name itself on Windows.
std::string JmenoSouboruKnihovny(const std::string& jmenoWindows);

#ifndef _WIN32
// Linux's library search, as LoadLibrary makes it.

// The absolute directories of an LD_LIBRARY_PATH value, in order, without repeats:
// empty and relative elements are left out, and so are elements with loader tokens
// ($ORIGIN, $LIB), which are not expanded here.
std::vector<std::string> AdresareZCestyKnihoven(const std::string& hodnota);

// The absolute paths that a loader cache file (/etc/ld.so.cache) gives for a library
// file name, in the cache's order. Empty when the file is missing or not understood.
std::vector<std::string> CestyZCacheZavadece(const std::string& souborCache, const std::string& jmenoSouboru);

// Every full path LoadLibrary tries for a library file name, in order: the directories
// of LD_LIBRARY_PATH, the loader cache's entries, the system loader's own directories.
std::vector<std::string> KandidatiKnihovny(const std::string& jmenoSouboru);
#endif

// Loads a library by its Windows name (LoadLibrary). nullptr when it cannot be loaded.
HKnihovna LoadLibrary(const std::string& jmenoWindows);

// Looks a function up (GetProcAddress). nullptr when missing or when the handle is empty.
void* GetProcAddress(HKnihovna knihovna, const char* jmeno);

// Looks up a function of the driver's calling convention whose arguments take
// `bajtyArgumentu` bytes on a 32-bit stack: its plain name first, then the names a
// 32-bit Windows compiler gives a __stdcall function ("_OX952_Open@8", "OX952_Open@8"),
// for a library exported without a .def file.
void* GetProcAddress(HKnihovna knihovna, const char* jmeno, uint32_t bajtyArgumentu);

// The names tried by that lookup, in order.
std::vector<std::string> JmenaFunkce(const char* jmeno, uint32_t bajtyArgumentu);

// Replaces how LoadLibrary finds libraries. An empty function restores the system search.
using ZavadecKnihovny = std::function<HKnihovna(const std::string& jmenoWindows)>;
void NastavZavadec(ZavadecKnihovny zavadec);

// The system search LoadLibrary makes while no loader is installed.
HKnihovna NajdiVSystemu(const std::string& jmenoWindows);

// Loads a library from an explicit file path (the program's --knihovna option), UTF-8;
// a relative path counts from the current directory and is never searched for.
// nullptr when it cannot be loaded; the reason goes to *chyba when given.
HKnihovna NahrajZCesty(const std::string& cesta, std::string* chyba = nullptr);

// ---- A library of the other width ----
// A 64-bit program cannot load a 32-bit library, nor a 32-bit program a 64-bit one; the
// system then only says the file is no valid library. The loaders read the header of a
// file they found but could not load, so that the program can say what to do instead.

// This program's width in bits.
inline constexpr int kSirkaProgramu = static_cast<int>(sizeof(void*) * 8);

// The width in bits of a library image from its first bytes: a Windows PE image by its
// optional header's magic (PE32 32, PE32+ 64), an ELF file by its class. 0 for anything else.
int SirkaZHlavicky(const std::vector<uint8_t>& zacatek);

// The same read from a file's beginning; 0 when it cannot be read.
int SirkaSouboru(const std::filesystem::path& soubor);

// "knihovna zorva_ox952.dll je 32bitová, tento program je 64bitový: spusťte 32bitovou verzi"
// for a library of `sirka` bits; empty when the width is this program's or unknown.
std::string ZpravaJineSirky(const std::string& jmenoSouboru, int sirka);

// After a LoadLibrary (or NahrajZCesty) of this thread that gave nullptr: that message
// when the file found has the other width, else empty. Cleared by every LoadLibrary.
std::string DuvodNenacteni();

// For the loaders: notes the message when `soubor` has the other width; true if so.
bool PoznamenejJinouSirku(const std::filesystem::path& soubor);

// An in-process library made of a table of functions, for tests and fakes.
class TabulkaFunkci : public Knihovna {
public:
    void Pridej(const std::string& jmeno, void* funkce) { funkce_[jmeno] = funkce; }
    void Odeber(const std::string& jmeno) { funkce_.erase(jmeno); }
    void* NajdiFunkci(const char* jmeno) const override;

private:
    std::map<std::string, void*> funkce_;
};

}  // namespace platform
