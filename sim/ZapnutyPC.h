// A simulated PC that stays on between programs ("pcStaysOn"): what one of its cards
// holds while powered (its outputs, port settings and counters) lives in the card's
// state directory as "<serial>.powered", so that the next program finds the card as the
// last one left it instead of a card that has just been powered up.
//
// The file is JSON: {"format": ..., "model": M, "powerUpNs": T, "logic": {...}}, the
// logic's part written and read by the family's register model (ModelKarty::UlozStav,
// ObnovStav). T is the simulator's clock at the power-up; the cards' signals and
// counters run from it, so a counter left running has counted on meanwhile. A missing
// file is a PC switched on: the card powers up and writes the file at once. A file that
// cannot be used (not JSON, another model, a value out of range, a clock that has gone
// back since: the computer restarted) means the same, with the reason on stderr.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

struct KonfiguraceSimulatoru;

inline constexpr const char* FORMAT_ZAPNUTE_KARTY = "zorva_ox952 simulator, a powered card";
// Larger than any family's state by far (an LXR-5260 with 24 counters: about 4 kB).
inline constexpr size_t NEJVETSI_STAV_ZAPNUTE_KARTY = 1 << 20;

// A saved state that cannot be taken: what() says which value and why.
class ChybaStavuKarty : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace stav {

// The member `klic` of `j`: a whole number 0..max, a boolean, an array of `delka`
// entries. Throw ChybaStavuKarty naming the key otherwise.
uint64_t Cislo(const nlohmann::json& j, const char* klic, uint64_t max);
bool Logicka(const nlohmann::json& j, const char* klic);
const nlohmann::json& Pole(const nlohmann::json& j, const char* klic, size_t delka);

// The whole file's content from a logic's state, and back: the logic's part of a
// content for `model` at clock `ted`, its power-up time in `nabehNs`. Throws
// ChybaStavuKarty for a content that cannot be used.
std::string Obsah(uint32_t model, uint64_t nabehNs, const nlohmann::json& logika);
nlohmann::json Logika(const std::string& obsah, uint32_t model, uint64_t ted, uint64_t& nabehNs);

}  // namespace stav

// Switches the simulated PC off and on (trivalo-sim-power): removes every card's
// powered state file, so that the next program that loads the configuration finds its
// cards just powered up (outputs from the microcontroller's configuration block, ports
// from Zone5, counters stopped at 0) while their memories (EEPROM, microcontroller) stay.
// A program running meanwhile keeps its cards as they are and writes their files anew.
struct VypnutaKarta {
    std::string soubor;  // the card's state file (UTF-8)
    bool bylZapnuty;     // it was there
    std::string chyba;   // it could not be removed: why; empty otherwise
};
std::vector<VypnutaKarta> ZapniPC(const KonfiguraceSimulatoru& konfigurace);

}  // namespace sim
