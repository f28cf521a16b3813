// Simulated cards in the tests of the program's layers: the fixture of the tests that
// drive a card model with the program's own register routines (card 0 of a
// configuration of the test's choice, opened the way the program's connection opens
// it: driver index 0, 1 ms interrupt time-out, BAR11 reached through the library's
// accessors, on a virtual clock shared by the program's ticks and the simulator), and
// the end of a test that opened a card through the program's card access, and the
// fixture of the tests that reach the simulator as the program reaches its library.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "access/U_Kx.h"
#include "access/U_KxType.h"
#include "platform/Cas.h"
#include "platform/Knihovna.h"
#include "platform/Pumpa.h"
#include "sim/Hodiny.h"
#include "sim/KartaSim.h"
#include "sim/Simulator.h"
#include "tests/sim/SimApi.h"

namespace simtest {

class KartaNaSimulatoru : public ::testing::Test {
protected:
    void TearDown() override {
        platform::NastavZdrojCasu(nullptr);
        platform::NastavPumpu({});
    }

    // Loads a configuration and opens its card 0; the card powers up now (its signals'
    // and sources' time 0).
    void Nahraj(const std::string& json) {
        simtest::Nahraj(json);
        zapnuto = vc.cas.Ns();
        platform::NastavZdrojCasu(&vc.cas);
        ASSERT_EQ(api.Open(0, 1), 0u);
        ASSERT_EQ(api.IRQ_SetTimeout(0, 1), 0u);
        void* b = nullptr;
        uint32_t d = 0;
        ASSERT_EQ(api.BAR11_BaseAdr(0, &b, &d), 0u);
        karta = TKarta{};
        karta.BAR11 = {b, api.BAR_Read8, api.BAR_Write8};
        karta.Index = 0;
        karta.Otevrena = 1;
        karta.FnIRQ_Wait = api.IRQ_Wait;
        karta.FnIRQ_Count = api.IRQ_Count;
    }
    // One register of BAR11, read or written past the program's routines.
    uint8_t Cti(uint32_t o) { return api.BAR_Read8(karta.BAR11.Baze, o); }
    void Zapis(uint32_t o, uint8_t v) { api.BAR_Write8(karta.BAR11.Baze, o, v); }
    // Moves the clock to `ms` after the card's power-up.
    void Na(uint64_t ms) {
        constexpr uint64_t kNsNaMs = 1'000'000;
        ASSERT_LE(vc.cas.Ns(), zapnuto + ms * kNsNaMs);
        vc.cas.Posun(zapnuto + ms * kNsNaMs - vc.cas.Ns());
    }
    // The BAR11 offsets the card's model does not know that were accessed.
    std::map<uint32_t, sim::PocetPristupu> Nezname() { return sim::Karta(0)->NeznamePristupy(sim::Okno::BAR11); }

    VirtualniCas vc;
    Api api;
    TKarta karta;
    uint64_t zapnuto = 0;
};

// The card closed again (a failure to close fails the test), the simulator back to the
// configuration it loads by itself, the virtual clock taken away from the program and
// the simulator.
inline void ZavriAUklid(TKarta& karta) {
    std::string z;
    if (karta.Otevrena != 0) {
        EXPECT_TRUE(ZavriKartu(karta, z)) << z;
    }
    sim::Obnov();
    sim::NastavHodiny(nullptr);
    platform::NastavZdrojCasu(nullptr);
}

// The in-process simulator in place of the driver library, on a virtual clock shared by
// the program's ticks and the simulator: the program loads "its library" and gets the
// simulator. A card opened into `karta` is closed at the end (a failure to close fails
// the test); the simulator, the clock and the loader are put back.
class SimulatorMistoKnihovny : public ::testing::Test {
protected:
    void SetUp() override {
        platform::NastavZdrojCasu(&cas);
        sim::NastavHodiny(&hodiny);
        platform::NastavZavadec([](const std::string& jmeno) -> platform::HKnihovna {
            return jmeno == "zorva_ox952.dll" ? &sim::KnihovnaVProcesu() : nullptr;
        });
    }
    void TearDown() override {
        platform::NastavZavadec({});
        ZavriAUklid(karta);
    }
    // Opens the loaded configuration's first card of `model` into `karta`, as the program does.
    void Otevri(uint32_t model) {
        std::string z;
        for (int32_t i = 0; i < 16; ++i) {
            karta = TKarta{};
            if (!NactiUdajeKarty(i, &sim::KnihovnaVProcesu(), karta, z)) break;
            if (karta.KodModelu != model) continue;
            ASSERT_TRUE(OtevriKartu(karta, z)) << z;
            return;
        }
        FAIL() << "no card " << model << " in the configuration";
    }

    platform::VirtualniCas cas;
    sim::VirtualniHodiny hodiny{cas};
    TKarta karta;
};

}  // namespace simtest
