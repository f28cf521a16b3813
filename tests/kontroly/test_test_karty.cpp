// The card test against the in-process simulator: the driver functions come from the
// simulator's table and the program's ticks and sleeps share one virtual clock with the
// cards, so the interrupt test's two seconds and the counters' waits cost no wall time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "access/U_Kx.h"
#include "kontroly/TestKarty.h"
#include "platform/Knihovna.h"
#include "platform/VirtualniCas.h"
#include "sim/Hodiny.h"
#include "sim/Simulator.h"
#include "tests/common/Prostredi.h"
#include "tests/sim/KartaNaSimulatoru.h"
#include "memory/Texty.h"

namespace {

constexpr const char* kKP = R"({"model": 578, "ain": [{"signal": "constant", "value": 0}, {"signal": "ramp", "amplitude": 8},
                                                     {"signal": "aout", "output": 0}]})";

class TestKartySim : public simtest::SimulatorMistoKnihovny {
protected:

    // Loads cards (a JSON list of card objects; empty: the simulator's default set).
    void Nahraj(const std::string& karty) {
        if (karty.empty()) {
            ASSERT_EQ(sim::NahrajText(R"({"interfaceVersion": 100, "driverVersion": 101, "cards": [
              {"model": 576, "bus": 2, "slot": 4, "cardId": 1}, {"model": 578, "bus": 2, "slot": 5, "cardId": 2},
              {"model": 770, "bus": 3, "slot": 0, "cardId": 3}, {"model": 772, "bus": 3, "slot": 1, "cardId": 4},
              {"model": 528, "bus": 4, "slot": 0, "cardId": 5}, {"model": 534, "bus": 4, "slot": 1, "cardId": 6}]})"),
                      "");
        } else {
            ASSERT_EQ(sim::NahrajText(R"({"cards": [)" + karty + "]}"), "");
        }
    }

    // The test of driver card `index`, opened and closed as a command does.
    ProtokolKarty Testuj(int32_t index, const Propojka* propojka = nullptr) {
        TInfoKnihovny info;
        std::string z;
        EXPECT_TRUE(NactiKnihovnu(info, z)) << z;
        TKarta karta;
        EXPECT_TRUE(NactiUdajeKarty(index, info.Knihovna, karta, z)) << z;
        EXPECT_TRUE(OtevriKartu(karta, z)) << z;
        ProtokolKarty p = TestujKartu(karta, propojka, "1.00", {});
        EXPECT_TRUE(ZavriKartu(karta, z)) << z;
        return p;
    }

    static const VysledekKontroly* Najdi(const ProtokolKarty& p, const std::string& id) {
        const auto it = std::find_if(p.Kontroly.begin(), p.Kontroly.end(), [&](const auto& k) { return k.Id == id; });
        return it == p.Kontroly.end() ? nullptr : &*it;
    }
    static std::string Vypis(const ProtokolKarty& p) {
        std::string t;
        for (const auto& k : p.Kontroly)
            t += k.Id + " | " + k.Hodnota + " | " + k.Mez + " | " + (k.VPoradku ? "OK" : "CHYBA " + k.Duvod) + "\n";
        return t;
    }
};

// Every check of a family passes on a sound card, and each family gets exactly its own.
TEST_F(TestKartySim, EveryFamilyRunsItsChecksAndPassesOnSoundCards) {
    const std::vector<std::string> identita = {"identity.type", "identity.serial", "identity.firmwareMcu",
                                               "identity.firmwareFpga", "identity.fpgaState"};
    const std::vector<std::string> irq = {"irq.count", "irq.timeMark"};
    const std::vector<std::string> citace = {"counters.advance", "counters.hold", "counters.clear"};
    const std::vector<std::string> ain = {"ain.gain1", "ain.gain2", "ain.gain4", "ain.gain8", "ain.gain16", "ain.gain32"};
    auto spoj = [](std::initializer_list<std::vector<std::string>> casti) {
        std::set<std::string> s;
        for (const auto& c : casti) s.insert(c.begin(), c.end());
        return s;
    };
    const std::vector<std::string> mfx = {"dout.readback", "config.read", "outputs.restored"};
    const std::vector<std::string> aout = {"aout0.range", "aout1.range", "aout0.readback", "aout1.readback"};
    const std::vector<std::string> lxr = {"dout.readback", "outputs.restored"};
    const std::set<std::string> ocekavane[] = {
        spoj({identita, irq, citace, ain, mfx}),        // MFX-5380KN
        spoj({identita, irq, citace, ain, mfx, aout}),  // MFX-5380KP
        spoj({irq, {"zone5.read"}}),                    // GDV-5830S
        spoj({irq, {"zone5.read"}}),                    // GDV-5930S
        spoj({identita, irq, citace, lxr}),             // LXR-5120S
        spoj({identita, irq, citace, lxr}),             // LXR-5260T
    };
    Nahraj("");
    for (int i = 0; i < 6; ++i) {
        const ProtokolKarty p = Testuj(i);
        std::set<std::string> ids;
        for (const auto& k : p.Kontroly) ids.insert(k.Id);
        EXPECT_EQ(ids, ocekavane[i]) << i;
        EXPECT_TRUE(p.VPoradku()) << i << "\n" << Vypis(p);
        EXPECT_EQ(SouhrnTestu(p), "Test karty: " + std::to_string(p.Kontroly.size()) + "/" +
                                      std::to_string(p.Kontroly.size()) + " v pořádku");
        EXPECT_EQ(p.VyrobniCislo, i < 2 || i > 3 ? "SIM-00000" + std::to_string(i + 1) : "none");
        EXPECT_EQ(p.VerzeInterface, "1.00");
        EXPECT_EQ(p.VerzeDriver, "1.01");
    }
}

// Each fault shows as its check failed with the reason, the test going on to the end.
TEST_F(TestKartySim, FaultsFailTheirCheckWithTheReason) {
    const struct {
        const char* karta;
        const char* kontrola;
        const char* duvod;
    } pripady[] = {
        {R"({"model": 576, "mcu": {"fault": {"kind": "silent"}}})", "identity.serial",
         "Chyba volání funkce VRP_Povel_0 – mikrokontrolér karty neodpovídá"},
        {R"({"model": 576, "mcu": {"fault": {"kind": "silent"}}})", "config.read", kChybaCteniEEPROM},
        {R"({"model": 576, "typeDesignation": "GDV-5830S"})", "identity.type", "nepatří k modelu MFX-5380KN"},
        {R"({"model": 528, "fpgaBooted": false})", "identity.fpgaState", "boot error"},
        {R"({"model": 528, "fpgaBooted": false})", "identity.firmwareFpga", "FPGA nenaběhlo"},
        {R"({"model": 770, "faults": [{"function": "OX952_IRQ_Wait", "return": 5}]})", "irq.count", "žádné přerušení"},
        {R"({"model": 534, "faults": [{"function": "OX952_IRQ_Count", "throw": "broken"}]})", "irq.count",
         "nelze přečíst"},
        {R"({"model": 770, "stuckBits": [{"offset": "0x208", "mask": "0xFF", "value": 0}]})", "irq.timeMark",
         "mimo mez"},
        {R"({"model": 528, "counters": [{}, {"stuck": true}]})", "counters.advance", "nepohnuly se: CNT1"},
        {R"({"model": 534, "counters": [{}, {}, {}, {"stuck": true}]})", "counters.advance", "nepohnuly se: CNT3"},
        {R"({"model": 576, "counters": [{"alwaysRunning": true}]})", "counters.hold", "se změnily: CNT0"},
        {R"({"model": 528, "stuckBits": [{"offset": "0x280", "mask": 1, "value": 1}]})", "counters.clear",
         "nenulové: CNT1"},
        {R"({"model": 578, "conversionTimeUs": 1000000})", "ain.gain8", "převod neskončil"},
        {R"({"model": 576, "stuckBits": [{"offset": 4, "mask": "0x80", "value": 0}]})", "dout.readback",
         "0xAA přečteno jako 0x2A"},
        {R"({"model": 528, "stuckBits": [{"offset": 4, "mask": 1, "value": 1}]})", "dout.readback",
         "0xAA přečteno jako 0xAB"},
        {R"({"model": 576, "stuckBits": [{"offset": 4, "mask": 1, "value": 1, "afterWrites": 2}]})", "outputs.restored",
         "nejsou jako před testem"},
        {R"({"model": 578, "aoutRanges": [3, 1]})", "aout0.range", "nevybírá žádný rozsah"},
        {R"({"model": 578, "stuckBits": [{"offset": "0x4C", "mask": "0xFF", "value": 0}]})", "aout1.readback",
         "0x5555 přečteno jako 0x0055"},
        {R"({"model": 576, "mcu": {"fault": {"kind": "silent", "commands": ["0x0A"]}}})", "config.read",
         kChybaCteniEEPROM},
        {R"({"model": 770, "eeprom": {"failRead": [12]}})", "zone5.read", kChybaCteniEEPROM},
        {R"({"model": 772, "eeprom": {"image": ["0x9601", 0, "0x8920", "0xC0", 0]}})", "zone5.read", "bity 6-7"},
        {R"({"model": 770, "eeprom": {"image": ["0x9601", 0, "0x8920", "0x8100"]}})", "zone5.read", "chybná data"},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.karta);
        Nahraj(p.karta);
        const ProtokolKarty protokol = Testuj(0);
        const VysledekKontroly* k = Najdi(protokol, p.kontrola);
        ASSERT_NE(k, nullptr) << Vypis(protokol);
        EXPECT_FALSE(k->VPoradku) << Vypis(protokol);
        EXPECT_NE(k->Duvod.find(p.duvod), std::string::npos) << k->Duvod;
        EXPECT_FALSE(protokol.VPoradku());
        EXPECT_NE(SouhrnTestu(protokol).find(k->Nazev), std::string::npos) << SouhrnTestu(protokol);
        // The interrupt test still ran at the end: the card test never stops half-way.
        EXPECT_NE(Najdi(protokol, "irq.count"), nullptr);
    }
}

// The time-mark check judges every reading: one interrupt more than 50 ms late fails
// it, however quick the others were; interrupts within 40 ms of their marks pass, on
// the counter cards too, whose tab takes a reading of 0xF9 for 0.
TEST_F(TestKartySim, EveryTimeMarkReadingIsJudged) {
    const struct {
        uint32_t model;
        uint32_t latencyUs;
        bool vPoradku;
    } pripady[] = {
        {576, 40000, true}, {576, 100000, false}, {528, 40000, true},
        {534, 100000, false}, {770, 40000, true}, {770, 100000, false},
    };
    for (const auto& p : pripady) {
        const std::string karta =
            R"({"model": )" + std::to_string(p.model) + R"(, "irqLatencyUs": )" + std::to_string(p.latencyUs) + "}";
        SCOPED_TRACE(karta);
        Nahraj(karta);
        const ProtokolKarty protokol = Testuj(0);
        const VysledekKontroly* k = Najdi(protokol, "irq.timeMark");
        ASSERT_NE(k, nullptr) << Vypis(protokol);
        EXPECT_EQ(k->VPoradku, p.vPoradku) << Vypis(protokol);
        if (!p.vPoradku) {
            EXPECT_NE(k->Duvod.find("ms po své značce"), std::string::npos) << k->Duvod;
        }
        // The count of interrupts is not what fails here.
        EXPECT_TRUE(Najdi(protokol, "irq.count")->VPoradku) << Vypis(protokol);
    }
}

// With a plug each wired output is driven and its input must follow; a wire the card
// does not have (the plug says so, the cables do not) fails.
TEST_F(TestKartySim, LoopBackPlugPassesWhereWiredAndFailsWhereNot) {
    const struct {
        const char* karta;
        const char* propojka;
        const char* kontrola;
        bool vPoradku;
    } pripady[] = {
        // GDV-5830S: ports 3 and 4 are cabled to each other, port 1 counts by itself.
        {R"({"model": 770})", R"({"dio": [{"out": 3, "in": 4}]})", "plug.dio3to4", true},
        {R"({"model": 770})", R"({"dio": [{"out": 4, "in": 3}]})", "plug.dio4to3", true},
        {R"({"model": 770})", R"({"dio": [{"out": 0, "in": 1}]})", "plug.dio0to1", false},
        // GDV-5930S: port 1 is cabled from port 0, which is always an output.
        {R"({"model": 772})", R"({"dio": [{"out": 0, "in": 1}]})", "plug.dio0to1", true},
        {R"({"model": 772})", R"({"dio": [{"out": 1, "in": 2}]})", "plug.dio1to2", false},
        {R"({"model": 576, "din": {"pattern": "loopback"}})", R"({"dout": [{"out": 5, "in": 5}]})", "plug.dout5toDin5", true},
        {R"({"model": 576, "din": {"pattern": "loopback"}})", R"({"dout": [{"out": 5, "in": 6}]})", "plug.dout5toDin6", false},
        {R"({"model": 576})", R"({"dout": [{"out": 0, "in": 0}]})", "plug.dout0toDin0", false},
        {R"({"model": 528, "din": {"pattern": "loopback"}})", R"({"dout": [{"out": 7, "in": 7}]})", "plug.dout7toDin7", true},
        // MFX-5380KP: AIN2 cabled from AOUT0 (range +-5 V), AIN1 a ramp.
        {kKP, R"({"aout": [{"out": 0, "in": 2}]})", "plug.aout0toAin2", true},
        {kKP, R"({"aout": [{"out": 0, "in": 1, "tolerance": 0.5}]})", "plug.aout0toAin1", false},
        {R"({"model": 578, "aoutRanges": [3, 2], "ain": [{"signal": "aout"}]})", R"({"aout": [{"out": 0, "in": 0}]})",
         "plug.aout0toAin0", false},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(std::string(p.karta) + " " + p.propojka);
        Nahraj(p.karta);
        Propojka propojka;
        std::string chyba;
        ASSERT_TRUE(CtiPropojku(p.propojka, propojka, chyba)) << chyba;
        const ProtokolKarty protokol = Testuj(0, &propojka);
        EXPECT_TRUE(protokol.SPropojkou);
        const VysledekKontroly* k = Najdi(protokol, p.kontrola);
        ASSERT_NE(k, nullptr) << Vypis(protokol);
        EXPECT_EQ(k->VPoradku, p.vPoradku) << Vypis(protokol);
        // Whatever the plug did, the outputs are back as they were.
        const VysledekKontroly* vraceno = Najdi(protokol, "outputs.restored");
        ASSERT_NE(vraceno, nullptr) << Vypis(protokol);
        EXPECT_TRUE(vraceno->VPoradku) << Vypis(protokol);
    }
}

// A plug that names other models adds nothing; one whose lines a card lacks adds only
// the checks of the lines it has.
TEST_F(TestKartySim, PlugOnlyForTheModelsAndLinesItFits) {
    Nahraj(R"({"model": 576, "din": {"pattern": "loopback"}})");
    Propojka jiny;
    std::string chyba;
    ASSERT_TRUE(CtiPropojku(R"({"models": ["GDV-5830S"], "dout": [{"out": 0, "in": 0}]})", jiny, chyba)) << chyba;
    ProtokolKarty p = Testuj(0, &jiny);
    EXPECT_FALSE(p.SPropojkou);
    EXPECT_EQ(Najdi(p, "plug.dout0toDin0"), nullptr);

    Propojka smisena;
    ASSERT_TRUE(CtiPropojku(R"({"models": ["MFX-5380KN"], "dio": [{"out": 3, "in": 4}], "dout": [{"out": 0, "in": 0}],
                               "aout": [{"out": 0, "in": 2}]})", smisena, chyba)) << chyba;
    p = Testuj(0, &smisena);
    EXPECT_NE(Najdi(p, "plug.dout0toDin0"), nullptr);
    EXPECT_EQ(Najdi(p, "plug.dio3to4"), nullptr);
    EXPECT_EQ(Najdi(p, "plug.aout0toAin2"), nullptr);
    EXPECT_TRUE(p.VPoradku()) << Vypis(p);
}

TEST(Propojka, BadPlugFilesAreRefusedWithWhatIsWrong) {
    const struct {
        const char* json;
        const char* chyba;
    } pripady[] = {
        {"{", "neplatný JSON"},
        {"[]", "objekt JSON"},
        {R"({"dio": [{"out": 3, "in": 4}], "din": []})", "neznámý klíč 'din'"},
        {R"({"dio": [{"out": 6, "in": 4}]})", "dio[0]"},
        {R"({"dout": [{"out": 0}]})", "dout[0]"},
        {R"({"dout": [{"out": 8, "in": 0}]})", "dout[0]"},
        {R"({"dout": [{"out": 0, "in": 16}]})", "dout[0]"},
        {R"({"aout": [{"out": 2, "in": 0}]})", "aout[0]"},
        {R"({"aout": [{"out": 0, "in": 0, "tolerance": 0}]})", "aout[0]"},
        {R"({"aout": [{"out": 0, "in": 0, "tol": 1}]})", "aout[0]"},
        {R"({"models": "GDV-5830S"})", "models"},
    };
    for (const auto& p : pripady) {
        Propojka x;
        std::string chyba;
        EXPECT_FALSE(CtiPropojku(p.json, x, chyba)) << p.json;
        EXPECT_NE(chyba.find(p.chyba), std::string::npos) << p.json << ": " << chyba;
    }
    Propojka x;
    std::string chyba;
    ASSERT_TRUE(CtiPropojku(R"({"aout": [{"out": 1, "in": 7, "tolerance": 0.2}], "dout": [{"out": 7, "in": 15}]})", x, chyba));
    ASSERT_EQ(x.AOUT.size(), 1u);
    EXPECT_EQ(x.AOUT[0].Vystup, 1);
    EXPECT_EQ(x.AOUT[0].Vstup, 7);
    EXPECT_DOUBLE_EQ(x.AOUT[0].Tolerance, 0.2);
    ASSERT_EQ(x.DOUT.size(), 1u);
    EXPECT_EQ(x.DOUT[0].Vstup, 15);
}

// The card's memories are only read: with a state directory the simulator would create
// a card's EEPROM or microcontroller file at its first write.
TEST_F(TestKartySim, TheCardsMemoriesAreNeverWritten) {
    testy::DocasnaSlozka slozka("trivalo_test_karty");
    const std::string d = slozka.Cesta().generic_string();
    ASSERT_EQ(sim::NahrajText(R"({"stateDir": ")" + d + R"(", "cards": [{"model": 578, "din": {"pattern": "loopback"},
        "ain": [{"signal": "aout"}]}, {"model": 770}, {"model": 528, "din": {"pattern": "loopback"}}]})"), "");
    Propojka propojka;
    std::string chyba;
    ASSERT_TRUE(CtiPropojku(R"({"dio": [{"out": 3, "in": 4}], "dout": [{"out": 0, "in": 0}], "aout": [{"out": 0, "in": 0}]})",
                            propojka, chyba));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Testuj(i, &propojka).VPoradku()) << i;
    std::vector<std::string> soubory;
    for (const auto& e : std::filesystem::directory_iterator(slozka.Cesta())) soubory.push_back(e.path().filename().string());
    EXPECT_TRUE(soubory.empty()) << soubory.front();
}

}  // namespace
