// The simulator's catalogue of card models and their families.
#include "sim/Katalog.h"

#include <algorithm>
#include <vector>

#include "sim/ModelGDV.h"
#include "sim/ModelKarty.h"
#include "sim/ModelLXR.h"
#include "sim/ModelMFX.h"
#include "sim/ObrazFpga.h"

namespace sim {
namespace {

template <class Model>
std::unique_ptr<ModelOkna> VytvorModelRodiny(KartaSim& karta) {
    return std::make_unique<Model>(karta);
}

// A model of the catalogue without a family model: the identity bytes and the recorded
// register file only.
constexpr RodinaSim rodinaZadna{
    .nazev = "bez rodiny",
    .vytvorModel = VytvorModelRodiny<ModelKarty>,
};

constexpr RodinaSim rodinaMFX5380K{
    .nazev = "MFX-5380K",
    .vytvorModel = VytvorModelRodiny<ModelMFX>,
    .logikaTyp = 0x53,
    .mikropocitac = true,
    .blokuFpga = BLOKY_OBRAZU_FPGA,
    .analogoveVstupy = true,
    .pocetCitacu = 2,
};

constexpr RodinaSim rodinaGDV5830S{
    .nazev = "GDV-5830S",
    .vytvorModel = VytvorModelRodiny<ModelGDV>,
    .logikaTyp = 0x58,
    .portyDIO = true,
};

constexpr RodinaSim rodinaGDV5930S{
    .nazev = "GDV-5930S",
    .vytvorModel = VytvorModelRodiny<ModelGDV>,
    .logikaTyp = 0x59,
    .portyDIO = true,
    .pevneSmery = true,
};

// Three 24-bit counters with registers of their own, each fed by an encoder.
constexpr RodinaSim rodinaLXR5120{
    .nazev = "LXR-5120",
    .vytvorModel = VytvorModelRodiny<ModelLXR>,
    .logikaTyp = 0x51,
    .mikropocitac = true,
    .blokuFpga = BLOKY_OBRAZU_FPGA,
    .pocetCitacu = 3,
    .citaceSEnkodery = true,
};

// 24 counters of 32 bits in three groups of eight behind the selector register.
constexpr RodinaSim rodinaLXR5260{
    .nazev = "LXR-5260",
    .vytvorModel = VytvorModelRodiny<ModelLXR>,
    .logikaTyp = 0x52,
    .mikropocitac = true,
    .blokuFpga = BLOKY_OBRAZU_FPGA,
    .pocetCitacu = 24,
    .skupinyCitacu = 3,
};

constexpr ModelKatalogu katalogModelu[] = {
    {.kod = 512, .nazev = "LXR-5120R", .rodina = &rodinaZadna},
    {.kod = 513, .nazev = "LXR-5120R", .rodina = &rodinaZadna},
    {.kod = 528, .nazev = "LXR-5120S", .rodina = &rodinaLXR5120},
    {.kod = 529, .nazev = "LXR-5120S", .rodina = &rodinaLXR5120},
    {.kod = 530, .nazev = "LXR-5120T", .rodina = &rodinaLXR5120},
    {.kod = 531, .nazev = "LXR-5120T", .rodina = &rodinaLXR5120},
    {.kod = 532, .nazev = "LXR-5260S", .rodina = &rodinaLXR5260},
    {.kod = 533, .nazev = "LXR-5260S", .rodina = &rodinaLXR5260},
    {.kod = 534, .nazev = "LXR-5260T", .rodina = &rodinaLXR5260},
    {.kod = 535, .nazev = "LXR-5260T", .rodina = &rodinaLXR5260},
    {.kod = 576, .nazev = "MFX-5380KN", .rodina = &rodinaMFX5380K},
    {.kod = 577, .nazev = "MFX-5380KN", .rodina = &rodinaMFX5380K},
    {.kod = 578, .nazev = "MFX-5380KP", .rodina = &rodinaMFX5380K, .analogoveVystupy = true},
    {.kod = 579, .nazev = "MFX-5380KP", .rodina = &rodinaMFX5380K, .analogoveVystupy = true},
    {.kod = 580, .nazev = "MFX-5380KR", .rodina = &rodinaMFX5380K},
    {.kod = 581, .nazev = "MFX-5380KR", .rodina = &rodinaMFX5380K},
    // The longest names do not fit the identity's 16 characters; these cards have no
    // microcontroller to tell them anyway.
    {.kod = 752, .nazev = "HBQ-2690W/QM9000_F0", .rodina = &rodinaZadna, .typoveOznaceni = "HBQ-2690W/QM9000"},
    {.kod = 753, .nazev = "HBQ-2690W/QM9000_F1", .rodina = &rodinaZadna, .typoveOznaceni = "HBQ-2690W/QM9000"},
    {.kod = 1265, .nazev = "HBQ-2690W/QM9000_F1", .rodina = &rodinaZadna, .typoveOznaceni = "HBQ-2690W/QM9000"},
    {.kod = 768, .nazev = "GDV-5810R", .rodina = &rodinaZadna},
    {.kod = 769, .nazev = "GDV-5810R", .rodina = &rodinaZadna},
    {.kod = 770, .nazev = "GDV-5830S", .rodina = &rodinaGDV5830S},
    // 771 and 773 carry the names of their families but the program does not
    // configure them; the simulator gives them no family register model either.
    {.kod = 771, .nazev = "GDV-5830S", .rodina = &rodinaZadna},
    {.kod = 772, .nazev = "GDV-5930S", .rodina = &rodinaGDV5930S},
    {.kod = 773, .nazev = "GDV-5930S", .rodina = &rodinaZadna},
    {.kod = 1025, .nazev = "HBQ-2690W", .rodina = &rodinaZadna},
};

}  // namespace

const ModelKatalogu* NajdiModel(uint32_t kod) {
    for (const ModelKatalogu& m : katalogModelu) {
        if (m.kod == kod) return &m;
    }
    return nullptr;
}

std::span<const ModelKatalogu> Katalog() { return katalogModelu; }

std::string KodyModelu(bool (*ma)(const ModelKatalogu&)) {
    std::vector<uint32_t> kody;
    for (const ModelKatalogu& m : katalogModelu) {
        if (ma(m)) kody.push_back(m.kod);
    }
    std::sort(kody.begin(), kody.end());
    std::string s;
    for (size_t i = 0; i < kody.size();) {
        size_t j = i;
        while (j + 1 < kody.size() && kody[j + 1] == kody[j] + 1) ++j;
        if (!s.empty()) s += ", ";
        s += std::to_string(kody[i]);
        if (j > i) s += "-" + std::to_string(kody[j]);
        i = j + 1;
    }
    return s;
}

std::string NazvyModelu(bool (*ma)(const ModelKatalogu&)) {
    std::vector<std::string> nazvy;
    for (const ModelKatalogu& m : katalogModelu) {
        if (ma(m) && std::find(nazvy.begin(), nazvy.end(), m.nazev) == nazvy.end()) nazvy.emplace_back(m.nazev);
    }
    std::string s;
    for (const std::string& n : nazvy) s += (s.empty() ? "" : ", ") + n;
    return s;
}

}  // namespace sim
