// Identification and Info data shared by the family units: the identity registers
// every family has in its BAR11 window, the identity text the microcontroller hands
// out, and the routines the family units' IdentifikaceKarty and InfoKarty are made of.
#pragma once

#include <cstdint>
#include <string>

#include "access/U_KxType.h"

// Identity registers in the card window (BAR11), one byte each.
inline constexpr uint32_t IDENT_CARDID_REG = 0x3F4;         // Card ID switch (multifunction, digital I/O)
inline constexpr uint32_t IDENT_LOGIC_TYPE_REG = 0x3F8;     // LogikaTyp
inline constexpr uint32_t IDENT_LOGIC_VERSION_REG = 0x3FC;  // LogikaVerze

// Reported when a card's connection is not open: identification and info read
// through the windows the connection maps, which such a card does not have.
inline constexpr const char* kZpravaKartaNeotevrena = "Karta není otevřena";
inline constexpr const char* kZpravaChybaPovel0 = "Chyba volání funkce VRP_Povel_0";

// Fills the identity texts from the microcontroller's 96-character identity text:
// positions 1-16, 17-32, 33-48, 49-64 the four texts, 78 the FPGA state (with "0"
// the FPGA firmware text becomes "boot error"), 81 "C" takes the Card ID character
// from position 89, anything else from position 91.
void RozeberIdentitniText(const std::string& text, TKarta& karta);

// Whether the FPGA came up from its image, as the identity reports it: the state text
// begins with "1". "0" (boot error), any other text and an empty one mean it did not.
bool FpgaNabehlo(const TKarta& karta);

// Identification of the families with a microcontroller: programs the bridge UART,
// asks for the identity text and cuts it into the record. On failure the record is
// not changed.
bool IdentifikaceKartyMCU(TKarta& karta, std::string& zprava);

// Identification of the digital I/O families: fixed texts, nothing is asked.
// `typ` is the 16-character type designation.
bool IdentifikaceKartyDIO(TKarta& karta, const char* typ, std::string& zprava);

// Info of the families whose Card ID is a register (multifunction, digital I/O).
bool InfoKartyCardIDRegistr(TKarta& karta, std::string& zprava);

// Info of the counter families: the Card ID is the digit in CardIDText. When there is
// no digit there (identification failed, or the character is something else) CardID
// becomes 0 and the answer is false with a message naming the character; the logic
// bytes are read all the same, so a caller's sequence can go on.
bool InfoKartyCardIDText(TKarta& karta, std::string& zprava);
