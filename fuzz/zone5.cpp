// Fuzz target: finding and reading Zone5 in the bridge EEPROM (memory/Zone5: NajdiZone5
// and CtiZone5) over an EEPROM of 64 words taken from the input.
//
// Input: bytes 0-127 the 64 words, low byte first (missing bytes read 0xFF, as erased
// cells do); byte 128 bit 0 the model (GDV-5830S / GDV-5930S); byte 129, when below 64,
// a word whose read fails, returning an error code, or throwing when byte 130 is odd.
//
// Promises checked: no word outside 0-63 is ever read; a read that fails leaves the
// record untouched and says why in panel 0; a read that succeeds found a valid header
// with Zone5 present, a zone that starts after an end word of the bridge's zones, an
// entry list of well-formed pairs ending in an end word, all read without a failure,
// and the record holds what the list says (the last entry of each tag, the defaults
// for tags it does not give, the model's direction rule applied).
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "drivers/U_GDV.h"
#include "fuzz/Nalez.h"
#include "memory/Zone5.h"
#include "platform/Knihovna.h"

namespace {

std::array<uint16_t, 64> g_slova;
int g_vadne = -1;          // the word whose read fails, or -1
bool g_vyhazuje = false;   // the failure throws instead of returning a code
bool g_vadneCteno = false; // the failing word was asked for

uint32_t OX952_CALL Cti(int32_t /*karta*/, uint32_t adresa, uint16_t* slovo) {
    Over(adresa < 64, "no EEPROM word beyond 63 is read");
    if (static_cast<int>(adresa) == g_vadne) {
        g_vadneCteno = true;
        if (g_vyhazuje) throw std::runtime_error("EEPROM read failed");
        return 0xE9520007u;
    }
    *slovo = g_slova[adresa];
    return 0;
}

bool Stejne(const U_GDV::TStavDIO& a, const U_GDV::TStavDIO& b) {
    for (int p = 0; p < GDV_POCET_PORTU; ++p) {
        if (a.Vystupy[p].PocatecniDOUT != b.Vystupy[p].PocatecniDOUT || a.Vystupy[p].TestDOUT != b.Vystupy[p].TestDOUT)
            return false;
    }
    return a.Smer == b.Smer && a.PullUp == b.PullUp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (uint32_t a = 0; a < 64; ++a) {
        const uint8_t lo = 2 * a < size ? data[2 * a] : 0xFF;
        const uint8_t hi = 2 * a + 1 < size ? data[2 * a + 1] : 0xFF;
        g_slova[a] = static_cast<uint16_t>(hi << 8 | lo);
    }
    const U_GDV::ModelDIO& model = (size > 128 && (data[128] & 1)) ? U_GDV::kGDV5930S : U_GDV::kGDV5830S;
    g_vadne = (size > 129 && data[129] < 64) ? data[129] : -1;
    g_vyhazuje = size > 130 && (data[130] & 1);
    g_vadneCteno = false;

    platform::TabulkaFunkci knihovna;
    knihovna.Pridej("OX952_EEPROM_RD", reinterpret_cast<void*>(&Cti));
    TKarta karta;
    karta.Knihovna = &knihovna;
    karta.FnEEPROM_RD = &Cti;

    // A record that differs from every default, so that any change shows.
    U_GDV::TStavDIO stav;
    for (int p = 0; p < GDV_POCET_PORTU; ++p) stav.Vystupy[p] = {static_cast<uint8_t>(0x10 + p), static_cast<uint8_t>(0x5A + p)};
    stav.Smer = 0x2A;
    stav.PullUp = 0x33;
    const U_GDV::TStavDIO puvodni = stav;
    std::string posledni;
    const bool uspech = CtiZone5(karta, model, stav, [&](const std::string& t) { posledni = t; });

    if (!uspech) {
        Over(Stejne(stav, puvodni), "a failed read leaves the record untouched");
        Over(!posledni.empty(), "a failed read says why");
        return 0;
    }
    const auto& w = g_slova;
    Over((w[0] & EEPROM_HLAVICKA_MASKA) == EEPROM_HLAVICKA && (w[0] & EEPROM_ZONA5) != 0,
         "a read succeeds only under a valid header with Zone5 present");
    const uint32_t z = karta.AdresaZone5;
    Over(z >= 2 && z < 64 && w[z - 1] == 0x0000, "Zone5 starts after the end word of the bridge's zones");

    std::array<int, GDV_POCET_PORTU> vystupy;
    vystupy.fill(-1);
    int smer = -1, pullUp = -1;
    uint32_t a = z;
    for (;;) {
        Over(a < 64, "the entry list ends within the EEPROM");
        if (w[a] == ZONE5_KONEC) break;
        Over(a + 1 < 64, "every entry has its value word");
        const uint16_t klic = w[a], hodnota = w[a + 1];
        Over((klic & 0xFF00) == ZONE5_KLIC && (hodnota & 0x7F00) == 0, "every entry is a well-formed pair");
        const uint8_t tag = static_cast<uint8_t>(klic), v = static_cast<uint8_t>(hodnota);
        if (tag <= ZONE5_TAG_PORT_MAX) vystupy[tag] = v;
        else if (tag == ZONE5_TAG_SMER) smer = v;
        else if (tag == ZONE5_TAG_PULLUP) pullUp = v;
        a += 2;
    }
    Over(!g_vadneCteno, "a read that met a failing word does not succeed");
    for (int p = 0; p < GDV_POCET_PORTU; ++p) {
        Over(stav.Vystupy[p].PocatecniDOUT == (vystupy[p] < 0 ? 0 : vystupy[p]),
             "port " + std::to_string(p) + "'s power-up value is the list's last entry for it, else 0");
        Over(stav.Vystupy[p].TestDOUT == puvodni.Vystupy[p].TestDOUT, "the test outputs are not touched");
    }
    Over(stav.Smer == (smer < 0 ? 0 : U_GDV::UpravSmer(model, static_cast<uint8_t>(smer))),
         "the direction byte is the list's, with the model's rule applied, else 0");
    Over(stav.PullUp == (pullUp < 0 ? GDV_PULLUP_ON : pullUp), "the pull-up byte is the list's, else on");
    return 0;
}
