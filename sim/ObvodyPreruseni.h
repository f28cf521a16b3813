// The interrupt circuits of the card logic, alike in every family: IRQ control, IRQ
// acknowledge, IRQ source and the time-mark generator with its register. Each family
// keeps them at its own offsets; its register model's switch hands the accesses to
// one ObvodyPreruseni, which drives the card's interrupt line (LiniePreruseni).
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

class ObvodyPreruseni {
public:
    // `latenceNs`: the longest delay of a mark on its way to the driver.
    ObvodyPreruseni(KartaSim& karta, uint64_t latenceNs);

    void ZapisRizeni(uint8_t hodnota);
    void ZapisPotvrzeni(uint8_t hodnota);
    void ZapisZdroj(uint8_t hodnota);
    void ZapisZnacku(uint8_t perioda);
    uint8_t CtiZnacku();

private:
    // Starts or stops the delivery of marks to the line after a register changed.
    void Aktualizuj();

    KartaSim& karta_;
    const uint64_t latenceNs_;
    uint8_t rizeni_ = 0;
    uint8_t zdroj_ = 0;
    uint8_t periodaMs_ = 0;    // 0: generator stopped
    uint64_t pocatekNs_ = 0;   // clock reading of the generator's start: marks at + k * P
    bool doruceni_ = false;    // the line's generator runs
};

}  // namespace sim
