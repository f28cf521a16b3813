// A recording paced by the monotonic clock: samples are due at the start plus whole
// multiples of the interval, so a late sample does not push the ones after it. A
// sample begins as soon as it is due; an interval that has passed whole before its
// sample could begin (the card or the machine was busy) is missed: counted, given no
// row, and the next sample is the next one due. Every row is written as soon as it is
// read. The recording ends after its duration or number of rows, when an end is asked
// for (platform/Ukonceni.h, asked between samples and every 50 ms of a wait), when the
// card stops answering, or when a row cannot be written.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "drivers/VzorkovaniKarty.h"
#include "drivers/ZaznamKarty.h"

struct NastaveniZaznamu {
    uint64_t IntervalUs = 100'000;
    std::optional<uint64_t> DelkaUs;     // no sample is due at or after this time
    std::optional<uint64_t> PocetRadku;  // rows to write
    FormatZaznamu Format = FormatZaznamu::Csv;
};

struct StavZaznamu {
    uint64_t Radku = 0;       // rows written
    uint64_t Vynechano = 0;   // intervals missed
    uint64_t UplynuloUs = 0;  // since the start, at the last row
};

enum class KonecZaznamu {
    Hotovo,       // the duration or the number of rows was reached
    Pozadavek,    // an end was asked for
    ChybaKarty,   // the card stopped answering
    ChybaZapisu,  // a row (or the header) could not be written
};

struct VysledekZaznamu {
    KonecZaznamu Konec = KonecZaznamu::Hotovo;
    StavZaznamu Stav;
    std::string Duvod;  // ChybaKarty, ChybaZapisu: what happened
};

// Writes a piece of the recording (the header, a row) where it goes and hands it to
// the system at once; false with the system's reason.
using ZapisZaznamu = std::function<bool(const std::string& text, std::string& duvod)>;

struct SledovaniZaznamu {
    // After every row written.
    std::function<void(const StavZaznamu&)> Prubeh;
    // Every sample's due time and when its reading began and ended, in microseconds
    // of the monotonic clock since the start (the benchmark's figures).
    std::function<void(uint64_t splatnyUs, uint64_t zacatekUs, uint64_t konecUs)> Vzorek;
};

// An end asked for by the caller (a script's recording closed), asked where an end from
// outside is; empty: none.
using KonecZaznamuVolajiciho = std::function<bool()>;

// Writes the header, then samples until the recording ends. `vzorkovani` has been
// started (Zacni); stopping it is the caller's.
VysledekZaznamu Zaznamenavej(VzorkovaniKarty& vzorkovani, const NastaveniZaznamu& nastaveni,
                            const ZapisZaznamu& zapis, const SledovaniZaznamu& sledovani = {},
                            const KonecZaznamuVolajiciho& konec = {});

// The shortest interval the card allows: what the longest of a few trial samples took,
// rounded up to whole milliseconds. Nothing, with the reason, when the card does not
// answer.
std::optional<uint64_t> NejkratsiIntervalUs(VzorkovaniKarty& vzorkovani, std::string& duvod);
