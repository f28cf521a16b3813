// Family unit U_GDV5930S: digital I/O card GDV-5930S, an entry over the shared digital
// I/O unit with this model's record.
#pragma once

#include <string>

#include "access/U_KxType.h"
#include "drivers/U_GDV.h"

struct PopisZaznamu;

namespace U_GDV5930S {

inline constexpr const U_GDV::ModelDIO& kModel = U_GDV::kGDV5930S;

using ::TThreadIRQ;

inline bool IdentifikaceKarty(TKarta& karta, std::string& zprava) {
    return U_GDV::IdentifikaceKarty(kModel, karta, zprava);
}
inline U_GDV::TStavDIO VychoziStav() { return U_GDV::VychoziStav(kModel); }
inline bool InfoKarty(TKarta& karta, std::string& zprava) { return U_GDV::InfoKarty(karta, zprava); }

using U_GDV::SpustIRQ;
using U_GDV::ZastavIRQ;
using U_GDV::ZmerIRQ;

// The recording (defined in U_GDV.cpp with the shared sampling).
extern const PopisZaznamu kZaznam;

}  // namespace U_GDV5930S
