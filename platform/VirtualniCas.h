// A virtual clock for tests: GetTickCount and Sleep run on it instead of real time,
// so a time-out of seconds costs no wall time and the 32-bit tick wrap can be placed
// anywhere. The simulator's clock can follow the same virtual time (sim/Hodiny.h).
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Cas.h"

namespace platform {

class VirtualniCas : public ZdrojCasu {
public:
    // pocatecniTiky: what GetTickCount reads at virtual time 0.
    explicit VirtualniCas(uint32_t pocatecniTiky = 0) : pocatek_(pocatecniTiky) {}

    uint32_t Tiky() override {
        return static_cast<uint32_t>(pocatek_ + ns_.load(std::memory_order_relaxed) / 1'000'000u);
    }
    void Spi(uint32_t ms) override { Posun(uint64_t{ms} * 1'000'000u); }
    uint64_t Mikrosekundy() override { return Ns() / 1'000u; }
    void SpiMikrosekundy(uint64_t us) override { Posun(us * 1'000u); }

    // The local date and time it tells: the one set by NastavDatum, moved on by the
    // virtual time since; the real clock's until then.
    DatumCas MistniCas() override;
    void NastavDatum(const DatumCas& datum) {
        datum_ = datum;
        datumNs_ = Ns();
        datumNastaveno_ = true;
    }

    uint64_t Ns() const { return ns_.load(std::memory_order_relaxed); }
    void Posun(uint64_t ns) { ns_.fetch_add(ns, std::memory_order_relaxed); }

private:
    uint32_t pocatek_;
    std::atomic<uint64_t> ns_{0};
    DatumCas datum_;
    uint64_t datumNs_ = 0;
    bool datumNastaveno_ = false;
};

}  // namespace platform
