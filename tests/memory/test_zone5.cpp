// Zone5 of the bridge EEPROM against the in-process simulator: the search, the reading
// of every edge case of the format, and the write, also when it fails at any word.
// Every EEPROM call passes a recording shim that fails the test on an address past 63.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "access/FunkceOx952.h"
#include "drivers/U_GDV5830S.h"
#include "drivers/U_GDV5930S.h"
#include "memory/Zone5.h"
#include "platform/Knihovna.h"
#include "sim/Simulator.h"
#include "memory/Texty.h"

namespace {

using Slova = std::vector<uint16_t>;

// Every address the shim saw; the test fails on any at 64 or beyond.
std::vector<uint32_t> g_adresy;

uint32_t OX952_CALL CtiShim(int32_t karta, uint32_t adresa, uint16_t* slovo) {
    g_adresy.push_back(adresa);
    auto f = reinterpret_cast<OX952_EEPROM_RD_t>(sim::KnihovnaVProcesu().NajdiFunkci("OX952_EEPROM_RD"));
    return f(karta, adresa, slovo);
}
uint32_t OX952_CALL ZapisShim(int32_t karta, uint32_t adresa, uint16_t slovo) {
    g_adresy.push_back(adresa);
    auto f = reinterpret_cast<OX952_EEPROM_WR_t>(sim::KnihovnaVProcesu().NajdiFunkci("OX952_EEPROM_WR"));
    return f(karta, adresa, slovo);
}

struct Eeprom {
    std::optional<Slova> obraz;  // none: the simulator's default image
    nlohmann::json poruchy = nlohmann::json::object();
};

// One GDV-5830S with this EEPROM, opened; a card record bound to the shim.
class Zone5Test : public ::testing::Test {
protected:
    void Karta(const Eeprom& e, uint32_t model = 770) {
        nlohmann::json eeprom = e.poruchy;
        if (e.obraz) eeprom["image"] = *e.obraz;
        nlohmann::json k = {{"model", model}, {"eeprom", eeprom}};
        ASSERT_EQ(sim::NahrajText(nlohmann::json{{"cards", {k}}}.dump()), "");
        auto open = reinterpret_cast<OX952_Open_t>(sim::KnihovnaVProcesu().NajdiFunkci("OX952_Open"));
        ASSERT_EQ(open(0, 1), 0u);
        PridejFunkciOx952(knihovna_, "OX952_EEPROM_RD", &CtiShim);
        PridejFunkciOx952(knihovna_, "OX952_EEPROM_WR", &ZapisShim);
        karta_ = TKarta{};
        karta_.Knihovna = &knihovna_;
        karta_.Index = 0;
        karta_.FnEEPROM_RD = &CtiShim;
        karta_.FnEEPROM_WR = &ZapisShim;
        g_adresy.clear();
    }
    void TearDown() override {
        for (uint32_t a : g_adresy) EXPECT_LT(a, 64u) << "EEPROM access past word 63";
        sim::NahrajText(R"({"cards": []})");
    }
    // Runs CtiZone5; returns the last text of panel 0.
    bool Cti(const U_GDV::ModelDIO& model, U_GDV::TStavDIO& stav, std::string& posledni) {
        return CtiZone5(karta_, model, stav, [&](const std::string& t) { posledni = t; });
    }
    bool Zapis(const std::array<uint8_t, 6>& o, uint8_t d, uint8_t u, std::string& posledni) {
        return ZapisZone5(karta_, o, d, u, [&](const std::string& t) { posledni = t; });
    }
    Slova Obsah() {
        Slova s;
        for (uint32_t a = 0; a < 64; ++a) {
            uint16_t w = 0;
            auto f = reinterpret_cast<OX952_EEPROM_RD_t>(sim::KnihovnaVProcesu().NajdiFunkci("OX952_EEPROM_RD"));
            EXPECT_EQ(f(0, a, &w), 0u);
            s.push_back(w);
        }
        return s;
    }

    platform::TabulkaFunkci knihovna_;
    TKarta karta_;
};

// An image: these words from address 0, the rest up to 63 filled with `vypln`.
Slova Obraz(Slova zacatek, uint16_t vypln = 0xFFFF) {
    zacatek.resize(64, vypln);
    return zacatek;
}

// A 0x9601 image whose bridge area is `n` non-zero words then the end word, so Zone5
// starts at n + 2; then the Zone5 words.
Slova ObrazSZone5Na(uint32_t start, const Slova& zone5) {
    Slova s = {0x9601};
    while (s.size() < start - 1) s.push_back(0x1111);
    s.push_back(0x0000);
    for (uint16_t w : zone5) s.push_back(w);
    return Obraz(s);
}

const std::string kNenalezena = "Chyba EEPROM (nenalezena Zone5)";
const std::string kNeplatna = "Chyba EEPROM (neplatná hlavička)";
const std::string kNeuplna = "Chyba EEPROM (neúplná Zone5)";
const std::string kChybna = "Chyba EEPROM (chybná data)";
const std::string kCteni = kChybaCteniEEPROM;
const std::string kZapisu = kChybaZapisuEEPROM;
const std::string kPrubehCteni = kProbihaCteniKonfigurace;
const std::string kZapsana = "Konfigurační paměť zapsána  (nové nastavení se projeví po restartu PC)";

struct Vysledek {
    std::array<uint8_t, 6> o{};
    uint8_t smer = 0;
    uint8_t pullUp = 0x80;
};

TEST_F(Zone5Test, SearchAndReadOfEveryEdgeCase) {
    Slova retezAz63 = {0x9603};
    while (retezAz63.size() < 64) retezAz63.push_back(0x8001);
    Slova konecNa63 = {0x9601};
    while (konecNa63.size() < 63) konecNa63.push_back(0x0001);
    konecNa63.push_back(0x0000);
    const struct {
        const char* nazev;
        Eeprom eeprom;
        const U_GDV::ModelDIO& model;
        std::string zprava;  // last status text; empty: success
        uint32_t adresa;     // AdresaZone5 on success
        Vysledek v;
    } pripady[] = {
        {"default image", {}, U_GDV::kGDV5830S, "", 9, {}},
        {"no zones, end word at 1", {Obraz({0x9601, 0x0000, 0x0000})}, U_GDV::kGDV5830S, "", 2, {}},
        {"header 0x9501", {Obraz({0x9501, 0x0000, 0x0000})}, U_GDV::kGDV5830S, kNeplatna, 0, {}},
        {"header 0x9600", {Obraz({0x9600, 0x0000, 0x0000})}, U_GDV::kGDV5830S, kNenalezena, 0, {}},
        {"bits 7-5 not examined", {Obraz({0x96E1, 0x0000, 0x0000})}, U_GDV::kGDV5830S, "", 2, {}},
        {"chain to word 63", {retezAz63}, U_GDV::kGDV5830S, kNenalezena, 0, {}},
        {"end word at 63", {konecNa63}, U_GDV::kGDV5830S, kNenalezena, 0, {}},
        // bit 4: 1 chain (2 words), bit 3: 1 chain, bit 2: 2 chains, bit 1: 1 chain; a
        // 0x0000 inside a chain's words is a chain end, not the end word.
        {"all zones in order",
         {Obraz({0x961F, 0x8000, 0x0000, 0x0005, 0x8000, 0x8000, 0x0000, 0x0007, 0x0008, 0x1234, 0x0000, 0x8920,
                 0x0003, 0x0000})},
         U_GDV::kGDV5830S, "", 11, {{}, 0x03, 0x80}},
        {"empty Zone5 at 47", {ObrazSZone5Na(47, {0x0000})}, U_GDV::kGDV5830S, "", 47, {}},
        {"only unknown tags",
         {ObrazSZone5Na(5, {0x8930, 0x8011, 0x8906, 0x8022, 0x89FF, 0x0033, 0x0000})},
         U_GDV::kGDV5830S, "", 5, {}},
        {"value word 0x0055 mid-list; later entries win",
         {ObrazSZone5Na(5, {0x8900, 0x0055, 0x8920, 0x8005, 0x8905, 0x80AA, 0x8921, 0x0000, 0x8920, 0x00C2, 0x0000})},
         U_GDV::kGDV5830S, "", 5, {{0x55, 0, 0, 0, 0, 0xAA}, 0xC2, 0x00}},
        {"value word 0x8155", {ObrazSZone5Na(5, {0x8900, 0x8155, 0x0000})}, U_GDV::kGDV5830S, kChybna, 5, {}},
        {"key word not 0x89xx", {ObrazSZone5Na(5, {0x8800, 0x8001, 0x0000})}, U_GDV::kGDV5830S, kChybna, 5, {}},
        {"key word at 63", {ObrazSZone5Na(61, {0x8900, 0x8001, 0x8901})}, U_GDV::kGDV5830S, kNeuplna, 61, {}},
        {"value word would be at 64", {ObrazSZone5Na(62, {0x8900, 0x8001})}, U_GDV::kGDV5830S, kNeuplna, 62, {}},
        {"0xFFFF from the start", {ObrazSZone5Na(5, {})}, U_GDV::kGDV5830S, kChybna, 5, {}},
        {"GDV-5930S: direction 0x02 read as 0x01", {ObrazSZone5Na(5, {0x8920, 0x0002, 0x0000})}, U_GDV::kGDV5930S,
         "", 5, {{}, 0x01, 0x80}},
        {"GDV-5930S: no direction entry", {ObrazSZone5Na(5, {0x8921, 0x0000, 0x0000})}, U_GDV::kGDV5930S, "", 5,
         {{}, 0x00, 0x00}},
        {"header read fails", {{}, {{"failRead", {0}}}}, U_GDV::kGDV5830S, kCteni, 0, {}},
        {"chain word read fails", {{}, {{"failRead", {4}}}}, U_GDV::kGDV5830S, kCteni, 0, {}},
        {"first Zone5 word read fails", {{}, {{"failRead", {9}}}}, U_GDV::kGDV5830S, kCteni, 0, {}},
        {"entry read fails", {{}, {{"failRead", {14}}}}, U_GDV::kGDV5830S, kCteni, 9, {}},
        {"header read throws", {{}, {{"throwRead", {0}}}}, U_GDV::kGDV5830S, kCteni, 0, {}},
        {"entry read throws", {{}, {{"throwRead", {20}}}}, U_GDV::kGDV5830S, kCteni, 9, {}},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.nazev);
        Karta(p.eeprom);
        U_GDV::TStavDIO stav = U_GDV::VychoziStav(p.model);
        for (auto& v : stav.Vystupy) v.PocatecniDOUT = 0x77;
        stav.Smer = 0x3F;
        stav.PullUp = 0x42;
        const U_GDV::TStavDIO pred = stav;
        std::string posledni;
        const bool ok = Cti(p.model, stav, posledni);
        EXPECT_EQ(ok, p.zprava.empty());
        if (ok) {
            EXPECT_EQ(posledni, kPrubehCteni);
            EXPECT_EQ(karta_.AdresaZone5, p.adresa);
            for (int i = 0; i < 6; ++i) EXPECT_EQ(stav.Vystupy[i].PocatecniDOUT, p.v.o[i]) << "port " << i;
            EXPECT_EQ(stav.Smer, p.v.smer);
            EXPECT_EQ(stav.PullUp, p.v.pullUp);
        } else {
            EXPECT_EQ(posledni, p.zprava);
            EXPECT_EQ(stav.Smer, pred.Smer);
            EXPECT_EQ(stav.PullUp, pred.PullUp);
        }
        for (uint32_t a : g_adresy) ASSERT_LT(a, 64u);
    }
}

TEST_F(Zone5Test, MissingReadFunctionIsNamed) {
    Karta({});
    knihovna_.Odeber("OX952_EEPROM_RD");
    std::string zprava;
    EXPECT_FALSE(NajdiZone5(karta_, zprava));
    EXPECT_EQ(zprava, "Chyba načtení funkce OX952_EEPROM_RD (GetProcAddress)");
}

const std::array<uint8_t, 6> kStare = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
const std::array<uint8_t, 6> kNove = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};

// The image lands word for word; what lies before and behind it stays; reading it
// gives the values written.
TEST_F(Zone5Test, WriteLeavesExactlyTheImage) {
    const Slova ocekavany = {0x8900, 0x8001, 0x8901, 0x8002, 0x8902, 0x8003, 0x8903, 0x8004, 0x8904,
                             0x8005, 0x8905, 0x8006, 0x8920, 0x8015, 0x8921, 0x0000, 0x0000};
    const struct {
        std::optional<Slova> obraz;
        uint32_t start;
    } pripady[] = {{std::nullopt, 9}, {ObrazSZone5Na(2, {}), 2}, {ObrazSZone5Na(47, {}), 47}};
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.start);
        Karta({p.obraz});
        const Slova pred = Obsah();
        std::string posledni;
        ASSERT_TRUE(Zapis(kNove, 0x15, 0x00, posledni));
        EXPECT_EQ(posledni, kZapsana);
        const Slova po = Obsah();
        for (uint32_t a = 0; a < 64; ++a) {
            const uint16_t ma = a >= p.start && a < p.start + 17 ? ocekavany[a - p.start] : pred[a];
            EXPECT_EQ(po[a], ma) << a;
        }
        U_GDV::TStavDIO stav = U_GDV::VychoziStav(U_GDV::kGDV5830S);
        ASSERT_TRUE(Cti(U_GDV::kGDV5830S, stav, posledni));
        for (int i = 0; i < 6; ++i) EXPECT_EQ(stav.Vystupy[i].PocatecniDOUT, kNove[i]);
        EXPECT_EQ(stav.Smer, 0x15);
        EXPECT_EQ(stav.PullUp, 0x00);
    }
}

TEST_F(Zone5Test, WriteRefusedWhenZone5StartsAt48) {
    Karta({ObrazSZone5Na(48, {0x0000})});
    const Slova pred = Obsah();
    std::string posledni;
    EXPECT_FALSE(Zapis(kNove, 0x15, 0x80, posledni));
    EXPECT_EQ(posledni, "Chyba programování karty (nedostatečný prostor pro Zone5 v EEPROM)");
    EXPECT_EQ(Obsah(), pred);
}

TEST_F(Zone5Test, ErasedZone5FailsToReadUntilWritten) {
    Karta({ObrazSZone5Na(5, {})});
    U_GDV::TStavDIO stav = U_GDV::VychoziStav(U_GDV::kGDV5830S);
    std::string posledni;
    EXPECT_FALSE(Cti(U_GDV::kGDV5830S, stav, posledni));
    EXPECT_EQ(posledni, kChybna);
    EXPECT_TRUE(Zapis(kNove, 0x3F, 0x80, posledni));
    EXPECT_TRUE(Cti(U_GDV::kGDV5830S, stav, posledni));
    EXPECT_EQ(stav.Smer, 0x3F);
}

// A write that fails, throws or is silently lost at any one of the 17 words: the
// zone then reads as before, as the defaults, or not at all, never as a mix; when
// the write reports success the zone reads as written.
TEST_F(Zone5Test, WriteInterruptedAtEachWordNeverLeavesAMix) {
    // The default image with the old configuration in its Zone5 (at 9).
    Karta({});
    std::string posledni;
    ASSERT_TRUE(Zapis(kStare, 0x05, 0x80, posledni));
    const Slova stary = Obsah();
    for (const char* druh : {"failWrite", "throwWrite", "lostWrite"}) {
        for (uint32_t k = 0; k < 17; ++k) {
            SCOPED_TRACE(std::string(druh) + " at word " + std::to_string(k));
            Karta({stary, {{druh, {9 + k}}}});
            const bool zapsano = Zapis(kNove, 0x2A, 0x00, posledni);
            if (std::string(druh) != "lostWrite") {
                EXPECT_FALSE(zapsano);
            }
            U_GDV::TStavDIO stav = U_GDV::VychoziStav(U_GDV::kGDV5830S);
            std::string cteni;
            const bool precteno = Cti(U_GDV::kGDV5830S, stav, cteni);
            std::array<uint8_t, 6> o{};
            for (int i = 0; i < 6; ++i) o[i] = stav.Vystupy[i].PocatecniDOUT;
            const bool jakNove = precteno && o == kNove && stav.Smer == 0x2A && stav.PullUp == 0x00;
            if (zapsano) {
                EXPECT_EQ(posledni, kZapsana);
                EXPECT_TRUE(jakNove);
                continue;
            }
            EXPECT_EQ(posledni, kZapisu);
            const bool jakStare = o == kStare && stav.Smer == 0x05 && stav.PullUp == 0x80;
            const bool vychozi = o == std::array<uint8_t, 6>{} && stav.Smer == 0 && stav.PullUp == 0x80;
            EXPECT_TRUE(!precteno || jakStare || vychozi)
                << "read as o0=" << int{o[0]} << " smer=" << int{stav.Smer} << " pullup=" << int{stav.PullUp};
        }
    }
}

// A worn cell at the first key word keeps the old key (0x8900, the same as the new
// one) while the end word is "written"; a later failure must not leave the old key in
// front of half-new entries. The lost end word is found by reading it back, before any
// entry is touched: the write fails and the zone holds the old list, word for word.
TEST_F(Zone5Test, LostEndWordStopsTheWriteBeforeAnyEntry) {
    Karta({});
    std::string posledni;
    ASSERT_TRUE(Zapis(kStare, 0x05, 0x80, posledni));
    const Slova stary = Obsah();
    for (uint32_t k = 1; k < 17; ++k) {
        SCOPED_TRACE("second fault at word " + std::to_string(k));
        Karta({stary, {{"lostWrite", {9}}, {"failWrite", {9 + k}}}});
        EXPECT_FALSE(Zapis(kNove, 0x2A, 0x00, posledni));
        EXPECT_EQ(posledni, kZapisu);
        EXPECT_EQ(Obsah(), stary);
        U_GDV::TStavDIO stav = U_GDV::VychoziStav(U_GDV::kGDV5830S);
        std::string cteni;
        ASSERT_TRUE(Cti(U_GDV::kGDV5830S, stav, cteni));
        for (int i = 0; i < 6; ++i) EXPECT_EQ(stav.Vystupy[i].PocatecniDOUT, kStare[i]);
        EXPECT_EQ(stav.Smer, 0x05);
    }
}

// Every pair of faults: a word silently lost at one place of the image and a failing
// write at another. Whatever happens, the zone never reads as a mix of old and new.
TEST_F(Zone5Test, TwoFaultsNeverLeaveAMix) {
    Karta({});
    std::string posledni;
    ASSERT_TRUE(Zapis(kStare, 0x05, 0x80, posledni));
    const Slova stary = Obsah();
    int pripadu = 0;
    for (uint32_t ztraceno = 0; ztraceno < 17; ++ztraceno) {
        for (uint32_t selhalo = 0; selhalo < 17; ++selhalo) {
            if (selhalo == ztraceno) continue;
            SCOPED_TRACE("lost " + std::to_string(ztraceno) + ", failed " + std::to_string(selhalo));
            Karta({stary, {{"lostWrite", {9 + ztraceno}}, {"failWrite", {9 + selhalo}}}});
            const bool zapsano = Zapis(kNove, 0x2A, 0x00, posledni);
            U_GDV::TStavDIO stav = U_GDV::VychoziStav(U_GDV::kGDV5830S);
            std::string cteni;
            const bool precteno = Cti(U_GDV::kGDV5830S, stav, cteni);
            std::array<uint8_t, 6> o{};
            for (int i = 0; i < 6; ++i) o[i] = stav.Vystupy[i].PocatecniDOUT;
            const bool jakNove = o == kNove && stav.Smer == 0x2A && stav.PullUp == 0x00;
            const bool jakStare = o == kStare && stav.Smer == 0x05 && stav.PullUp == 0x80;
            const bool vychozi = o == std::array<uint8_t, 6>{} && stav.Smer == 0 && stav.PullUp == 0x80;
            EXPECT_FALSE(zapsano);
            EXPECT_TRUE(!precteno || jakStare || vychozi || jakNove)
                << "read as o0=" << int{o[0]} << " o5=" << int{o[5]} << " smer=" << int{stav.Smer};
            ++pripadu;
        }
    }
    EXPECT_EQ(pripadu, 272);
}

}  // namespace
