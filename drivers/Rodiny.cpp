/*
 * Keeps one constant record per card family in a static table and answers lookups into it. A model
 * code goes through NajdiModel to a family value, which NajdiRodinu then matches against the
 * records; AnalogoveVystupyKarty also asks the model's own row. The results point into the table
 * or at objects its records refer to, so callers neither own nor free them. A lookup that finds
 * nothing answers nullptr, which callers must check before use.
 */
#include "drivers/Rodiny.h"


#include "drivers/U_GDV5830S.h"
#include "drivers/U_GDV5930S.h"
#include "drivers/U_LXR5120ST.h"
#include "drivers/U_LXR5260ST.h"
#include "drivers/U_MFX5380K.h"
#include "drivers/ZalozkyRodiny.h"

namespace {

// A field left out of a record keeps its default from PopisRodiny (nullptr, false or 0), which is
// how a missing ability is told: the GDV records name no Citace, so it reads nullptr. The
// initializers must follow the order in which the struct declares its fields, or the record does
// not compile.
constexpr PopisRodiny kRodiny[] = {
    {
        .Rodina = RodinaKaret::MFX5380K,
        .Nazev = "MFX-5380K",
        .IdentifikaceKarty = U_MFX5380K::IdentifikaceKarty,
        .InfoKarty = U_MFX5380K::InfoKarty,
        // Started with the window's input gains (SpustIRQSeZesilenim).
        .SpustIRQ = nullptr,
        .ZastavIRQ = U_MFX5380K::ZastavIRQ,
        .ZmerIRQ = U_MFX5380K::ZmerIRQ,
        .ZnakuZalohy = ZALOHA_ZNAKU_MFX,
        .Mikropocitac = true,
        .ObrazFpga = true,
        .KonfiguracniBlok = &U_MFX5380K::kKonfiguracniBlok,
        .AnalogoveVstupy = &U_MFX5380K::kAnalogoveVstupy,
        .AnalogoveVystupy = &U_MFX5380K::kAnalogoveVystupy,
        .Citace = &U_MFX5380K::kCitaceTestu,
        .DigitalniVystupy = &U_MFX5380K::kVystupyTestu,
        .Zaznam = &U_MFX5380K::kZaznam,
        .ZalozkaAIN = &U_MFX5380K::kZalozkaAIN,
        .ZalozkaDIN = &U_MFX5380K::kZalozkaDIN,
        .ZalozkaDOUT = &U_MFX5380K::kZalozkaDOUT,
        .ZalozkaCNT = &U_MFX5380K::kZalozkaCNT,
        .SpustIRQSeZesilenim = U_MFX5380K::SpustIRQSeZesilenim,
    },
    {
        .Rodina = RodinaKaret::GDV5830S,
        .Nazev = "GDV-5830S",
        .IdentifikaceKarty = U_GDV5830S::IdentifikaceKarty,
        .InfoKarty = U_GDV5830S::InfoKarty,
        .SpustIRQ = U_GDV5830S::SpustIRQ,
        .ZastavIRQ = U_GDV5830S::ZastavIRQ,
        .ZmerIRQ = U_GDV5830S::ZmerIRQ,
        .Zone5 = true,
        .DigitalniIO = &U_GDV5830S::kModel,
        .Zaznam = &U_GDV5830S::kZaznam,
    },
    {
        .Rodina = RodinaKaret::GDV5930S,
        .Nazev = "GDV-5930S",
        .IdentifikaceKarty = U_GDV5930S::IdentifikaceKarty,
        .InfoKarty = U_GDV5930S::InfoKarty,
        .SpustIRQ = U_GDV5930S::SpustIRQ,
        .ZastavIRQ = U_GDV5930S::ZastavIRQ,
        .ZmerIRQ = U_GDV5930S::ZmerIRQ,
        .Zone5 = true,
        .DigitalniIO = &U_GDV5930S::kModel,
        .Zaznam = &U_GDV5930S::kZaznam,
    },
    {
        .Rodina = RodinaKaret::LXR5120ST,
        .Nazev = "LXR-5120ST",
        .IdentifikaceKarty = U_LXR5120ST::IdentifikaceKarty,
        .InfoKarty = U_LXR5120ST::InfoKarty,
        .SpustIRQ = U_LXR5120ST::SpustIRQ,
        .ZastavIRQ = U_LXR5120ST::ZastavIRQ,
        .ZmerIRQ = U_LXR5120ST::ZmerIRQ,
        .ZnakuZalohy = ZALOHA_ZNAKU_LXR,
        .Mikropocitac = true,
        .ObrazFpga = true,
        .Citace = &U_LXR5120ST::kCitaceTestu,
        .DigitalniVystupy = &U_LXR5120ST::kVystupyTestu,
        .Zaznam = &U_LXR5120ST::kZaznam,
        .ZalozkaDIN = &U_LXR5120ST::kZalozkaDIN,
        .ZalozkaDOUT = &U_LXR5120ST::kZalozkaDOUT,
        .ZalozkaCNT = &U_LXR5120ST::kZalozkaCNT,
    },
    {
        .Rodina = RodinaKaret::LXR5260ST,
        .Nazev = "LXR-5260ST",
        .IdentifikaceKarty = U_LXR5260ST::IdentifikaceKarty,
        .InfoKarty = U_LXR5260ST::InfoKarty,
        .SpustIRQ = U_LXR5260ST::SpustIRQ,
        .ZastavIRQ = U_LXR5260ST::ZastavIRQ,
        .ZmerIRQ = U_LXR5260ST::ZmerIRQ,
        .ZnakuZalohy = ZALOHA_ZNAKU_LXR,
        .Mikropocitac = true,
        .ObrazFpga = true,
        .Citace = &U_LXR5260ST::kCitaceTestu,
        .DigitalniVystupy = &U_LXR5260ST::kVystupyTestu,
        .Zaznam = &U_LXR5260ST::kZaznam,
        .ZalozkaDIN = &U_LXR5260ST::kZalozkaDIN,
        .ZalozkaDOUT = &U_LXR5260ST::kZalozkaDOUT,
        .ZalozkaCNT = &U_LXR5260ST::kZalozkaCNT,
    },
};

}  // namespace

const PopisRodiny* NajdiRodinu(RodinaKaret rodina) {
    // Iterates by reference because the address of r is returned; the address of a loop copy would
    // dangle.
    for (const PopisRodiny& r : kRodiny) {
        if (r.Rodina == rodina) return &r;
    }
    return nullptr;
}

std::span<const PopisRodiny> VsechnyRodiny() { return kRodiny; }

// The model's row and its family's record must both agree: an MFX-5380K model whose row has
// AnalogoveVystupy false gets nullptr although the record carries the outputs.
const AnalogoveVystupyTestu* AnalogoveVystupyKarty(uint32_t kodModelu) {
    const ModelKarty* model = NajdiModel(kodModelu);
    const PopisRodiny* rodina = RodinaKarty(kodModelu);
    // The null checks come first so that short-circuiting keeps model from being dereferenced for
    // an unknown code.
    return model != nullptr && rodina != nullptr && model->AnalogoveVystupy ? rodina->AnalogoveVystupy : nullptr;
}

const PopisRodiny* RodinaKarty(uint32_t kodModelu) {
    const ModelKarty* model = NajdiModel(kodModelu);
    // A known model still ends in nullptr when its family has no record.
    return model != nullptr ? NajdiRodinu(model->Rodina) : nullptr;
}
