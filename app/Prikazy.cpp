#include "app/Prikazy.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <ostream>

#include "app/Pruchod.h"

namespace {

// An identity text without the blanks that pad it to its fixed width.
std::string Orizni(const std::string& text) {
    const char* const mezery = " \t\r\n";
    std::string t = text;
    t.erase(std::remove(t.begin(), t.end(), '\0'), t.end());
    const auto zacatek = t.find_first_not_of(mezery);
    if (zacatek == std::string::npos) return {};
    return t.substr(zacatek, t.find_last_not_of(mezery) - zacatek + 1);
}

}  // namespace

int PrikazList(bool json, std::ostream& out) {
    TPrehled prehled;
    std::vector<std::string> zpravy;
    std::array<std::vector<std::string>, kPocetSlotu> zpravySlotu;
    // Cards that got no slot because their PCI data could not be read, by driver index.
    std::map<int32_t, std::vector<std::string>> neprectene;
    const bool dokoncen = ProvedPruchod(
        prehled, [&](const std::string& t) { zpravy.push_back(t); },
        [&](int32_t index, int slot, const std::string& t) {
            if (slot >= 0) {
                zpravySlotu[static_cast<size_t>(slot)].push_back(t);
            } else {
                neprectene[index].push_back(t);
            }
        });
    const std::string stav = zpravy.empty() ? std::string() : zpravy.back();
    // The last text is the status (the final "Ok", or what stopped the walk), not one
    // of the walk's messages.
    if (!zpravy.empty()) zpravy.pop_back();

    const auto souhrn = TextySouhrnu(prehled, dokoncen);
    std::vector<std::array<std::string, 6>> radky;
    if (dokoncen) {
        for (int s = 0; s < kPocetSlotu; ++s) {
            const TKarta& k = prehled.KonfigKarty[static_cast<size_t>(s)];
            if (RadekVyplnen(k)) radky.push_back(RadekKarty(s, k));
        }
    }

    if (json) {
        nlohmann::ordered_json j;
        j["summary"] = souhrn;
        j["cards"] = radky;
        j["status"] = stav;
        j["messages"] = zpravy;
        nlohmann::ordered_json podrobnosti = nlohmann::ordered_json::array();
        if (dokoncen) {
            for (int s = 0; s < kPocetSlotu; ++s) {
                const TKarta& k = prehled.KonfigKarty[static_cast<size_t>(s)];
                if (!RadekVyplnen(k)) continue;
                nlohmann::ordered_json d;
                d["slot"] = s;
                d["index"] = k.Index;
                d["model"] = k.Model;
                d["cardId"] = k.CardID;
                d["type"] = Orizni(k.TypoveOznaceni);
                d["serial"] = Orizni(k.VyrobniCislo);
                d["firmwareMcu"] = Orizni(k.FirmwareMCU);
                d["firmwareFpga"] = Orizni(k.FirmwareFPGA);
                d["fpgaState"] = Orizni(k.StavFPGA);
                d["messages"] = zpravySlotu[static_cast<size_t>(s)];
                podrobnosti.push_back(std::move(d));
            }
        }
        j["cardDetails"] = podrobnosti;
        nlohmann::ordered_json vynechane = nlohmann::ordered_json::array();
        for (const auto& [index, texty] : neprectene) {
            nlohmann::ordered_json d;
            d["index"] = index;
            d["messages"] = texty;
            vynechane.push_back(std::move(d));
        }
        j["unreadCards"] = vynechane;
        out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else {
        out << "Přehled\n";
        for (const auto& r : souhrn) out << "  " << r[0] << ": " << r[1] << '\n';
        out << "Konfigurovatelné karty\n";
        const auto z = ZahlaviKaret();
        out << "  " << z[0] << " | " << z[1] << " | " << z[2] << " | " << z[3] << " | " << z[4] << " | "
            << z[5] << '\n';
        for (const auto& r : radky) {
            out << "  " << r[0] << " | " << r[1] << " | " << r[2] << " | " << r[3] << " | " << r[4]
                << " | " << r[5] << '\n';
        }
        for (const auto& m : zpravy) out << "Zpráva: " << m << '\n';
        out << "Stav: " << stav << '\n';
    }
    return stav == "Ok" ? 0 : 1;
}
