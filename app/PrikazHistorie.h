// `trivalo history [SERIAL | --card INDEX] [--since DATE] [--kind KIND] [--json]`: a
// card's events from the history, newest first, one line each (--json: the events as
// records); without a card, every card's. `trivalo history --cards`: one line per card
// ever recorded with its last firmware, its last test result and when.
#pragma once

#include <iosfwd>

struct VolbyPrikazu;

int PrikazHistorie(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);
