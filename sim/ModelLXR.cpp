// BAR11 of the counter cards: the interrupt circuits; the identity bytes and every
// other offset are ModelKarty's.
#include "sim/ModelLXR.h"

namespace sim {

ModelLXR::ModelLXR(KartaSim& karta)
    : ModelKarty(karta),
      irq_(karta, {LXR_IRQ_CTRL_REG, LXR_IRQ_ACK_REG, LXR_IRQ_SRC_REG, LXR_TIMEMARK_REG},
           uint64_t{karta.Konfigurace().latencePreruseniUs} * 1000) {}

uint8_t ModelLXR::Cti(uint32_t offset) {
    uint8_t hodnota = 0;
    if (irq_.Cti(offset, hodnota)) return hodnota;
    return ModelKarty::Cti(offset);
}

void ModelLXR::Zapis(uint32_t offset, uint8_t hodnota) {
    if (irq_.Zapis(offset, hodnota)) return;
    ModelKarty::Zapis(offset, hodnota);
}

}  // namespace sim
