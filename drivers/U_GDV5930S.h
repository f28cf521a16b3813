// Family unit U_GDV5930S: digital I/O card GDV-5930S, an entry over the shared digital
// I/O unit with this model's record.
#pragma once

#include <string>

#include "access/U_KxType.h"
#include "drivers/U_GDV.h"

namespace U_GDV5930S {

inline constexpr const U_GDV::ModelDIO& kModel = U_GDV::kGDV5930S;

using ::TThreadIRQ;

inline bool IdentifikaceKarty(TKarta& karta, std::string& zprava) {
    return U_GDV::IdentifikaceKarty(kModel, karta, zprava);
}
inline U_GDV::TStavDIO VychoziStav() { return U_GDV::VychoziStav(kModel); }
inline bool InfoKarty(TKarta& karta, std::string& zprava) { return U_GDV::InfoKarty(karta, zprava); }

// The family keeps no test state the interrupt set-up needs; `stav` is not used.
inline bool SpustIRQ(TKarta& karta, const void* /*stav*/, std::string& zprava) {
    return U_GDV::SpustIRQ(karta, zprava);
}
inline bool ZastavIRQ(TKarta& karta, std::string& zprava) { return U_GDV::ZastavIRQ(karta, zprava); }

}  // namespace U_GDV5930S
