// BAR11 of the digital I/O cards: ports, directions, pull-ups and the interrupt
// circuits; the identity bytes and every other offset are ModelKarty's.
#include "sim/ModelGDV.h"

#include "sim/Hodiny.h"
#include "sim/Katalog.h"
#include "sim/ZapnutyPC.h"

#include <nlohmann/json.hpp>

namespace sim {
namespace {

constexpr uint32_t POCET_PORTU = 6;
constexpr uint32_t POSLEDNI_PORT_REG = GDV_PORT_REG(POCET_PORTU - 1);

// The bridge EEPROM's layout as far as Zone5: header 0x96xx, zones skipped as chains
// (bit 15 set: another word follows), the end word 0x0000, then Zone5's entries.
constexpr uint16_t HLAVICKA = 0x9600;
constexpr uint16_t HLAVICKA_ZONA5 = 0x0001;
constexpr uint16_t RETEZ_DALSI = 0x8000;
constexpr uint16_t KLIC = 0x8900;

}  // namespace

// Walks the image with one index, and every early exit returns the defaults. Entries collect in a
// separate result handed out only at the end word, so a truncated or malformed list never yields
// half a configuration.
Zone5Karty CtiZone5Obrazu(const std::array<uint16_t, 64>& o) {
    const Zone5Karty vychozi;
    const uint16_t h = o[0];
    if ((h & 0xFF00) != HLAVICKA || (h & HLAVICKA_ZONA5) == 0) return vychozi;
    uint32_t a = 1;
    // Bit 2 announces two chains, the other tested bits one each: 0x961F gives 1+1+2+1 = 5 chains,
    // 0x9601 gives none.
    const int retezu = ((h & 0x10) ? 1 : 0) + ((h & 0x08) ? 1 : 0) + ((h & 0x04) ? 2 : 0) + ((h & 0x02) ? 1 : 0);
    for (int r = 0; r < retezu; ++r) {
        // A chain takes at least one word; its last word, the one with bit 15 clear, is consumed
        // too.
        do {
            if (a >= o.size()) return vychozi;
        } while (o[a++] & RETEZ_DALSI);
    }
    // Leaves the index just past the end word, on the first Zone5 entry.
    do {
        if (a >= o.size()) return vychozi;
    } while (o[a++] != 0x0000);
    Zone5Karty z;
    for (;;) {
        if (a >= o.size()) return vychozi;
        const uint16_t k = o[a++];
        if (k == 0x0000) return z;
        if (a >= o.size()) return vychozi;
        const uint16_t v = o[a++];
        // Bit 15 of the value word may be set and is ignored. The pair 0x8902, 0x80FF passes and
        // sets output latch 2 to 0xFF. A well-formed pair with an unknown tag is skipped without
        // rejecting the list.
        if ((k & 0xFF00) != KLIC || (v & 0x7F00) != 0) return vychozi;
        const uint8_t tag = k & 0xFF, hodnota = v & 0xFF;
        if (tag < POCET_PORTU) z.vystupy[tag] = hodnota;
        else if (tag == 0x20) z.smer = hodnota;
        else if (tag == 0x21) z.pullUp = hodnota;
    }
}

ModelGDV::ModelGDV(KartaSim& karta)
    : ModelKarty(karta),
      irq_(karta, {GDV_IRQ_CTRL_REG, GDV_IRQ_ACK_REG, GDV_IRQ_SRC_REG, GDV_TIMEMARK_REG},
           uint64_t{karta.Konfigurace().latencePreruseniUs} * 1000),
      pevneSmery_([&] {
          // A model the catalogue does not list counts as having no fixed directions.
          const ModelKatalogu* m = NajdiModel(karta.Konfigurace().model);
          return m != nullptr && m->rodina->pevneSmery;
      }()),
      zapojeni_(karta.Konfigurace().gdv),
      pocatekNs_(karta.CasNabehu()) {
    // Power-up: the card takes its configuration from Zone5.
    const Zone5Karty z = CtiZone5Obrazu(karta.Eeprom().Slova());
    zachyceno_ = z.vystupy;
    smer_ = z.smer;
    pullUp_ = z.pullUp;
}

void ModelGDV::UlozStav(nlohmann::json& stav) const {
    stav = {{"latches", zachyceno_}, {"direction", smer_}, {"pullUp", pullUp_}};
}

// Everything is read into locals and the members are assigned last, so an exception from a check
// leaves the ports as they were.
void ModelGDV::ObnovStav(const nlohmann::json& stav, uint64_t /*ted*/) {
    const nlohmann::json& z = stav::Pole(stav, "latches", POCET_PORTU);
    std::array<uint8_t, 6> zachyceno{};
    for (size_t p = 0; p < POCET_PORTU; ++p) {
        // The number check looks a value up by key, so the bare array element is wrapped in an
        // object first.
        const nlohmann::json bajt = {{"latch", z[p]}};
        zachyceno[p] = static_cast<uint8_t>(stav::Cislo(bajt, "latch", 0xFF));
    }
    const auto smer = static_cast<uint8_t>(stav::Cislo(stav, "direction", 0xFF));
    const auto pullUp = static_cast<uint8_t>(stav::Cislo(stav, "pullUp", 0xFF));
    zachyceno_ = zachyceno;
    smer_ = smer;
    pullUp_ = pullUp;
}

// With fixed directions, bits 0 and 1 of the direction byte have no effect here, though the
// register still stores and returns them.
bool ModelGDV::JeVystup(int port) const {
    if (pevneSmery_ && port == 0) return true;
    if (pevneSmery_ && port == 1) return false;
    return (smer_ >> port) & 1;
}

uint8_t ModelGDV::Signal(int port) const {
    const ZdrojPortu& z = zapojeni_.porty[port];
    // Whole periods since power-up: at 100 ms, 1.05 s after it gives step 10, so the walking bit
    // is 10 % 8 = 2 (0x04) and the counter reads 10. The division runs for every kind of source,
    // so the period must be nonzero even for a constant.
    const uint64_t krok = (AktualniHodiny().Ns() - pocatekNs_) / (uint64_t{z.periodaMs} * 1'000'000);
    switch (z.druh) {
    case ZdrojPortu::Druh::Konstanta: return z.hodnota;
    case ZdrojPortu::Druh::Chodici: return static_cast<uint8_t>(1u << (krok % 8));
    case ZdrojPortu::Druh::Citac: return static_cast<uint8_t>(krok);
    case ZdrojPortu::Druh::Smycka:
        // Takes the other port's latch directly instead of asking for its signal, so two ports
        // looped to each other cannot recurse.
        if (JeVystup(z.zPortu)) return zachyceno_[z.zPortu];
        // Nothing drives the cable: the pull-ups hold the lines high, or they float low.
        return (pullUp_ & GDV_PULLUP_ON) ? 0xFF : 0x00;
    }
    return 0;
}

uint8_t ModelGDV::Cti(uint32_t offset) {
    uint8_t hodnota = 0;
    // The interrupt circuits get the first look at each offset; only what they decline reaches the
    // ports.
    if (irq_.Cti(offset, hodnota)) return hodnota;
    switch (offset) {
    case GDV_PORT_REG(0):
    case GDV_PORT_REG(1):
    case GDV_PORT_REG(2):
    case GDV_PORT_REG(3):
    case GDV_PORT_REG(4):
    case POSLEDNI_PORT_REG: {
        const int p = static_cast<int>(offset / 4);
        // An output port reads back its latch, not the source wired to it.
        return JeVystup(p) ? zachyceno_[p] : Signal(p);
    }
    case GDV_DIR_REG: return smer_;
    case GDV_PULLUP_REG: return pullUp_;
    default: return ModelKarty::Cti(offset);
    }
}

void ModelGDV::Zapis(uint32_t offset, uint8_t hodnota) {
    if (irq_.Zapis(offset, hodnota)) return;
    switch (offset) {
    case GDV_PORT_REG(0):
    case GDV_PORT_REG(1):
    case GDV_PORT_REG(2):
    case GDV_PORT_REG(3):
    case GDV_PORT_REG(4):
    case POSLEDNI_PORT_REG:
        // Latched whatever the direction: an input port drives it once it turns to output.
        zachyceno_[offset / 4] = hodnota;
        return;
    // The latches stay untouched, so a port turned to output shows the byte last written to it.
    case GDV_DIR_REG: smer_ = hodnota; return;
    case GDV_PULLUP_REG: pullUp_ = hodnota; return;
    default: ModelKarty::Zapis(offset, hodnota); return;
    }
}

}  // namespace sim
