// The counters of the card logic: register decoding and closed-form counting.
#include "sim/ModelCitace.h"
#include "sim/Pomocne.h"
#include "sim/ZapnutyPC.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>
#include <utility>

namespace sim {
namespace {

constexpr uint32_t ROZTEC_BAJTU = 4;
constexpr int BAJTU_SLOVA = 4;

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
    : rozlozeni_(rozlozeni),
      zdroje_(zdroje.begin(), zdroje.end()),
      pocatekNs_(pocatekNs),
      maxHodnota_(rozlozeni.bajtuHodnoty >= BAJTU_SLOVA ? 0xFFFFFFFFu
                                                        : (uint32_t{1} << (8 * rozlozeni.bajtuHodnoty)) - 1),
      citace_(zdroje.size()) {
    if (zdroje.size() > 8) throw std::invalid_argument("more than 8 counters in one counter block");
    for (Citac& c : citace_) {
        c.rozsah = maxHodnota_;
        c.rezim = rozlozeni.pocatecniRezim;
    }
}

bool ModelCitacu::Rozloz(uint32_t offset, Registr& r) const {
    if (rozlozeni_.zacatek == CNT_BEZ_REGISTRU || offset < rozlozeni_.zacatek) return false;
    const uint32_t od = offset - rozlozeni_.zacatek;
    const uint32_t c = od / rozlozeni_.roztec;
    const uint32_t v = od % rozlozeni_.roztec;
    if (c >= citace_.size() || v % ROZTEC_BAJTU != 0) return false;
    // Byte b of a word whose byte 0 is `zacatek` bytes into the block, `bajtu` long.
    auto ve = [&](uint32_t zacatek, int bajtu, Slovo slovo) {
        if (zacatek == CNT_BEZ_REGISTRU || v < zacatek) return false;
        const uint32_t b = (v - zacatek) / ROZTEC_BAJTU;
        if (b >= static_cast<uint32_t>(bajtu)) return false;
        r = {static_cast<int>(c), slovo, static_cast<int>(b)};
        return true;
    };
    if (ve(0, rozlozeni_.bajtuHodnoty, Slovo::Hodnota)) return true;
    if (ve(rozlozeni_.rozsah, rozlozeni_.bajtuHodnoty, Slovo::Rozsah)) return true;
    if (ve(rozlozeni_.rezim, rozlozeni_.bajtuRezimu, Slovo::Rezim)) {
        // The bank puts the range under the mode word.
        if (rozlozeni_.banka != CNT_BEZ_REGISTRU && banka_ == CNT_BANK_RANGE) r.slovo = Slovo::Rozsah;
        return true;
    }
    return false;
}

bool ModelCitacu::Bity(uint32_t offset, uint8_t hodnota, int posun, uint8_t& bity) const {
    const RozlozeniCitacu& l = rozlozeni_;
    const auto vsechny = static_cast<uint8_t>((1u << citace_.size()) - 1);
    const std::pair<uint32_t, int> funkce[] = {
        {l.resetPovolen, l.posunResetu},
        {l.beh, l.posunBehu},
        {l.nacteni, l.posunNacteni},
        {l.zachyceni, l.posunZachyceni},
    };
    unsigned znamych = 0;
    for (const auto& [registr, p] : funkce) {
        if (registr == offset) znamych |= unsigned{vsechny} << p;
    }
    bity = static_cast<uint8_t>((hodnota >> posun) & vsechny);
    return (hodnota & ~znamych) == 0;
}

bool ModelCitacu::Cti(uint32_t offset, uint64_t ted, uint8_t& hodnota) {
    Registr r;
    if (!Rozloz(offset, r)) return false;
    switch (r.slovo) {
    case Slovo::Hodnota:
        // The value latched by the last capture, not the running count.
        hodnota = Bajt(citace_[r.citac].zachyceno, r.bajt);
        return true;
    case Slovo::Rezim:
        // Byte 0: the status byte, input levels of this moment. Nothing else reads.
        if (r.bajt != 0) return false;
        hodnota = Stav(r.citac, ted);
        return true;
    case Slovo::Rozsah:
        return false;
    }
    return false;
}

bool ModelCitacu::Zapis(uint32_t offset, uint8_t hodnota, uint64_t ted) {
    Registr r;
    if (Rozloz(offset, r)) {
        Citac& c = citace_[r.citac];
        switch (r.slovo) {
        case Slovo::Hodnota:
            c.predvolba = SBajtem(c.predvolba, r.bajt, hodnota);
            return true;
        case Slovo::Rozsah:
            // A new range applies from now; a count above it wraps into it.
            Ustal(r.citac, ted);
            c.rozsah = SBajtem(c.rozsah, r.bajt, hodnota);
            c.hodnota = static_cast<uint32_t>(c.hodnota % (uint64_t{c.rozsah} + 1));
            return true;
        case Slovo::Rezim:
            if (r.bajt != 0) return hodnota == 0;  // the mode word's upper bytes hold nothing
            if (!PlatnyRezim(hodnota)) return false;
            Ustal(r.citac, ted);
            c.rezim = hodnota;
            return true;
        }
        return false;
    }
    if (offset == rozlozeni_.banka) {
        if (hodnota != CNT_BANK_MODE && hodnota != CNT_BANK_RANGE) return false;
        banka_ = hodnota;
        return true;
    }
    const RozlozeniCitacu& l = rozlozeni_;
    if (offset == CNT_BEZ_REGISTRU ||
        (offset != l.resetPovolen && offset != l.beh && offset != l.nacteni && offset != l.zachyceni))
        return false;
    uint8_t bity = 0;
    if (!Bity(offset, hodnota, 0, bity)) return false;
    if (offset == l.resetPovolen || offset == l.beh) UstalVse(ted);
    if (offset == l.resetPovolen) Bity(offset, hodnota, l.posunResetu, resetPovolen_);
    if (offset == l.beh) {
        Bity(offset, hodnota, l.posunBehu, bity);
        for (size_t i = 0; i < citace_.size(); ++i) citace_[i].bezi = (bity >> i) & 1;
    }
    if (offset == l.nacteni) {
        Bity(offset, hodnota, l.posunNacteni, bity);
        for (size_t i = 0; i < citace_.size(); ++i) {
            if (((bity >> i) & 1) == 0) continue;
            Citac& k = citace_[i];
            Ustal(static_cast<int>(i), ted);
            k.hodnota = static_cast<uint32_t>(k.predvolba % (uint64_t{k.rozsah} + 1));
        }
    }
    if (offset == l.zachyceni) {
        Bity(offset, hodnota, l.posunZachyceni, bity);
        for (size_t i = 0; i < citace_.size(); ++i) {
            if ((bity >> i) & 1) citace_[i].zachyceno = Hodnota(static_cast<int>(i), ted);
        }
    }
    return true;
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
    if (z.zasekly) return 0;  // nothing passes the input stage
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
    if (!k.bezi && !zdroje_[c].vzdyBezi) return k.hodnota;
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

void ModelCitacu::UlozStav(nlohmann::json& stav) const {
    nlohmann::json citace = nlohmann::json::array();
    for (const Citac& c : citace_) {
        citace.push_back({{"preset", c.predvolba}, {"range", c.rozsah}, {"mode", c.rezim}, {"captured", c.zachyceno},
                          {"running", c.bezi}, {"value", c.hodnota}, {"atNs", c.casNs}});
    }
    stav = {{"bank", banka_}, {"resetEnable", resetPovolen_}, {"counters", std::move(citace)}};
}

void ModelCitacu::ObnovStav(const nlohmann::json& stav, uint64_t ted) {
    const nlohmann::json& pole = stav::Pole(stav, "counters", citace_.size());
    std::vector<Citac> citace(citace_.size());
    for (size_t i = 0; i < citace.size(); ++i) {
        const nlohmann::json& j = pole[i];
        Citac& c = citace[i];
        c.rozsah = static_cast<uint32_t>(stav::Cislo(j, "range", maxHodnota_));
        c.predvolba = static_cast<uint32_t>(stav::Cislo(j, "preset", maxHodnota_));
        c.rezim = static_cast<uint8_t>(stav::Cislo(j, "mode", 0xFF));
        if (!PlatnyRezim(c.rezim) && c.rezim != rozlozeni_.pocatecniRezim)
            throw ChybaStavuKarty("\"mode\": not a counting mode");
        c.zachyceno = static_cast<uint32_t>(stav::Cislo(j, "captured", maxHodnota_));
        c.bezi = stav::Logicka(j, "running");
        c.hodnota = static_cast<uint32_t>(stav::Cislo(j, "value", c.rozsah));
        c.casNs = stav::Cislo(j, "atNs", ted);
        // The count runs from casNs on: a moment before the power-up has no source position.
        if (c.casNs < pocatekNs_ && c.casNs != 0) throw ChybaStavuKarty("\"atNs\": before the power-up");
    }
    const auto banka = static_cast<uint8_t>(stav::Cislo(stav, "bank", CNT_BANK_RANGE));
    const auto vsechny = (1u << citace_.size()) - 1;
    const auto reset = static_cast<uint8_t>(stav::Cislo(stav, "resetEnable", vsechny));
    citace_ = std::move(citace);
    banka_ = banka;
    resetPovolen_ = reset;
}

}  // namespace sim
