// Return codes of the simulated driver library. 0 is success; every failure has a
// code of its own so that the program's message ("návratový kód=0x...") tells which
// one it was. The values are listed in sim/README.md.
#pragma once

#include <cstdint>

namespace sim {

inline constexpr uint32_t KOD_OK = 0;
// The configuration (ZORVA_SIM_CONFIG or a state file) could not be used; the
// problem was printed to stderr once when the library loaded it.
inline constexpr uint32_t KOD_KONFIGURACE = 0xE9520001u;
// The card index is negative or not below the number of configured cards.
inline constexpr uint32_t KOD_NEPLATNA_KARTA = 0xE9520002u;
// The card is not open (BaseAdr, IRQ, EEPROM, Close of a closed card).
inline constexpr uint32_t KOD_KARTA_NEOTEVRENA = 0xE9520003u;
// A null out pointer or an open mode other than 1.
inline constexpr uint32_t KOD_NEPLATNY_PARAMETR = 0xE9520004u;
// EEPROM word address above 63.
inline constexpr uint32_t KOD_NEPLATNA_ADRESA = 0xE9520005u;
// OX952_IRQ_Wait ended without an interrupt.
inline constexpr uint32_t KOD_CASOVY_LIMIT = 0xE9520006u;
// An EEPROM word that the configuration marks as failing (unless it names its own code).
inline constexpr uint32_t KOD_EEPROM = 0xE9520007u;
// A written EEPROM word could not be saved to the state directory; the word keeps its
// old value.
inline constexpr uint32_t KOD_ULOZENI = 0xE9520008u;
// An EEPROM word could not be read because the card's state file, replaced by another
// process since, cannot be used (what is wrong with it goes to stderr).
inline constexpr uint32_t KOD_CTENI_STAVU = 0xE9520009u;

}  // namespace sim
