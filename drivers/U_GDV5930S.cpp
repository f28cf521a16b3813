#include "drivers/U_GDV5930S.h"

#include "drivers/IdentitaKarty.h"

namespace U_GDV5930S {
namespace {
// The model name padded with blanks to the 16 characters of a type designation.
constexpr const char* kTypoveOznaceni = "GDV-5930S       ";
}  // namespace

bool IdentifikaceKarty(TKarta& karta, std::string& zprava) {
    return IdentifikaceKartyDIO(karta, kTypoveOznaceni, zprava);
}

bool InfoKarty(TKarta& karta, std::string& zprava) { return InfoKartyCardIDRegistr(karta, zprava); }

}  // namespace U_GDV5930S
