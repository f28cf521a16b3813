#include "access/RodinyKaret.h"

namespace {

using R = RodinaKaret;
using O = TypOkna;

// Code, name, family unit, window, microcontroller, FPGA, analog outputs.
constexpr ModelKarty kModely[] = {
    {512, "LXR-5120R", R::Zadna, O::Zadne, false, false, false},
    {513, "LXR-5120R", R::Zadna, O::Zadne, false, false, false},
    {528, "LXR-5120S", R::LXR5120ST, O::LXR5120ST, true, true, false},
    {529, "LXR-5120S", R::LXR5120ST, O::Zadne, true, true, false},
    {530, "LXR-5120T", R::LXR5120ST, O::LXR5120ST, true, true, false},
    {531, "LXR-5120T", R::LXR5120ST, O::Zadne, true, true, false},
    {532, "LXR-5260S", R::LXR5260ST, O::LXR5260ST, true, true, false},
    {533, "LXR-5260S", R::LXR5260ST, O::Zadne, true, true, false},
    {534, "LXR-5260T", R::LXR5260ST, O::LXR5260ST, true, true, false},
    {535, "LXR-5260T", R::LXR5260ST, O::Zadne, true, true, false},
    {576, "MFX-5380KN", R::MFX5380K, O::MFX5380KNR, true, true, false},
    {577, "MFX-5380KN", R::MFX5380K, O::Zadne, true, true, false},
    {578, "MFX-5380KP", R::MFX5380K, O::MFX5380KP, true, true, true},
    {579, "MFX-5380KP", R::MFX5380K, O::Zadne, true, true, true},
    {580, "MFX-5380KR", R::MFX5380K, O::MFX5380KNR, true, true, false},
    {581, "MFX-5380KR", R::MFX5380K, O::Zadne, true, true, false},
    {752, "HBQ-2690W/QM9000_F0", R::Zadna, O::Zadne, false, false, false},
    {753, "HBQ-2690W/QM9000_F1", R::Zadna, O::Zadne, false, false, false},
    {1265, "HBQ-2690W/QM9000_F1", R::Zadna, O::Zadne, false, false, false},
    {768, "GDV-5810R", R::Zadna, O::Zadne, false, false, false},
    {769, "GDV-5810R", R::Zadna, O::Zadne, false, false, false},
    {770, "GDV-5830S", R::GDV5830S, O::GDV5830S, false, false, false},
    {771, "GDV-5830S", R::Zadna, O::Zadne, false, false, false},
    {772, "GDV-5930S", R::GDV5930S, O::GDV5930S, false, false, false},
    {773, "GDV-5930S", R::Zadna, O::Zadne, false, false, false},
    {1025, "HBQ-2690W", R::Zadna, O::Zadne, false, false, false},
};

}  // namespace

const ModelKarty* NajdiModel(uint32_t kodModelu) {
    for (const ModelKarty& m : kModely) {
        if (m.Kod == kodModelu) return &m;
    }
    return nullptr;
}
