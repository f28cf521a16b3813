// Identification and Info of any configurable card, dispatched by its model code to
// its family's record (drivers/Rodiny). (They belong to the card access layer by purpose, but live here
// because that layer sits below the family units.)
//
// Both refuse a card whose connection is not open with "Karta není otevřena" without
// touching the record or its windows: identification and info read through the
// windows that opening the card maps.
#pragma once

#include <string>

#include "access/U_KxType.h"

inline constexpr const char* kZpravaNepodporovana = "Nepodporovaná karta";

bool IdentifikujKartu(TKarta& karta, std::string& zprava);
bool NactiInfoKarty(TKarta& karta, std::string& zprava);
