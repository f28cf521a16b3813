/*
 * Keeps a bounded list of timed status texts, folding a running count into a single entry that is
 * rewritten at each step.
 */
#include "windows/HistoriePanelu.h"

#include <cstdio>

void HistoriePanelu::Pridej(const platform::DatumCas& kdy, const std::string& text) {
    // The same text again right after itself (one step announcing what the next one
    // announces too) adds nothing to read.
    if (!zaznamy_.empty() && !posledniPocita_ && zaznamy_.back().Text == text) return;
    Vloz(kdy, text);
    posledniPocita_ = false;
}

void HistoriePanelu::PridejPocet(const platform::DatumCas& kdy, const platform::PocetBloku& pocet) {
    const uint32_t n = pocet.Zbyva();
    // Steps 1536, 1535 and 1534 of one phase leave one entry ending "(1536 … 1534)", still with
    // the first step's time. A plain text in between clears posledniPocita_, so the next step
    // starts a new entry.
    if (posledniPocita_ && pocet.Faze == pocitadlo_.Predpona && !zaznamy_.empty()) {
        zaznamy_.back().Text =
            pocet.Faze + " (" + std::to_string(pocitadlo_.Prvni) + " … " + std::to_string(n) + ")";
        return;
    }
    Vloz(kdy, pocet.Text());
    posledniPocita_ = true;
    pocitadlo_ = {pocet.Faze, n};
}

void HistoriePanelu::Vloz(const platform::DatumCas& kdy, const std::string& text) {
    zaznamy_.push_back({kdy, text});
    if (zaznamy_.size() > kNejvice) zaznamy_.pop_front();
}

std::string HistoriePanelu::Text() const {
    std::string t;
    for (const Zaznam& z : zaznamy_) t += TextCasu(z.Kdy) + "  " + z.Text + "\n";
    return t;
}

std::string TextCasu(const platform::DatumCas& kdy) {
    char buf[16];
    // The remainders keep each field to two digits, so the text fits the buffer.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", kdy.Hodina % 100, kdy.Minuta % 100, kdy.Sekunda % 100);
    return buf;
}
