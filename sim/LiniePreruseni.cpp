// The card's interrupt line: counter, pending event, time-mark generator.
#include "sim/LiniePreruseni.h"

#include <algorithm>

#include "sim/Hodiny.h"
#include "sim/Pomocne.h"

namespace sim {
namespace {

// Longest stretch a wait sleeps without looking for an interrupt raised by another
// thread or for a cancel request.
constexpr uint64_t KROK_CEKANI_NS = 1'000'000;

}  // namespace

void LiniePreruseni::Vyvolej() {
    std::lock_guard<std::mutex> z(zamek_);
    ++pocet_;
    cekajici_ = true;
}

void LiniePreruseni::ZapniGenerator(uint64_t periodaNs) {
    const uint64_t ted = AktualniHodiny().Ns();
    ZapniGenerator(periodaNs, ted + std::max<uint64_t>(periodaNs, 1), 0);
}

void LiniePreruseni::ZapniGenerator(uint64_t periodaNs, uint64_t prvniZnackaNs, uint64_t latenceNs) {
    const uint64_t ted = AktualniHodiny().Ns();
    std::lock_guard<std::mutex> z(zamek_);
    Dobeh(ted);
    perioda_ = std::max<uint64_t>(periodaNs, 1);
    // A delay shorter than the period keeps the marks in order.
    latence_ = std::min(latenceNs, perioda_ - 1);
    dalsiZnacka_ = prvniZnackaNs;
}

void LiniePreruseni::VypniGenerator() {
    const uint64_t ted = AktualniHodiny().Ns();
    std::lock_guard<std::mutex> z(zamek_);
    Dobeh(ted);
    perioda_ = 0;
}

bool LiniePreruseni::GeneratorBezi() {
    std::lock_guard<std::mutex> z(zamek_);
    return perioda_ != 0;
}

uint64_t LiniePreruseni::PosledniZnackaNs() {
    const uint64_t ted = AktualniHodiny().Ns();
    std::lock_guard<std::mutex> z(zamek_);
    Dobeh(ted);
    return posledniZnacka_;
}

uint32_t LiniePreruseni::Pocet() {
    const uint64_t ted = AktualniHodiny().Ns();
    std::lock_guard<std::mutex> z(zamek_);
    Dobeh(ted);
    return pocet_;
}

void LiniePreruseni::ZahodCekajici() {
    const uint64_t ted = AktualniHodiny().Ns();
    std::lock_guard<std::mutex> z(zamek_);
    Dobeh(ted);
    cekajici_ = false;
}

uint64_t LiniePreruseni::Doruceni(uint64_t znackaNs) const {
    return latence_ == 0 ? znackaNs : znackaNs + Promichej(znackaNs) % (latence_ + 1);
}

void LiniePreruseni::Doruc() {
    ++pocet_;
    posledniZnacka_ = dalsiZnacka_;
    dalsiZnacka_ += perioda_;
    cekajici_ = true;
}

void LiniePreruseni::Dobeh(uint64_t ted) {
    if (perioda_ == 0) return;
    // Marks whose latest delivery is past are all delivered at once, however long
    // nobody looked; the last one or two depend on their own delay.
    if (ted >= dalsiZnacka_ + latence_) {
        const uint64_t znacek = (ted - dalsiZnacka_ - latence_) / perioda_;
        if (znacek > 0) {
            pocet_ += static_cast<uint32_t>(znacek);
            posledniZnacka_ = dalsiZnacka_ + (znacek - 1) * perioda_;
            dalsiZnacka_ = posledniZnacka_ + perioda_;
            cekajici_ = true;
        }
    }
    while (Doruceni(dalsiZnacka_) <= ted) Doruc();
}

LiniePreruseni::Vysledek LiniePreruseni::Cekej(uint64_t limitNs, const std::function<bool()>& zruseno) {
    Hodiny& hodiny = AktualniHodiny();
    const uint64_t konec = hodiny.Ns() + limitNs;
    for (;;) {
        uint64_t cil = 0;
        {
            std::lock_guard<std::mutex> z(zamek_);
            const uint64_t ted = hodiny.Ns();
            Dobeh(ted);
            if (cekajici_) {
                cekajici_ = false;
                return Vysledek::Preruseni;
            }
            if (ted >= konec) return Vysledek::CasovyLimit;
            cil = std::min(konec, ted + KROK_CEKANI_NS);
            if (perioda_ != 0) cil = std::min(cil, Doruceni(dalsiZnacka_));
        }
        if (zruseno && zruseno()) return Vysledek::Zruseno;
        hodiny.CekejDo(cil);
    }
}

}  // namespace sim
