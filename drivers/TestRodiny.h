// What the card test asks of a family unit beside identification: its interrupt test
// measured without the thread, its counters started, stopped, cleared and read (each
// family its own way), its digital outputs read back and its digital inputs read, and
// its digital I/O model. A family that lacks one of them has nullptr there. The card
// test (kontroly/) chooses its checks from this record and never asks for the family.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "access/U_KxType.h"
#include "drivers/ThreadIRQ.h"

namespace U_GDV {
struct ModelDIO;
}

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

struct TestRodiny {
    bool (*ZmerIRQ)(TKarta& karta, uint32_t ms, MereniIRQ& mereni, std::string& zprava) = nullptr;
    const CitaceTestu* Citace = nullptr;
    const DigitalniVystupyTestu* DigitalniVystupy = nullptr;
    bool AnalogoveVstupy = false;          // AIN0-7 with programmable gain
    bool KonfiguracniBlok = false;         // the outputs' power-up state in the microcontroller
    const U_GDV::ModelDIO* DigitalniIO = nullptr;
};

// Longest wait for one acquisition of the analog inputs in the card test; a card still
// busy after it fails the check instead of holding the test forever.
inline constexpr uint32_t kLimitAkviziceMs = 500;

// The record of the family that drives a model; nullptr for a model no family drives.
const TestRodiny* TestRodinyKarty(uint32_t kodModelu);
