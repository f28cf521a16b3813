// BAR11 of the counter cards: the interrupt circuits (counters not modelled yet).
#include "sim/ModelLXR.h"

namespace sim {

ModelLXR::ModelLXR(KartaSim& karta)
    : ModelKarty(karta), irq_(karta, uint64_t{karta.Konfigurace().latencePreruseniUs} * 1000) {}

uint8_t ModelLXR::Cti(uint32_t offset) {
    switch (offset) {
    case LXR_TIMEMARK_REG:
        return irq_.CtiZnacku();
    default:
        return ModelKarty::Cti(offset);
    }
}

void ModelLXR::Zapis(uint32_t offset, uint8_t hodnota) {
    switch (offset) {
    case LXR_IRQ_CTRL_REG:
        irq_.ZapisRizeni(hodnota);
        return;
    case LXR_IRQ_ACK_REG:
        irq_.ZapisPotvrzeni(hodnota);
        return;
    case LXR_IRQ_SRC_REG:
        irq_.ZapisZdroj(hodnota);
        return;
    case LXR_TIMEMARK_REG:
        irq_.ZapisZnacku(hodnota);
        return;
    default:
        ModelKarty::Zapis(offset, hodnota);
        return;
    }
}

}  // namespace sim
