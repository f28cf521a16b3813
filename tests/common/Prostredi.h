// What tests need from the system, with a Linux and a Windows form: environment
// variables, a temporary folder of their own, running a built program and catching
// what it prints. Texts and paths are UTF-8, as everywhere in the program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testy {

// Sets (or with nullopt removes) an environment variable of this process.
void NastavPromennou(const std::string& jmeno, const std::optional<std::string>& hodnota);

// Sets an environment variable for the life of the object and then restores it.
class PromennaNaChvili {
public:
    PromennaNaChvili(std::string jmeno, const std::optional<std::string>& hodnota);
    ~PromennaNaChvili();
    PromennaNaChvili(const PromennaNaChvili&) = delete;
    PromennaNaChvili& operator=(const PromennaNaChvili&) = delete;

private:
    std::string jmeno_;
    std::optional<std::string> puvodni_;
};

// A new empty folder in the system's temporary folder, named after `predpona`, the
// process and a counter; removed with everything in it at the end.
class DocasnaSlozka {
public:
    explicit DocasnaSlozka(const std::string& predpona);
    ~DocasnaSlozka();
    DocasnaSlozka(const DocasnaSlozka&) = delete;
    DocasnaSlozka& operator=(const DocasnaSlozka&) = delete;
    const std::filesystem::path& Cesta() const { return cesta_; }

private:
    std::filesystem::path cesta_;
};

// The words of a command line written as a shell reads it: separated by blanks,
// '...' and "..." quote (the quotes are dropped), so a test can write
// "config set 1 --aout1 '1;-0,5;10'".
std::vector<std::string> Slova(const std::string& radka);

struct Beh {
    int navrat = -1;     // exit status; -1 when the program could not be started or did not exit
    std::string vystup;  // stdout, lines ending in "\n" (Windows' "\r\n" made "\n")
    std::string chyby;   // stderr, the same
};

struct Spusteni {
    std::filesystem::path program;  // a path, or on Linux a name looked up along PATH
    std::vector<std::string> argumenty;
    // Environment changes: a value sets the variable, nullopt removes it.
    std::map<std::string, std::optional<std::string>> prostredi;
    std::filesystem::path slozka;  // the working directory; empty: this process's
};

// Runs the program directly (no shell between) and waits for it.
Beh Spust(const Spusteni& s);
// Starts all of them at once, then waits for each.
std::vector<Beh> SpustNaraz(const std::vector<Spusteni>& s);

// This process's number, for names that must not clash with another test process's.
int CisloProcesu();

// The program's and its library's file names on this system: "trivalo" / "trivalo.exe".
std::string JmenoProgramu(const std::string& zaklad);

#ifndef _WIN32
// Another process holding the lock of the card at `bus`/`slot`, as another program that has
// the card open does, for the life of the object. The constructor returns once that process
// has asked for the lock; `Drzi()` says whether it got it. (On Windows the tests run the
// program itself to hold a card.)
class DrzitelKarty {
public:
    DrzitelKarty(uint32_t bus, uint32_t slot);
    ~DrzitelKarty();  // the other process lets the card go and has ended
    DrzitelKarty(const DrzitelKarty&) = delete;
    DrzitelKarty& operator=(const DrzitelKarty&) = delete;
    bool Drzi() const { return drzi_; }
    int Pid() const { return pid_; }

private:
    int pid_ = -1;
    int konec_ = -1;  // written to (or closed) to let the other process end
    bool drzi_ = false;
};
#endif

}  // namespace testy
