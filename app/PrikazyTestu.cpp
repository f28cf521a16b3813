/*
 * Runs the test operations of a card from the command line: analog and digital inputs and outputs,
 * counters and interrupt measurement. Each command parses what it can before opening the card and
 * refuses bad values through Odmitni or its own message with kChybaRadky. The work then happens
 * inside a lambda passed to SOtevrenouKartou, where an operation returns a record with Stav,
 * Zprava and the values. Navrat turns a failed Stav into the exit status, while a successful
 * record is printed to `out`. Limits that depend on the card, such as output ranges and counter
 * settings, are checked after opening but before the first write or action.
 */
#include "app/PrikazyTestu.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "access/Hex.h"
#include "access/RodinyKaret.h"
#include "app/KartaPrikazu.h"
#include "app/KodyUkonceni.h"
#include "app/PrikazovaRadka.h"
#include "cisla/Vstupy.h"
#include "operations/OperaceTestu.h"

namespace {

using Json = nlohmann::ordered_json;

// The name comes from the model table by code; a code the table does not have falls back to the
// name carried by the card record.
std::string Model(const TKarta& karta) {
    const ModelKarty* m = NajdiModel(karta.KodModelu);
    return m != nullptr ? m->Nazev : karta.Model;
}

// A value refused before the card is touched: its line on `err`, the usage status.
int Odmitni(std::ostream& err, const std::string& pole, const std::string& zadano, const std::string& povoleno) {
    // Returns the status itself, so a caller can refuse with a single `return Odmitni(...)`, also
    // from inside a card lambda.
    err << TextChybyHodnoty(pole, zadano, povoleno) << '\n';
    return kChybaRadky;
}

// The exit status of an operation's outcome, its message on `err` when it failed.
int Navrat(VysledekTestu stav, const std::string& zprava, std::ostream& err) {
    // ChybaHodnot counts as a usage error, the same status as a value refused by Odmitni. Any
    // state not listed, including one added later, ends as kSelhani.
    switch (stav) {
        case VysledekTestu::Hotovo: return kUspech;
        case VysledekTestu::ChybaHodnot: err << zprava << '\n'; return kChybaRadky;
        default: err << zprava << '\n'; return kSelhani;
    }
}

// Volts as a number with four decimals, as the tab shows them.
double Ctyri(double v) { return std::round(v * 1e4) / 1e4; }

// The bits of `hodnota` from `od` on, as a line shows them: "1 0 1 0 0 1 0 1".
std::string Bity(uint32_t hodnota, size_t od, size_t pocet) {
    // The lowest bit comes first, the reverse of how a binary number is written: 0x01 shows as "1
    // 0 0 0 0 0 0 0". The value has 32 bits, so `od + pocet` must not exceed 32, or the shift
    // becomes undefined.
    std::string t;
    for (size_t b = od; b < od + pocet; ++b) t += (b == od ? "" : " ") + std::to_string((hodnota >> b) & 1u);
    return t;
}

// "P=V" of a repeatable option: the index (at most `maxIndex`) and the value's text.
bool RozdelPar(const std::string& text, unsigned maxIndex, unsigned& index, std::string& hodnota) {
    // "3=x4" gives index 3 and "x4". Only the index is judged here; the value may even be empty
    // and is left to the caller. Both outputs are written only on success.
    const auto rovno = text.find('=');
    if (rovno == std::string::npos) return false;
    const auto i = CisloZRadky(text.substr(0, rovno), maxIndex);
    if (!i) return false;
    index = *i;
    hodnota = text.substr(rovno + 1);
    return true;
}

// An option that was not given yields an empty list, so a caller can loop over the result without
// testing for presence first.
std::vector<std::string> Hodnoty(const VolbyPrikazu& volby, const char* jmeno) {
    const auto it = volby.volby.find(jmeno);
    return it == volby.volby.end() ? std::vector<std::string>{} : it->second;
}

}  // namespace

// ---- ain ----

int PrikazAin(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err) {
    int index = 0;
    if (!CtiIndex(volby.argumenty[0], index, err)) return kChybaRadky;
    // Stays empty without --gain, which tells CtiAnalogoveVstupy that no gain was requested.
    std::optional<ZesileniAIN> zesileni;
    if (volby.Ma("gain")) {
        const std::string text = volby.Hodnota("gain");
        std::vector<std::string> casti;
        size_t z = 0;
        // Cuts the text at commas, with z at the start of the next piece: "1x,2x" gives "1x", then
        // z = 3 and the rest "2x". The last piece is pushed before the break, so there is always
        // at least one, and a trailing comma adds an empty piece instead of vanishing.
        for (size_t c = text.find(','); ; c = text.find(',', z)) {
            casti.push_back(text.substr(z, c == std::string::npos ? std::string::npos : c - z));
            if (c == std::string::npos) break;
            z = c + 1;
        }
        const std::string povoleno = "1x, 2x, 4x, 8x, 16x nebo 32x, jedno pro všechny vstupy nebo osm oddělených čárkou";
        if (casti.size() != 1 && casti.size() != 8) return Odmitni(err, "--gain", text, povoleno);
        ZesileniAIN g{};
        for (size_t k = 0; k < g.size(); ++k) {
            // A single piece serves all eight inputs; with eight pieces, piece k belongs to AINk.
            // The count check above rules out any other index.
            const std::string& c = casti[casti.size() == 1 ? 0 : k];
            const auto kod = KodZesileni(c);
            if (!kod) return Odmitni(err, "Zesílení AIN" + std::to_string(k), c, povoleno);
            g[k] = *kod;
        }
        // Set only once all eight codes are known, so a partly filled array never reaches the
        // operation.
        zesileni = g;
    }
    // The empty requirement list does not narrow the kind of card here; an operation that cannot
    // serve the card reports it through Stav.
    return SOtevrenouKartou(index, {}, err, [&](TKarta& karta) {
        const AnalogoveVstupy v = CtiAnalogoveVstupy(karta, zesileni);
        if (v.Stav != VysledekTestu::Hotovo) return Navrat(v.Stav, v.Zprava, err);
        if (volby.json) {
            Json j;
            j["model"] = Model(karta);
            Json vstupy = Json::array();
            for (size_t k = 0; k < 8; ++k) {
                // The gain code is an exponent of two, so the JSON carries the factor itself: code
                // 0 gives 1 and code 3 gives 8.
                vstupy.push_back({{"input", k},
                                  {"gain", 1 << v.Zesileni[k]},
                                  {"range", v.Rozsahy[k]},
                                  {"volts", Ctyri(v.Volty[k])},
                                  {"code", v.Kody[k]}});
            }
            j["inputs"] = vstupy;
            out << j.dump() << '\n';
            return kUspech;
        }
        for (size_t k = 0; k < 8; ++k) {
            out << "AIN" << k << ": " << v.Texty[k] << " V  (" << NazevZesileni(v.Zesileni[k]) << ", " << v.Rozsahy[k]
                << ")\n";
        }
        return kUspech;
    });
}

// ---- din ----

int PrikazDin(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err) {
    int index = 0;
    if (!CtiIndex(volby.argumenty[0], index, err)) return kChybaRadky;
    return SOtevrenouKartou(index, {}, err, [&](TKarta& karta) {
        const DigitalniVstupy v = CtiDigitalniVstupy(karta);
        if (v.Stav != VysledekTestu::Hotovo) return Navrat(v.Stav, v.Zprava, err);
        if (volby.json) {
            Json j;
            j["model"] = Model(karta);
            j["count"] = v.Pocet;
            j["value"] = v.Hodnota;
            j["bits"] = v.Bity;
            out << j.dump() << '\n';
            return kUspech;
        }
        // One line for every eight inputs. With Pocet = 16 the second pass has od = 8: it is
        // labelled DIN8-DIN15, and the shift by 8 brings DIN8 down to bit 0.
        for (size_t od = 0; od < v.Pocet; od += 8) {
            out << "DIN" << od << "-DIN" << od + 7 << ": " << Bity(v.Hodnota, od, 8) << "  ("
                << Hex2(v.Hodnota >> od) << ")\n";
        }
        return kUspech;
    });
}

// ---- dout ----

int PrikazDout(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err) {
    int index = 0;
    if (!CtiIndex(volby.argumenty[0], index, err)) return kChybaRadky;
    const auto hodnota = CisloZRadky(volby.argumenty[1], 0xFF);
    if (!hodnota) return Odmitni(err, "VALUE", volby.argumenty[1], "bajt 0x00 až 0xFF (bit n = DOUTn)");
    // Empty means the option was not given. A given but unreadable value is refused at once, so
    // inside the lambda the optional alone decides which write runs.
    std::optional<unsigned> rtdout;
    if (volby.Ma("rtdout")) {
        rtdout = CisloZRadky(volby.Hodnota("rtdout"), 0xFF);
        if (!rtdout) return Odmitni(err, "--rtdout", volby.Hodnota("rtdout"), "bajt 0x00 až 0xFF (bit n = RTDOUTn)");
    }
    return SOtevrenouKartou(index, {}, err, [&](TKarta& karta) {
        const auto bajt = static_cast<uint8_t>(*hodnota);
        // The casts lose nothing, because both numbers were limited to 0xFF when parsed.
        const DigitalniVystupy v = rtdout ? ZapisDigitalniVystupySRTDOUT(karta, bajt, static_cast<uint8_t>(*rtdout))
                                          : ZapisDigitalniVystupy(karta, bajt);
        // Only these two states leave without output. Any other failure goes on, so the written
        // and read-back values can still be compared in the output; the exit status is settled at
        // the end.
        if (v.Stav == VysledekTestu::NeniNaKarte || v.Stav == VysledekTestu::ChybaHodnot) {
            return Navrat(v.Stav, v.Zprava, err);
        }
        err << v.Zprava << '\n';
        if (volby.json) {
            Json j;
            j["model"] = Model(karta);
            j["written"] = v.Zapsano;
            j["readBack"] = v.Precteno;
            // The key is left out when the operation returned no RTDOUT value, so a reader of the
            // JSON must treat it as optional.
            if (v.RTDOUT) j["rtdout"] = *v.RTDOUT;
            j["bits"] = Json::array();
            // The bits come from the value read back, not the one written; element n is DOUTn.
            for (size_t n = 0; n < v.Pocet; ++n) j["bits"].push_back((v.Precteno >> n) & 1u);
            out << j.dump() << '\n';
        } else {
            out << "DOUT0-DOUT7: " << Bity(v.Precteno, 0, 8) << "  (" << Hex2(v.Precteno) << ")\n";
        }
        // The failures let through above become kSelhani here, after their values were printed.
        return v.Stav == VysledekTestu::Hotovo ? kUspech : kSelhani;
    });
}

// ---- aout ----

int PrikazAout(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err) {
    int index = 0;
    if (!CtiIndex(volby.argumenty[0], index, err)) return kChybaRadky;
    // Every value read as a number before the card is opened; the ranges, which the
    // jumpers decide, are checked against the card before anything is written.
    std::array<std::optional<double>, 2> napeti;
    // An output without its option keeps an empty optional. That is different from 0 V, which is a
    // value to be written.
    for (int o = 0; o < 2; ++o) {
        const std::string jmeno = "aout" + std::to_string(o);
        if (!volby.Ma(jmeno)) continue;
        double v = 0;
        const std::string text = volby.Hodnota(jmeno);
        if (!CtiDesetinneCislo(text, v)) {
            return Odmitni(err, "Hodnota AOUT" + std::to_string(o) + " [V]", text, "číslo v rozsahu propojky výstupu");
        }
        napeti[static_cast<size_t>(o)] = v;
    }
    return SOtevrenouKartou(index, {}, err, [&](TKarta& karta) {
        // This read supplies the ranges needed for the check below, and is also the result printed
        // when neither option is given.
        AnalogoveVystupy v = CtiAnalogoveVystupy(karta);
        if (v.Stav != VysledekTestu::Hotovo) return Navrat(v.Stav, v.Zprava, err);
        // Both voltages are checked before either is written. In a single loop, a bad --aout1
        // would be refused only after AOUT0 had already changed.
        for (size_t o = 0; o < 2; ++o) {
            if (napeti[o] && !NapetiAOUTVRozsahu(v.Rozsahy[o], *napeti[o])) {
                return Odmitni(err, "Hodnota AOUT" + std::to_string(o) + " [V]", volby.Hodnota("aout" + std::to_string(o)),
                               PovolenoNapetiAOUT(v.Rozsahy[o]));
            }
        }
        for (size_t o = 0; o < 2; ++o) {
            if (!napeti[o]) continue;
            // Each write replaces v with its own result, so the printout shows the state returned
            // by the last one. If the second write fails, the first output keeps its new voltage;
            // nothing here sets it back.
            v = NastavAnalogovyVystup(karta, static_cast<int>(o), *napeti[o]);
            if (v.Stav != VysledekTestu::Hotovo) return Navrat(v.Stav, v.Zprava, err);
        }
        // After a plain read there is no write to report, so the message is printed only when at
        // least one output was set.
        if (napeti[0] || napeti[1]) err << v.Zprava << '\n';
        if (volby.json) {
            Json j;
            j["model"] = Model(karta);
            Json vystupy = Json::array();
            for (size_t o = 0; o < 2; ++o) {
                // Rounded to three decimals, the same precision as the text output below.
                vystupy.push_back({{"output", o},
                                   {"range", v.NazvyRozsahu[o]},
                                   {"rangeCode", v.Rozsahy[o]},
                                   {"volts", std::round(v.Volty[o] * 1e3) / 1e3},
                                   {"code", v.Kody[o]}});
            }
            j["outputs"] = vystupy;
            out << j.dump() << '\n';
            return kUspech;
        }
        for (size_t o = 0; o < 2; ++o) {
            out << "AOUT" << o << ": " << TextDesetinny(v.Volty[o], 3) << " V  (" << v.NazvyRozsahu[o] << ", kód "
                << Hex4(v.Kody[o]) << ")\n";
        }
        return kUspech;
    });
}

// ---- counters ----

namespace {

// The position is the mode number stored in Rezim, so the order matters: "updown" is 3. The parser
// below takes six entries, so its loop bound must change along with this list.
constexpr const char* kRezimy[] = {"x1", "x2", "x4", "updown", "countdir", "countgate"};

// The settings given by the options, for as many counters as the highest one named;
// false with the refusal on `err` (its exit status in `navrat`).
bool CtiNastaveniCitacu(const VolbyPrikazu& volby, std::vector<NastaveniCitaceTestu>& nastaveni, std::ostream& err,
                        int& navrat) {
    // A fixed bound that holds for whichever card follows, since none is open yet. It also keeps
    // the settings list to 24 entries at most.
    constexpr unsigned kNejvyssiCitac = 23;
    // Grows the list up to counter c: `--mode 5=x4` alone makes six entries, with 0 to 4 left at
    // their defaults. The reference is valid only until the next growth, so it is used at once and
    // not kept.
    auto pro = [&](unsigned c) -> NastaveniCitaceTestu& {
        if (nastaveni.size() <= c) nastaveni.resize(c + 1);
        return nastaveni[c];
    };
    // One row for each option: its name, the text shown on refusal, and a parser that stores the
    // value. The parsers are plain function pointers, so their lambdas cannot capture anything.
    struct Volba {
        const char* jmeno;
        const char* povoleno;
        bool (*nastav)(const std::string& hodnota, NastaveniCitaceTestu& n);
    };
    static const Volba kVolby[] = {
        {"mode", "C=x1|x2|x4|updown|countdir|countgate (nebo C=0 až 5)",
         [](const std::string& h, NastaveniCitaceTestu& n) {
             // Accepts the name or its number, so "updown" and "3" both store 3.
             for (int32_t r = 0; r < 6; ++r) {
                 if (h == kRezimy[r] || h == std::to_string(r)) {
                     n.Rezim = r;
                     return true;
                 }
             }
             return false;
         }},
        {"filter", "C=on|off",
         [](const std::string& h, NastaveniCitaceTestu& n) {
             if (h != "on" && h != "off") return false;
             n.Filtr = h == "on" ? 1 : 0;
             return true;
         }},
        {"reset", "C=off|low|high (nulovací puls neaktivní, aktivní L, aktivní H)",
         [](const std::string& h, NastaveniCitaceTestu& n) {
             // One word sets two fields: "off" gives disabled with polarity 0, "low" enabled with
             // 0, "high" enabled with 1.
             if (h != "off" && h != "low" && h != "high") return false;
             n.ResetPovolen = h != "off";
             n.PolaritaResetu = h == "high" ? 1 : 0;
             return true;
         }},
        {"range", "C=N, celé číslo 1 až maximum čítače karty",
         [](const std::string& h, NastaveniCitaceTestu& n) {
             // Only the 32-bit limit can be applied at this point, as the counter's real maximum
             // depends on the card.
             const auto v = CisloZRadky(h, 0xFFFFFFFF);
             if (!v) return false;
             n.Rozsah = *v;
             return true;
         }},
        {"preset", "C=N, celé číslo 0 až maximum čítače karty",
         [](const std::string& h, NastaveniCitaceTestu& n) {
             const auto v = CisloZRadky(h, 0xFFFFFFFF);
             if (!v) return false;
             n.Prednastaveni = *v;
             return true;
         }},
    };
    // Options are handled in table order, not in the order typed. Within one option the typed
    // order holds, so a later value for the same counter replaces the earlier one.
    for (const Volba& v : kVolby) {
        for (const std::string& text : Hodnoty(volby, v.jmeno)) {
            unsigned c = 0;
            std::string hodnota;
            // The order of the two tests matters: c is valid only after RozdelPar succeeds. A
            // refused value may leave the list already grown, which does no harm because the
            // caller then returns without using it.
            if (!RozdelPar(text, kNejvyssiCitac, c, hodnota) || !v.nastav(hodnota, pro(c))) {
                navrat = Odmitni(err, std::string("--") + v.jmeno, text, v.povoleno);
                return false;
            }
        }
    }
    return true;
}

// The card's StavovyBajt flag decides how Stav is read: as a byte of separate flags, or as a
// single input level. JSON keys and text labels differ accordingly.
void VypisCitace(const TKarta& karta, const CitaceKarty& c, bool json, std::ostream& out) {
    const PopisCitacu p = PopisCitacuKarty(karta);
    if (json) {
        Json j;
        j["model"] = Model(karta);
        Json citace = Json::array();
        for (size_t i = 0; i < c.Citace.size(); ++i) {
            const HodnotaCitace& h = c.Citace[i];
            Json q = {{"counter", i}, {"value", h.Hodnota}};
            if (p.StavovyBajt) {
                // The raw byte is given along with its decoded flags: 0x05 means a and r true, b
                // and error false.
                q["status"] = h.Stav;
                q["a"] = (h.Stav & 0x01) != 0;
                q["b"] = (h.Stav & 0x02) != 0;
                q["r"] = (h.Stav & 0x04) != 0;
                q["error"] = (h.Stav & 0x08) != 0;
            } else {
                q["input"] = h.Stav;
            }
            citace.push_back(std::move(q));
        }
        j["counters"] = citace;
        out << j.dump() << '\n';
        return;
    }
    for (size_t i = 0; i < c.Citace.size(); ++i) {
        const HodnotaCitace& h = c.Citace[i];
        out << "CNT" << i << ": " << h.Hodnota;
        if (p.StavovyBajt) {
            out << "  A=" << (h.Stav & 1) << " B=" << ((h.Stav >> 1) & 1) << " R=" << ((h.Stav >> 2) & 1)
                << " Error=" << ((h.Stav >> 3) & 1) << '\n';
        } else {
            out << "  vstup=" << int{h.Stav} << '\n';
        }
    }
}

}  // namespace

// Whatever follows INDEX is a list of actions, run in the order given on one opened card; with
// none, it just reads. For example, `clear read` zeroes the counters and then prints them.
int PrikazCitace(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err) {
    int index = 0;
    if (!CtiIndex(volby.argumenty[0], index, err)) return kChybaRadky;
    std::vector<std::string> akce(volby.argumenty.begin() + 1, volby.argumenty.end());
    if (akce.empty()) akce.push_back("read");
    bool start = false;
    // The whole list is checked first, so a misspelt last action cannot stop the command after
    // earlier ones have run.
    for (const std::string& a : akce) {
        if (a != "start" && a != "stop" && a != "clear" && a != "read") {
            err << "trivalo: akce čítačů je start, stop, clear nebo read, ne '" << a << "'\n";
            return kChybaRadky;
        }
        start = start || a == "start";
    }
    std::vector<NastaveniCitaceTestu> nastaveni;
    int navrat = kUspech;
    if (!CtiNastaveniCitacu(volby, nastaveni, err, navrat)) return navrat;
    // Only start uses the settings. Refusing them elsewhere keeps options from being silently
    // ignored.
    if (!nastaveni.empty() && !start) {
        err << "trivalo: volby --mode, --filter, --reset, --range a --preset platí s akcí start\n";
        return kChybaRadky;
    }
    return SOtevrenouKartou(index, {}, err, [&](TKarta& karta) {
        // The settings checked against the card's family before any action runs.
        const CitaceKarty o = OverNastaveniCitacu(karta, nastaveni);
        if (o.Stav != VysledekTestu::Hotovo) return Navrat(o.Stav, o.Zprava, err);
        // The first failure ends the sequence, and the effects of actions already done remain.
        // Only `read` writes to `out`, so naming it twice with --json gives two JSON lines.
        for (const std::string& a : akce) {
            CitaceKarty c;
            if (a == "start") c = SpustCitaceKarty(karta, nastaveni);
            else if (a == "stop") c = ZastavCitaceKarty(karta);
            else if (a == "clear") c = NulujCitaceKarty(karta);
            else c = CtiCitaceKarty(karta);
            if (c.Stav != VysledekTestu::Hotovo) return Navrat(c.Stav, c.Zprava, err);
            if (a == "read") VypisCitace(karta, c, volby.json, out);
            if (a == "clear") err << c.Zprava << '\n';
        }
        return kUspech;
    });
}

// ---- irq ----

int PrikazIrq(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err) {
    int index = 0;
    if (!CtiIndex(volby.argumenty[0], index, err)) return kChybaRadky;
    uint32_t ms = 2000;
    if (volby.Ma("ms")) {
        const std::string text = volby.Hodnota("ms");
        // CisloZRadky enforces only the upper limit, so the lower one is tested separately.
        const auto v = CisloZRadky(text, kNejdelsiMereniIRQMs);
        if (!v || *v < kNejkratsiMereniIRQMs) {
            return Odmitni(err, "--ms", text,
                           "celé číslo " + std::to_string(kNejkratsiMereniIRQMs) + " až " +
                               std::to_string(kNejdelsiMereniIRQMs));
        }
        ms = *v;
    }
    return SOtevrenouKartou(index, {}, err, [&](TKarta& karta) {
        const MereniPreruseni m = ZmerPreruseni(karta, ms);
        if (m.Stav != VysledekTestu::Hotovo) return Navrat(m.Stav, m.Zprava, err);
        // The smallest and largest time mark are reported only from two interrupts up; below that
        // the JSON has null and the text omits the line.
        const bool znacky = m.Mereni.Preruseni >= 2;
        if (volby.json) {
            Json j;
            j["model"] = Model(karta);
            j["ms"] = m.Ms;
            // A count that could not be read becomes null here and "?" in the text, so it cannot
            // be mistaken for a measured 0.
            j["count"] = m.Mereni.PocetPrecten ? Json(m.Pocet) : Json(nullptr);
            j["waits"] = m.Mereni.Cekani;
            j["interrupts"] = m.Mereni.Preruseni;
            j["timeMarkMin"] = znacky ? Json(m.Mereni.ZnackaNejmensi) : Json(nullptr);
            j["timeMarkMax"] = znacky ? Json(m.Mereni.ZnackaNejvetsi) : Json(nullptr);
            out << j.dump() << '\n';
            return kUspech;
        }
        // The period printed lets the count be judged: the default 2000 ms at 250 ms should give
        // about 8.
        out << "Přerušení: " << (m.Mereni.PocetPrecten ? std::to_string(m.Pocet) : std::string("?")) << " za " << m.Ms
            << " ms (perioda 250 ms)\n";
        out << "Čekání: " << m.Mereni.Cekani << ", s přerušením " << m.Mereni.Preruseni << '\n';
        if (znacky) {
            out << "Časová značka: " << int{m.Mereni.ZnackaNejmensi} << " až " << int{m.Mereni.ZnackaNejvetsi} << '\n';
        }
        return kUspech;
    });
}
