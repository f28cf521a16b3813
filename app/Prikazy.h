// Headless commands of the program, for scripts and for machines without a display.
#pragma once

#include <iosfwd>

// `trivalo list [--json]`: runs the start-up walk and prints the overview. Returns
// the process exit status: 0 when the final status text is "Ok", 1 otherwise.
int PrikazList(bool json, std::ostream& out);
