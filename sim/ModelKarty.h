// The card's own logic behind the BAR11 window, as far as every family shares it: the
// identity bytes (Card ID switch, logic device identification and version) and a
// plain register file for the rest of the window. The family register models derive
// from it: their switch handles the family's registers and hands every other offset
// to ModelKarty, which records it as unknown.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <utility>

#include "sim/KartaSim.h"
#include "sim/ModelOkna.h"

namespace sim {

// Identity bytes of every family (read only).
inline constexpr uint32_t KARTA_ID_REG = 0x3F4;            // Card ID switch
inline constexpr uint32_t KARTA_LOGIKA_TYP_REG = 0x3F8;    // logic device identification
inline constexpr uint32_t KARTA_LOGIKA_VERZE_REG = 0x3FC;  // logic version, major.minor nibbles

class ModelKarty : public ModelOkna {
public:
    explicit ModelKarty(KartaSim& karta);
    uint8_t Cti(uint32_t offset) override;
    void Zapis(uint32_t offset, uint8_t hodnota) override;
    // The FPGA behind the card's microcontroller has booted (fpgaBezi) or failed to, with
    // the microcontroller's configuration block: a family whose outputs come up from it
    // takes them here; the others ignore it.
    virtual void Nabeh(bool /*fpgaBezi*/, const std::array<uint8_t, 256>& /*konfigurace*/) {}

    // While the simulated PC stays on between programs (ZapnutyPC.h): what the logic
    // holds that a powered card keeps (outputs, port settings, counters), as a JSON
    // object, and the same taken back at clock `ted`. ObnovStav checks the whole state
    // before it takes any of it: a state it cannot take (ChybaStavuKarty, also from
    // nlohmann::json) leaves the logic as it was. A family with nothing to keep has
    // an empty object.
    virtual void UlozStav(nlohmann::json& /*stav*/) const {}
    virtual void ObnovStav(const nlohmann::json& /*stav*/, uint64_t /*ted*/) {}
    // Whether the FPGA has loaded its image (Nabeh) since the last call: the outputs
    // may have changed without a register write.
    bool VezmiNabeh() { return std::exchange(poNabehu_, false); }
    void OznacNabeh() { poNabehu_ = true; }

protected:
    KartaSim& karta_;
    // Offsets no model knows keep what was written there (0 at power-up), so a program
    // that writes and reads back sees its value while the access is still recorded.
    std::array<uint8_t, DELKA_BAR11> registry_{};

private:
    bool poNabehu_ = false;
};

}  // namespace sim
