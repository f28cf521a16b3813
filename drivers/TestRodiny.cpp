#include "drivers/TestRodiny.h"

#include "access/RodinyKaret.h"
#include "drivers/U_GDV5830S.h"
#include "drivers/U_GDV5930S.h"
#include "drivers/U_LXR5120ST.h"
#include "drivers/U_LXR5260ST.h"
#include "drivers/U_MFX5380K.h"

namespace {

// The counting mode of the test: count/direction, which counts every edge on A of an
// encoder and of a pulse train alike (quadrature modes ignore a pulse train, up/down
// ignores an encoder). Preset 0, the widest range, no reset input.
constexpr int32_t kRezimCountDir = 4;

// ---- multifunction cards
void SpustMFX(const TKarta& karta) {
    std::array<U_MFX5380K::CitacMF, 2> c{};
    for (auto& x : c) x.Rezim = kRezimCountDir;
    U_MFX5380K::SpustCitace(karta, c);
}
std::vector<uint32_t> CtiMFX(const TKarta& karta) {
    std::array<U_MFX5380K::CitacMF, 2> c{};
    U_MFX5380K::CtiCitace(karta, c);
    return {c[0].Hodnota, c[1].Hodnota};
}
std::optional<uint16_t> DinMFX(const TKarta& karta) {
    const auto blok = U_MFX5380K::CtiBlokAIN(karta, kLimitAkviziceMs);
    if (!blok) return std::nullopt;
    return static_cast<uint16_t>((*blok)[16] | ((*blok)[17] << 8));
}
constexpr CitaceTestu kCitaceMFX{2, "předvolba 0 nahraná do zastavených čítačů", SpustMFX, U_MFX5380K::ZastavCitace,
                                 U_MFX5380K::NulujCitace, CtiMFX};
constexpr DigitalniVystupyTestu kVystupyMFX{U_MFX5380K::CtiDOUT, U_MFX5380K::ZapisDOUT, 16, DinMFX};

// ---- counter cards
std::optional<uint16_t> DinLXR(const TKarta& karta) { return U_LXR::CtiDIN(karta); }
constexpr DigitalniVystupyTestu kVystupyLXR{U_LXR::CtiDOUT, U_LXR::ZapisDOUT, 8, DinLXR};

void Spust5120(const TKarta& karta) {
    std::array<U_LXR5120ST::NastaveniCitace, LXR5120_POCET_CITACU> n{};
    for (auto& x : n) {
        x.Rezim = kRezimCountDir;
        x.Rozsah = 0xFFFFFF;
    }
    U_LXR5120ST::SpustCitace(karta, n);
}
std::vector<uint32_t> Cti5120(const TKarta& karta) {
    std::array<uint32_t, LXR5120_POCET_CITACU> h{};
    std::array<uint8_t, LXR5120_POCET_CITACU> s{};
    U_LXR5120ST::CtiCitace(karta, h, s);
    return {h.begin(), h.end()};
}
constexpr CitaceTestu kCitace5120{LXR5120_POCET_CITACU, "předvolba 0 nahraná do zastavených čítačů", Spust5120,
                                  U_LXR5120ST::ZastavCitace, U_LXR5120ST::NulujCitace, Cti5120};

std::vector<uint32_t> Cti5260(const TKarta& karta) {
    std::array<uint32_t, LXR5260_POCET_CITACU> h{};
    std::array<uint8_t, LXR5260_POCET_CITACU> v{};
    U_LXR5260ST::CtiCitace(karta, h, v);
    return {h.begin(), h.end()};
}
constexpr CitaceTestu kCitace5260{LXR5260_POCET_CITACU, "nulování všech čítačů", U_LXR5260ST::SpustCitace,
                                  U_LXR5260ST::ZastavCitace, U_LXR5260ST::NulujCitace, Cti5260};

// ---- the families
const TestRodiny kMFX{U_MFX5380K::ZmerIRQ, &kCitaceMFX, &kVystupyMFX, true, true, nullptr};
const TestRodiny kGDV5830S{U_GDV::ZmerIRQ, nullptr, nullptr, false, false, &U_GDV::kGDV5830S};
const TestRodiny kGDV5930S{U_GDV::ZmerIRQ, nullptr, nullptr, false, false, &U_GDV::kGDV5930S};
const TestRodiny kLXR5120{U_LXR5120ST::ZmerIRQ, &kCitace5120, &kVystupyLXR, false, false, nullptr};
const TestRodiny kLXR5260{U_LXR5260ST::ZmerIRQ, &kCitace5260, &kVystupyLXR, false, false, nullptr};

}  // namespace

const TestRodiny* TestRodinyKarty(uint32_t kodModelu) {
    const ModelKarty* m = NajdiModel(kodModelu);
    if (m == nullptr) return nullptr;
    switch (m->Rodina) {
    case RodinaKaret::MFX5380K: return &kMFX;
    case RodinaKaret::GDV5830S: return &kGDV5830S;
    case RodinaKaret::GDV5930S: return &kGDV5930S;
    case RodinaKaret::LXR5120ST: return &kLXR5120;
    case RodinaKaret::LXR5260ST: return &kLXR5260;
    case RodinaKaret::Zadna: return nullptr;
    }
    return nullptr;
}
