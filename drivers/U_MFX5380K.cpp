#include "drivers/U_MFX5380K.h"

#include "drivers/IdentitaKarty.h"

namespace U_MFX5380K {

bool IdentifikaceKarty(TKarta& karta, std::string& zprava) { return IdentifikaceKartyMCU(karta, zprava); }

bool InfoKarty(TKarta& karta, std::string& zprava) { return InfoKartyCardIDRegistr(karta, zprava); }

}  // namespace U_MFX5380K
