// Fuzz target: the simulator's configuration reader (sim/Konfigurace: CtiKonfiguraci)
// on any text, and the loading of the cards it accepts.
//
// Input: the configuration text (JSON as ZORVA_SIM_CONFIG names it).
//
// Promises checked: every problem is a ChybaKonfigurace whose message names the place
// ("line 3, column 5: ..." for the syntax, "/cards/2/model: ..." for the content), no
// other exception; an accepted configuration holds only what the reader allows (known
// models, distinct PCI places within their ranges, identity texts of at most 16
// printable characters, EEPROM images and word addresses within 64 words, faults on
// existing cards, distinct state files) and its cards are built when it is loaded.
//
// The simulator runs on a virtual clock (its card models take their start from the clock
// when they are built), so that nothing the target does depends on the wall clock and a
// run from a fixed seed repeats.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "fuzz/Nalez.h"
#include "platform/VirtualniCas.h"
#include "sim/Hodiny.h"
#include "sim/Katalog.h"
#include "sim/Konfigurace.h"
#include "sim/Simulator.h"

namespace {

bool TextIdentity(const std::string& s) {
    if (s.size() > 16) return false;
    for (char c : s) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

bool Adresy(const std::set<uint32_t>& s) { return s.empty() || *s.rbegin() < 64; }

// Virtual time for the whole process, moved on only by the cards' bus accesses.
struct VirtualniCasSimulatoru {
    platform::VirtualniCas cas;
    sim::VirtualniHodiny hodiny{cas};
    VirtualniCasSimulatoru() { sim::NastavHodiny(&hodiny); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static VirtualniCasSimulatoru virtualniCas;
    const std::string text(reinterpret_cast<const char*>(data), size);
    sim::KonfiguraceSimulatoru k;
    try {
        k = sim::CtiKonfiguraci(text, "");
    } catch (const sim::ChybaKonfigurace& e) {
        const std::string m = e.what();
        Over(m.rfind("line ", 0) == 0 || m.rfind("/", 0) == 0, "a problem names its place: " + m);
        return 0;
    }
    // Any other exception escapes and is a finding.

    Over(k.karty.size() <= 65535, "at most 65535 cards");
    std::set<std::pair<uint32_t, uint32_t>> mista;
    std::set<std::string> soubory;
    bool adresarStavu = false;
    for (const sim::KonfiguraceKarty& c : k.karty) {
        Over(sim::NajdiModel(c.model) != nullptr, "a card is a model of the catalogue");
        Over(c.bus <= 255 && c.slot <= 31, "bus and slot within their ranges");
        Over(mista.insert({c.bus, c.slot}).second, "no two cards at one bus and slot");
        for (const std::string* s : {&c.typoveOznaceni, &c.vyrobniCislo, &c.firmwareMcu, &c.firmwareFpga,
                                     &c.mcu.typoveOznaceni, &c.mcu.vyrobniCislo, &c.mcu.firmwareMcu,
                                     &c.mcu.firmwareFpga})
            Over(TextIdentity(*s), "identity texts are at most 16 printable characters: \"" + *s + "\"");
        Over(c.hodinyUart > 0, "the UART has a clock");
        Over(!c.eeprom.obraz || c.eeprom.obraz->size() <= 64, "an EEPROM image of at most 64 words");
        for (const auto* s : {&c.eeprom.chybaCteni, &c.eeprom.chybaZapisu, &c.eeprom.vyjimkaCteni,
                              &c.eeprom.vyjimkaZapisu, &c.eeprom.ztraceneZapisy})
            Over(Adresy(*s), "EEPROM word addresses below 64");
        if (!c.adresarStavu.empty()) {
            adresarStavu = true;
            Over(soubory.insert(c.adresarStavu + "/" + sim::SouborEeprom(c)).second,
                 "no two cards keep their memories in one file");
        }
    }
    for (const sim::Porucha& p : k.poruchy) {
        if (!p.karta) continue;
        Over(*p.karta >= 0 && static_cast<size_t>(*p.karta) < k.karty.size(), "a card's fault names an existing card");
        Over(sim::MaArgumentKarty(p.funkce), "a card's fault is on a function with a card argument");
    }

    // Loading builds the cards. Configurations with state directories would read files
    // wherever they point, and large ones only cost time: both are left to the reader.
    if (!adresarStavu && k.karty.size() <= 16) {
        const std::string chyba = sim::NahrajText(text, "fuzz");
        Over(chyba.empty(), "an accepted configuration loads: " + chyba);
        const int32_t n = static_cast<int32_t>(k.karty.size());
        Over((n == 0 || sim::Karta(n - 1) != nullptr) && sim::Karta(n) == nullptr,
             "the loaded simulator has the configured cards");
    }
    return 0;
}
