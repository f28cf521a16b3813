// The texts a window has put into status bar panel 0, with the time each appeared: the
// last 100, so that a result the next text replaced (a tab change's "Ok", the next
// block of a firmware write) can still be read and copied. A running count, given as
// its numbers ("Probíhá zápis firmware (1536)", "(1535)", ... as shown), is one entry
// that shows its first and last value, so that one firmware job does not push every
// other text out; a text repeated right after itself is one entry, at the time it first
// appeared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/Cas.h"
#include "platform/Pumpa.h"

class HistoriePanelu {
public:
    static constexpr size_t kNejvice = 100;

    struct Zaznam {
        platform::DatumCas Kdy;  // when the text (or the count's first value) appeared
        std::string Text;        // as shown; a count as "text (first … last)"
    };

    // A text as panel 0 showed it.
    void Pridej(const platform::DatumCas& kdy, const std::string& text);
    // A step of a running count: the entry of the count running before it, when it is
    // the same phase's, shows this step as its last value.
    void PridejPocet(const platform::DatumCas& kdy, const platform::PocetBloku& pocet);
    const std::deque<Zaznam>& Zaznamy() const { return zaznamy_; }
    // Every entry on its own line, oldest first: "HH:MM:SS  text".
    std::string Text() const;

private:
    void Vloz(const platform::DatumCas& kdy, const std::string& text);

    struct Pocitadlo {
        std::string Predpona;
        uint32_t Prvni = 0;
    };
    std::deque<Zaznam> zaznamy_;
    bool posledniPocita_ = false;  // the last entry is a running count
    Pocitadlo pocitadlo_;
};

// A time of day as the history shows it: "14:07:09".
std::string TextCasu(const platform::DatumCas& kdy);
