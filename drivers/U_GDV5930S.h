// Family unit U_GDV5930S: digital I/O card GDV-5930S.
#pragma once

#include <string>

#include "access/U_KxType.h"

namespace U_GDV5930S {

// Fills the card's identity texts. "Ok" and true on success.
bool IdentifikaceKarty(TKarta& karta, std::string& zprava);
// Reads the Card ID and the logic device's type and version.
bool InfoKarty(TKarta& karta, std::string& zprava);

}  // namespace U_GDV5930S
