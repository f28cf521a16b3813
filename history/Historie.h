// The card history: what was done to which card, when, by whom and with what outcome,
// kept for the card's whole life. The operations layer records every operation that
// changes or tests a card through this unit, once, so that the windows, the commands
// and any other front end all record. By default the events go into one SQLite file in
// the user's data folder; TRIVALO_HISTORY=postgresql://... sends them to a shared
// PostgreSQL server, with the local file as the queue of what the server has not got
// yet; TRIVALO_HISTORY=off (or the command line's --no-history) records nothing.
//
// Recording never stops or changes an operation: a history that cannot be opened or
// written gives one notice (stderr and the notice sink) and the operation goes on. The
// history is never read to decide what an operation does; only the `history` command
// and the card window's history dialog read it. Qt-free.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "access/U_KxType.h"

namespace historie {

using Json = nlohmann::ordered_json;

// The kinds of event.
inline constexpr const char* kZalohaFirmware = "firmware-backup";
inline constexpr const char* kAktualizaceFirmware = "firmware-update";
inline constexpr const char* kObnovaFirmware = "firmware-restore";
inline constexpr const char* kRestart = "restart";
inline constexpr const char* kZapisKonfigurace = "config-write";
inline constexpr const char* kZapisZone5 = "zone5-write";
inline constexpr const char* kTestKarty = "card-test";
inline constexpr const char* kVidena = "seen";  // the start-up walk saw the card (first and last time)

// Outcomes. "running" is stored while an operation runs; one whose process is gone
// without completing it becomes "interrupted".
inline constexpr const char* kBezi = "running";
inline constexpr const char* kUspech = "ok";
inline constexpr const char* kSelhani = "failed";
inline constexpr const char* kPreruseno = "interrupted";

struct Udalost {
    std::string Id;    // a UUID: the event's identity everywhere it is stored
    std::string Druh;  // one of the kinds above
    // The card: its serial number; a card without one (digital I/O) as model, station,
    // PCI bus and slot and Card ID (KlicKarty).
    std::string Karta;
    std::string Model;
    std::string VyrobniCislo;  // "" when the card has none
    uint32_t Bus = 0;
    uint32_t Slot = 0;
    int CardID = 0;
    std::string Stanice;        // host name
    std::string Uzivatel;       // the user the program ran as
    std::string VerzeProgramu;  // "1.00"
    std::string VerzeKnihovny;  // the driver library's version, "?" when it gave none
    std::string Zacatek;        // UTC, "2026-12-19T20:48:43Z"
    std::string Konec;          // UTC; "" until the event is completed
    std::string Vysledek;       // kBezi, kUspech, kSelhani, kPreruseno
    int64_t Proces = 0;         // the recording process's id (on its station)
    Json Data = Json::object(); // what the kind records (README: the schema)
};

// Where events go.
struct Nastaveni {
    enum class Cil { Vypnuto, Soubor, Server };
    Cil Kam = Cil::Soubor;
    std::string Soubor;  // the SQLite file; with a server, its queue
    std::string Server;  // the libpq connection URI
};

// The file in the user's data folder: $XDG_DATA_HOME/trivalo/historie.sqlite
// (~/.local/share when unset), on Windows %LOCALAPPDATA%\Trivalo\historie.sqlite.
std::string VychoziSoubor();
// What TRIVALO_HISTORY says: unset or empty the default file, "off" nothing,
// "postgresql://..." or "postgres://..." the server, anything else a file path.
Nastaveni NastaveniZProstredi();

// The process's history: taken from the environment on first use unless set before.
// Nastav replaces it (the open file or connection is closed); Vypni switches it off.
void Nastav(const Nastaveni& nastaveni);
void Vypni();
bool Zapnuta();

// Where the notice of a history that cannot be used goes besides stderr (a window
// shows it in its panel-0 history); empty: stderr only. The notice is given once per
// process.
void NastavOznameni(std::function<void(const std::string&)> prijemce);
// The notice given so far in this process; "" when none.
std::string Oznameni();

// The driver library's version as the start-up walk read it ("2.50"), for the events;
// "?" until it is set.
void NastavVerzeKnihovny(const std::string& verze);

// A started event. Dokonci completes it with its outcome and data (merged into what was
// recorded at the start) and the card's identity as it stands then (an operation that
// identifies the card may have read it anew); an event never completed stays "running"
// and is read as "interrupted" once its process has gone. The card record given to
// Zacni must outlive the event. Nothing happens when the history is off.
class Probiha {
public:
    Probiha() = default;
    void Dokonci(const std::string& vysledek, const Json& data = Json::object());
    // Milliseconds since the start (the platform's ticks).
    uint32_t Trvani() const;

private:
    friend Probiha Zacni(const TKarta& karta, const char* druh, const Json& data);
    std::shared_ptr<Udalost> udalost_;
    const TKarta* karta_ = nullptr;
    uint32_t tiky_ = 0;
};

// Records the start of an operation on the card (written at once).
Probiha Zacni(const TKarta& karta, const char* druh, const Json& data = Json::object());
// Records an operation done at once (start and end in one event).
void Zaznamenej(const TKarta& karta, const char* druh, const std::string& vysledek, const Json& data);
// The start-up walk saw the card: its identity, Card ID and PCI location; one event
// per card, place and station, its start the first time and its end the last.
void Videna(const TKarta& karta);

// The card's key in the history (Udalost::Karta).
std::string KlicKarty(const TKarta& karta);

// SHA-256 of a file as 64 lowercase hex digits and its size; "" when it cannot be read.
std::string Sha256Souboru(const std::string& cesta, uint64_t* velikost = nullptr);

// The URI with its password replaced by "***", for every message that names it.
std::string SkryjHeslo(const std::string& uri);

// ---- reading (the history command, the card window's dialog) ----

struct Dotaz {
    std::string Karta;  // the card's key; "" every card
    std::string Od;     // events started at or after this UTC date or time ("2026-12-19")
    std::string Druh;   // "" every kind
};

struct Cteni {
    bool Precteno = false;
    std::string Chyba;  // why it could not be read
    std::string Zdroj;  // the file or the server (password hidden) it was read from
    std::string Poznamka;  // e.g. the server did not answer and the local file was read
    std::vector<Udalost> Udalosti;  // newest first
};

// The events asked for. With a server it first sends what the queue holds, then reads
// the server; a server that does not answer gives the local file and says so.
Cteni Cti(const Dotaz& dotaz);

// The event as a JSON record (the --json output, the schema's fields).
Json UdalostJson(const Udalost& u);

}  // namespace historie
