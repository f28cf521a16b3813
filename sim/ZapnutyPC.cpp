// The powered card's state file: its frame and the checked reading of its values.
#include "sim/ZapnutyPC.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "sim/Konfigurace.h"
#include "platform/Soubory.h"

namespace sim::stav {

using nlohmann::json;

namespace {

// The reference points into j, so it is valid only while j lives and is unchanged. A key present
// with a null value passes here and is left to the caller's type check.
const json& Clen(const json& j, const char* klic) {
    if (!j.is_object()) throw ChybaStavuKarty(std::string("expected an object holding \"") + klic + "\"");
    const auto it = j.find(klic);
    if (it == j.end()) throw ChybaStavuKarty(std::string("missing \"") + klic + "\"");
    return *it;
}

}  // namespace

// The type is tested before get, which would otherwise convert: parsed text such as -1, 2.0 or "2"
// is refused, not wrapped or truncated. The limit is inclusive.
uint64_t Cislo(const json& j, const char* klic, uint64_t max) {
    const json& v = Clen(j, klic);
    if (!v.is_number_unsigned() || v.get<uint64_t>() > max)
        throw ChybaStavuKarty(std::string("\"") + klic + "\": expected a whole number 0 to " + std::to_string(max));
    return v.get<uint64_t>();
}

bool Logicka(const json& j, const char* klic) {
    const json& v = Clen(j, klic);
    if (!v.is_boolean()) throw ChybaStavuKarty(std::string("\"") + klic + "\": expected true or false");
    return v.get<bool>();
}

// Checks only the number of entries; their types are still unchecked when the caller gets the
// reference into j.
const json& Pole(const json& j, const char* klic, size_t delka) {
    const json& v = Clen(j, klic);
    if (!v.is_array() || v.size() != delka)
        throw ChybaStavuKarty(std::string("\"") + klic + "\": expected " + std::to_string(delka) + " entries");
    return v;
}

// The keys and the format string must stay in step with Logika, which refuses text lacking one of
// them.
std::string Obsah(uint32_t model, uint64_t nabehNs, const json& logika) {
    const json j = {{"format", FORMAT_ZAPNUTE_KARTY}, {"model", model}, {"powerUpNs", nabehNs}, {"logic", logika}};
    return j.dump(1) + "\n";
}

// Returns a copy of the "logic" object, because the parsed document dies with this call. nabehNs
// is assigned before the last checks, so it may already have changed when an exception leaves.
json Logika(const std::string& obsah, uint32_t model, uint64_t ted, uint64_t& nabehNs) {
    json j;
    try {
        j = json::parse(obsah);
    } catch (const json::exception& e) {
        throw ChybaStavuKarty(std::string("not JSON (") + e.what() + ")");
    }
    const json& format = Clen(j, "format");
    if (!format.is_string() || format.get<std::string>() != FORMAT_ZAPNUTE_KARTY)
        throw ChybaStavuKarty(std::string("\"format\" is not \"") + FORMAT_ZAPNUTE_KARTY + "\"");
    const uint64_t m = Cislo(j, "model", UINT32_MAX);
    if (m != model)
        throw ChybaStavuKarty("the state of a card of model " + std::to_string(m) + ", this one is model " +
                              std::to_string(model));
    nabehNs = Cislo(j, "powerUpNs", UINT64_MAX);
    // Equal times pass: with ted = 500, a stored 500 is accepted and 501 throws.
    if (nabehNs > ted) throw ChybaStavuKarty("powered up after the clock's present reading (the computer has restarted)");
    const json& l = Clen(j, "logic");
    if (!l.is_object()) throw ChybaStavuKarty("\"logic\": expected an object");
    return l;
}

}  // namespace sim::stav

namespace sim {

std::vector<VypnutaKarta> ZapniPC(const KonfiguraceSimulatoru& konfigurace) {
    std::vector<VypnutaKarta> karty;
    for (const KonfiguraceKarty& k : konfigurace.karty) {
        if (!k.pcZapnute || k.adresarStavu.empty()) continue;
        const std::filesystem::path soubor = platform::CestaZUtf8(k.adresarStavu) / SouborZapnuteKarty(k);
        VypnutaKarta v{platform::Utf8ZCesty(soubor), false, ""};
        std::error_code ec;
        // A missing file gives false with ec clear, so an empty chyba beside false means there was
        // nothing to remove. A failed removal also gives false but fills chyba, and the loop goes
        // on to the next card.
        v.bylZapnuty = std::filesystem::remove(soubor, ec);
        if (ec) v.chyba = ec.message();
        karty.push_back(std::move(v));
    }
    return karty;
}

}  // namespace sim
