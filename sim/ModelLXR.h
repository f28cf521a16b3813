// The card logic of the counter cards of the LXR-5120 and LXR-5260 families behind the
// BAR11 window: the eight digital inputs with the configured pattern, the digital
// outputs read back, the RTDOUT outputs, the counters fed by the configured sources
// (ModelCitacu) and the interrupt circuits with the time-mark generator
// (ObvodyPreruseni).
//
// LXR-5120: three 24-bit counters, each with its block at 0x200 + 0x80 n: preset/value
// bytes at +0, +4, +8, range bytes at +0x10, +0x14, +0x18, mode byte/status byte at
// +0x70; control 0x380 (bits 0-2 count enable, 4-6 reset input enable) and command
// 0x384 (0x10 << n loads counter n's preset, bits 0-2 capture).
//
// LXR-5260: 24 counters of 32 bits in three groups of eight, each group a ModelCitacu
// of its own; all count the rising edges at their input, whatever the source's
// direction. Writes to 0x200/0x204/0x208 enable counting, to 0x210/0x214/0x218 reset
// (one bit per counter of the group); the selector 0x220 chooses what 0x200-0x20C read:
// counter n's value (n = 0..23, low byte first) or, with 0x80, the input levels.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/KonfiguraceLXR.h"
#include "sim/ModelCitace.h"
#include "sim/ModelKarty.h"
#include "sim/ObvodyPreruseni.h"

namespace sim {

// The register map below is the simulator's own, written from the cards' description
// and kept apart from the program's (drivers/U_LXR.h, U_LXR5120ST.h, U_LXR5260ST.h) on
// purpose: a wrong offset in the program is not mirrored by the model, it shows as an
// access the model records as unknown or as a value that does not come back. A
// register described the same way in both maps has the same name in both; where the
// shapes differ the names do too (here the LXR-5120's values and ranges are taken a
// byte at a time, LXR5120_CNT_VALUE_BYTE_REG(n, b), where the program has the whole
// value, LXR5120_CNT_VALUE_REG(n)).

inline constexpr uint32_t LXR_DIN_REG = 0x000;        // R: bit n is DINn
inline constexpr uint32_t LXR_DOUT_REG = 0x004;       // R/W: bit n drives DOUTn
inline constexpr uint32_t LXR_RTDOUT_REG = 0x3A0;     // W: bit n drives RTDOUTn
inline constexpr uint32_t LXR_IRQ_SETUP_REG = 0x3A4;  // W: 0 while the interrupt test is set up

inline constexpr uint32_t LXR_IRQ_CTRL_REG = 0x180;   // W
inline constexpr uint32_t LXR_IRQ_ACK_REG = 0x184;    // W
inline constexpr uint32_t LXR_TIMEMARK_REG = 0x3F0;   // W: period in ms; R: down-counter
inline constexpr uint32_t LXR_IRQ_SRC_REG = 0x18C;    // W

// LXR-5120, counter n (0-2), byte b (0-2, least significant first).
// W preset, R captured.
constexpr uint32_t LXR5120_CNT_VALUE_BYTE_REG(int n, int b) { return 0x200u + 0x80u * n + 4u * b; }
constexpr uint32_t LXR5120_CNT_RANGE_BYTE_REG(int n, int b) { return 0x210u + 0x80u * n + 4u * b; }  // W
constexpr uint32_t LXR5120_CNT_MODE_REG(int n) { return 0x270u + 0x80u * n; }                   // W mode, R status
inline constexpr uint32_t LXR5120_CTRL_REG = 0x380;  // W: bits 0-2 count enable, 4-6 reset input enable
inline constexpr uint32_t LXR5120_CMD_REG = 0x384;   // W: 0x10 << n load preset, bits 0-2 capture

// LXR-5260, group g (0-2) of eight counters; data byte i (0-3).
constexpr uint32_t LXR5260_CNT_ENABLE_REG(int g) { return 0x200u + 4u * g; }  // W
constexpr uint32_t LXR5260_DATA_REG(int i) { return 0x200u + 4u * i; }        // R
constexpr uint32_t LXR5260_CNT_RESET_REG(int g) { return 0x210u + 4u * g; }   // W
inline constexpr uint32_t LXR5260_SELECT_REG = 0x220;  // W: 0-23 a counter, 0x80 the inputs
inline constexpr uint8_t    LXR5260_SELECT_INPUTS = 0x80;

class ModelLXR : public ModelKarty {
public:
    explicit ModelLXR(KartaSim& karta);
    uint8_t Cti(uint32_t offset) override;
    void Zapis(uint32_t offset, uint8_t hodnota) override;

    // The RTDOUT outputs as the last write of 0x3A0 left them.
    uint8_t RTDOUT() const { return rtdout_; }

    // A PC that stays on keeps DOUT, RTDOUT and the counters. Not the LXR-5260's read
    // selector: a program sets it before each read, and keeping it would save the card's
    // state at every one of the 24 counters' reads.
    void UlozStav(nlohmann::json& stav) const override;
    void ObnovStav(const nlohmann::json& stav, uint64_t ted) override;

private:
    uint8_t DIN(uint64_t ted) const;
    bool CtiVyber(uint32_t offset, uint64_t ted, uint8_t& hodnota) const;

    const KonfiguraceLXR vstupy_;
    const bool lxr5260_;
    const uint64_t pocatekNs_;  // the clock when the card was powered: the sources' time 0
    ObvodyPreruseni irq_;
    uint8_t dout_ = 0;
    uint8_t rtdout_ = 0;
    std::vector<ModelCitacu> skupiny_;  // LXR-5120: one of three counters; LXR-5260: three of eight
    uint8_t vyber_ = 0;                 // LXR-5260 read selector
};

}  // namespace sim
