// A counter's rate as the counter tabs show it beside its value: counts a second over
// the last second of the refresh's readings. A counter wraps at its range (it counts
// 0 .. range, then 0 again; down from 0 to range), so the count between two readings is
// taken modulo range + 1, as the nearer of the two ways round: a counter counting down
// has a negative rate, and a wrap is no jump.
//
// A reading catches the counter somewhere between two counts, so a count over a second
// is exact only to one count at either end: at a steady 100 a second it is 99, 100 or
// 101 by where the readings fall. The rate shown is a whole number of counts a second
// that changes only when a reading rules it out, so a steady rate shows one steady
// number and a change (a stall) shows within the second that measures it.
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
    // Forgets the readings and the rate shown: the counter was started, reset or stopped.
    void Vymaz() {
        cteni_.clear();
        ukazanoUs_.reset();
        ukazana_.reset();
        naMiste_.reset();
    }
    // Counts a second from the reading a second before the latest (or the oldest kept,
    // when there is none so far back) to the latest; nothing with fewer than two.
    // `rozsah`: the counter's highest value (0xFFFFFFFF, 0xFFFFFF, or a range set).
    std::optional<double> ZaSekundu(uint32_t rozsah) const;
    // The rate to show after the latest reading, whole counts a second: the one shown
    // before while the readings still allow it (within one count over the time they
    // span, and a thousandth of the rate for the clock), else the measured rate rounded.
    // Nothing with fewer than two readings.
    std::optional<int64_t> Ukazana(uint32_t rozsah);

    // Whether the rate shown is to be written again at `casUs`: the first time after
    // Vymaz, then at most twice a second. A number that changes ten times a second cannot
    // be read, and each new text redraws its cell.
    bool UkazatZnovu(uint64_t casUs);
    // What the tab shows after the reading at `casUs`: Ukazana's rate, written anew when
    // UkazatZnovu allows, else the one written before; nothing with fewer than two
    // readings.
    std::optional<int64_t> NaMiste(uint64_t casUs, uint32_t rozsah);

private:
    std::deque<std::pair<uint64_t, uint32_t>> cteni_;
    std::optional<uint64_t> ukazanoUs_;
    std::optional<int64_t> ukazana_;
    std::optional<int64_t> naMiste_;
};

// The rates of every counter tab are whole counts a second: "100", "-25", "0"; with
// `jednotka` "100/s" (where no caption carries the unit).
std::string TextRychlosti(int64_t zaSekundu, bool jednotka);
