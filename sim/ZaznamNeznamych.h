// How every window model records an access at an offset it does not know (or a value it
// gives no meaning): counts per offset and the first accesses in program order. The
// record is the window's; a model writes into it under the lock that serialises the
// window's accesses.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace sim {

struct PocetPristupu {
    uint32_t cteni = 0;
    uint32_t zapisy = 0;
    bool operator==(const PocetPristupu&) const = default;
};

class ZaznamNeznamych {
public:
    struct Pristup {
        uint32_t offset = 0;
        bool zapis = false;
        uint8_t hodnota = 0;  // the value written
    };
    // Accesses kept in order; the counts go on beyond them.
    static constexpr size_t MAX_V_PORADI = 64;

    void Zaznamenej(uint32_t offset, bool zapis, uint8_t hodnota = 0) {
        PocetPristupu& p = poOffsetech_[offset];
        if (zapis) ++p.zapisy;
        else ++p.cteni;
        ++pocet_;
        if (vPoradi_.size() < MAX_V_PORADI) vPoradi_.push_back({offset, zapis, hodnota});
    }

    const std::map<uint32_t, PocetPristupu>& PoOffsetech() const { return poOffsetech_; }
    const std::vector<Pristup>& VPoradi() const { return vPoradi_; }
    uint64_t Pocet() const { return pocet_; }

private:
    std::map<uint32_t, PocetPristupu> poOffsetech_;
    std::vector<Pristup> vPoradi_;
    uint64_t pocet_ = 0;
};

}  // namespace sim
