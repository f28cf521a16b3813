// Family unit U_LXR5260ST: counter cards LXR-5260S and LXR-5260T.
#pragma once

#include <string>

#include "access/U_KxType.h"
#include "drivers/ThreadIRQ.h"

// ---------------------------------------------------------------------------------
// Registers the interrupt test uses (byte offsets in the BAR11 window).

inline constexpr uint32_t LXR5260_IRQ_CTRL_REG = 0x180;
inline constexpr uint32_t LXR5260_IRQ_ACK_REG = 0x184;
inline constexpr uint32_t LXR5260_IRQ_SRC_REG = 0x18C;
inline constexpr uint32_t LXR5260_TIMEMARK_REG = 0x3F0;
inline constexpr uint32_t LXR5260_IRQ_SETUP_REG = 0x3A4;  // written 0 while the test is set up
// Count enable of counters 8g to 8g+7 (g = 0, 1, 2), one bit per counter.
constexpr uint32_t LXR5260_CNT_ENABLE_REG(int g) { return 0x200 + 4 * static_cast<uint32_t>(g); }
inline constexpr uint8_t    LXR5260_CNT_ENABLE_NONE = 0x00;

namespace U_LXR5260ST {

// Fills the card's identity texts. "Ok" and true on success.
bool IdentifikaceKarty(TKarta& karta, std::string& zprava);
// Reads the Card ID and the logic device's type and version.
bool InfoKarty(TKarta& karta, std::string& zprava);

// ---------------------------------------------------------------------------------
// Interrupt test.

using ::TThreadIRQ;

// Stops counting, sets the interrupt registers up and starts the thread with the
// switch off. The set-up needs no test state; `stav` is not used.
bool SpustIRQ(TKarta& karta, const void* stav, std::string& zprava);
// Ends the thread, then stops counting and quiets the interrupt registers.
bool ZastavIRQ(TKarta& karta, std::string& zprava);

}  // namespace U_LXR5260ST
