// Family unit U_LXR5260ST: counter cards LXR-5260S and LXR-5260T, 24 counters of 32 bits
// started, stopped and reset together.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "access/U_KxType.h"
#include "drivers/TestRodiny.h"
#include "drivers/ThreadIRQ.h"
#include "drivers/ZaznamKarty.h"
#include "drivers/U_LXR.h"

// ---------------------------------------------------------------------------------
// Registers (byte offsets in the BAR11 window). Counters come in three groups of eight:
// bit k of a group's register is counter 8g + k.

// W: count enable of group g (0..2).
constexpr uint32_t LXR5260_CNT_ENABLE_REG(int g) { return 0x200 + 4 * static_cast<uint32_t>(g); }
inline constexpr uint8_t    LXR5260_CNT_ENABLE_NONE = 0x00;
inline constexpr uint8_t    LXR5260_CNT_ENABLE_ALL = 0xFF;
// R: byte i (0..3) of what the selector chooses (the same offsets as the enables).
constexpr uint32_t LXR5260_DATA_REG(int i) { return 0x200 + 4 * static_cast<uint32_t>(i); }
// W: reset of group g, one bit per counter.
constexpr uint32_t LXR5260_CNT_RESET_REG(int g) { return 0x210 + 4 * static_cast<uint32_t>(g); }
inline constexpr uint8_t    LXR5260_CNT_RESET_ALL = 0xFF;
inline constexpr uint32_t LXR5260_SELECT_REG = 0x220;  // W: 0..23 a counter's value; 0x80 the inputs
inline constexpr uint8_t    LXR5260_SELECT_INPUTS = 0x80;

inline constexpr int LXR5260_POCET_CITACU = 24;

namespace U_LXR5260ST {

// Fills the card's identity texts. "Ok" and true on success.
bool IdentifikaceKarty(TKarta& karta, std::string& zprava);
// Reads the Card ID and the logic device's type and version.
bool InfoKarty(TKarta& karta, std::string& zprava);

// ---------------------------------------------------------------------------------
// Counters.

struct CitacLXR5260 {
    uint32_t Hodnota = 0;  // value last read
    uint8_t Vstup = 0;     // input signal last read, 0 or 1
};

// The test state the LXR-5260 window keeps.
struct TStavLXR5260 : U_LXR::TStavLXR {
    std::array<CitacLXR5260, LXR5260_POCET_CITACU> Citace{};
};

// Everything 0.
TStavLXR5260 VychoziStav();

using U_LXR::CtiDIN;
using U_LXR::CtiDOUT;
using U_LXR::ZapisVystupy;

void SpustCitace(const TKarta& karta);
void ZastavCitace(const TKarta& karta);
// Resets all 24; nothing is written back afterwards.
void NulujCitace(const TKarta& karta);
// The 24 values (selector n, four bytes low first) and then the 24 input signals
// (selector 0x80, one bit per counter).
void CtiCitace(const TKarta& karta, std::array<uint32_t, LXR5260_POCET_CITACU>& hodnoty,
               std::array<uint8_t, LXR5260_POCET_CITACU>& vstupy);

// ---------------------------------------------------------------------------------
// Interrupt test.

using ::TThreadIRQ;

// Stops counting, sets the interrupt registers up and starts the thread with the
// switch off.
bool SpustIRQ(TKarta& karta, std::string& zprava);
// The interrupt test measured for `ms` ms without its thread (ZmerIRQRodiny); counting
// stops and the card is left as ZastavIRQ leaves it.
bool ZmerIRQ(TKarta& karta, uint32_t ms, MereniIRQ& mereni, std::string& zprava);
// Ends the thread, then stops counting and quiets the interrupt registers.
bool ZastavIRQ(TKarta& karta, std::string& zprava);

}  // namespace U_LXR5260ST

// ---------------------------------------------------------------------------------
// What the family gives its family record (drivers/Rodiny): the card test's records
// and the recording.

struct PopisZaznamu;

namespace U_LXR5260ST {
extern const CitaceTestu kCitaceTestu;
extern const DigitalniVystupyTestu kVystupyTestu;
extern const PopisZaznamu kZaznam;
const std::vector<SloupecZaznamu>& SloupceZaznamu();
std::vector<double> RadekZaznamu(const TStavLXR5260& stav, bool citace);
}  // namespace U_LXR5260ST

// The test tabs' records (drivers/ZalozkyRodiny) the family record points at.
struct ZalozkaAINRodiny;
struct ZalozkaCNTRodiny;
struct ZalozkaDINRodiny;
struct ZalozkaDOUTRodiny;

namespace U_LXR5260ST {
extern const ZalozkaDINRodiny kZalozkaDIN;
extern const ZalozkaDOUTRodiny kZalozkaDOUT;
extern const ZalozkaCNTRodiny kZalozkaCNT;
}  // namespace U_LXR5260ST
