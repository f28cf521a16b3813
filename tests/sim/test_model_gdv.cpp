// The digital I/O card model through the in-process driver library on a virtual
// clock: ports, directions, pull-ups, the signals at the lines, and Zone5 applied when
// the simulated PC starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "drivers/U_GDV.h"
#include "sim/ModelGDV.h"
#include "SimApi.h"
#include "tests/common/Prostredi.h"

namespace {

using simtest::Api;
constexpr uint64_t MS = 1'000'000;

class GDVSim : public ::testing::Test {
protected:
    void TearDown() override { sim::NahrajText(R"({"cards": []})"); }

    // Loads a configuration (the PC starts) and opens card 0.
    void Nahraj(const nlohmann::json& konfigurace) {
        simtest::Nahraj(konfigurace.dump());
        zapnuto = vc.cas.Ns();
        ASSERT_EQ(api.Open(0, 1), 0u);
        uint32_t d = 0;
        ASSERT_EQ(api.BAR11_BaseAdr(0, &baze, &d), 0u);
    }
    uint8_t Cti(uint32_t o) { return api.BAR_Read8(baze, o); }
    void Zapis(uint32_t o, uint8_t v) { api.BAR_Write8(baze, o, v); }
    void Na(uint64_t ms) { vc.cas.Posun(zapnuto + ms * MS - vc.cas.Ns()); }
    std::map<uint32_t, sim::PocetPristupu> Nezname() { return sim::Karta(0)->NeznamePristupy(sim::Okno::BAR11); }

    simtest::VirtualniCas vc;
    Api api;
    void* baze = nullptr;
    uint64_t zapnuto = 0;
};

nlohmann::json Konstanty(uint32_t model) {
    nlohmann::json porty = nlohmann::json::array();
    for (int p = 0; p < 6; ++p) porty.push_back({{"source", "constant"}, {"value", 0x10 + p}});
    return {{"cards", {{{"model", model}, {"ports", porty}}}}};
}

// An input reads its lines, an output its latch; writes to an input are latched and
// appear when it turns to output; the direction register keeps bits 6 and 7.
TEST_F(GDVSim, PortsFollowTheirDirection) {
    Nahraj(Konstanty(770));
    EXPECT_EQ(Cti(0x080), 0x00);
    EXPECT_EQ(Cti(0x084), 0x80);
    for (uint32_t p = 0; p < 6; ++p) EXPECT_EQ(Cti(4 * p), 0x10 + p);
    Zapis(0x008, 0x5A);
    EXPECT_EQ(Cti(0x008), 0x12);
    Zapis(0x080, 0xC4);
    EXPECT_EQ(Cti(0x080), 0xC4);
    EXPECT_EQ(Cti(0x008), 0x5A);
    EXPECT_EQ(Cti(0x000), 0x10);
    Zapis(0x080, 0x00);
    EXPECT_EQ(Cti(0x008), 0x12);
    EXPECT_TRUE(Nezname().empty());
}

// GDV-5930S: port 0 drives and port 1 reads whatever the register says.
TEST_F(GDVSim, FixedDirectionsOfTheGDV5930S) {
    Nahraj(Konstanty(772));
    Zapis(0x000, 0x77);
    Zapis(0x004, 0x66);
    for (uint8_t smer : {0x00, 0x02, 0x3F}) {
        Zapis(0x080, smer);
        EXPECT_EQ(Cti(0x080), smer);
        EXPECT_EQ(Cti(0x000), 0x77) << int{smer};
        EXPECT_EQ(Cti(0x004), 0x11) << int{smer};
    }
}

TEST_F(GDVSim, SignalSourcesAndTheCable) {
    Nahraj({{"cards",
             {{{"model", 770},
               {"ports",
                {{{"source", "walking"}, {"periodMs", 100}},
                 {{"source", "counter"}, {"periodMs", 10}},
                 nullptr,
                 {{"source", "loopback"}, {"from", 4}}}}}}}});
    const struct {
        uint64_t ms;
        uint8_t chodici, citac;
    } pripady[] = {{0, 0x01, 0}, {350, 0x08, 35}, {850, 0x01, 85}, {2570, 0x02, 1}};
    for (const auto& p : pripady) {
        Na(p.ms);
        EXPECT_EQ(Cti(0x000), p.chodici) << p.ms;
        EXPECT_EQ(Cti(0x004), p.citac) << p.ms;
    }
    EXPECT_EQ(Cti(0x008), 0xA5);  // the default left in place by null
    // Port 4 an input: nothing drives the cable, the pull-ups decide.
    EXPECT_EQ(Cti(0x00C), 0xFF);
    Zapis(0x084, 0x00);
    EXPECT_EQ(Cti(0x00C), 0x00);
    Zapis(0x010, 0x96);
    Zapis(0x080, 0x10);
    EXPECT_EQ(Cti(0x00C), 0x96);
}

// Zone5 of the EEPROM sets directions, latches and pull-ups at power-up; one that
// cannot be read gives the power-up defaults.
TEST_F(GDVSim, Zone5AppliedWhenThePCStarts) {
    nlohmann::json obraz = {0x9601, 0x0000, 0x8900, 0x8011, 0x8902, 0x8033, 0x8920, 0x80C5, 0x8921, 0x0000, 0x0000};
    nlohmann::json k = Konstanty(770);
    k["cards"][0]["eeprom"] = {{"image", obraz}};
    Nahraj(k);
    EXPECT_EQ(Cti(0x080), 0xC5);
    EXPECT_EQ(Cti(0x084), 0x00);
    EXPECT_EQ(Cti(0x000), 0x11);
    EXPECT_EQ(Cti(0x004), 0x11);  // input: its constant
    EXPECT_EQ(Cti(0x008), 0x33);
    Zapis(0x080, 0x02);
    EXPECT_EQ(Cti(0x004), 0x00);  // port 1's latch had no entry

    obraz[3] = 0x8111;  // bad value word: the zone is not applied
    k["cards"][0]["eeprom"] = {{"image", obraz}};
    Nahraj(k);
    EXPECT_EQ(Cti(0x080), 0x00);
    EXPECT_EQ(Cti(0x084), 0x80);
}

// A Zone5 written while the program runs changes nothing until the library loads
// again; with a state directory the card then comes up configured.
TEST_F(GDVSim, WrittenZone5TakesEffectAfterARestart) {
    const auto slozka = std::filesystem::temp_directory_path() / ("trivalo-gdv-" + std::to_string(testy::CisloProcesu()));
    std::filesystem::remove_all(slozka);
    nlohmann::json k = Konstanty(770);
    k["stateDir"] = slozka.string();
    Nahraj(k);
    // The default image's Zone5 starts at 9: the direction entry's value is word 22.
    ASSERT_EQ(api.EEPROM_WR(0, 22, 0x8009), 0u);
    ASSERT_EQ(api.EEPROM_WR(0, 10, 0x80AB), 0u);
    EXPECT_EQ(Cti(0x080), 0x00);
    Nahraj(k);
    EXPECT_EQ(Cti(0x080), 0x09);
    EXPECT_EQ(Cti(0x000), 0xAB);
    std::filesystem::remove_all(slozka);
}

TEST_F(GDVSim, PortsKeyIsChecked) {
    const struct {
        nlohmann::json karta;
        std::string chyba;
    } pripady[] = {
        {{{"model", 576}, {"ports", nlohmann::json::array()}}, "/cards/0/ports: only a digital I/O card"},
        {{{"model", 770}, {"ports", {{{"source", "sine"}}}}}, "/cards/0/ports/0/source: expected \"constant\""},
        {{{"model", 770}, {"ports", {{{"source", "loopback"}}}}}, "/cards/0/ports/0: missing key \"from\""},
        {{{"model", 770}, {"ports", {nullptr, {{"source", "loopback"}, {"from", 1}}}}},
         "/cards/0/ports/1/from: a port cannot be cabled to itself"},
        {{{"model", 770}, {"ports", {{{"source", "walking"}, {"value", 1}}}}},
         "/cards/0/ports/0/value: not a key of a \"walking\" source"},
        {{{"model", 770}, {"ports", {{{"source", "counter"}, {"periodMs", 0}}}}},
         "/cards/0/ports/0/periodMs: must be above 0"},
        {{{"model", 772}, {"ports", nlohmann::json::array({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr})}},
         "/cards/0/ports: more than 6 ports"},
    };
    for (const auto& p : pripady) {
        const std::string chyba = sim::NahrajText(nlohmann::json{{"cards", {p.karta}}}.dump());
        EXPECT_NE(chyba.find(p.chyba), std::string::npos) << chyba;
    }
}

// The program's opening read and sampling on the model: the opening read sees the
// latches, sampling sees the lines.
TEST_F(GDVSim, ProgramSequencesOnTheModel) {
    Nahraj(Konstanty(772));
    Zapis(0x00C, 0x3C);
    Zapis(0x080, 0x02);
    TKarta karta;
    karta.BAR11 = {baze, api.BAR_Read8, api.BAR_Write8};
    U_GDV::TStavDIO s = U_GDV::VychoziStav(U_GDV::kGDV5930S);
    U_GDV::CteniPriOtevreni(U_GDV::kGDV5930S, karta, s);
    EXPECT_EQ(s.Smer, 0x01);
    EXPECT_EQ(Cti(0x080), 0x01);
    EXPECT_EQ(s.Vystupy[3].TestDOUT, 0x3C);
    U_GDV::Vzorkovani(U_GDV::kGDV5930S, karta, s);
    const uint8_t ocekavane[8] = {1, 1, 0, 0, 1, 0, 0, 0};  // 0x13: port 3's input constant
    for (int b = 0; b < 8; ++b) EXPECT_EQ(s.Bity[3][b], ocekavane[b]) << b;
}

}  // namespace
