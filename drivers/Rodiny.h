// One description record per card family: how the program identifies a card of the
// family and reads its Info, how the family's interrupt test starts and stops, and
// what the family's cards carry. The model table (access/RodinyKaret) names each
// model's family; everything else asks the family's record, never the family's name.
// A new family is one row per model in the table, one record here, its family unit
// (which defines the records the family's record points at) and its window where its
// tabs differ; the README's "Adding a card family" lists them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "access/RodinyKaret.h"
#include "access/U_KxType.h"

namespace U_GDV {
struct ModelDIO;
}
struct AnalogoveVstupyTestu;
struct AnalogoveVystupyTestu;
struct CitaceTestu;
struct DigitalniVystupyTestu;
struct MereniIRQ;
struct PopisZaznamu;
struct ZalozkaAINRodiny;
struct ZalozkaCNTRodiny;
struct ZalozkaDINRodiny;
struct ZalozkaDOUTRodiny;

// Characters of the type designation in a firmware backup's name: the multifunction
// family takes 10, the counter families 9.
inline constexpr size_t ZALOHA_ZNAKU_MFX = 10;
inline constexpr size_t ZALOHA_ZNAKU_LXR = 9;

// The configuration block of the microcontroller's memory that holds the outputs'
// power-up state (memory/KonfiguraceMCU).
struct KonfiguracniBlokRodiny {
    uint16_t Blok;
};

struct PopisRodiny {
    RodinaKaret Rodina = RodinaKaret::Zadna;
    // The family's name as scripts see it ("MFX-5380K", "LXR-5120ST", ...).
    const char* Nazev = "";

    // Fills the card's identity texts; reads the Card ID and the logic device's type
    // and version. "Ok" and true on success.
    bool (*IdentifikaceKarty)(TKarta& karta, std::string& zprava) = nullptr;
    bool (*InfoKarty)(TKarta& karta, std::string& zprava) = nullptr;

    // The interrupt test: SpustIRQ sets the registers up and starts the thread with its
    // switch off, ZastavIRQ ends the thread and quiets the registers. A family whose
    // set-up needs the window's test state (the multifunction cards program their input
    // scan with the window's gains) has SpustIRQSeZesilenim in place of SpustIRQ.
    bool (*SpustIRQ)(TKarta& karta, std::string& zprava) = nullptr;
    bool (*ZastavIRQ)(TKarta& karta, std::string& zprava) = nullptr;
    // The interrupt test measured for `ms` ms without its thread, for the card test.
    bool (*ZmerIRQ)(TKarta& karta, uint32_t ms, MereniIRQ& mereni, std::string& zprava) = nullptr;

    // Characters of the type designation in a firmware backup's name (with ObrazFpga).
    size_t ZnakuZalohy = 0;

    // What the family's cards carry.
    bool Mikropocitac = false;  // a microcontroller behind the bridge UART
    bool ObrazFpga = false;     // the FPGA image the microcontroller keeps and reboots from
    bool Zone5 = false;         // the power-up configuration in the bridge EEPROM's Zone5
    // The outputs' power-up state in the microcontroller's memory; nullptr: none.
    const KonfiguracniBlokRodiny* KonfiguracniBlok = nullptr;
    // The analog inputs with programmable gain, as the card test measures them;
    // nullptr: none.
    const AnalogoveVstupyTestu* AnalogoveVstupy = nullptr;
    // The analog outputs of the family's models that have them (the model table's
    // AnalogoveVystupy says which; AnalogoveVystupyKarty asks both); nullptr in a
    // family none of whose models has any.
    const AnalogoveVystupyTestu* AnalogoveVystupy = nullptr;
    // The digital I/O model (type designation, fixed directions, default direction) of
    // a digital I/O family; nullptr in the others.
    const U_GDV::ModelDIO* DigitalniIO = nullptr;

    // How the card test (drivers/TestRodiny) drives the family's counters and its
    // digital outputs and inputs; nullptr in a family without them.
    const CitaceTestu* Citace = nullptr;
    const DigitalniVystupyTestu* DigitalniVystupy = nullptr;

    // What a recording (drivers/VzorkovaniKarty) reads from the family's cards: its
    // columns and the sampling of an opened card.
    const PopisZaznamu* Zaznam = nullptr;

    // What the test tabs (operations/OperaceTestu) do with the family's cards
    // (drivers/ZalozkyRodiny); nullptr where the family lacks it.
    const ZalozkaAINRodiny* ZalozkaAIN = nullptr;
    const ZalozkaDINRodiny* ZalozkaDIN = nullptr;
    const ZalozkaDOUTRodiny* ZalozkaDOUT = nullptr;
    const ZalozkaCNTRodiny* ZalozkaCNT = nullptr;

    // The interrupt test's start of a family without SpustIRQ: the input scan programmed
    // with the window's gains (AIN0-7, gain codes), then as SpustIRQ.
    bool (*SpustIRQSeZesilenim)(TKarta& karta, const std::array<int32_t, 8>& zesileni, std::string& zprava) = nullptr;
};

// The record of a family; nullptr for RodinaKaret::Zadna.
const PopisRodiny* NajdiRodinu(RodinaKaret rodina);
// The record of the family that drives a model; nullptr for a model no family drives
// or a code the model table does not know.
const PopisRodiny* RodinaKarty(uint32_t kodModelu);
// The analog outputs of a model that has them (its row says so and its family's record
// carries them); nullptr otherwise.
const AnalogoveVystupyTestu* AnalogoveVystupyKarty(uint32_t kodModelu);
// Every family record, in the order of RodinaKaret.
std::span<const PopisRodiny> VsechnyRodiny();
