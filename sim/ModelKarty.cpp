// BAR11: the identity bytes every family shares and a recorded plain register file.
#include "sim/ModelKarty.h"

namespace sim {

ModelKarty::ModelKarty(KartaSim& karta) : karta_(karta) {}

uint8_t ModelKarty::Cti(uint32_t offset) {
    switch (offset) {
    case KARTA_ID_REG:
        return karta_.Konfigurace().cardId;
    case KARTA_LOGIKA_TYP_REG:
        return karta_.Konfigurace().logikaTyp;
    case KARTA_LOGIKA_VERZE_REG:
        return karta_.Konfigurace().logikaVerze;
    default:
        karta_.Nezname(Okno::BAR11).Zaznamenej(offset, false);
        return registry_[offset % DELKA_BAR11];
    }
}

void ModelKarty::Zapis(uint32_t offset, uint8_t hodnota) {
    switch (offset) {
    case KARTA_ID_REG:
    case KARTA_LOGIKA_TYP_REG:
    case KARTA_LOGIKA_VERZE_REG:
        // Read-only: the switch and the logic device's own bytes do not change. The
        // write is recorded because no program has a reason to make it.
        karta_.Nezname(Okno::BAR11).Zaznamenej(offset, true, hodnota);
        return;
    default:
        karta_.Nezname(Okno::BAR11).Zaznamenej(offset, true, hodnota);
        registry_[offset % DELKA_BAR11] = hodnota;
        return;
    }
}

}  // namespace sim
