// Models the bridge's 16C950-compatible UART (the BAR05 window of a simulated card):
// the normal and enhanced register banks, the divisor latch, the 1-byte holding
// registers / 16-byte / 128-byte FIFOs, the indexed control registers reached through
// SPR and ICR, line status, automatic RTS flow control, and the line itself. Each
// character takes its bits' time at the sender's rate and is sampled by the receiver
// at its own rate and format, so a line programmed differently from the far end
// receives garbage, as a real one does.
#include "sim/Uart16C950.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "sim/Hodiny.h"
#include "sim/KontrolaJson.h"
#include "sim/Uart16C950Reg.h"

namespace sim {

using namespace uart950;

namespace {

constexpr uint64_t NIKDY = std::numeric_limits<uint64_t>::max();
constexpr uint8_t LCR_8N1 = UART_LCR_WLEN8;

// Bits of one character in the given line format, stop bits included.
double BityZnaku(uint8_t lcr) {
    const int data = 5 + (lcr & UART_LCR_WLEN_MASK);
    const double stop = (lcr & UART_LCR_STOP) ? (data == 5 ? 1.5 : 2.0) : 1.0;
    return 1.0 + data + ((lcr & UART_LCR_PARITY) ? 1 : 0) + stop;
}

int ParitniBit(uint8_t lcr, unsigned jednicek) {
    if (lcr & UART_LCR_SPAR) return (lcr & UART_LCR_EPAR) ? 0 : 1;
    const bool suda = (lcr & UART_LCR_EPAR) != 0;
    return suda ? int(jednicek & 1) : int(~jednicek & 1);
}

struct Prevzorkovany {
    uint8_t hodnota;
    uint8_t chyby;  // LSR_PE / LSR_FE / LSR_BI
};

// What a receiver with line format `lcrP` and bit time `bitP` makes of a character
// sent with format `lcrO` and bit time `bitO`. The receiver starts at the falling edge
// of the start bit and samples every bit in its middle. Returns nothing when the start
// bit is gone by the time it is sampled (the receiver takes it for a glitch).
std::optional<Prevzorkovany> Prevzorkuj(uint8_t hodnota, uint8_t lcrO, double bitO, uint8_t lcrP, double bitP) {
    const int dataO = 5 + (lcrO & UART_LCR_WLEN_MASK);
    const uint8_t maskaO = static_cast<uint8_t>((1u << dataO) - 1);
    hodnota &= maskaO;
    // The sender's levels, bit slot by bit slot; after the character the line idles high.
    int urovne[16];
    int n = 0;
    urovne[n++] = 0;
    for (int i = 0; i < dataO; ++i) urovne[n++] = (hodnota >> i) & 1;
    if (lcrO & UART_LCR_PARITY) urovne[n++] = ParitniBit(lcrO, static_cast<unsigned>(__builtin_popcount(hodnota)));
    auto uroven = [&](double ns) {
        const auto slot = static_cast<int>(std::floor(ns / bitO));
        return slot < n ? urovne[slot] : 1;
    };
    auto vzorek = [&](int k) { return uroven((k + 0.5) * bitP); };

    if (vzorek(0) != 0) return std::nullopt;
    const int dataP = 5 + (lcrP & UART_LCR_WLEN_MASK);
    unsigned v = 0, jednicek = 0;
    bool vseNula = true;
    int k = 1;
    for (int i = 0; i < dataP; ++i, ++k) {
        const int b = vzorek(k);
        v |= unsigned(b) << i;
        jednicek += unsigned(b);
        vseNula = vseNula && b == 0;
    }
    uint8_t chyby = 0;
    if (lcrP & UART_LCR_PARITY) {
        const int p = vzorek(k++);
        vseNula = vseNula && p == 0;
        if (p != ParitniBit(lcrP, jednicek)) chyby |= UART_LSR_PE;
    }
    if (vzorek(k) == 0) {
        chyby |= UART_LSR_FE;
        if (vseNula) chyby |= UART_LSR_BI;
    }
    return Prevzorkovany{static_cast<uint8_t>(v), chyby};
}

uint64_t DelkaNs(double bity, double bitNs) { return static_cast<uint64_t>(std::llround(bity * bitNs)); }

}  // namespace

UartKonfigurace UartKonfiguraceZJson(const nlohmann::json& j) {
    const std::string kde = "uart";
    json::OverKlice(j, kde, {"hodiny_hz", "baud_mcu"});
    UartKonfigurace k;
    k.hodinyHz = json::Cislo(j, kde, "hodiny_hz", k.hodinyHz, 1'000, 1'000'000'000);
    k.baudProtistrany = static_cast<uint32_t>(json::Cislo(j, kde, "baud_mcu", 0, 0, 100'000'000));
    return k;
}

Uart16C950::Uart16C950(const UartKonfigurace& konfigurace, ProtistranaUart* protistrana,
                       ZaznamNeznamych* nezname)
    : konf_(konfigurace), protistrana_(protistrana), nezname_(nezname != nullptr ? nezname : &vlastniNezname_) {
    if (konf_.hodinyHz == 0) konf_.hodinyHz = UartKonfigurace{}.hodinyHz;
    Reset();
}

void Uart16C950::PripojProtistranu(ProtistranaUart* protistrana) {
    std::lock_guard<std::mutex> z(zamek_);
    protistrana_ = protistrana;
}

// Power-up state; also what a write to CSR does.
void Uart16C950::Reset() {
    lcr_ = 0;
    ier_ = 0;
    mcr_ = 0;
    spr_ = 0;
    efr_ = 0;
    dll_ = 1;  // the model powers up with divisor 1
    dlm_ = 0;
    fcrSpoust_ = 0;
    fifo_ = false;
    hlubokeFifo_ = false;
    preteceni_ = false;
    xon1_ = xon2_ = xoff1_ = xoff2_ = 0;
    acr_ = 0;
    cpr_ = 0x20;  // prescaler 4.0 (in force only with MCR bit 7)
    tcr_ = 0;     // 16 samples per bit
    cks_ = ttl_ = rtl_ = fcl_ = fch_ = nmr_ = 0;
    prijem_.clear();
    vysilani_.clear();
    vysilacBezi_ = false;
    autoRtsDrzi_ = true;
    AktualizujRts(cas_);
}

// ---- time ----

double Uart16C950::BitUartNs() const {
    uint32_t delitel = dll_ | (uint32_t{dlm_} << 8);
    if (delitel == 0) delitel = 65536;
    const double predelic = (mcr_ & UART_MCR_CLKSEL) ? std::max(8, int(cpr_)) / 8.0 : 1.0;
    const int vzorky = (tcr_ & 0x0F) < 4 ? 16 : (tcr_ & 0x0F);
    return predelic * vzorky * delitel * 1e9 / double(konf_.hodinyHz);
}

double Uart16C950::BitProtistranyNs() const {
    const double baud = konf_.baudProtistrany != 0 ? konf_.baudProtistrany : double(konf_.hodinyHz) / 32.0;
    return 1e9 / baud;
}

uint64_t Uart16C950::DelkaZnakuNs() const {
    std::lock_guard<std::mutex> z(zamek_);
    return DelkaNs(BityZnaku(lcr_), BitUartNs());
}

// Moves every character whose bits have finished by `ted`, both directions in time
// order, so that the far end sees the program's characters before it answers them.
void Uart16C950::Dopocitej(uint64_t ted) {
    if (ted < cas_) ted = cas_;
    for (;;) {
        const uint64_t tVys = vysilacBezi_ ? vysilacKonec_ : NIKDY;
        uint64_t tPri = NIKDY;
        std::optional<ProtistranaUart::Znak> nabidka;
        if (prijemBezi_) {
            tPri = prijemKonec_;
        } else if (protistrana_ != nullptr && rts_) {
            // The far end looks at RTS before each character; RTS has been asserted
            // since rtsOd_ and stays so until a later register access changes it.
            nabidka = protistrana_->DalsiZnak(std::max({linkaVolnaOd_, rtsOd_, cas_}));
            if (nabidka) tPri = nabidka->zacatek;
        }
        const uint64_t t = std::min(tVys, tPri);
        if (t > ted) break;
        cas_ = t;
        if (tVys <= tPri) {
            DokonciVysilani();
        } else if (prijemBezi_) {
            DokonciPrijem();
        } else {
            protistrana_->ZnakOdeslan(nabidka->zacatek);
            prijemBezi_ = true;
            prijemZnak_ = *nabidka;
            prijemKonec_ = nabidka->zacatek + DelkaNs(BityZnaku(LCR_8N1), BitProtistranyNs());
        }
    }
    cas_ = ted;
}

void Uart16C950::DokonciVysilani() {
    const uint64_t t = vysilacKonec_;
    vysilacBezi_ = false;
    if (mcr_ & UART_MCR_LOOP) {
        // Loop-back: the character goes straight into the own receiver.
        VlozDoPrijmu(vysilacZnak_, 0, t);
    } else if (protistrana_ != nullptr) {
        const auto p = Prevzorkuj(vysilacZnak_, vysilacLcr_, vysilacBitNs_, LCR_8N1, BitProtistranyNs());
        if (p) protistrana_->PrijmiZnak(p->hodnota, t, p->chyby != 0);
    }
    if (!vysilani_.empty()) {
        vysilacZnak_ = vysilani_.front();
        vysilani_.pop_front();
        vysilacBezi_ = true;
        vysilacLcr_ = lcr_;
        vysilacBitNs_ = BitUartNs();
        vysilacKonec_ = t + DelkaNs(BityZnaku(vysilacLcr_), vysilacBitNs_);
    }
}

void Uart16C950::DokonciPrijem() {
    const uint64_t t = prijemKonec_;
    prijemBezi_ = false;
    linkaVolnaOd_ = t;
    if (mcr_ & UART_MCR_LOOP) return;  // the line input is disconnected in loop-back
    const auto p = Prevzorkuj(prijemZnak_.hodnota, LCR_8N1, BitProtistranyNs(), lcr_, BitUartNs());
    if (p) VlozDoPrijmu(p->hodnota, p->chyby, t);
}

void Uart16C950::VlozDoPrijmu(uint8_t hodnota, uint8_t chyby, uint64_t t) {
    if (chyby != 0) ++stat_.poskozenePrijmy;
    if (prijem_.size() >= HloubkaFronty()) {
        // Overrun. A FIFO keeps what it holds and drops the newcomer; the single
        // holding register is overwritten by it. Either way one character is lost.
        preteceni_ = true;
        ++stat_.prepsanePrijmy;
        if (!fifo_) prijem_.back() = PrijatyZnak{hodnota, chyby};
    } else {
        prijem_.push_back(PrijatyZnak{hodnota, chyby});
    }
    AktualizujRts(t);
}

// ---- FIFOs and flow control ----

size_t Uart16C950::HloubkaFronty() const {
    if (!fifo_) return 1;
    return hlubokeFifo_ ? 128 : 16;
}

bool Uart16C950::AutoRts() const { return (efr_ & UART_EFR_RTS) != 0; }

// Automatic RTS thresholds: FCH / FCL with the 950 trigger levels enabled, otherwise
// the receive trigger level chosen in FCR (released at it, asserted again below it).
uint32_t Uart16C950::Prah(bool horni) const {
    if (acr_ & UART_ACR_TLENB) return horni ? fch_ : fcl_;
    static constexpr uint32_t hluboke[4] = {16, 32, 112, 120};
    static constexpr uint32_t male[4] = {1, 4, 8, 14};
    const int i = fcrSpoust_ >> 6;
    const uint32_t spoust = !fifo_ ? 1 : (hlubokeFifo_ ? hluboke[i] : male[i]);
    return horni ? spoust : spoust - 1;
}

void Uart16C950::AktualizujRts(uint64_t t) {
    if (AutoRts()) {
        const size_t uroven = prijem_.size();
        if (autoRtsDrzi_ && uroven >= Prah(true)) {
            autoRtsDrzi_ = false;
        } else if (!autoRtsDrzi_ && uroven <= Prah(false) && uroven < Prah(true)) {
            autoRtsDrzi_ = true;
        }
    } else {
        autoRtsDrzi_ = true;
    }
    const bool novy = !(mcr_ & UART_MCR_LOOP) && (mcr_ & UART_MCR_RTS) && autoRtsDrzi_;
    if (novy && !rts_) rtsOd_ = t;
    rts_ = novy;
}

void Uart16C950::ZmenFronty(bool fifo, bool hluboke) {
    // Switching the FIFOs on or off, or changing their depth, empties them.
    if (fifo != fifo_ || hluboke != hlubokeFifo_) {
        prijem_.clear();
        vysilani_.clear();
    }
    fifo_ = fifo;
    hlubokeFifo_ = hluboke;
}

// ---- status registers ----

uint8_t Uart16C950::Lsr() const {
    uint8_t lsr = 0;
    if (!prijem_.empty()) lsr |= UART_LSR_DR | prijem_.front().chyby;
    if (preteceni_) lsr |= UART_LSR_OE;
    if (vysilani_.empty()) lsr |= UART_LSR_THRE;
    if (vysilani_.empty() && !vysilacBezi_) lsr |= UART_LSR_TEMT;
    if (fifo_) {
        for (const auto& z : prijem_) {
            if (z.chyby != 0) lsr |= UART_LSR_FIFOE;
        }
    }
    return lsr;
}

uint8_t Uart16C950::Iir() const {
    const uint8_t fifo = fifo_ ? UART_IIR_FIFO_ENABLED : 0;
    const uint8_t lsr = Lsr();
    if ((ier_ & UART_IER_RLSI) && (lsr & (UART_LSR_OE | UART_LSR_PE | UART_LSR_FE | UART_LSR_BI))) {
        return fifo | UART_IIR_RLSI;
    }
    if ((ier_ & UART_IER_RDI) && (lsr & UART_LSR_DR)) return fifo | UART_IIR_RDI;
    if ((ier_ & UART_IER_THRI) && (lsr & UART_LSR_THRE)) return fifo | UART_IIR_THRI;
    return fifo | UART_IIR_NO_INT;
}

// ---- indexed control registers ----

void Uart16C950::ZapisIndexovany(uint8_t index, uint8_t h) {
    switch (index) {
        case UART_ACR: acr_ = h; break;
        case UART_CPR: cpr_ = h; break;
        case UART_TCR: tcr_ = h; break;
        case UART_CKS: cks_ = h; break;
        case UART_TTL: ttl_ = h; break;
        case UART_RTL: rtl_ = h; break;
        case UART_FCL: fcl_ = h; break;
        case UART_FCH: fch_ = h; break;
        case UART_NMR: nmr_ = h; break;
        case UART_CSR: Reset(); return;  // channel software reset
        default: Nezname(UART_ICR, true, h); return;  // read-only or unknown index
    }
    AktualizujRts(cas_);  // ACR, FCL and FCH move the flow control thresholds
}

uint8_t Uart16C950::CtiIndexovany(uint8_t index) {
    switch (index) {
        case UART_ACR: return acr_;
        case UART_CPR: return cpr_;
        case UART_TCR: return tcr_;
        case UART_CKS: return cks_;
        case UART_TTL: return ttl_;
        case UART_RTL: return rtl_;
        case UART_FCL: return fcl_;
        case UART_FCH: return fch_;
        case UART_ID1: return 0x16;
        case UART_ID2: return 0xC9;
        case UART_ID3: return 0x50;
        case UART_REV: return 0x03;
        case UART_NMR: return nmr_;
        default: Nezname(UART_ICR, false, 0); return 0xFF;
    }
}

void Uart16C950::Nezname(uint32_t offset, bool zapis, uint8_t hodnota) {
    ++stat_.neznamePristupy;
    nezname_->Zaznamenej(offset, zapis, hodnota);
}

// ---- register accesses ----

uint8_t Uart16C950::Cti(uint32_t offset) {
    std::lock_guard<std::mutex> z(zamek_);
    Dopocitej(AktualniHodiny().Ns());
    const bool dlab = (lcr_ & UART_LCR_DLAB) != 0;
    const bool bankaB = lcr_ == UART_LCR_CONF_MODE_B;
    switch (offset) {
        case UART_RX:  // == UART_DLL
            if (dlab) return dll_;
            if (prijem_.empty()) return posledniRx_;  // nothing new: the old byte again
            posledniRx_ = prijem_.front().hodnota;
            prijem_.pop_front();  // side effect: the FIFO pops, RTS may come back
            AktualizujRts(cas_);
            return posledniRx_;
        case UART_IER:  // == UART_DLM
            return dlab ? dlm_ : ier_;
        case UART_IIR:  // == UART_EFR in bank B
            return bankaB ? efr_ : Iir();
        case UART_LCR:
            return lcr_;
        case UART_MCR:  // == UART_XON1
            return bankaB ? xon1_ : mcr_;
        case UART_LSR: {  // == UART_XON2; the ICR when ACR says so
            if (bankaB) return xon2_;
            if (acr_ & UART_ACR_ICRRD) return CtiIndexovany(spr_);
            const uint8_t lsr = Lsr();
            // Side effect: reading LSR clears overrun and the error flags reported for
            // the character at the head of the FIFO.
            preteceni_ = false;
            if (!prijem_.empty()) prijem_.front().chyby = 0;
            return lsr;
        }
        case UART_MSR: {  // == UART_XOFF1
            if (bankaB) return xoff1_;
            if (mcr_ & UART_MCR_LOOP) {
                uint8_t msr = 0;
                if (mcr_ & UART_MCR_RTS) msr |= UART_MSR_CTS;
                if (mcr_ & UART_MCR_DTR) msr |= UART_MSR_DSR;
                if (mcr_ & UART_MCR_OUT1) msr |= UART_MSR_RI;
                if (mcr_ & UART_MCR_OUT2) msr |= UART_MSR_DCD;
                return msr;
            }
            return UART_MSR_CTS | UART_MSR_DSR | UART_MSR_DCD;  // as the card wires them
        }
        case UART_SPR:  // == UART_XOFF2
            return bankaB ? xoff2_ : spr_;
        default:
            Nezname(offset, false, 0);
            return 0xFF;
    }
}

void Uart16C950::Zapis(uint32_t offset, uint8_t h) {
    std::lock_guard<std::mutex> z(zamek_);
    Dopocitej(AktualniHodiny().Ns());
    const bool dlab = (lcr_ & UART_LCR_DLAB) != 0;
    const bool bankaB = lcr_ == UART_LCR_CONF_MODE_B;
    const bool ecb = (efr_ & UART_EFR_ECB) != 0;
    switch (offset) {
        case UART_TX:  // == UART_DLL
            if (dlab) {
                dll_ = h;
            } else if (!vysilacBezi_ && vysilani_.empty()) {
                vysilacZnak_ = h;  // straight into the shift register
                vysilacBezi_ = true;
                vysilacLcr_ = lcr_;
                vysilacBitNs_ = BitUartNs();
                vysilacKonec_ = cas_ + DelkaNs(BityZnaku(vysilacLcr_), vysilacBitNs_);
            } else if (vysilani_.size() < HloubkaFronty()) {
                vysilani_.push_back(h);
            } else {
                ++stat_.ztraceneVysilani;  // written into a full transmitter: lost
            }
            return;
        case UART_IER:  // == UART_DLM
            if (dlab) {
                dlm_ = h;
            } else {
                ier_ = ecb ? h : static_cast<uint8_t>(h & 0x0F);
            }
            return;
        case UART_FCR:  // == UART_EFR in bank B
            if (bankaB) {
                efr_ = h;
            } else {
                // The deep FIFOs are chosen only by a write made while LCR bit 7 is set.
                const bool hluboke = dlab ? (h & UART_FCR7_64BYTE) != 0 : hlubokeFifo_;
                ZmenFronty((h & UART_FCR_ENABLE_FIFO) != 0, hluboke);
                if (h & UART_FCR_CLEAR_RCVR) prijem_.clear();
                if (h & UART_FCR_CLEAR_XMIT) vysilani_.clear();
                fcrSpoust_ = h & UART_FCR_TRIGGER_MASK;
            }
            AktualizujRts(cas_);
            return;
        case UART_LCR:
            lcr_ = h;
            return;
        case UART_MCR:  // == UART_XON1
            if (bankaB) {
                xon1_ = h;
            } else {
                // Bits 5 to 7 (prescaler among them) change only in enhanced mode.
                mcr_ = ecb ? h
                           : static_cast<uint8_t>((h & ~UART_MCR_ENHANCED_MASK) | (mcr_ & UART_MCR_ENHANCED_MASK));
                AktualizujRts(cas_);
            }
            return;
        case UART_ICR:  // == UART_XON2
            if (bankaB) {
                xon2_ = h;
            } else {
                ZapisIndexovany(spr_, h);
            }
            return;
        case UART_SPR:  // == UART_XOFF2
            if (bankaB) {
                xoff2_ = h;
            } else {
                spr_ = h;
            }
            return;
        case UART_MSR:  // == UART_XOFF1; MSR itself is read-only
            if (bankaB) {
                xoff1_ = h;
                return;
            }
            Nezname(offset, true, h);
            return;
        default:
            Nezname(offset, true, h);
            return;
    }
}

Uart16C950::Statistika Uart16C950::Statistiky() {
    std::lock_guard<std::mutex> z(zamek_);
    Dopocitej(AktualniHodiny().Ns());
    return stat_;
}

std::vector<Uart16C950::NeznamyPristup> Uart16C950::NeznamePristupy() const {
    std::lock_guard<std::mutex> z(zamek_);
    return nezname_->VPoradi();
}

bool Uart16C950::RtsAktivni() {
    std::lock_guard<std::mutex> z(zamek_);
    Dopocitej(AktualniHodiny().Ns());
    return rts_;
}

}  // namespace sim
