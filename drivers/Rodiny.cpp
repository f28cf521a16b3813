#include "drivers/Rodiny.h"

#include "drivers/TestRodiny.h"
#include "drivers/U_GDV5830S.h"
#include "drivers/U_GDV5930S.h"
#include "drivers/U_LXR5120ST.h"
#include "drivers/U_LXR5260ST.h"
#include "drivers/U_MFX5380K.h"
#include "drivers/VzorkovaniKarty.h"

namespace {

constexpr PopisRodiny kRodiny[] = {
    {
        .Rodina = RodinaKaret::MFX5380K,
        .IdentifikaceKarty = U_MFX5380K::IdentifikaceKarty,
        .InfoKarty = U_MFX5380K::InfoKarty,
        // Started by its window with the window's input gains (U_MFX5380K::SpustIRQ).
        .SpustIRQ = nullptr,
        .ZastavIRQ = U_MFX5380K::ZastavIRQ,
        .ZmerIRQ = U_MFX5380K::ZmerIRQ,
        .ZnakuZalohy = ZALOHA_ZNAKU_MFX,
        .Mikropocitac = true,
        .ObrazFpga = true,
        .KonfiguracniBlok = true,
        .AnalogoveVstupy = true,
        .Citace = &kCitaceTestuMFX5380K,
        .DigitalniVystupy = &kVystupyTestuMFX5380K,
        .Zaznam = &kZaznamMFX5380K,
    },
    {
        .Rodina = RodinaKaret::GDV5830S,
        .IdentifikaceKarty = U_GDV5830S::IdentifikaceKarty,
        .InfoKarty = U_GDV5830S::InfoKarty,
        .SpustIRQ = U_GDV5830S::SpustIRQ,
        .ZastavIRQ = U_GDV5830S::ZastavIRQ,
        .ZmerIRQ = U_GDV5830S::ZmerIRQ,
        .Zone5 = true,
        .DigitalniIO = &U_GDV5830S::kModel,
        .Zaznam = &kZaznamGDV5830S,
    },
    {
        .Rodina = RodinaKaret::GDV5930S,
        .IdentifikaceKarty = U_GDV5930S::IdentifikaceKarty,
        .InfoKarty = U_GDV5930S::InfoKarty,
        .SpustIRQ = U_GDV5930S::SpustIRQ,
        .ZastavIRQ = U_GDV5930S::ZastavIRQ,
        .ZmerIRQ = U_GDV5930S::ZmerIRQ,
        .Zone5 = true,
        .DigitalniIO = &U_GDV5930S::kModel,
        .Zaznam = &kZaznamGDV5930S,
    },
    {
        .Rodina = RodinaKaret::LXR5120ST,
        .IdentifikaceKarty = U_LXR5120ST::IdentifikaceKarty,
        .InfoKarty = U_LXR5120ST::InfoKarty,
        .SpustIRQ = U_LXR5120ST::SpustIRQ,
        .ZastavIRQ = U_LXR5120ST::ZastavIRQ,
        .ZmerIRQ = U_LXR5120ST::ZmerIRQ,
        .ZnakuZalohy = ZALOHA_ZNAKU_LXR,
        .Mikropocitac = true,
        .ObrazFpga = true,
        .Citace = &kCitaceTestuLXR5120ST,
        .DigitalniVystupy = &kVystupyTestuLXR,
        .Zaznam = &kZaznamLXR5120ST,
    },
    {
        .Rodina = RodinaKaret::LXR5260ST,
        .IdentifikaceKarty = U_LXR5260ST::IdentifikaceKarty,
        .InfoKarty = U_LXR5260ST::InfoKarty,
        .SpustIRQ = U_LXR5260ST::SpustIRQ,
        .ZastavIRQ = U_LXR5260ST::ZastavIRQ,
        .ZmerIRQ = U_LXR5260ST::ZmerIRQ,
        .ZnakuZalohy = ZALOHA_ZNAKU_LXR,
        .Mikropocitac = true,
        .ObrazFpga = true,
        .Citace = &kCitaceTestuLXR5260ST,
        .DigitalniVystupy = &kVystupyTestuLXR,
        .Zaznam = &kZaznamLXR5260ST,
    },
};

}  // namespace

const PopisRodiny* NajdiRodinu(RodinaKaret rodina) {
    for (const PopisRodiny& r : kRodiny) {
        if (r.Rodina == rodina) return &r;
    }
    return nullptr;
}

const PopisRodiny* RodinaKarty(uint32_t kodModelu) {
    const ModelKarty* model = NajdiModel(kodModelu);
    return model != nullptr ? NajdiRodinu(model->Rodina) : nullptr;
}
