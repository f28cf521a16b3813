// The interrupt circuits every family shares: control, acknowledge, source and the
// time-mark generator.
#include "sim/ObvodyPreruseni.h"

#include "sim/Hodiny.h"

namespace sim {
namespace {

constexpr uint64_t MS = 1'000'000;

}  // namespace

ObvodyPreruseni::ObvodyPreruseni(KartaSim& karta, const RozlozeniPreruseni& rozlozeni, uint64_t latenceNs)
    : karta_(karta), rozlozeni_(rozlozeni), latenceNs_(latenceNs) {}

bool ObvodyPreruseni::Cti(uint32_t offset, uint8_t& hodnota) {
    if (offset != rozlozeni_.znacka) return false;
    hodnota = CtiZnacku();
    return true;
}

bool ObvodyPreruseni::Zapis(uint32_t offset, uint8_t hodnota) {
    if (offset == rozlozeni_.rizeni) {
        ZapisRizeni(hodnota);
    } else if (offset == rozlozeni_.potvrzeni) {
        // The pending causes clear; the line has already delivered each mark once.
    } else if (offset == rozlozeni_.zdroj) {
        ZapisZdroj(hodnota);
    } else if (offset == rozlozeni_.znacka) {
        ZapisZnacku(hodnota);
    } else {
        return false;
    }
    return true;
}

void ObvodyPreruseni::ZapisRizeni(uint8_t hodnota) {
    rizeni_ = hodnota;
    Aktualizuj();
}

void ObvodyPreruseni::ZapisZdroj(uint8_t hodnota) {
    zdroj_ = hodnota;
    Aktualizuj();
}

void ObvodyPreruseni::ZapisZnacku(uint8_t perioda) {
    // Loading the register restarts the period from now.
    periodaMs_ = perioda;
    pocatekNs_ = AktualniHodiny().Ns();
    if (doruceni_) {
        karta_.Preruseni().VypniGenerator();
        doruceni_ = false;
    }
    Aktualizuj();
}

uint8_t ObvodyPreruseni::CtiZnacku() {
    if (periodaMs_ == 0) return 0;
    const uint64_t periodaNs = periodaMs_ * MS;
    const uint64_t odZnacky = (AktualniHodiny().Ns() - pocatekNs_) % periodaNs;
    return static_cast<uint8_t>(periodaMs_ - odZnacky / MS);
}

void ObvodyPreruseni::Aktualizuj() {
    const bool doruceni = (rizeni_ & IRQ_CTRL_ENABLE) != 0 && (zdroj_ & IRQ_SRC_TIMEMARK) != 0 && periodaMs_ != 0;
    if (doruceni == doruceni_) return;
    doruceni_ = doruceni;
    if (!doruceni) {
        karta_.Preruseni().VypniGenerator();
        return;
    }
    // The next mark of the generator's own pace, not one period from now.
    const uint64_t periodaNs = periodaMs_ * MS;
    const uint64_t ted = AktualniHodiny().Ns();
    const uint64_t dalsi = pocatekNs_ + ((ted - pocatekNs_) / periodaNs + 1) * periodaNs;
    karta_.Preruseni().ZapniGenerator(periodaNs, dalsi, latenceNs_);
}

}  // namespace sim
