// The one table of card models: per PCI model code its name, the family that drives
// it, the card window that shows it, and what the model carries beyond its family.
// Every place that needs to know something about a model reads it here; nothing else
// compares model codes. What a family's cards carry and how the program drives them is
// the family's description record (drivers/Rodiny), reached by the family enum below;
// the windows key their classes by the window enum.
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

// One row of the table; rows name their fields, and a field left out keeps its default.
struct ModelKarty {
    uint32_t Kod = 0;
    const char* Nazev = "";
    RodinaKaret Rodina = RodinaKaret::Zadna;
    TypOkna Okno = TypOkna::Zadne;
    // AOUT0 and AOUT1 with their range jumpers: one model of the multifunction family.
    bool AnalogoveVystupy = false;
};

// The catalogue entry of a model code; nullptr for a code the catalogue does not know.
const ModelKarty* NajdiModel(uint32_t kodModelu);
