#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "sim/ModelKarty.h"
#include "sim/ModelyMostu.h"
#include "SimApi.h"

namespace {

using simtest::Api;

constexpr const char* DVE_KARTY = R"({"cards": [
  {"model": 770, "cardId": 9, "logicId": "0x58", "logicVersion": "0x23"},
  {"model": 528}
]})";

struct Okna {
    void* b05 = nullptr;
    void* b11 = nullptr;
    void* b13 = nullptr;
    uint32_t d05 = 0, d11 = 0, d13 = 0;
};

Okna Otevri(Api& api, int32_t karta) {
    Okna o;
    EXPECT_EQ(api.Open(karta, 1), 0u);
    EXPECT_EQ(api.BAR05_BaseAdr(karta, &o.b05, &o.d05), 0u);
    EXPECT_EQ(api.BAR11_BaseAdr(karta, &o.b11, &o.d11), 0u);
    EXPECT_EQ(api.BAR13_BaseAdr(karta, &o.b13, &o.d13), 0u);
    return o;
}

TEST(Karta, OpenCloseAndCallsOnClosedOrMissingCards) {
    simtest::Nahraj(DVE_KARTY);
    Api api;
    void* b = nullptr;
    uint32_t d = 0, did = 0;
    uint16_t w = 0;
    const struct {
        const char* co;
        uint32_t kod;
        uint32_t ocekavany;
    } pripady[] = {
        {"DID of card 2 (of 2)", api.Card_DID(2, &did), sim::KOD_NEPLATNA_KARTA},
        {"DID of card -1", api.Card_DID(-1, &did), sim::KOD_NEPLATNA_KARTA},
        {"DID with a null out value", api.Card_DID(0, nullptr), sim::KOD_NEPLATNY_PARAMETR},
        {"Open card 2", api.Open(2, 1), sim::KOD_NEPLATNA_KARTA},
        {"Close a closed card", api.Close(0), sim::KOD_KARTA_NEOTEVRENA},
        {"BaseAdr of a closed card", api.BAR11_BaseAdr(0, &b, &d), sim::KOD_KARTA_NEOTEVRENA},
        {"SetTimeout of a closed card", api.IRQ_SetTimeout(0, 1), sim::KOD_KARTA_NEOTEVRENA},
        {"Wait on a closed card", api.IRQ_Wait(0, nullptr), sim::KOD_KARTA_NEOTEVRENA},
        {"EEPROM read of a closed card", api.EEPROM_RD(0, 0, &w), sim::KOD_KARTA_NEOTEVRENA},
        {"EEPROM write of a closed card", api.EEPROM_WR(0, 0, 0), sim::KOD_KARTA_NEOTEVRENA},
        {"Open in mode 0", api.Open(0, 0), sim::KOD_NEPLATNY_PARAMETR},
        {"Open", api.Open(0, 1), 0},
        {"Open an open card again", api.Open(0, 1), 0},
        {"BaseAdr with a null length", api.BAR11_BaseAdr(0, &b, nullptr), sim::KOD_NEPLATNY_PARAMETR},
        {"Close", api.Close(0), 0},
        {"Close again", api.Close(0), sim::KOD_KARTA_NEOTEVRENA},
    };
    for (const auto& p : pripady) EXPECT_EQ(p.kod, p.ocekavany) << p.co;
}

TEST(Karta, WindowsReachTheCardsModels) {
    simtest::Nahraj(DVE_KARTY);
    Api api;
    const Okna o = Otevri(api, 0);
    EXPECT_EQ(o.d05, sim::DELKA_BAR05);
    EXPECT_EQ(o.d11, sim::DELKA_BAR11);
    EXPECT_EQ(o.d13, sim::DELKA_BAR13);
    EXPECT_NE(o.b05, o.b11);

    // Identity bytes; writes do not change them and are recorded.
    api.BAR_Write8(o.b11, sim::KARTA_ID_REG, 0x55);
    EXPECT_EQ(api.BAR_Read8(o.b11, sim::KARTA_ID_REG), 9);
    EXPECT_EQ(api.BAR_Read8(o.b11, sim::KARTA_LOGIKA_TYP_REG), 0x58);
    EXPECT_EQ(api.BAR_Read8(o.b11, sim::KARTA_LOGIKA_VERZE_REG), 0x23);

    // Offsets the model does not know keep their value and are counted per offset.
    api.BAR_Write8(o.b11, 0x180, 0x10);
    EXPECT_EQ(api.BAR_Read8(o.b11, 0x180), 0x10);
    EXPECT_EQ(api.BAR_Read8(o.b11, 0x180), 0x10);
    EXPECT_EQ(api.BAR_Read8(o.b11, 0x3F5), 0x00);
    auto karta = sim::Karta(0);
    const auto nezname = karta->NeznamePristupy(sim::Okno::BAR11);
    EXPECT_EQ(nezname, (std::map<uint32_t, sim::PocetPristupu>{
                           {0x180, {2, 1}}, {0x3F5, {1, 0}}, {sim::KARTA_ID_REG, {0, 1}}}));

    // Beyond the window: 0xFF, counted, not passed to the model.
    EXPECT_EQ(api.BAR_Read8(o.b11, sim::DELKA_BAR11), 0xFF);
    api.BAR_Write8(o.b13, sim::DELKA_BAR13 + 4, 1);
    EXPECT_EQ(karta->PristupyMimoOkno(sim::Okno::BAR11), 1u);
    EXPECT_EQ(karta->PristupyMimoOkno(sim::Okno::BAR13), 1u);

    // BAR13 is plain memory; BAR05 is the bridge UART: its divisor latch while LCR
    // bit 7 is set, and an idle transmitter in the line status.
    api.BAR_Write8(o.b13, 0x10, 0xA5);
    EXPECT_EQ(api.BAR_Read8(o.b13, 0x10), 0xA5);
    api.BAR_Write8(o.b05, 0x0C, 0x80);
    api.BAR_Write8(o.b05, 0x00, 0x02);
    EXPECT_EQ(api.BAR_Read8(o.b05, 0x00), 0x02);
    api.BAR_Write8(o.b05, 0x0C, 0x03);
    EXPECT_EQ(api.BAR_Read8(o.b05, 0x14) & 0x61, 0x60);
    // The UART records what it does not know in the card's record of its window, the
    // same way the card logic does (MSR is read-only).
    api.BAR_Write8(o.b05, 0x18, 0x00);
    EXPECT_EQ(karta->NeznamePristupy(sim::Okno::BAR05), (std::map<uint32_t, sim::PocetPristupu>{{0x18, {0, 1}}}));

    // The other card answers with its own identity.
    const Okna o2 = Otevri(api, 1);
    EXPECT_EQ(api.BAR_Read8(o2.b11, sim::KARTA_ID_REG), 1);  // default: index % 10
    EXPECT_EQ(api.BAR_Read8(o.b11, sim::KARTA_ID_REG), 9);
}

TEST(Karta, StaleBasesReadFFAndChangeNothing) {
    simtest::Nahraj(DVE_KARTY);
    Api api;
    auto karta = sim::Karta(0);
    const Okna prvni = Otevri(api, 0);
    api.BAR_Write8(prvni.b13, 0, 0x11);
    ASSERT_EQ(api.Close(0), 0u);
    EXPECT_EQ(api.BAR_Read8(prvni.b11, sim::KARTA_ID_REG), 0xFF);
    api.BAR_Write8(prvni.b13, 0, 0x22);

    // A base of the earlier session stays stale after the card is opened again.
    const Okna druha = Otevri(api, 0);
    EXPECT_EQ(api.BAR_Read8(prvni.b13, 0), 0xFF);
    EXPECT_EQ(api.BAR_Read8(druha.b13, 0), 0x11);
    EXPECT_EQ(karta->ZastalePristupy(), 3u);

    // Bases of a dropped configuration and pointers that are no base at all.
    const uint32_t pred = sim::NerozpoznanePristupy();
    simtest::Nahraj(R"({"cards": []})");
    EXPECT_EQ(api.BAR_Read8(druha.b11, sim::KARTA_ID_REG), 0xFF);
    int cizi = 0;
    api.BAR_Write8(&cizi, 0, 1);
    EXPECT_EQ(api.BAR_Read8(nullptr, 0), 0xFF);
    EXPECT_EQ(sim::NerozpoznanePristupy() - pred, 3u);
    EXPECT_EQ(cizi, 0);
}

// A card pulled out (removedAfterMs): until then it answers; from then on its windows
// read 0xFF and take no writes, counted; the driver calls still answer.
TEST(Karta, APulledOutCardReadsAllOnesFromItsTime) {
    simtest::VirtualniCas vc;
    simtest::Nahraj(R"({"cards": [{"model": 770, "logicId": "0x58", "removedAfterMs": 1500}, {"model": 770}]})");
    Api api;
    const Okna o = Otevri(api, 0);
    const Okna jina = Otevri(api, 1);
    api.BAR_Write8(o.b13, 0, 0x11);
    EXPECT_EQ(api.BAR_Read8(o.b11, sim::KARTA_LOGIKA_TYP_REG), 0x58);
    vc.cas.Posun(1'499'000'000);
    EXPECT_EQ(api.BAR_Read8(o.b13, 0), 0x11);
    vc.cas.Posun(1'000'000);
    EXPECT_EQ(api.BAR_Read8(o.b11, sim::KARTA_LOGIKA_TYP_REG), 0xFF);
    api.BAR_Write8(o.b13, 0, 0x22);
    EXPECT_EQ(api.BAR_Read8(o.b13, 0), 0xFF);
    EXPECT_EQ(sim::Karta(0)->PristupyPoVyjmuti(), 3u);
    EXPECT_EQ(sim::Karta(0)->ZastalePristupy(), 0u);
    EXPECT_EQ(api.BAR_Read8(jina.b11, sim::KARTA_LOGIKA_TYP_REG), 0x58);  // the other card stays
    uint16_t slovo = 0;
    EXPECT_EQ(api.EEPROM_RD(0, 0, &slovo), 0u);
    EXPECT_EQ(api.Close(0), 0u);
    EXPECT_EQ(api.Close(1), 0u);
}

TEST(Karta, EveryRegisterAccessTakesOneBusAccessOfTime) {
    simtest::Nahraj(DVE_KARTY);
    simtest::VirtualniCas vc;
    Api api;
    const Okna o = Otevri(api, 0);
    const uint64_t t0 = vc.cas.Ns();
    api.BAR_Read8(o.b11, sim::KARTA_ID_REG);
    api.BAR_Write8(o.b05, 0, 1);
    api.BAR_Read8(o.b11, sim::DELKA_BAR11 + 8);  // outside the window
    api.Close(0);
    api.BAR_Read8(o.b11, 0);  // stale
    EXPECT_EQ(vc.cas.Ns() - t0, 4 * 1000u);
}

TEST(Karta, AccessesOfTwoThreadsAreSerialised) {
    simtest::Nahraj(DVE_KARTY);
    Api api;
    const Okna o = Otevri(api, 0);
    static constexpr int N = 20000;
    auto prace = [&](uint32_t offset) {
        for (int i = 0; i < N; ++i) {
            api.BAR_Write8(o.b11, offset, static_cast<uint8_t>(i));
            api.BAR_Read8(o.b11, offset);
        }
    };
    // Offsets no model knows are counted in one map: a lost or torn update shows.
    std::thread a(prace, 0x100), b(prace, 0x104);
    a.join();
    b.join();
    const auto nezname = sim::Karta(0)->NeznamePristupy(sim::Okno::BAR11);
    EXPECT_EQ(nezname.at(0x100), (sim::PocetPristupu{N, N}));
    EXPECT_EQ(nezname.at(0x104), (sim::PocetPristupu{N, N}));
}

TEST(Karta, InjectedFaults) {
    simtest::Nahraj(R"({
      "cards": [
        {"model": 576, "faults": [{"function": "OX952_BAR11_BaseAdr", "return": 7}]},
        {"model": 578}
      ],
      "faults": [
        {"function": "OX952_Close", "card": 1, "return": "0x1234", "after": 1, "times": 1},
        {"function": "OX952_Card_SLOT", "throw": "slot exploded"},
        {"function": "OX952_IRQ_Count", "card": 0, "return": 42},
        {"function": "OX952_DriverVersion", "return": 5}
      ]
    })");
    Api api;
    void* b = nullptr;
    uint32_t d = 0, v = 0, slot = 0;
    EXPECT_EQ(api.Open(0, 1), 0u);
    EXPECT_EQ(api.BAR05_BaseAdr(0, &b, &d), 0u);
    EXPECT_EQ(api.BAR11_BaseAdr(0, &b, &d), 7u);
    EXPECT_EQ(api.Open(1, 1), 0u);
    EXPECT_EQ(api.BAR11_BaseAdr(1, &b, &d), 0u);  // only card 0 has that fault
    EXPECT_EQ(api.IRQ_Count(0), 42u);
    EXPECT_EQ(api.IRQ_Count(1), 0u);
    EXPECT_EQ(api.DriverVersion(&v), 5u);
    // Every card: the exception leaves the library.
    EXPECT_THROW(api.Card_SLOT(0, &slot), std::runtime_error);
    try {
        api.Card_SLOT(1, &slot);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "slot exploded");
    }
    // "after": 1, "times": 1 -> the second Close of card 1 fails once, the third closes.
    EXPECT_EQ(api.Close(1), 0u);
    EXPECT_EQ(api.Open(1, 1), 0u);
    EXPECT_EQ(api.Close(1), 0x1234u);
    EXPECT_TRUE(sim::Karta(1)->JeOtevrena());
    EXPECT_EQ(api.Close(1), 0u);
    EXPECT_FALSE(sim::Karta(1)->JeOtevrena());
}

}  // namespace
