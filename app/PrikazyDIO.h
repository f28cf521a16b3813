// Headless commands of the digital I/O cards: the ports' directions and line states,
// and Zone5 (the power-up configuration in the bridge EEPROM) shown and written. Each
// runs the start-up walk, takes the card of the overview's row INDEX, opens it, runs
// the window's operation with the window's messages (progress and errors on `err`)
// and closes it. They have the signature of every command (app/Prikazy.h). Exit status
// 0 on success, 1 when the operation fails, 2 for arguments it does not understand.
#pragma once

#include <iosfwd>

struct VolbyPrikazu;

// `trivalo dio INDEX [--json]`: the opening read and one sampling, as the window's
// "Test - DIO" tab shows them.
int PrikazDio(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);

// `trivalo ports INDEX [--dir 0xNN] [--out P=0xNN ...] [--json]`: the opening read, the
// output values and the directions given (the model's rule applied), one sampling. What
// it sets stays set.
int PrikazPorty(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);

// `trivalo zone5 show INDEX [--json]`.
int PrikazZone5Show(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);

// `trivalo zone5 set INDEX [--dir 0xNN] [--pullup on|off] [--out P=0xNN ...]`: the
// values not given keep what Zone5 holds (read first).
int PrikazZone5Set(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);
