#include "app/Pruchod.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "history/Historie.h"
#include "operations/OperaceIdentifikace.h"

bool ProvedPruchod(TPrehled& prehled, const Panel0& panel0, const ZpravaKarty& karta) {
    prehled = TPrehled{};
    std::string zprava;

    if (!NactiKnihovnu(prehled.InfoKnihovny, zprava)) {
        panel0(zprava);
        return false;
    }
    historie::NastavVerzeKnihovny(TextVerze(prehled.InfoKnihovny.VerzeDriver));
    if (prehled.InfoKnihovny.PocetKaret == 0) {
        panel0("Nenalezena karta s řadičem OX952");
        return false;
    }
    if (prehled.InfoKnihovny.PocetKaret > kPocetSlotu) prehled.InfoKnihovny.PocetKaret = kPocetSlotu;

    // One work record for every card, emptied once. A card whose PCI data cannot be
    // read completely is skipped after its message: what the record still holds
    // belongs to the card before it, and listing that would show a phantom card and
    // let the wrong family's window write to it.
    TKarta prac;
    int k = 0;
    for (uint32_t j = 0; j < prehled.InfoKnihovny.PocetKaret; ++j) {
        const int32_t index = static_cast<int32_t>(j);
        // The card's own sink first: a front end that names the card in panel 0 knows
        // whose the text is when it gets there.
        const auto hlas = [&](const std::string& text, int slot) {
            if (karta) karta(index, slot, text);
            panel0(text);
        };
        if (!NactiUdajeKarty(index, prehled.InfoKnihovny.Knihovna, prac, zprava)) {
            hlas(zprava, -1);
            continue;
        }
        if (!JeKonfigurovatelna(prac.KodModelu)) {
            prehled.Nekonfigurovatelne.push_back({index, prac.KodModelu, prac.Bus, prac.Slot});
            continue;
        }

        TKarta& slot = prehled.KonfigKarty[static_cast<size_t>(k)];
        slot = prac;
        slot.Index = index;
        slot.Pouzita = 1;
        ++prehled.PocetKonfig;

        // A card that failed to open has no mapped windows to identify it through:
        // its open failure is what the walk reports for it, then it goes on.
        std::string& neidentifikovana = prehled.Neidentifikovana[static_cast<size_t>(k)];
        if (OtevriKartu(slot, zprava)) {
            const ZjisteniKarty z = ZjistiKartu(slot);
            if (z.Stav != VysledekZjisteni::Zjistena && z.Stav != VysledekZjisteni::InfoSelhalo)
                neidentifikovana = z.Zprava;
            for (const std::string& t : z.Zpravy) hlas(t, k);
        } else {
            neidentifikovana = zprava;
            hlas(zprava, k);
        }
        if (!ZavriKartu(slot, zprava)) hlas(zprava, k);
        historie::Videna(slot);
        ++k;
    }
    panel0("Ok");
    return true;
}

std::string NazevKartyPruchodu(const TPrehled& prehled, int32_t index, int slot) {
    if (slot < 0 || slot >= kPocetSlotu) return "index ovladače " + std::to_string(index);
    return prehled.KonfigKarty[static_cast<size_t>(slot)].Model + " (index " + std::to_string(slot) + ")";
}

std::string TextVerze(uint32_t setiny) {
    // Fixed notation with two decimals and six significant digits; a value with more
    // integer digits than six is shown in scientific notation.
    const double hodnota = setiny / 100.0;
    char buf[64];
    if (hodnota >= 1e6) {
        std::snprintf(buf, sizeof buf, "%.5E", hodnota);
    } else {
        const int celych = hodnota >= 1.0 ? static_cast<int>(std::floor(std::log10(hodnota))) + 1 : 1;
        const int desetin = std::min(2, std::max(0, 6 - celych));
        const double mez = std::pow(10.0, desetin);
        const double zaokrouhleno = std::round(hodnota * mez) / mez;
        auto [konec, ec] = std::to_chars(buf, buf + sizeof buf, zaokrouhleno, std::chars_format::fixed, 2);
        (void)ec;
        *konec = '\0';
    }
    std::string text = buf;
    for (char& c : text) {
        if (c == ',') c = '.';
    }
    return text;
}

std::array<std::array<std::string, 2>, 4> TextySouhrnu(const TPrehled& p, bool vyplnit) {
    std::array<std::array<std::string, 2>, 4> t = {{
        {"Celkový počet karet ZORVA s řadičem OXuPCI952", "0"},
        {"Počet konfigurovatelných karet", "0"},
        {"Verze knihovny - interface", "0"},
        {"Verze knihovny - driver", "0"},
    }};
    if (vyplnit) {
        t[0][1] = std::to_string(p.InfoKnihovny.PocetKaret);
        t[1][1] = std::to_string(p.PocetKonfig);
        t[2][1] = TextVerze(p.InfoKnihovny.VerzeInterface);
        t[3][1] = TextVerze(p.InfoKnihovny.VerzeDriver);
    }
    return t;
}

std::array<std::string, 6> ZahlaviKaret() {
    return {"    Index", "Typové označení", "PCI DID", "PCI BUS", "PCI SLOT", "Card ID"};
}

std::string TextSlotu(int slot) { return "       " + std::to_string(slot); }

bool RadekVyplnen(const TKarta& karta) { return karta.Pouzita != 0 && !karta.Model.empty(); }

std::string TextNekonfigurovatelneKarty(const NekonfigurovatelnaKarta& k) {
    return "index ovladače " + std::to_string(k.Index) + ": PCI DID " + TextPciDid(k.KodModelu) + ", PCI BUS " +
           std::to_string(k.Bus) + ", PCI SLOT " + std::to_string(k.Slot);
}

std::array<std::string, 6> RadekKarty(int slot, const TKarta& karta) {
    return {TextSlotu(slot),          karta.Model,
            TextPciDid(karta.KodModelu), std::to_string(karta.Bus),
            std::to_string(karta.Slot), std::to_string(karta.CardID)};
}
