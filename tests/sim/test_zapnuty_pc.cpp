// A simulated PC that stays on between programs ("pcStaysOn"): two loads of a
// configuration in one process are two programs one after the other. The cards keep
// their outputs, port settings and counters between them, power up only when asked
// (sim::ZapniPC, the trivalo-sim-power tool), and a state file that cannot be used
// powers the card up with a message instead of failing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <utility>

#include "drivers/U_MFX5380K.h"
#include "platform/Cas.h"
#include "sim/KartaSim.h"
#include "sim/Mikropocitac.h"
#include "sim/ModelyMostu.h"
#include "sim/ModelMFX.h"
#include "sim/ZapnutyPC.h"
#include "SimApi.h"

namespace {

using nlohmann::json;
using simtest::Api;
using simtest::MS;

// Registers as the simulator's models name them.
constexpr uint32_t DOUT = 0x004, AOUT0_LSB = 0x040, AOUT0_MSB = 0x044;
constexpr uint32_t GDV_SMER = 0x080, GDV_PULLUP = 0x084;
constexpr uint32_t GDV_PORT2 = 0x008;

class ZapnutyPC : public ::testing::Test {
protected:
    // The program's waits (an acquisition's end) on the cards' virtual clock.
    void SetUp() override { platform::NastavZdrojCasu(&vc.cas); }
    void TearDown() override {
        platform::NastavZdrojCasu(nullptr);
        sim::NahrajText(R"({"cards": []})");
    }

    // The cards used here: MFX-5380KP with the loop-back cable, GDV-5830S, LXR-5120S.
    json Konfigurace(bool pcZapnute) const {
        json k = {{"stateDir", slozka.cesta.string()},
                  {"cards",
                   {{{"model", 578}, {"serialNumber", "PC-MFX"}, {"din", {{"pattern", "loopback"}}}},
                    {{"model", 770}, {"serialNumber", "PC-GDV"}},
                    {{"model", 528}, {"serialNumber", "PC-LXR"}}}}};
        if (pcZapnute) k["pcStaysOn"] = true;
        return k;
    }
    // A program starts: the library loads the configuration.
    void Program(const json& konfigurace) { simtest::Nahraj(konfigurace.dump()); }
    void* Otevri(int32_t karta) {
        EXPECT_EQ(api.Open(karta, 1), 0u);
        void* b = nullptr;
        uint32_t d = 0;
        EXPECT_EQ(api.BAR11_BaseAdr(karta, &b, &d), 0u);
        return b;
    }
    TKarta KartaMFX() {
        TKarta k;
        k.BAR11 = {Otevri(0), api.BAR_Read8, api.BAR_Write8};
        k.Otevrena = 1;
        return k;
    }
    std::filesystem::path Soubor(const char* serial) const { return slozka.cesta / (std::string(serial) + ".powered"); }

    simtest::VirtualniCas vc;
    simtest::DocasnyAdresar slozka;
    Api api;
};

// The first program sets outputs, ports and a running counter; the second one, a
// second later, finds them as left, sees the loop-back of the first one's DOUT and a
// counter that has counted on meanwhile. Without the key the second program finds
// every card just powered up, as before.
TEST_F(ZapnutyPC, SecondProgramFindsTheCardsAsTheFirstLeftThem) {
    for (bool pcZapnute : {true, false}) {
        SCOPED_TRACE(pcZapnute ? "pcStaysOn" : "without the key");
        Program(json{{"cards", json::array()}});  // lets go of the files (Windows locks open ones)
        std::filesystem::remove_all(slozka.cesta);
        Program(Konfigurace(pcZapnute));
        TKarta mfx = KartaMFX();
        U_MFX5380K::ZapisDOUT(mfx, 0x5A);
        U_MFX5380K::ZapisAOUT(mfx, 0x1234, 0xABCD);
        std::array<U_MFX5380K::CitacMF, 2> citace{};
        U_MFX5380K::SpustCitace(mfx, citace);  // CNT0: an encoder at 100 cycles/s, quadrature x1
        vc.cas.Posun(500 * MS);
        void* gdv = Otevri(1);
        api.BAR_Write8(gdv, GDV_SMER, 0x04);
        api.BAR_Write8(gdv, GDV_PORT2, 0xC3);
        api.BAR_Write8(gdv, GDV_PULLUP, 0x00);
        void* lxr = Otevri(2);
        api.BAR_Write8(lxr, DOUT, 0x81);
        EXPECT_EQ(std::filesystem::exists(Soubor("PC-MFX")), pcZapnute);
        vc.cas.Posun(1000 * MS);

        Program(Konfigurace(pcZapnute));
        mfx = KartaMFX();
        gdv = Otevri(1);
        lxr = Otevri(2);
        U_MFX5380K::CtiCitace(mfx, citace);
        const auto blok = U_MFX5380K::CtiBlokAIN(mfx);
        ASSERT_TRUE(blok.has_value());
        if (pcZapnute) {
            EXPECT_EQ(U_MFX5380K::CtiDOUT(mfx), 0x5A);
            EXPECT_EQ((*blok)[16], 0x5A);  // DIN through the cable from the first program's DOUT
            EXPECT_EQ(U_MFX5380K::CtiAOUT(mfx), (std::array<uint16_t, 2>{0x1234, 0xABCD}));
            EXPECT_NEAR(citace[0].Hodnota, 150.0, 1.0);  // 1.5 s at 100 cycles/s
            EXPECT_EQ(api.BAR_Read8(gdv, GDV_SMER), 0x04);
            EXPECT_EQ(api.BAR_Read8(gdv, GDV_PORT2), 0xC3);
            EXPECT_EQ(api.BAR_Read8(gdv, GDV_PULLUP), 0x00);
            EXPECT_EQ(api.BAR_Read8(lxr, DOUT), 0x81);
        } else {
            EXPECT_EQ(U_MFX5380K::CtiDOUT(mfx), 0x00);
            EXPECT_EQ((*blok)[16], 0x00);
            EXPECT_EQ(U_MFX5380K::CtiAOUT(mfx), (std::array<uint16_t, 2>{0x8000, 0x0000}));
            EXPECT_EQ(citace[0].Hodnota, 0u);
            EXPECT_EQ(api.BAR_Read8(gdv, GDV_SMER), 0x00);
            EXPECT_EQ(api.BAR_Read8(gdv, GDV_PULLUP), 0x80);
            EXPECT_EQ(api.BAR_Read8(lxr, DOUT), 0x00);
        }
        EXPECT_FALSE(std::filesystem::exists(Soubor("PC-GDV")) && !pcZapnute);
    }
}

// The LXR-5260's counters, which have no registers of their own per counter: one left
// running counts on between programs, one stopped keeps its value.
TEST_F(ZapnutyPC, LXR5260CountersRunOnBetweenPrograms) {
    const json k = {{"pcStaysOn", true},
                    {"stateDir", slozka.cesta.string()},
                    {"cards", {{{"model", 532}, {"counters", {{{"rate", 100}}, {{"rate", 100}}}}}}}};
    auto hodnota = [&](void* b, uint8_t citac) {
        api.BAR_Write8(b, 0x220, citac);
        uint32_t v = 0;
        for (uint32_t i = 0; i < 4; ++i) v |= uint32_t{api.BAR_Read8(b, 0x200 + 4 * i)} << (8 * i);
        return v;
    };
    Program(k);
    void* b = Otevri(0);
    api.BAR_Write8(b, 0x200, 0x03);  // counters 0 and 1 run
    vc.cas.Posun(1000 * MS);
    api.BAR_Write8(b, 0x200, 0x01);  // counter 1 stops at about 100
    const uint32_t zastaven = hodnota(b, 1);
    EXPECT_NEAR(zastaven, 100.0, 1.0);
    vc.cas.Posun(2000 * MS);
    Program(k);
    b = Otevri(0);
    EXPECT_NEAR(hodnota(b, 0), 300.0, 1.0);
    EXPECT_EQ(hodnota(b, 1), zastaven);
}

// Zone5 written while the PC stays on takes effect only at the explicit power-up,
// which also brings the outputs back to the power-up state; the memories stay.
TEST_F(ZapnutyPC, PowerUpAppliesZone5AndResetsTheOutputs) {
    const json k = Konfigurace(true);
    Program(k);
    void* gdv = Otevri(1);
    api.BAR_Write8(gdv, GDV_SMER, 0x3C);
    // Zone5's direction entry of the default image (key 0x8920 at word 21, value at 22).
    ASSERT_EQ(api.EEPROM_WR(1, 22, 0x0003), 0u);
    TKarta mfx = KartaMFX();
    U_MFX5380K::ZapisDOUT(mfx, 0xF0);

    Program(k);
    gdv = Otevri(1);
    EXPECT_EQ(api.BAR_Read8(gdv, GDV_SMER), 0x3C);  // still on: Zone5 not applied

    const auto vypnute = sim::ZapniPC(sim::CtiKonfiguraci(k.dump()));
    ASSERT_EQ(vypnute.size(), 3u);
    for (const auto& v : vypnute) {
        EXPECT_TRUE(v.bylZapnuty) << v.soubor;
        EXPECT_EQ(v.chyba, "");
    }
    Program(k);
    gdv = Otevri(1);
    mfx = KartaMFX();
    EXPECT_EQ(api.BAR_Read8(gdv, GDV_SMER), 0x03);
    EXPECT_EQ(U_MFX5380K::CtiDOUT(mfx), 0x00);
    uint16_t slovo = 0;
    ASSERT_EQ(api.EEPROM_RD(1, 22, &slovo), 0u);
    EXPECT_EQ(slovo, 0x0003);
    EXPECT_TRUE(std::filesystem::exists(Soubor("PC-GDV")));  // the new power-up is recorded at once
}

// The FPGA goes on running what it loaded while the PC stays on, even when the image
// behind it changes (here the fresh card's image of the configuration, erased in the
// second program), and loads the image anew at the power-up.
TEST_F(ZapnutyPC, FpgaRunsWhatItLoadedUntilThePowerUp) {
    json k = {{"pcStaysOn", true},
              {"stateDir", slozka.cesta.string()},
              {"cards", {{{"model", 576}, {"serialNumber", "PC-FPGA"}, {"firmwareFpga", "FPGA 4.20"}}}}};
    auto fpga = [] {
        return sim::Karta(0)->SModelem(sim::Okno::BAR05, [](sim::ModelOkna& m) {
            const sim::Mikropocitac* mcu = sim::MikropocitacUartu(m);
            return std::pair{mcu->FpgaBezi(), mcu->FirmwareFpga()};
        });
    };
    Program(k);
    EXPECT_EQ(fpga(), std::pair(true, std::string("FPGA 4.20       ")));
    k["cards"][0]["fpgaBooted"] = false;
    Program(k);
    EXPECT_EQ(fpga(), std::pair(true, std::string("FPGA 4.20       ")));
    sim::ZapniPC(sim::CtiKonfiguraci(k.dump()));
    Program(k);
    EXPECT_EQ(fpga(), std::pair(false, std::string(16, ' ')));
    k["cards"][0]["fpgaBooted"] = true;
    Program(k);
    EXPECT_EQ(fpga(), std::pair(false, std::string(16, ' ')));  // down until rebooted or powered up
}

// A state file that cannot be used: the card powers up, the reason (naming the file)
// goes to stderr, the configuration loads, and the next write saves a sound file.
TEST_F(ZapnutyPC, UnusableStateFilePowersTheCardUpWithAMessage) {
    const json k = Konfigurace(true);
    Program(k);
    TKarta mfx = KartaMFX();
    U_MFX5380K::ZapisDOUT(mfx, 0x77);
    std::string dobry;
    {
        std::ifstream f(Soubor("PC-MFX"));
        std::ostringstream o;
        o << f.rdbuf();
        dobry = o.str();
    }
    ASSERT_NE(dobry.find("\"dout\": 119"), std::string::npos) << dobry;
    // The sound file with one value changed.
    auto zmen = [&](const char* ukazatel, const json& hodnota) {
        json j = json::parse(dobry);
        j[json::json_pointer(ukazatel)] = hodnota;
        return j.dump();
    };
    const struct {
        std::string obsah;  // empty: a directory in the file's place
        const char* duvod;
    } pripady[] = {
        {"{\"format\": ", "not JSON"},
        {"[1, 2]", "expected an object"},
        {zmen("/format", "another simulator"), "\"format\" is not"},
        {zmen("/model", 576), "of model 576"},
        {zmen("/logic/dout", 300), "\"dout\": expected a whole number 0 to 255"},
        {zmen("/logic/dout", -1), "\"dout\": expected a whole number"},
        {zmen("/powerUpNs", UINT64_MAX), "the computer has restarted"},
        {zmen("/logic/counters/counters/0/running", 0), "\"running\": expected true or false"},
        {zmen("/logic/counters/counters/1/mode", 0xFF), "not a counting mode"},
        {zmen("/logic/counters/counters/0/atNs", UINT64_MAX), "\"atNs\": expected a whole number"},
        {zmen("/logic/aout", json::array({1, 2, 3})), "\"aout\": expected 2 entries"},
        {zmen("/logic/counters/counters", json::array()), "\"counters\": expected 2 entries"},
        {"", "not a powered card's state file"},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.duvod);
        Program(json{{"cards", json::array()}});
        std::filesystem::remove_all(Soubor("PC-MFX"));
        if (p.obsah.empty()) std::filesystem::create_directory(Soubor("PC-MFX"));
        else std::ofstream(Soubor("PC-MFX")) << p.obsah;
        testing::internal::CaptureStderr();
        Program(k);
        mfx = KartaMFX();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("PC-MFX.powered: "), std::string::npos) << err;
        EXPECT_NE(err.find(p.duvod), std::string::npos) << err;
        EXPECT_NE(err.find("the card powers up"), std::string::npos) << err;
        EXPECT_EQ(U_MFX5380K::CtiDOUT(mfx), 0x00);
        if (p.obsah.empty()) {
            std::filesystem::remove(Soubor("PC-MFX"));
        }
        U_MFX5380K::ZapisDOUT(mfx, 0x77);
        Program(k);
        mfx = KartaMFX();
        EXPECT_EQ(U_MFX5380K::CtiDOUT(mfx), 0x77);
    }
}

// Two programs with the same card open at once (two card objects of one state file):
// each write lands on top of the other's latest state, and the file stays whole.
TEST_F(ZapnutyPC, TwoProgramsAtOnceKeepEachOthersWritesAndAWholeFile) {
    const sim::KonfiguraceSimulatoru k = sim::CtiKonfiguraci(Konfigurace(true).dump());
    sim::KartaSim a(0, k.karty[0]), b(0, k.karty[0]), c(0, k.karty[0]);
    auto relace = [](sim::KartaSim& karta) {
        EXPECT_EQ(karta.Otevri(1), 0u);
        void* baze = nullptr;
        uint32_t d = 0;
        EXPECT_EQ(karta.Baze(sim::Okno::BAR11, &baze, &d), 0u);
        sim::RozlozenyToken t{};
        EXPECT_TRUE(sim::RozlozToken(baze, &t));
        return t.relace;
    };
    const uint64_t ra = relace(a), rb = relace(b);
    a.Zapis(sim::Okno::BAR11, ra, DOUT, 0x42);
    b.Zapis(sim::Okno::BAR11, rb, AOUT0_LSB, 0x11);  // b takes a's DOUT before its own write
    b.Zapis(sim::Okno::BAR11, rb, AOUT0_MSB, 0x22);
    a.Zapis(sim::Okno::BAR11, ra, AOUT0_LSB, 0x33);  // and a takes b's analog output
    auto ulozeno = [&] {
        std::ifstream f(Soubor("PC-MFX"));
        std::ostringstream o;
        o << f.rdbuf();
        uint64_t nabeh = 0;
        return sim::stav::Logika(o.str(), 578, vc.cas.Ns(), nabeh);
    };
    json l = ulozeno();
    EXPECT_EQ(l["dout"], 0x42);
    EXPECT_EQ(l["aout"][0], 0x2233);
    EXPECT_EQ(b.Cti(sim::Okno::BAR11, rb, DOUT), 0x42);
    // A program that only opens the card now finds what the other two have written.
    const uint64_t rc = relace(c);
    EXPECT_EQ(c.Cti(sim::Okno::BAR11, rc, DOUT), 0x42);
    EXPECT_EQ(c.Cti(sim::Okno::BAR11, rc, AOUT0_LSB), 0x33);
    // A file another program spoilt meanwhile: the open card keeps what it holds and
    // its next change makes the file sound again.
    ASSERT_EQ(c.Zavri(), 0u);
    std::ofstream(Soubor("PC-MFX")) << "{";
    testing::internal::CaptureStderr();
    const uint64_t rc2 = relace(c);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("PC-MFX.powered: not a state of this card: not JSON"), std::string::npos) << err;
    EXPECT_NE(err.find("the card keeps what it holds"), std::string::npos) << err;
    EXPECT_EQ(c.Cti(sim::Okno::BAR11, rc2, DOUT), 0x42);
    c.Zapis(sim::Okno::BAR11, rc2, DOUT, 0x43);
    EXPECT_EQ(ulozeno()["dout"], 0x43);

    // Both at once, many writes each: the file is always one of them whole.
    std::thread ta([&] {
        for (int i = 0; i < 300; ++i) a.Zapis(sim::Okno::BAR11, ra, DOUT, static_cast<uint8_t>(i));
    });
    std::thread tb([&] {
        for (int i = 0; i < 300; ++i) b.Zapis(sim::Okno::BAR11, rb, AOUT0_MSB, static_cast<uint8_t>(i));
    });
    for (int i = 0; i < 100; ++i) EXPECT_NO_THROW(ulozeno());
    ta.join();
    tb.join();
    l = ulozeno();
    EXPECT_EQ(l["dout"], 299 % 256);
    EXPECT_EQ(l["aout"][0].get<uint32_t>() >> 8, 299u % 256);
}

}  // namespace
