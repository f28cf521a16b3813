// The bridge's 16C950-compatible UART behind the BAR05 window of a simulated card, at
// register level: register banks, divisor, FIFOs, line status, automatic RTS, and
// characters that take their line time. The far end of the line (the card's
// microcontroller) is a ProtistranaUart.
//
// Time is lazy: every register access first advances the model to the simulator
// clock's "now", moving characters that have finished their bits in both directions
// in time order. Nothing runs between accesses and there are no threads.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "sim/ModelOkna.h"
#include "sim/ZaznamNeznamych.h"

namespace sim {

// The far end of the UART's line. All times are simulator nanoseconds.
class ProtistranaUart {
public:
    struct Znak {
        uint8_t hodnota = 0;
        uint64_t zacatek = 0;  // when its start bit begins
    };

    virtual ~ProtistranaUart() = default;

    // A character from the program has finished arriving at time t. `poskozeny` when
    // the far end's receiver saw a framing or parity error.
    virtual void PrijmiZnak(uint8_t znak, uint64_t t, bool poskozeny) = 0;

    // The next character the far end wants to send, starting at or after time t, if it
    // has one. Asking does not consume it; the answer may change once more characters
    // have arrived.
    virtual std::optional<Znak> DalsiZnak(uint64_t t) = 0;

    // The UART has let the character last offered by DalsiZnak start at `zacatek`.
    virtual void ZnakOdeslan(uint64_t zacatek) = 0;
};

struct UartKonfigurace {
    uint64_t hodinyHz = 14'745'600;  // UART input clock
    // Line rate of the far end (8N1). 0: the card's nominal rate, clock / 32.
    uint32_t baudProtistrany = 0;
};

// Reads the UART keys of a card's configuration (object "uart"); an unknown key or a
// bad value throws std::invalid_argument with a text naming it.
UartKonfigurace UartKonfiguraceZJson(const nlohmann::json& objekt);

class Uart16C950 : public ModelOkna {
public:
    using NeznamyPristup = ZaznamNeznamych::Pristup;
    struct Statistika {
        uint64_t prepsanePrijmy = 0;       // characters lost to a full receive FIFO
        uint64_t ztraceneVysilani = 0;     // THR writes that met a full transmit FIFO
        uint64_t poskozenePrijmy = 0;      // characters received with a framing/parity error
        uint64_t neznamePristupy = 0;      // accesses the model does not know
    };

    // `nezname`: where accesses the UART does not know are recorded (a card's record
    // of its window); none: the UART keeps its own.
    explicit Uart16C950(const UartKonfigurace& konfigurace = {}, ProtistranaUart* protistrana = nullptr,
                        ZaznamNeznamych* nezname = nullptr);

    void PripojProtistranu(ProtistranaUart* protistrana);

    uint8_t Cti(uint32_t offset) override;
    void Zapis(uint32_t offset, uint8_t hodnota) override;

    // Counters as of now (the model is advanced to the clock first).
    Statistika Statistiky();
    // The first unknown accesses recorded (at most 64 kept; the count goes on in
    // Statistiky).
    std::vector<NeznamyPristup> NeznamePristupy() const;
    // The RTS line as the far end sees it now.
    bool RtsAktivni();
    // Duration of one character as the UART sends it now, in nanoseconds.
    uint64_t DelkaZnakuNs() const;

private:
    struct PrijatyZnak {
        uint8_t hodnota;
        uint8_t chyby;  // LSR PE/FE/BI bits of this character
    };

    void Reset();
    void Dopocitej(uint64_t ted);
    void DokonciVysilani();
    void DokonciPrijem();
    void VlozDoPrijmu(uint8_t hodnota, uint8_t chyby, uint64_t t);
    void AktualizujRts(uint64_t t);
    void ZmenFronty(bool fifo, bool hluboke);
    void ZapisIndexovany(uint8_t index, uint8_t hodnota);
    uint8_t CtiIndexovany(uint8_t index);
    void Nezname(uint32_t offset, bool zapis, uint8_t hodnota);

    size_t HloubkaFronty() const;
    uint32_t Prah(bool horni) const;
    bool AutoRts() const;
    double BitUartNs() const;
    double BitProtistranyNs() const;
    uint8_t Lsr() const;
    uint8_t Iir() const;

    mutable std::mutex zamek_;
    UartKonfigurace konf_;
    ProtistranaUart* protistrana_ = nullptr;
    uint64_t cas_ = 0;  // the model has been advanced up to this time

    // Registers.
    uint8_t lcr_ = 0, ier_ = 0, mcr_ = 0, spr_ = 0, efr_ = 0, dll_ = 0, dlm_ = 0;
    uint8_t fcrSpoust_ = 0;  // FCR trigger bits, last written
    bool fifo_ = false, hlubokeFifo_ = false;
    bool preteceni_ = false;  // LSR OE, sticky until LSR is read
    uint8_t xon1_ = 0, xon2_ = 0, xoff1_ = 0, xoff2_ = 0;
    uint8_t acr_ = 0, cpr_ = 0, tcr_ = 0, cks_ = 0, ttl_ = 0, rtl_ = 0, fcl_ = 0, fch_ = 0, nmr_ = 0;
    uint8_t posledniRx_ = 0;

    // Receive side: FIFO, the character on the line, and the RTS line.
    std::deque<PrijatyZnak> prijem_;
    bool prijemBezi_ = false;
    ProtistranaUart::Znak prijemZnak_;
    uint64_t prijemKonec_ = 0;
    uint64_t linkaVolnaOd_ = 0;   // the far end's line is free from this time
    bool rts_ = false;            // RTS as the far end sees it
    bool autoRtsDrzi_ = true;     // automatic RTS: asserted (FIFO below its high mark)
    uint64_t rtsOd_ = 0;          // RTS asserted since

    // Transmit side: FIFO (or holding register) and shift register.
    std::deque<uint8_t> vysilani_;
    bool vysilacBezi_ = false;
    uint8_t vysilacZnak_ = 0;
    uint8_t vysilacLcr_ = 0;      // line format the character in the shift register uses
    double vysilacBitNs_ = 0;
    uint64_t vysilacKonec_ = 0;

    Statistika stat_;
    ZaznamNeznamych vlastniNezname_;
    ZaznamNeznamych* nezname_;
};

}  // namespace sim
