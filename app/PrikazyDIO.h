// Headless commands of the digital I/O cards: the ports' directions and line states,
// and Zone5 (the power-up configuration in the bridge EEPROM) shown and written. Each
// runs the start-up walk, takes the card of the overview's row INDEX, opens it, runs
// the window's operation with the window's messages (progress and errors on stderr)
// and closes it. Exit status 0 on success, 1 when the operation fails, 2 for
// arguments it does not understand.
#pragma once

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

// `trivalo dio INDEX [--json]`: the opening read and one sampling, as the window's
// "Test - DIO" tab shows them.
int PrikazDio(const std::string& index, bool json, std::ostream& out);

// `trivalo zone5 show INDEX [--json]`.
int PrikazZone5Show(const std::string& index, bool json, std::ostream& out);

// `trivalo zone5 set INDEX [--dir 0xNN] [--pullup on|off] [--out P=0xNN ...]`: the
// values not given keep what Zone5 holds (read first). `volby`: option name -> values.
int PrikazZone5Set(const std::string& index, const std::map<std::string, std::vector<std::string>>& volby,
                   std::ostream& out);
