/*
 * Adapts the family units' functions to the uniform signatures of CitaceTestu and
 * DigitalniVystupyTestu, through which the card test drives counters and digital lines. The small
 * wrappers supply counting settings and repack readings into a vector or an optional; where a
 * unit's function already fits, the record points straight at it. The wrappers keep no state
 * between calls.
 */
#include "drivers/TestRodiny.h"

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
    // Element 16 gives bits 0-7 and element 17 bits 8-15: 0x34 and 0x12 become 0x1234, one bit for
    // each of the record's 16 inputs.
    return static_cast<uint16_t>((*blok)[16] | ((*blok)[17] << 8));
}

// ---- counter cards
std::optional<uint16_t> DinLXR(const TKarta& karta) { return U_LXR::CtiDIN(karta); }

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
    // CtiCitace takes this second array too, but its contents are not passed on.
    std::array<uint8_t, LXR5120_POCET_CITACU> s{};
    U_LXR5120ST::CtiCitace(karta, h, s);
    return {h.begin(), h.end()};
}

std::vector<uint32_t> Cti5260(const TKarta& karta) {
    std::array<uint32_t, LXR5260_POCET_CITACU> h{};
    std::array<uint8_t, LXR5260_POCET_CITACU> v{};
    U_LXR5260ST::CtiCitace(karta, h, v);
    return {h.begin(), h.end()};
}

}  // namespace

// Filled by position: start, stop and clear share one function type, so swapping them would still
// compile.
const CitaceTestu kCitaceTestuMFX5380K{2, "předvolba 0 nahraná do zastavených čítačů", SpustMFX,
                                       U_MFX5380K::ZastavCitace, U_MFX5380K::NulujCitace, CtiMFX};
const DigitalniVystupyTestu kVystupyTestuMFX5380K{U_MFX5380K::CtiDOUT, U_MFX5380K::ZapisDOUT, 16, DinMFX};

const DigitalniVystupyTestu kVystupyTestuLXR{U_LXR::CtiDOUT, U_LXR::ZapisDOUT, 8, DinLXR};
const CitaceTestu kCitaceTestuLXR5120ST{LXR5120_POCET_CITACU, "předvolba 0 nahraná do zastavených čítačů", Spust5120,
                                        U_LXR5120ST::ZastavCitace, U_LXR5120ST::NulujCitace, Cti5120};
// SpustCitace needs only the card here, so no wrapper sets a mode or range as Spust5120 does.
const CitaceTestu kCitaceTestuLXR5260ST{LXR5260_POCET_CITACU, "nulování všech čítačů", U_LXR5260ST::SpustCitace,
                                        U_LXR5260ST::ZastavCitace, U_LXR5260ST::NulujCitace, Cti5260};
