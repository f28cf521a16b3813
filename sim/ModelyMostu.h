// Simple window models of the bridge: a recording placeholder for the UART window
// (BAR05) until the UART model takes its place, and plain memory for the unused BAR13.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/KartaSim.h"
#include "sim/ModelOkna.h"

namespace sim {

// Every access in order, with what was written or read.
struct ZaznamPristupu {
    bool zapis;
    uint32_t offset;
    uint8_t hodnota;
    bool operator==(const ZaznamPristupu&) const = default;
};

// Registers that keep what was written; every access is logged (up to MAX_ZAZNAMU
// entries, further ones only counted) and recorded with the card as unknown, since
// this model knows no register's meaning.
class ModelZaznamovy : public ModelOkna {
public:
    static constexpr size_t MAX_ZAZNAMU = 100000;
    ModelZaznamovy(KartaSim& karta, Okno okno, uint32_t delka);
    uint8_t Cti(uint32_t offset) override;
    void Zapis(uint32_t offset, uint8_t hodnota) override;

    const std::vector<ZaznamPristupu>& Zaznam() const { return zaznam_; }
    uint64_t Zahozeno() const { return zahozeno_; }

private:
    void Zaznamenej(ZaznamPristupu z);

    KartaSim& karta_;
    Okno okno_;
    std::vector<uint8_t> registry_;
    std::vector<ZaznamPristupu> zaznam_;
    uint64_t zahozeno_ = 0;
};

// Plain memory: reads return what was written (0 at power-up). Nothing is decoded.
class ModelPametovy : public ModelOkna {
public:
    explicit ModelPametovy(uint32_t delka) : bajty_(delka, 0) {}
    uint8_t Cti(uint32_t offset) override { return bajty_[offset]; }
    void Zapis(uint32_t offset, uint8_t hodnota) override { bajty_[offset] = hodnota; }

private:
    std::vector<uint8_t> bajty_;
};

}  // namespace sim
