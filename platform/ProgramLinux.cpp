// The program's surroundings on Linux: arguments and environment are bytes already.
#include "platform/Program.h"

#include <unistd.h>

#include <cstdlib>

namespace platform {

ProstrediProgramu::ProstrediProgramu(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) argumenty_.emplace_back(argv[i]);
}

ProstrediProgramu::~ProstrediProgramu() = default;

bool ChybovyVystupJeTerminal() { return ::isatty(STDERR_FILENO) != 0; }

void StandardniVystupBinarne() {}

std::optional<std::string> PromennaProstredi(const char* jmeno) {
    const char* v = std::getenv(jmeno);
    if (v == nullptr) return std::nullopt;
    return std::string(v);
}

}  // namespace platform
