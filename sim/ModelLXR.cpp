// BAR11 of the counter cards: inputs, outputs, counters and interrupt circuits; the
// identity bytes and every other offset are ModelKarty's.
#include "sim/ModelLXR.h"

#include "sim/Hodiny.h"
#include "sim/Katalog.h"
#include "sim/Pomocne.h"
#include "sim/ZapnutyPC.h"

#include <nlohmann/json.hpp>

namespace sim {
namespace {

constexpr int VE_SKUPINE = 8;  // LXR-5260 counters per group register

const RozlozeniCitacu kLXR5120{
    .zacatek = LXR5120_CNT_VALUE_BYTE_REG(0, 0),
    .roztec = LXR5120_CNT_VALUE_BYTE_REG(1, 0) - LXR5120_CNT_VALUE_BYTE_REG(0, 0),
    .rezim = LXR5120_CNT_MODE_REG(0) - LXR5120_CNT_VALUE_BYTE_REG(0, 0),
    .resetPovolen = LXR5120_CTRL_REG,
    .beh = LXR5120_CTRL_REG,
    .nacteni = LXR5120_CMD_REG,
    .zachyceni = LXR5120_CMD_REG,
    .banka = CNT_BEZ_REGISTRU,
    .rozsah = LXR5120_CNT_RANGE_BYTE_REG(0, 0) - LXR5120_CNT_VALUE_BYTE_REG(0, 0),
    .bajtuHodnoty = 3,
    .bajtuRezimu = 1,
    .posunResetu = 4,
    .posunBehu = 0,
    .posunNacteni = 4,
    .posunZachyceni = 0,
};

// A group of the LXR-5260: no register of its own per counter; enable and reset bits;
// every counter counts its input's pulses up.
RozlozeniCitacu LXR5260Skupina(int g) {
    return {
        .zacatek = CNT_BEZ_REGISTRU,
        .roztec = 1,
        .rezim = 0,
        .resetPovolen = CNT_BEZ_REGISTRU,
        .beh = LXR5260_CNT_ENABLE_REG(g),
        .nacteni = LXR5260_CNT_RESET_REG(g),
        .zachyceni = CNT_BEZ_REGISTRU,
        .banka = CNT_BEZ_REGISTRU,
        .pocatecniRezim = CNT_MODE_ALWAYS | CNT_MODE_UPDOWN,
    };
}

const RodinaSim& RodinaKarty(const KonfiguraceKarty& k) { return *NajdiModel(k.model)->rodina; }

// The configured wiring; a configuration made for another family's card (a test's own
// KonfiguraceKarty) gets this family's defaults.
KonfiguraceLXR Vstupy(const KonfiguraceKarty& k) {
    const RodinaSim& rodina = RodinaKarty(k);
    return k.lxr.citace.size() == PocetCitacuLXR(rodina) ? k.lxr : KonfiguraceLXR::Vychozi(rodina);
}

}  // namespace

ModelLXR::ModelLXR(KartaSim& karta)
    : ModelKarty(karta),
      vstupy_(Vstupy(karta.Konfigurace())),
      lxr5260_(RodinaKarty(karta.Konfigurace()).skupinyCitacu > 0),
      pocatekNs_(karta.CasNabehu()),
      irq_(karta, {LXR_IRQ_CTRL_REG, LXR_IRQ_ACK_REG, LXR_IRQ_SRC_REG, LXR_TIMEMARK_REG},
           uint64_t{karta.Konfigurace().latencePreruseniUs} * 1000) {
    if (!lxr5260_) {
        skupiny_.emplace_back(kLXR5120, vstupy_.citace, pocatekNs_);
        return;
    }
    const int skupin = static_cast<int>(RodinaKarty(karta.Konfigurace()).skupinyCitacu);
    skupiny_.reserve(static_cast<size_t>(skupin));
    for (int g = 0; g < skupin; ++g) {
        // An encoder's A channel is a pulse train of its rate: the input counts its edges.
        std::vector<ZdrojCitace> zdroje(vstupy_.citace.begin() + VE_SKUPINE * g,
                                        vstupy_.citace.begin() + VE_SKUPINE * (g + 1));
        for (ZdrojCitace& z : zdroje) z.druh = ZdrojCitace::Druh::Pulzy;
        skupiny_.emplace_back(LXR5260Skupina(g), zdroje, pocatekNs_);
    }
}

void ModelLXR::UlozStav(nlohmann::json& stav) const {
    nlohmann::json skupiny = nlohmann::json::array();
    for (const ModelCitacu& s : skupiny_) {
        nlohmann::json j;
        s.UlozStav(j);
        skupiny.push_back(std::move(j));
    }
    stav = {{"dout", dout_}, {"rtdout", rtdout_}, {"counterGroups", std::move(skupiny)}};
}

void ModelLXR::ObnovStav(const nlohmann::json& stav, uint64_t ted) {
    const auto dout = static_cast<uint8_t>(stav::Cislo(stav, "dout", 0xFF));
    const auto rtdout = static_cast<uint8_t>(stav::Cislo(stav, "rtdout", 0xFF));
    const nlohmann::json& skupiny = stav::Pole(stav, "counterGroups", skupiny_.size());
    // Every group checked on a copy first, so that a bad one takes nothing.
    std::vector<ModelCitacu> nove = skupiny_;
    for (size_t g = 0; g < nove.size(); ++g) nove[g].ObnovStav(skupiny[g], ted);
    skupiny_ = std::move(nove);
    dout_ = dout;
    rtdout_ = rtdout;
}

uint8_t ModelLXR::DIN(uint64_t ted) const {
    const VzorDIN& v = vstupy_.din;
    if (v.druh == VzorDIN::Druh::Smycka) return static_cast<uint8_t>(v.ZeSmycky(dout_));  // a cable from the outputs
    const uint64_t krok = (ted - pocatekNs_) / (uint64_t{v.periodaMs} * NS_ZA_MS);
    switch (v.druh) {
    case VzorDIN::Druh::Chodici: return static_cast<uint8_t>(1u << (krok % 8));
    case VzorDIN::Druh::Citac: return static_cast<uint8_t>(krok);
    case VzorDIN::Druh::Konstanta: return static_cast<uint8_t>(v.hodnota);
    case VzorDIN::Druh::Smycka: return static_cast<uint8_t>(v.ZeSmycky(dout_));
    }
    return 0;
}

// LXR-5260 data registers: a byte of the selected counter's value, or the input
// levels of a group (bit k: counter 8g + k's CNT_A).
bool ModelLXR::CtiVyber(uint32_t offset, uint64_t ted, uint8_t& hodnota) const {
    if (offset < LXR5260_DATA_REG(0) || offset > LXR5260_DATA_REG(3) || offset % 4 != 0) return false;
    const int i = static_cast<int>((offset - LXR5260_DATA_REG(0)) / 4);
    if (vyber_ == LXR5260_SELECT_INPUTS) {
        hodnota = 0;
        if (i >= 3) return true;
        for (int k = 0; k < VE_SKUPINE; ++k) {
            if (skupiny_[i].Stav(k, ted) & CNT_STATUS_A) hodnota = static_cast<uint8_t>(hodnota | (1u << k));
        }
        return true;
    }
    const uint32_t v = skupiny_[vyber_ / VE_SKUPINE].Hodnota(vyber_ % VE_SKUPINE, ted);
    hodnota = static_cast<uint8_t>(v >> (8 * i));
    return true;
}

uint8_t ModelLXR::Cti(uint32_t offset) {
    const uint64_t ted = AktualniHodiny().Ns();
    uint8_t hodnota = 0;
    if (irq_.Cti(offset, hodnota)) return hodnota;
    if (lxr5260_ ? CtiVyber(offset, ted, hodnota) : skupiny_[0].Cti(offset, ted, hodnota)) return hodnota;
    switch (offset) {
    case LXR_DIN_REG: return DIN(ted);
    case LXR_DOUT_REG: return dout_;
    default: return ModelKarty::Cti(offset);
    }
}

void ModelLXR::Zapis(uint32_t offset, uint8_t hodnota) {
    const uint64_t ted = AktualniHodiny().Ns();
    if (irq_.Zapis(offset, hodnota)) return;
    for (ModelCitacu& s : skupiny_) {
        if (s.Zapis(offset, hodnota, ted)) return;
    }
    switch (offset) {
    case LXR_DOUT_REG:
        dout_ = hodnota;
        return;
    case LXR_RTDOUT_REG:
        rtdout_ = hodnota;
        return;
    case LXR_IRQ_SETUP_REG:
        if (hodnota == 0) return;  // the only value the interrupt test writes
        break;
    case LXR5260_SELECT_REG:
        if (lxr5260_ && (hodnota < vstupy_.citace.size() || hodnota == LXR5260_SELECT_INPUTS)) {
            vyber_ = hodnota;
            return;
        }
        break;
    default: break;
    }
    ModelKarty::Zapis(offset, hodnota);
}

}  // namespace sim
