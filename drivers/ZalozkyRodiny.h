// What the test tabs (operations/OperaceTestu, the windows and the commands calling it)
// ask of a family unit: the analog input scan with a gain per input, the digital inputs,
// the digital outputs with the RTDOUT byte where the family has it, and the counters as
// the tab sets them up. The family's record (drivers/Rodiny) points at them, or has
// nullptr where the family lacks them; the operations choose from that record and never
// ask for the family. Each family unit defines its own records (U_MFX5380K::kZalozkaAIN,
// ...), calling its registers in the order its window calls them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "access/U_KxType.h"

// One acquisition of the scan, converted with the gains it was programmed with.
struct BlokAINZalozky {
    std::array<uint16_t, 8> Kody{};  // the sample codes
    std::array<double, 8> Volty{};   // the values in volts
    uint16_t DIN = 0;                // the digital inputs of the same acquisition
};

// The analog inputs AIN0-7 with a gain code per input.
struct ZalozkaAINRodiny {
    int32_t PocetZesileni;  // gain codes 0 .. PocetZesileni-1 (1x, 2x, 4x ...)
    // Programs the scan with the gains; it keeps running with them.
    void (*Naprogramuj)(const TKarta& karta, const std::array<int32_t, 8>& zesileni);
    // One acquisition of the running scan within `limitMs` ms, or without a bound (the
    // window's refresh, which lets the window process its events meanwhile); nothing
    // when the card was still busy or the connection has closed.
    std::optional<BlokAINZalozky> (*Akvizice)(const TKarta& karta, const std::array<int32_t, 8>& zesileni,
                                              std::optional<uint32_t> limitMs);
    std::string (*NazevRozsahu)(int32_t zesileni);  // "±10V" ... as the tab's grid
};

// The digital inputs DIN0.. as the tab reads them.
struct ZalozkaDINRodiny {
    size_t Pocet;
    // The inputs as bits (bit n = DINn); nothing when the card did not deliver them
    // within `limitMs` ms (a family that reads them with an acquisition).
    std::optional<uint32_t> (*Cti)(const TKarta& karta, uint32_t limitMs);
};

// The digital outputs DOUT0-7 read back from their register, written alone, and (where
// the family has them) written with the RTDOUT byte after them.
struct ZalozkaDOUTRodiny {
    size_t Pocet;
    uint8_t (*Cti)(const TKarta& karta);
    void (*Zapis)(const TKarta& karta, uint8_t dout);
    // nullptr: the family has no RTDOUT outputs.
    void (*ZapisSRTDOUT)(const TKarta& karta, uint8_t dout, uint8_t rtdout);
};

// One counter's settings as the tab checked them (the range and preset within Max).
struct NastaveniCitaceZalozky {
    int32_t Rezim = 0;
    int32_t Filtr = 0;
    bool ResetPovolen = false;
    int32_t PolaritaResetu = 0;
    uint32_t Rozsah = 0;
    uint32_t Prednastaveni = 0;
};

struct HodnotaCitaceZalozky {
    uint32_t Hodnota = 0;
    uint8_t Stav = 0;  // the status byte, or the counter's input signal (StavovyBajt false)
};

// The counters as the tab drives them.
struct ZalozkaCNTRodiny {
    size_t Pocet;
    bool Nastaveni;     // each counter takes NastaveniCitaceZalozky
    uint32_t Max;       // the largest range and preset
    bool StavovyBajt;   // HodnotaCitaceZalozky::Stav is a status byte (else the input signal)
    // Sets the counters up with `nastaveni` (Pocet of them; ignored by a family without
    // settings) and starts them.
    void (*Spust)(const TKarta& karta, std::span<const NastaveniCitaceZalozky> nastaveni);
    void (*Zastav)(const TKarta& karta);
    void (*Nuluj)(const TKarta& karta);
    // Captures the counters and reads each one's value and status.
    std::vector<HodnotaCitaceZalozky> (*Cti)(const TKarta& karta);
};
