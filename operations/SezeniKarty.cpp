/*
 * Opens and closes the card, with zavirano_ telling the destructor whether a close is still due.
 */
#include "operations/SezeniKarty.h"

#include "access/U_Kx.h"

SezeniKarty::~SezeniKarty() {
    if (zavirano_) return;
    std::string zprava;
    Zavri(zprava);
}

bool SezeniKarty::Otevri(std::string& zprava) {
    // Cleared even if opening then fails, so the destructor still checks Otevrena.
    zavirano_ = false;
    return OtevriKartu(karta_, zprava);
}

bool SezeniKarty::Zavri(std::string& zprava) {
    zavirano_ = true;
    if (karta_.Otevrena == 0) return true;
    return ZavriKartu(karta_, zprava);
}
