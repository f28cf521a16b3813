// `trivalo log INDEX [--interval MS] [--duration S | --samples N] [--out FILE]
// [--format csv|jsonl] [--excel]`: records what the card's test tabs read, one row per
// sample, to stdout or to a new FILE (an existing one is never replaced). The rows
// reach the system as they are written. Ctrl+C or SIGTERM (on Windows the console's
// Ctrl+C, Ctrl+Break or close) ends the recording after a whole row: exit status 0.
// A card that stops answering or a row that cannot be written (a full disk) ends it
// with the reason and exit status 1; the rows written stay. The count of rows and of
// missed intervals goes to stderr at the end; on a terminal a progress line shows them
// while it runs.
#pragma once

#include <iosfwd>

struct VolbyPrikazu;

int PrikazZaznam(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);
