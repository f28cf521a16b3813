// Reading pieces of the JSON configuration, shared by the readers of its parts. Every
// problem throws ChybaKonfigurace naming the place in the file ("/cards/2/ain/0/value").
#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

#include "sim/Katalog.h"
#include "sim/Konfigurace.h"

namespace sim::konf {

[[noreturn]] void Chyba(const std::string& cesta, const std::string& co);
std::string Pod(const std::string& cesta, const std::string& klic);
std::string Pod(const std::string& cesta, size_t i);
const char* Typ(const nlohmann::json& j);
// Unknown keys are errors: a misspelt key must not be ignored.
void JenZnameKlice(const nlohmann::json& obj, const std::string& cesta, std::initializer_list<const char*> klice);
// A whole number 0..max: a JSON integer or a text with a hexadecimal number ("0x3F").
uint64_t Cislo(const nlohmann::json& j, const std::string& cesta, uint64_t max);
// Any JSON number (whole or not) within min..max.
double Realne(const nlohmann::json& j, const std::string& cesta, double min, double max);
std::string Text(const nlohmann::json& j, const std::string& cesta);

// The multifunction card's keys of a card object (KonfiguraceMFX.cpp): fills `mfx`
// from those given; on a card of another family any of them is an error, except the
// counter cards' own "din" and "counters".
void CtiVstupyMFX(const nlohmann::json& karta, const std::string& cesta, const ModelKatalogu& model,
                  KonfiguraceMFX& mfx);

// The pattern of digital inputs ("din") and one counter's source ("counters" entries,
// over the values in `z`), as the multifunction and counter cards share them.
VzorDIN CtiDIN(const nlohmann::json& j, const std::string& cesta);
ZdrojCitace CtiCitac(const nlohmann::json& j, const std::string& cesta, ZdrojCitace z);

// The counter cards' keys of a card object (KonfiguraceLXR.cpp): "din" and "counters"
// on a card of the LXR-5120 or LXR-5260 family fill `lxr`.
void CtiVstupyLXR(const nlohmann::json& karta, const std::string& cesta, const ModelKatalogu& model,
                  KonfiguraceLXR& lxr);
// The digital I/O card's keys of a card object (KonfiguraceGDV.cpp): the model's
// default wiring, then the "ports" given; on a card of another family that key is an error.
void CtiPortyGDV(const nlohmann::json& karta, const std::string& cesta, const ModelKatalogu& model,
                 KonfiguraceGDV& gdv);

// The microcontroller's object of a card ("mcu"): fills `mcu` from the keys given.
void CtiMikropocitac(const nlohmann::json& objekt, const std::string& cesta, MikropocitacKonfigurace& mcu);

}  // namespace sim::konf
