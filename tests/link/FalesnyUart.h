// A scripted stand-in for the bridge UART behind a BAR05 window, for tests of the
// microcontroller link and of what is built on it.
//
// It logs every access in order, collects the bytes written to THR into requests (a
// request ends with '}'), and answers each completed request with the next scripted
// reply. Reply bytes become readable at virtual times relative to the end of their
// request, so time-outs run on a platform::VirtualniCas at no wall-time cost. After a
// THR write the transmitter can be made to report "busy" for a number of LSR polls,
// and a THR write while it is busy is counted as an overrun.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "access/U_KxType.h"
#include "link/Uart950Registry.h"
#include "platform/VirtualniCas.h"

class FalesnyUart {
public:
    explicit FalesnyUart(platform::VirtualniCas& cas) : cas_(cas) {}

    OknoRegistru Okno() { return OknoRegistru{this, &CtiT, &ZapisT}; }

    // The reply to the next request that has none yet: its first byte readable
    // `zpozdeniMs` after the request's last byte, the following ones `rozestupUs` apart.
    void PridejOdpoved(std::string text, uint32_t zpozdeniMs = 0, uint32_t rozestupUs = 0) {
        skript_.push_back({std::move(text), zpozdeniMs, rozestupUs});
    }
    // Bytes already waiting in the receive FIFO.
    void VlozDoFifo(const std::string& text) {
        for (char c : text) fifo_.push_back({static_cast<uint8_t>(c), cas_.Ns()});
    }

    size_t CekajicichBajtu() const { return fifo_.size(); }

    // Accesses as text: "W0C=83" for a write, "R14" for a read (offset, value in hex).
    std::vector<std::string> log;
    std::vector<std::string> pozadavky;  // completed requests
    std::vector<uint64_t> konecPozadavkuNs;  // virtual time at which each was complete
    int cteniLsr = 0;
    int zaneprazdnenPoZapisu = 0;  // LSR polls reporting "not ready" after each THR write
    int prepsaniVysilace = 0;      // THR writes while it reported "not ready"
    // A runaway poll loop ends the test instead of hanging it.
    int limitCteniLsr = 2'000'000;

private:
    struct Bajt {
        uint8_t hodnota;
        uint64_t odNs;  // readable from this virtual time on
    };
    struct Odpoved {
        std::string text;
        uint32_t zpozdeniMs;
        uint32_t rozestupUs;
    };

    static uint8_t OX952_CALL CtiT(void* b, uint32_t offset) { return static_cast<FalesnyUart*>(b)->Cti(offset); }
    static void OX952_CALL ZapisT(void* b, uint32_t offset, uint8_t hodnota) {
        static_cast<FalesnyUart*>(b)->Zapis(offset, hodnota);
    }

    bool DataPripravena() const { return !fifo_.empty() && fifo_.front().odNs <= cas_.Ns(); }

    uint8_t Cti(uint32_t offset) {
        char t[8];
        std::snprintf(t, sizeof t, "R%02X", offset);
        log.emplace_back(t);
        using namespace uart950;
        if (offset == Offset(UART_LSR)) {
            if (++cteniLsr > limitCteniLsr) throw std::runtime_error("UART polled without end");
            uint8_t lsr = DataPripravena() ? UART_LSR_DR : 0;
            if (zaneprazdnen_ > 0) {
                --zaneprazdnen_;
            } else {
                lsr |= UART_LSR_THRE | UART_LSR_TEMT;
            }
            return lsr;
        }
        if (offset == Offset(UART_RX) && (lcr_ & UART_LCR_DLAB) == 0) {
            if (!DataPripravena()) return 0;
            const uint8_t b = fifo_.front().hodnota;
            fifo_.pop_front();
            return b;
        }
        return 0;
    }

    void Zapis(uint32_t offset, uint8_t hodnota) {
        char t[16];
        std::snprintf(t, sizeof t, "W%02X=%02X", offset, hodnota);
        log.emplace_back(t);
        using namespace uart950;
        if (offset == Offset(UART_LCR)) lcr_ = hodnota;
        if (offset != Offset(UART_TX) || (lcr_ & UART_LCR_DLAB) != 0) return;
        if (zaneprazdnen_ > 0) ++prepsaniVysilace;
        zaneprazdnen_ = zaneprazdnenPoZapisu;
        rozpracovany_.push_back(static_cast<char>(hodnota));
        if (hodnota != '}') return;
        pozadavky.push_back(rozpracovany_);
        konecPozadavkuNs.push_back(cas_.Ns());
        rozpracovany_.clear();
        if (skript_.empty()) return;
        const Odpoved o = skript_.front();
        skript_.pop_front();
        uint64_t kdy = cas_.Ns() + uint64_t{o.zpozdeniMs} * 1'000'000u;
        for (char c : o.text) {
            fifo_.push_back({static_cast<uint8_t>(c), kdy});
            kdy += uint64_t{o.rozestupUs} * 1000u;
        }
    }

    platform::VirtualniCas& cas_;
    std::deque<Bajt> fifo_;
    std::deque<Odpoved> skript_;
    std::string rozpracovany_;
    uint8_t lcr_ = 0;
    int zaneprazdnen_ = 0;
};

// Installs a virtual clock as the process's time source for one test.
class VirtualniCasTestu {
public:
    explicit VirtualniCasTestu(uint32_t pocatecniTiky = 1000) : cas(pocatecniTiky) {
        platform::NastavZdrojCasu(&cas);
    }
    ~VirtualniCasTestu() { platform::NastavZdrojCasu(nullptr); }
    VirtualniCasTestu(const VirtualniCasTestu&) = delete;
    VirtualniCasTestu& operator=(const VirtualniCasTestu&) = delete;

    double Ms() const { return static_cast<double>(cas.Ns()) / 1e6; }

    platform::VirtualniCas cas;
};

// Hex pairs of `bajty`, upper or lower case.
inline std::string HexText(const std::string& bajty, bool male = false) {
    static constexpr char kVelke[] = "0123456789ABCDEF";
    static constexpr char kMale[] = "0123456789abcdef";
    const char* c = male ? kMale : kVelke;
    std::string s;
    for (char ch : bajty) {
        const auto b = static_cast<uint8_t>(ch);
        s += c[b >> 4];
        s += c[b & 0x0F];
    }
    return s;
}

// The checksum pair of a reply's message bytes: they and it add up to 0 modulo 256.
inline std::string SoucetText(const std::string& bajty) {
    uint8_t soucet = 0;
    for (char ch : bajty) soucet = static_cast<uint8_t>(soucet + static_cast<uint8_t>(ch));
    return HexText(std::string(1, static_cast<char>(0u - soucet)));
}

// The microcontroller's reply to the identify command for a 96-byte identity text:
// '{', the echo "00", 96 pairs, the checksum pair, '}'.
inline std::string OdpovedIdentifikace(const std::string& text96, bool male = false) {
    return "{00" + HexText(text96, male) + SoucetText(text96) + "}";
}

// The reply to a read of block `blok` holding the 256 bytes `data`: '{', the echo of
// the command and the block number, 256 pairs, the checksum pair, '}'.
inline std::string OdpovedBloku(uint16_t blok, const std::string& data, bool male = false) {
    const std::string ozvena = {'\x0A', static_cast<char>(blok & 0xFF), static_cast<char>(blok >> 8)};
    return "{" + HexText(ozvena, male) + HexText(data, male) + SoucetText(ozvena + data) + "}";
}
