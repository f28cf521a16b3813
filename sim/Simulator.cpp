// The simulator's global state: the current configuration with its cards and faults,
// loaded lazily from ZORVA_SIM_CONFIG or the built-in default.
#include "sim/Simulator.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>

#include "sim/SimulatorStav.h"
#include "platform/Program.h"
#include "platform/Soubory.h"

namespace sim {
namespace {

// Every register access reads the current simulator; loading and replacing it is rare.
std::mutex zamekNacitani;
// Readers take their own shared_ptr, so a simulator replaced in the middle of a call lives until
// that call lets go of it.
std::atomic<std::shared_ptr<Simulator>> stav;  // null: not loaded yet
std::atomic<uint32_t> nerozpoznane{0};

// Never returns null: a failure yields a fresh simulator with no cards and the message in `chyba`,
// so cards built before the error are dropped with the half-made object.
std::shared_ptr<Simulator> Sestav(const std::string& text, const std::string& zdroj, const std::string& adresar) {
    auto s = std::make_shared<Simulator>();
    try {
        s->konfigurace = CtiKonfiguraci(text, adresar);
        for (size_t i = 0; i < s->konfigurace.karty.size(); ++i)
            s->karty.push_back(std::make_shared<KartaSim>(static_cast<int32_t>(i), s->konfigurace.karty[i]));
        // Both counters start at zero, so loading a configuration again starts its faults afresh.
        for (const Porucha& p : s->konfigurace.poruchy) s->poruchy.push_back({p, 0, 0});
    } catch (const ChybaSouboruStavu& e) {
        // A card's state file names itself.
        s = std::make_shared<Simulator>();
        s->chyba = std::string("zorva_ox952 (simulator): ") + e.what();
    } catch (const ChybaKonfigurace& e) {
        s = std::make_shared<Simulator>();
        s->chyba = "zorva_ox952 (simulator): " + zdroj + ": " + e.what();
    } catch (const std::bad_alloc&) {
        s = std::make_shared<Simulator>();
        s->chyba = "zorva_ox952 (simulator): " + zdroj + ": not enough memory for the cards it names";
    } catch (const std::exception& e) {
        s = std::make_shared<Simulator>();
        s->chyba = "zorva_ox952 (simulator): " + zdroj + ": " + e.what();
    }
    if (!s->chyba.empty()) std::cerr << s->chyba << std::endl;
    return s;
}

std::string Nastav(std::shared_ptr<Simulator> s) {
    // Copied first, because the move below leaves `s` empty.
    std::string chyba = s->chyba;
    // Waits for a lazy load in progress; otherwise that load could finish later and overwrite the
    // simulator stored here.
    std::lock_guard<std::mutex> z(zamekNacitani);
    stav.store(std::move(s));
    return chyba;
}

std::shared_ptr<Simulator> ZeSouboru(const std::string& cesta) {
    std::error_code ec;
    std::string problem;
    const std::filesystem::path soubor = platform::CestaZUtf8(cesta);
    // Tested separately because some systems open a directory as a stream without error and fail
    // only on reading.
    if (std::filesystem::is_directory(soubor, ec)) problem = "is a directory, not a configuration file";
    std::ifstream f(soubor, std::ios::binary);
    if (problem.empty() && !f) problem = std::string("cannot be read: ") + std::strerror(errno);
    std::string text;
    if (problem.empty()) {
        try {
            std::ostringstream obsah;
            obsah << f.rdbuf();
            if (f.bad()) problem = "cannot be read";
            text = obsah.str();
        } catch (const std::exception& e) {
            problem = std::string("cannot be read: ") + e.what();
        }
    }
    if (!problem.empty()) {
        auto s = std::make_shared<Simulator>();
        s->chyba = "zorva_ox952 (simulator): " + cesta + ": " + problem;
        std::cerr << s->chyba << std::endl;
        return s;
    }
    return Sestav(text, cesta, platform::Utf8ZCesty(soubor.parent_path()));
}

}  // namespace

std::shared_ptr<Simulator> AktualniSimulator() {
    if (auto s = stav.load()) return s;
    std::lock_guard<std::mutex> z(zamekNacitani);
    if (auto s = stav.load()) return s;  // another thread loaded it meanwhile
    // UTF-8 whatever the system, like every path inside.
    const std::optional<std::string> cesta = platform::PromennaProstredi("ZORVA_SIM_CONFIG");
    // An unset and an empty variable both select the built-in configuration. A failed load is
    // stored as well, so the error is printed once and not retried on every call.
    auto s = (cesta && !cesta->empty()) ? ZeSouboru(*cesta)
                                        : Sestav(VychoziKonfiguraceJson(), "built-in configuration", "");
    stav.store(s);
    return s;
}

// Each matching rule counts the call, even one it lets pass. With po = 2 and kolikrat = 1, calls 1
// and 2 pass, call 3 fires and later ones pass again. The first rule to fire ends the search, so
// rules after it do not count that call. A rule that names a card never matches a call made
// without one.
std::optional<uint32_t> Simulator::Porucha(Funkce f, std::optional<int32_t> karta) {
    bool vyjimka = false;
    std::string text;
    std::optional<uint32_t> kod;
    {
        std::lock_guard<std::mutex> z(zamekPoruch);
        for (AktivniPorucha& a : poruchy) {
            const sim::Porucha& p = a.porucha;
            if (p.funkce != f || (p.karta && p.karta != karta)) continue;
            ++a.volani;
            if (a.volani <= p.po || (p.kolikrat && a.vystrelu >= *p.kolikrat)) continue;
            ++a.vystrelu;
            vyjimka = p.vyjimka;
            text = p.text;
            kod = p.kod;
            break;
        }
    }
    // The text was copied under the lock, so the exception is raised with zamekPoruch already
    // released.
    if (vyjimka) throw std::runtime_error(text);
    return kod;
}

// Null for an index out of range, which callers must check; the shared pointer keeps the card
// alive if the simulator is replaced meanwhile.
std::shared_ptr<KartaSim> Simulator::Karta(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= karty.size()) return nullptr;
    return karty[static_cast<size_t>(index)];
}

void ZapocitejNerozpoznany() { ++nerozpoznane; }

// The new simulator is built before the lock is taken, so the old one serves calls until the swap.
// A failed load replaces it too; the returned message is empty on success.
std::string NahrajText(const std::string& json, const std::string& zdroj) { return Nastav(Sestav(json, zdroj, "")); }

std::string NahrajSoubor(const std::string& cesta) { return Nastav(ZeSouboru(cesta)); }

// Only empties the slot: the next AktualniSimulator() reads the environment variable again and
// loads from it. The count of unrecognized accesses is kept.
void Obnov() {
    std::lock_guard<std::mutex> z(zamekNacitani);
    stav.store(nullptr);
}

std::shared_ptr<KartaSim> Karta(int32_t index) { return AktualniSimulator()->Karta(index); }

uint32_t NerozpoznanePristupy() { return nerozpoznane; }

}  // namespace sim
