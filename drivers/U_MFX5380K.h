// Family unit U_MFX5380K: multifunction cards MFX-5380KN, MFX-5380KR and MFX-5380KP.
#pragma once

#include <string>

#include "access/U_KxType.h"

namespace U_MFX5380K {

// Fills the card's identity texts. "Ok" and true on success.
bool IdentifikaceKarty(TKarta& karta, std::string& zprava);
// Reads the Card ID and the logic device's type and version.
bool InfoKarty(TKarta& karta, std::string& zprava);

}  // namespace U_MFX5380K
