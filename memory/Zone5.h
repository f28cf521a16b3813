// Zone5 of the bridge's serial EEPROM on the digital I/O cards: the card's power-up
// configuration (port directions, power-up output values, pull-ups) as a list of
// tagged two-word entries after the bridge's own zones. Finding the zone, reading the
// entries into the window's state record and writing the 17-word image. They run
// synchronously and never let the user interface process its messages.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "access/U_KxType.h"
#include "drivers/U_GDV.h"
#include "platform/Pumpa.h"

// The EEPROM as word addresses 0..63; no access is ever made at 64 or beyond.
inline constexpr uint32_t EEPROM_POCET_SLOV = 64;
// Header word: bits 15-8 mark a valid image, the low bits say which zones are present.
inline constexpr uint16_t EEPROM_HLAVICKA_MASKA = 0xFF00;
inline constexpr uint16_t EEPROM_HLAVICKA = 0x9600;
inline constexpr uint16_t EEPROM_ZONA_BIT4 = 0x0010;  // one chain
inline constexpr uint16_t EEPROM_ZONA_BIT3 = 0x0008;  // one chain
inline constexpr uint16_t EEPROM_ZONA_BIT2 = 0x0004;  // two chains
inline constexpr uint16_t EEPROM_ZONA_BIT1 = 0x0002;  // one chain
inline constexpr uint16_t EEPROM_ZONA5 = 0x0001;      // Zone5 present
inline constexpr uint16_t EEPROM_RETEZ_DALSI = 0x8000;  // a chain word with another after it

// Zone5 entries: key word 0x89 << 8 | tag, value word (0x80 << 8 unless last) | value.
inline constexpr uint16_t ZONE5_KLIC = 0x8900;
inline constexpr uint16_t ZONE5_DALSI = 0x8000;
inline constexpr uint16_t ZONE5_KONEC = 0x0000;
inline constexpr uint8_t ZONE5_TAG_PORT_MAX = 0x05;  // tags 0..5: power-up output of port 0..5
inline constexpr uint8_t ZONE5_TAG_SMER = 0x20;
inline constexpr uint8_t ZONE5_TAG_PULLUP = 0x21;
inline constexpr uint32_t ZONE5_DELKA_OBRAZU = 17;
// The highest start address at which the whole image still ends at word 63.
inline constexpr uint32_t ZONE5_NEJVYSSI_START = EEPROM_POCET_SLOV - ZONE5_DELKA_OBRAZU;

using ObrazZone5 = std::array<uint16_t, ZONE5_DELKA_OBRAZU>;

// The 17 words written for these values (outputs of ports 0-5, direction, pull-up byte).
ObrazZone5 SestavObrazZone5(const std::array<uint8_t, 6>& vystupy, uint8_t smer, uint8_t pullUp);

// Finds where Zone5's entries begin and stores it in AdresaZone5. On failure the
// message says why; on success it is empty.
bool NajdiZone5(TKarta& karta, std::string& zprava);

// Reads Zone5 into PocatecniDOUT, Smer (model's direction rule applied) and PullUp of
// `stav`. True when the list was read to its end word; every text goes to `panel0`.
bool CtiZone5(TKarta& karta, const U_GDV::ModelDIO& model, U_GDV::TStavDIO& stav, const platform::Panel0& panel0);

// Writes the image so that an interruption at any word leaves Zone5 reading as before,
// as the defaults (an empty list), or failing with a message, never as a mix of old
// and new entries: the first key word is set to the end word, the rest is written and
// read back, and only then does the first key word get its value (read back too). True
// when the image stands in the EEPROM as composed.
bool ZapisZone5(TKarta& karta, const std::array<uint8_t, 6>& vystupy, uint8_t smer, uint8_t pullUp,
                const platform::Panel0& panel0);
