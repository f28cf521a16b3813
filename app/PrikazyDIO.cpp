#include "app/PrikazyDIO.h"

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>

#include "access/U_Kx.h"
#include "app/KartaPrikazu.h"
#include "app/Pruchod.h"
#include "drivers/Rodiny.h"
#include "drivers/U_GDV.h"
#include "memory/Texty.h"
#include "memory/Zone5.h"

namespace {

constexpr int kChybaRadky = 2;

void Panel(const std::string& t) { std::cerr << t << '\n'; }

// Runs `prace` on the digital I/O card of overview row `indexText`, opened for it and
// closed after it; the command's exit status.
int SKartouDIO(const std::string& indexText, const std::function<int(TKarta&, const U_GDV::ModelDIO&)>& prace) {
    int index = 0;
    if (!CtiIndex(indexText, index, std::cerr)) return kChybaRadky;
    TKarta karta;
    if (!NajdiKartu(index, Potreba::DigitalniIO, karta, std::cerr)) return 1;
    const U_GDV::ModelDIO& model = *RodinaKarty(karta.KodModelu)->DigitalniIO;
    return SOtevrenouKartou(karta, std::cerr, [&] { return prace(karta, model); });
}

std::string Nazev(const U_GDV::ModelDIO& m) {
    std::string t = m.TypoveOznaceni;
    return t.substr(0, t.find(' '));
}

void VypisZone5(const U_GDV::ModelDIO& model, const U_GDV::TStavDIO& s, bool json, std::ostream& out) {
    if (json) {
        nlohmann::ordered_json j;
        j["model"] = Nazev(model);
        j["direction"] = s.Smer;
        j["pullup"] = (s.PullUp & GDV_PULLUP_ON) != 0;
        nlohmann::ordered_json o = nlohmann::ordered_json::array();
        for (const auto& v : s.Vystupy) o.push_back(v.PocatecniDOUT);
        j["outputs"] = o;
        out << j.dump() << '\n';
        return;
    }
    out << "Směr: " << TextHex2(s.Smer) << '\n';
    out << "Pull-up: " << ((s.PullUp & GDV_PULLUP_ON) ? "on" : "off") << '\n';
    for (int p = 0; p < GDV_POCET_PORTU; ++p)
        out << "Port " << p << ": " << ((s.Smer >> p) & 1 ? "OUT" : "IN ") << ' ' << TextHex2(s.Vystupy[p].PocatecniDOUT)
            << '\n';
}

}  // namespace

int PrikazDio(const std::string& index, bool json, std::ostream& out) {
    return SKartouDIO(index, [&](TKarta& karta, const U_GDV::ModelDIO& model) {
        U_GDV::TStavDIO s = U_GDV::VychoziStav(model);
        U_GDV::CteniPriOtevreni(model, karta, s);
        U_GDV::Vzorkovani(model, karta, s);
        if (json) {
            nlohmann::ordered_json j;
            j["model"] = Nazev(model);
            j["direction"] = s.Smer;
            j["pullup"] = (s.PullUp & GDV_PULLUP_ON) != 0;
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
        out << "Směr: " << TextHex2(s.Smer) << '\n';
        out << "Pull-up: " << ((s.PullUp & GDV_PULLUP_ON) ? "on" : "off") << '\n';
        for (int p = 0; p < GDV_POCET_PORTU; ++p) {
            unsigned v = 0;
            for (int b = 0; b < 8; ++b) v |= unsigned{s.Bity[p][b]} << b;
            out << "Port " << p << ": " << ((s.Smer >> p) & 1 ? "OUT" : "IN ") << " DIO" << 8 * p << "-DIO" << 8 * p + 7
                << ":";
            for (int b = 0; b < 8; ++b) out << ' ' << int{s.Bity[p][b]};
            out << "  (" << TextHex2(v) << ")\n";
        }
        return 0;
    });
}

int PrikazZone5Show(const std::string& index, bool json, std::ostream& out) {
    return SKartouDIO(index, [&](TKarta& karta, const U_GDV::ModelDIO& model) {
        U_GDV::TStavDIO s = U_GDV::VychoziStav(model);
        if (!CtiZone5(karta, model, s, Panel)) return 1;
        Panel(kKonfiguraceNactena);
        VypisZone5(model, s, json, out);
        return 0;
    });
}

int PrikazZone5Set(const std::string& index, const std::map<std::string, std::vector<std::string>>& volby,
                   std::ostream& out) {
    if (volby.count("dir") == 0 && volby.count("pullup") == 0 && volby.count("out") == 0) {
        std::cerr << "trivalo: příkaz 'zone5 set' potřebuje alespoň jednu z voleb --dir, --pullup, --out\n";
        return kChybaRadky;
    }
    // The values given, checked before anything touches the card.
    std::optional<uint8_t> smer, pullUp;
    std::array<std::optional<uint8_t>, GDV_POCET_PORTU> vystupy{};
    auto jedna = [&](const char* jmeno) -> const std::string* {
        const auto it = volby.find(jmeno);
        return it == volby.end() || it->second.empty() ? nullptr : &it->second.front();
    };
    if (const std::string* d = jedna("dir")) {
        const auto v = CisloZRadky(*d, 0x3F);
        if (!v) {
            std::cerr << "--dir: směr je bajt 0x00 až 0x3F (bit p = port p výstupem), ne '" << *d << "'\n";
            return kChybaRadky;
        }
        smer = static_cast<uint8_t>(*v);
    }
    if (const std::string* u = jedna("pullup")) {
        if (*u != "on" && *u != "off") {
            std::cerr << "--pullup: on nebo off, ne '" << *u << "'\n";
            return kChybaRadky;
        }
        pullUp = *u == "on" ? GDV_PULLUP_ON : 0x00;
    }
    if (const auto it = volby.find("out"); it != volby.end()) {
        for (const std::string& o : it->second) {
            const auto rovno = o.find('=');
            const auto port = rovno == std::string::npos ? std::nullopt : CisloZRadky(o.substr(0, rovno), 5);
            const auto hodnota = rovno == std::string::npos ? std::nullopt : CisloZRadky(o.substr(rovno + 1), 0xFF);
            if (!port || !hodnota) {
                std::cerr << "--out: P=0xNN s portem 0 až 5 a hodnotou 0x00 až 0xFF, ne '" << o << "'\n";
                return kChybaRadky;
            }
            vystupy[*port] = static_cast<uint8_t>(*hodnota);
        }
    }

    return SKartouDIO(index, [&](TKarta& karta, const U_GDV::ModelDIO& model) {
        U_GDV::TStavDIO s = U_GDV::VychoziStav(model);
        bool vse = smer && pullUp;
        for (const auto& v : vystupy) vse = vse && v.has_value();
        if (!vse) {
            // Values not given keep what Zone5 holds; without a readable Zone5 they are unknown.
            if (!CtiZone5(karta, model, s, Panel)) {
                std::cerr << "Zone5 nelze přečíst: zadejte --dir, --pullup a --out pro všech šest portů\n";
                return 1;
            }
        }
        std::array<uint8_t, GDV_POCET_PORTU> o{};
        for (int p = 0; p < GDV_POCET_PORTU; ++p) o[p] = vystupy[p].value_or(s.Vystupy[p].PocatecniDOUT);
        // Composed as the window composes it: fixed ports by the model's wiring.
        const uint8_t d = U_GDV::UpravSmer(model, smer.value_or(s.Smer) & GDV_DIR_ALL_OUT);
        const uint8_t u = pullUp.value_or(static_cast<uint8_t>(s.PullUp & GDV_PULLUP_ON));
        if (!ZapisZone5(karta, o, d, u, Panel)) return 1;
        U_GDV::TStavDIO zapsano = s;
        for (int p = 0; p < GDV_POCET_PORTU; ++p) zapsano.Vystupy[p].PocatecniDOUT = o[p];
        zapsano.Smer = d;
        zapsano.PullUp = u;
        VypisZone5(model, zapsano, false, out);
        return 0;
    });
}
