// What is wired to the lines of a simulated digital I/O card: per port, the signal an
// input port reads. Part of a card's configuration (key "ports", sim/README.md); the
// defaults make inputs move and put a cable between two ports.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

struct ZdrojPortu {
    enum class Druh {
        Konstanta,  // `hodnota` always
        Chodici,    // one bit walks bit 0 ... bit 7, one step per period
        Citac,      // an 8-bit binary count, one step per period
        Smycka,     // a cable from port `zPortu`: what that port drives when it is an
                    // output; otherwise nothing drives the lines (pull-ups decide)
    };
    Druh druh = Druh::Konstanta;
    uint8_t hodnota = 0;
    uint32_t periodaMs = 500;
    uint8_t zPortu = 0;
};

struct KonfiguraceGDV {
    std::array<ZdrojPortu, 6> porty{};

    // The default wiring of each model: walking bit, counter and constant inputs, and
    // a cable between two ports (GDV-5830S: ports 3 and 4; GDV-5930S: from output port
    // 0 to input port 1).
    static KonfiguraceGDV Vychozi(bool pevneSmery);
};

}  // namespace sim
