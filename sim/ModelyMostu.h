// Window models of the bridge: the UART window (BAR05) with the card's microcontroller
// behind it, and plain memory for the unused BAR13; and the factory of each window's
// model.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/KartaSim.h"
#include "sim/ModelOkna.h"

namespace sim {

class Mikropocitac;

// Plain memory: reads return what was written (0 at power-up). Nothing is decoded.
class ModelPametovy : public ModelOkna {
public:
    explicit ModelPametovy(uint32_t delka) : bajty_(delka, 0) {}
    uint8_t Cti(uint32_t offset) override { return bajty_[offset]; }
    void Zapis(uint32_t offset, uint8_t hodnota) override { bajty_[offset] = hodnota; }

private:
    std::vector<uint8_t> bajty_;
};

// The microcontroller at the far end of a card's UART, for tests that look at what
// reached it (nullptr when the window is not a card UART or the card has none). Call it
// under the card's lock: KartaSim::SModelem(Okno::BAR05, ...).
const Mikropocitac* MikropocitacUartu(ModelOkna& bar05);
// The same for the card itself, which carries its FPGA's state over (a PC that stays on).
Mikropocitac* MikropocitacKarty(ModelOkna& bar05);

}  // namespace sim
