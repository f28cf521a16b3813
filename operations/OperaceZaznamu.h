// A recording's sampling as operations: the family's sampling of an opened card set
// up, one sample (one row's values in the recording's columns, as the family's test
// tabs read them), and its end. `trivalo log` paces these samples (app/Zaznamnik); a
// card window records the row its own refresh has just read, made by the same
// family function (drivers/VzorkovaniKarty: RadekZaznamu) the sampling uses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "access/U_KxType.h"
#include "drivers/VzorkovaniKarty.h"
#include "drivers/ZaznamKarty.h"

enum class VysledekVzorku {
    Precten,          // one value per column
    KartaNeodpovida,  // the card stopped answering (or its acquisition never ended)
};

struct VzorekZaznamu {
    VysledekVzorku Stav = VysledekVzorku::KartaNeodpovida;
    std::vector<double> Hodnoty;  // one per column; kNeprecteno where nothing was read
    std::string Zprava;           // KartaNeodpovida: "Karta přestala odpovídat: ..."
};

// The recording of one opened card: its columns, its samples, its end.
class SezeniZaznamu {
public:
    // The family's sampling, started (its input scan and counters with the tabs'
    // defaults, as far as the family has them). Nothing, with "Karta nemá záznam
    // měření", for a card whose family has no recording.
    static std::unique_ptr<SezeniZaznamu> Zacni(const TKarta& karta, std::string& zprava);
    ~SezeniZaznamu();  // ends the sampling when Skonci has not
    SezeniZaznamu(const SezeniZaznamu&) = delete;
    SezeniZaznamu& operator=(const SezeniZaznamu&) = delete;

    const std::vector<SloupecZaznamu>& Sloupce() const;
    // One sample now.
    VzorekZaznamu Vzorek();
    // Stops what Zacni started (the scan, the counters); once.
    void Skonci();
    // The family's sampling itself, for the pacing loop.
    VzorkovaniKarty& Vzorkovani() { return *vzorkovani_; }

private:
    explicit SezeniZaznamu(std::unique_ptr<VzorkovaniKarty> vzorkovani) : vzorkovani_(std::move(vzorkovani)) {}
    std::unique_ptr<VzorkovaniKarty> vzorkovani_;
    bool skonceno_ = false;
};

inline constexpr const char* kNemaZaznam = "Karta nemá záznam měření";
