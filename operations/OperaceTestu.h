// What the test tabs do to a card, one function each: the analog input scan, the
// digital inputs and outputs, the MFX-5380KP analog outputs, the counters, the digital
// I/O ports and the interrupt measurement. Each returns a result record: an outcome to
// switch on, the data, and the text a window's panel 0 or a command's stderr shows.
// The card is open (a SezeniKarty); a function asked for something the card's family
// does not have touches nothing and says so (VysledekTestu::NeniNaKarte). Values are
// checked before anything touches the card; a refused value changes nothing
// (VysledekTestu::ChybaHodnot, the text naming the field, what was given and what is
// allowed, as a window's history shows it).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "access/U_KxType.h"
#include "drivers/ThreadIRQ.h"
#include "drivers/U_GDV.h"

enum class VysledekTestu {
    Hotovo,           // done; the data stand in the record
    NeniNaKarte,      // the card's family has no such function; nothing was touched
    ChybaHodnot,      // a value outside its range; nothing was touched
    KartaNeodpovida,  // the card did not answer in time (an acquisition that did not end)
    Selhala,          // the card answered, but the operation failed (its message)
};

// "Data zapsána": what a write of outputs says.
inline constexpr const char* kTestDataZapsana = "Data zapsána";

// What clearing the counters says.
inline constexpr const char* kCitaceVynulovany = "Čítače vynulovány";

// How long a headless acquisition of the analog inputs may take.
inline constexpr uint32_t kLimitAkviziceTestuMs = 1000;

// ---- analog inputs (multifunction cards) ----

// Gain codes 0-5 (1x, 2x, 4x, 8x, 16x, 32x), one per input AIN0-AIN7.
using ZesileniAIN = std::array<int32_t, 8>;

struct AnalogoveVstupy {
    VysledekTestu Stav = VysledekTestu::NeniNaKarte;
    std::string Zprava;  // "Ok", or why not
    ZesileniAIN Zesileni{};                // as scanned
    std::array<uint16_t, 8> Kody{};        // the sample codes
    std::array<double, 8> Volty{};         // the values in volts
    std::array<std::string, 8> Rozsahy{};  // "±10V" ... "±0,3125V", as the tab's grid
    std::array<std::string, 8> Texty{};    // the values as the tab shows them: 4 decimals, decimal comma
    uint16_t DIN = 0;                      // DIN0-DIN15 of the same acquisition
};

// The scan programmed with the gains (nothing: every input at 1x, the tab's default),
// then one acquisition of at most kLimitAkviziceTestuMs. The scan keeps running with
// these gains afterwards. A gain code outside 0-5 is refused.
AnalogoveVstupy CtiAnalogoveVstupy(TKarta& karta, const std::optional<ZesileniAIN>& zesileni = std::nullopt);

// The scan programmed with the gains, no acquisition (a window's gain list changed).
AnalogoveVstupy NastavZesileniAIN(TKarta& karta, const ZesileniAIN& zesileni);
// One acquisition of the running scan, converted with the gains it was programmed
// with: bounded by `limitMs`, or without a bound (a window's refresh, which lets the
// window process its events while the card is busy: it ends, KartaNeodpovida and an
// empty text, when the connection has been closed meanwhile).
AnalogoveVstupy AkviziceAIN(TKarta& karta, const ZesileniAIN& zesileni, std::optional<uint32_t> limitMs);

// The gain code of a factor written as the tab's list writes it ("1x" ... "32x", the
// "x" may be left out); nothing for any other text.
std::optional<int32_t> KodZesileni(const std::string& text);
// "1x" ... "32x" for the codes 0-5.
std::string NazevZesileni(int32_t kod);

// ---- digital inputs ----

struct DigitalniVstupy {
    VysledekTestu Stav = VysledekTestu::NeniNaKarte;
    std::string Zprava;
    size_t Pocet = 0;        // inputs: 16 (multifunction), 8 (counter cards)
    uint32_t Hodnota = 0;    // bit n = DINn
    std::vector<uint8_t> Bity;  // DIN0, DIN1, ...: 0 or 1
};

// A multifunction card's inputs come with an acquisition of the input scan (programmed
// with every input at 1x first); a counter card's from its input register.
DigitalniVstupy CtiDigitalniVstupy(TKarta& karta);

// ---- digital outputs ----

struct DigitalniVystupy {
    VysledekTestu Stav = VysledekTestu::NeniNaKarte;
    std::string Zprava;  // kTestDataZapsana after a write that reads back; "Ok" after a read
    size_t Pocet = 0;    // outputs: 8
    uint8_t Zapsano = 0;   // the byte written (a write)
    uint8_t Precteno = 0;  // the byte read back from the output register
    std::optional<uint8_t> RTDOUT;  // the RTDOUT byte written (a counter card's write with it)
};

// DOUT0-DOUT7 read from the output register.
DigitalniVystupy CtiDigitalniVystupy(TKarta& karta);
// The byte written to DOUT0-DOUT7 (bit n = DOUTn), then read back; a byte read back
// that differs is VysledekTestu::Selhala. The outputs keep the value afterwards.
DigitalniVystupy ZapisDigitalniVystupy(TKarta& karta, uint8_t hodnota);
// A counter card's DOUT byte and then its RTDOUT byte (RTDOUTn = bit n) written, as the
// tab's "Zapsat" writes them; DOUT read back as above (RTDOUT cannot be read).
DigitalniVystupy ZapisDigitalniVystupySRTDOUT(TKarta& karta, uint8_t dout, uint8_t rtdout);

// The outputs written without a read back (a window's refresh); on a counter card
// with `rtdout` the RTDOUT byte after the DOUT byte.
DigitalniVystupy NastavDigitalniVystupy(TKarta& karta, uint8_t dout, std::optional<uint8_t> rtdout = std::nullopt);

// ---- analog outputs (MFX-5380KP) ----

struct AnalogoveVystupy {
    VysledekTestu Stav = VysledekTestu::NeniNaKarte;
    std::string Zprava;
    std::array<uint8_t, 2> Rozsahy{};      // range codes the jumpers select (0 0÷5V, 1 ±5V, 2 0÷10V, 3 none)
    std::array<std::string, 2> NazvyRozsahu{};  // "0÷5V", "±5V", "0÷10V", "???"
    std::array<uint16_t, 2> Kody{};        // output codes read from the card (after a write: written)
    std::array<double, 2> Volty{};         // what the codes give in their ranges
};

// The jumpers' ranges and the outputs' codes, as the "Test - AOUT" tab reads them.
AnalogoveVystupy CtiAnalogoveVystupy(TKarta& karta);
// Output `vystup` (0, 1) set to `volty` in the range its jumper selects; the other
// output keeps its code. A value outside the range, or an output whose jumper selects
// no range, is refused.
AnalogoveVystupy NastavAnalogovyVystup(TKarta& karta, int vystup, double volty);
// Both outputs' codes written as they are (a window's refresh, its values checked);
// the record holds the codes, no ranges.
AnalogoveVystupy ZapisKodyAOUT(TKarta& karta, const std::array<uint16_t, 2>& kody);
// The jumpers' ranges alone (a window's refresh); the record's codes are 0.
AnalogoveVystupy CtiRozsahyAnalogovychVystupu(TKarta& karta);
// What a voltage of the range accepts, as the window's history names it: "číslo 0 až 5".
std::string PovolenoNapetiAOUT(uint8_t rozsah);
// Whether the range (0-2) accepts the voltage, bounds included; no voltage for any other
// range code.
bool NapetiAOUTVRozsahu(uint8_t rozsah, double volty);

// ---- counters ----

// One counter's settings as the "Test - CNT" tab takes them. The LXR-5260 has none.
struct NastaveniCitaceTestu {
    int32_t Rezim = 0;           // 0..5: quadrature X1, X2, X4, up/down, count/dir, count/gate
    int32_t Filtr = 0;           // 0 off, 1 on
    bool ResetPovolen = false;   // the reset input is used
    int32_t PolaritaResetu = 0;  // 1 active high, 0 active low
    std::optional<uint32_t> Rozsah;  // counting range, 1 to the family's maximum; nothing: the maximum
    uint32_t Prednastaveni = 0;      // preset, 0 to the family's maximum
};

struct HodnotaCitace {
    uint32_t Hodnota = 0;
    // Multifunction and LXR-5120: the status byte (bit 0 A, 1 B, 2 R, 3 error);
    // LXR-5260: the counter's input signal, 0 or 1.
    uint8_t Stav = 0;
};

// What the card's family has of counters.
struct PopisCitacu {
    size_t Pocet = 0;          // 0: no counters
    bool Nastaveni = false;    // each takes NastaveniCitaceTestu
    uint32_t Max = 0;          // the largest range and preset
    bool StavovyBajt = false;  // HodnotaCitace::Stav is a status byte (else the input signal)
};
PopisCitacu PopisCitacuKarty(const TKarta& karta);

struct CitaceKarty {
    VysledekTestu Stav = VysledekTestu::NeniNaKarte;
    std::string Zprava;  // "Ok" or why not
    std::vector<HodnotaCitace> Citace;  // after a read: each counter's value and status
};

// Checks settings as the tab does (every range, then every preset; then mode, filter
// and polarity codes), without touching the card; `nastaveni` has at most as many
// entries as the family has counters (the rest take the defaults).
CitaceKarty OverNastaveniCitacu(const TKarta& karta, const std::vector<NastaveniCitaceTestu>& nastaveni);
// Stops the counters, sets them up with `nastaveni` (checked first as above; the
// defaults for counters not given) and starts them all.
CitaceKarty SpustCitaceKarty(TKarta& karta, const std::vector<NastaveniCitaceTestu>& nastaveni = {});
CitaceKarty ZastavCitaceKarty(TKarta& karta);
// Clears every counter (a preset of 0 loaded; the LXR-5260 resets them) without
// starting or stopping them: "Čítače vynulovány".
CitaceKarty NulujCitaceKarty(TKarta& karta);
// Captures the counters and reads each one's value and status.
CitaceKarty CtiCitaceKarty(TKarta& karta);

// ---- digital I/O ports (GDV) ----

struct PortyKarty {
    VysledekTestu Stav = VysledekTestu::NeniNaKarte;
    std::string Zprava;
    uint8_t Smer = 0;                       // the direction byte (bit p = port p output)
    bool PullUp = false;
    std::array<uint8_t, GDV_POCET_PORTU> Vystupy{};  // what each port drives (TestDOUT)
    std::array<uint8_t, GDV_POCET_PORTU> Linky{};    // each port's eight lines as last sampled
};

// The ports' state a window or a script keeps between the calls below.
using StavPortu = U_GDV::TStavDIO;

// The opening read of the "Test - DIO" tab: directions and pull-ups read, each port's
// output value read back, the directions written back with the model's rule. What
// `stav` holds besides (a window's Zone5 values) is kept.
PortyKarty OtevriPorty(TKarta& karta, StavPortu& stav);
// The direction byte (0x00-0x3F) as the model takes it (GDV-5930S: port 0 always an
// output, port 1 always an input) written and kept; the message is TextSmeruPortu's.
PortyKarty NastavSmeryPortu(TKarta& karta, StavPortu& stav, uint8_t smer);
// The values given become the ports' output values; every port's value is written
// (an input port's too, for when it becomes an output).
PortyKarty ZapisPorty(TKarta& karta, StavPortu& stav,
                      const std::array<std::optional<uint8_t>, GDV_POCET_PORTU>& hodnoty);
// "Směr portů nastaven – výstupy: 0, 2; vstupy: 1, 3, 4, 5" ("žádné" for none).
std::string TextSmeruPortu(uint8_t smer);
// One sampling of the 48 lines (for each port the direction register, then its data).
PortyKarty VzorkujPorty(TKarta& karta, StavPortu& stav);

// ---- interrupt measurement ----

struct MereniPreruseni {
    VysledekTestu Stav = VysledekTestu::NeniNaKarte;
    std::string Zprava;  // "Ok" or the failure's message
    uint32_t Ms = 0;     // how long it measured
    MereniIRQ Mereni;
    uint32_t Pocet = 0;  // interrupts the driver counted meanwhile (PocetPo - PocetPred)
};

// The time-mark interrupts (every 250 ms) measured for `ms` ms (100 to 60000) without
// the window's thread; the card's interrupt registers are quiet afterwards (on a
// multifunction card the input scan and the counters are stopped, as the window's
// interrupt test leaves them).
MereniPreruseni ZmerPreruseni(TKarta& karta, uint32_t ms);
inline constexpr uint32_t kNejkratsiMereniIRQMs = 100;
inline constexpr uint32_t kNejdelsiMereniIRQMs = 60000;

// ---- refusals ----

// "Chyba zadaných hodnot – POLE: „ZADANO“ (povoleno: POVOLENO)"; "nic nezadáno" for an
// empty ZADANO. The window's history line and a command's stderr line.
std::string TextChybyHodnoty(const std::string& pole, const std::string& zadano, const std::string& povoleno);
