#include "sim/Katalog.h"

#include <array>

namespace sim {
namespace {

constexpr std::array<ModelKatalogu, 26> katalog{{
    {512, "LXR-5120R", Rodina::Jina},
    {513, "LXR-5120R", Rodina::Jina},
    {528, "LXR-5120S", Rodina::LXR5120},
    {529, "LXR-5120S", Rodina::LXR5120},
    {530, "LXR-5120T", Rodina::LXR5120},
    {531, "LXR-5120T", Rodina::LXR5120},
    {532, "LXR-5260S", Rodina::LXR5260},
    {533, "LXR-5260S", Rodina::LXR5260},
    {534, "LXR-5260T", Rodina::LXR5260},
    {535, "LXR-5260T", Rodina::LXR5260},
    {576, "MFX-5380KN", Rodina::MFX5380K},
    {577, "MFX-5380KN", Rodina::MFX5380K},
    {578, "MFX-5380KP", Rodina::MFX5380K},
    {579, "MFX-5380KP", Rodina::MFX5380K},
    {580, "MFX-5380KR", Rodina::MFX5380K},
    {581, "MFX-5380KR", Rodina::MFX5380K},
    {752, "HBQ-2690W/QM9000_F0", Rodina::Jina},
    {753, "HBQ-2690W/QM9000_F1", Rodina::Jina},
    {1265, "HBQ-2690W/QM9000_F1", Rodina::Jina},
    {768, "GDV-5810R", Rodina::Jina},
    {769, "GDV-5810R", Rodina::Jina},
    {770, "GDV-5830S", Rodina::GDV5830S},
    // 771 and 773 carry the names of their families but the program does not
    // configure them; the simulator gives them no family register model either.
    {771, "GDV-5830S", Rodina::Jina},
    {772, "GDV-5930S", Rodina::GDV5930S},
    {773, "GDV-5930S", Rodina::Jina},
    {1025, "HBQ-2690W", Rodina::Jina},
}};

}  // namespace

const ModelKatalogu* NajdiModel(uint32_t kod) {
    for (const ModelKatalogu& m : katalog) {
        if (m.kod == kod) return &m;
    }
    return nullptr;
}

}  // namespace sim
