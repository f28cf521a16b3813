// What is wired to a simulated counter card (LXR-5120 and LXR-5260 families): the
// pattern at its eight digital inputs and the encoder, pulse source, gate and index at
// each counter. Part of a card's configuration (keys in sim/README.md); the defaults
// make every counter count and every input move.
#pragma once

#include <cstddef>
#include <vector>

#include "sim/Katalog.h"
#include "sim/KonfiguraceMFX.h"

namespace sim {

struct KonfiguraceLXR {
    VzorDIN din;                      // DIN0-DIN7: the low eight bits of the pattern
    std::vector<ZdrojCitace> citace;  // one per counter: 3 (LXR-5120) or 24 (LXR-5260)

    // The default wiring of a counter card of the family; no counters for a family
    // without counter card logic.
    static KonfiguraceLXR Vychozi(const RodinaSim& rodina);
};

// Counters of the family's counter card logic, 0 for a family without it (the
// multifunction card's counters are its own inputs).
size_t PocetCitacuLXR(const RodinaSim& rodina);

}  // namespace sim
