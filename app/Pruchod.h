// The start-up walk over the cards and the texts of the overview, without widgets:
// the overview window and the headless `trivalo list` command share it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "access/U_Kx.h"
#include "platform/Pumpa.h"

inline constexpr int kPocetSlotu = 8;

// A card the walk counts but does not list, because the program cannot configure its
// model: its driver index, model code and PCI location.
struct NekonfigurovatelnaKarta {
    int32_t Index = 0;
    uint32_t KodModelu = 0;
    uint32_t Bus = 0;
    uint32_t Slot = 0;
};

// Global state of the overview for the whole run.
struct TPrehled {
    TInfoKnihovny InfoKnihovny;
    int32_t PocetKonfig = 0;
    std::array<TKarta, kPocetSlotu> KonfigKarty;
    // The cards the walk passed over as not configurable, in the order found.
    std::vector<NekonfigurovatelnaKarta> Nekonfigurovatelne;
    // Why the walk could not identify the card of a slot (the message of its open or of
    // its identification); empty for a card it identified. Such a row holds only what
    // the PCI data gave.
    std::array<std::string, kPocetSlotu> Neidentifikovana;
};

// A card named in the walk's messages: "MFX-5380KN (index 0)" by its slot and type, or
// "index ovladače 2" for a card that got no slot.
std::string NazevKartyPruchodu(const TPrehled& prehled, int32_t index, int slot);

// Receives each text the walk puts into status bar panel 0, in order.
using platform::Panel0;

// Receives each text that one card's steps put into panel 0, with the card's driver
// index and its slot (-1 for a card that got no slot), in addition to panel 0.
using ZpravaKarty = std::function<void(int32_t index, int slot, const std::string&)>;

// Empties the state, loads the library and walks at most 8 cards: each configurable
// one is copied into the next slot, opened, identified, read and closed, every step
// judged on its own. A card whose PCI data cannot be read gets no slot. Returns true
// when the walk ran to its end, in which case the overview is filled and panel 0 gets
// "Ok" as the last text; false when it stopped early (library or its start-up
// functions failing, no card).
bool ProvedPruchod(TPrehled& prehled, const Panel0& panel0, const ZpravaKarty& karta = {});

// A version in hundredths as the overview shows it: 250 -> "2.50", 1005 -> "10.05",
// with a point whatever the locale.
std::string TextVerze(uint32_t setiny);

// The summary grid: four rows of (label, value). Values stay "0" unless the walk
// reached the overview fill.
std::array<std::array<std::string, 2>, 4> TextySouhrnu(const TPrehled& prehled, bool vyplnit);

// Texts of the card list: the header row, the slot number of column 0, whether a
// slot's row is filled, and the six cells of a filled row.
std::array<std::string, 6> ZahlaviKaret();
std::string TextSlotu(int slot);
bool RadekVyplnen(const TKarta& karta);
std::array<std::string, 6> RadekKarty(int slot, const TKarta& karta);

// A card passed over as the overviews name it:
// "index ovladače 0: PCI DID 0200 / 0201, PCI BUS 1, PCI SLOT 1".
inline constexpr const char* kNadpisNekonfigurovatelnych = "Nekonfigurovatelné karty (nejsou v seznamu)";
std::string TextNekonfigurovatelneKarty(const NekonfigurovatelnaKarta& karta);
