/*
 * Stores card events in a shared PostgreSQL table and reads them back through libpq, which is
 * loaded at run time. Zapis and Cti both begin with Pripoj, which reuses the open connection or
 * makes one and creates the table and index if they are absent. Failures come back as false with a
 * text in chyba, and a connection found broken is dropped so that the next call connects anew. The
 * column list, the parameter array and the reading by column index share one order and must change
 * together.
 */
#include "history/ServerHistorie.h"

#include <dlfcn.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <memory>

namespace historie {

namespace {

// Run on each new connection, so the statements have to tolerate a table that already exists. The
// PCI numbers are BIGINT because a uint32_t can reach 4294967295, beyond the 2147483647 an INTEGER
// holds.
constexpr const char* kSchemaServeru = R"(
CREATE TABLE IF NOT EXISTS events (
    id              TEXT PRIMARY KEY,
    kind            TEXT NOT NULL,
    card            TEXT NOT NULL,
    model           TEXT NOT NULL,
    serial          TEXT NOT NULL,
    bus             BIGINT NOT NULL,
    slot            BIGINT NOT NULL,
    card_id         INTEGER NOT NULL,
    station         TEXT NOT NULL,
    user_name       TEXT NOT NULL,
    program_version TEXT NOT NULL,
    driver_version  TEXT NOT NULL,
    started         TEXT NOT NULL,
    ended           TEXT,
    outcome         TEXT NOT NULL,
    pid             BIGINT NOT NULL,
    data            TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS events_card ON events (card, started);
)";

// The position here is the contract: Zapis binds $1 to $17 in this order and Cti reads columns 0
// to 16 by number, so started is $13 when written and column 12 when read.
constexpr const char* kSloupceServeru =
    "id, kind, card, model, serial, bus, slot, card_id, station, user_name, program_version, driver_version, "
    "started, ended, outcome, pid, data";


// libpq is loaded when a server is first asked, not linked: a program that keeps its
// history in the local file (or none) does not load libpq and what libpq loads (LDAP,
// GnuTLS, Kerberos).
struct Libpq {
    // The pointer types come from libpq's own header through decltype, which does not evaluate the
    // name and so leaves no symbol to link.
    decltype(&::PQconnectdbParams) connectdbParams = nullptr;
    decltype(&::PQstatus) status = nullptr;
    decltype(&::PQfinish) finish = nullptr;
    decltype(&::PQerrorMessage) errorMessage = nullptr;
    decltype(&::PQexec) exec = nullptr;
    decltype(&::PQexecParams) execParams = nullptr;
    decltype(&::PQresultStatus) resultStatus = nullptr;
    decltype(&::PQclear) clear = nullptr;
    decltype(&::PQntuples) ntuples = nullptr;
    decltype(&::PQgetvalue) getvalue = nullptr;
    std::string chyba;  // why it could not be loaded; "" when it was
};

// F is deduced from the field, so the cast follows its declared type. Only the first missing
// function is kept in chyba; later ones do not overwrite it.
template <typename F>
void Najdi(void* knihovna, const char* jmeno, F& f, std::string& chyba) {
    f = reinterpret_cast<F>(::dlsym(knihovna, jmeno));
    if (f == nullptr && chyba.empty()) chyba = std::string("libpq bez funkce ") + jmeno;
}

const Libpq& NactiLibpq() {
    // Initialised once, on the first call, and kept for the process: a failed load is remembered
    // and not tried again. The library handle is not closed, so the pointers stay valid.
    static const Libpq l = [] {
        Libpq x;
        // RTLD_NOW resolves everything at load, so an unresolvable symbol is reported here and not
        // in the middle of a later call.
        void* k = ::dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
        if (k == nullptr) {
            const char* e = ::dlerror();
            x.chyba = std::string("libpq nelze načíst: ") + (e != nullptr ? e : "libpq.so.5");
            return x;
        }
        Najdi(k, "PQconnectdbParams", x.connectdbParams, x.chyba);
        Najdi(k, "PQstatus", x.status, x.chyba);
        Najdi(k, "PQfinish", x.finish, x.chyba);
        Najdi(k, "PQerrorMessage", x.errorMessage, x.chyba);
        Najdi(k, "PQexec", x.exec, x.chyba);
        Najdi(k, "PQexecParams", x.execParams, x.chyba);
        Najdi(k, "PQresultStatus", x.resultStatus, x.chyba);
        Najdi(k, "PQclear", x.clear, x.chyba);
        Najdi(k, "PQntuples", x.ntuples, x.chyba);
        Najdi(k, "PQgetvalue", x.getvalue, x.chyba);
        return x;
    }();
    return l;
}

// A result freed at the end of its scope.
class VysledekPg {
public:
    explicit VysledekPg(PGresult* r) : r_(r) {}
    ~VysledekPg() {
        if (r_ != nullptr) NactiLibpq().clear(r_);
    }
    VysledekPg(const VysledekPg&) = delete;
    VysledekPg& operator=(const VysledekPg&) = delete;
    PGresult* get() const { return r_; }

private:
    PGresult* r_;
};

// A server's message with its line ends trimmed, and without the password should the
// server or libpq ever quote the URI.
std::string Ocisti(std::string text, const std::string& uri) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (char& c : text) {
        if (c == '\n') c = ' ';
    }
    const std::string skryta = SkryjHeslo(uri);
    if (skryta != uri) {
        // The password as it stands in the URI.
        const size_t zavinac = uri.find('@');
        const size_t dvojtecka = uri.rfind(':', zavinac);
        if (zavinac != std::string::npos && dvojtecka != std::string::npos) {
            const std::string heslo = uri.substr(dvojtecka + 1, zavinac - dvojtecka - 1);
            for (size_t i; !heslo.empty() && (i = text.find(heslo)) != std::string::npos;) text.replace(i, heslo.size(), "***");
        }
    }
    return text;
}

const Libpq& L() { return NactiLibpq(); }

}  // namespace

ServerHistorie::~ServerHistorie() { Odpoj(); }

// Can be called repeatedly, since the pointer is cleared. A non-null spojeni_ means libpq was
// loaded, so finish is usable; an object that never connected does not load libpq here.
void ServerHistorie::Odpoj() {
    if (spojeni_ != nullptr) L().finish(spojeni_);
    spojeni_ = nullptr;
}

// The message belongs to the connection, so callers must take it before Odpoj. A null connection
// is what libpq returns when it cannot allocate one.
std::string ServerHistorie::Chyba() const {
    return Ocisti(spojeni_ != nullptr ? L().errorMessage(spojeni_) : "libpq: nedostatek paměti", uri_);
}

bool ServerHistorie::Pripoj(std::string& chyba) {
    // Has to precede every use of the function pointers, which may be null when the load failed.
    if (!L().chyba.empty()) {
        chyba = L().chyba;
        return false;
    }
    // PQstatus gives the last known state without asking the server. A connection lost while idle
    // still passes here and shows only when the next query fails.
    if (spojeni_ != nullptr && L().status(spojeni_) == CONNECTION_OK) return true;
    Odpoj();
    // The URI's own connect_timeout wins over this default: libpq takes the later one.
    const char* klice[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* hodnoty[] = {kCasNaSpojeniS, "trivalo", uri_.c_str(), nullptr};
    // The final 1 lets libpq expand dbname as a whole connection URI instead of taking it as a
    // plain database name.
    spojeni_ = L().connectdbParams(klice, hodnoty, 1);
    // A failed attempt normally still returns an object, which holds the error text and must be
    // freed with finish, hence Chyba and then Odpoj.
    if (spojeni_ == nullptr || L().status(spojeni_) != CONNECTION_OK) {
        chyba = Chyba();
        Odpoj();
        return false;
    }
    // Quiet about "already exists".
    VysledekPg v1(L().exec(spojeni_, "SET client_min_messages = warning"));
    VysledekPg v(L().exec(spojeni_, kSchemaServeru));
    // A null result also lands here, as PQresultStatus reports it as a fatal error. The result may
    // be cleared after Odpoj has closed the connection, because libpq keeps the two independent.
    if (L().resultStatus(v.get()) != PGRES_COMMAND_OK) {
        chyba = Chyba();
        Odpoj();
        return false;
    }
    return true;
}

// Inserts the event or, when its Id is already stored, updates that row, so sending the same event
// twice leaves one row. The last write wins: a "running" copy sent after the completed one would
// put the row back to running. Kind, station and start time keep their first values.
bool ServerHistorie::Zapis(const Udalost& u, std::string& chyba) {
    if (!Pripoj(chyba)) return false;
    const std::string bus = std::to_string(u.Bus), slot = std::to_string(u.Slot), id = std::to_string(u.CardID),
                      pid = std::to_string(u.Proces);
    // The replace handler substitutes invalid UTF-8 in the data; the default handler would throw.
    const std::string data = u.Data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The strings built above must outlive the query, since only their pointers are passed. An
    // empty Konec goes as a null pointer, which libpq sends as SQL NULL.
    const char* hodnoty[17] = {u.Id.c_str(),           u.Druh.c_str(),         u.Karta.c_str(),
                               u.Model.c_str(),        u.VyrobniCislo.c_str(), bus.c_str(),
                               slot.c_str(),           id.c_str(),             u.Stanice.c_str(),
                               u.Uzivatel.c_str(),     u.VerzeProgramu.c_str(), u.VerzeKnihovny.c_str(),
                               u.Zacatek.c_str(),      u.Konec.empty() ? nullptr : u.Konec.c_str(),
                               u.Vysledek.c_str(),     pid.c_str(),            data.c_str()};
    const std::string sql = std::string("INSERT INTO events (") + kSloupceServeru +
                            ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17) "
                            "ON CONFLICT (id) DO UPDATE SET card = excluded.card, model = excluded.model, serial = excluded.serial, "
                            "bus = excluded.bus, slot = excluded.slot, card_id = excluded.card_id, "
                            "user_name = excluded.user_name, program_version = excluded.program_version, "
                            "driver_version = excluded.driver_version, ended = excluded.ended, "
                            "outcome = excluded.outcome, pid = excluded.pid, data = excluded.data";
    VysledekPg v(L().execParams(spojeni_, sql.c_str(), 17, nullptr, hodnoty, nullptr, nullptr, 0));
    if (L().resultStatus(v.get()) != PGRES_COMMAND_OK) {
        chyba = Chyba();
        // A rejected statement on a live connection keeps it open; only a broken one is dropped.
        // The failed write is not repeated here.
        if (L().status(spojeni_) != CONNECTION_OK) Odpoj();
        return false;
    }
    return true;
}

// Appends the matching events to udalosti, newest first, without clearing it. Rows are added only
// after the query succeeded, so a failure leaves the vector as it was.
bool ServerHistorie::Cti(const Dotaz& dotaz, std::vector<Udalost>& udalosti, std::string& chyba) {
    if (!Pripoj(chyba)) return false;
    const char* hodnoty[3] = {dotaz.Karta.c_str(), dotaz.Od.c_str(), dotaz.Druh.c_str()};
    // An empty parameter switches its condition off. Times are compared as text: "2026-12-19" is a
    // prefix of "2026-12-19T20:48:43Z" and sorts before it, so a bare date takes in that whole
    // day. The id settles the order of equal start times.
    const std::string sql = std::string("SELECT ") + kSloupceServeru +
                            " FROM events WHERE ($1 = '' OR card = $1) AND ($2 = '' OR started >= $2) "
                            "AND ($3 = '' OR kind = $3) ORDER BY started DESC, id DESC";
    VysledekPg v(L().execParams(spojeni_, sql.c_str(), 3, nullptr, hodnoty, nullptr, nullptr, 0));
    if (L().resultStatus(v.get()) != PGRES_TUPLES_OK) {
        chyba = Chyba();
        if (L().status(spojeni_) != CONNECTION_OK) Odpoj();
        return false;
    }
    const int radku = L().ntuples(v.get());
    for (int r = 0; r < radku; ++r) {
        const auto s = [&](int c) { return std::string(L().getvalue(v.get(), r, c)); };
        Udalost u;
        u.Id = s(0);
        u.Druh = s(1);
        u.Karta = s(2);
        u.Model = s(3);
        u.VyrobniCislo = s(4);
        const auto cislo = [&](int c) { return std::strtoll(L().getvalue(v.get(), r, c), nullptr, 10); };
        u.Bus = static_cast<uint32_t>(cislo(5));
        u.Slot = static_cast<uint32_t>(cislo(6));
        u.CardID = static_cast<int>(cislo(7));
        u.Stanice = s(8);
        u.Uzivatel = s(9);
        u.VerzeProgramu = s(10);
        u.VerzeKnihovny = s(11);
        u.Zacatek = s(12);
        // PQgetvalue returns an empty string for NULL, so an uncompleted event gets back the empty
        // Konec it was written with.
        u.Konec = s(13);
        u.Vysledek = s(14);
        u.Proces = cislo(15);
        // Parsing with exceptions off marks malformed text as discarded, and the event is then
        // kept with an empty object instead of failing the whole read.
        u.Data = Json::parse(s(16), nullptr, false);
        if (u.Data.is_discarded()) u.Data = Json::object();
        udalosti.push_back(std::move(u));
    }
    return true;
}

}  // namespace historie
