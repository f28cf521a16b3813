// The counter cards' inputs in the configuration: defaults and reading.
#include "sim/KonfiguraceLXR.h"

#include <string>

#include "sim/KonfiguraceJson.h"

namespace sim {

size_t PocetCitacuLXR(const RodinaSim& rodina) { return rodina.analogoveVstupy ? 0 : rodina.pocetCitacu; }

KonfiguraceLXR KonfiguraceLXR::Vychozi(const RodinaSim& rodina) {
    using D = ZdrojCitace::Druh;
    KonfiguraceLXR k;
    k.din = {VzorDIN::Druh::Chodici, 500, 0};
    if (rodina.citaceSEnkodery) {
        // Encoders of falling speeds, the middle one turning down.
        const ZdrojCitace enkodery[] = {
            {D::Enkoder, 100.0, false, 100},  // CNT0: encoder turning up, an index every 100 cycles
            {D::Enkoder, 25.0, true, 0},      // CNT1: slower encoder turning down
            {D::Enkoder, 10.0, false, 20},    // CNT2: slow encoder turning up, an index every 20 cycles
        };
        for (size_t n = 0; n < PocetCitacuLXR(rodina); ++n) k.citace.push_back(enkodery[n % 3]);
    } else {
        // Counter n: n + 1 pulses per second, slow enough to see its input blink.
        for (size_t n = 0; n < PocetCitacuLXR(rodina); ++n)
            k.citace.push_back({D::Pulzy, static_cast<double>(n + 1), false, 0});
    }
    return k;
}

namespace konf {

void CtiVstupyLXR(const nlohmann::json& j, const std::string& cesta, const ModelKatalogu& model, KonfiguraceLXR& lxr) {
    const size_t pocet = PocetCitacuLXR(*model.rodina);
    if (pocet == 0) return;  // the keys belong to another family's reader
    if (j.contains("din")) {
        const std::string c = Pod(cesta, "din");
        lxr.din = CtiDIN(j["din"], c);
        if (lxr.din.hodnota > 0xFF) Chyba(Pod(c, "value"), "a counter card has eight inputs: at most 255");
    }
    if (j.contains("counters")) {
        const nlohmann::json& a = j["counters"];
        const std::string c = Pod(cesta, "counters");
        const std::string kolik = std::to_string(pocet);
        if (!a.is_array())
            Chyba(c, "expected an array of up to " + kolik + " counter sources, found " + Typ(a));
        if (a.size() > pocet) Chyba(c, std::string("more than ") + kolik + " counters on the " + model.nazev);
        for (size_t i = 0; i < a.size(); ++i) lxr.citace[i] = CtiCitac(a[i], Pod(c, i), lxr.citace[i]);
    }
}

}  // namespace konf
}  // namespace sim
