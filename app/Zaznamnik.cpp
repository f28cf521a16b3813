/*
 * Runs a card recording as one blocking loop: wait until a slot is due, take a sample, format it
 * and pass it to the write callback. The slot number alone sets the pace, since each due time is
 * computed from it and the start. A card or write failure ends the loop with its reason in Duvod
 * and the counts reached so far. A separate probe times trial samples to find a workable interval
 * and writes no rows.
 */
#include "app/Zaznamnik.h"

#include <algorithm>
#include <vector>

#include "platform/Cas.h"
#include "platform/Ukonceni.h"

namespace {

constexpr uint64_t kKrokCekaniUs = 50'000;  // how often a wait asks whether to end
constexpr int kZkusebnichVzorku = 3;

bool KonecPozadovan(const KonecZaznamuVolajiciho& konec) {
    return platform::UkonceniPozadovano() || (konec && konec());
}

// Waits until the monotonic clock reads `do`; false when an end is asked for first.
bool CekejDo(uint64_t doUs, const KonecZaznamuVolajiciho& konec) {
    for (;;) {
        // Asked before the clock, so a request to end wins even when the sample is already due.
        if (KonecPozadovan(konec)) return false;
        const uint64_t ted = platform::Mikrosekundy();
        if (ted >= doUs) return true;
        platform::SpiMikrosekundy(std::min(doUs - ted, kKrokCekaniUs));
    }
}

}  // namespace

VysledekZaznamu Zaznamenavej(VzorkovaniKarty& vzorkovani, const NastaveniZaznamu& n, const ZapisZaznamu& zapis,
                            const SledovaniZaznamu& sledovani, const KonecZaznamuVolajiciho& konec) {
    VysledekZaznamu v;
    const std::vector<SloupecZaznamu>& sloupce = vzorkovani.Sloupce();
    const std::string hlavicka = HlavickaZaznamu(sloupce, n.Format);
    if (!hlavicka.empty() && !zapis(hlavicka, v.Duvod)) {
        v.Konec = KonecZaznamu::ChybaZapisu;
        return v;
    }
    // An interval of 0 would divide by zero in the skip below.
    const uint64_t interval = std::max<uint64_t>(n.IntervalUs, 1);
    const uint64_t start = platform::Mikrosekundy();
    uint64_t slot = 0;  // the sample due at start + slot x interval
    RadekZaznamu radek;
    for (;;) {
        if (n.PocetRadku && v.Stav.Radku >= *n.PocetRadku) break;
        uint64_t splatny = slot * interval;
        if (n.DelkaUs && splatny >= *n.DelkaUs) break;
        if (!CekejDo(start + splatny, konec)) {
            v.Konec = KonecZaznamu::Pozadavek;
            return v;
        }
        uint64_t ted = platform::Mikrosekundy() - start;
        // With a 100 ms interval, slot 3 is due at 300 ms; at 520 ms, 220 / 100 gives 2 missed, so
        // slot 5 (due at 500) is sampled at once.
        if (ted >= splatny + interval) {
            const uint64_t zmeskane = (ted - splatny) / interval;
            v.Stav.Vynechano += zmeskane;
            slot += zmeskane;
            splatny = slot * interval;
            // The skip may have moved the due time past the duration; the missed intervals stay
            // counted.
            if (n.DelkaUs && splatny >= *n.DelkaUs) break;
        }
        const platform::ZnackaCasu znacka = platform::SkutecnaZnackaCasu();
        ted = platform::Mikrosekundy() - start;
        if (!vzorkovani.Vzorek(radek.Hodnoty, v.Duvod)) {
            v.Konec = KonecZaznamu::ChybaKarty;
            return v;
        }
        if (sledovani.Vzorek) sledovani.Vzorek(splatny, ted, platform::Mikrosekundy() - start);
        radek.Cas = platform::TextIso8601(znacka);
        radek.Sekundy = static_cast<double>(ted) / 1e6;
        if (!zapis(TextRadku(sloupce, radek, n.Format), v.Duvod)) {
            v.Konec = KonecZaznamu::ChybaZapisu;
            return v;
        }
        ++v.Stav.Radku;
        v.Stav.UplynuloUs = ted;
        ++slot;
        if (sledovani.Prubeh) sledovani.Prubeh(v.Stav);
        // A request made during the last row therefore gives Pozadavek, not Hotovo.
        if (KonecPozadovan(konec)) {
            v.Konec = KonecZaznamu::Pozadavek;
            return v;
        }
    }
    return v;
}

std::optional<uint64_t> NejkratsiIntervalUs(VzorkovaniKarty& vzorkovani, std::string& duvod) {
    uint64_t nejdelsi = 0;
    std::vector<double> hodnoty;
    for (int i = 0; i < kZkusebnichVzorku; ++i) {
        const uint64_t zacatek = platform::Mikrosekundy();
        if (!vzorkovani.Vzorek(hodnoty, duvod)) return std::nullopt;
        nejdelsi = std::max(nejdelsi, platform::Mikrosekundy() - zacatek);
    }
    // 2300 us becomes 3000; even 0 gives 1000.
    return std::max<uint64_t>((nejdelsi + 999) / 1000, 1) * 1000;
}
