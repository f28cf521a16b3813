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
    // Options that belong to one command (--dir of `zone5 set` ...): name -> values in order.
    std::map<std::string, std::vector<std::string>> volby;
};

struct PopisPrikazu {
    std::vector<std::string> slova;      // the command's words: {"list"}
    std::vector<std::string> argumenty;  // names of its positional arguments for the help: {"INDEX"}
    bool json;                           // whether --json applies to it
    const char* popis;                   // one line of the help
    int (*spust)(const VolbyPrikazu& volby, std::ostream& out);  // returns the exit status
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
