// "Let the window process its pending messages" for code below the windows, and the
// sink through which they report progress and results as status texts.
//
// Lower layers call ZpracujZpravy() where the user interface may breathe
// (between firmware blocks, while an acquisition is awaited, while a thread stops).
// The GUI installs Qt's event processing; headless commands leave it empty or install
// a progress redraw.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace platform {

using PumpaZprav = std::function<void()>;

// Installs the hook; an empty function makes ZpracujZpravy do nothing.
void NastavPumpu(PumpaZprav pumpa);

// Runs the installed hook once. Call only from the user-interface thread.
void ZpracujZpravy();

// Waits `ms` (on GetTickCount's clock, by Sleep) and lets the window process its messages
// at least every kKrokCekaniMs meanwhile, so that a wait of a second does not freeze it.
inline constexpr uint32_t kKrokCekaniMs = 20;
void CekejAZpracujZpravy(uint32_t ms);

// Receives each text an operation puts into status bar panel 0, in order: the window's
// status bar, a headless command's progress line, or nothing (an empty function).
using Panel0 = std::function<void(const std::string&)>;

// Puts `text` into panel 0 when there is one to put it in.
inline void Ukaz(const Panel0& panel0, const std::string& text) {
    if (panel0) panel0(text);
}

// One step of a running count of blocks: the phase (its text before the count, e.g.
// "Probíhá zápis firmware"), the blocks done and the blocks in all. Panel 0 shows it as
// the phase and the blocks still to go: "Probíhá zápis firmware (1536)", "(1535)", ...
struct PocetBloku {
    std::string Faze;
    uint32_t Hotovo = 0;
    uint32_t Celkem = 0;

    uint32_t Zbyva() const { return Celkem - Hotovo; }
    // The count as panel 0 shows it.
    std::string Text() const { return Faze + " (" + std::to_string(Zbyva()) + ")"; }
};

// Receives each step of a running count, as numbers.
using PrubehPoctu = std::function<void(const PocetBloku&)>;

// Where an operation reports: its texts (panel 0) and, beside them, its running counts
// as numbers. A count goes to `Pocty` when there is one, otherwise its text goes to
// `Texty`; so a front end that reads the numbers gets each count once, as numbers, and
// one with the text sink only sees the texts it always saw.
struct Hlaseni {
    Hlaseni() = default;
    // A text sink alone (a Panel0, or anything a Panel0 is made from).
    template <class F>
        requires std::is_constructible_v<Panel0, F&&>
    Hlaseni(F&& texty) : Texty(std::forward<F>(texty)) {}
    Hlaseni(Panel0 texty, PrubehPoctu pocty) : Texty(std::move(texty)), Pocty(std::move(pocty)) {}

    Panel0 Texty;
    PrubehPoctu Pocty;
};

inline void Ukaz(const Hlaseni& hlaseni, const std::string& text) { Ukaz(hlaseni.Texty, text); }

inline void UkazPocet(const Hlaseni& hlaseni, const PocetBloku& pocet) {
    if (hlaseni.Pocty) {
        hlaseni.Pocty(pocet);
    } else {
        Ukaz(hlaseni.Texty, pocet.Text());
    }
}

}  // namespace platform
