#include "drivers/Identifikace.h"

#include "access/RodinyKaret.h"
#include "drivers/IdentitaKarty.h"
#include "drivers/U_GDV5830S.h"
#include "drivers/U_GDV5930S.h"
#include "drivers/U_LXR5120ST.h"
#include "drivers/U_LXR5260ST.h"
#include "drivers/U_MFX5380K.h"

namespace {

struct Rodina {
    bool (*identifikace)(TKarta&, std::string&);
    bool (*info)(TKarta&, std::string&);
};

// The operations of the family unit that drives a model; nullptr for a model no
// family unit drives.
const Rodina* RodinaKarty(uint32_t kodModelu) {
    static constexpr Rodina kLXR5120{U_LXR5120ST::IdentifikaceKarty, U_LXR5120ST::InfoKarty};
    static constexpr Rodina kLXR5260{U_LXR5260ST::IdentifikaceKarty, U_LXR5260ST::InfoKarty};
    static constexpr Rodina kMFX{U_MFX5380K::IdentifikaceKarty, U_MFX5380K::InfoKarty};
    static constexpr Rodina kGDV5830{U_GDV5830S::IdentifikaceKarty, U_GDV5830S::InfoKarty};
    static constexpr Rodina kGDV5930{U_GDV5930S::IdentifikaceKarty, U_GDV5930S::InfoKarty};
    const ModelKarty* model = NajdiModel(kodModelu);
    if (model == nullptr) return nullptr;
    switch (model->Rodina) {
        case RodinaKaret::MFX5380K: return &kMFX;
        case RodinaKaret::GDV5830S: return &kGDV5830;
        case RodinaKaret::GDV5930S: return &kGDV5930;
        case RodinaKaret::LXR5120ST: return &kLXR5120;
        case RodinaKaret::LXR5260ST: return &kLXR5260;
        case RodinaKaret::Zadna: break;
    }
    return nullptr;
}

bool Proved(TKarta& karta, std::string& zprava, bool (*Rodina::*operace)(TKarta&, std::string&)) {
    const Rodina* rodina = RodinaKarty(karta.KodModelu);
    if (rodina == nullptr) {
        zprava = kZpravaNepodporovana;
        return false;
    }
    if (karta.Otevrena == 0) {
        zprava = kZpravaKartaNeotevrena;
        return false;
    }
    return (rodina->*operace)(karta, zprava);
}

}  // namespace

bool IdentifikujKartu(TKarta& karta, std::string& zprava) { return Proved(karta, zprava, &Rodina::identifikace); }

bool NactiInfoKarty(TKarta& karta, std::string& zprava) { return Proved(karta, zprava, &Rodina::info); }
