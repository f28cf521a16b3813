// The card logic of the counter cards of the LXR-5120 and LXR-5260 families behind the
// BAR11 window: the interrupt circuits with the time-mark generator. The model knows
// no counter, digital input or output register; their accesses fall through to
// ModelKarty, which records them.
#pragma once

#include "sim/ModelKarty.h"
#include "sim/ObvodyPreruseni.h"

namespace sim {

inline constexpr uint32_t LXR_IRQ_CTRL_REG = 0x180;   // W
inline constexpr uint32_t LXR_IRQ_ACK_REG = 0x184;    // W
inline constexpr uint32_t LXR_TIMEMARK_REG = 0x3F0;   // W: period in ms; R: down-counter
inline constexpr uint32_t LXR_IRQ_SRC_REG = 0x18C;    // W

class ModelLXR : public ModelKarty {
public:
    explicit ModelLXR(KartaSim& karta);
    uint8_t Cti(uint32_t offset) override;
    void Zapis(uint32_t offset, uint8_t hodnota) override;

private:
    ObvodyPreruseni irq_;
};

}  // namespace sim
