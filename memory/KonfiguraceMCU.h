// The configuration block in the microcontroller's memory of the multifunction cards:
// the power-up state of the digital outputs and, on the MFX-5380KP, of the analog
// outputs. Reading and writing a block, and the fields of the block the program uses.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "access/U_KxType.h"
#include "drivers/U_MFX5380K.h"

using BlokKonfigurace = std::array<uint8_t, 256>;

// Block number of the configuration block and the offsets of its fields. Every other
// byte is kept as read: a write reads the block first and changes only these.
inline constexpr uint16_t MFX_CFG_BLOCK = U_MFX5380K::kCisloKonfiguracnihoBloku;
// AOUT power-up code of output 0..1 for range 0..2 (0÷5V, ±5V, 0÷10V), 16 bits, low byte first.
constexpr size_t MFX_CFG_AOUT_OFFSET(int vystup, int rozsah) {
    return 128 + 8 * static_cast<size_t>(vystup) + 2 * static_cast<size_t>(rozsah);
}
inline constexpr size_t MFX_CFG_DOUT_OFFSET = 144;  // bit n: DOUTn set at power-up

// The fields of a configuration block as numbers.
struct PocatecniStav {
    uint8_t DOUT = 0;
    std::array<std::array<uint16_t, 3>, 2> AOUT{};  // [output][range]
};

PocatecniStav CtiPocatecniStav(const BlokKonfigurace& blok);
// Puts the DOUT byte, and the six AOUT codes when `sAOUT`, into the block read before.
void VlozPocatecniStav(BlokKonfigurace& blok, const PocatecniStav& stav, bool sAOUT);

// Reads block `cislo`. "Ok", or "Chyba čtení EEPROM" when no valid reply came.
bool CtiKonfiguraci(TKarta& karta, uint16_t cislo, BlokKonfigurace& blok, std::string& zprava);
// Writes block `cislo`. "Ok"; "Chyba verifikace EEPROM" when the block was not accepted;
// "Chyba zápisu EEPROM" when no valid reply came.
bool ZapisKonfiguraci(TKarta& karta, uint16_t cislo, const BlokKonfigurace& blok, std::string& zprava);
