/*
 * Checks how the simulator turns JSON text into its card settings, and what callers see when that
 * text is unusable. Some tests parse text straight into a settings structure and compare fields or
 * the error text. Others load text or a file into the simulator and ask through the driver's
 * function table, which works on state shared by the whole process. Tests that go through the
 * environment variable must therefore have the simulator start afresh after setting it and again
 * after restoring it, or later tests would run on their cards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "sim/Katalog.h"
#include "sim/Konfigurace.h"
#include "SimApi.h"
#include "tests/common/Prostredi.h"
#include "platform/Program.h"

namespace {

using simtest::Api;

// Turns a parse into text, so that one search can check both outcomes. Only the parser's own error
// type is caught; an exception of another type escapes and fails the calling test, so a problem
// reported with the wrong type does not pass unnoticed.
std::string Zprava(const std::string& json) {
    try {
        sim::CtiKonfiguraci(json);
    } catch (const sim::ChybaKonfigurace& e) {
        return e.what();
    }
    // This text contains none of the messages the tests look for, so input that is wrongly
    // accepted fails the search and shows up as such in the failure output.
    return "(accepted)";
}

TEST(Konfigurace, DefaultSetHasEveryConfigurableFamilyAndOneOtherCard) {
    simtest::Nahraj(sim::VychoziKonfiguraceJson());
    Api api;
    uint32_t pocet = 0;
    ASSERT_EQ(api.CardsInSystem(&pocet), 0u);
    // A multiset keeps repeated models, so a model listed twice makes the later comparison fail.
    // The two plain sets drop repeats instead, and their sizes reach the card count only if no two
    // cards share a bus and slot, or a card ID.
    std::multiset<uint32_t> modely;
    std::set<std::pair<uint32_t, uint32_t>> mista;
    std::set<uint8_t> cardIds;
    for (int32_t i = 0; i < static_cast<int32_t>(pocet); ++i) {
        uint32_t did = 0, bus = 0, slot = 0;
        ASSERT_EQ(api.Card_DID(i, &did), 0u);
        ASSERT_EQ(api.Card_BUS(i, &bus), 0u);
        ASSERT_EQ(api.Card_SLOT(i, &slot), 0u);
        modely.insert(did);
        mista.insert({bus, slot});
        const auto& k = sim::Karta(i)->Konfigurace();
        cardIds.insert(k.cardId);
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test: "X-SIM-1" would give npos, not 0.
        EXPECT_EQ(k.vyrobniCislo.rfind("SIM-", 0), 0u) << k.vyrobniCislo;
    }
    // Comparing whole multisets also fixes the number of cards at seven, because the loop inserted
    // one model per card index.
    EXPECT_EQ(modely, (std::multiset<uint32_t>{576, 578, 770, 772, 528, 534, 512}));
    EXPECT_EQ(mista.size(), pocet);
    EXPECT_EQ(cardIds.size(), pocet);
}

TEST(Konfigurace, AllKeysAreReadAndMissingOnesTakeDefaults) {
    // Number keys take a JSON number or a hexadecimal text, and the text mixes both forms on
    // purpose: "0x1F" must come out as 31 and "0x0C" as 12, while the decimal 38401 is the word
    // 0x9601. The second argument is the directory against which a relative state directory is
    // resolved.
    const auto k = sim::CtiKonfiguraci(R"({
      "interfaceVersion": 203, "driverVersion": "0x1F", "stateDir": "stav",
      "cards": [
        { "model": 580, "bus": 7, "slot": 3, "cardId": "0x0C", "logicId": 165, "logicVersion": "0x21",
          "typeDesignation": "MFX-5380KR", "serialNumber": "X/1", "firmwareMcu": "M 2", "firmwareFpga": "F 3",
          "fpgaBooted": false, "uartClock": 1843200, "stateDir": "/tmp/jinde",
          "eeprom": { "image": [38401, 0], "failRead": [3], "failWrite": [4, 5], "failCode": 9 },
          "faults": [ { "function": "OX952_Open", "return": 5, "after": 1, "times": 2 } ] },
        { "model": 772 }
      ],
      "faults": [ { "function": "OX952_Close", "card": 1, "throw": "boom" } ]
    })", "/etc/sim");
    EXPECT_EQ(k.verzeInterface, 203u);
    EXPECT_EQ(k.verzeDriver, 31u);
    ASSERT_EQ(k.karty.size(), 2u);
    const auto& a = k.karty[0];
    EXPECT_EQ(a.model, 580u);
    EXPECT_EQ(a.bus, 7u);
    EXPECT_EQ(a.slot, 3u);
    EXPECT_EQ(a.cardId, 12);
    EXPECT_EQ(a.logikaTyp, 165);
    EXPECT_EQ(a.logikaVerze, 0x21);
    EXPECT_EQ(a.typoveOznaceni, "MFX-5380KR");
    EXPECT_EQ(a.vyrobniCislo, "X/1");
    EXPECT_EQ(a.firmwareMcu, "M 2");
    EXPECT_EQ(a.firmwareFpga, "F 3");
    EXPECT_FALSE(a.fpgaNabootovana);
    EXPECT_EQ(a.hodinyUart, 1843200u);
    // The card's own absolute directory wins over the "stav" given for the whole set, and the base
    // directory is not put in front of it.
    EXPECT_EQ(a.adresarStavu, "/tmp/jinde");
    // The slash of serial number "X/1" may not reach the file name, where it would name a
    // subdirectory, so it becomes an underscore.
    EXPECT_EQ(sim::SouborEeprom(a), "X_1.eeprom");
    EXPECT_EQ(a.eeprom.obraz, (std::vector<uint16_t>{0x9601, 0}));
    EXPECT_EQ(a.eeprom.chybaCteni, (std::set<uint32_t>{3}));
    EXPECT_EQ(a.eeprom.chybaZapisu, (std::set<uint32_t>{4, 5}));
    EXPECT_EQ(a.eeprom.kodChyby, 9u);

    const auto& b = k.karty[1];  // defaults
    EXPECT_EQ(b.typoveOznaceni, "GDV-5930S");
    // The default serial number counts cards from 1, so the card with index 1 gets 000002. Tests
    // that name state files rely on this numbering.
    EXPECT_EQ(b.vyrobniCislo, "SIM-000002");
    EXPECT_EQ(b.bus, 1u);
    EXPECT_EQ(b.slot, 1u);
    EXPECT_EQ(b.hodinyUart, 14745600u);
    EXPECT_TRUE(b.fpgaNabootovana);
    EXPECT_EQ(b.adresarStavu, "/etc/sim/stav");  // relative to the configuration file

    // Faults written inside a card and those of the top level end up in one list, the card's own
    // first here. The first has no "card" key and takes index 0 from the card it stands in; the
    // second names card 1 itself.
    ASSERT_EQ(k.poruchy.size(), 2u);
    EXPECT_EQ(k.poruchy[0].funkce, sim::Funkce::Open);
    EXPECT_EQ(k.poruchy[0].karta, 0);
    EXPECT_EQ(k.poruchy[0].kod, 5u);
    EXPECT_EQ(k.poruchy[0].po, 1u);
    EXPECT_EQ(k.poruchy[0].kolikrat, 2u);
    EXPECT_EQ(k.poruchy[1].funkce, sim::Funkce::Close);
    EXPECT_EQ(k.poruchy[1].karta, 1);
    // A fault either returns a code or throws: "throw" sets this flag and its text is kept for the
    // exception.
    EXPECT_TRUE(k.poruchy[1].vyjimka);
    EXPECT_EQ(k.poruchy[1].text, "boom");
}

// The type designation a card takes by default is its model's name in the 16 characters
// the identity text gives it; the catalogue's longest names (752, 753, 1265) do not fit.
TEST(Konfigurace, DefaultTypeDesignationOfEveryModelFitsTheIdentityField) {
    int modelu = 0;
    // Tries every code from 0 to 4095 instead of a written list, so a model added to the catalogue
    // below 0x1000 is tested without a change here; only the total at the end has to follow.
    for (uint32_t kod = 0; kod < 0x1000; ++kod) {
        const sim::ModelKatalogu* m = sim::NajdiModel(kod);
        if (m == nullptr) continue;
        ++modelu;
        const auto k = sim::CtiKonfiguraci(R"({"cards": [{"model": )" + std::to_string(kod) + "}]}");
        const std::string nazev = m->nazev;
        // substr with a length beyond the end returns the whole name, so short names are compared
        // unchanged and only names over 16 characters are cut.
        EXPECT_EQ(k.karty.at(0).typoveOznaceni, nazev.substr(0, 16)) << kod;
        // The designation is held twice, for the card and for its microcontroller, and the default
        // has to reach both or the two would identify the same card differently.
        EXPECT_EQ(k.karty.at(0).mcu.typoveOznaceni, k.karty.at(0).typoveOznaceni) << kod;
    }
    // Without this count the loop would pass even if the catalogue found no model at all.
    EXPECT_EQ(modelu, 26);
}

TEST(Konfigurace, MultifunctionInputsReplaceTheDefaultsTheyName) {
    // Lists are matched by position: two "ain" entries set channels 0 and 1 and leave the others
    // alone, and the first counter entry changes its rate only. Expected values for what is not
    // named come from the defaults, not from constants, so changing a default does not break this
    // test.
    const auto k = sim::CtiKonfiguraci(R"({"cards": [{"model": 579, "irqLatencyUs": 0,
        "ain": [{"signal": "ramp", "amplitude": 2, "offset": -1.5, "frequency": 0.5}, {"signal": "noise", "amplitude": 0.1}],
        "din": {"pattern": "constant", "value": "0xA5C3"},
        "counters": [{"rate": 2.5}, {"source": "encoder", "direction": "up", "index": 7}],
        "conversionTimeUs": 800, "aoutRanges": [3, 0]}]})");
    const auto& m = k.karty[0].mfx;
    const auto v = sim::KonfiguraceMFX::Vychozi();
    // Zero is a valid latency and must be kept as given, not treated as a missing key.
    EXPECT_EQ(k.karty[0].latencePreruseniUs, 0u);
    EXPECT_EQ(m.ain[0].druh, sim::ZdrojSignalu::Druh::Pila);
    EXPECT_EQ(m.ain[0].offset, -1.5);
    EXPECT_EQ(m.ain[0].frekvence, 0.5);
    EXPECT_EQ(m.ain[1].druh, sim::ZdrojSignalu::Druh::Sum);
    EXPECT_EQ(m.ain[2].offset, v.ain[2].offset);  // not named: the default
    EXPECT_EQ(m.din.druh, sim::VzorDIN::Druh::Konstanta);
    EXPECT_EQ(m.din.hodnota, 0xA5C3);
    EXPECT_EQ(m.citace[0].rychlost, 2.5);
    EXPECT_EQ(m.citace[0].druh, v.citace[0].druh);  // keys not given keep the counter's default
    EXPECT_EQ(m.citace[1].druh, sim::ZdrojCitace::Druh::Enkoder);
    // The direction is stored as a "counts down" flag, so "up" has to give false.
    EXPECT_FALSE(m.citace[1].dolu);
    EXPECT_EQ(m.citace[1].index, 7u);
    EXPECT_EQ(m.dobaPrevoduUs, 800u);
    EXPECT_EQ(m.rozsahyAOUT, (std::array<uint8_t, 2>{3, 0}));
}

TEST(Konfigurace, ProblemsAreErrorsThatSayWhere) {
    // One row for each kind of mistake. A row holds a single problem, because the parser reports
    // by exception and a second mistake could hide behind the first.
    const struct {
        const char* json;
        // A part of the expected message, usually the path of the faulty value: "/cards/0/bus" is
        // key "bus" of the first card, and "/" alone is the document itself. Syntax errors have no
        // path and give line and column.
        const char* zprava;
    } pripady[] = {
        {"{\n \"cards\": [\n  { \"model\": 576, }\n ]\n}", "line 3, column"},
        {R"({"cards": [], "cardz": []})", "/: unknown key \"cardz\""},
        {R"({"cards": [{"modle": 576}]})", "/cards/0: unknown key \"modle\""},
        {R"({"cards": [{"model": 576, "bus": "two"}]})", "/cards/0/bus: expected a number or a hexadecimal text"},
        {R"({"cards": [{"model": 576, "slot": 1.5}]})", "/cards/0/slot: expected a whole number, found number"},
        {R"({"cards": [{"model": 576, "cardId": -1}]})", "/cards/0/cardId: must not be negative"},
        {R"({"cards": [{"model": 576, "cardId": 256}]})", "/cards/0/cardId: 256 is out of range"},
        {R"({"cards": [{"model": 999}]})", "/cards/0/model: unknown model code 999"},
        {R"({"cards": [{"model": 576, "bus": 1, "slot": 2}, {"model": 578, "bus": 1, "slot": 2}]})",
         "/cards/1: bus 1 slot 2 is already taken by card 0"},
        {R"({"cards": [{"model": 576, "serialNumber": "12345678901234567"}]})", "longer than 16 characters"},
        {R"({"cards": [{"model": 576, "uartClock": 0}]})", "/cards/0/uartClock: must be above 0"},
        {R"({"cards": [{"model": 576, "eeprom": {"failRead": [64]}}]})", "/cards/0/eeprom/failRead/0: 64 is out of range"},
        {R"({"cards": [{"model": 576, "faults": [{"function": "OX952_Opne", "return": 1}]}]})",
         "/cards/0/faults/0/function: not a function of the library"},
        {R"({"cards": [{"model": 576}], "faults": [{"function": "OX952_Open", "return": 1, "throw": "x"}]})",
         "/faults/0: give exactly one of"},
        {R"({"cards": [{"model": 576}], "faults": [{"function": "OX952_CardsInSystem", "card": 0, "return": 1}]})",
         "has no card argument"},
        {R"({"cards": [{"model": 576}], "faults": [{"function": "OX952_Open", "card": 1, "return": 1}]})",
         "/faults/0/card: no card with index 1"},
        {R"({"cards": [{"model": 576, "stateDir": "/s", "serialNumber": "A"},
                       {"model": 578, "stateDir": "/s", "serialNumber": "A"}]})", "same file /s/A.eeprom"},
        {R"({"cards": [{"model": 770, "ain": []}]})", "/cards/0/ain: only a multifunction card"},
        {R"({"cards": [{"model": 576, "aoutRanges": [0, 1]}]})", "/cards/0/aoutRanges: only the MFX-5380KP"},
        {R"({"cards": [{"model": 578, "aoutRanges": [0, 4]}]})", "/cards/0/aoutRanges/1: 4 is out of range"},
        {R"({"cards": [{"model": 576, "ain": [{"signal": "square"}]}]})", "/cards/0/ain/0/signal: unknown signal"},
        {R"({"cards": [{"model": 576, "ain": [{"signal": "constant", "amplitude": 1}]}]})",
         "/cards/0/ain/0: unknown key \"amplitude\""},
        {R"({"cards": [{"model": 576, "ain": [{"signal": "sine", "amplitude": 1000}]}]})",
         "/cards/0/ain/0/amplitude: 1000 is out of range"},
        {R"({"cards": [{"model": 576, "din": {"pattern": "walking", "periodMs": 0}}]})",
         "/cards/0/din/periodMs: must be above 0"},
        {R"({"cards": [{"model": 576, "counters": [{}, {}, {}]}]})", "/cards/0/counters: more than 2 counters"},
        {R"({"cards": [{"model": 576, "counters": [{"direction": "left"}]}]})",
         "/cards/0/counters/0/direction: expected \"up\" or \"down\""},
        {R"({"cards": [{"model": 576, "conversionTimeUs": 0}]})", "/cards/0/conversionTimeUs: must be above 0"},
        {R"({"cards": [{"model": 576, "ain": [{"signal": "aout", "output": 0}]}]})",
         "/cards/0/ain/0/signal: only the MFX-5380KP has analog outputs"},
        {R"({"cards": [{"model": 578, "ain": [{"signal": "aout", "output": 2}]}]})", "/cards/0/ain/0/output: 2 is out of range"},
        {R"({"cards": [{"model": 576, "din": {"pattern": "loopback", "value": 1}}]})",
         "/cards/0/din: a loopback pattern has no other keys"},
        {R"({"cards": [{"model": 576, "din": {"pattern": "constant", "wires": [0]}}]})",
         "/cards/0/din: only a loopback pattern has \"wires\""},
        {R"({"cards": [{"model": 576, "din": {"pattern": "loopback", "wires": [8]}}]})",
         "/cards/0/din/wires/0: 8 is out of range"},
        {R"({"cards": [{"model": 528, "din": {"pattern": "loopback", "wires": [3, 1, 3]}}]})",
         "/cards/0/din/wires/2: wire 3 is listed twice"},
        {R"({"cards": [{"model": 576, "din": {"pattern": "loopback", "wires": "0xF7"}}]})",
         "/cards/0/din/wires: expected a list of outputs 0-7, found string"},
        {R"({"cards": [{"model": 528, "counters": [{"stuck": 1}]}]})", "/cards/0/counters/0/stuck: expected true or false"},
        {R"({"cards": [{"model": 576, "stuckBits": [{"offset": 4, "mask": 1}]}]})", "/cards/0/stuckBits/0: missing key \"value\""},
        {R"({"cards": [{"model": 576, "stuckBits": [{"offset": "0x400", "mask": 1, "value": 1}]}]})",
         "/cards/0/stuckBits/0/offset: 1024 is out of range"},
        {R"({"interfaceVersion": 1e400, "cards": []})", "/interfaceVersion: number overflow parsing '1e400'"},
        {R"({"cards": [{"model": 576}, {"model": 576, "bus": -1e400}]})", "/cards/1/bus: number overflow"},
        {R"({"cards": [], "faults": [{"function": "OX952_Open", "after": [1, 2e999]}]})",
         "/faults/0/after/1: number overflow"},
        {R"({})", "missing key \"cards\""},
        {R"([])", "/: expected an object, found array"},
    };
    for (const auto& p : pripady) {
        const std::string z = Zprava(p.json);
        // A substring search leaves the rest of the wording free, but path and reason must appear
        // together where a row gives both. The input is printed on failure because rows have no
        // names.
        EXPECT_NE(z.find(p.zprava), std::string::npos) << p.json << "\n  gave: " << z;
    }
}

using simtest::DocasnyAdresar;

TEST(Konfigurace, BrokenFileIsReportedOnceAndEveryCardCallFails) {
    DocasnyAdresar d;
    const auto soubor = (d.cesta / "x.json").string();
    std::ofstream(soubor) << "{\n  \"cards\": [\n    { \"model\": 999 }\n  ]\n}\n";
    Api api;
    // Capturing has to start before the file is loaded, since the report is written during the
    // load and would otherwise be missing from the text compared below.
    testing::internal::CaptureStderr();
    EXPECT_NE(sim::NahrajSoubor(soubor), "");
    // 77 is a marker no call here would produce; finding it unchanged at the end shows that a
    // failing call leaves the caller's variable alone.
    uint32_t pocet = 77, did = 0, verze = 0;
    void* baze = nullptr;
    uint32_t delka = 0;
    EXPECT_EQ(api.CardsInSystem(&pocet), sim::KOD_KONFIGURACE);
    // The repeated call is deliberate: it must fail with the same code and print nothing more.
    EXPECT_EQ(api.CardsInSystem(&pocet), sim::KOD_KONFIGURACE);
    EXPECT_EQ(api.Card_DID(0, &did), sim::KOD_KONFIGURACE);
    EXPECT_EQ(api.Open(0, 1), sim::KOD_KONFIGURACE);
    EXPECT_EQ(api.BAR11_BaseAdr(0, &baze, &delka), sim::KOD_KONFIGURACE);
    EXPECT_EQ(api.DriverVersion(&verze), 0u);  // the library itself still answers
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string ocekavana = "zorva_ox952 (simulator): " + soubor + ": /cards/0/model: unknown model code 999\n";
    // Full equality, not a search, is what proves "once": a second report from any of the calls
    // above would make the captured text longer.
    EXPECT_EQ(err, ocekavana);
    EXPECT_EQ(pocet, 77u);
}

// Sets ZORVA_SIM_CONFIG for the life of the object; the simulator loads it anew.
struct PromennaKonfigurace {
    std::string zaloha;
    // Tells "was not set" from "was set to an empty text". Both leave an empty backup, so the
    // backup alone could not restore the first case.
    bool byla;
    // The old value has to be saved before the new one is set, and the simulator is reset last, so
    // that its next load sees the new path.
    explicit PromennaKonfigurace(const std::string& soubor) {
        const auto puvodni = platform::PromennaProstredi("ZORVA_SIM_CONFIG");
        byla = puvodni.has_value();
        zaloha = puvodni.value_or("");
        testy::NastavPromennou("ZORVA_SIM_CONFIG", soubor);
        sim::Obnov();
    }
    // Restores the variable first and resets the simulator second. In the other order a load could
    // still pick up the test's file, whose directory is about to go.
    ~PromennaKonfigurace() {
        testy::NastavPromennou("ZORVA_SIM_CONFIG", byla ? std::optional<std::string>(zaloha) : std::nullopt);
        sim::Obnov();
    }
};

TEST(Konfigurace, NumberBeyondRangeIsReportedOnceWithFileAndPathAndNotReadAgain) {
    for (const char* cislo : {"1e400", "-1e400"}) {
        SCOPED_TRACE(cislo);
        DocasnyAdresar d;
        const auto soubor = (d.cesta / "velka.json").string();
        // The number goes in as text because no double can hold it: the largest is about 1.8e308.
        // Printed from a variable it would come out as infinity, which is not JSON.
        std::ofstream(soubor) << R"({"cards": [{"model": 576, "bus": )" << cislo << "}]}";
        // Declared after the temporary directory and so destroyed before it: the variable stops
        // pointing at the file before the file's directory object goes.
        PromennaKonfigurace promenna(soubor);
        Api api;
        uint32_t pocet = 77;
        testing::internal::CaptureStderr();
        // The simulator was reset before capturing began, so finding the report in the captured
        // text shows that the file is read at the first call and not at the reset.
        EXPECT_EQ(api.CardsInSystem(&pocet), sim::KOD_KONFIGURACE);
        // A usable file now: the failed configuration is kept, not read again per call.
        std::ofstream(soubor) << R"({"cards": [{"model": 576}]})";
        EXPECT_EQ(api.CardsInSystem(&pocet), sim::KOD_KONFIGURACE);
        EXPECT_EQ(api.Open(0, 1), sim::KOD_KONFIGURACE);
        const std::string err = testing::internal::GetCapturedStderr();
        // Equality again covers two things at once: the message carries file, path and number, and
        // the two later calls added no second one.
        EXPECT_EQ(err, "zorva_ox952 (simulator): " + soubor + ": /cards/0/bus: number overflow parsing '" + cislo +
                           "'\n");
        EXPECT_EQ(pocet, 77u);
    }
}

// A PC that stays on keeps its cards' state in a directory: the one given (a card's own
// first), else one in the user's runtime folder; without the key nothing changes.
TEST(Konfigurace, PcThatStaysOnAlwaysHasAStateDirectory) {
    // Pins the runtime folder, so the expected default directory does not depend on the machine or
    // user running the test.
    testy::PromennaNaChvili beh("XDG_RUNTIME_DIR", "/run/user/7");
    const struct {
        const char* json;
        bool pcZapnute;
        // Expected state directory of each card. The second card has its own in two rows, to show
        // that it wins over the default and that it is kept when the PC does not stay on.
        const char* adresar0;
        const char* adresar1;
    } pripady[] = {
        {R"({"pcStaysOn": true, "cards": [{"model": 576}, {"model": 770, "stateDir": "/b"}]})", true,
         "/run/user/7/zorva_ox952-sim", "/b"},
        {R"({"pcStaysOn": true, "stateDir": "/a", "cards": [{"model": 576}, {"model": 770}]})", true, "/a", "/a"},
        {R"({"pcStaysOn": false, "cards": [{"model": 576}, {"model": 770}]})", false, "", ""},
        {R"({"cards": [{"model": 576}, {"model": 770, "stateDir": "/b"}]})", false, "", "/b"},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.json);
        const sim::KonfiguraceSimulatoru k = sim::CtiKonfiguraci(p.json);
        ASSERT_EQ(k.karty.size(), 2u);
        // The key stands once at the top level but is stored in each card, so both cards are
        // checked.
        EXPECT_EQ(k.karty[0].pcZapnute, p.pcZapnute);
        EXPECT_EQ(k.karty[1].pcZapnute, p.pcZapnute);
        EXPECT_EQ(k.karty[0].adresarStavu, p.adresar0);
        EXPECT_EQ(k.karty[1].adresarStavu, p.adresar1);
        EXPECT_EQ(sim::SouborZapnuteKarty(k.karty[0]), "SIM-000001.powered");
    }
    // A number is not taken as a truth value: 1 is an error, not "true".
    EXPECT_NE(Zprava(R"({"pcStaysOn": 1, "cards": []})").find("/pcStaysOn: expected true or false"), std::string::npos);
}

TEST(Konfigurace, StateFilesStayInsideTheStateDirectoryWhateverTheSerialNumber) {
    const struct {
        const char* cislo;
        // The expected name without its extension. Letters, digits, dot, hyphen and underscore
        // stay and other characters in these rows become underscores. A name of only "." or ".."
        // gets an underscore in front, since it would mean a directory, and an empty one becomes
        // "_".
        const char* jmeno;
    } pripady[] = {
        {"/tmp/o", "_tmp_o"}, {"../outside", ".._outside"}, {"..", "_.."}, {".", "_."},
        {"", "_"},           {"A-1.b_c", "A-1.b_c"},       {"x\\y z", "x_y_z"},
    };
    for (const auto& p : pripady) {
        sim::KonfiguraceKarty k;
        // The serial number is put straight into the structure, so the file name functions are
        // tested on their own, whatever the parser would say about it.
        k.vyrobniCislo = p.cislo;
        EXPECT_EQ(sim::SouborEeprom(k), std::string(p.jmeno) + ".eeprom") << p.cislo;
        EXPECT_EQ(sim::SouborMikropocitace(k), std::string(p.jmeno) + ".mcu") << p.cislo;
    }

    // A file beside the state directory is not taken for the card's memory.
    DocasnyAdresar d;
    // This is the file that "stav/../outside.mcu" would reach if the serial number were used as it
    // stands. Its content is no card memory, so picking it up would make the load below fail.
    std::ofstream(d.cesta / "outside.mcu") << "not a card memory";
    // generic_string writes forward slashes on every platform; a backslash in a Windows path would
    // start an escape sequence inside the JSON text.
    const std::string json = R"({"stateDir": ")" + (d.cesta / "stav").generic_string() +
                             R"(", "cards": [{"model": 576, "serialNumber": "../outside"}]})";
    EXPECT_EQ(sim::NahrajText(json), "");

    // Two cards whose cleaned names meet would share their files.
    EXPECT_NE(Zprava(R"({"stateDir": "/s", "cards": [{"model": 576, "serialNumber": "a/b"},
                                                    {"model": 530, "serialNumber": "a_b"}]})")
                  .find("/cards/1/serialNumber: card 0 keeps its memories in the same file /s/a_b.eeprom"),
              std::string::npos);
}

TEST(Konfigurace, UnreadableFileAndEnvironmentVariable) {
    DocasnyAdresar d;
    // Captured only to keep the expected report out of the test output; the returned text is what
    // gets checked.
    testing::internal::CaptureStderr();
    const std::string chyba = sim::NahrajSoubor((d.cesta / "none.json").string());
    testing::internal::GetCapturedStderr();
    EXPECT_NE(chyba.find("none.json: cannot be read"), std::string::npos) << chyba;

    const auto soubor = (d.cesta / "c.json").string();
    std::ofstream(soubor) << R"({"driverVersion": 345, "cards": [{"model": 534}, {"model": 529}]})";
    // Held in an optional so that the variable can be restored at a chosen point, before the final
    // reset, instead of at the end of the scope.
    std::optional<testy::PromennaNaChvili> promenna;
    promenna.emplace("ZORVA_SIM_CONFIG", soubor);
    sim::Obnov();
    Api api;
    uint32_t pocet = 0, verze = 0, did = 0;
    EXPECT_EQ(api.CardsInSystem(&pocet), 0u);
    EXPECT_EQ(pocet, 2u);
    EXPECT_EQ(api.DriverVersion(&verze), 0u);
    EXPECT_EQ(verze, 345u);
    EXPECT_EQ(api.Card_DID(1, &did), 0u);
    EXPECT_EQ(did, 529u);
    // The order matters: the variable is restored first, then the simulator is reset. Otherwise it
    // could keep the two cards of this test for those that follow.
    promenna.reset();
    sim::Obnov();
}

}  // namespace
