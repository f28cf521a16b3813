#include "app/Prikazy.h"

#include <nlohmann/json.hpp>

#include <ostream>

#include "app/Pruchod.h"

int PrikazList(bool json, std::ostream& out) {
    TPrehled prehled;
    std::vector<std::string> zpravy;
    const bool dokoncen = ProvedPruchod(prehled, [&](const std::string& t) { zpravy.push_back(t); });
    const std::string stav = zpravy.empty() ? std::string() : zpravy.back();
    // The final "Ok" of a finished walk is the status, not one of the walk's messages.
    if (dokoncen && !zpravy.empty()) zpravy.pop_back();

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
