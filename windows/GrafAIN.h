// The plot of the eight analog inputs on the "Test - AIN" tab: the last 10 s, 1 min or
// 10 min of the values the window's 100 ms refresh has read (the plot never touches
// the card), one colour per input, on the strip chart of windows/GrafPrubehu.h. The
// common voltage axis spans the largest full scale among the inputs shown (±10 V at
// gain 1x, ±0,3125 V at 32x); with "Každý vstup ve svém rozsahu" each input is drawn
// within its own gain's full scale. The legend names each input's value with the
// grid's four decimals, from the same refresh.
#pragma once

#include <array>
#include <cstdint>

#include "windows/GrafPrubehu.h"

class GrafAIN : public GrafPrubehu {
    Q_OBJECT
public:
    static constexpr int kKanalu = 8;
    // The time windows offered, in seconds.
    static constexpr std::array<int, 3> kOkna = {10, 60, 600};

    // On a tab page: the plot fills the page below `shora` and follows its size.
    GrafAIN(QWidget* stranka, int shora);

    // One refresh's values: volts and gain codes of AIN0-AIN7, read at `casUs` of the
    // monotonic clock.
    void Pridej(uint64_t casUs, const std::array<double, kKanalu>& volty, const std::array<int, kKanalu>& zesileni);

    // The full scale of a gain code in volts: 10 V at 1x, halved per step; 10 V for a
    // code outside 0-5, as the conversion scales it.
    static double PlnyRozsah(int zesileni);
};
