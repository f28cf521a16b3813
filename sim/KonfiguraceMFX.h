// What is wired to a simulated multifunction card: the signals at its analog inputs,
// the pattern at its digital inputs, the encoders or pulse sources at its counters,
// its conversion time and the output range jumpers of the MFX-5380KP. Part of a
// card's configuration (keys in sim/README.md); the defaults make every input move.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

// The voltage at one analog input over time.
struct ZdrojSignalu {
    enum class Druh {
        Konstanta,  // `offset` volts
        Sinus,      // offset + amplitude * sin(2 pi f t)
        Pila,       // rises from offset - amplitude to offset + amplitude once per 1/f
        Sum,        // offset + uniform noise within +-amplitude, new at each acquisition
        VystupAOUT, // the voltage analog output `vystup` drives (a loop-back cable, MFX-5380KP)
    };
    Druh druh = Druh::Konstanta;
    double offset = 0.0;     // V
    double amplituda = 0.0;  // V
    double frekvence = 0.0;  // Hz
    int vystup = 0;          // VystupAOUT: AOUT0 or AOUT1
};

// The sixteen digital inputs over time.
struct VzorDIN {
    enum class Druh {
        Chodici,    // one bit walks DIN0 ... DIN15, one step per period
        Citac,      // a 16-bit binary count, one step per period
        Konstanta,  // `hodnota` always
        Smycka,     // DINn follows DOUTn (n = 0..7), a loop-back cable; the others read 0
    };
    Druh druh = Druh::Chodici;
    uint32_t periodaMs = 500;
    uint16_t hodnota = 0;
    // Smycka: bit n set, the wire DOUTn -> DINn is there; an input without its wire reads 0.
    uint8_t draty = 0xFF;

    // What DIN0-15 read with the outputs at `dout`, for the loop-back pattern.
    uint16_t ZeSmycky(uint8_t dout) const { return static_cast<uint16_t>(dout & draty); }
};

// What drives a counter's A, B and R inputs.
struct ZdrojCitace {
    enum class Druh {
        Enkoder,  // A and B in quadrature; B lags A when turning up, leads when down
        Pulzy,    // pulses on A; B a level, high for "down"
    };
    Druh druh = Druh::Enkoder;
    double rychlost = 0.0;  // encoder cycles or pulses per second
    bool dolu = false;
    uint32_t index = 0;     // R pulses high once every this many cycles/pulses; 0: R stays low
    // A stuck counter: its input stage passes nothing, so it never counts; presets,
    // clearing and captures still work.
    bool zasekly = false;
    // A stuck enable: the counter counts whether it is started or stopped.
    bool vzdyBezi = false;
};

struct KonfiguraceMFX {
    std::array<ZdrojSignalu, 8> ain{};
    VzorDIN din;
    std::array<ZdrojCitace, 2> citace{};
    uint32_t dobaPrevoduUs = 2000;          // from the start of an acquisition to its block
    std::array<uint8_t, 2> rozsahyAOUT{};   // range codes at 0x3D0 (MFX-5380KP), 0-3

    // The default wiring: moving signals on every input.
    static KonfiguraceMFX Vychozi();
};

}  // namespace sim
