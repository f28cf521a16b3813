// The card logic of the digital I/O cards GDV-5830S and GDV-5930S behind the BAR11
// window: the interrupt circuits with the time-mark generator. The model knows no
// port, direction or pull-up register; their accesses fall through to ModelKarty,
// which records them.
#pragma once

#include "sim/ModelKarty.h"
#include "sim/ObvodyPreruseni.h"

namespace sim {

inline constexpr uint32_t GDV_IRQ_CTRL_REG = 0x200;   // W
inline constexpr uint32_t GDV_IRQ_ACK_REG = 0x204;    // W
inline constexpr uint32_t GDV_TIMEMARK_REG = 0x208;   // W: period in ms; R: down-counter
inline constexpr uint32_t GDV_IRQ_SRC_REG = 0x20C;    // W

class ModelGDV : public ModelKarty {
public:
    explicit ModelGDV(KartaSim& karta);
    uint8_t Cti(uint32_t offset) override;
    void Zapis(uint32_t offset, uint8_t hodnota) override;

private:
    ObvodyPreruseni irq_;
};

}  // namespace sim
