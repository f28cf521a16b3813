// The multifunction card's inputs in the configuration: defaults and reading.
#include "sim/KonfiguraceMFX.h"

#include <string>

#include "sim/KonfiguraceJson.h"
#include "sim/KonfiguraceLXR.h"

namespace sim {

// Supplies the default inputs of a multifunction card and reads the card object's keys over them.
// CtiVstupyMFX first rejects keys that do not belong to the card's family, leaves if the card is
// not multifunctional, and then reads each key that is present. CtiSignal and CtiDIN build their
// result afresh, so a given entry replaces the old one entirely, while CtiCitac changes only the
// given fields of the counter it receives. CtiDIN and CtiCitac also serve the counter cards
// through CtiVstupyLXR, so a change in them reaches both families.
KonfiguraceMFX KonfiguraceMFX::Vychozi() {
    using Z = ZdrojSignalu::Druh;
    KonfiguraceMFX k;
    k.ain = {{
        {Z::Sinus, 0.0, 5.0, 1.0},      // AIN0: 5 V sine, 1 Hz
        {Z::Pila, 0.0, 8.0, 0.2},       // AIN1: ramp -8 V ... +8 V every 5 s
        {Z::Konstanta, 2.5, 0.0, 0.0},  // AIN2: 2.5 V
        {Z::Sum, 1.0, 0.05, 0.0},       // AIN3: 1 V with 50 mV of noise
        {Z::Sinus, 0.0, 0.25, 0.5},     // AIN4: small sine for the high gains
        {Z::Konstanta, -1.25, 0.0, 0.0},// AIN5: -1.25 V
        {Z::Sinus, 0.0, 12.0, 0.1},     // AIN6: overdrives +-10 V at its peaks
        {Z::Konstanta, 0.0, 0.0, 0.0},  // AIN7: 0 V
    }};
    k.din = {VzorDIN::Druh::Chodici, 500, 0};
    k.citace = {{
        {ZdrojCitace::Druh::Enkoder, 100.0, false, 0},
        {ZdrojCitace::Druh::Pulzy, 10.0, true, 50},
    }};
    k.rozsahyAOUT = {1, 2};  // AOUT0 +-5V, AOUT1 0-10V
    return k;
}

namespace konf {
namespace {

using nlohmann::json;

// The limit applies to both signs, and to amplitudes as well as offsets.
constexpr double MAX_VOLTU = 100.0;
constexpr double MAX_FREKVENCE = 1e6;    // Hz
constexpr double MAX_RYCHLOSTI = 1e8;    // pulses per second
constexpr uint32_t MAX_DOBA_PREVODU_US = 1'000'000;
constexpr uint32_t MAX_PERIODA_DIN_MS = 3'600'000;

ZdrojSignalu CtiSignal(const json& j, const std::string& cesta) {
    if (!j.is_object()) Chyba(cesta, std::string("expected an object, found ") + Typ(j));
    if (!j.contains("signal")) Chyba(cesta, "missing key \"signal\" (constant, sine, ramp, noise or aout)");
    const std::string druh = Text(j["signal"], Pod(cesta, "signal"));
    ZdrojSignalu z;
    // A voltage key that is not given counts as 0 V: a sine with only an amplitude swings around
    // zero, and one without an amplitude is stored with amplitude 0.
    auto volty = [&](const char* klic) {
        return j.contains(klic) ? Realne(j[klic], Pod(cesta, klic), -MAX_VOLTU, MAX_VOLTU) : 0.0;
    };
    if (druh == "constant") {
        // Each branch checks its own list of keys, so a key of another signal, such as "frequency"
        // on a constant, is an error.
        JenZnameKlice(j, cesta, {"signal", "value"});
        z.druh = ZdrojSignalu::Druh::Konstanta;
        // A constant keeps its level in `offset`, the field a sine or ramp is centred on; the
        // defaults store 2.5 V for AIN2 the same way.
        z.offset = volty("value");
    } else if (druh == "sine" || druh == "ramp") {
        JenZnameKlice(j, cesta, {"signal", "amplitude", "offset", "frequency"});
        z.druh = druh == "sine" ? ZdrojSignalu::Druh::Sinus : ZdrojSignalu::Druh::Pila;
        z.amplituda = volty("amplitude");
        z.offset = volty("offset");
        // Without the key the signal runs at 1 Hz; 0 is accepted.
        z.frekvence = j.contains("frequency") ? Realne(j["frequency"], Pod(cesta, "frequency"), 0, MAX_FREKVENCE) : 1.0;
    } else if (druh == "noise") {
        JenZnameKlice(j, cesta, {"signal", "amplitude", "offset"});
        z.druh = ZdrojSignalu::Druh::Sum;
        z.amplituda = volty("amplitude");
        z.offset = volty("offset");
    } else if (druh == "aout") {
        JenZnameKlice(j, cesta, {"signal", "output"});
        z.druh = ZdrojSignalu::Druh::VystupAOUT;
        // Only outputs 0 and 1 exist. Whether the card has analog outputs at all is checked by
        // CtiVstupyMFX, which knows the model.
        if (j.contains("output")) z.vystup = static_cast<int>(Cislo(j["output"], Pod(cesta, "output"), 1));
    } else {
        Chyba(Pod(cesta, "signal"), "unknown signal \"" + druh + "\" (constant, sine, ramp, noise or aout)");
    }
    return z;
}

// The wires of a loop-back cable: the DOUT numbers (0-7) whose wire to the DIN of the
// same number is there, each once.
uint8_t CtiDraty(const json& j, const std::string& cesta) {
    if (!j.is_array()) Chyba(cesta, std::string("expected a list of outputs 0-7, found ") + Typ(j));
    uint8_t draty = 0;
    for (size_t i = 0; i < j.size(); ++i) {
        // The limit of 7 keeps the shifts below within the eight bits of the mask.
        const auto n = static_cast<unsigned>(Cislo(j[i], Pod(cesta, i), 7));
        if ((draty >> n) & 1) Chyba(Pod(cesta, i), "wire " + std::to_string(n) + " is listed twice");
        // Bit n stands for wire n: the list [0, 3] gives 0x01, then 0x09. An empty list gives 0, a
        // cable without wires.
        draty = static_cast<uint8_t>(draty | 1u << n);
    }
    return draty;
}

}  // namespace

VzorDIN CtiDIN(const json& j, const std::string& cesta) {
    JenZnameKlice(j, cesta, {"pattern", "periodMs", "value", "wires"});
    VzorDIN v;
    if (!j.contains("pattern")) Chyba(cesta, "missing key \"pattern\" (walking, counter, constant or loopback)");
    const std::string vzor = Text(j["pattern"], Pod(cesta, "pattern"));
    if (vzor == "walking") v.druh = VzorDIN::Druh::Chodici;
    else if (vzor == "counter") v.druh = VzorDIN::Druh::Citac;
    else if (vzor == "constant") v.druh = VzorDIN::Druh::Konstanta;
    else if (vzor == "loopback") v.druh = VzorDIN::Druh::Smycka;
    else Chyba(Pod(cesta, "pattern"), "unknown pattern \"" + vzor + "\" (walking, counter, constant or loopback)");
    // The order of the branches matters: once loopback is handled, "wires" is wrong for all other
    // patterns, and the last branch is left with walking and counter, the two patterns that have a
    // period.
    if (v.druh == VzorDIN::Druh::Smycka) {
        if (j.contains("periodMs") || j.contains("value"))
            Chyba(cesta, "a loopback pattern has no other keys than \"wires\"");
        if (j.contains("wires")) v.draty = CtiDraty(j["wires"], Pod(cesta, "wires"));
    } else if (j.contains("wires")) {
        Chyba(cesta, "only a loopback pattern has \"wires\"");
    } else if (v.druh == VzorDIN::Druh::Konstanta) {
        if (j.contains("periodMs")) Chyba(cesta, "a constant pattern has no \"periodMs\"");
        // Sixteen bits are allowed here; CtiVstupyLXR then lowers the limit to 255 for a counter
        // card.
        if (j.contains("value")) v.hodnota = static_cast<uint16_t>(Cislo(j["value"], Pod(cesta, "value"), 0xFFFF));
    } else {
        if (j.contains("value")) Chyba(cesta, "only a constant pattern has a \"value\"");
        if (j.contains("periodMs")) {
            v.periodaMs = static_cast<uint32_t>(Cislo(j["periodMs"], Pod(cesta, "periodMs"), MAX_PERIODA_DIN_MS));
            if (v.periodaMs == 0) Chyba(Pod(cesta, "periodMs"), "must be above 0");
        }
    }
    return v;
}

// `z` holds the counter's present settings, and keys not given leave them alone. For the second
// default counter, {"rate": 20} changes only the rate: it stays a pulse source with its gate open
// and index 50.
ZdrojCitace CtiCitac(const json& j, const std::string& cesta, ZdrojCitace z) {
    JenZnameKlice(j, cesta, {"source", "rate", "direction", "gate", "index", "stuck", "alwaysRunning"});
    // Read before "gate", whose check depends on the kind of source. An encoder counter accepts
    // "gate" only if the same object also sets "source" to "pulses".
    if (j.contains("source")) {
        const std::string s = Text(j["source"], Pod(cesta, "source"));
        if (s == "encoder") z.druh = ZdrojCitace::Druh::Enkoder;
        else if (s == "pulses") z.druh = ZdrojCitace::Druh::Pulzy;
        else Chyba(Pod(cesta, "source"), "unknown source \"" + s + "\" (encoder or pulses)");
    }
    // A pulse source's B is one level: the gate's, or the direction's ("down" is high).
    if (j.contains("gate")) {
        // Both keys write `dolu`, so with both given the later one would silently win.
        if (j.contains("direction")) Chyba(cesta, "give \"direction\" or \"gate\", not both");
        if (z.druh != ZdrojCitace::Druh::Pulzy) Chyba(Pod(cesta, "gate"), "only a pulse source has a gate");
        const std::string s = Text(j["gate"], Pod(cesta, "gate"));
        if (s != "open" && s != "closed")
            Chyba(Pod(cesta, "gate"), "expected \"open\" or \"closed\", found \"" + s + "\"");
        // An open gate is the high level, the same stored value as direction "down".
        z.dolu = s == "open";
    }
    if (j.contains("rate")) z.rychlost = Realne(j["rate"], Pod(cesta, "rate"), 0, MAX_RYCHLOSTI);
    if (j.contains("direction")) {
        const std::string s = Text(j["direction"], Pod(cesta, "direction"));
        if (s != "up" && s != "down") Chyba(Pod(cesta, "direction"), "expected \"up\" or \"down\", found \"" + s + "\"");
        z.dolu = s == "down";
    }
    if (j.contains("index")) z.index = static_cast<uint32_t>(Cislo(j["index"], Pod(cesta, "index"), 0xFFFFFFFFu));
    if (j.contains("stuck")) {
        // Checked first so that a number or text gives an error naming the key instead of the JSON
        // library's own type exception.
        if (!j["stuck"].is_boolean()) Chyba(Pod(cesta, "stuck"), std::string("expected true or false, found ") + Typ(j["stuck"]));
        z.zasekly = j["stuck"].get<bool>();
    }
    if (j.contains("alwaysRunning")) {
        if (!j["alwaysRunning"].is_boolean())
            Chyba(Pod(cesta, "alwaysRunning"), std::string("expected true or false, found ") + Typ(j["alwaysRunning"]));
        z.vzdyBezi = j["alwaysRunning"].get<bool>();
    }
    return z;
}

namespace {

bool JeMultifunkcni(const ModelKatalogu& m) { return m.rodina->analogoveVstupy; }
// PocetCitacuLXR returns 0 for a family with analog inputs, so no model is both multifunctional
// and a counter card.
bool JeCitaci(const ModelKatalogu& m) { return PocetCitacuLXR(*m.rodina) > 0; }
bool MaAnalogoveVystupy(const ModelKatalogu& m) { return m.analogoveVystupy; }

// "only the MFX-5380KP has analog outputs, not the ..."
std::string JenSVystupy(const ModelKatalogu& model) {
    return "only the " + NazvyModelu(MaAnalogoveVystupy) + " has analog outputs, not the " + model.nazev;
}

}  // namespace

void CtiVstupyMFX(const json& j, const std::string& cesta, const ModelKatalogu& model, KonfiguraceMFX& mfx) {
    // This loop only rejects keys. On a counter card "din" and "counters" pass, while "ain" falls
    // through to the last error; on a card of neither family all five are errors.
    for (const std::string klic : {"ain", "din", "counters", "conversionTimeUs", "aoutRanges"}) {
        if (!j.contains(klic) || JeMultifunkcni(model)) continue;
        const std::string multifunkcni = "only a multifunction card (models " + KodyModelu(JeMultifunkcni) + ")";
        if (klic == "din" || klic == "counters") {
            if (JeCitaci(model)) continue;  // read by CtiVstupyLXR
            Chyba(Pod(cesta, klic), multifunkcni + " or a counter card (models " + KodyModelu(JeCitaci) +
                                        ") has this key, not the " + model.nazev);
        }
        Chyba(Pod(cesta, klic), multifunkcni + " has this key, not the " + model.nazev);
    }
    // Must follow the loop, or a misplaced key on another family's card would go unnoticed.
    if (!model.rodina->analogoveVstupy) return;
    if (j.contains("ain")) {
        const json& a = j["ain"];
        const std::string c = Pod(cesta, "ain");
        if (!a.is_array()) Chyba(c, std::string("expected an array of up to 8 signals, found ") + Typ(a));
        if (a.size() > mfx.ain.size()) Chyba(c, "more than 8 analog inputs");
        // Entries are matched to inputs by position, and inputs past the end of the array keep
        // their defaults. A null entry is not skipped but rejected by CtiSignal, so changing AIN2
        // means giving AIN0 and AIN1 too.
        for (size_t i = 0; i < a.size(); ++i) {
            mfx.ain[i] = CtiSignal(a[i], Pod(c, i));
            // A signal taken from an analog output needs a model that has such outputs; being
            // multifunctional is not enough.
            if (mfx.ain[i].druh == ZdrojSignalu::Druh::VystupAOUT && !model.analogoveVystupy)
                Chyba(Pod(Pod(c, i), "signal"), JenSVystupy(model));
        }
    }
    if (j.contains("din")) mfx.din = CtiDIN(j["din"], Pod(cesta, "din"));
    if (j.contains("counters")) {
        const json& a = j["counters"];
        const std::string c = Pod(cesta, "counters");
        if (!a.is_array()) Chyba(c, std::string("expected an array of up to 2 counter sources, found ") + Typ(a));
        if (a.size() > mfx.citace.size()) Chyba(c, "more than 2 counters");
        // Passes the counter's present settings in, so an empty object leaves that counter as it
        // was.
        for (size_t i = 0; i < a.size(); ++i) mfx.citace[i] = CtiCitac(a[i], Pod(c, i), mfx.citace[i]);
    }
    if (j.contains("conversionTimeUs")) {
        const std::string c = Pod(cesta, "conversionTimeUs");
        // Accepts 1 to 1,000,000 microseconds, up to one second.
        mfx.dobaPrevoduUs = static_cast<uint32_t>(Cislo(j["conversionTimeUs"], c, MAX_DOBA_PREVODU_US));
        if (mfx.dobaPrevoduUs == 0) Chyba(c, "must be above 0");
    }
    if (j.contains("aoutRanges")) {
        const json& a = j["aoutRanges"];
        const std::string c = Pod(cesta, "aoutRanges");
        if (!model.analogoveVystupy)
            Chyba(c, JenSVystupy(model));
        // Unlike the input arrays, this one must be complete: a single code is an error and does
        // not leave AOUT1 at its default.
        if (!a.is_array() || a.size() != 2) Chyba(c, "expected two range codes [AOUT0, AOUT1]");
        for (size_t i = 0; i < 2; ++i) mfx.rozsahyAOUT[i] = static_cast<uint8_t>(Cislo(a[i], Pod(c, i), 3));
    }
}

}  // namespace konf
}  // namespace sim
