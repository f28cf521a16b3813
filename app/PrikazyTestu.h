// Headless commands of the test tabs: the analog inputs scanned once, the digital
// inputs, the digital outputs set and read back, the analog outputs, the counters, and
// the interrupt measurement (the digital I/O ports are `ports` in app/PrikazyDIO.h).
// Each takes the card of the overview's row INDEX with its lock, runs the operation
// (operations/OperaceTestu.h) and closes the card; what the command set stays set on
// the card. They have the signature of every command (app/Prikazy.h). Exit status 0 on
// success, 1 when the card or the operation fails or the card's family lacks the
// function, 2 for arguments not understood and for values outside their ranges
// ("Chyba zadaných hodnot – ..."), which change nothing.
#pragma once

#include <iosfwd>

struct VolbyPrikazu;

// `trivalo ain INDEX [--gain G[,G...]] [--json]`
int PrikazAin(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);
// `trivalo din INDEX [--json]`
int PrikazDin(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);
// `trivalo dout INDEX VALUE [--rtdout 0xNN] [--json]`
int PrikazDout(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);
// `trivalo aout INDEX [--aout0 V] [--aout1 V] [--json]`
int PrikazAout(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);
// `trivalo counters INDEX [start|stop|clear|read ...] [--mode C=M ...] ... [--json]`
int PrikazCitace(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);
// `trivalo irq INDEX [--ms N] [--json]`
int PrikazIrq(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);
