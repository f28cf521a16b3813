/*
 * Turns the arguments of `dio`, `zone5 show` and `zone5 set` into calls on one opened digital I/O
 * card and prints the outcome as text or JSON. Arguments are parsed first, so a bad value returns
 * kChybaRadky with no card opened. The rest of a command runs in a lambda given to SKartouDIO,
 * whose result becomes the exit status. Both Zone5 commands copy the values they got into a
 * TStavDIO, so that they share their printing code with `dio`.
 */
#include "app/PrikazyDIO.h"

#include "app/KodyUkonceni.h"

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "access/Hex.h"
#include "access/U_Kx.h"
#include "app/KartaPrikazu.h"
#include "app/PrikazovaRadka.h"
#include "app/Pruchod.h"
#include "drivers/Rodiny.h"
#include "drivers/U_GDV.h"
#include "memory/Texty.h"
#include "memory/Zone5.h"
#include "operations/OperaceZone5.h"

namespace {

// The window's panel 0 texts, one a line on `err`.
platform::Panel0 Panel(std::ostream& err) {
    // The callable holds a reference to `err`, not a copy, so it must not outlive the stream. Both
    // uses pass it as a temporary into an operation called while the command still runs.
    return [&err](const std::string& t) { err << t << '\n'; };
}

// Runs `prace` on the digital I/O card of overview row INDEX, opened for it and closed
// after it; the command's exit status.
int SKartouDIO(int index, std::ostream& err, const std::function<int(TKarta&, const U_GDV::ModelDIO&)>& prace) {
    // Both the family pointer and its DigitalniIO are dereferenced without a test. This relies on
    // the Potreba::DigitalniIO requirement keeping cards of other kinds away from the lambda;
    // dropping it from the list would expose a null dereference.
    return SOtevrenouKartou(index, {Potreba::DigitalniIO}, err,
                            [&](TKarta& karta) { return prace(karta, *RodinaKarty(karta.KodModelu)->DigitalniIO); });
}

// Keeps the type designation up to its first space: "AB 12" gives "AB". Without a space, find
// returns npos and substr keeps the whole text.
std::string Nazev(const U_GDV::ModelDIO& m) {
    std::string t = m.TypoveOznaceni;
    return t.substr(0, t.find(' '));
}

// What the JSON of `dio` and `zone5 show` begin with.
nlohmann::ordered_json ZacatekJson(const U_GDV::ModelDIO& model, const U_GDV::TStavDIO& s) {
    // ordered_json keeps keys in insertion order, so these three come first and the caller's
    // "ports" or "outputs" follow them.
    nlohmann::ordered_json j;
    j["model"] = Nazev(model);
    j["direction"] = s.Smer;
    j["pullup"] = (s.PullUp & GDV_PULLUP_ON) != 0;
    return j;
}

// A port's direction as the text lines show it: "OUT" or "IN ".
const char* Smer(const U_GDV::TStavDIO& s, int p) { return (s.Smer >> p) & 1 ? "OUT" : "IN "; }

// What the text of `dio` and `zone5 show` begins with.
void VypisZacatek(const U_GDV::TStavDIO& s, std::ostream& out) {
    out << "Směr: " << Hex2(s.Smer) << '\n';
    out << "Pull-up: " << ((s.PullUp & GDV_PULLUP_ON) ? "on" : "off") << '\n';
}

// Zone5's values in the state record the texts are made from.
U_GDV::TStavDIO StavZone5(const U_GDV::ModelDIO& model, const HodnotyZone5& h) {
    // Starting from the model's default state gives a value to the fields Zone5 says nothing
    // about; only the power-up outputs, the direction and the pull-up are then overwritten.
    U_GDV::TStavDIO s = U_GDV::VychoziStav(model);
    for (int p = 0; p < GDV_POCET_PORTU; ++p) s.Vystupy[p].PocatecniDOUT = h.Vystupy[static_cast<size_t>(p)];
    s.Smer = h.Smer;
    s.PullUp = h.PullUp;
    return s;
}

// Prints the power-up values (PocatecniDOUT), whereas `dio` prints sampled lines and TestDOUT from
// the same record type.
void VypisZone5(const U_GDV::ModelDIO& model, const U_GDV::TStavDIO& s, bool json, std::ostream& out) {
    if (json) {
        nlohmann::ordered_json j = ZacatekJson(model, s);
        nlohmann::ordered_json o = nlohmann::ordered_json::array();
        for (const auto& v : s.Vystupy) o.push_back(v.PocatecniDOUT);
        j["outputs"] = o;
        out << j.dump() << '\n';
        return;
    }
    VypisZacatek(s, out);
    for (int p = 0; p < GDV_POCET_PORTU; ++p) {
        out << "Port " << p << ": " << Smer(s, p) << ' ' << Hex2(s.Vystupy[p].PocatecniDOUT) << '\n';
    }
}

}  // namespace

int PrikazDio(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err) {
    int index = 0;
    if (!CtiIndex(volby.argumenty[0], index, err)) return kChybaRadky;
    return SKartouDIO(index, err, [&](TKarta& karta, const U_GDV::ModelDIO& model) {
        // One record passes through all three steps: defaults, then the opening read, then a
        // sampling on top. Everything printed below comes from it, with no further card access.
        U_GDV::TStavDIO s = U_GDV::VychoziStav(model);
        U_GDV::CteniPriOtevreni(model, karta, s);
        U_GDV::Vzorkovani(model, karta, s);
        if (volby.json) {
            nlohmann::ordered_json j = ZacatekJson(model, s);
            nlohmann::ordered_json porty = nlohmann::ordered_json::array();
            for (int p = 0; p < GDV_POCET_PORTU; ++p) {
                nlohmann::ordered_json q;
                q["port"] = p;
                q["output"] = ((s.Smer >> p) & 1) != 0;
                q["lines"] = s.Bity[p];
                q["outputValue"] = s.Vystupy[p].TestDOUT;
                porty.push_back(std::move(q));
            }
            j["ports"] = porty;
            out << j.dump() << '\n';
            return 0;
        }
        VypisZacatek(s, out);
        for (int p = 0; p < GDV_POCET_PORTU; ++p) {
            unsigned v = 0;
            for (int b = 0; b < 8; ++b) v |= unsigned{s.Bity[p][b]} << b;
            // Lines are numbered through all ports, eight to each: port 2 is labelled DIO16-DIO23.
            out << "Port " << p << ": " << Smer(s, p) << " DIO" << 8 * p << "-DIO" << 8 * p + 7
                << ":";
            // The int conversion makes a byte-sized value print as a digit instead of as a raw
            // character.
            for (int b = 0; b < 8; ++b) out << ' ' << int{s.Bity[p][b]};
            out << "  (" << Hex2(v) << ")\n";
        }
        return 0;
    });
}

int PrikazZone5Show(const VolbyPrikazu& volby, std::ostream& out, std::ostream& err) {
    int index = 0;
    if (!CtiIndex(volby.argumenty[0], index, err)) return kChybaRadky;
    return SKartouDIO(index, err, [&](TKarta& karta, const U_GDV::ModelDIO& model) {
        const Zone5Karty v = CtiZone5Karty(karta, Panel(err));
        // Leaves before anything reaches `out`, so a script gets either the complete Zone5 listing
        // or none.
        if (v.Stav != VysledekZone5::Nactena) return 1;
        err << v.Zprava << '\n';
        VypisZone5(model, StavZone5(model, v.Hodnoty), volby.json, out);
        return 0;
    });
}

// Changes only the Zone5 fields named by options. An empty optional means "not given" from the
// parsing here through to ZapisZone5Karty.
int PrikazZone5Set(const VolbyPrikazu& prikaz, std::ostream& out, std::ostream& err) {
    int index = 0;
    if (!CtiIndex(prikaz.argumenty[0], index, err)) return kChybaRadky;
    const auto& volby = prikaz.volby;
    if (volby.count("dir") == 0 && volby.count("pullup") == 0 && volby.count("out") == 0) {
        err << "trivalo: příkaz 'zone5 set' potřebuje alespoň jednu z voleb --dir, --pullup, --out\n";
        return kChybaRadky;
    }
    // The values given, checked before anything touches the card.
    std::optional<uint8_t> smer, pullUp;
    std::array<std::optional<uint8_t>, GDV_POCET_PORTU> vystupy{};
    // Gives the first value of an option, or null when it is absent. The pointer leads into the
    // command line's own map, which outlives its use here.
    auto jedna = [&](const char* jmeno) -> const std::string* {
        const auto it = volby.find(jmeno);
        return it == volby.end() || it->second.empty() ? nullptr : &it->second.front();
    };
    if (const std::string* d = jedna("dir")) {
        // Six ports need bits 0 to 5, hence the limit 0x3F, which also makes the cast to a byte
        // lossless. For example, 0x05 makes ports 0 and 2 outputs.
        const auto v = CisloZRadky(*d, 0x3F);
        if (!v) {
            err << "--dir: směr je bajt 0x00 až 0x3F (bit p = port p výstupem), ne '" << *d << "'\n";
            return kChybaRadky;
        }
        smer = static_cast<uint8_t>(*v);
    }
    if (const std::string* u = jedna("pullup")) {
        if (*u != "on" && *u != "off") {
            err << "--pullup: on nebo off, ne '" << *u << "'\n";
            return kChybaRadky;
        }
        pullUp = *u == "on" ? GDV_PULLUP_ON : 0x00;
    }
    if (const auto it = volby.find("out"); it != volby.end()) {
        for (const std::string& o : it->second) {
            // Splits at the first '=': "2=0xA5" gives port 2 and value 0xA5. With no '=' both
            // parts stay empty and meet the same refusal as a number out of range.
            const auto rovno = o.find('=');
            const auto port = rovno == std::string::npos ? std::nullopt : CisloZRadky(o.substr(0, rovno), 5);
            const auto hodnota = rovno == std::string::npos ? std::nullopt : CisloZRadky(o.substr(rovno + 1), 0xFF);
            if (!port || !hodnota) {
                err << "--out: P=0xNN s portem 0 až 5 a hodnotou 0x00 až 0xFF, ne '" << o << "'\n";
                return kChybaRadky;
            }
            // The port was limited to 5 above, so the index fits the array. When a port is named
            // twice, the later value wins.
            vystupy[*port] = static_cast<uint8_t>(*hodnota);
        }
    }

    return SKartouDIO(index, err, [&](TKarta& karta, const U_GDV::ModelDIO& model) {
        ZmenaZone5 zmena;
        zmena.Smer = smer;
        zmena.PullUp = pullUp;
        zmena.Vystupy = vystupy;
        const Zone5Karty v = ZapisZone5Karty(karta, zmena, Panel(err));
        // Fields not given are to keep their stored values, which cannot be done when the read
        // fails; hence the advice to give every field.
        if (v.Stav == VysledekZone5::ChybaCteni) {
            err << "Zone5 nelze přečíst: zadejte --dir, --pullup a --out pro všech šest portů\n";
            return 1;
        }
        if (v.Stav != VysledekZone5::Zapsana) return 1;
        // Prints the values the write operation returned, not the options, so fields that were not
        // given appear too. The format is fixed to text.
        VypisZone5(model, StavZone5(model, v.Hodnoty), false, out);
        return 0;
    });
}
