// The card logic of the digital I/O cards GDV-5830S and GDV-5930S behind the BAR11
// window: six 8-bit ports with their data registers, the direction register, the
// pull-up register and the interrupt circuits with the time-mark generator.
//
// An output port drives its latch and reads it back; an input port reads the signal
// at its lines (a constant, a walking bit, a counter, or a cable from another port)
// while writes to its data register go to the latch, which it drives once it turns
// to output. On the GDV-5930S port 0 is wired as an output and port 1 as an input
// whatever the direction register holds; the register keeps every bit written.
// At power-up (when the library loads) the card applies Zone5 of its EEPROM:
// directions, the latches' power-up values and the pull-ups.
#pragma once

#include <array>
#include <cstdint>

#include "sim/KonfiguraceGDV.h"
#include "sim/ModelKarty.h"
#include "sim/ObvodyPreruseni.h"

namespace sim {

// The register map below is the simulator's own, written from the cards' description
// and kept apart from the program's (drivers/U_GDV.h) on purpose: a wrong offset in the
// program is not mirrored by the model, it shows as an access the model records as
// unknown or as a value that does not come back. Every register is described the same
// way in both maps, under the same name.

constexpr uint32_t GDV_PORT_REG(uint32_t port) { return 0x000 + 4 * port; }  // R/W, ports 0-5
inline constexpr uint32_t GDV_DIR_REG = 0x080;        // R/W: bit p set, port p is an output
inline constexpr uint32_t GDV_PULLUP_REG = 0x084;     // R/W: bit 7, pull-up resistors active
inline constexpr uint8_t    GDV_PULLUP_ON = 0x80;
inline constexpr uint32_t GDV_IRQ_CTRL_REG = 0x200;   // W
inline constexpr uint32_t GDV_IRQ_ACK_REG = 0x204;    // W
inline constexpr uint32_t GDV_TIMEMARK_REG = 0x208;   // W: period in ms; R: down-counter
inline constexpr uint32_t GDV_IRQ_SRC_REG = 0x20C;    // W

// The power-up configuration in an EEPROM image's Zone5, as the card applies it.
struct Zone5Karty {
    std::array<uint8_t, 6> vystupy{};
    uint8_t smer = 0;
    uint8_t pullUp = GDV_PULLUP_ON;
};
// Reads Zone5 of a 64-word image the way the bridge's format lays it out; an image
// whose Zone5 cannot be found or read to its end word gives the defaults (all ports
// inputs, latches 0, pull-ups on).
Zone5Karty CtiZone5Obrazu(const std::array<uint16_t, 64>& obraz);

class ModelGDV : public ModelKarty {
public:
    explicit ModelGDV(KartaSim& karta);
    uint8_t Cti(uint32_t offset) override;
    void Zapis(uint32_t offset, uint8_t hodnota) override;
    // A PC that stays on keeps the latches, the directions and the pull-ups.
    void UlozStav(nlohmann::json& stav) const override;
    void ObnovStav(const nlohmann::json& stav, uint64_t ted) override;

private:
    bool JeVystup(int port) const;
    uint8_t Signal(int port) const;

    ObvodyPreruseni irq_;
    const bool pevneSmery_;
    const KonfiguraceGDV zapojeni_;
    const uint64_t pocatekNs_;
    std::array<uint8_t, 6> zachyceno_{};  // the ports' output latches
    uint8_t smer_ = 0;
    uint8_t pullUp_ = GDV_PULLUP_ON;
};

}  // namespace sim
