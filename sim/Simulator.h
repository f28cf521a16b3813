// The simulated driver library as a test process uses it in-process: the driver's
// functions as a library table, and loading the simulator from a configuration.
//
// The built libzorva_ox952.so loads its configuration on the first call: the JSON
// file named by the environment variable ZORVA_SIM_CONFIG, or the built-in default
// set when it is unset or empty. A configuration that cannot be used is reported once
// on stderr ("zorva_ox952 (simulator): <file>: <problem>"); then OX952_CardsInSystem
// and every card function return KOD_KONFIGURACE (sim/KodyChyb.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Knihovna.h"
#include "sim/KartaSim.h"

namespace sim {

// The 16 driver functions and OX952_BAR_Read8/Write8 of this process, by name.
const platform::Knihovna& KnihovnaVProcesu();

// Replace the simulator's cards by a configuration given as JSON text (`zdroj` names it
// in messages) or as a file. Returns "" on success, otherwise the message that was
// printed; the library is then in the failed state described above. Cards of the old
// configuration are dropped: their bases become stale.
std::string NahrajText(const std::string& json, const std::string& zdroj = "configuration text");
std::string NahrajSoubor(const std::string& cesta);

// Forgets the configuration; the next driver call loads ZORVA_SIM_CONFIG or the default.
void Obnov();

// A card of the current configuration (nullptr for an index out of range or a failed
// configuration): for family models and tests that look inside.
std::shared_ptr<KartaSim> Karta(int32_t index);

// Accesses through a base that names no card of the current configuration (a stale
// base of a dropped configuration, or not a base at all). They read 0xFF.
uint32_t NerozpoznanePristupy();

}  // namespace sim
