// A recording register window for the driver tests: every byte access through it is
// logged in order with the thread that made it, reads return what the test scripts,
// and the test can put a marker into the log wherever the message pump ran.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

#include "access/U_KxType.h"
#include "platform/Cas.h"

namespace zaznam {

enum class Druh : uint8_t { Zapis, Cteni, Pumpa };

struct Pristup {
    Druh druh;
    uint32_t offset = 0;
    uint8_t hodnota = 0;
    std::thread::id kdo{};  // not compared: tests pick entries by thread themselves

    bool operator==(const Pristup& o) const {
        return druh == o.druh && offset == o.offset && hodnota == o.hodnota;
    }
};

inline Pristup W(uint32_t offset, uint8_t hodnota) { return {Druh::Zapis, offset, hodnota}; }
inline Pristup R(uint32_t offset, uint8_t hodnota) { return {Druh::Cteni, offset, hodnota}; }
inline Pristup P() { return {Druh::Pumpa}; }

inline std::ostream& operator<<(std::ostream& os, const Pristup& p) {
    static const char* const kZnak[] = {"W", "R", "pump"};
    os << kZnak[static_cast<int>(p.druh)];
    if (p.druh != Druh::Pumpa) {
        os << " 0x" << std::hex << p.offset << (p.druh == Druh::Zapis ? "<-0x" : "->0x") << int{p.hodnota}
           << std::dec;
    }
    return os;
}

class ZaznamOkna {
public:
    // Scripted read values; called outside the log's lock, so it may ask PosledniZapis.
    // Set it before any thread uses the window.
    std::function<uint8_t(uint32_t offset)> Cteni = [](uint32_t) -> uint8_t { return 0; };

    OknoRegistru Okno() { return OknoRegistru{this, &CtiBajtOkna, &ZapisBajtOkna}; }

    void Pumpa() { Pridej({Druh::Pumpa, 0, 0, std::this_thread::get_id()}); }

    std::vector<Pristup> Log() const {
        std::lock_guard lock(mutex_);
        return log_;
    }
    // Only the accesses made by the given thread (by default the calling one).
    std::vector<Pristup> LogVlakna(std::thread::id kdo = std::this_thread::get_id()) const {
        std::vector<Pristup> vysledek;
        for (const Pristup& p : Log())
            if (p.kdo == kdo) vysledek.push_back(p);
        return vysledek;
    }
    size_t Pocet() const {
        std::lock_guard lock(mutex_);
        return log_.size();
    }
    void Vymaz() {
        std::lock_guard lock(mutex_);
        log_.clear();
    }
    // Last value written to an offset (0 when never written).
    uint8_t PosledniZapis(uint32_t offset) const {
        std::lock_guard lock(mutex_);
        const auto it = posledni_.find(offset);
        return it == posledni_.end() ? 0 : it->second;
    }

private:
    static uint8_t OX952_CALL CtiBajtOkna(void* baze, uint32_t offset) {
        auto* z = static_cast<ZaznamOkna*>(baze);
        const uint8_t hodnota = z->Cteni(offset);
        z->Pridej({Druh::Cteni, offset, hodnota, std::this_thread::get_id()});
        return hodnota;
    }
    static void OX952_CALL ZapisBajtOkna(void* baze, uint32_t offset, uint8_t hodnota) {
        auto* z = static_cast<ZaznamOkna*>(baze);
        z->Pridej({Druh::Zapis, offset, hodnota, std::this_thread::get_id()});
        std::lock_guard lock(z->mutex_);
        z->posledni_[offset] = hodnota;
    }
    void Pridej(const Pristup& p) {
        std::lock_guard lock(mutex_);
        log_.push_back(p);
    }

    mutable std::mutex mutex_;
    std::vector<Pristup> log_;
    std::map<uint32_t, uint8_t> posledni_;
};

// Waits until the condition holds, in 1 ms steps up to a generous bound (the bound
// only keeps a broken test from hanging). True when it held.
template <typename F>
bool CekejNa(F podminka) {
    for (int i = 0; i < 20000; ++i) {
        if (podminka()) return true;
        platform::Sleep(1);
    }
    return podminka();
}

// The writes NastavAIN owes the card for the given gains.
inline std::vector<Pristup> OcekavanyNastavAIN(const int32_t (&zesileni)[8]) {
    std::vector<Pristup> s = {W(0x1C0, 0x00), W(0x1E8, 0x00)};
    for (uint8_t k = 0; k < 8; ++k) {
        for (const Pristup& p : {W(0x1F0, k), W(0x1F4, 0x00), W(0x1F8, static_cast<uint8_t>(0x80 + zesileni[k])),
                                 W(0x1FC, 0x0A)})
            s.push_back(p);
    }
    const uint8_t dalsi[][2] = {{0x00, 0x02}, {0x00, 0x01}, {0x01, 0x01}, {0x00, 0x10}, {0x80, 0x10}, {0x81, 0x10}};
    for (const auto& d : dalsi) {
        for (const Pristup& p : {W(0x1F0, d[0]), W(0x1F4, d[1]), W(0x1F8, 0x00), W(0x1FC, 0x00)}) s.push_back(p);
    }
    for (const Pristup& p : {W(0x1E8, 0xC0), W(0x1F0, 0x0D), W(0x1C0, 0x01)}) s.push_back(p);
    return s;
}

}  // namespace zaznam
