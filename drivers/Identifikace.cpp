/*
 * Finds the family record by the card's model code and runs its identification or info operation
 * through one shared set of checks.
 */
#include "drivers/Identifikace.h"

#include "drivers/IdentitaKarty.h"
#include "drivers/Rodiny.h"

namespace {

bool Proved(TKarta& karta, std::string& zprava, bool (*PopisRodiny::*operace)(TKarta&, std::string&)) {
    const PopisRodiny* rodina = RodinaKarty(karta.KodModelu);
    if (rodina == nullptr) {
        zprava = kZpravaNepodporovana;
        return false;
    }
    // Tested after the family lookup, so an unsupported model is reported as such even when its
    // connection is closed.
    if (karta.Otevrena == 0) {
        zprava = kZpravaKartaNeotevrena;
        return false;
    }
    return (rodina->*operace)(karta, zprava);
}

}  // namespace

bool IdentifikujKartu(TKarta& karta, std::string& zprava) {
    return Proved(karta, zprava, &PopisRodiny::IdentifikaceKarty);
}

bool NactiInfoKarty(TKarta& karta, std::string& zprava) { return Proved(karta, zprava, &PopisRodiny::InfoKarty); }
