#include "drivers/Identifikace.h"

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

// The family of a model code; nullptr for a code outside the five families.
const Rodina* RodinaKarty(uint32_t kodModelu) {
    static constexpr Rodina kLXR5120{U_LXR5120ST::IdentifikaceKarty, U_LXR5120ST::InfoKarty};
    static constexpr Rodina kLXR5260{U_LXR5260ST::IdentifikaceKarty, U_LXR5260ST::InfoKarty};
    static constexpr Rodina kMFX{U_MFX5380K::IdentifikaceKarty, U_MFX5380K::InfoKarty};
    static constexpr Rodina kGDV5830{U_GDV5830S::IdentifikaceKarty, U_GDV5830S::InfoKarty};
    static constexpr Rodina kGDV5930{U_GDV5930S::IdentifikaceKarty, U_GDV5930S::InfoKarty};
    if (kodModelu >= 528 && kodModelu <= 531) return &kLXR5120;
    if (kodModelu >= 532 && kodModelu <= 535) return &kLXR5260;
    if (kodModelu >= 576 && kodModelu <= 581) return &kMFX;
    if (kodModelu == 770) return &kGDV5830;
    if (kodModelu == 772) return &kGDV5930;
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
