/*
 * Finds the recording description of a card's family, starts its sampling and hands back a session
 * that owns it. Samples are then drawn through the session until it is ended.
 */
#include "operations/OperaceZaznamu.h"

#include "drivers/Rodiny.h"

std::unique_ptr<SezeniZaznamu> SezeniZaznamu::Zacni(const TKarta& karta, std::string& zprava) {
    const PopisRodiny* rodina = RodinaKarty(karta.KodModelu);
    const PopisZaznamu* popis = rodina != nullptr ? rodina->Zaznam : nullptr;
    if (popis == nullptr) {
        zprava = kNemaZaznam;
        return nullptr;
    }
    std::unique_ptr<SezeniZaznamu> s(new SezeniZaznamu(popis->Vzorkovani(karta)));
    s->vzorkovani_->Zacni();
    return s;
}

SezeniZaznamu::~SezeniZaznamu() { Skonci(); }

const std::vector<SloupecZaznamu>& SezeniZaznamu::Sloupce() const { return vzorkovani_->Sloupce(); }

VzorekZaznamu SezeniZaznamu::Vzorek() {
    VzorekZaznamu v;
    if (vzorkovani_->Vzorek(v.Hodnoty, v.Zprava)) {
        v.Stav = VysledekVzorku::Precten;
        v.Zprava.clear();
    }
    return v;
}

void SezeniZaznamu::Skonci() {
    // The flag lets an explicit Skonci be followed by the destructor without stopping the sampling
    // twice.
    if (skonceno_) return;
    skonceno_ = true;
    vzorkovani_->Skonci();
}
