// The digital I/O card's keys of a card object and their defaults.
#include "sim/KonfiguraceGDV.h"

#include "sim/KonfiguraceJson.h"

namespace sim {

// Supplies the default signals at the six ports of a digital I/O card and lays the "ports" array
// of a card object over them. CtiPortyGDV first replaces the whole wiring with Vychozi for the
// model's family, then passes each array entry to CtiPort together with that port's default. A key
// left out of an entry therefore keeps the default of that port. Chyba throws, so code after a
// check can rely on what was checked.
KonfiguraceGDV KonfiguraceGDV::Vychozi(bool pevneSmery) {
    using D = ZdrojPortu::Druh;
    KonfiguraceGDV k;
    if (pevneSmery) {
        k.porty = {{{D::Konstanta, 0x00, 500, 0},
                    {D::Smycka, 0x00, 500, 0},
                    {D::Chodici, 0x00, 200, 0},
                    {D::Citac, 0x00, 100, 0},
                    {D::Konstanta, 0xA5, 500, 0},
                    {D::Konstanta, 0x3C, 500, 0}}};
    } else {
        k.porty = {{{D::Chodici, 0x00, 200, 0},
                    {D::Citac, 0x00, 100, 0},
                    {D::Konstanta, 0xA5, 500, 0},
                    {D::Smycka, 0x00, 500, 4},
                    {D::Smycka, 0x00, 500, 3},
                    {D::Konstanta, 0x3C, 500, 0}}};
    }
    return k;
}

namespace konf {

namespace {

using json = nlohmann::json;

// One hour in milliseconds; the bound also lets the value fit the 32-bit period field.
constexpr uint64_t MAX_PERIODA_MS = 3'600'000;

// `z` comes in as the port's default: {"source": "counter"} on a port whose default is a walking
// bit of 200 ms gives a counter of 200 ms.
ZdrojPortu CtiPort(const json& j, const std::string& cesta, ZdrojPortu z) {
    if (!j.is_object()) Chyba(cesta, std::string("expected an object, found ") + Typ(j));
    JenZnameKlice(j, cesta, {"source", "value", "periodMs", "from"});
    if (!j.contains("source")) Chyba(cesta, "missing key \"source\"");
    const std::string zdroj = Text(j["source"], Pod(cesta, "source"));
    using D = ZdrojPortu::Druh;
    const struct {
        const char* jmeno;
        D druh;
        const char* klic;  // the one key of that source besides "source"
    } druhy[] = {
        {"constant", D::Konstanta, "value"},
        {"walking", D::Chodici, "periodMs"},
        {"counter", D::Citac, "periodMs"},
        {"loopback", D::Smycka, "from"},
    };
    bool nalezen = false;
    for (const auto& d : druhy) {
        if (zdroj != d.jmeno) continue;
        nalezen = true;
        z.druh = d.druh;
        // Rejects the keys of the other sources: "constant" with "periodMs" is an error, as the
        // period would have no effect there.
        for (const char* klic : {"value", "periodMs", "from"}) {
            if (j.contains(klic) && std::string(d.klic) != klic)
                Chyba(Pod(cesta, klic), "not a key of a \"" + zdroj + "\" source");
        }
    }
    if (!nalezen)
        Chyba(Pod(cesta, "source"),
              "expected \"constant\", \"walking\", \"counter\" or \"loopback\", found \"" + zdroj + "\"");
    if (j.contains("value")) z.hodnota = static_cast<uint8_t>(Cislo(j["value"], Pod(cesta, "value"), 0xFF));
    if (j.contains("periodMs")) {
        z.periodaMs = static_cast<uint32_t>(Cislo(j["periodMs"], Pod(cesta, "periodMs"), MAX_PERIODA_MS));
        if (z.periodaMs == 0) Chyba(Pod(cesta, "periodMs"), "must be above 0");
    }
    // "from" is required even when the port's default is already a cable.
    if (z.druh == D::Smycka) {
        if (!j.contains("from")) Chyba(cesta, "missing key \"from\" (the port the cable comes from)");
        z.zPortu = static_cast<uint8_t>(Cislo(j["from"], Pod(cesta, "from"), 5));
    }
    return z;
}

}  // namespace

void CtiPortyGDV(const json& j, const std::string& cesta, const ModelKatalogu& model, KonfiguraceGDV& gdv) {
    const bool dio = model.rodina->portyDIO;
    // Comes before the test for "ports", so a digital I/O card without that key still gets its
    // model's wiring.
    if (dio) gdv = KonfiguraceGDV::Vychozi(model.rodina->pevneSmery);
    if (!j.contains("ports")) return;
    const std::string c = Pod(cesta, "ports");
    if (!dio)
        Chyba(c, "only a digital I/O card (models " + KodyModelu([](const ModelKatalogu& m) { return m.rodina->portyDIO; }) +
                     ") has this key, not the " + model.nazev);
    const json& a = j["ports"];
    if (!a.is_array()) Chyba(c, std::string("expected an array of up to 6 port sources, found ") + Typ(a));
    if (a.size() > gdv.porty.size()) Chyba(c, "more than 6 ports");
    // A shorter array is fine: with two entries, ports 2 to 5 keep their defaults.
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].is_null()) continue;  // keeps the default of that port
        gdv.porty[i] = CtiPort(a[i], Pod(c, i), gdv.porty[i]);
        // Checked here because CtiPort does not know the number of the port it reads.
        if (gdv.porty[i].druh == ZdrojPortu::Druh::Smycka && gdv.porty[i].zPortu == i)
            Chyba(Pod(Pod(c, i), "from"), "a port cannot be cabled to itself");
    }
}

}  // namespace konf
}  // namespace sim
