// Small helpers for reading the simulator's JSON configuration strictly: every key must
// be known, every value of the right type and range, and an error names the key.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sim::json {

inline void OverObjekt(const nlohmann::json& j, const std::string& kde) {
    if (!j.is_object()) throw std::invalid_argument(kde + ": očekáván objekt JSON");
}

inline void OverKlice(const nlohmann::json& j, const std::string& kde,
                      std::initializer_list<std::string_view> povolene) {
    OverObjekt(j, kde);
    for (const auto& [klic, hodnota] : j.items()) {
        bool znamy = false;
        for (std::string_view p : povolene) znamy = znamy || p == klic;
        if (!znamy) {
            std::string seznam;
            for (std::string_view p : povolene) seznam += (seznam.empty() ? "" : ", ") + std::string(p);
            throw std::invalid_argument(kde + ": neznámý klíč \"" + klic + "\" (povolené: " + seznam + ")");
        }
    }
}

// An unsigned integer in [min, max] under `klic`, or `vychozi` when the key is absent.
inline uint64_t Cislo(const nlohmann::json& j, const std::string& kde, const char* klic, uint64_t vychozi,
                      uint64_t min, uint64_t max) {
    auto it = j.find(klic);
    if (it == j.end()) return vychozi;
    if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<int64_t>() >= 0)) {
        throw std::invalid_argument(kde + "." + klic + ": očekáváno nezáporné celé číslo");
    }
    const uint64_t v = it->get<uint64_t>();
    if (v < min || v > max) {
        throw std::invalid_argument(kde + "." + klic + ": hodnota " + std::to_string(v) + " mimo rozsah " +
                                    std::to_string(min) + " až " + std::to_string(max));
    }
    return v;
}

// A text of at most `maxDelka` bytes under `klic`, or `vychozi` when absent.
inline std::string Text(const nlohmann::json& j, const std::string& kde, const char* klic,
                        const std::string& vychozi, size_t minDelka, size_t maxDelka) {
    auto it = j.find(klic);
    if (it == j.end()) return vychozi;
    if (!it->is_string()) throw std::invalid_argument(kde + "." + klic + ": očekáván text");
    std::string s = it->get<std::string>();
    if (s.size() < minDelka || s.size() > maxDelka) {
        throw std::invalid_argument(kde + "." + klic + ": délka textu musí být " + std::to_string(minDelka) +
                                    " až " + std::to_string(maxDelka) + " bajtů, je " + std::to_string(s.size()));
    }
    return s;
}

}  // namespace sim::json
