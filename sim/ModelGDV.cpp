// BAR11 of the digital I/O cards: the interrupt circuits (ports not modelled yet).
#include "sim/ModelGDV.h"

namespace sim {

ModelGDV::ModelGDV(KartaSim& karta)
    : ModelKarty(karta), irq_(karta, uint64_t{karta.Konfigurace().latencePreruseniUs} * 1000) {}

uint8_t ModelGDV::Cti(uint32_t offset) {
    switch (offset) {
    case GDV_TIMEMARK_REG:
        return irq_.CtiZnacku();
    default:
        return ModelKarty::Cti(offset);
    }
}

void ModelGDV::Zapis(uint32_t offset, uint8_t hodnota) {
    switch (offset) {
    case GDV_IRQ_CTRL_REG:
        irq_.ZapisRizeni(hodnota);
        return;
    case GDV_IRQ_ACK_REG:
        irq_.ZapisPotvrzeni(hodnota);
        return;
    case GDV_IRQ_SRC_REG:
        irq_.ZapisZdroj(hodnota);
        return;
    case GDV_TIMEMARK_REG:
        irq_.ZapisZnacku(hodnota);
        return;
    default:
        ModelKarty::Zapis(offset, hodnota);
        return;
    }
}

}  // namespace sim
