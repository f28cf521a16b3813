// The card models the simulator can stand in for: per PCI device ID the bridge of a
// model reports, its name, what the model carries beyond its family and the family
// record with what every card of the family carries (its register model, counters,
// microcontroller, memories, identity texts). Every place of the simulator that needs
// to know something about a model or its family reads it here; nothing else compares
// model codes or family names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace sim {

class KartaSim;
class ModelOkna;

// What every card of a family carries. Fields left out of a record keep the defaults
// below: a card with the identity bytes and the recorded register file only.
struct RodinaSim {
    const char* nazev = "";
    // The card logic behind BAR11; every family has one (ModelKarty at least).
    std::unique_ptr<ModelOkna> (*vytvorModel)(KartaSim& karta) = nullptr;
    // The logic's type at its identity register unless the configuration sets another.
    uint8_t logikaTyp = 0x00;

    // A microcontroller behind the bridge UART, with the FPGA it boots, and its memory:
    // the configuration block and this many 256-byte blocks of the FPGA image (0 when
    // the family has no microcontroller).
    bool mikropocitac = false;
    uint16_t blokuFpga = 0;
    // The identity texts the microcontroller answers with unless configured otherwise.
    const char* firmwareMcu = "SIM-MCU 1.00";
    const char* firmwareFpga = "SIM-FPGA 1.00";

    // The multifunction card's inputs: eight analog inputs, the DIN pattern, the
    // conversion time (and its counters, pocetCitacu of them).
    bool analogoveVstupy = false;
    // Counters of the card logic; a counter card's ("din" and "counters" keys) unless the
    // family has analog inputs.
    size_t pocetCitacu = 0;
    // Counter card: by default each counter is fed by an encoder (else by pulses).
    bool citaceSEnkodery = false;
    // Counter card: groups of eight counters read through the selector register (0: each
    // counter has registers of its own).
    size_t skupinyCitacu = 0;

    // Digital I/O card: six 8-bit ports ("ports" key); port 0 wired as an output and
    // port 1 as an input whatever the direction register holds.
    bool portyDIO = false;
    bool pevneSmery = false;
};

// One model code.
struct ModelKatalogu {
    uint32_t kod = 0;
    const char* nazev = "";
    const RodinaSim* rodina = nullptr;
    // AOUT0 and AOUT1 with their range jumpers: one model of the multifunction family.
    bool analogoveVystupy = false;
    // The type designation of the card's identity (16 characters at most); nullptr: the
    // model's name.
    const char* typoveOznaceni = nullptr;

    const char* VychoziOznaceni() const { return typoveOznaceni != nullptr ? typoveOznaceni : nazev; }
};

// The catalogue entry of a PCI device ID, or nullptr for an unknown one.
const ModelKatalogu* NajdiModel(uint32_t kod);

// Every entry, for the checks over the whole catalogue.
std::span<const ModelKatalogu> Katalog();

// The codes of the models for which `ma` holds, as a message lists them: ascending, a run
// of consecutive codes as "576-581", the others one by one ("770, 772").
std::string KodyModelu(bool (*ma)(const ModelKatalogu&));
// The names of those models, each once, in the catalogue's order ("MFX-5380KP").
std::string NazvyModelu(bool (*ma)(const ModelKatalogu&));

}  // namespace sim
