// What the card test asks of a family unit beside identification and its interrupt test:
// its counters started, stopped, cleared and read (each family its own way), its
// digital outputs read back and its digital inputs read. The family's record
// (drivers/Rodiny) points at them, or has nullptr where the family lacks them; the card
// test (kontroly/) chooses its checks from that record and never asks for the family.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "access/U_KxType.h"

// The counters as the card test drives them: counting from 0 in a mode in which any
// source (an encoder or a pulse train) moves them.
struct CitaceTestu {
    int Pocet;
    const char* ZpusobNulovani;  // how the family clears them, for the report
    void (*Spust)(const TKarta& karta);
    void (*Zastav)(const TKarta& karta);
    void (*Nuluj)(const TKarta& karta);  // clears them, counting stopped
    std::vector<uint32_t> (*Cti)(const TKarta& karta);
};

// The digital outputs DOUT0-7 and the digital inputs a loop-back plug brings them to.
struct DigitalniVystupyTestu {
    uint8_t (*CtiDOUT)(const TKarta& karta);
    void (*ZapisDOUT)(const TKarta& karta, uint8_t hodnota);
    int PocetDIN;
    // The inputs DIN0.. as bits; nothing when the card did not deliver them.
    std::optional<uint16_t> (*CtiDIN)(const TKarta& karta);
};

// What the families give the card test; the family records (drivers/Rodiny) point at
// them.
extern const CitaceTestu kCitaceTestuMFX5380K;
extern const CitaceTestu kCitaceTestuLXR5120ST;
extern const CitaceTestu kCitaceTestuLXR5260ST;
extern const DigitalniVystupyTestu kVystupyTestuMFX5380K;
extern const DigitalniVystupyTestu kVystupyTestuLXR;

// Longest wait for one acquisition of the analog inputs in the card test; a card still
// busy after it fails the check instead of holding the test forever.
inline constexpr uint32_t kLimitAkviziceMs = 500;

