/*
 * Measures the running phase by the ticks between its first and latest count and turns that into a
 * time left and its wording.
 */
#include "windows/PrubehBloku.h"

#include <cstdio>

void PrubehBloku::ZacniFazi(size_t i, uint32_t ted) {
    faze_i_ = i;
    hotovo_ = 0;
    zacatek_ = ted;
    posledni_ = ted;
}

void PrubehBloku::Pocet(uint32_t zbyva, uint32_t ted) {
    const uint32_t celkem = Celkem();
    // A count above the phase's total gives 0 done instead of wrapping.
    hotovo_ = zbyva <= celkem ? celkem - zbyva : 0;
    if (hotovo_ == 0) zacatek_ = ted;  // the clock starts with the first block
    posledni_ = ted;
}

void PrubehBloku::DokonciFazi(uint32_t ted) {
    hotovo_ = Celkem();
    posledni_ = ted;
}

std::optional<uint64_t> PrubehBloku::ZbyvaMs() const {
    if (faze_i_ >= faze_.size() || hotovo_ < kMinBloku) return std::nullopt;
    // Ticks wrap: the interval is their unsigned difference.
    const uint64_t uplynulo = static_cast<uint32_t>(posledni_ - zacatek_);
    uint64_t zbyva = Celkem() - hotovo_;
    for (size_t f = faze_i_ + 1; f < faze_.size(); ++f) zbyva += faze_[f];
    // For example, 512 of 1536 blocks in 10000 ms leave 1024, so 10000 * 1024 / 512 = 20000 ms.
    return uplynulo * zbyva / hotovo_;
}

std::string TextZbyva(uint64_t ms) {
    // Rounded before the split: 59500 ms becomes 60 s, worded as 1 min 00 s.
    const uint64_t s = (ms + 500) / 1000;
    char buf[48];
    if (s < 60) {
        std::snprintf(buf, sizeof buf, "přibližně %llu s", static_cast<unsigned long long>(s));
    } else {
        std::snprintf(buf, sizeof buf, "přibližně %llu min %02llu s", static_cast<unsigned long long>(s / 60),
                      static_cast<unsigned long long>(s % 60));
    }
    return buf;
}
