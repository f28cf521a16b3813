// Family unit U_LXR5120ST: counter cards LXR-5120S and LXR-5120T, three 24-bit counters
// with their own mode, input filter, reset input, counting range and preset.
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
// Registers (byte offsets in the BAR11 window). Counter n (0..2) has its block at
// LXR5120_CNT_BASE(n); its 24-bit values lie in three registers 4 bytes apart, low first.

constexpr uint32_t LXR5120_CNT_BASE(int n) { return 0x200 + 0x80 * static_cast<uint32_t>(n); }
// W: preset; R: the value, valid after LXR5120_CMD_CAPTURE.
constexpr uint32_t LXR5120_CNT_VALUE_REG(int n) { return LXR5120_CNT_BASE(n); }
constexpr uint32_t LXR5120_CNT_RANGE_REG(int n) { return LXR5120_CNT_BASE(n) + 0x10; }  // W: counting range
// W: mode byte; R: status byte.
constexpr uint32_t LXR5120_CNT_MODE_REG(int n) { return LXR5120_CNT_BASE(n) + 0x70; }
inline constexpr uint8_t    LXR5120_MODE_FIXED = 0x08;         // bit 3 always set, bit 2 clear
inline constexpr uint8_t    LXR5120_MODE_FILTER = 0x02;
inline constexpr uint8_t    LXR5120_MODE_RESET_HIGH = 0x01;
inline constexpr uint8_t    LXR5120_STATUS_A = 0x01;           // levels of CNT_A, CNT_B, CNT_R
inline constexpr uint8_t    LXR5120_STATUS_B = 0x02;
inline constexpr uint8_t    LXR5120_STATUS_R = 0x04;
inline constexpr uint8_t    LXR5120_STATUS_ERROR = 0x08;
inline constexpr uint32_t LXR5120_CTRL_REG = 0x380;  // W: bits 0-2 count enable, 4-6 reset input enable
inline constexpr uint8_t    LXR5120_CTRL_STOP = 0x00;
inline constexpr uint8_t    LXR5120_CTRL_COUNT_ALL = 0x07;
constexpr uint8_t LXR5120_CTRL_RESET_EN(int n) { return static_cast<uint8_t>(0x10 << n); }
inline constexpr uint32_t LXR5120_CMD_REG = 0x384;   // W: commands
inline constexpr uint8_t    LXR5120_CMD_NONE = 0x00;           // before a set-up
constexpr uint8_t LXR5120_CMD_LOAD(int n) { return static_cast<uint8_t>(0x10 << n); }  // preset and range taken
inline constexpr uint8_t    LXR5120_CMD_CAPTURE = 0x07;        // the three values become readable

inline constexpr int LXR5120_POCET_CITACU = 3;

namespace U_LXR5120ST {

// Fills the card's identity texts. "Ok" and true on success.
bool IdentifikaceKarty(TKarta& karta, std::string& zprava);
// Reads the Card ID and the logic device's type and version.
bool InfoKarty(TKarta& karta, std::string& zprava);

// ---------------------------------------------------------------------------------
// Counters.

// The settings of one counter.
struct NastaveniCitace {
    int32_t Rezim = 0;       // 0..5: quadrature x1, x2, x4, up/down, count/direction, count/gate
    int32_t Filtr = 0;       // input filter on
    int32_t PolaritaR = 0;   // reset input active high (1) or low (0)
    bool NulovaniR = false;  // reset input enabled
    uint32_t Rozsah = 0;     // counting range; the low 24 bits are written
    uint32_t Prednastaveni = 0;  // preset; the low 24 bits are written
};

struct CitacLXR5120 {
    uint32_t Hodnota = 0;  // value last read
    uint8_t Stav = 0;      // status byte last read
    NastaveniCitace Nastaveni;
};

// The test state the LXR-5120 window keeps.
struct TStavLXR5120 : U_LXR::TStavLXR {
    std::array<CitacLXR5120, LXR5120_POCET_CITACU> Citace{};
};

// Everything 0 except each counter's range, which has all bits set.
TStavLXR5120 VychoziStav();

// The mode byte of a counter: 8 + 16 x mode code + 2 x filter + polarity, the mode
// codes of Rezim 0..5 being 0, 1, 2, 4, 5, 6.
uint8_t BajtRezimu(const NastaveniCitace& nastaveni);

using U_LXR::CtiDIN;
using U_LXR::CtiDOUT;
using U_LXR::ZapisVystupy;

// Stops, then sets every counter up (mode, range, preset, its load command) and starts
// the three together with the reset inputs that are enabled.
void SpustCitace(const TKarta& karta, const std::array<NastaveniCitace, LXR5120_POCET_CITACU>& nastaveni);
void ZastavCitace(const TKarta& karta);
// Clears the three counters without starting them: a preset of 0 loaded into each.
void NulujCitace(const TKarta& karta);
// Captures the three values, then reads them and the three status bytes.
void CtiCitace(const TKarta& karta, std::array<uint32_t, LXR5120_POCET_CITACU>& hodnoty,
               std::array<uint8_t, LXR5120_POCET_CITACU>& stavy);

// ---------------------------------------------------------------------------------
// Interrupt test.

using ::TThreadIRQ;

// Stops the counters, sets the interrupt registers up and starts the thread with the
// switch off.
bool SpustIRQ(TKarta& karta, std::string& zprava);
// The interrupt test measured for `ms` ms without its thread (ZmerIRQRodiny); counting
// stops and the card is left as ZastavIRQ leaves it.
bool ZmerIRQ(TKarta& karta, uint32_t ms, MereniIRQ& mereni, std::string& zprava);
// Ends the thread, then stops the counters and quiets the interrupt registers.
bool ZastavIRQ(TKarta& karta, std::string& zprava);

}  // namespace U_LXR5120ST

// ---------------------------------------------------------------------------------
// What the family gives its family record (drivers/Rodiny): the card test's records
// and the recording.

struct PopisZaznamu;

namespace U_LXR5120ST {
extern const CitaceTestu kCitaceTestu;
extern const DigitalniVystupyTestu kVystupyTestu;
extern const PopisZaznamu kZaznam;
const std::vector<SloupecZaznamu>& SloupceZaznamu();
std::vector<double> RadekZaznamu(const TStavLXR5120& stav, bool citace);
}  // namespace U_LXR5120ST

// The test tabs' records (drivers/ZalozkyRodiny) the family record points at.
struct ZalozkaAINRodiny;
struct ZalozkaCNTRodiny;
struct ZalozkaDINRodiny;
struct ZalozkaDOUTRodiny;

namespace U_LXR5120ST {
extern const ZalozkaDINRodiny kZalozkaDIN;
extern const ZalozkaDOUTRodiny kZalozkaDOUT;
extern const ZalozkaCNTRodiny kZalozkaCNT;
}  // namespace U_LXR5120ST
