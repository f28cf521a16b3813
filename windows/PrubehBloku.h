// Progress of a firmware job for the firmware tab's progress bar: one or two phases of
// known block counts run one after the other (the backup's 1536 blocks, then the
// write's), each reporting a count that runs down to 1. Block i of a phase is about to
// go when the count shows (blocks of the phase − i). The time left is the time per
// block measured so far in the running phase times every block still to come, the
// later phases' blocks included. Times are the platform's ticks (milliseconds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class PrubehBloku {
public:
    // The block counts of the phases, in the order they run.
    explicit PrubehBloku(std::vector<uint32_t> faze) : faze_(std::move(faze)) {}

    // Phase `i` begins at tick `ted`.
    void ZacniFazi(size_t i, uint32_t ted);
    // The running phase's count shows `zbyva`.
    void Pocet(uint32_t zbyva, uint32_t ted);
    // The running phase has stored its last block.
    void DokonciFazi(uint32_t ted);

    size_t Faze() const { return faze_i_; }
    uint32_t Hotovo() const { return hotovo_; }
    uint32_t Celkem() const { return faze_i_ < faze_.size() ? faze_[faze_i_] : 0; }
    // Milliseconds left for every remaining block, once at least kMinBloku blocks of the
    // running phase have been timed; nothing before.
    std::optional<uint64_t> ZbyvaMs() const;

    static constexpr uint32_t kMinBloku = 8;

private:
    std::vector<uint32_t> faze_;
    size_t faze_i_ = 0;
    uint32_t hotovo_ = 0;
    uint32_t zacatek_ = 0;  // tick at which the running phase's first block went
    uint32_t posledni_ = 0;  // tick of the last count
};

// A time left as the window says it: "přibližně 42 s", "přibližně 1 min 05 s".
std::string TextZbyva(uint64_t ms);
