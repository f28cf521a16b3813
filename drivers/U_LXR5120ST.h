// Family unit U_LXR5120ST: counter cards LXR-5120S and LXR-5120T.
#pragma once

#include <string>

#include "access/U_KxType.h"

namespace U_LXR5120ST {

// Fills the card's identity texts. "Ok" and true on success.
bool IdentifikaceKarty(TKarta& karta, std::string& zprava);
// Reads the Card ID and the logic device's type and version.
bool InfoKarty(TKarta& karta, std::string& zprava);

}  // namespace U_LXR5120ST
