/*
 * Keeps the model catalogue as one constant array and answers lookups by walking it from the top.
 * The rows are in no strict order (1265 stands before 768), so the search cannot be replaced by a
 * binary one without sorting them first. A result points into the array, which lives as long as
 * the program, so callers may keep the pointer and must not free it.
 */
#include "access/RodinyKaret.h"

namespace {

using R = RodinaKaret;
using O = TypOkna;

// The odd code of each configurable model has no window; models of no family are
// listed by name only.
constexpr ModelKarty kModely[] = {
    {.Kod = 512, .Nazev = "LXR-5120R"},
    {.Kod = 513, .Nazev = "LXR-5120R"},
    {.Kod = 528, .Nazev = "LXR-5120S", .Rodina = R::LXR5120ST, .Okno = O::LXR5120ST},
    {.Kod = 529, .Nazev = "LXR-5120S", .Rodina = R::LXR5120ST},
    {.Kod = 530, .Nazev = "LXR-5120T", .Rodina = R::LXR5120ST, .Okno = O::LXR5120ST},
    {.Kod = 531, .Nazev = "LXR-5120T", .Rodina = R::LXR5120ST},
    {.Kod = 532, .Nazev = "LXR-5260S", .Rodina = R::LXR5260ST, .Okno = O::LXR5260ST},
    {.Kod = 533, .Nazev = "LXR-5260S", .Rodina = R::LXR5260ST},
    {.Kod = 534, .Nazev = "LXR-5260T", .Rodina = R::LXR5260ST, .Okno = O::LXR5260ST},
    {.Kod = 535, .Nazev = "LXR-5260T", .Rodina = R::LXR5260ST},
    {.Kod = 576, .Nazev = "MFX-5380KN", .Rodina = R::MFX5380K, .Okno = O::MFX5380KNR},
    {.Kod = 577, .Nazev = "MFX-5380KN", .Rodina = R::MFX5380K},
    {.Kod = 578, .Nazev = "MFX-5380KP", .Rodina = R::MFX5380K, .Okno = O::MFX5380KP, .AnalogoveVystupy = true},
    {.Kod = 579, .Nazev = "MFX-5380KP", .Rodina = R::MFX5380K, .AnalogoveVystupy = true},
    {.Kod = 580, .Nazev = "MFX-5380KR", .Rodina = R::MFX5380K, .Okno = O::MFX5380KNR},
    {.Kod = 581, .Nazev = "MFX-5380KR", .Rodina = R::MFX5380K},
    {.Kod = 752, .Nazev = "HBQ-2690W/QM9000_F0"},
    {.Kod = 753, .Nazev = "HBQ-2690W/QM9000_F1"},
    {.Kod = 1265, .Nazev = "HBQ-2690W/QM9000_F1"},
    {.Kod = 768, .Nazev = "GDV-5810R"},
    {.Kod = 769, .Nazev = "GDV-5810R"},
    {.Kod = 770, .Nazev = "GDV-5830S", .Rodina = R::GDV5830S, .Okno = O::GDV5830S},
    {.Kod = 771, .Nazev = "GDV-5830S"},
    {.Kod = 772, .Nazev = "GDV-5930S", .Rodina = R::GDV5930S, .Okno = O::GDV5930S},
    {.Kod = 773, .Nazev = "GDV-5930S"},
    {.Kod = 1025, .Nazev = "HBQ-2690W"},
};

}  // namespace

// Matches the exact code: 576 gives the row with a window, 577 the row of the same name without
// one, and 514 gives nullptr. The first match wins, so a second row with the same code would never
// be found.
const ModelKarty* NajdiModel(uint32_t kodModelu) {
    for (const ModelKarty& m : kModely) {
        if (m.Kod == kodModelu) return &m;
    }
    return nullptr;
}
