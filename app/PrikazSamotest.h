// `trivalo selftest INDEX... | --all [--report DIR] [--json] [--plug FILE]`: the card
// test of each card named (or of every card in the overview), one line per check on
// stdout, and with --report DIR its JSON and HTML report per card.
#pragma once

#include <iosfwd>

struct VolbyPrikazu;

int PrikazSamotest(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);
