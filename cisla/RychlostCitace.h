// A counter's rate as the counter tabs show it beside its value: counts a second over
// the last second of the refresh's readings. A counter wraps at its range (it counts
// 0 .. range, then 0 again; down from 0 to range), so the count between two readings is
// taken modulo range + 1, as the nearer of the two ways round: a counter counting down
// has a negative rate, and a wrap is no jump.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

class RychlostCitace {
public:
    // A reading at `casUs` of the monotonic clock.
    void Pridej(uint64_t casUs, uint32_t hodnota);
    // Forgets the readings: the counter was started, reset or stopped.
    void Vymaz() {
        cteni_.clear();
        ukazanoUs_.reset();
    }
    // Counts a second from the reading a second before the latest (or the oldest kept,
    // when there is none so far back) to the latest; nothing with fewer than two.
    // `rozsah`: the counter's highest value (0xFFFFFFFF, 0xFFFFFF, or a range set).
    std::optional<double> ZaSekundu(uint32_t rozsah) const;

    // Whether the rate shown is to be written again at `casUs`: the first time after
    // Vymaz, then at most twice a second. A number that changes ten times a second cannot
    // be read, and each new text redraws its cell.
    bool UkazatZnovu(uint64_t casUs);

private:
    std::deque<std::pair<uint64_t, uint32_t>> cteni_;
    std::optional<uint64_t> ukazanoUs_;
};

// "100/s", "2,5/s", "-25/s": whole counts from 10 a second, one decimal below.
std::string TextRychlosti(double zaSekundu);
