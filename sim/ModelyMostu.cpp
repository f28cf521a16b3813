// The bridge's BAR05 placeholder (recording) and BAR13 (plain memory), and the
// factories that choose each window's model.
#include "sim/ModelyMostu.h"

#include "sim/Katalog.h"
#include "sim/ModelGDV.h"
#include "sim/ModelKarty.h"
#include "sim/ModelLXR.h"
#include "sim/ModelMFX.h"

namespace sim {

ModelZaznamovy::ModelZaznamovy(KartaSim& karta, Okno okno, uint32_t delka)
    : karta_(karta), okno_(okno), registry_(delka, 0) {}

uint8_t ModelZaznamovy::Cti(uint32_t offset) {
    const uint8_t v = registry_[offset];
    Zaznamenej({false, offset, v});
    karta_.ZaznamenejNeznamy(okno_, offset, false);
    return v;
}

void ModelZaznamovy::Zapis(uint32_t offset, uint8_t hodnota) {
    registry_[offset] = hodnota;
    Zaznamenej({true, offset, hodnota});
    karta_.ZaznamenejNeznamy(okno_, offset, true);
}

void ModelZaznamovy::Zaznamenej(ZaznamPristupu z) {
    if (zaznam_.size() < MAX_ZAZNAMU) zaznam_.push_back(z);
    else ++zahozeno_;
}

// The window models of a new card. Replacing a placeholder by a real model is a change
// of one line here.
std::unique_ptr<ModelOkna> VytvorModelBAR05(KartaSim& karta) {
    return std::make_unique<ModelZaznamovy>(karta, Okno::BAR05, DELKA_BAR05);
}

// The card logic of the card's family; a model without a family has the identity bytes
// and the recorded register file only.
std::unique_ptr<ModelOkna> VytvorModelBAR11(KartaSim& karta) {
    const ModelKatalogu* m = NajdiModel(karta.Konfigurace().model);
    switch (m != nullptr ? m->rodina : Rodina::Jina) {
    case Rodina::MFX5380K: return std::make_unique<ModelMFX>(karta);
    case Rodina::GDV5830S:
    case Rodina::GDV5930S: return std::make_unique<ModelGDV>(karta);
    case Rodina::LXR5120:
    case Rodina::LXR5260: return std::make_unique<ModelLXR>(karta);
    case Rodina::Jina: break;
    }
    return std::make_unique<ModelKarty>(karta);
}

std::unique_ptr<ModelOkna> VytvorModelBAR13(KartaSim& /*karta*/) { return std::make_unique<ModelPametovy>(DELKA_BAR13); }

}  // namespace sim
