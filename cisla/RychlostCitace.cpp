/*
 * Turns timed counter readings into a signed rate that holds still on screen. Pridej must store a
 * reading before NaMiste is asked about it, because the rate comes only from the stored ones.
 * NaMiste runs Ukazana on each call, which measures through ZaSekundu, and UkazatZnovu then
 * decides whether the result replaces the one written before.
 */
#include "cisla/RychlostCitace.h"

#include <cmath>
#include <string>

namespace {
constexpr uint64_t kSekundaUs = 1'000'000;
}  // namespace

void RychlostCitace::Pridej(uint64_t casUs, uint32_t hodnota) {
    cteni_.emplace_back(casUs, hodnota);
    // One reading at or before a second ago is enough; older ones go.
    while (cteni_.size() >= 2 && casUs - cteni_[1].first >= kSekundaUs) cteni_.pop_front();
}

bool RychlostCitace::UkazatZnovu(uint64_t casUs) {
    if (ukazanoUs_ && casUs - *ukazanoUs_ < kSekundaUs / 2) return false;
    ukazanoUs_ = casUs;
    return true;
}

std::optional<double> RychlostCitace::ZaSekundu(uint32_t rozsah) const {
    if (cteni_.size() < 2) return std::nullopt;
    const auto& [t0, v0] = cteni_.front();
    const auto& [t1, v1] = cteni_.back();
    if (t1 <= t0) return std::nullopt;
    const uint64_t modul = uint64_t{rozsah} + 1;
    // Adding modul keeps the unsigned difference from going below zero. With rozsah 9, 8 to 1
    // gives 3 forward; 1 to 8 gives 7, more than half of 10, so it counts as -3.
    uint64_t dopredu = (uint64_t{v1} % modul + modul - uint64_t{v0} % modul) % modul;
    const double pocet = dopredu <= modul / 2 ? double(dopredu) : -double(modul - dopredu);
    return pocet * 1e6 / double(t1 - t0);
}

std::optional<int64_t> RychlostCitace::Ukazana(uint32_t rozsah) {
    const std::optional<double> r = ZaSekundu(rozsah);
    if (!r) {
        ukazana_.reset();
        return std::nullopt;
    }
    const double sekund = double(cteni_.back().first - cteni_.front().first) / 1e6;
    // At 100 a second over one second the tolerance is 1.1: a measured 101 keeps 100 shown, 102
    // replaces it.
    const double mez = 1.0 / sekund + std::fabs(*r) * 1e-3;
    if (!ukazana_ || std::fabs(double(*ukazana_) - *r) > mez) ukazana_ = std::llround(*r);
    return ukazana_;
}

std::optional<int64_t> RychlostCitace::NaMiste(uint64_t casUs, uint32_t rozsah) {
    const std::optional<int64_t> r = Ukazana(rozsah);
    if (!r) {
        naMiste_.reset();
    } else if (UkazatZnovu(casUs)) {
        naMiste_ = r;
    }
    return naMiste_;
}

std::string TextRychlosti(int64_t zaSekundu, bool jednotka) {
    return std::to_string(zaSekundu) + (jednotka ? "/s" : "");
}
