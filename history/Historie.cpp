#include "history/Historie.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>

#include "history/ServerHistorie.h"
#include "history/SouborHistorie.h"
#include "drivers/Rodiny.h"
#include "kontroly/TestKarty.h"
#include "platform/Cas.h"

#ifdef _WIN32
#include <process.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace historie {

namespace {

// A server that did not answer is asked again after this long (a new program asks at
// once): a station without its server does not wait for it at every event.
constexpr std::chrono::seconds kZnovuNaServer{30};

std::string Orizni(const std::string& text) {
    std::string t = text;
    t.erase(std::remove(t.begin(), t.end(), '\0'), t.end());
    const auto z = t.find_first_not_of(" \t\r\n");
    if (z == std::string::npos) return {};
    return t.substr(z, t.find_last_not_of(" \t\r\n") - z + 1);
}

std::string Promenna(const char* jmeno) {
    const char* h = std::getenv(jmeno);
    return h == nullptr ? std::string() : std::string(h);
}

std::string Stanice() {
#ifdef _WIN32
    return Promenna("COMPUTERNAME");
#else
    char jmeno[256] = {};
    if (::gethostname(jmeno, sizeof jmeno - 1) != 0) return "?";
    return jmeno;
#endif
}

std::string Uzivatel() {
#ifdef _WIN32
    return Promenna("USERNAME");
#else
    // The account the program runs as, not what the environment claims.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
    const std::string u = Promenna("USER");
    return u.empty() ? std::to_string(::geteuid()) : u;
#endif
}

int64_t CisloProcesu() {
#ifdef _WIN32
    return _getpid();
#else
    return ::getpid();
#endif
}

// UTC now with milliseconds: "2026-12-19T20:48:43.123Z".
std::string TedUtc() {
    const auto ted = std::chrono::system_clock::now();
    const std::time_t s = std::chrono::system_clock::to_time_t(ted);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(ted.time_since_epoch()).count() % 1000;
    std::tm tm{};
#ifdef _WIN32
    gmtime_s(&tm, &s);
#else
    gmtime_r(&s, &tm);
#endif
    char t[96];
    std::snprintf(t, sizeof t, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return t;
}

std::string Hex(const unsigned char* b, size_t n) {
    static const char* cislice = "0123456789abcdef";
    std::string t;
    for (size_t i = 0; i < n; ++i) {
        t += cislice[b[i] >> 4];
        t += cislice[b[i] & 15];
    }
    return t;
}

// 16 bytes as a UUID with the given version.
std::string Uuid(std::array<unsigned char, 16> b, int verze) {
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | (verze << 4));
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    const std::string h = Hex(b.data(), b.size());
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

std::string NahodneUuid() {
    static std::mutex m;
    static std::mt19937_64 gen = [] {
        std::random_device rd;
        std::seed_seq s{rd(), rd(), rd(), rd(), static_cast<unsigned>(CisloProcesu())};
        return std::mt19937_64(s);
    }();
    std::array<unsigned char, 16> b{};
    {
        const std::lock_guard<std::mutex> z(m);
        const uint64_t a = gen(), c = gen();
        for (int i = 0; i < 8; ++i) {
            b[static_cast<size_t>(i)] = static_cast<unsigned char>(a >> (8 * i));
            b[static_cast<size_t>(8 + i)] = static_cast<unsigned char>(c >> (8 * i));
        }
    }
    return Uuid(b, 4);
}

bool Sha256(const void* data, size_t n, unsigned char (&vysledek)[32]) {
    unsigned int delka = 0;
    return EVP_Digest(data, n, vysledek, &delka, EVP_sha256(), nullptr) == 1 && delka == 32;
}

// The same text always gives the same UUID (version 8: built from SHA-256).
std::string UuidZTextu(const std::string& text) {
    unsigned char h[32];
    Sha256(text.data(), text.size(), h);
    std::array<unsigned char, 16> b{};
    std::copy(h, h + 16, b.begin());
    return Uuid(b, 8);
}

struct Stav {
    std::mutex m;
    bool nastaveno = false;
    Nastaveni nastaveni;
    std::unique_ptr<SouborHistorie> soubor;
    bool souborZkousen = false;
    std::unique_ptr<ServerHistorie> server;
    std::chrono::steady_clock::time_point serverSelhal{};
    bool serverSelhalKdy = false;
    std::string oznameni;
    std::function<void(const std::string&)> prijemce;
    std::string verzeKnihovny = "?";
    std::string stanice;
    std::string uzivatel;
};

Stav& S() {
    static Stav s;
    return s;
}

// The notice, once per process: stderr and the receiver.
void Oznam(Stav& s, const std::string& text) {
    if (!s.oznameni.empty()) return;
    s.oznameni = text;
    std::cerr << text << '\n';
    if (s.prijemce) s.prijemce(text);
}

void Priprav(Stav& s) {
    if (s.nastaveno) return;
    s.nastaveni = NastaveniZProstredi();
    s.nastaveno = true;
}

bool SeServerem(const Stav& s) { return s.nastaveni.Kam == Nastaveni::Cil::Server; }

SouborHistorie* Soubor(Stav& s) {
    if (s.souborZkousen) return s.soubor.get();
    s.souborZkousen = true;
    auto soubor = std::make_unique<SouborHistorie>();
    std::string chyba, nahrada, duvod;
    if (!soubor->Otevri(s.nastaveni.Soubor, chyba, &nahrada, &duvod)) {
        Oznam(s, "Historie karet: soubor " + s.nastaveni.Soubor + " nelze otevřít (" + duvod +
                     (SeServerem(s) ? ") – události jdou jen na server" : ") – operace pokračují bez záznamu"));
        return nullptr;
    }
    if (!nahrada.empty()) {
        Oznam(s, "Historie karet: soubor " + s.nastaveni.Soubor + " nelze použít (" + duvod +
                     ") – zůstává beze změny, historie pokračuje v souboru " + nahrada);
    }
    s.soubor = std::move(soubor);
    if (s.stanice.empty()) s.stanice = Stanice();
    s.soubor->OznacPrerusene(s.stanice, SeServerem(s));
    return s.soubor.get();
}

ServerHistorie* Server(Stav& s, std::string& chyba) {
    if (s.serverSelhalKdy && std::chrono::steady_clock::now() - s.serverSelhal < kZnovuNaServer) {
        chyba = "server neodpověděl";
        return nullptr;
    }
    if (!s.server) s.server = std::make_unique<ServerHistorie>(s.nastaveni.Server);
    if (s.server->Pripoj(chyba)) {
        s.serverSelhalKdy = false;
        return s.server.get();
    }
    s.serverSelhalKdy = true;
    s.serverSelhal = std::chrono::steady_clock::now();
    return nullptr;
}

void ServerNeodpovida(Stav& s, const std::string& chyba, bool veFronte) {
    Oznam(s, "Historie karet: server " + SkryjHeslo(s.nastaveni.Server) + " neodpovídá (" + chyba + ")" +
                 (veFronte ? " – události čekají v souboru " + s.soubor->Cesta() + " a odejdou, až odpoví"
                           : " – operace pokračují bez záznamu"));
}

// Sends the queue to the server; false when the server did not take all of it.
bool Odesli(Stav& s, std::string& chyba) {
    SouborHistorie* soubor = s.soubor.get();
    if (soubor == nullptr) return true;
    std::vector<SouborHistorie::Polozka> fronta;
    if (!soubor->Fronta(fronta, chyba)) return false;
    if (fronta.empty()) return true;
    ServerHistorie* server = Server(s, chyba);
    if (server == nullptr) return false;
    for (const auto& p : fronta) {
        if (!server->Zapis(p.U, chyba)) {
            s.serverSelhalKdy = true;
            s.serverSelhal = std::chrono::steady_clock::now();
            return false;
        }
        soubor->Odeslano(p.U.Id, p.Zmena, chyba);
    }
    return true;
}

void ZapisVZamku(Stav& s, const Udalost& u);

// Whatever goes wrong in the history stays in it: the operation goes on.
void Zapis(const Udalost& u) {
    Stav& s = S();
    const std::lock_guard<std::mutex> z(s.m);
    try {
        ZapisVZamku(s, u);
    } catch (const std::exception& e) {
        Oznam(s, std::string("Historie karet: událost nelze zapsat (") + e.what() + ") – operace pokračují");
    }
}

void ZapisVZamku(Stav& s, const Udalost& u) {
    Priprav(s);
    if (s.nastaveni.Kam == Nastaveni::Cil::Vypnuto) return;
    std::string chyba;
    SouborHistorie* soubor = Soubor(s);
    if (soubor != nullptr && !soubor->Zapis(u, SeServerem(s), chyba)) {
        Oznam(s, "Historie karet: do souboru " + soubor->Cesta() + " nelze zapsat (" + chyba +
                     ") – operace pokračují bez záznamu");
        if (!SeServerem(s)) return;
        soubor = nullptr;
    }
    if (!SeServerem(s)) return;
    if (soubor == nullptr) {
        // No queue: straight to the server, or lost with the notice.
        ServerHistorie* server = Server(s, chyba);
        if (server == nullptr || !server->Zapis(u, chyba)) ServerNeodpovida(s, chyba, false);
        return;
    }
    if (!Odesli(s, chyba)) ServerNeodpovida(s, chyba, true);
}

// The serial number the card's microcontroller gave; a card without one has none.
std::string VyrobniCislo(const TKarta& karta) {
    const PopisRodiny* rodina = RodinaKarty(karta.KodModelu);
    if (rodina == nullptr || !rodina->Mikropocitac) return {};
    return Orizni(karta.VyrobniCislo);
}

// The card's identity into the event.
void Identita(Udalost& u, const TKarta& karta) {
    u.Model = karta.Model;
    u.VyrobniCislo = VyrobniCislo(karta);
    u.Karta = KlicKarty(karta);
    u.Bus = karta.Bus;
    u.Slot = karta.Slot;
    u.CardID = karta.CardID;
}

Udalost NovaUdalost(const TKarta& karta, const char* druh) {
    Stav& s = S();
    Udalost u;
    {
        const std::lock_guard<std::mutex> z(s.m);
        if (s.stanice.empty()) s.stanice = Stanice();
        if (s.uzivatel.empty()) s.uzivatel = Uzivatel();
        u.Stanice = s.stanice;
        u.Uzivatel = s.uzivatel;
        u.VerzeKnihovny = s.verzeKnihovny;
    }
    u.Id = NahodneUuid();
    u.Druh = druh;
    Identita(u, karta);
    u.VerzeProgramu = kVerzeProgramu;
    u.Zacatek = TedUtc();
    u.Proces = CisloProcesu();
    return u;
}

void Spoj(Json& kam, const Json& co) {
    if (!co.is_object()) return;
    for (auto it = co.begin(); it != co.end(); ++it) kam[it.key()] = it.value();
}

}  // namespace

std::string VychoziSoubor() {
#ifdef _WIN32
    const std::string data = Promenna("LOCALAPPDATA");
    return (data.empty() ? std::string(".") : data) + "\\Trivalo\\historie.sqlite";
#else
    std::string data = Promenna("XDG_DATA_HOME");
    if (data.empty() || data[0] != '/') data = Promenna("HOME") + "/.local/share";
    return data + "/trivalo/historie.sqlite";
#endif
}

Nastaveni NastaveniZProstredi() {
    Nastaveni n;
    n.Soubor = VychoziSoubor();
    const std::string h = Promenna("TRIVALO_HISTORY");
    if (h == "off") {
        n.Kam = Nastaveni::Cil::Vypnuto;
    } else if (h.rfind("postgresql://", 0) == 0 || h.rfind("postgres://", 0) == 0) {
        n.Kam = Nastaveni::Cil::Server;
        n.Server = h;
    } else if (!h.empty()) {
        n.Soubor = h;
    }
    return n;
}

void Nastav(const Nastaveni& nastaveni) {
    Stav& s = S();
    const std::lock_guard<std::mutex> z(s.m);
    s.nastaveni = nastaveni;
    s.nastaveno = true;
    s.soubor.reset();
    s.souborZkousen = false;
    s.server.reset();
    s.serverSelhalKdy = false;
    s.oznameni.clear();
}

void Vypni() {
    Nastaveni n;
    n.Kam = Nastaveni::Cil::Vypnuto;
    Nastav(n);
}

bool Zapnuta() {
    Stav& s = S();
    const std::lock_guard<std::mutex> z(s.m);
    Priprav(s);
    return s.nastaveni.Kam != Nastaveni::Cil::Vypnuto;
}

void NastavOznameni(std::function<void(const std::string&)> prijemce) {
    Stav& s = S();
    const std::lock_guard<std::mutex> z(s.m);
    s.prijemce = std::move(prijemce);
}

std::string Oznameni() {
    Stav& s = S();
    const std::lock_guard<std::mutex> z(s.m);
    return s.oznameni;
}

void NastavVerzeKnihovny(const std::string& verze) {
    Stav& s = S();
    const std::lock_guard<std::mutex> z(s.m);
    s.verzeKnihovny = verze;
}

void Probiha::Dokonci(const std::string& vysledek, const Json& data) {
    if (!udalost_) return;
    if (karta_ != nullptr) Identita(*udalost_, *karta_);
    udalost_->Konec = TedUtc();
    udalost_->Vysledek = vysledek;
    Spoj(udalost_->Data, data);
    udalost_->Data["durationMs"] = Trvani();
    Zapis(*udalost_);
    udalost_.reset();
}

uint32_t Probiha::Trvani() const { return platform::GetTickCount() - tiky_; }

Probiha Zacni(const TKarta& karta, const char* druh, const Json& data) {
    Probiha p;
    if (!Zapnuta()) return p;
    p.udalost_ = std::make_shared<Udalost>(NovaUdalost(karta, druh));
    p.udalost_->Vysledek = kBezi;
    Spoj(p.udalost_->Data, data);
    p.karta_ = &karta;
    p.tiky_ = platform::GetTickCount();
    Zapis(*p.udalost_);
    return p;
}

void Zaznamenej(const TKarta& karta, const char* druh, const std::string& vysledek, const Json& data) {
    if (!Zapnuta()) return;
    Udalost u = NovaUdalost(karta, druh);
    u.Konec = u.Zacatek;
    u.Vysledek = vysledek;
    Spoj(u.Data, data);
    Zapis(u);
}

void Videna(const TKarta& karta) {
    if (!Zapnuta()) return;
    Udalost u = NovaUdalost(karta, kVidena);
    // One event per card, place and station: the start stays the first time seen.
    u.Id = UuidZTextu(std::string(kVidena) + "\n" + u.Karta + "\n" + u.Stanice + "\n" + std::to_string(u.Bus) + ":" +
                      std::to_string(u.Slot) + ":" + std::to_string(u.CardID));
    u.Konec = u.Zacatek;
    u.Vysledek = kUspech;
    // The identity texts come from the card's microcontroller; a card without one has none.
    const PopisRodiny* rodina = RodinaKarty(karta.KodModelu);
    const bool mcu = rodina != nullptr && rodina->Mikropocitac;
    const auto text = [mcu](const std::string& t) { return mcu ? Json(Orizni(t)) : Json(); };
    u.Data["typeDesignation"] = text(karta.TypoveOznaceni);
    u.Data["firmwareMcu"] = text(karta.FirmwareMCU);
    u.Data["firmwareFpga"] = text(karta.FirmwareFPGA);
    u.Data["fpgaState"] = text(karta.StavFPGA);
    u.Data["driverIndex"] = karta.Index;
    u.Data["modelCode"] = karta.KodModelu;
    Zapis(u);
}

std::string KlicKarty(const TKarta& karta) {
    const std::string cislo = VyrobniCislo(karta);
    if (!cislo.empty()) return cislo;
    // Without a serial number the card is known by where it sits and its switch.
    Stav& s = S();
    std::string stanice;
    {
        const std::lock_guard<std::mutex> z(s.m);
        if (s.stanice.empty()) s.stanice = Stanice();
        stanice = s.stanice;
    }
    return karta.Model + "@" + stanice + "/pci-" + std::to_string(karta.Bus) + "-" + std::to_string(karta.Slot) +
           "/id-" + std::to_string(karta.CardID);
}

std::string Sha256Souboru(const std::string& cesta, uint64_t* velikost) {
    std::ifstream f(cesta, std::ios::binary);
    if (!f) return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return {};
    char buf[65536];
    uint64_t celkem = 0;
    while (f) {
        f.read(buf, sizeof buf);
        const std::streamsize n = f.gcount();
        if (n <= 0) break;
        EVP_DigestUpdate(ctx.get(), buf, static_cast<size_t>(n));
        celkem += static_cast<uint64_t>(n);
    }
    if (f.bad()) return {};
    unsigned char h[32];
    unsigned int delka = 0;
    if (EVP_DigestFinal_ex(ctx.get(), h, &delka) != 1 || delka != 32) return {};
    if (velikost != nullptr) *velikost = celkem;
    return Hex(h, 32);
}

std::string SkryjHeslo(const std::string& uri) {
    std::string t = uri;
    // postgresql://user:password@host/...: the part between the user's ':' and '@'.
    const size_t schema = t.find("://");
    if (schema != std::string::npos) {
        const size_t zacatek = schema + 3;
        const size_t konecAutority = t.find_first_of("/?", zacatek);
        const size_t zavinac = t.rfind('@', konecAutority == std::string::npos ? t.size() : konecAutority);
        if (zavinac != std::string::npos && zavinac >= zacatek) {
            const size_t dvojtecka = t.find(':', zacatek);
            if (dvojtecka != std::string::npos && dvojtecka < zavinac) t.replace(dvojtecka + 1, zavinac - dvojtecka - 1, "***");
        }
    }
    // ...?password=...&...
    for (size_t i = 0; (i = t.find("password=", i)) != std::string::npos;) {
        if (i > 0 && t[i - 1] != '?' && t[i - 1] != '&' && t[i - 1] != ' ') {
            ++i;
            continue;
        }
        const size_t od = i + 9;
        const size_t konec = t.find_first_of("& ", od);
        t.replace(od, (konec == std::string::npos ? t.size() : konec) - od, "***");
        i = od + 3;
    }
    return t;
}

Cteni Cti(const Dotaz& dotaz) {
    Stav& s = S();
    const std::lock_guard<std::mutex> z(s.m);
    Priprav(s);
    Cteni c;
    if (s.nastaveni.Kam == Nastaveni::Cil::Vypnuto) {
        c.Chyba = "historie karet je vypnuta (TRIVALO_HISTORY=off nebo --no-history)";
        return c;
    }
    SouborHistorie* soubor = Soubor(s);
    if (SeServerem(s)) {
        std::string chyba;
        Odesli(s, chyba);
        s.serverSelhalKdy = false;  // a reader asks the server now
        ServerHistorie* server = Server(s, chyba);
        if (server != nullptr && server->Cti(dotaz, c.Udalosti, chyba)) {
            c.Precteno = true;
            c.Zdroj = server->Popis();
            return c;
        }
        c.Udalosti.clear();
        c.Poznamka = "server " + SkryjHeslo(s.nastaveni.Server) + " neodpovídá (" + chyba +
                     "): čte se jen soubor této stanice";
    }
    if (soubor == nullptr) {
        c.Chyba = "soubor historie " + s.nastaveni.Soubor + " nelze otevřít";
        return c;
    }
    c.Zdroj = soubor->Cesta();
    std::string chyba;
    c.Precteno = soubor->Cti(dotaz, c.Udalosti, chyba);
    if (!c.Precteno) c.Chyba = chyba;
    return c;
}

Json UdalostJson(const Udalost& u) {
    Json j;
    j["id"] = u.Id;
    j["kind"] = u.Druh;
    j["card"] = u.Karta;
    j["model"] = u.Model;
    j["serial"] = u.VyrobniCislo;
    j["bus"] = u.Bus;
    j["slot"] = u.Slot;
    j["cardId"] = u.CardID;
    j["station"] = u.Stanice;
    j["user"] = u.Uzivatel;
    j["programVersion"] = u.VerzeProgramu;
    j["driverVersion"] = u.VerzeKnihovny;
    j["started"] = u.Zacatek;
    j["ended"] = u.Konec.empty() ? Json() : Json(u.Konec);
    j["outcome"] = u.Vysledek;
    j["data"] = u.Data;
    return j;
}

}  // namespace historie
