// BAR11 of the digital I/O cards: the interrupt circuits; the identity bytes and every
// other offset are ModelKarty's.
#include "sim/ModelGDV.h"

namespace sim {

ModelGDV::ModelGDV(KartaSim& karta)
    : ModelKarty(karta),
      irq_(karta, {GDV_IRQ_CTRL_REG, GDV_IRQ_ACK_REG, GDV_IRQ_SRC_REG, GDV_TIMEMARK_REG},
           uint64_t{karta.Konfigurace().latencePreruseniUs} * 1000) {}

uint8_t ModelGDV::Cti(uint32_t offset) {
    uint8_t hodnota = 0;
    if (irq_.Cti(offset, hodnota)) return hodnota;
    return ModelKarty::Cti(offset);
}

void ModelGDV::Zapis(uint32_t offset, uint8_t hodnota) {
    if (irq_.Zapis(offset, hodnota)) return;
    ModelKarty::Zapis(offset, hodnota);
}

}  // namespace sim
