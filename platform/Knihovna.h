// Run-time loading of the driver library and lookup of its functions by name.
//
// The program names the library by its Windows file name ("zorva_ox952.dll"); the
// platform maps that to its own name (libzorva_ox952.so) and looks for it where the
// system's library search would (LD_LIBRARY_PATH, the loader's cache, the system's
// directories), but only in absolute directories: never in the current directory,
// which the system loader would search for an empty or relative element. Tests and the
// program's --knihovna option replace the loader, so that an in-process table of
// functions or an explicitly named file can stand in for the installed library.
#pragma once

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
// "zorva_ox952.dll" -> "libzorva_ox952.so".
std::string JmenoSouboruKnihovny(const std::string& jmenoWindows);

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

// Loads a library by its Windows name (LoadLibrary). nullptr when it cannot be loaded.
HKnihovna LoadLibrary(const std::string& jmenoWindows);

// Looks a function up (GetProcAddress). nullptr when missing or when the handle is empty.
void* GetProcAddress(HKnihovna knihovna, const char* jmeno);

// Replaces how LoadLibrary finds libraries. An empty function restores the system search.
using ZavadecKnihovny = std::function<HKnihovna(const std::string& jmenoWindows)>;
void NastavZavadec(ZavadecKnihovny zavadec);

// Loads a library from an explicit file path (the program's --knihovna option).
// nullptr when it cannot be loaded; the reason goes to *chyba when given.
HKnihovna NahrajZCesty(const std::string& cesta, std::string* chyba = nullptr);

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
