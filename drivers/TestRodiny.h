// What the card test asks of a family unit beside identification and its interrupt test:
// its counters started, stopped, cleared and read (each family its own way), its
// digital outputs read back and its digital inputs read. The family's record
// (drivers/Rodiny) points at them, or has nullptr where the family lacks them; the card
// test (kontroly/) chooses its checks from that record and never asks for the family.
// Each family unit defines its own records (U_MFX5380K::kCitaceTestu, ...).
#pragma once

#include <array>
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

// The analog inputs with programmable gain (the multifunction cards' AIN0-7), as the
// card test and its loop-back plug measure them.
struct AnalogoveVstupyTestu {
    int Pocet;          // inputs
    int PocetZesileni;  // gain codes 0 .. PocetZesileni-1 (1x, 2x, 4x ...)
    // Programs the scan with every input at gain code `zesileni`.
    void (*Nastav)(const TKarta& karta, int zesileni);
    // One acquisition within `limitMs` ms: every input in volts at gain code
    // `zesileni`; nothing when the card was still busy.
    std::optional<std::vector<double>> (*Zmer)(const TKarta& karta, int zesileni, uint32_t limitMs);
    // The volts of the highest code at a gain (the range's end), and the range's name.
    double (*PlnyRozsah)(int zesileni);
    std::string (*NazevRozsahu)(int zesileni);
};

// Analog outputs whose ranges jumpers select (the MFX-5380KP's AOUT0 and AOUT1): a
// model has them when its row in the model table says so (AnalogoveVystupyKarty).
struct AnalogoveVystupyTestu {
    std::array<uint8_t, 2> (*CtiRozsahy)(const TKarta& karta);  // range codes as the jumpers select
    std::array<uint16_t, 2> (*CtiKody)(const TKarta& karta);
    void (*ZapisKody)(const TKarta& karta, uint16_t kod0, uint16_t kod1);
    std::string (*NazevRozsahu)(uint8_t rozsah);  // "0÷5V", "±5V", "0÷10V", "???"
    int32_t (*NapetiNaKod)(uint8_t rozsah, double napeti);
    double (*KodNaNapeti)(uint8_t rozsah, uint16_t kod);
};

// The counting mode the card test and a recording without a window count in where a
// family takes a mode: count/direction, which counts every edge on A of an encoder and
// of a pulse train alike (quadrature modes ignore a pulse train, up/down ignores an
// encoder).
inline constexpr int32_t kRezimTestuCitacu = 4;

// Longest wait for one acquisition of the analog inputs in the card test; a card still
// busy after it fails the check instead of holding the test forever.
inline constexpr uint32_t kLimitAkviziceMs = 500;

