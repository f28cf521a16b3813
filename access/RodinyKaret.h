// The one table of card models: per PCI model code its name, the family unit that
// drives it, the card window that shows it, and what the card carries. Every place
// that needs to know something about a model reads it here; nothing else compares
// model codes. Layers above key their own tables (the family units' operations, the
// window classes) by the enums below.
#pragma once

#include <cstdint>

// The family unit that drives a configurable model.
enum class RodinaKaret : uint8_t {
    Zadna,  // not configurable by this program
    MFX5380K,
    GDV5830S,
    GDV5930S,
    LXR5120ST,
    LXR5260ST,
};

// The card window of a model. The odd model codes of the configurable families are
// configurable but have no window.
enum class TypOkna : uint8_t {
    Zadne,
    MFX5380KNR,
    MFX5380KP,
    GDV5830S,
    GDV5930S,
    LXR5120ST,
    LXR5260ST,
};

struct ModelKarty {
    uint32_t Kod;
    const char* Nazev;
    RodinaKaret Rodina;
    TypOkna Okno;
    bool Mikropocitac;      // reached through the bridge UART; keeps the FPGA image
    bool Fpga;
    bool AnalogoveVystupy;
};

// The catalogue entry of a model code; nullptr for a code the catalogue does not know.
const ModelKarty* NajdiModel(uint32_t kodModelu);
