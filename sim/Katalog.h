// The card models the simulator can stand in for: the PCI device IDs the bridge of
// each model reports, their names, the family whose register model serves them and
// what each card carries.
#pragma once

#include <cstdint>

namespace sim {

enum class Rodina {
    MFX5380K,   // multifunction cards (MFX-5380KN/KP/KR)
    GDV5830S,   // digital I/O card with 48 lines
    GDV5930S,   // digital I/O card, port 0 fixed as output
    LXR5120,    // counter cards with three 24-bit counters
    LXR5260,    // counter cards with 24 counters of 32 bits
    Jina,       // a model of the catalogue without a family model
};

struct ModelKatalogu {
    uint32_t kod;
    const char* nazev;
    Rodina rodina;
    bool mikropocitac;       // a microcontroller behind the bridge UART, with the FPGA it boots
    bool analogoveVystupy;   // AOUT0 and AOUT1 with their range jumpers
};

// The catalogue entry of a PCI device ID, or nullptr for an unknown one.
const ModelKatalogu* NajdiModel(uint32_t kod);

}  // namespace sim
