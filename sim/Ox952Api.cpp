// The driver library's exported functions: the sixteen of the driver interface and
// the two byte accessors of the register windows. Each looks up the current
// simulator, applies an injected fault if one fires, and hands the call to the card.
#include <cstdint>

#include "access/FunkceOx952.h"
#include "access/Ox952Api.h"
#include "sim/Hodiny.h"
#include "sim/KodyChyb.h"
#include "sim/Simulator.h"
#include "sim/SimulatorStav.h"

#ifdef _WIN32
// zorva_ox952.def names the exports, undecorated also on 32-bit Windows.
#define ZORVA_EXPORT extern "C"
#else
#define ZORVA_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Every function of the interface declared from its one list: a definition below
// whose signature or calling convention differs does not compile.
#define ZORVA_DEKLARACE(jmeno, R, P) ZORVA_EXPORT R OX952_CALL OX952_##jmeno P;
OX952_VSECHNY_FUNKCE(ZORVA_DEKLARACE)
#undef ZORVA_DEKLARACE

namespace {

using sim::Funkce;

// A card function: configuration failure, then fault injection, then the card.
template <class F>
uint32_t NaKarte(Funkce funkce, int32_t card, F volani) {
    auto s = sim::AktualniSimulator();
    if (!s->chyba.empty()) return sim::KOD_KONFIGURACE;
    if (auto kod = s->Porucha(funkce, card)) return *kod;
    auto karta = s->Karta(card);
    if (!karta) return sim::KOD_NEPLATNA_KARTA;
    return volani(*karta);
}

}  // namespace

ZORVA_EXPORT uint32_t OX952_CALL OX952_InterfaceVersion(void) {
    // The versions are the library's own and do not depend on a usable configuration.
    auto s = sim::AktualniSimulator();
    if (!s->chyba.empty()) return 100;
    if (auto kod = s->Porucha(Funkce::InterfaceVersion, std::nullopt)) return *kod;
    return s->konfigurace.verzeInterface;
}

ZORVA_EXPORT uint32_t OX952_CALL OX952_DriverVersion(uint32_t* version) {
    auto s = sim::AktualniSimulator();
    if (s->chyba.empty()) {
        if (auto kod = s->Porucha(Funkce::DriverVersion, std::nullopt)) return *kod;
    }
    if (version == nullptr) return sim::KOD_NEPLATNY_PARAMETR;
    *version = s->chyba.empty() ? s->konfigurace.verzeDriver : 100;
    return sim::KOD_OK;
}

ZORVA_EXPORT uint32_t OX952_CALL OX952_CardsInSystem(uint32_t* count) {
    auto s = sim::AktualniSimulator();
    if (!s->chyba.empty()) return sim::KOD_KONFIGURACE;
    if (auto kod = s->Porucha(Funkce::CardsInSystem, std::nullopt)) return *kod;
    if (count == nullptr) return sim::KOD_NEPLATNY_PARAMETR;
    *count = static_cast<uint32_t>(s->karty.size());
    return sim::KOD_OK;
}

ZORVA_EXPORT uint32_t OX952_CALL OX952_Card_DID(int32_t card, uint32_t* id) {
    return NaKarte(Funkce::Card_DID, card, [&](sim::KartaSim& k) {
        if (id == nullptr) return sim::KOD_NEPLATNY_PARAMETR;
        *id = k.Konfigurace().model;
        return sim::KOD_OK;
    });
}

ZORVA_EXPORT uint32_t OX952_CALL OX952_Card_BUS(int32_t card, uint32_t* bus) {
    return NaKarte(Funkce::Card_BUS, card, [&](sim::KartaSim& k) {
        if (bus == nullptr) return sim::KOD_NEPLATNY_PARAMETR;
        *bus = k.Konfigurace().bus;
        return sim::KOD_OK;
    });
}

ZORVA_EXPORT uint32_t OX952_CALL OX952_Card_SLOT(int32_t card, uint32_t* slot) {
    return NaKarte(Funkce::Card_SLOT, card, [&](sim::KartaSim& k) {
        if (slot == nullptr) return sim::KOD_NEPLATNY_PARAMETR;
        *slot = k.Konfigurace().slot;
        return sim::KOD_OK;
    });
}

ZORVA_EXPORT uint32_t OX952_CALL OX952_Open(int32_t card, uint32_t mode) {
    return NaKarte(Funkce::Open, card, [&](sim::KartaSim& k) { return k.Otevri(mode); });
}

ZORVA_EXPORT uint32_t OX952_CALL OX952_Close(int32_t card) {
    return NaKarte(Funkce::Close, card, [&](sim::KartaSim& k) { return k.Zavri(); });
}

ZORVA_EXPORT uint32_t OX952_CALL OX952_BAR05_BaseAdr(int32_t card, void** base, uint32_t* length) {
    return NaKarte(Funkce::BAR05_BaseAdr, card,
                   [&](sim::KartaSim& k) { return k.Baze(sim::Okno::BAR05, base, length); });
}

ZORVA_EXPORT uint32_t OX952_CALL OX952_BAR11_BaseAdr(int32_t card, void** base, uint32_t* length) {
    return NaKarte(Funkce::BAR11_BaseAdr, card,
                   [&](sim::KartaSim& k) { return k.Baze(sim::Okno::BAR11, base, length); });
}

ZORVA_EXPORT uint32_t OX952_CALL OX952_BAR13_BaseAdr(int32_t card, void** base, uint32_t* length) {
    return NaKarte(Funkce::BAR13_BaseAdr, card,
                   [&](sim::KartaSim& k) { return k.Baze(sim::Okno::BAR13, base, length); });
}

ZORVA_EXPORT uint32_t OX952_CALL OX952_IRQ_SetTimeout(int32_t card, uint32_t timeout) {
    return NaKarte(Funkce::IRQ_SetTimeout, card, [&](sim::KartaSim& k) { return k.NastavCasovyLimit(timeout); });
}

ZORVA_EXPORT uint32_t OX952_CALL OX952_IRQ_Wait(int32_t card, uint32_t* value) {
    return NaKarte(Funkce::IRQ_Wait, card, [&](sim::KartaSim& k) { return k.CekejNaPreruseni(value); });
}

ZORVA_EXPORT uint32_t OX952_CALL OX952_IRQ_Count(int32_t card) {
    // The result is the count itself, so a failure shows as 0 (or as the injected value).
    auto s = sim::AktualniSimulator();
    if (!s->chyba.empty()) return 0;
    if (auto kod = s->Porucha(Funkce::IRQ_Count, card)) return *kod;
    auto karta = s->Karta(card);
    return karta ? karta->PocetPreruseni() : 0;
}

ZORVA_EXPORT uint32_t OX952_CALL OX952_EEPROM_RD(int32_t card, uint32_t address, uint16_t* word) {
    return NaKarte(Funkce::EEPROM_RD, card, [&](sim::KartaSim& k) { return k.CtiEeprom(address, word); });
}

ZORVA_EXPORT uint32_t OX952_CALL OX952_EEPROM_WR(int32_t card, uint32_t address, uint16_t word) {
    return NaKarte(Funkce::EEPROM_WR, card, [&](sim::KartaSim& k) { return k.ZapisEeprom(address, word); });
}

ZORVA_EXPORT uint8_t OX952_CALL OX952_BAR_Read8(void* base, uint32_t offset) {
    sim::AktualniHodiny().PristupNaSbernici();
    sim::RozlozenyToken t;
    std::shared_ptr<sim::KartaSim> karta;
    if (sim::RozlozToken(base, &t)) karta = sim::AktualniSimulator()->Karta(t.index);
    if (!karta) {
        sim::ZapocitejNerozpoznany();
        return 0xFF;
    }
    return karta->Cti(t.okno, t.relace, offset);
}

ZORVA_EXPORT void OX952_CALL OX952_BAR_Write8(void* base, uint32_t offset, uint8_t value) {
    sim::AktualniHodiny().PristupNaSbernici();
    sim::RozlozenyToken t;
    std::shared_ptr<sim::KartaSim> karta;
    if (sim::RozlozToken(base, &t)) karta = sim::AktualniSimulator()->Karta(t.index);
    if (!karta) {
        sim::ZapocitejNerozpoznany();
        return;
    }
    karta->Zapis(t.okno, t.relace, offset, value);
}

namespace sim {
namespace {

// Taking each function as the program's pointer type checks its signature and its
// calling convention here.
platform::TabulkaFunkci SestavTabulku() {
    platform::TabulkaFunkci t;
#define ZORVA_PRIDEJ(jmeno, R, P) PridejFunkciOx952<OX952_##jmeno##_t>(t, "OX952_" #jmeno, &OX952_##jmeno);
    OX952_VSECHNY_FUNKCE(ZORVA_PRIDEJ)
#undef ZORVA_PRIDEJ
    return t;
}

}  // namespace

const platform::Knihovna& KnihovnaVProcesu() {
    static const platform::TabulkaFunkci tabulka = SestavTabulku();
    return tabulka;
}

}  // namespace sim
