// The card's interrupt line: counter, pending event, time-mark generator.
#include "sim/LiniePreruseni.h"

#include <algorithm>

#include "sim/Hodiny.h"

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
    std::lock_guard<std::mutex> z(zamek_);
    Dobeh(ted);
    perioda_ = std::max<uint64_t>(periodaNs, 1);
    dalsiZnacka_ = ted + perioda_;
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

void LiniePreruseni::Dobeh(uint64_t ted) {
    if (perioda_ == 0 || ted < dalsiZnacka_) return;
    // All marks due by now at once, however long nobody looked.
    const uint64_t znacek = (ted - dalsiZnacka_) / perioda_ + 1;
    pocet_ += static_cast<uint32_t>(znacek);
    posledniZnacka_ = dalsiZnacka_ + (znacek - 1) * perioda_;
    dalsiZnacka_ = posledniZnacka_ + perioda_;
    cekajici_ = true;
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
            if (perioda_ != 0) cil = std::min(cil, dalsiZnacka_);
        }
        if (zruseno && zruseno()) return Vysledek::Zruseno;
        hodiny.CekejDo(cil);
    }
}

}  // namespace sim
