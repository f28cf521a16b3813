/*
 * Keeps the events in an SQLite file and, beside them, a queue of those still to be sent to the
 * server. Otevri tries the wanted path and then numbered names through OtevriJeden, which checks
 * or creates the schema; later reads and writes share the one connection in db_. Zapis stores an
 * event and its queue entry in one transaction, Fronta lists the entries with a change count, and
 * Odeslano removes an entry only under the count that was read. OznacPrerusene goes back through
 * Zapis for events whose process has gone.
 */
#include "history/SouborHistorie.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <cerrno>
#include <signal.h>
#endif

namespace historie {

namespace {

// Version 1 of the schema (README: the schema).
constexpr const char* kSchema1 = R"(
CREATE TABLE events (
    id              TEXT PRIMARY KEY,
    kind            TEXT NOT NULL,
    card            TEXT NOT NULL,
    model           TEXT NOT NULL,
    serial          TEXT NOT NULL,
    bus             INTEGER NOT NULL,
    slot            INTEGER NOT NULL,
    card_id         INTEGER NOT NULL,
    station         TEXT NOT NULL,
    user_name       TEXT NOT NULL,
    program_version TEXT NOT NULL,
    driver_version  TEXT NOT NULL,
    started         TEXT NOT NULL,
    ended           TEXT,
    outcome         TEXT NOT NULL,
    pid             INTEGER NOT NULL,
    data            TEXT NOT NULL
);
CREATE INDEX events_card ON events (card, started);
CREATE TABLE outbox (
    id      TEXT PRIMARY KEY REFERENCES events (id),
    changes INTEGER NOT NULL
);
PRAGMA user_version = 1;
)";

// The order is a contract: UdalostZRadku reads these columns by position 0 to 16, Zapis binds them
// as ?1 to ?17, and Fronta spells out the same list with the prefix e. A column added, removed or
// moved here has to change in all three places.
constexpr const char* kSloupce =
    "id, kind, card, model, serial, bus, slot, card_id, station, user_name, program_version, driver_version, "
    "started, ended, outcome, pid, data";

// A prepared statement, finalized at the end of its scope.
class Prikaz {
public:
    // A failed prepare leaves s_ null and the reason on the connection, so Ok() is tested before
    // anything is bound.
    Prikaz(sqlite3* db, const std::string& sql) { sqlite3_prepare_v2(db, sql.c_str(), -1, &s_, nullptr); }
    ~Prikaz() { sqlite3_finalize(s_); }
    Prikaz(const Prikaz&) = delete;
    Prikaz& operator=(const Prikaz&) = delete;
    bool Ok() const { return s_ != nullptr; }
    sqlite3_stmt* operator*() const { return s_; }
    // SQLITE_TRANSIENT makes SQLite copy the text at once. Without the copy a temporary, such as
    // the dumped JSON in Zapis, would be gone before the step reads it. Parameters count from 1,
    // the columns read by Sloupec from 0.
    void Text(int i, const std::string& t) { sqlite3_bind_text(s_, i, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT); }
    void TextNeboNull(int i, const std::string& t) {
        if (t.empty()) {
            sqlite3_bind_null(s_, i);
        } else {
            Text(i, t);
        }
    }
    void Cislo(int i, int64_t c) { sqlite3_bind_int64(s_, i, c); }
    // SQL NULL reads as an empty string, the reverse of TextNeboNull, so an event without an end
    // comes back with an empty Konec.
    std::string Sloupec(int i) const {
        const unsigned char* t = sqlite3_column_text(s_, i);
        return t == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(t));
    }

private:
    sqlite3_stmt* s_ = nullptr;
};

std::string Chyba(sqlite3* db) { return db == nullptr ? "SQLite: nedostatek paměti" : sqlite3_errmsg(db); }

bool Proved(sqlite3* db, const char* sql, std::string& chyba) {
    char* text = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &text) == SQLITE_OK) return true;
    // The message belongs to SQLite's allocator, so it is copied into chyba before sqlite3_free
    // releases it.
    chyba = text != nullptr ? text : Chyba(db);
    sqlite3_free(text);
    return false;
}

Udalost UdalostZRadku(const Prikaz& p) {
    Udalost u;
    u.Id = p.Sloupec(0);
    u.Druh = p.Sloupec(1);
    u.Karta = p.Sloupec(2);
    u.Model = p.Sloupec(3);
    u.VyrobniCislo = p.Sloupec(4);
    u.Bus = static_cast<uint32_t>(sqlite3_column_int64(*p, 5));
    u.Slot = static_cast<uint32_t>(sqlite3_column_int64(*p, 6));
    u.CardID = static_cast<int>(sqlite3_column_int64(*p, 7));
    u.Stanice = p.Sloupec(8);
    u.Uzivatel = p.Sloupec(9);
    u.VerzeProgramu = p.Sloupec(10);
    u.VerzeKnihovny = p.Sloupec(11);
    u.Zacatek = p.Sloupec(12);
    u.Konec = p.Sloupec(13);
    u.Vysledek = p.Sloupec(14);
    u.Proces = sqlite3_column_int64(*p, 15);
    // Parsing runs without exceptions: text that is not valid JSON gives a discarded value,
    // replaced by an empty object, so one damaged row does not stop the whole listing.
    u.Data = Json::parse(p.Sloupec(16), nullptr, false);
    if (u.Data.is_discarded()) u.Data = Json::object();
    return u;
}

// The name beside `cesta` with the number n: "historie.sqlite" -> "historie-1.sqlite".
std::string JmenoVedle(const std::string& cesta, int n) {
    const std::filesystem::path p(cesta);
    return (p.parent_path() / (p.stem().string() + "-" + std::to_string(n) + p.extension().string())).string();
}

}  // namespace

bool ProcesBezi(int64_t pid) {
#ifdef _WIN32
    (void)pid;
    return true;
#else
    if (pid <= 0) return false;
    // Signal 0 delivers nothing and only checks that the process exists. EPERM means it exists but
    // belongs to another user, so it counts as running. Zero and negative ids are refused above
    // because kill would address process groups with them.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

SouborHistorie::~SouborHistorie() { Zavri(); }

void SouborHistorie::Zavri() {
    // The _v2 form matters: OtevriJeden calls Zavri while a Prikaz still holds a statement. Plain
    // sqlite3_close would refuse with SQLITE_BUSY and leave the connection open; this one finishes
    // closing when the statement is finalized.
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SouborHistorie::OtevriJeden(const std::string& cesta, std::string& chyba) {
    Zavri();
    if (sqlite3_open_v2(cesta.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open normally still hands back a connection; the message is read from it first,
        // then it is closed.
        chyba = Chyba(db_);
        Zavri();
        return false;
    }
    // Set before the first read, so that a lock held by another program means waiting up to 10000
    // ms instead of failing at once.
    sqlite3_busy_timeout(db_, kCekaniNaZamekMs);
    // The schema is read before anything is written: a file this program cannot use
    // stays exactly as it was (no journal mode set, no table made).
    int verze = -1;
    {
        Prikaz p(db_, "PRAGMA user_version");
        // Opening does not yet read the file; one that is no SQLite database is found out here, at
        // the first access.
        if (!p.Ok() || sqlite3_step(*p) != SQLITE_ROW) {
            chyba = Chyba(db_);
            Zavri();
            return false;
        }
        verze = sqlite3_column_int(*p, 0);
    }
    if (verze > kVerzeSchematu) {
        chyba = "schéma verze " + std::to_string(verze) + " je novější než verze " + std::to_string(kVerzeSchematu) +
                " tohoto programu";
        Zavri();
        return false;
    }
    if (verze == 0) {
        // A new file, or one without a schema: the tables are made in one transaction,
        // so that a file that already holds other tables of these names keeps them.
        if (!Proved(db_, "BEGIN IMMEDIATE", chyba)) {
            Zavri();
            return false;
        }
        int znovu = 0;
        {
            // The version is read again under the write lock, since the first reading was made
            // without it. When two programs start on a new file, both may read 0; the second waits
            // at BEGIN IMMEDIATE, then reads 1 here and commits an empty transaction.
            Prikaz p(db_, "PRAGMA user_version");
            if (p.Ok() && sqlite3_step(*p) == SQLITE_ROW) znovu = sqlite3_column_int(*p, 0);
        }
        // Another program made the schema while this one waited for the lock.
        if (znovu == 0 && !Proved(db_, kSchema1, chyba)) {
            // The rollback reports into its own string, so chyba keeps the reason the schema
            // failed.
            std::string z;
            Proved(db_, "ROLLBACK", z);
            chyba = "převod na schéma verze 1 selhal: " + chyba;
            Zavri();
            return false;
        }
        if (!Proved(db_, "COMMIT", chyba)) {
            Zavri();
            return false;
        }
    }
    // SQLite cannot switch to WAL inside a transaction, so this comes after the COMMIT.
    if (!Proved(db_, "PRAGMA journal_mode=WAL", chyba)) {
        Zavri();
        return false;
    }
    cesta_ = cesta;
    return true;
}

bool SouborHistorie::Otevri(const std::string& cesta, std::string& chyba, std::string* nahrada, std::string* duvod) {
    std::error_code ec;
    const std::filesystem::path slozka = std::filesystem::path(cesta).parent_path();
    // An error here is not reported: without the folder OtevriJeden fails next and gives the
    // reason.
    if (!slozka.empty()) std::filesystem::create_directories(slozka, ec);
    if (OtevriJeden(cesta, chyba)) return true;
    if (duvod != nullptr) *duvod = chyba;
    // The file stays as it is; the history goes on beside it.
    for (int n = 1; n <= 9; ++n) {
        const std::string vedle = JmenoVedle(cesta, n);
        // Errors of the numbered names go into z, so chyba keeps the reason for the wanted file,
        // even when a substitute opens and the result is true. A numbered file left by an earlier
        // run is opened again if its schema fits.
        std::string z;
        if (OtevriJeden(vedle, z)) {
            if (nahrada != nullptr) *nahrada = vedle;
            return true;
        }
    }
    return false;
}

bool SouborHistorie::Zapis(const Udalost& u, bool doFronty, std::string& chyba) {
    if (db_ == nullptr) {
        chyba = "soubor historie není otevřen";
        return false;
    }
    if (!Proved(db_, "BEGIN IMMEDIATE", chyba)) return false;
    bool ok = false;
    {
        // The columns kind, station and started are missing from the update list, so a second
        // write of the same id leaves them as first stored.
        Prikaz p(db_, std::string("INSERT INTO events (") + kSloupce +
                          ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17) "
                          "ON CONFLICT (id) DO UPDATE SET card = excluded.card, model = excluded.model, serial = excluded.serial, "
                          "bus = excluded.bus, slot = excluded.slot, card_id = excluded.card_id, "
                          "user_name = excluded.user_name, program_version = excluded.program_version, "
                          "driver_version = excluded.driver_version, ended = excluded.ended, "
                          "outcome = excluded.outcome, pid = excluded.pid, data = excluded.data");
        if (p.Ok()) {
            p.Text(1, u.Id);
            p.Text(2, u.Druh);
            p.Text(3, u.Karta);
            p.Text(4, u.Model);
            p.Text(5, u.VyrobniCislo);
            p.Cislo(6, u.Bus);
            p.Cislo(7, u.Slot);
            p.Cislo(8, u.CardID);
            p.Text(9, u.Stanice);
            p.Text(10, u.Uzivatel);
            p.Text(11, u.VerzeProgramu);
            p.Text(12, u.VerzeKnihovny);
            p.Text(13, u.Zacatek);
            p.TextNeboNull(14, u.Konec);
            p.Text(15, u.Vysledek);
            p.Cislo(16, u.Proces);
            // By default dump throws on invalid UTF-8, which would leave this method with the
            // transaction open; replace puts a substitute character there instead.
            p.Text(17, u.Data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
            ok = sqlite3_step(*p) == SQLITE_DONE;
        }
    }
    // The count starts at 1 and grows with each queued rewrite, marking which state of the event a
    // sender has read.
    if (ok && doFronty) {
        Prikaz q(db_, "INSERT INTO outbox (id, changes) VALUES (?1, 1) "
                      "ON CONFLICT (id) DO UPDATE SET changes = changes + 1");
        if (q.Ok()) {
            q.Text(1, u.Id);
            ok = sqlite3_step(*q) == SQLITE_DONE;
        } else {
            ok = false;
        }
    }
    if (!ok) {
        // Read before the rollback, which would replace the connection's last error.
        chyba = Chyba(db_);
        std::string z;
        Proved(db_, "ROLLBACK", z);
        return false;
    }
    return Proved(db_, "COMMIT", chyba);
}

bool SouborHistorie::Cti(const Dotaz& dotaz, std::vector<Udalost>& udalosti, std::string& chyba) {
    if (db_ == nullptr) {
        chyba = "soubor historie není otevřen";
        return false;
    }
    // An empty filter switches its condition off. Times are compared as text, which works for ISO
    // times: Od "2026-12-19" sorts before "2026-12-19T20:48:43.123Z", so a bare date takes in that
    // whole day.
    Prikaz p(db_, std::string("SELECT ") + kSloupce +
                      " FROM events WHERE (?1 = '' OR card = ?1) AND (?2 = '' OR started >= ?2) "
                      "AND (?3 = '' OR kind = ?3) ORDER BY started DESC, rowid DESC");
    if (!p.Ok()) {
        chyba = Chyba(db_);
        return false;
    }
    p.Text(1, dotaz.Karta);
    p.Text(2, dotaz.Od);
    p.Text(3, dotaz.Druh);
    // Rows are appended to what udalosti already holds, and those read before an error stay there.
    int r = 0;
    while ((r = sqlite3_step(*p)) == SQLITE_ROW) udalosti.push_back(UdalostZRadku(p));
    if (r != SQLITE_DONE) {
        chyba = Chyba(db_);
        return false;
    }
    return true;
}

bool SouborHistorie::Fronta(std::vector<Polozka>& polozky, std::string& chyba) {
    if (db_ == nullptr) {
        chyba = "soubor historie není otevřen";
        return false;
    }
    // The columns of events, qualified, and the queue's count.
    const std::string sql = std::string("SELECT e.") + "id, e.kind, e.card, e.model, e.serial, e.bus, e.slot, e.card_id, e.station, "
          "e.user_name, e.program_version, e.driver_version, e.started, e.ended, e.outcome, e.pid, e.data, o.changes "
          "FROM outbox o JOIN events e ON e.id = o.id ORDER BY e.started";
    Prikaz p(db_, sql);
    if (!p.Ok()) {
        chyba = Chyba(db_);
        return false;
    }
    int r = 0;
    while ((r = sqlite3_step(*p)) == SQLITE_ROW) polozky.push_back({UdalostZRadku(p), sqlite3_column_int64(*p, 17)});
    if (r != SQLITE_DONE) {
        chyba = Chyba(db_);
        return false;
    }
    return true;
}

bool SouborHistorie::Odeslano(const std::string& id, int64_t zmena, std::string& chyba) {
    // Say Fronta gave an event with changes 1, and while it is being sent Zapis raises the count
    // to 2. Deleting with zmena 1 then matches no row, so the entry stays queued with the newer
    // state. Matching nothing still returns true.
    Prikaz p(db_, "DELETE FROM outbox WHERE id = ?1 AND changes = ?2");
    if (!p.Ok()) {
        chyba = Chyba(db_);
        return false;
    }
    p.Text(1, id);
    p.Cislo(2, zmena);
    if (sqlite3_step(*p) != SQLITE_DONE) {
        chyba = Chyba(db_);
        return false;
    }
    return true;
}

void SouborHistorie::OznacPrerusene(const std::string& stanice, bool doFronty) {
    if (db_ == nullptr) return;
    std::vector<Udalost> bezici;
    {
        // The rows are read in full and the statement closed before Zapis rewrites the same table.
        // Only this station's events qualify, since a process id means nothing on another machine.
        Prikaz p(db_, std::string("SELECT ") + kSloupce + " FROM events WHERE outcome = ?1 AND station = ?2");
        if (!p.Ok()) return;
        p.Text(1, kBezi);
        p.Text(2, stanice);
        while (sqlite3_step(*p) == SQLITE_ROW) bezici.push_back(UdalostZRadku(p));
    }
    for (Udalost& u : bezici) {
        if (ProcesBezi(u.Proces)) continue;
        u.Vysledek = kPreruseno;
        std::string chyba;
        // Konec stays as it was, as the real end is not known. A failed write is dropped; the
        // event keeps its running outcome and can be found again by the next call.
        Zapis(u, doFronty, chyba);
    }
}

}  // namespace historie
