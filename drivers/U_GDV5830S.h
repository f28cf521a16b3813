// Family unit U_GDV5830S: digital I/O card GDV-5830S.
#pragma once

#include <string>

#include "access/U_KxType.h"
#include "drivers/ThreadIRQ.h"

// ---------------------------------------------------------------------------------
// Interrupt test registers (byte offsets in the BAR11 window).

inline constexpr uint32_t GDV5830_IRQ_CTRL_REG = 0x200;
inline constexpr uint32_t GDV5830_IRQ_ACK_REG = 0x204;
inline constexpr uint32_t GDV5830_TIMEMARK_REG = 0x208;
inline constexpr uint32_t GDV5830_IRQ_SRC_REG = 0x20C;

namespace U_GDV5830S {

// Fills the card's identity texts. "Ok" and true on success.
bool IdentifikaceKarty(TKarta& karta, std::string& zprava);
// Reads the Card ID and the logic device's type and version.
bool InfoKarty(TKarta& karta, std::string& zprava);

// ---------------------------------------------------------------------------------
// Interrupt test.

using ::TThreadIRQ;

// Sets the interrupt registers up and starts the thread with the switch off. The
// family keeps no test state the set-up needs; `stav` is not used.
bool SpustIRQ(TKarta& karta, const void* stav, std::string& zprava);
// Ends the thread, then quiets the interrupt registers.
bool ZastavIRQ(TKarta& karta, std::string& zprava);

}  // namespace U_GDV5830S
