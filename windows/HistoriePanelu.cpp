#include "windows/HistoriePanelu.h"

#include <cstdio>

bool RozeberPocet(const std::string& text, std::string& predpona, uint32_t& pocet) {
    if (text.size() < 4 || text.back() != ')') return false;
    const size_t z = text.rfind(" (");
    if (z == std::string::npos || z + 3 > text.size() - 1) return false;
    uint64_t n = 0;
    for (size_t i = z + 2; i + 1 < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        n = n * 10 + static_cast<uint64_t>(text[i] - '0');
        if (n > UINT32_MAX) return false;
    }
    predpona = text.substr(0, z);
    pocet = static_cast<uint32_t>(n);
    return true;
}

void HistoriePanelu::Pridej(const platform::DatumCas& kdy, const std::string& text) {
    std::string predpona;
    uint32_t n = 0;
    const bool pocet = RozeberPocet(text, predpona, n);
    if (pocet && posledniPocita_ && predpona == pocitadlo_.Predpona && !zaznamy_.empty()) {
        zaznamy_.back().Text =
            predpona + " (" + std::to_string(pocitadlo_.Prvni) + " … " + std::to_string(n) + ")";
        return;
    }
    // The same text again right after itself (one step announcing what the next one
    // announces too) adds nothing to read.
    if (!pocet && !zaznamy_.empty() && !posledniPocita_ && zaznamy_.back().Text == text) return;
    zaznamy_.push_back({kdy, text});
    if (zaznamy_.size() > kNejvice) zaznamy_.pop_front();
    posledniPocita_ = pocet;
    if (pocet) pocitadlo_ = {predpona, n};
}

std::string HistoriePanelu::Text() const {
    std::string t;
    for (const Zaznam& z : zaznamy_) t += TextCasu(z.Kdy) + "  " + z.Text + "\n";
    return t;
}

std::string TextCasu(const platform::DatumCas& kdy) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", kdy.Hodina % 100, kdy.Minuta % 100, kdy.Sekunda % 100);
    return buf;
}
