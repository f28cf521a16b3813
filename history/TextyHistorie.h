// The history's events as a technician reads them, in Czech: one line per event (the
// `history` command, the card window's dialog) and one line per card ever seen.
#pragma once

#include <string>
#include <vector>

#include "history/Historie.h"

namespace historie {

// "aktualizace firmware", "test karty", ...; the kind itself when unknown.
std::string NazevDruhu(const std::string& druh);
// "v pořádku", "selhalo", "probíhá", "přerušeno".
std::string NazevVysledku(const std::string& vysledek);
// A UTC time as "2026-12-19 20:48:43 UTC".
std::string TextCasu(const std::string& utc);
// What the event did: "FPGA 1.00 → FPGA 2.00, obraz 1000 B SHA-256 3f2a…, zapsáno 1 bloků, ...".
std::string SouhrnUdalosti(const Udalost& u);
// "2026-12-19 20:48:43 UTC  aktualizace firmware  v pořádku  SIM-000001  <souhrn>  (stanice, uživatel)".
std::string RadekUdalosti(const Udalost& u);

// One card of the history: its last firmware, its last test and when it was last seen.
struct KartaVHistorii {
    std::string Karta;
    std::string Model;
    std::string Firmware;        // the FPGA firmware last recorded ("" none)
    std::string FirmwareKdy;
    std::string Test;            // kUspech / kSelhani of the last card test ("" none)
    std::string TestSouhrn;      // "14/14"
    std::string TestKdy;
    std::string Videna;          // last seen by a start-up walk
    std::string Posledni;        // its last event's time
};
// The cards of `udalosti` (newest first, as Cti gives them), the most recently active first.
std::vector<KartaVHistorii> KartyVHistorii(const std::vector<Udalost>& udalosti);
std::string RadekKarty(const KartaVHistorii& k);
Json KartaJson(const KartaVHistorii& k);

}  // namespace historie
