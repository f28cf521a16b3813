// Headless commands of the program, for scripts and for machines without a display.
// Every row of the command table (app/PrikazovaRadka) runs one of these with the same
// signature: the command line's values, `out` for results, `err` for progress, the
// operations' status texts and errors. Each returns the process exit status: 0 only on
// success, 1 when the operation or the card failed, 2 for arguments it does not
// understand.
#pragma once

#include <iosfwd>

struct VolbyPrikazu;

// `trivalo list [--json]`: runs the start-up walk and prints the overview. Returns
// the process exit status: 0 when the final status text is "Ok", 1 otherwise.
int PrikazList(bool json, std::ostream& out);
int PrikazList(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);

// The card commands. INDEX is the card's row in the overview, found by the same walk
// as `list`; the card is opened for the command and closed at its end whatever happens.

// `info INDEX [--json]`: the card identified again and its Info read, the Info tab's rows
// as "caption: value" (the identity texts without their padding); a step's failure on
// stderr and status 1, the rows printed all the same.
int PrikazInfo(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);

// `firmware backup INDEX FILE`: the FPGA image into FILE (which must not exist yet).
int PrikazZalohaFirmware(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);
// `firmware write INDEX FILE [--backup DIR] [--restore-on-failure]`: the window's update
// sequence: check the file, back up into DIR, write, reboot the FPGA, wait, identify
// the card again and print its new identity.
int PrikazZapisFirmware(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);
// `reboot INDEX`: the card's restart: FPGA reboot, identification, and on a
// multifunction card the outputs it came up with.
int PrikazReboot(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);
// `config show INDEX [--json]`: the power-up state in the configuration block.
int PrikazKonfiguraceCti(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);
// `config set INDEX [--dout 0xNN] [--aout0 V,V,V] [--aout1 V,V,V]`: changes the given
// fields of the configuration block; every other byte keeps what the block holds.
int PrikazKonfiguraceZapis(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err);
