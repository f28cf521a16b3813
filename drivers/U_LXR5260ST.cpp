#include "drivers/U_LXR5260ST.h"

#include "drivers/IdentitaKarty.h"

namespace U_LXR5260ST {

bool IdentifikaceKarty(TKarta& karta, std::string& zprava) { return IdentifikaceKartyMCU(karta, zprava); }

bool InfoKarty(TKarta& karta, std::string& zprava) { return InfoKartyCardIDText(karta, zprava); }

}  // namespace U_LXR5260ST
