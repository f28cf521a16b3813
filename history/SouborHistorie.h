// The history's SQLite file: the events, and with a server the queue of the events the
// server has not got yet. WAL journal and a busy time-out, so that several programs
// writing at once each get their events in. A file that cannot be opened or brought to
// this program's schema (a newer program's, a foreign or corrupt one) is left untouched
// and the next name beside it is used ("historie-1.sqlite", ...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/Historie.h"

struct sqlite3;

namespace historie {

inline constexpr int kVerzeSchematu = 1;
inline constexpr int kCekaniNaZamekMs = 10000;

class SouborHistorie {
public:
    SouborHistorie() = default;
    ~SouborHistorie();
    SouborHistorie(const SouborHistorie&) = delete;
    SouborHistorie& operator=(const SouborHistorie&) = delete;

    // Opens `cesta` (its folder made when missing), or the first name beside it that
    // opens with this schema. False with the reason when none does. `nahrada` gets the
    // file used when it is not `cesta`, and `duvod` why `cesta` was passed over.
    bool Otevri(const std::string& cesta, std::string& chyba, std::string* nahrada = nullptr,
                std::string* duvod = nullptr);
    const std::string& Cesta() const { return cesta_; }

    // Inserts the event, or updates its end, outcome and data (and identity) when its
    // ID is there already; the start stays as first written. With `doFronty` it goes
    // into the server's queue too (in one transaction).
    bool Zapis(const Udalost& u, bool doFronty, std::string& chyba);
    bool Cti(const Dotaz& dotaz, std::vector<Udalost>& udalosti, std::string& chyba);

    // The server's queue: the events with the count of their changes; Odeslano takes
    // an event out when it has not changed since it was read.
    struct Polozka {
        Udalost U;
        int64_t Zmena = 0;
    };
    bool Fronta(std::vector<Polozka>& polozky, std::string& chyba);
    bool Odeslano(const std::string& id, int64_t zmena, std::string& chyba);

    // Events of this station still "running" whose process is gone become "interrupted"
    // (queued for the server as well when `doFronty`).
    void OznacPrerusene(const std::string& stanice, bool doFronty);

private:
    bool OtevriJeden(const std::string& cesta, std::string& chyba);
    void Zavri();
    sqlite3* db_ = nullptr;
    std::string cesta_;
};

// Whether a process with this id runs on this machine.
bool ProcesBezi(int64_t pid);

}  // namespace historie
