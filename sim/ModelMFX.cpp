// BAR11 of the multifunction cards: analog input scan and acquisition, digital inputs
// and outputs, counters, analog outputs (MFX-5380KP) and the interrupt circuits.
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
// Counters. Each counter's A/B/R inputs come from its source (KonfiguraceMFX); the
// count follows from the clock when asked (nothing runs in between). The counting
// range is the highest value: counting up from it gives 0, down from 0 gives it. The
// reset input is level-sensitive while enabled (0x300) and the counter runs: at its
// active level (mode bit 0: high, else low) the counter is held at 0. The error bit
// is set while the counter runs and its source's pulse rate exceeds what the input
// stage follows (10 MHz, or 250 kHz with the filter on); the count itself goes on.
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

namespace sim {
namespace {

constexpr uint64_t NS_ZA_SEKUNDU = 1'000'000'000;
constexpr uint64_t NS_ZA_US = 1'000;
constexpr uint64_t NS_ZA_MS = 1'000'000;
constexpr double PLNY_ROZSAH_1X = 10.0;  // V at gain code 0
constexpr int MAX_ZESILENI = 5;

bool MaAnalogoveVystupy(uint32_t model) { return model == 578 || model == 579; }

uint64_t Promichej(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

uint8_t Bajt(uint32_t v, int b) { return static_cast<uint8_t>(v >> (8 * b)); }
uint32_t SBajtem(uint32_t v, int b, uint8_t x) {
    const uint32_t maska = 0xFFu << (8 * b);
    return (v & ~maska) | (uint32_t{x} << (8 * b));
}

// Counter and byte of a counter register in the blocks at 0x200 and 0x220.
int CitacRegistru(uint32_t offset) { return static_cast<int>((offset - MFX_CNT_VALUE_REG(0, 0)) / 0x20); }
int BajtRegistru(uint32_t offset) { return static_cast<int>((offset % 0x10) / 4); }

// A mode byte the program composes: bit 3 set, bits 2 and 7 clear, a known mode.
bool PlatnyRezim(uint8_t r) {
    const uint8_t m = r & MFX_CNT_MODE_MASK;
    return (r & MFX_CNT_MODE_ALWAYS) != 0 && (r & 0x84) == 0 && m != 0x30 && m != 0x70;
}

}  // namespace

ModelMFX::ModelMFX(KartaSim& karta)
    : ModelKarty(karta),
      vstupy_(karta.Konfigurace().mfx),
      pocatekNs_(AktualniHodiny().Ns()),
      irq_(karta, uint64_t{karta.Konfigurace().latencePreruseniUs} * NS_ZA_US),
      maAOUT_(MaAnalogoveVystupy(karta.Konfigurace().model)),
      rozsahyAOUT_(karta.Konfigurace().mfx.rozsahyAOUT) {
    posledniKody_.fill(MFX_KOD_NULA);
    // At power-up each output holds 0 V of its range.
    for (int i = 0; i < 2; ++i) aout_[i] = rozsahyAOUT_[i] == 1 ? 0x8000 : 0;
}

uint8_t ModelMFX::Cti(uint32_t offset) {
    const uint64_t ted = AktualniHodiny().Ns();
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

    case MFX_TIMEMARK_REG:
        return irq_.CtiZnacku();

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

    case MFX_CNT_VALUE_REG(0, 0):
    case MFX_CNT_VALUE_REG(0, 1):
    case MFX_CNT_VALUE_REG(0, 2):
    case MFX_CNT_VALUE_REG(0, 3):
    case MFX_CNT_VALUE_REG(1, 0):
    case MFX_CNT_VALUE_REG(1, 1):
    case MFX_CNT_VALUE_REG(1, 2):
    case MFX_CNT_VALUE_REG(1, 3):
        // The value latched by the last capture, not the running count.
        return Bajt(citace_[CitacRegistru(offset)].zachyceno, BajtRegistru(offset));
    case MFX_CNT_MODE_REG(0, 0):
    case MFX_CNT_MODE_REG(1, 0):
        // Bank 0: the status byte, input levels of this moment. Bank 1 has nothing to read.
        if (banka_ != MFX_CNT_BANK_MODE) break;
        return Stav(CitacRegistru(offset), ted);

    default:
        break;
    }
    return ModelKarty::Cti(offset);
}

void ModelMFX::Zapis(uint32_t offset, uint8_t hodnota) {
    const uint64_t ted = AktualniHodiny().Ns();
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

    case MFX_IRQ_CTRL_REG:
        irq_.ZapisRizeni(hodnota);
        return;
    case MFX_IRQ_ACK_REG:
        irq_.ZapisPotvrzeni(hodnota);
        return;
    case MFX_IRQ_SRC_REG:
        irq_.ZapisZdroj(hodnota);
        return;
    case MFX_TIMEMARK_REG:
        irq_.ZapisZnacku(hodnota);
        return;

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

    case MFX_CNT_VALUE_REG(0, 0):
    case MFX_CNT_VALUE_REG(0, 1):
    case MFX_CNT_VALUE_REG(0, 2):
    case MFX_CNT_VALUE_REG(0, 3):
    case MFX_CNT_VALUE_REG(1, 0):
    case MFX_CNT_VALUE_REG(1, 1):
    case MFX_CNT_VALUE_REG(1, 2):
    case MFX_CNT_VALUE_REG(1, 3): {
        Citac& c = citace_[CitacRegistru(offset)];
        c.predvolba = SBajtem(c.predvolba, BajtRegistru(offset), hodnota);
        return;
    }
    case MFX_CNT_MODE_REG(0, 0):
    case MFX_CNT_MODE_REG(0, 1):
    case MFX_CNT_MODE_REG(0, 2):
    case MFX_CNT_MODE_REG(0, 3):
    case MFX_CNT_MODE_REG(1, 0):
    case MFX_CNT_MODE_REG(1, 1):
    case MFX_CNT_MODE_REG(1, 2):
    case MFX_CNT_MODE_REG(1, 3): {
        const int ci = CitacRegistru(offset);
        const int b = BajtRegistru(offset);
        Citac& c = citace_[ci];
        if (banka_ == MFX_CNT_BANK_RANGE) {
            // A new range applies from now; a count above it wraps into it.
            Ustal(ci, ted);
            c.rozsah = SBajtem(c.rozsah, b, hodnota);
            c.hodnota = static_cast<uint32_t>(c.hodnota % (uint64_t{c.rozsah} + 1));
            return;
        }
        if (banka_ != MFX_CNT_BANK_MODE) break;
        if (b != 0) {
            if (hodnota != 0) break;  // the mode word's upper bytes hold nothing
            return;
        }
        if (!PlatnyRezim(hodnota)) break;
        Ustal(ci, ted);
        c.rezim = hodnota;
        return;
    }
    case MFX_CNT_RESET_EN_REG:
        if ((hodnota & ~MFX_CNT_BOTH) != 0) break;
        Ustal(0, ted);
        Ustal(1, ted);
        resetPovolen_ = hodnota;
        return;
    case MFX_CNT_RUN_REG:
        if ((hodnota & ~MFX_CNT_BOTH) != 0) break;
        for (int c = 0; c < 2; ++c) {
            Ustal(c, ted);
            citace_[c].bezi = (hodnota >> c) & 1;
        }
        return;
    case MFX_CNT_LOAD_REG:
        if ((hodnota & ~MFX_CNT_BOTH) != 0) break;
        for (int c = 0; c < 2; ++c) {
            if (((hodnota >> c) & 1) == 0) continue;
            Citac& k = citace_[c];
            Ustal(c, ted);
            k.hodnota = static_cast<uint32_t>(k.predvolba % (uint64_t{k.rozsah} + 1));
        }
        return;
    case MFX_CNT_CAPTURE_REG:
        if ((hodnota & ~MFX_CNT_BOTH) != 0) break;
        for (int c = 0; c < 2; ++c) {
            if ((hodnota >> c) & 1) citace_[c].zachyceno = Hodnota(c, ted);
        }
        return;
    case MFX_CNT_BANK_REG:
        if (hodnota != MFX_CNT_BANK_MODE && hodnota != MFX_CNT_BANK_RANGE) break;
        banka_ = hodnota;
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
    const uint64_t krok = (ted - pocatekNs_) / (uint64_t{v.periodaMs} * NS_ZA_MS);
    switch (v.druh) {
    case VzorDIN::Druh::Chodici:
        return static_cast<uint16_t>(1u << (krok % 16));
    case VzorDIN::Druh::Citac:
        return static_cast<uint16_t>(krok);
    case VzorDIN::Druh::Konstanta:
        return v.hodnota;
    }
    return 0;
}

// ---------------------------------------------------------------------------------
// Counters.

// How far the counter's source has gone: encoder cycles or pulses since power-up.
long double ModelMFX::Poloha(int c, uint64_t ns) const {
    return static_cast<long double>(vstupy_.citace[c].rychlost) * static_cast<long double>(ns - pocatekNs_) /
           NS_ZA_SEKUNDU;
}

// Counts per encoder cycle (or pulse), signed, as the mode reads the source's A and B:
// an encoder turning up has B low at A's rising edge, turning down B high; a pulse
// source holds B at its direction level.
int ModelMFX::KrokuNaCyklus(int c) const {
    const ZdrojCitace& z = vstupy_.citace[c];
    const int smer = z.dolu ? -1 : 1;
    const bool enkoder = z.druh == ZdrojCitace::Druh::Enkoder;
    switch (citace_[c].rezim & MFX_CNT_MODE_MASK) {
    case MFX_CNT_MODE_X1: return enkoder ? smer : 0;      // B does not move: A's edges cancel
    case MFX_CNT_MODE_X2: return enkoder ? 2 * smer : 0;
    case MFX_CNT_MODE_X4: return enkoder ? 4 * smer : 0;
    case MFX_CNT_MODE_UPDOWN: return enkoder ? 0 : 1;     // an encoder clocks up and down alike
    case MFX_CNT_MODE_COUNTDIR: return smer;             // B at A's edge gives the direction
    case MFX_CNT_MODE_COUNTGATE: return z.dolu ? 1 : 0;   // counts A while B (the gate) is high
    default: return 0;
    }
}

// R pulses high for the first quarter of every index-th cycle.
bool ModelMFX::SignalR(int c, long double poloha) const {
    const uint32_t index = vstupy_.citace[c].index;
    if (index == 0) return false;
    const long double cyklus = std::floor(poloha);
    return std::fmod(cyklus, static_cast<long double>(index)) == 0 && poloha - cyklus < 0.25L;
}

uint32_t ModelMFX::Hodnota(int c, uint64_t ted) const {
    const Citac& k = citace_[c];
    if (!k.bezi) return k.hodnota;
    const uint64_t modul = uint64_t{k.rozsah} + 1;
    const int kroku = KrokuNaCyklus(c);
    const long double nyni = Poloha(c, ted);
    const long double od = Poloha(c, k.casNs);
    auto hrany = [&](long double a, long double b) {
        return static_cast<int64_t>(std::floor(std::abs(kroku) * b)) -
               static_cast<int64_t>(std::floor(std::abs(kroku) * a));
    };
    auto modulo = [&](int64_t v) {
        const int64_t m = static_cast<int64_t>(modul);
        return static_cast<uint32_t>(((v % m) + m) % m);
    };
    const int znamenko = kroku < 0 ? -1 : 1;

    if ((resetPovolen_ >> c) & 1) {
        const uint32_t index = vstupy_.citace[c].index;
        const bool rAktivni = SignalR(c, nyni) == ((k.rezim & MFX_CNT_MODE_RESET_HIGH) != 0);
        if (rAktivni) return 0;
        // Where the reset was last released: the end of the last index pulse (active
        // high) or the start of the current one (active low).
        long double uvolneni = -1;
        const long double cyklus = std::floor(nyni);
        if ((k.rezim & MFX_CNT_MODE_RESET_HIGH) != 0) {
            if (index != 0) uvolneni = cyklus - std::fmod(cyklus, static_cast<long double>(index)) + 0.25L;
        } else {
            uvolneni = cyklus;
        }
        if (uvolneni > od) return modulo(znamenko * hrany(uvolneni, nyni));
    }
    return modulo(int64_t{k.hodnota} + znamenko * hrany(od, nyni));
}

void ModelMFX::Ustal(int c, uint64_t ted) {
    citace_[c].hodnota = Hodnota(c, ted);
    citace_[c].casNs = ted;
}

uint8_t ModelMFX::Stav(int c, uint64_t ted) const {
    const ZdrojCitace& z = vstupy_.citace[c];
    const long double poloha = Poloha(c, ted);
    const long double faze = poloha - std::floor(poloha);
    const bool a = faze < 0.5L;
    bool b = z.dolu;
    if (z.druh == ZdrojCitace::Druh::Enkoder) {
        // B a quarter cycle behind A when turning up, ahead when turning down.
        b = z.dolu ? (faze < 0.25L || faze >= 0.75L) : (faze >= 0.25L && faze < 0.75L);
    }
    const double mez = (citace_[c].rezim & MFX_CNT_MODE_FILTER) != 0 ? MFX_MEZ_S_FILTREM : MFX_MEZ_BEZ_FILTRU;
    const bool chyba = citace_[c].bezi && z.rychlost > mez;
    return static_cast<uint8_t>((a ? MFX_CNT_STATUS_A : 0) | (b ? MFX_CNT_STATUS_B : 0) |
                                (SignalR(c, poloha) ? MFX_CNT_STATUS_R : 0) | (chyba ? MFX_CNT_STATUS_ERROR : 0));
}

}  // namespace sim
