// Family unit U_LXR5120ST: counter cards LXR-5120S and LXR-5120T.
#pragma once

#include <string>

#include "access/U_KxType.h"
#include "drivers/ThreadIRQ.h"

// ---------------------------------------------------------------------------------
// Registers the interrupt test uses (byte offsets in the BAR11 window).

inline constexpr uint32_t LXR5120_IRQ_CTRL_REG = 0x180;
inline constexpr uint32_t LXR5120_IRQ_ACK_REG = 0x184;
inline constexpr uint32_t LXR5120_IRQ_SRC_REG = 0x18C;
inline constexpr uint32_t LXR5120_TIMEMARK_REG = 0x3F0;
inline constexpr uint32_t LXR5120_IRQ_SETUP_REG = 0x3A4;  // written 0 while the test is set up
inline constexpr uint32_t LXR5120_CTRL_REG = 0x380;       // counter control; 0 stops everything
inline constexpr uint8_t    LXR5120_CTRL_STOP = 0x00;

namespace U_LXR5120ST {

// Fills the card's identity texts. "Ok" and true on success.
bool IdentifikaceKarty(TKarta& karta, std::string& zprava);
// Reads the Card ID and the logic device's type and version.
bool InfoKarty(TKarta& karta, std::string& zprava);

// ---------------------------------------------------------------------------------
// Interrupt test.

using ::TThreadIRQ;

// Stops the counters, sets the interrupt registers up and starts the thread with the
// switch off. The set-up needs no test state; `stav` is not used.
bool SpustIRQ(TKarta& karta, const void* stav, std::string& zprava);
// Ends the thread, then stops the counters and quiets the interrupt registers.
bool ZastavIRQ(TKarta& karta, std::string& zprava);

}  // namespace U_LXR5120ST
