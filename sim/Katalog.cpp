// The simulator's catalogue of card models.
#include "sim/Katalog.h"

#include <array>

namespace sim {
namespace {

constexpr std::array<ModelKatalogu, 26> katalog{{
    {512, "LXR-5120R", Rodina::Jina, false, false},
    {513, "LXR-5120R", Rodina::Jina, false, false},
    {528, "LXR-5120S", Rodina::LXR5120, true, false},
    {529, "LXR-5120S", Rodina::LXR5120, true, false},
    {530, "LXR-5120T", Rodina::LXR5120, true, false},
    {531, "LXR-5120T", Rodina::LXR5120, true, false},
    {532, "LXR-5260S", Rodina::LXR5260, true, false},
    {533, "LXR-5260S", Rodina::LXR5260, true, false},
    {534, "LXR-5260T", Rodina::LXR5260, true, false},
    {535, "LXR-5260T", Rodina::LXR5260, true, false},
    {576, "MFX-5380KN", Rodina::MFX5380K, true, false},
    {577, "MFX-5380KN", Rodina::MFX5380K, true, false},
    {578, "MFX-5380KP", Rodina::MFX5380K, true, true},
    {579, "MFX-5380KP", Rodina::MFX5380K, true, true},
    {580, "MFX-5380KR", Rodina::MFX5380K, true, false},
    {581, "MFX-5380KR", Rodina::MFX5380K, true, false},
    {752, "HBQ-2690W/QM9000_F0", Rodina::Jina, false, false},
    {753, "HBQ-2690W/QM9000_F1", Rodina::Jina, false, false},
    {1265, "HBQ-2690W/QM9000_F1", Rodina::Jina, false, false},
    {768, "GDV-5810R", Rodina::Jina, false, false},
    {769, "GDV-5810R", Rodina::Jina, false, false},
    {770, "GDV-5830S", Rodina::GDV5830S, false, false},
    // 771 and 773 carry the names of their families but the program does not
    // configure them; the simulator gives them no family register model either.
    {771, "GDV-5830S", Rodina::Jina, false, false},
    {772, "GDV-5930S", Rodina::GDV5930S, false, false},
    {773, "GDV-5930S", Rodina::Jina, false, false},
    {1025, "HBQ-2690W", Rodina::Jina, false, false},
}};

}  // namespace

const ModelKatalogu* NajdiModel(uint32_t kod) {
    for (const ModelKatalogu& m : katalog) {
        if (m.kod == kod) return &m;
    }
    return nullptr;
}

}  // namespace sim
