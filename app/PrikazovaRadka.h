// The program's command line: `trivalo [options] [command [arguments]] [options]`.
//
// Options may stand before or after the command. Without a command the program opens
// the overview window; Qt's own options for that window (-platform offscreen,
// -style fusion, ...) are recognised and handed to Qt. A command is one or more words
// followed by its positional arguments, looked up in the table of commands, so a
// command such as `firmware backup INDEX FILE` is one more row of the table.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

// What a command gets from the command line besides its name.
struct VolbyPrikazu {
    bool json = false;
    std::vector<std::string> argumenty;  // its positional arguments, in order
    // Its own options that were given, by name without dashes, with their values in
    // order (a switch has one empty value; only a repeatable option has more than one).
    std::map<std::string, std::vector<std::string>> volby;

    bool Ma(const std::string& jmeno) const { return volby.count(jmeno) != 0; }
    // The (first) value of an option that was given; "" otherwise.
    std::string Hodnota(const std::string& jmeno) const {
        const auto it = volby.find(jmeno);
        return it == volby.end() || it->second.empty() ? std::string() : it->second.front();
    }
};

// An option that belongs to one or more commands: `--backup DIR`, `--restore-on-failure`.
struct VolbaPrikazu {
    const char* jmeno;    // without dashes
    const char* hodnota;  // name of its value for the help; nullptr for a switch
    const char* popis;    // one line of the help
    bool opakovana;       // may be given more than once (--out P=0xNN ...)
};

struct PopisPrikazu {
    std::vector<std::string> slova;      // the command's words: {"list"}
    std::vector<std::string> argumenty;  // names of its positional arguments for the help: {"INDEX"}
    bool json;                           // whether --json applies to it
    std::vector<VolbaPrikazu> volby;     // its own options
    const char* popis;                   // one line of the help
    // Runs it: the result to `out`, progress and notices to `err`; returns the exit status.
    int (*spust)(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);
};

// Every headless command of the program.
const std::vector<PopisPrikazu>& TabulkaPrikazu();

struct RozborRadky {
    enum class Akce { Okno, Prikaz, Napoveda, Verze, Chyba };
    Akce akce = Akce::Chyba;
    const PopisPrikazu* prikaz = nullptr;  // Akce::Prikaz
    VolbyPrikazu volby;
    bool knihovnaZadana = false;
    std::string knihovna;  // --knihovna, never empty when given
    bool bezHistorie = false;  // --no-history: the card history is off for this run
    // Qt's own options as Qt reads them, one word each ("-platform", "offscreen"),
    // without the program's name.
    std::vector<std::string> argumentyQt;
    // A Qt option names the window system (-platform, -display).
    bool platformaZadana = false;
    std::string chyba;  // Akce::Chyba: what is wrong, one line
};

// Parses the arguments after the program's name.
RozborRadky RozeberPrikazovouRadku(const std::vector<std::string>& argumenty);

// The usage text that --help prints and a command line error follows.
std::string TextNapovedy();

// What --version prints.
std::string TextVerzeProgramu();
