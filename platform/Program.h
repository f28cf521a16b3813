// What the program's entry takes from the system and sets up for its run: the
// arguments as UTF-8, a console that shows UTF-8, the 1 ms timer resolution, and the
// environment read as UTF-8.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Cas.h"

namespace platform {

class ProstrediProgramu {
public:
    // argc/argv as main got them. On Linux the arguments are argv's bytes; on Windows
    // they are read again from the wide command line, since argv holds them in the ANSI
    // code page ("žluťoučký.rbf" arrives as "lutouck.rbf" or "?lu?ou?k?.rbf").
    ProstrediProgramu(int argc, char** argv);
    ~ProstrediProgramu();
    ProstrediProgramu(const ProstrediProgramu&) = delete;
    ProstrediProgramu& operator=(const ProstrediProgramu&) = delete;

    // The arguments after the program's name, UTF-8.
    const std::vector<std::string>& Argumenty() const { return argumenty_; }

private:
    std::vector<std::string> argumenty_;
    PresneCasovani casovani_;
#ifdef _WIN32
    unsigned puvodniStrankaKonzole_ = 0;  // the console's output code page before
#endif
};

// Whether the program's stderr is a terminal (a console window), where a progress line
// can be rewritten in place.
bool ChybovyVystupJeTerminal();

// Makes stdout take bytes as they are. Windows otherwise turns every "\n" written
// there into "\r\n", and a CSV row's own "\r\n" into "\r\r\n"; Linux has no
// such mode.
void StandardniVystupBinarne();

// An environment variable's value as UTF-8; nothing when it is not set.
std::optional<std::string> PromennaProstredi(const char* jmeno);

}  // namespace platform
