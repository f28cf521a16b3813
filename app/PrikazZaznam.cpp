#include "app/PrikazZaznam.h"

#include "app/KodyUkonceni.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>

#include "app/KartaPrikazu.h"
#include "app/PrikazovaRadka.h"
#include "app/Zaznamnik.h"
#include "operations/OperaceZaznamu.h"
#include "platform/Cas.h"
#include "platform/NovySoubor.h"
#include "platform/Program.h"
#include "platform/Soubory.h"
#include "platform/Ukonceni.h"
#include "cisla/Vstupy.h"

namespace {

constexpr unsigned kNejdelsiIntervalMs = 3'600'000;
constexpr double kNejdelsiDelkaS = 1e9;

// The progress line on a terminal: rows, time since the start, missed intervals,
// rewritten in place at most four times a second.
class PrubehZaznamu {
public:
    explicit PrubehZaznamu(std::ostream& err)
        : err_(err), terminal_(&err == &std::cerr && platform::ChybovyVystupJeTerminal()) {}

    void Ukaz(const StavZaznamu& s) {
        if (!terminal_) return;
        const uint64_t ted = platform::Mikrosekundy();
        if (naRadku_ && ted - posledni_ < 250'000) return;
        posledni_ = ted;
        naRadku_ = true;
        err_ << "\rZáznam: řádků " << s.Radku << ", " << TextDesetinny(static_cast<double>(s.UplynuloUs) / 1e6, 1)
             << " s, vynechané intervaly: " << s.Vynechano << "\x1b[K" << std::flush;
    }
    void Ukonci() {
        if (naRadku_) err_ << '\n';
        naRadku_ = false;
    }

private:
    std::ostream& err_;
    const bool terminal_;
    bool naRadku_ = false;
    uint64_t posledni_ = 0;
};

std::string Shrnuti(const StavZaznamu& s) {
    return "Zaznamenáno řádků: " + std::to_string(s.Radku) + ", vynechané intervaly: " + std::to_string(s.Vynechano);
}

struct VolbyZaznamu {
    int index = 0;
    std::optional<unsigned> intervalMs;
    NastaveniZaznamu nastaveni;
    std::string soubor;  // empty: stdout
};

// The options read and checked; false with the reason on `err` (exit status 2).
bool CtiVolby(const VolbyPrikazu& v, VolbyZaznamu& z, std::ostream& err) {
    if (!CtiIndex(v.argumenty[0], z.index, err)) return false;
    if (v.Ma("interval")) {
        const auto ms = CisloZRadky(v.Hodnota("interval"), kNejdelsiIntervalMs);
        if (!ms) {
            err << "--interval: interval v milisekundách, 0 až " << kNejdelsiIntervalMs << ", ne '"
                << v.Hodnota("interval") << "'\n";
            return false;
        }
        z.intervalMs = *ms;
    }
    if (v.Ma("duration") && v.Ma("samples")) {
        err << "trivalo: příkaz 'log' bere buď --duration, nebo --samples\n";
        return false;
    }
    if (v.Ma("duration")) {
        double s = 0;
        if (!CtiDesetinneCislo(v.Hodnota("duration"), s) || !(s > 0) || s > kNejdelsiDelkaS) {
            err << "--duration: délka záznamu v sekundách, větší než 0, ne '" << v.Hodnota("duration") << "'\n";
            return false;
        }
        z.nastaveni.DelkaUs = static_cast<uint64_t>(std::llround(s * 1e6));
    }
    if (v.Ma("samples")) {
        const auto n = CisloZRadky(v.Hodnota("samples"), UINT_MAX);
        if (!n || *n == 0) {
            err << "--samples: počet řádků, 1 až " << UINT_MAX << ", ne '" << v.Hodnota("samples") << "'\n";
            return false;
        }
        z.nastaveni.PocetRadku = *n;
    }
    const std::string format = v.Ma("format") ? v.Hodnota("format") : "csv";
    if (format == "csv") {
        z.nastaveni.Format = v.Ma("excel") ? FormatZaznamu::CsvExcel : FormatZaznamu::Csv;
    } else if (format == "jsonl") {
        if (v.Ma("excel")) {
            err << "trivalo: volba --excel patří k formátu csv\n";
            return false;
        }
        z.nastaveni.Format = FormatZaznamu::Jsonl;
    } else {
        err << "--format: csv nebo jsonl, ne '" << format << "'\n";
        return false;
    }
    if (v.Ma("out")) {
        z.soubor = v.Hodnota("out");
        if (z.soubor.empty()) {
            err << "trivalo: volba --out potřebuje jméno souboru\n";
            return false;
        }
    }
    return true;
}

// The recording on the opened card.
int ZaznamNaKarte(const TKarta& karta, VolbyZaznamu& z, std::ostream& out, std::ostream& err) {
    // From before the card is set up: an end asked for from here on still ends the
    // recording its own way.
    platform::ZachytUkonceni zachyt;
    std::string duvod;
    const std::string jmeno = platform::NativniCesta(z.soubor);
    if (!z.soubor.empty()) {
        // Any entry of the name, a dangling link too: an earlier recording there may be
        // the only one there is. Checked before the card is set up, so a name that is
        // taken changes nothing; the file itself is made with the first row.
        std::error_code chyba;
        if (std::filesystem::exists(std::filesystem::symlink_status(platform::CestaZUtf8(z.soubor), chyba))) {
            err << "Soubor záznamu " << jmeno << " už existuje; záznam nikdy nepřepisuje soubor\n";
            return kSelhani;
        }
    }
    if (z.soubor.empty() && &out == &std::cout) platform::StandardniVystupBinarne();

    const std::unique_ptr<SezeniZaznamu> sezeni = SezeniZaznamu::Zacni(karta, duvod);
    if (sezeni == nullptr) return kSelhani;  // only recordable cards were let through
    VzorkovaniKarty* const vzorkovani = &sezeni->Vzorkovani();
    const auto nejkratsi = NejkratsiIntervalUs(*vzorkovani, duvod);
    if (!nejkratsi) {
        sezeni->Skonci();
        err << duvod << '\n';
        return kSelhani;
    }
    const uint64_t chtenyUs = uint64_t{z.intervalMs.value_or(100)} * 1000;
    z.nastaveni.IntervalUs = std::max(chtenyUs, *nejkratsi);
    if (chtenyUs < *nejkratsi) {
        err << "Nejkratší interval záznamu na této kartě je " << *nejkratsi / 1000
            << " ms (tolik trvá jedno měření); zaznamenává se po " << *nejkratsi / 1000 << " ms\n";
    }

    // The file: made (never over any entry, never through a link) when the first row
    // is ready, the header held back until then, so that a recording that takes no
    // row (a card that fails at its first sample, an end asked for at once) leaves no
    // file behind to refuse the next try.
    platform::NovySoubor soubor;
    bool vytvoren = false;
    const std::string hlavicka = HlavickaZaznamu(vzorkovani->Sloupce(), z.nastaveni.Format);
    std::string odlozeno;       // the header, until the file is made
    uint64_t zapsano = 0;       // bytes of the header and whole rows in the file
    bool vystupZavren = false;  // the reader of stdout went away
    const ZapisZaznamu zapis = [&](const std::string& text, std::string& d) {
        if (!z.soubor.empty()) {
            if (!vytvoren) {
                if (!hlavicka.empty() && odlozeno.empty() && text == hlavicka) {
                    odlozeno = text;
                    return true;
                }
                if (!soubor.Vytvor(z.soubor, d, true)) {
                    d = "Soubor záznamu " + jmeno + " nelze vytvořit: " + d;
                    return false;
                }
                vytvoren = true;
            }
            const std::string kus = odlozeno + text;
            odlozeno.clear();
            if (soubor.Zapis(kus.data(), kus.size(), d)) {
                zapsano += kus.size();
                return true;
            }
            d = "Chyba zápisu záznamu do souboru " + jmeno + ": " + d;
            // The part of the row that got in goes: the file ends with its last whole
            // row, and a file that got none goes too.
            std::string z2;
            if (zapsano == 0) {
                soubor.Zahod();
                vytvoren = false;
            } else if (!soubor.Zkrat(zapsano, z2)) {
                d += "; poslední řádek může být neúplný (" + z2 + ")";
            }
            return false;
        }
        errno = 0;
        out << text;
        out.flush();
        if (out) return true;
        const int e = errno;
        vystupZavren = e == EPIPE;
        d = std::string("Chyba zápisu záznamu na standardní výstup") + (e != 0 ? ": " : "") +
            (e != 0 ? std::strerror(e) : "");
        return false;
    };
    PrubehZaznamu prubeh(err);
    const VysledekZaznamu v = Zaznamenavej(*vzorkovani, z.nastaveni, zapis,
                                           {[&](const StavZaznamu& s) { prubeh.Ukaz(s); }, nullptr});
    sezeni->Skonci();
    prubeh.Ukonci();

    int navrat = kUspech;
    if (vystupZavren) {
        // Nobody reads the rows any more (| head): an end like Ctrl+C's, the card's
        // counters and scan stopped above, with a status of its own.
        err << "Záznam ukončen: standardní výstup byl uzavřen\n";
        navrat = kVystupUzavren;
    } else if (v.Konec == KonecZaznamu::ChybaKarty || v.Konec == KonecZaznamu::ChybaZapisu) {
        err << v.Duvod << '\n';
        navrat = kSelhani;
    }
    if (vytvoren) {
        std::string d;
        if (!soubor.Dokonci(d) && navrat == kUspech) {
            err << "Chyba zápisu záznamu do souboru " << jmeno << ": " << d << '\n';
            navrat = kSelhani;
        }
    }
    if (v.Konec == KonecZaznamu::Pozadavek) err << "Záznam ukončen na požádání\n";
    err << Shrnuti(v.Stav) << (vytvoren ? " (" + jmeno + ")" : std::string()) << '\n';
    return navrat;
}

}  // namespace

int PrikazZaznam(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err) {
    VolbyZaznamu z;
    if (!CtiVolby(volby, z, err)) return kChybaRadky;
    // A closed stdout or stderr and the file-size limit end the recording with its
    // card stopped and its file whole, instead of killing the program in the middle.
    const platform::ChybyZapisuBezSignalu bezSignalu;
    return SOtevrenouKartou(z.index, {Potreba::Zaznam}, err,
                            [&](TKarta& karta) { return ZaznamNaKarte(karta, z, out, err); });
}
