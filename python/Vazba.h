// What the parts of the Python module share: its one exception type, the bridge from
// an operation's progress to a Python callback (with Ctrl+C checked at every step),
// and the card record a script holds open.
#pragma once

#include <pybind11/pybind11.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "access/U_KxType.h"
#include "operations/OperaceTestu.h"
#include "operations/SezeniKarty.h"
#include "platform/Pumpa.h"

namespace py = pybind11;

// A failure that reaches the script as trivalo.Error: the message text (the card's or
// the program's own, as panel 0 or a command shows it) and the outcome, a short
// English name a script can switch on ("unsupported", "open_failed", "backup_failed").
struct ChybaModulu {
    std::string Zprava;
    std::string Vysledek;
};

[[noreturn]] void Vyhod(std::string zprava, std::string vysledek);

// Registers trivalo.Error and the translation of ChybaModulu into it.
void RegistrujChybu(py::module_& m);

// An operation's report sink for a script: every running count goes to `progress`
// (phase, done, total) under the GIL, and after it Python's pending signals are
// handled, so that Ctrl+C (KeyboardInterrupt) or an exception of the callback ends the
// operation between two blocks: it leaves as a C++ exception through the operation,
// whose files clean up as they unwind. The texts are kept for the result.
class PrubehPython {
public:
    PrubehPython(py::object progress, std::string faze) : progress_(std::move(progress)), faze_(std::move(faze)) {}

    // The phase name the callback gets from now on ("backup", "write", "restore").
    void Faze(std::string faze) { faze_ = std::move(faze); }
    // To hand to the operation; call with the GIL released.
    platform::Hlaseni Hlaseni();
    const std::vector<std::string>& Texty() const { return texty_; }

private:
    py::object progress_;
    std::string faze_;
    std::vector<std::string> texty_;
};

// Handles Python's pending signals under the GIL (taken here); a KeyboardInterrupt or
// any exception a handler raises goes on as py::error_already_set. For code that runs
// with the GIL released.
void ZpracujSignaly();

// The overview's data of a card, as a script reads it.
struct PopisKarty {
    int Radek = 0;          // the overview's row: what trivalo.open takes
    int32_t Index = 0;      // the driver's card index
    std::string Model;
    uint32_t KodModelu = 0;
    std::string PciDid;
    uint32_t Bus = 0;
    uint32_t Slot = 0;
    int CardId = 0;
    std::string TypoveOznaceni;
    std::string VyrobniCislo;
    std::string FirmwareMCU;
    std::string FirmwareFPGA;
    std::string StavFPGA;
    std::vector<std::string> Zpravy;  // the walk's messages for this card
};
PopisKarty PopisZKarty(int radek, const TKarta& karta);

// A card opened by trivalo.open: its session (connection and lock) and a lock of its
// own, so that two Python threads, or a recording and the script's loop, take turns.
class KartaPython {
public:
    // Finds the card in row `radek` by the start-up walk and opens it; trivalo.Error
    // otherwise. Call with the GIL released.
    explicit KartaPython(int radek);
    ~KartaPython();

    int Radek() const { return radek_; }
    TKarta& Karta() { return karta_; }
    const TKarta& Karta() const { return karta_; }
    std::recursive_mutex& Zamek() { return zamek_; }
    bool Otevrena() const { return sezeni_ != nullptr; }
    // trivalo.Error when the card was closed.
    void OverOtevrena() const;
    // Closes the session (a recording that runs on the card ends first); trivalo.Error
    // with the reason when closing fails. Takes the card's lock; call without it.
    void Zavri();
    // What ends the card's recording (`zaznam`) before the card closes; one recording
    // at a time (trivalo.Error "busy" for a second one).
    void NastavKonecZaznamu(const void* zaznam, std::function<void()> konec);
    // The recording has ended: another may start.
    void UvolniZaznam(const void* zaznam);

    // What the script's calls of the test tabs keep between them, as a card window
    // does: the ports' state after their opening read (the first ports_* call makes
    // it) and the counters' settings that counters_start applies.
    std::optional<StavPortu> Porty;
    std::vector<NastaveniCitaceTestu> NastaveniCitacu;

private:
    int radek_;
    TKarta karta_;
    std::unique_ptr<SezeniKarty> sezeni_;
    std::recursive_mutex zamek_;
    const void* zaznam_ = nullptr;
    std::function<void()> konecZaznamu_;
};

// Runs `f` (an operation on the card) with the GIL released and the card's lock held,
// so other Python threads run meanwhile and no second call reaches the card.
template <typename F>
auto NaKarteBezGil(KartaPython& k, F&& f) {
    pybind11::gil_scoped_release bezGil;
    std::lock_guard zamek(k.Zamek());
    return f();
}

void RegistrujKartu(py::module_& m);
void RegistrujTesty(py::module_& m);
void RegistrujZaznam(py::module_& m);
