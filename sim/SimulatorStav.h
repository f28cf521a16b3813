// Inside the simulator: the loaded configuration shared by the driver functions.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/KartaSim.h"
#include "sim/Konfigurace.h"

namespace sim {

struct AktivniPorucha {
    sim::Porucha porucha;
    uint32_t volani;    // matching calls so far
    uint32_t vystrelu;  // times it fired
};

struct Simulator {
    std::string chyba;  // non-empty: the configuration failed; the printed message
    KonfiguraceSimulatoru konfigurace;
    std::vector<std::shared_ptr<KartaSim>> karty;

    // The injected fault for a call of `f` on `karta`, if one fires now: its code, or
    // the exception it throws.
    std::optional<uint32_t> Porucha(Funkce f, std::optional<int32_t> karta);
    std::shared_ptr<KartaSim> Karta(int32_t index) const;

    std::mutex zamekPoruch;
    std::vector<AktivniPorucha> poruchy;
};

// The current simulator, loaded on first use.
std::shared_ptr<Simulator> AktualniSimulator();
void ZapocitejNerozpoznany();

}  // namespace sim
