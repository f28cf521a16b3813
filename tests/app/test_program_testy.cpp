// The test tabs' commands of the built program against the built simulated library:
// values against the signals the simulator's configuration puts on the inputs, the JSON
// shapes, the refused values and the families without the function, and a card whose
// lock another program holds.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "platform/ZamekKarty.h"
#include "tests/app/ProgramNaSimulatoru.h"
#include "tests/common/Prostredi.h"

namespace {

using testy::Beh;

// The commands are run one process at a time through Spust against five simulated cards, and the
// tests compare exit status, stdout and stderr. Cards are addressed by their position in the SetUp
// list, 0 to 4, so reordering that list changes what nearly every expectation here means. Results
// are expected on stdout, progress and reasons on stderr, which is why JSON output can be parsed
// while messages are checked separately. Refusals must leave stdout empty. The last test also
// takes a card's lock in the test process itself, so the program meets a real competitor.
class ProgramTestu : public programtest::ProgramNaSimulatoru {
protected:
    void SetUp() override {
        // Rows by the names the tests expect: 0 is MFX-5380KN, 2 GDV-5930S, 3 LXR-5120S and 4
        // LXR-5260S; row 1 is the one with analog outputs. Bus and slot are written out because
        // the lock test names row 0 by them. The stuck counter makes a loaded value readable
        // without any drift.
        const nlohmann::json konfigurace = nlohmann::json::parse(R"({"cards": [
          {"model": 576, "bus": 7, "slot": 1, "uartClock": 921600000,
           "ain": [{"signal": "constant", "value": 2.5}, {"signal": "constant", "value": -1.25},
                   {"signal": "constant", "value": 0.3}],
           "din": {"pattern": "constant", "value": "0xA5C3"}, "counters": [{"stuck": true}]},
          {"model": 578, "bus": 7, "slot": 2, "uartClock": 921600000, "aoutRanges": [1, 2]},
          {"model": 772, "bus": 7, "slot": 3},
          {"model": 528, "bus": 7, "slot": 4, "uartClock": 921600000, "din": {"pattern": "constant", "value": "0x5A"}},
          {"model": 532, "bus": 7, "slot": 5, "uartClock": 921600000}
        ]})");
        Priprav("trivalo-testy", konfigurace);
    }
    nlohmann::json Json(const std::string& argumenty) {
        const Beh b = Spust(argumenty);
        // EXPECT, because gtest's ASSERT macros return without a value and so cannot be used in a
        // function that returns JSON. A failed run yields a null value instead of a parse
        // exception on empty or partial output.
        EXPECT_EQ(b.navrat, 0) << argumenty << "\n" << b.chyby;
        return b.navrat == 0 ? nlohmann::json::parse(b.vystup) : nlohmann::json{};
    }
};

// Lowest bit first, the order of the program's bit arrays: Bity(0x5A, 8) is 0 1 0 1 1 0 1 0.
std::vector<int> Bity(unsigned v, int pocet) {
    std::vector<int> b;
    for (int i = 0; i < pocet; ++i) b.push_back((v >> i) & 1);
    return b;
}

// One scan at the gains given: the constants in volts with four decimals, the gain
// reaching the card (0.3 V read at 32x on the ±0,3125V scale).
TEST_F(ProgramTestu, AnalogInputsAtTheGainsGiven) {
    const Beh text = Spust("ain 0");
    ASSERT_EQ(text.navrat, 0) << text.chyby;
    // The text is compared exactly, and 2.5 V comes back as 2,5001, so the JSON values below are
    // checked with a tolerance instead.
    EXPECT_NE(text.vystup.find("AIN0: 2,5001 V  (1x, ±10V)\nAIN1: -1,2500 V  (1x, ±10V)\n"), std::string::npos)
        << text.vystup;
    // One gain per input in order, so 32 belongs to AIN2 alone. Its scale is 10 V / 32 = 0.3125 V,
    // which holds 0.3 V but would clip the 2.5 V on AIN0.
    const auto j = Json("ain 0 --json --gain 1,1,32,1,1,1,1,1");
    EXPECT_EQ(j["model"], "MFX-5380KN");
    ASSERT_EQ(j["inputs"].size(), 8u);
    EXPECT_EQ(j["inputs"][2]["gain"], 32);
    EXPECT_EQ(j["inputs"][2]["range"], "±0,3125V");
    EXPECT_NEAR(j["inputs"][2]["volts"].get<double>(), 0.3, 0.0001);
    EXPECT_NEAR(j["inputs"][0]["volts"].get<double>(), 2.5, 0.0005);
    EXPECT_EQ(j["inputs"][0].size(), 5u);  // input, gain, range, volts, code
    // A single gain applies to all inputs, and the x suffix is accepted. 10 V / 8 = 1.25 V is the
    // very end of the scale, so an exact comparison works.
    EXPECT_EQ(Json("ain 0 --json --gain 8x")["inputs"][0]["volts"], 1.25);  // clipped at the ±1,25V scale
}

TEST_F(ProgramTestu, DigitalInputsAndOutputs) {
    const Beh din = Spust("din 0");
    ASSERT_EQ(din.navrat, 0) << din.chyby;
    // 0xA5C3 splits into the low byte 0xC3 on DIN0-DIN7 and the high byte 0xA5 on DIN8-DIN15, each
    // printed with its lowest line first.
    EXPECT_EQ(din.vystup, "DIN0-DIN7: 1 1 0 0 0 0 1 1  (0xC3)\nDIN8-DIN15: 1 0 1 0 0 1 0 1  (0xA5)\n");
    const auto j = Json("din 0 --json");
    EXPECT_EQ(j["count"], 16);
    EXPECT_EQ(j["value"], 0xA5C3);
    EXPECT_EQ(j["bits"], Bity(0xA5C3, 16));
    const auto lxr = Json("din 3 --json");
    EXPECT_EQ(lxr["model"], "LXR-5120S");
    EXPECT_EQ(lxr["value"], 0x5A);
    EXPECT_EQ(lxr["count"], 8);

    const Beh dout = Spust("dout 0 0xA5 --json");
    ASSERT_EQ(dout.navrat, 0) << dout.chyby;
    EXPECT_EQ(dout.chyby, "Data zapsána\n");
    const auto d = nlohmann::json::parse(dout.vystup);
    EXPECT_EQ(d["written"], 0xA5);
    EXPECT_EQ(d["readBack"], 0xA5);
    EXPECT_EQ(d["bits"], Bity(0xA5, 8));
    EXPECT_EQ(Spust("dout 3 129").vystup, "DOUT0-DOUT7: 1 0 0 0 0 0 0 1  (0x81)\n");
    EXPECT_EQ(Json("dout 3 0x0F --rtdout 0xF0 --json")["rtdout"], 0xF0);
}

TEST_F(ProgramTestu, AnalogOutputsInTheJumpersRanges) {
    const Beh cti = Spust("aout 1");
    ASSERT_EQ(cti.navrat, 0) << cti.chyby;
    // Zero volts is mid-scale 0x8000 on the bipolar range but 0x0000 on the unipolar one, so this
    // also shows that each output uses its own configured range.
    EXPECT_EQ(cti.vystup, "AOUT0: 0,000 V  (±5V, kód 0x8000)\nAOUT1: 0,000 V  (0÷10V, kód 0x0000)\n");
    // Both a decimal point and a decimal comma are accepted, as is a negative value after a space.
    const Beh nastav = Spust("aout 1 --aout0 -2.5 --aout1 7,5 --json");
    ASSERT_EQ(nastav.navrat, 0) << nastav.chyby;
    EXPECT_EQ(nastav.chyby, "Data zapsána\n");
    const auto j = nlohmann::json::parse(nastav.vystup);
    EXPECT_EQ(j["outputs"][0]["range"], "±5V");
    EXPECT_EQ(j["outputs"][0]["rangeCode"], 1);
    EXPECT_EQ(j["outputs"][0]["volts"], -2.5);
    EXPECT_EQ(j["outputs"][1]["volts"], 7.5);
    // 7.5 / 10 * 65535 = 49151.25, giving 49151; a full scale of 65536 would give 49152.
    EXPECT_EQ(j["outputs"][1]["code"], 49151);
}

// The actions in the order given within one run: CNT0 is stuck, so it holds exactly
// what was loaded; cleared, every counter reads 0.
TEST_F(ProgramTestu, CountersActionsInOrder) {
    const Beh b = Spust("counters 0 start read clear read --preset 0=1000 --mode 1=updown --reset 1=high --json");
    ASSERT_EQ(b.navrat, 0) << b.chyby;
    EXPECT_EQ(b.chyby, "Čítače vynulovány\n");
    // Two reads give two JSON documents, one per line. The count must hold before the output is
    // split at its first newline.
    ASSERT_EQ(std::count(b.vystup.begin(), b.vystup.end(), '\n'), 2) << b.vystup;
    const auto prvni = nlohmann::json::parse(b.vystup.substr(0, b.vystup.find('\n')));
    const auto druhy = nlohmann::json::parse(b.vystup.substr(b.vystup.find('\n') + 1));
    EXPECT_EQ(prvni["counters"][0]["value"], 1000);
    EXPECT_EQ(prvni["counters"][0].size(), 7u);  // counter, value, status, a, b, r, error
    EXPECT_EQ(druhy["counters"][0]["value"], 0);
    EXPECT_EQ(druhy["counters"][1]["value"], 0);
    // The two trailing spaces are part of the check: they prove the number ends there, so 420
    // would not pass as 42.
    EXPECT_EQ(Spust("counters 0 start read --preset 0=42").vystup.substr(0, 10), "CNT0: 42  ");

    const auto lxr = nlohmann::json::parse(Spust("counters 4 start read --json").vystup);
    ASSERT_EQ(lxr["counters"].size(), 24u);
    EXPECT_TRUE(lxr["counters"][0].contains("input"));
    EXPECT_FALSE(lxr["counters"][0].contains("status"));
}

TEST_F(ProgramTestu, PortsWithTheDirectionRule) {
    // 0x06 asks for ports 1 and 2. The card's rule forces port 0 to output and port 1 to input,
    // which leaves bits 0 and 2, or 0x05.
    const Beh b = Spust("ports 2 --dir 0x06 --out 0=0x5A --json");
    ASSERT_EQ(b.navrat, 0) << b.chyby;
    EXPECT_EQ(b.chyby, "Data zapsána\nSměr portů nastaven – výstupy: 0, 2; vstupy: 1, 3, 4, 5\n");
    const auto j = nlohmann::json::parse(b.vystup);
    EXPECT_EQ(j["model"], "GDV-5930S");
    EXPECT_EQ(j["direction"], 0x05);
    EXPECT_EQ(j["ports"][0]["outputValue"], 0x5A);
    EXPECT_EQ(j["ports"][1]["lines"], Bity(0x5A, 8));  // cabled from port 0
    EXPECT_EQ(j["ports"][4]["lines"], Bity(0xA5, 8));
}

// A mark every 250 ms: about four in a second, however the program is scheduled.
TEST_F(ProgramTestu, InterruptMeasurement) {
    const auto j = Json("irq 3 --ms 1000 --json");
    EXPECT_EQ(j["ms"], 1000);
    EXPECT_GE(j["count"].get<int>(), 2);
    EXPECT_LE(j["count"].get<int>(), 6);
    // A wait may end without an interrupt, so waits can exceed interrupts but not the reverse.
    EXPECT_GE(j["waits"].get<int>(), j["interrupts"].get<int>());
}

TEST_F(ProgramTestu, RefusedValuesAndMissingFunctions) {
    // Status 2 is for values or arguments refused as given, status 1 for a well-formed command the
    // chosen card cannot serve, including row 7, which is a valid index with no card.
    const struct {
        const char* argumenty;
        int navrat;
        const char* chyba;  // the last line of stderr
    } pripady[] = {
        {"dout 0 0x100", 2, "Chyba zadaných hodnot – VALUE: „0x100“ (povoleno: bajt 0x00 až 0xFF (bit n = DOUTn))"},
        {"ain 0 --gain 3x", 2,
         "Chyba zadaných hodnot – Zesílení AIN0: „3x“ (povoleno: 1x, 2x, 4x, 8x, 16x nebo 32x, jedno pro všechny "
         "vstupy nebo osm oddělených čárkou)"},
        {"ain 0 --gain 1,2", 2,
         "Chyba zadaných hodnot – --gain: „1,2“ (povoleno: 1x, 2x, 4x, 8x, 16x nebo 32x, jedno pro všechny vstupy "
         "nebo osm oddělených čárkou)"},
        {"aout 1 --aout0 1 --aout1 10.5", 2,
         "Chyba zadaných hodnot – Hodnota AOUT1 [V]: „10.5“ (povoleno: číslo 0 až 10)"},
        {"aout 1 --aout0 x", 2,
         "Chyba zadaných hodnot – Hodnota AOUT0 [V]: „x“ (povoleno: číslo v rozsahu propojky výstupu)"},
        {"counters 3 start --range 0=0", 2,
         "Chyba zadaných hodnot – Rozsah čítání CNT0: „0“ (povoleno: celé číslo 1 až 16777215)"},
        {"counters 0 start --mode 0=x8", 2,
         "Chyba zadaných hodnot – --mode: „0=x8“ (povoleno: C=x1|x2|x4|updown|countdir|countgate (nebo C=0 až 5))"},
        {"counters 0 read --preset 0=1", 2,
         "trivalo: volby --mode, --filter, --reset, --range a --preset platí s akcí start"},
        {"counters 0 jump", 2, "trivalo: akce čítačů je start, stop, clear nebo read, ne 'jump'"},
        {"irq 0 --ms 50", 2, "Chyba zadaných hodnot – --ms: „50“ (povoleno: celé číslo 100 až 60000)"},
        {"ports 2 --dir 0x40", 2,
         "Chyba zadaných hodnot – --dir: „0x40“ (povoleno: bajt 0x00 až 0x3F (bit p = port p výstupem))"},
        {"ports 2 --out 6=1", 2,
         "Chyba zadaných hodnot – --out: „6=1“ (povoleno: P=0xNN s portem 0 až 5 a hodnotou 0x00 až 0xFF)"},
        {"ain 2", 1, "Karta GDV-5930S nemá analogové vstupy"},
        {"aout 0", 1, "Karta MFX-5380KN nemá analogové výstupy"},
        {"din 2", 1, "Karta GDV-5930S nemá digitální vstupy DIN (porty: trivalo ports)"},
        {"dout 2 1", 1, "Karta GDV-5930S nemá digitální výstupy DOUT (porty: trivalo ports)"},
        {"counters 2", 1, "Karta GDV-5930S nemá čítače"},
        {"counters 4 start --mode 0=x2", 1, "Karta LXR-5260S nemá nastavení čítačů"},
        {"ports 0", 1, "Karta MFX-5380KN (index 0) není karta digitálních vstupů a výstupů"},
        {"dout 0 1 --rtdout 1", 1, "Karta MFX-5380KN nemá výstupy RTDOUT"},
        {"dout 3 1 --rtdout 256", 2,
         "Chyba zadaných hodnot – --rtdout: „256“ (povoleno: bajt 0x00 až 0xFF (bit n = RTDOUTn))"},
        {"din 7", 1, "V přehledu karet není karta s indexem 7"},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.argumenty);
        const Beh b = Spust(p.argumenty);
        EXPECT_EQ(b.navrat, p.navrat) << b.chyby;
        EXPECT_TRUE(b.vystup.empty()) << b.vystup;
        // Drops the final newline so that rfind finds the one before the last line. With a single
        // line rfind returns npos, and npos + 1 wraps to 0, keeping the whole text. Empty stderr
        // stays empty and fails the comparison without throwing.
        std::string posledni = b.chyby.substr(0, b.chyby.size() - 1);
        posledni = posledni.substr(posledni.rfind('\n') + 1);
        EXPECT_EQ(posledni, p.chyba);
    }
}

// A card another program holds: the command says who and touches nothing.
TEST_F(ProgramTestu, CardHeldByAnotherProgram) {
    std::string zprava;
    // 7 and 1 are the bus and slot of row 0. This process is the holder, so the message must carry
    // its own PID.
    ASSERT_TRUE(platform::ZamkniKartu(7, 1, zprava)) << zprava;
    const Beh b = Spust("dout 0 0x01");
    const Beh c = Spust("counters 0 start");
    platform::OdemkniKartu(7, 1);
    const std::string drzi = "Kartu používá jiný program (PID " + std::to_string(testy::CisloProcesu()) + ")";
    for (const Beh* x : {&b, &c}) {
        EXPECT_EQ(x->navrat, 1);
        EXPECT_NE(x->chyby.find(drzi), std::string::npos) << x->chyby;
        EXPECT_TRUE(x->vystup.empty());
    }
    // The same command succeeds once the lock is released, so the refusals came from the lock and
    // left nothing behind that blocks the card.
    EXPECT_EQ(Spust("dout 0 0x01").navrat, 0);
}

}  // namespace
