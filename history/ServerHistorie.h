// The history on a PostgreSQL server shared by a line of stations (libpq). The
// connection URI is libpq's own; credentials come only through libpq's means (the URI,
// PGPASSWORD, ~/.pgpass or PGPASSFILE), and the password is never printed: every
// message about the server names it through SkryjHeslo.
#pragma once

#include <string>
#include <vector>

#include "history/Historie.h"

struct pg_conn;

namespace historie {

// How long a connection attempt may take when the URI does not say (connect_timeout).
inline constexpr const char* kCasNaSpojeniS = "3";

class ServerHistorie {
public:
    explicit ServerHistorie(std::string uri) : uri_(std::move(uri)) {}
    ~ServerHistorie();
    ServerHistorie(const ServerHistorie&) = delete;
    ServerHistorie& operator=(const ServerHistorie&) = delete;

    // Connects (once; again after a lost connection) and makes the table when missing.
    bool Pripoj(std::string& chyba);
    // Inserts the event or updates its end, outcome and data: sending one event twice
    // leaves one row.
    bool Zapis(const Udalost& u, std::string& chyba);
    bool Cti(const Dotaz& dotaz, std::vector<Udalost>& udalosti, std::string& chyba);
    std::string Popis() const { return SkryjHeslo(uri_); }

private:
    void Odpoj();
    std::string Chyba() const;
    std::string uri_;
    pg_conn* spojeni_ = nullptr;
};

}  // namespace historie
