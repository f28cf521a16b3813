// Family unit U_MFX5380K: multifunction cards MFX-5380KN, MFX-5380KR and MFX-5380KP.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "access/U_KxType.h"
#include "drivers/TestRodiny.h"
#include "drivers/ThreadIRQ.h"
#include "drivers/ZaznamKarty.h"

// ---------------------------------------------------------------------------------
// Registers of the card logic (byte offsets in the BAR11 window). Wider values lie in
// consecutive registers 4 bytes apart, least significant byte first.

inline constexpr uint32_t MFX_DOUT_REG = 0x004;          // R/W: bit n drives DOUTn

// Analog output n (MFX-5380KP only): 16-bit code, low byte then high byte.
constexpr uint32_t MFX_AOUT_LSB_REG(int n) { return 0x040 + 8 * static_cast<uint32_t>(n); }
constexpr uint32_t MFX_AOUT_MSB_REG(int n) { return 0x044 + 8 * static_cast<uint32_t>(n); }

// Interrupt test and time-mark generator.
inline constexpr uint32_t MFX_IRQ_CTRL_REG = 0x180;
inline constexpr uint32_t MFX_IRQ_ACK_REG = 0x184;
inline constexpr uint32_t MFX_IRQ_SRC_REG = 0x18C;
inline constexpr uint32_t MFX_TIMEMARK_REG = 0x3F0;

inline constexpr uint32_t MFX_AIN_SCAN_REG = 0x1C0;      // W: input scan run
inline constexpr uint8_t    MFX_AIN_SCAN_STOP = 0x00;
inline constexpr uint8_t    MFX_AIN_SCAN_RUN = 0x01;
inline constexpr uint32_t MFX_AIN_CTRL_REG = 0x1C4;      // W: start one acquisition; R: status
inline constexpr uint8_t    MFX_AIN_CTRL_START = 0x01;
inline constexpr uint8_t    MFX_AIN_STATUS_BUSY = 0x01;   // set while the acquisition runs
inline constexpr uint32_t MFX_AIN_FIFO_REG = 0x1C8;      // R: acquisition block, a byte per read
inline constexpr uint32_t MFX_SCAN_LOAD_REG = 0x1E8;     // W: scan table load control
inline constexpr uint8_t    MFX_SCAN_LOAD_BEGIN = 0x00;
inline constexpr uint8_t    MFX_SCAN_LOAD_END = 0xC0;
inline constexpr uint32_t MFX_SCAN_INDEX_LSB_REG = 0x1F0;  // W: scan table index
inline constexpr uint8_t    MFX_SCAN_INDEX_LOADED = 0x0D;    // written after the table is loaded
inline constexpr uint32_t MFX_SCAN_INDEX_MSB_REG = 0x1F4;
inline constexpr uint32_t MFX_SCAN_ENTRY_LSB_REG = 0x1F8;  // W: scan table entry
inline constexpr uint8_t    MFX_SCAN_ENTRY_AIN = 0x80;       // + gain code: sample one input
inline constexpr uint32_t MFX_SCAN_ENTRY_MSB_REG = 0x1FC;
inline constexpr uint8_t    MFX_SCAN_ENTRY_AIN_MSB = 0x0A;

// Counter c (0, 1): preset (W) / captured value (R), 32 bits.
constexpr uint32_t MFX_CNT_VALUE_REG(int c) { return 0x200 + 0x20 * static_cast<uint32_t>(c); }
// Counter c: bank 0 mode word (W) / status byte (R); bank 1 counting range (W), 32 bits.
constexpr uint32_t MFX_CNT_MODE_REG(int c) { return 0x210 + 0x20 * static_cast<uint32_t>(c); }
inline constexpr uint8_t    MFX_CNT_MODE_X1 = 0x00;
inline constexpr uint8_t    MFX_CNT_MODE_X2 = 0x10;
inline constexpr uint8_t    MFX_CNT_MODE_X4 = 0x20;
inline constexpr uint8_t    MFX_CNT_MODE_UPDOWN = 0x40;
inline constexpr uint8_t    MFX_CNT_MODE_COUNTDIR = 0x50;
inline constexpr uint8_t    MFX_CNT_MODE_COUNTGATE = 0x60;
inline constexpr uint8_t    MFX_CNT_MODE_ALWAYS = 0x08;      // always set
inline constexpr uint8_t    MFX_CNT_MODE_FILTER = 0x02;
inline constexpr uint8_t    MFX_CNT_MODE_RESET_HIGH = 0x01;
inline constexpr uint8_t    MFX_CNT_STATUS_A = 0x01;
inline constexpr uint8_t    MFX_CNT_STATUS_B = 0x02;
inline constexpr uint8_t    MFX_CNT_STATUS_R = 0x04;
inline constexpr uint8_t    MFX_CNT_STATUS_ERROR = 0x08;
inline constexpr uint32_t MFX_CNT_RESET_EN_REG = 0x300;  // W: bit c enables counter c's reset input
inline constexpr uint32_t MFX_CNT_RUN_REG = 0x304;
inline constexpr uint8_t    MFX_CNT_RUN_NONE = 0x00;
inline constexpr uint8_t    MFX_CNT_RUN_BOTH = 0x03;
inline constexpr uint32_t MFX_CNT_LOAD_REG = 0x308;      // W: bit c loads counter c's preset
inline constexpr uint32_t MFX_CNT_CAPTURE_REG = 0x30C;
inline constexpr uint8_t    MFX_CNT_CAPTURE_NONE = 0x00;
inline constexpr uint8_t    MFX_CNT_CAPTURE_BOTH = 0x03;
inline constexpr uint32_t MFX_CNT_BANK_REG = 0x320;
inline constexpr uint8_t    MFX_CNT_BANK_MODE = 0x00;      // mode word and status byte
inline constexpr uint8_t    MFX_CNT_BANK_RANGE = 0x01;     // counting range
inline constexpr uint32_t MFX_AOUT_RANGE_REG = 0x3D0;    // R: bits 0-1 AOUT0, bits 2-3 AOUT1

namespace U_MFX5380K {

// Fills the card's identity texts. "Ok" and true on success.
bool IdentifikaceKarty(TKarta& karta, std::string& zprava);
// Reads the Card ID and the logic device's type and version.
bool InfoKarty(TKarta& karta, std::string& zprava);

// ---------------------------------------------------------------------------------
// Test state of a multifunction card window.

struct KanalAIN {
    uint16_t Kod = 0;          // last sample code
    double Hodnota = 0.0;      // last value in volts
    int32_t Zesileni = 0;      // gain code 0-5
};

struct KanalAOUT {
    uint16_t Kod = 0;                    // output code
    uint16_t PocatecniKod0az5V = 0;      // power-up codes of the configuration memory,
    uint16_t PocatecniKodPM5V = 0x8000;  // one per range; 0x8000 is 0 V in the ±5V range
    uint16_t PocatecniKod0az10V = 0;
    uint8_t Rozsah = 0;                  // last range code read from the card
};

struct CitacMF {
    uint32_t Hodnota = 0;              // last captured value
    uint8_t Stav = 0;                  // last status byte
    int32_t Rezim = 0;                 // mode list index
    int32_t Filtr = 0;                 // 0 off, 1 on
    int32_t PolaritaResetu = 0;        // 0 active low, 1 active high
    int32_t ResetPovolen = 0;          // 0 or 1
    uint32_t Rozsah = 0xFFFFFFFF;      // counting range
    uint32_t Prednastaveni = 0;        // preset value
};

struct TStavMF {
    std::array<KanalAIN, 8> AIN{};
    uint8_t DINNizky = 0;                   // block byte 16
    std::array<uint8_t, 8> DINNizkyBity{};  // DIN0-DIN7
    uint8_t DINVysoky = 0;                  // block byte 17
    std::array<uint8_t, 8> DINVysokyBity{}; // DIN8-DIN15
    uint8_t DOUT = 0;
    uint8_t DOUTPocatecni = 0;              // power-up output state
    std::array<KanalAOUT, 2> AOUT{};
    std::array<CitacMF, 2> CNT{};
    uint8_t ZapsatDOUT = 0;                 // DOUT write pending
    uint8_t ZapsatAOUT = 0;                 // AOUT write pending
    uint8_t CitaceBezi = 0;                 // counters running
};

// One acquisition: 512 bytes read from the result FIFO; only the first 18 carry data.
inline constexpr size_t kDelkaBlokuAIN = 512;
using BlokAIN = std::array<uint8_t, kDelkaBlokuAIN>;

void VychoziStav(TStavMF& stav);

// "±10V" ... "±0,3125V" for gain codes 0-5, "???" otherwise.
std::string NazevRozsahuAIN(uint8_t zesileni);
// "0÷5V", "±5V", "0÷10V" for range codes 0-2, "???" otherwise.
std::string NazevRozsahuAOUT(uint8_t rozsah);

// Volts to an output code (halves rounded to even). Codes are kept within 0-65535:
// a voltage outside the range gives the nearest end of it, a range code other than
// 0-2 or a value that is not a number gives 0.
int32_t NapetiNaKodAOUT(uint8_t rozsah, double napeti);
double KodAOUTNaNapeti(uint8_t rozsah, uint16_t kod);
// Sample code to volts; a gain code outside 0-5 is scaled as ±10 V.
double KodAINNaNapeti(uint16_t kod, int32_t zesileni);
// Mode byte of a counter: mode bits + 0x08 + filter bit + reset-polarity bit.
uint8_t BajtRezimuCitace(const CitacMF& citac);

// Programs and (re)starts the input scan with the gains of `stav`. Always true, "Ok".
bool NastavAIN(const TKarta& karta, const TStavMF& stav, std::string& zprava);
// Takes one acquisition, letting the window process its messages while the card is
// busy. There is no time-out: nothing is returned once the connection has closed.
std::optional<BlokAIN> CtiBlokAIN(const TKarta& karta);
// The same acquisition with a bound: nothing also when the card is still busy after
// `limitMs` milliseconds (a card test must end).
std::optional<BlokAIN> CtiBlokAIN(const TKarta& karta, uint32_t limitMs);
// Stops the input scan (the start of ZastavIRQ's writes).
void ZastavAIN(const TKarta& karta);
// Stores a block's sample codes, their values with the channels' gains and the DIN
// bytes and bits in `stav`.
void UlozBlokAIN(const BlokAIN& blok, TStavMF& stav);

uint8_t CtiDOUT(const TKarta& karta);
void ZapisDOUT(const TKarta& karta, uint8_t hodnota);

void SpustCitace(const TKarta& karta, const std::array<CitacMF, 2>& citace);
void ZastavCitace(const TKarta& karta);
// Captures both counters and fills their values and status bytes.
void CtiCitace(const TKarta& karta, std::array<CitacMF, 2>& citace);
// Clears both counters without starting them: a preset of 0 loaded into each (the
// card has no clear of its own).
void NulujCitace(const TKarta& karta);

std::array<uint16_t, 2> CtiAOUT(const TKarta& karta);
void ZapisAOUT(const TKarta& karta, uint16_t kod0, uint16_t kod1);
std::array<uint8_t, 2> CtiRozsahyAOUT(const TKarta& karta);

// ---------------------------------------------------------------------------------
// Interrupt test.

using ::TThreadIRQ;

// Stops the scan and the counters, programs the scan (NastavAIN with `stav`), sets the
// interrupt registers up and starts the thread with the switch off.
bool SpustIRQ(TKarta& karta, const TStavMF& stav, std::string& zprava);
// SpustIRQ with the window's defaults and these gains, for the family record.
bool SpustIRQSeZesilenim(TKarta& karta, const std::array<int32_t, 8>& zesileni, std::string& zprava);
// Ends the thread, then stops the scan, the counters and the interrupt registers.
bool ZastavIRQ(TKarta& karta, std::string& zprava);
// The interrupt test measured for `ms` ms without its thread (ZmerIRQRodiny), the input
// scan programmed with the default gains; the card is left as ZastavIRQ leaves it.
bool ZmerIRQ(TKarta& karta, uint32_t ms, MereniIRQ& mereni, std::string& zprava);

}  // namespace U_MFX5380K

// ---------------------------------------------------------------------------------
// What the family gives its family record (drivers/Rodiny): the card test's records,
// the analog inputs and outputs, the configuration block, the recording.

struct KonfiguracniBlokRodiny;
struct PopisZaznamu;

namespace U_MFX5380K {
// The block of the microcontroller's memory holding the outputs' power-up state.
inline constexpr uint16_t kCisloKonfiguracnihoBloku = 256;
extern const CitaceTestu kCitaceTestu;
extern const DigitalniVystupyTestu kVystupyTestu;
extern const AnalogoveVstupyTestu kAnalogoveVstupy;
extern const AnalogoveVystupyTestu kAnalogoveVystupy;
extern const KonfiguracniBlokRodiny kKonfiguracniBlok;
extern const PopisZaznamu kZaznam;
// The recording's columns, and its row from the window's test state; `citace`: whether
// this refresh read the counters (their cells stay unread otherwise).
const std::vector<SloupecZaznamu>& SloupceZaznamu();
std::vector<double> RadekZaznamu(const TStavMF& stav, bool citace);
}  // namespace U_MFX5380K

// The test tabs' records (drivers/ZalozkyRodiny) the family record points at.
struct ZalozkaAINRodiny;
struct ZalozkaCNTRodiny;
struct ZalozkaDINRodiny;
struct ZalozkaDOUTRodiny;

namespace U_MFX5380K {
extern const ZalozkaAINRodiny kZalozkaAIN;
extern const ZalozkaDINRodiny kZalozkaDIN;
extern const ZalozkaDOUTRodiny kZalozkaDOUT;
extern const ZalozkaCNTRodiny kZalozkaCNT;
}  // namespace U_MFX5380K
