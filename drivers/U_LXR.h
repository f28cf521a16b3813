// What the two counter-card families (LXR-5120, LXR-5260) share: the digital inputs
// and outputs, the RTDOUT outputs and the interrupt test's registers, all in BAR11.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "access/U_KxType.h"
#include "drivers/ThreadIRQ.h"

inline constexpr uint32_t LXR_DIN_REG = 0x000;     // R: bit n is DINn
inline constexpr uint32_t LXR_DOUT_REG = 0x004;    // R/W: bit n is DOUTn; reads the outputs' state
inline constexpr uint32_t LXR_RTDOUT_REG = 0x3A0;  // W: bit n is RTDOUTn

inline constexpr uint32_t LXR_IRQ_CTRL_REG = 0x180;
inline constexpr uint32_t LXR_IRQ_ACK_REG = 0x184;
inline constexpr uint32_t LXR_IRQ_SRC_REG = 0x18C;
inline constexpr uint32_t LXR_TIMEMARK_REG = 0x3F0;
inline constexpr uint32_t LXR_IRQ_SETUP_REG = 0x3A4;  // written 0 while the test is set up

// The interrupt test's writes after each family has stopped its counters: the set-up
// and the quieting.
inline constexpr ZapisRegistru LXR_IRQ_SPUSTENI[] = {
    {LXR_TIMEMARK_REG, IRQ_TIMEMARK_OFF}, {LXR_IRQ_SRC_REG, IRQ_SRC_OFF},      {LXR_IRQ_CTRL_REG, IRQ_CTRL_OFF},
    {LXR_IRQ_ACK_REG, IRQ_ACK_ALL},       {LXR_IRQ_SETUP_REG, 0x00},           {LXR_IRQ_ACK_REG, IRQ_ACK_ALL},
    {LXR_IRQ_SRC_REG, IRQ_SRC_TIMEMARK},  {LXR_IRQ_CTRL_REG, IRQ_CTRL_WAIT},   {LXR_TIMEMARK_REG, IRQ_TIMEMARK_250MS},
};
inline constexpr ZapisRegistru LXR_IRQ_ZASTAVENI[] = {
    {LXR_TIMEMARK_REG, IRQ_TIMEMARK_OFF}, {LXR_IRQ_SRC_REG, IRQ_SRC_OFF},
    {LXR_IRQ_CTRL_REG, IRQ_CTRL_OFF},     {LXR_IRQ_ACK_REG, IRQ_ACK_ALL},
};

namespace U_LXR {

// A counter family's interrupt test: its writes that stop the counters come first in both
// sequences, the shared set-up or quieting after them; a time-mark reading of 0xF9 counts
// as 0.
constexpr RodinaIRQ RodinaIRQCitacu(std::span<const ZapisRegistru> spusteni,
                                    std::span<const ZapisRegistru> zastaveni) {
    return {
        .RegRizeni = LXR_IRQ_CTRL_REG,
        .RegPotvrzeni = LXR_IRQ_ACK_REG,
        .RegZnacky = LXR_TIMEMARK_REG,
        .ZnackaF9JeNula = true,
        .Spusteni = spusteni,
        .KrokuPredNastavenim = 0,
        .Zastaveni = zastaveni,
    };
}

// What the test state of both counter families holds besides the counters: the inputs,
// the outputs, the interrupt test's figures and the window's two flags.
struct TStavLXR {
    uint8_t DIN = 0;
    std::array<uint8_t, 8> DINBity{};
    uint8_t DOUT = 0;
    uint8_t RTDOUT = 0;
    uint32_t PocetIRQ = 0;
    uint8_t TimerRegMax = 0;
    bool ZapsatVystupy = false;  // DOUT and RTDOUT wait for the next refresh
    bool CitaceBezi = false;
};

inline uint8_t CtiDIN(const TKarta& karta) { return CtiBajt(karta.BAR11, LXR_DIN_REG); }
// Reads the inputs into the state: the byte and its eight bits.
inline void CtiVstupy(const TKarta& karta, TStavLXR& stav) {
    stav.DIN = CtiDIN(karta);
    for (size_t n = 0; n < stav.DINBity.size(); ++n) stav.DINBity[n] = static_cast<uint8_t>((stav.DIN >> n) & 1u);
}
inline uint8_t CtiDOUT(const TKarta& karta) { return CtiBajt(karta.BAR11, LXR_DOUT_REG); }
// The DOUT byte alone (the RTDOUT outputs keep what they drive).
inline void ZapisDOUT(const TKarta& karta, uint8_t dout) { ZapisBajt(karta.BAR11, LXR_DOUT_REG, dout); }
// The DOUT byte, then the RTDOUT byte.
inline void ZapisVystupy(const TKarta& karta, uint8_t dout, uint8_t rtdout) {
    ZapisBajt(karta.BAR11, LXR_DOUT_REG, dout);
    ZapisBajt(karta.BAR11, LXR_RTDOUT_REG, rtdout);
}

}  // namespace U_LXR
