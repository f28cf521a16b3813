// BAR11 of the multifunction cards: analog input scan and acquisition, digital inputs
// and outputs, analog outputs (MFX-5380KP); the counters and the interrupt circuits
// are their own models, offered every access first.
//
// Analog inputs. The scan table is loaded between 0x1E8 <- 0x00 and 0x1E8 <- 0xC0:
// each entry is stored when its high byte (0x1FC) is written, at the index last
// written to 0x1F0/0x1F4; the loaded table takes effect when the load ends. An entry
// at index k (0-7) whose low byte has bit 7 samples AINk with the gain code in bits
// 0-2 (full scale 10 V / 2^gain; codes 6 and 7 measure like code 0). Entries at other
// indices set up the rest of the sequencer and change nothing the program reads.
//
// Acquisition. 0x1C4 <- 0x01 samples the inputs at once and keeps bit 0 of 0x1C4 set
// for the conversion time; then the 512-byte block enters the result FIFO at 0x1C8:
// AIN0-7 codes (low byte first), DIN0-7, DIN8-15, zeros. A slot is converted only
// while the scan runs (0x1C0 = 0x01) and the table holds an input entry for its
// channel; otherwise it repeats the channel's last code (0x8000, 0 V, at power-up),
// so with the scan stopped an acquisition still completes and shows the inputs
// frozen. The digital inputs are sampled in every acquisition. The FIFO holds two
// blocks: bytes a program leaves unread stay in front of the next block (the next
// block then reads shifted, as on the card), bytes beyond its capacity are lost.
//
// Counters: ModelCitacu (sim/ModelCitace.h). Interrupt circuits: ObvodyPreruseni.
//
// Any access the program never makes (a read of a write-only register, a write of a
// value with no meaning, the FIFO read when empty, a start while busy, the analog
// output registers of a card without outputs) falls through to ModelKarty, which
// records it.
#include "sim/ModelMFX.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/Hodiny.h"
#include "sim/Katalog.h"
#include "sim/Pomocne.h"
#include "sim/ZapnutyPC.h"

#include <nlohmann/json.hpp>

namespace sim {
namespace {

constexpr uint64_t NS_ZA_US = 1'000;
constexpr double PLNY_ROZSAH_1X = 10.0;  // V at gain code 0
constexpr int MAX_ZESILENI = 5;

}  // namespace

ModelMFX::ModelMFX(KartaSim& karta)
    : ModelKarty(karta),
      vstupy_(karta.Konfigurace().mfx),
      pocatekNs_(karta.CasNabehu()),
      irq_(karta, {MFX_IRQ_CTRL_REG, MFX_IRQ_ACK_REG, MFX_IRQ_SRC_REG, MFX_TIMEMARK_REG},
           uint64_t{karta.Konfigurace().latencePreruseniUs} * NS_ZA_US),
      maAOUT_(NajdiModel(karta.Konfigurace().model)->analogoveVystupy),
      rozsahyAOUT_(karta.Konfigurace().mfx.rozsahyAOUT),
      citace_({MFX_CNT_VALUE_BYTE_REG(0, 0), MFX_CNT_VALUE_BYTE_REG(1, 0) - MFX_CNT_VALUE_BYTE_REG(0, 0),
               MFX_CNT_MODE_BYTE_REG(0, 0) - MFX_CNT_VALUE_BYTE_REG(0, 0), MFX_CNT_RESET_EN_REG, MFX_CNT_RUN_REG,
               MFX_CNT_LOAD_REG, MFX_CNT_CAPTURE_REG, MFX_CNT_BANK_REG},
              vstupy_.citace, pocatekNs_) {
    posledniKody_.fill(MFX_KOD_NULA);
    // At power-up each output holds 0 V of its range.
    for (int i = 0; i < 2; ++i) aout_[i] = rozsahyAOUT_[i] == 1 ? 0x8000 : 0;
}

void ModelMFX::Nabeh(bool fpgaBezi, const std::array<uint8_t, 256>& konfigurace) {
    dout_ = fpgaBezi ? konfigurace[MFX_KONF_DOUT] : 0;
    for (size_t i = 0; i < 2; ++i) {
        const uint8_t rozsah = rozsahyAOUT_[i];
        aout_[i] = rozsah == 1 ? 0x8000 : 0;
        if (!fpgaBezi || rozsah > 2) continue;
        const size_t o = MFX_KONF_AOUT + 8 * i + 2 * rozsah;
        aout_[i] = static_cast<uint16_t>(konfigurace[o] | konfigurace[o + 1] << 8);
    }
}

void ModelMFX::UlozStav(nlohmann::json& stav) const {
    nlohmann::json citace;
    citace_.UlozStav(citace);
    stav = {{"dout", dout_}, {"aout", aout_}, {"counters", std::move(citace)}};
}

void ModelMFX::ObnovStav(const nlohmann::json& stav, uint64_t ted) {
    const auto dout = static_cast<uint8_t>(stav::Cislo(stav, "dout", 0xFF));
    const nlohmann::json& a = stav::Pole(stav, "aout", 2);
    std::array<uint16_t, 2> aout{};
    for (size_t i = 0; i < 2; ++i) {
        const nlohmann::json kod = {{"aout", a[i]}};
        aout[i] = static_cast<uint16_t>(stav::Cislo(kod, "aout", 0xFFFF));
    }
    // The counters last: they take their state whole or not at all, and nothing after them can fail.
    citace_.ObnovStav(stav.at("counters"), ted);
    dout_ = dout;
    aout_ = aout;
}

uint8_t ModelMFX::Cti(uint32_t offset) {
    const uint64_t ted = AktualniHodiny().Ns();
    uint8_t hodnota = 0;
    if (irq_.Cti(offset, hodnota) || citace_.Cti(offset, ted, hodnota)) return hodnota;
    switch (offset) {
    case MFX_DOUT_REG:
        return dout_;

    case MFX_AOUT0_LSB_REG:
    case MFX_AOUT0_MSB_REG:
    case MFX_AOUT1_LSB_REG:
    case MFX_AOUT1_MSB_REG:
        if (!maAOUT_) break;
        return Bajt(aout_[(offset - MFX_AOUT0_LSB_REG) / 8], offset % 8 == 0 ? 0 : 1);
    case MFX_AOUT_RANGE_REG:
        if (!maAOUT_) break;
        return static_cast<uint8_t>(rozsahyAOUT_[0] | (rozsahyAOUT_[1] << 2));

    case MFX_AIN_CTRL_REG:
        DokonciPrevod(ted);
        return prevodBezi_ ? MFX_AIN_STATUS_BUSY : 0;
    case MFX_AIN_FIFO_REG: {
        DokonciPrevod(ted);
        if (fifo_.empty()) break;
        // Each read pops the next byte.
        const uint8_t b = fifo_.front();
        fifo_.pop_front();
        return b;
    }

    default:
        break;
    }
    return ModelKarty::Cti(offset);
}

void ModelMFX::Zapis(uint32_t offset, uint8_t hodnota) {
    const uint64_t ted = AktualniHodiny().Ns();
    if (irq_.Zapis(offset, hodnota) || citace_.Zapis(offset, hodnota, ted)) return;
    switch (offset) {
    case MFX_DOUT_REG:
        dout_ = hodnota;
        return;

    case MFX_AOUT0_LSB_REG:
    case MFX_AOUT0_MSB_REG:
    case MFX_AOUT1_LSB_REG:
    case MFX_AOUT1_MSB_REG: {
        if (!maAOUT_) break;
        uint16_t& kod = aout_[(offset - MFX_AOUT0_LSB_REG) / 8];
        kod = static_cast<uint16_t>(offset % 8 == 0 ? (kod & 0xFF00) | hodnota : (kod & 0x00FF) | (hodnota << 8));
        return;
    }

    case MFX_AIN_SCAN_REG:
        if (hodnota != MFX_AIN_SCAN_STOP && hodnota != MFX_AIN_SCAN_RUN) break;
        skenBezi_ = hodnota == MFX_AIN_SCAN_RUN;
        return;
    case MFX_AIN_CTRL_REG:
        DokonciPrevod(ted);
        if (hodnota != MFX_AIN_CTRL_START || prevodBezi_) break;
        SpustPrevod(ted);
        return;
    case MFX_SCAN_LOAD_REG:
        if (hodnota == MFX_SCAN_LOAD_BEGIN) {
            nacitaniTabulky_ = true;
            novaTabulka_.clear();
            return;
        }
        if (hodnota == MFX_SCAN_LOAD_END && nacitaniTabulky_) {
            // The loaded table takes effect as a whole.
            nacitaniTabulky_ = false;
            tabulka_ = novaTabulka_;
            return;
        }
        break;
    case MFX_SCAN_INDEX_LSB_REG:
        index_ = static_cast<uint16_t>((index_ & 0xFF00) | hodnota);
        return;
    case MFX_SCAN_INDEX_MSB_REG:
        index_ = static_cast<uint16_t>((index_ & 0x00FF) | (hodnota << 8));
        return;
    case MFX_SCAN_ENTRY_LSB_REG:
        if (!nacitaniTabulky_) break;
        polozkaLsb_ = hodnota;
        return;
    case MFX_SCAN_ENTRY_MSB_REG:
        if (!nacitaniTabulky_) break;
        novaTabulka_[index_] = static_cast<uint16_t>(polozkaLsb_ | (hodnota << 8));
        return;

    default:
        break;
    }
    ModelKarty::Zapis(offset, hodnota);
}

double ModelMFX::Sekundy(uint64_t ns) const { return static_cast<double>(ns - pocatekNs_) / NS_ZA_SEKUNDU; }

// ---------------------------------------------------------------------------------
// Analog inputs and acquisition.

void ModelMFX::SpustPrevod(uint64_t ted) {
    blok_.fill(0);
    for (int k = 0; k < 8; ++k) {
        const auto polozka = tabulka_.find(static_cast<uint16_t>(k));
        if (skenBezi_ && polozka != tabulka_.end() && (polozka->second & MFX_SCAN_ENTRY_AIN) != 0)
            posledniKody_[k] = Kod(k, polozka->second & MFX_SCAN_ENTRY_GAIN, ted);
        blok_[2 * k] = Bajt(posledniKody_[k], 0);
        blok_[2 * k + 1] = Bajt(posledniKody_[k], 1);
    }
    const uint16_t din = DIN(ted);
    blok_[16] = Bajt(din, 0);
    blok_[17] = Bajt(din, 1);
    prevodBezi_ = true;
    konecPrevoduNs_ = ted + uint64_t{vstupy_.dobaPrevoduUs} * NS_ZA_US;
}

void ModelMFX::DokonciPrevod(uint64_t ted) {
    if (!prevodBezi_ || ted < konecPrevoduNs_) return;
    prevodBezi_ = false;
    for (uint8_t b : blok_) {
        if (fifo_.size() < MFX_KAPACITA_FIFO) fifo_.push_back(b);
        else ++ztraceno_;
    }
}

// The sample code of a voltage: 32768 + V/FS * 32767 from 0 V up, 32767 + V/FS * 32767
// below, rounded, limited to 0..65535 (an input beyond the full scale reads as its end).
uint16_t ModelMFX::Kod(int kanal, uint8_t zesileni, uint64_t ted) const {
    const double plnyRozsah = zesileni <= MAX_ZESILENI ? PLNY_ROZSAH_1X / (1 << zesileni) : PLNY_ROZSAH_1X;
    const double v = Napeti(kanal, ted);
    const double kod = std::nearbyint(v / plnyRozsah * 32767.0 + (v >= 0 ? 32768.0 : 32767.0));
    return static_cast<uint16_t>(std::clamp(kod, 0.0, 65535.0));
}

double ModelMFX::Napeti(int kanal, uint64_t ted) const {
    const ZdrojSignalu& z = vstupy_.ain[kanal];
    const double t = Sekundy(ted);
    switch (z.druh) {
    case ZdrojSignalu::Druh::Konstanta:
        return z.offset;
    case ZdrojSignalu::Druh::Sinus:
        return z.offset + z.amplituda * std::sin(2.0 * std::numbers::pi * z.frekvence * t);
    case ZdrojSignalu::Druh::Pila: {
        const double faze = z.frekvence * t - std::floor(z.frekvence * t);
        return z.offset - z.amplituda + 2.0 * z.amplituda * faze;
    }
    case ZdrojSignalu::Druh::VystupAOUT: {
        // A cable from the analog output: the voltage its code gives in its range.
        const int v = std::clamp(z.vystup, 0, 1);
        const uint16_t kod = aout_[v];
        switch (rozsahyAOUT_[v]) {
        case 0: return kod / 65535.0 * 5.0;
        case 1: return (kod - 32768.0) / 32767.0 * 5.0;
        case 2: return kod / 65535.0 * 10.0;
        default: return 0.0;
        }
    }
    case ZdrojSignalu::Druh::Sum: {
        // The same instant and channel give the same noise on every run.
        const uint64_t h = Promichej(ted * 8 + static_cast<uint64_t>(kanal) + uint64_t(karta_.Index()) * 0x1000193);
        const double u = static_cast<double>(h >> 11) / static_cast<double>(uint64_t{1} << 53);
        return z.offset + z.amplituda * (2.0 * u - 1.0);
    }
    }
    return 0.0;
}

uint16_t ModelMFX::DIN(uint64_t ted) const {
    const VzorDIN& v = vstupy_.din;
    if (v.druh == VzorDIN::Druh::Smycka) return v.ZeSmycky(dout_);
    const uint64_t krok = (ted - pocatekNs_) / (uint64_t{v.periodaMs} * NS_ZA_MS);
    switch (v.druh) {
    case VzorDIN::Druh::Chodici:
        return static_cast<uint16_t>(1u << (krok % 16));
    case VzorDIN::Druh::Citac:
        return static_cast<uint16_t>(krok);
    case VzorDIN::Druh::Konstanta:
        return v.hodnota;
    case VzorDIN::Druh::Smycka:
        return v.ZeSmycky(dout_);
    }
    return 0;
}

}  // namespace sim
