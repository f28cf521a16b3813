// The interrupt circuits of the card logic, alike in every family: IRQ control, IRQ
// acknowledge, IRQ source and the time-mark generator with its register. Each family
// keeps them at its own offsets (RozlozeniPreruseni); its register model offers every
// access to one ObvodyPreruseni first, which claims its offsets and drives the card's
// interrupt line (LiniePreruseni).
//
// What the card does with them:
// - The time-mark generator runs while its register holds a non-zero period P (in
//   milliseconds; 0xFA = 250 ms). Writing the register loads it and restarts the
//   period from that moment; writing 0 stops the generator.
// - A time mark interrupts the PC only while IRQ source has bit 7 (the generator as
//   source) and IRQ control has bit 4 (interrupt enabled). With either clear the
//   generator keeps its pace but the marks raise nothing; enabling again delivers the
//   next mark of the same pace.
// - Each mark reaches the driver a little after it, by up to the card's configured
//   interrupt latency (a different delay per mark), as the interrupt's path through
//   the bridge and the driver's handler would take.
// - Reading the time-mark register gives the generator's millisecond down-counter:
//   P at a mark, one less for every millisecond since, so a read right after an
//   interrupt was delivered shows P minus the delivery latency (0xFA ... 0xF8 with
//   the default latency), the figure the interrupt test keeps the maximum of. With
//   the generator stopped it reads 0.
// - IRQ acknowledge (0xFF clears every pending cause) is accepted; the line delivers
//   each mark once, so an acknowledge changes nothing the driver sees.
#pragma once

#include <cstdint>

#include "sim/KartaSim.h"

namespace sim {

inline constexpr uint8_t IRQ_CTRL_ENABLE = 0x10;   // IRQ control: interrupt enabled
inline constexpr uint8_t IRQ_SRC_TIMEMARK = 0x80;  // IRQ source: the time-mark generator
inline constexpr uint8_t IRQ_ACK_ALL = 0xFF;       // IRQ acknowledge: every cause

// Where a family keeps the four registers in its BAR11 window.
struct RozlozeniPreruseni {
    uint32_t rizeni;     // W: IRQ control
    uint32_t potvrzeni;  // W: IRQ acknowledge
    uint32_t zdroj;      // W: IRQ source
    uint32_t znacka;     // W: time-mark period in ms; R: the down-counter
};

class ObvodyPreruseni {
public:
    // `latenceNs`: the longest delay of a mark on its way to the driver.
    ObvodyPreruseni(KartaSim& karta, const RozlozeniPreruseni& rozlozeni, uint64_t latenceNs);

    // An access of the family's register model: the circuits take the offsets of their
    // registers (a read only of the time-mark register, the others being write-only)
    // and return false for every other access, which the model handles itself.
    bool Cti(uint32_t offset, uint8_t& hodnota);
    bool Zapis(uint32_t offset, uint8_t hodnota);

private:
    void ZapisRizeni(uint8_t hodnota);
    void ZapisZdroj(uint8_t hodnota);
    void ZapisZnacku(uint8_t perioda);
    uint8_t CtiZnacku();
    // Starts or stops the delivery of marks to the line after a register changed.
    void Aktualizuj();

    KartaSim& karta_;
    const RozlozeniPreruseni rozlozeni_;
    const uint64_t latenceNs_;
    uint8_t rizeni_ = 0;
    uint8_t zdroj_ = 0;
    uint8_t periodaMs_ = 0;    // 0: generator stopped
    uint64_t pocatekNs_ = 0;   // clock reading of the generator's start: marks at + k * P
    bool doruceni_ = false;    // the line's generator runs
};

}  // namespace sim
