// The counters of the card logic: register decoding and closed-form counting.
#include "sim/ModelCitace.h"

#include <cmath>
#include <stdexcept>

namespace sim {
namespace {

constexpr uint64_t NS_ZA_SEKUNDU = 1'000'000'000;
constexpr uint32_t ROZTEC_BAJTU = 4;
constexpr int BAJTU_SLOVA = 4;

uint8_t Bajt(uint32_t v, int b) { return static_cast<uint8_t>(v >> (8 * b)); }
uint32_t SBajtem(uint32_t v, int b, uint8_t x) {
    const uint32_t maska = 0xFFu << (8 * b);
    return (v & ~maska) | (uint32_t{x} << (8 * b));
}

// A mode byte the program composes: bit 3 set, bits 2 and 7 clear, a known mode.
bool PlatnyRezim(uint8_t r) {
    const uint8_t m = r & CNT_MODE_MASK;
    return (r & CNT_MODE_ALWAYS) != 0 && (r & 0x84) == 0 && m != 0x30 && m != 0x70;
}

}  // namespace

ModelCitacu::ModelCitacu(const RozlozeniCitacu& rozlozeni, std::span<const ZdrojCitace> zdroje, uint64_t pocatekNs)
    : rozlozeni_(rozlozeni), zdroje_(zdroje.begin(), zdroje.end()), pocatekNs_(pocatekNs), citace_(zdroje.size()) {
    if (zdroje.size() > 8) throw std::invalid_argument("more than 8 counters in one counter block");
}

bool ModelCitacu::Rozloz(uint32_t offset, Registr& r) const {
    if (offset < rozlozeni_.zacatek) return false;
    const uint32_t od = offset - rozlozeni_.zacatek;
    const uint32_t c = od / rozlozeni_.roztec;
    const uint32_t v = od % rozlozeni_.roztec;
    if (c >= citace_.size() || v % ROZTEC_BAJTU != 0) return false;
    const uint32_t b = v / ROZTEC_BAJTU;
    const uint32_t bRezimu = rozlozeni_.rezim / ROZTEC_BAJTU;
    if (b < BAJTU_SLOVA) {
        r = {static_cast<int>(c), false, static_cast<int>(b)};
        return true;
    }
    if (b >= bRezimu && b < bRezimu + BAJTU_SLOVA) {
        r = {static_cast<int>(c), true, static_cast<int>(b - bRezimu)};
        return true;
    }
    return false;
}

bool ModelCitacu::Maska(uint8_t hodnota) const { return (hodnota >> citace_.size()) == 0; }

bool ModelCitacu::Cti(uint32_t offset, uint64_t ted, uint8_t& hodnota) {
    Registr r;
    if (!Rozloz(offset, r)) return false;
    if (!r.rezim) {
        // The value latched by the last capture, not the running count.
        hodnota = Bajt(citace_[r.citac].zachyceno, r.bajt);
        return true;
    }
    // Bank 0, byte 0: the status byte, input levels of this moment. Nothing else reads.
    if (r.bajt != 0 || banka_ != CNT_BANK_MODE) return false;
    hodnota = Stav(r.citac, ted);
    return true;
}

bool ModelCitacu::Zapis(uint32_t offset, uint8_t hodnota, uint64_t ted) {
    Registr r;
    if (Rozloz(offset, r)) {
        Citac& c = citace_[r.citac];
        if (!r.rezim) {
            c.predvolba = SBajtem(c.predvolba, r.bajt, hodnota);
            return true;
        }
        if (banka_ == CNT_BANK_RANGE) {
            // A new range applies from now; a count above it wraps into it.
            Ustal(r.citac, ted);
            c.rozsah = SBajtem(c.rozsah, r.bajt, hodnota);
            c.hodnota = static_cast<uint32_t>(c.hodnota % (uint64_t{c.rozsah} + 1));
            return true;
        }
        if (r.bajt != 0) return hodnota == 0;  // the mode word's upper bytes hold nothing
        if (!PlatnyRezim(hodnota)) return false;
        Ustal(r.citac, ted);
        c.rezim = hodnota;
        return true;
    }
    if (offset == rozlozeni_.resetPovolen) {
        if (!Maska(hodnota)) return false;
        UstalVse(ted);
        resetPovolen_ = hodnota;
        return true;
    }
    if (offset == rozlozeni_.beh) {
        if (!Maska(hodnota)) return false;
        UstalVse(ted);
        for (size_t i = 0; i < citace_.size(); ++i) citace_[i].bezi = (hodnota >> i) & 1;
        return true;
    }
    if (offset == rozlozeni_.nacteni) {
        if (!Maska(hodnota)) return false;
        for (size_t i = 0; i < citace_.size(); ++i) {
            if (((hodnota >> i) & 1) == 0) continue;
            Citac& k = citace_[i];
            Ustal(static_cast<int>(i), ted);
            k.hodnota = static_cast<uint32_t>(k.predvolba % (uint64_t{k.rozsah} + 1));
        }
        return true;
    }
    if (offset == rozlozeni_.zachyceni) {
        if (!Maska(hodnota)) return false;
        for (size_t i = 0; i < citace_.size(); ++i) {
            if ((hodnota >> i) & 1) citace_[i].zachyceno = Hodnota(static_cast<int>(i), ted);
        }
        return true;
    }
    if (offset == rozlozeni_.banka) {
        if (hodnota != CNT_BANK_MODE && hodnota != CNT_BANK_RANGE) return false;
        banka_ = hodnota;
        return true;
    }
    return false;
}

// How far the counter's source has gone: encoder cycles or pulses since power-up.
long double ModelCitacu::Poloha(int c, uint64_t ns) const {
    return static_cast<long double>(zdroje_[c].rychlost) * static_cast<long double>(ns - pocatekNs_) / NS_ZA_SEKUNDU;
}

// Counts per encoder cycle (or pulse), signed, as the mode reads the source's A and B:
// an encoder turning up has B low at A's rising edge, turning down B high; a pulse
// source holds B at its direction level.
int ModelCitacu::KrokuNaCyklus(int c) const {
    const ZdrojCitace& z = zdroje_[c];
    const int smer = z.dolu ? -1 : 1;
    const bool enkoder = z.druh == ZdrojCitace::Druh::Enkoder;
    switch (citace_[c].rezim & CNT_MODE_MASK) {
    case CNT_MODE_X1: return enkoder ? smer : 0;      // B does not move: A's edges cancel
    case CNT_MODE_X2: return enkoder ? 2 * smer : 0;
    case CNT_MODE_X4: return enkoder ? 4 * smer : 0;
    case CNT_MODE_UPDOWN: return enkoder ? 0 : 1;     // an encoder clocks up and down alike
    case CNT_MODE_COUNTDIR: return smer;             // B at A's edge gives the direction
    case CNT_MODE_COUNTGATE: return z.dolu ? 1 : 0;   // counts A while B (the gate) is high
    default: return 0;
    }
}

// R pulses high for the first quarter of every index-th cycle.
bool ModelCitacu::SignalR(int c, long double poloha) const {
    const uint32_t index = zdroje_[c].index;
    if (index == 0) return false;
    const long double cyklus = std::floor(poloha);
    return std::fmod(cyklus, static_cast<long double>(index)) == 0 && poloha - cyklus < 0.25L;
}

uint32_t ModelCitacu::Hodnota(int c, uint64_t ted) const {
    const Citac& k = citace_[c];
    if (!k.bezi) return k.hodnota;
    const uint64_t modul = uint64_t{k.rozsah} + 1;
    const int kroku = KrokuNaCyklus(c);
    const long double nyni = Poloha(c, ted);
    const long double od = Poloha(c, k.casNs);
    auto hrany = [&](long double a, long double b) {
        return static_cast<int64_t>(std::floor(std::abs(kroku) * b)) -
               static_cast<int64_t>(std::floor(std::abs(kroku) * a));
    };
    auto modulo = [&](int64_t v) {
        const int64_t m = static_cast<int64_t>(modul);
        return static_cast<uint32_t>(((v % m) + m) % m);
    };
    const int znamenko = kroku < 0 ? -1 : 1;

    if ((resetPovolen_ >> c) & 1) {
        const uint32_t index = zdroje_[c].index;
        const bool rAktivni = SignalR(c, nyni) == ((k.rezim & CNT_MODE_RESET_HIGH) != 0);
        if (rAktivni) return 0;
        // Where the reset was last released: the end of the last index pulse (active
        // high) or the start of the current one (active low).
        long double uvolneni = -1;
        const long double cyklus = std::floor(nyni);
        if ((k.rezim & CNT_MODE_RESET_HIGH) != 0) {
            if (index != 0) uvolneni = cyklus - std::fmod(cyklus, static_cast<long double>(index)) + 0.25L;
        } else {
            uvolneni = cyklus;
        }
        if (uvolneni > od) return modulo(znamenko * hrany(uvolneni, nyni));
    }
    return modulo(int64_t{k.hodnota} + znamenko * hrany(od, nyni));
}

void ModelCitacu::Ustal(int c, uint64_t ted) {
    citace_[c].hodnota = Hodnota(c, ted);
    citace_[c].casNs = ted;
}

void ModelCitacu::UstalVse(uint64_t ted) {
    for (size_t i = 0; i < citace_.size(); ++i) Ustal(static_cast<int>(i), ted);
}

uint8_t ModelCitacu::Stav(int c, uint64_t ted) const {
    const ZdrojCitace& z = zdroje_[c];
    const long double poloha = Poloha(c, ted);
    const long double faze = poloha - std::floor(poloha);
    const bool a = faze < 0.5L;
    bool b = z.dolu;
    if (z.druh == ZdrojCitace::Druh::Enkoder) {
        // B a quarter cycle behind A when turning up, ahead when turning down.
        b = z.dolu ? (faze < 0.25L || faze >= 0.75L) : (faze >= 0.25L && faze < 0.75L);
    }
    const double mez = (citace_[c].rezim & CNT_MODE_FILTER) != 0 ? CNT_MEZ_S_FILTREM : CNT_MEZ_BEZ_FILTRU;
    const bool chyba = citace_[c].bezi && z.rychlost > mez;
    return static_cast<uint8_t>((a ? CNT_STATUS_A : 0) | (b ? CNT_STATUS_B : 0) |
                                (SignalR(c, poloha) ? CNT_STATUS_R : 0) | (chyba ? CNT_STATUS_ERROR : 0));
}

}  // namespace sim
