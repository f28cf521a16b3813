// The test tabs' operations on cards of the in-process simulator, on a virtual clock:
// the values each one returns against the signals the simulator's configuration puts
// on the inputs, the outputs they set as read back through the inputs cabled to them,
// the refusals that leave the card untouched, and a family without the function.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "access/U_Kx.h"
#include "operations/OperaceTestu.h"
#include "platform/Cas.h"
#include "sim/KartaSim.h"
#include "sim/ModelLXR.h"
#include "sim/Simulator.h"
#include "tests/sim/KartaNaSimulatoru.h"

namespace {

// MFX-5380KN: constant inputs, DIN cabled from DOUT, CNT0 stuck (it keeps what is
// loaded), CNT1 the default pulses; MFX-5380KP: AIN0/AIN1 cabled from AOUT0/AOUT1,
// jumpers ±5V and 0÷10V; LXR-5120S with a fixed input pattern; LXR-5260S; GDV-5930S.
constexpr const char* kKonfigurace = R"({"cards": [
  {"model": 576, "bus": 1, "slot": 1,
   "ain": [{"signal": "constant", "value": 2.5}, {"signal": "constant", "value": -1.25},
           {"signal": "constant", "value": 0.3}, {"signal": "constant", "value": 7}],
   "din": {"pattern": "loopback"}, "counters": [{"stuck": true}]},
  {"model": 578, "bus": 1, "slot": 2, "aoutRanges": [1, 2],
   "ain": [{"signal": "aout", "output": 0}, {"signal": "aout", "output": 1}]},
  {"model": 528, "bus": 1, "slot": 3, "din": {"pattern": "constant", "value": "0x5A"}},
  {"model": 532, "bus": 1, "slot": 4},
  {"model": 772, "bus": 1, "slot": 5},
  {"model": 579, "bus": 1, "slot": 6, "aoutRanges": [3, 0]}
]})";

class OperaceTestu : public simtest::SimulatorMistoKnihovny {
protected:
    void SetUp() override {
        SimulatorMistoKnihovny::SetUp();
        ASSERT_EQ(sim::NahrajText(kKonfigurace), "");
    }
    // Moves the virtual clock on.
    void Pockej(uint32_t ms) { platform::Sleep(ms); }
};

constexpr double kLsb10V = 10.0 / 32767;

TEST_F(OperaceTestu, AnalogInputsAtTheGainsGiven) {
    Otevri(576);
    // 1x everywhere: each constant within a step of the ±10V scale.
    const AnalogoveVstupy v = CtiAnalogoveVstupy(karta);
    ASSERT_EQ(v.Stav, VysledekTestu::Hotovo) << v.Zprava;
    const double ocekavano[] = {2.5, -1.25, 0.3, 7};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(v.Volty[k], ocekavano[k], kLsb10V) << k;
        EXPECT_EQ(v.Rozsahy[k], "±10V");
    }
    EXPECT_EQ(v.Texty[0].size(), 6u);  // "2,5000" or the step beside it: four decimals, a comma
    EXPECT_EQ(v.Texty[0][1], ',');
    EXPECT_EQ(v.Texty[1].substr(0, 4), "-1,2");

    // The gains reach the card: 0.3 V at 32x (±0,3125V) is read finely, 2.5 V at 8x
    // (±1,25V) clips at the end of the scale, 7 V at 1x is unchanged.
    const ZesileniAIN g = {3, 0, 5, 0, 0, 0, 0, 0};
    const AnalogoveVstupy z = CtiAnalogoveVstupy(karta, g);
    ASSERT_EQ(z.Stav, VysledekTestu::Hotovo) << z.Zprava;
    EXPECT_NEAR(z.Volty[0], 1.25, 0.001);
    EXPECT_EQ(z.Rozsahy[0], "±1,25V");
    EXPECT_NEAR(z.Volty[2], 0.3, 0.3125 / 32767 + 1e-9);
    EXPECT_EQ(z.Rozsahy[2], "±0,3125V");
    EXPECT_NEAR(z.Volty[3], 7, kLsb10V);
    EXPECT_EQ(z.Zesileni, g);
}

TEST_F(OperaceTestu, AGainOutsideTheListIsRefused) {
    Otevri(576);
    const AnalogoveVstupy v = CtiAnalogoveVstupy(karta, ZesileniAIN{0, 0, 0, 0, 0, 6, 0, 0});
    EXPECT_EQ(v.Stav, VysledekTestu::ChybaHodnot);
    EXPECT_EQ(v.Zprava, "Chyba zadaných hodnot – Zesílení AIN5: „6“ (povoleno: kód 0 až 5 (1x až 32x))");
    EXPECT_EQ(KodZesileni("16x"), 4);
    EXPECT_EQ(KodZesileni("32"), 5);
    EXPECT_EQ(KodZesileni("3x"), std::nullopt);
    EXPECT_EQ(NazevZesileni(2), "4x");
}

// DOUT written and read back, and seen at DIN0-7 through the loop-back cable
// (DIN8-15 read 0).
TEST_F(OperaceTestu, DoutWrittenReadBackAndLoopedToDin) {
    Otevri(576);
    for (const uint8_t bajt : {uint8_t{0x55}, uint8_t{0xA3}}) {
        const DigitalniVystupy w = ZapisDigitalniVystupy(karta, bajt);
        EXPECT_EQ(w.Stav, VysledekTestu::Hotovo);
        EXPECT_EQ(w.Zprava, "Data zapsána");
        EXPECT_EQ(w.Precteno, bajt);
        EXPECT_EQ(CtiDigitalniVystupy(karta).Precteno, bajt);
        const DigitalniVstupy d = CtiDigitalniVstupy(karta);
        ASSERT_EQ(d.Stav, VysledekTestu::Hotovo) << d.Zprava;
        EXPECT_EQ(d.Pocet, 16u);
        EXPECT_EQ(d.Hodnota, bajt);
        ASSERT_EQ(d.Bity.size(), 16u);
        EXPECT_EQ(d.Bity[0], bajt & 1);
        EXPECT_EQ(d.Bity[8], 0);
    }
}

TEST_F(OperaceTestu, CounterCardInputsAndOutputs) {
    Otevri(528);
    const DigitalniVstupy d = CtiDigitalniVstupy(karta);
    ASSERT_EQ(d.Stav, VysledekTestu::Hotovo);
    EXPECT_EQ(d.Pocet, 8u);
    EXPECT_EQ(d.Hodnota, 0x5Au);
    const DigitalniVystupy w = ZapisDigitalniVystupy(karta, 0x81);
    EXPECT_EQ(w.Stav, VysledekTestu::Hotovo);
    EXPECT_EQ(w.Precteno, 0x81);
    // The tab's "Zapsat": DOUT, then RTDOUT; DOUT read back.
    const DigitalniVystupy r = ZapisDigitalniVystupySRTDOUT(karta, 0x3C, 0xA5);
    EXPECT_EQ(r.Stav, VysledekTestu::Hotovo);
    EXPECT_EQ(r.Precteno, 0x3C);
    uint8_t rtdout = 0;
    sim::Karta(2)->SModelem(sim::Okno::BAR11,
                            [&](sim::ModelOkna& m) { rtdout = dynamic_cast<sim::ModelLXR&>(m).RTDOUT(); });
    EXPECT_EQ(rtdout, 0xA5);
}

// A family without the function: its text, nothing else.
TEST_F(OperaceTestu, FunctionsTheFamilyLacks) {
    Otevri(772);
    EXPECT_EQ(CtiAnalogoveVstupy(karta).Zprava, "Karta GDV-5930S nemá analogové vstupy");
    EXPECT_EQ(CtiDigitalniVstupy(karta).Stav, VysledekTestu::NeniNaKarte);
    EXPECT_EQ(ZapisDigitalniVystupy(karta, 1).Stav, VysledekTestu::NeniNaKarte);
    EXPECT_EQ(ZapisDigitalniVystupySRTDOUT(karta, 1, 1).Zprava, "Karta GDV-5930S nemá výstupy RTDOUT");
    EXPECT_EQ(CtiAnalogoveVystupy(karta).Stav, VysledekTestu::NeniNaKarte);
    const CitaceKarty c = CtiCitaceKarty(karta);
    EXPECT_EQ(c.Stav, VysledekTestu::NeniNaKarte);
    EXPECT_EQ(c.Zprava, "Karta GDV-5930S nemá čítače");
}

TEST_F(OperaceTestu, AnalogOutputsInTheJumpersRanges) {
    Otevri(578);
    const AnalogoveVystupy r = CtiAnalogoveVystupy(karta);
    ASSERT_EQ(r.Stav, VysledekTestu::Hotovo);
    EXPECT_EQ(r.NazvyRozsahu, (std::array<std::string, 2>{"±5V", "0÷10V"}));

    ASSERT_EQ(NastavAnalogovyVystup(karta, 0, -2.5).Stav, VysledekTestu::Hotovo);
    const AnalogoveVystupy s = NastavAnalogovyVystup(karta, 1, 7.5);
    ASSERT_EQ(s.Stav, VysledekTestu::Hotovo);
    EXPECT_EQ(s.Zprava, "Data zapsána");
    // AOUT0 kept its code when AOUT1 was set; AIN0/AIN1 read both through their cables.
    EXPECT_NEAR(s.Volty[0], -2.5, 0.001);
    EXPECT_NEAR(s.Volty[1], 7.5, 0.001);
    const AnalogoveVstupy ain = CtiAnalogoveVstupy(karta);
    EXPECT_NEAR(ain.Volty[0], -2.5, 0.001);
    EXPECT_NEAR(ain.Volty[1], 7.5, 0.001);

    // Outside the jumper's range: refused, the codes as they were.
    const AnalogoveVystupy mimo = NastavAnalogovyVystup(karta, 0, 5.5);
    EXPECT_EQ(mimo.Stav, VysledekTestu::ChybaHodnot);
    EXPECT_EQ(mimo.Zprava, "Chyba zadaných hodnot – Hodnota AOUT0 [V]: „5.5“ (povoleno: číslo -5 až 5)");
    EXPECT_EQ(CtiAnalogoveVystupy(karta).Kody, s.Kody);
}

TEST_F(OperaceTestu, AnOutputWhoseJumperSelectsNoRange) {
    Otevri(579);
    const AnalogoveVystupy a = NastavAnalogovyVystup(karta, 0, 0.0);
    EXPECT_EQ(a.Stav, VysledekTestu::ChybaHodnot);
    EXPECT_EQ(a.Zprava, "Chyba zadaných hodnot – Hodnota AOUT0 [V]: „0“ (povoleno: nic: propojka nevolí rozsah)");
    EXPECT_EQ(NastavAnalogovyVystup(karta, 1, 5.0).Stav, VysledekTestu::Hotovo);
    EXPECT_EQ(NastavAnalogovyVystup(karta, 1, -0.1).Stav, VysledekTestu::ChybaHodnot);
    EXPECT_EQ(NastavAnalogovyVystup(karta, 2, 0.0).Stav, VysledekTestu::ChybaHodnot);
}

// Preset, start, stop and clear as the tab's buttons do them: the stuck counter keeps
// its preset, the moving one counts while started and holds while stopped.
TEST_F(OperaceTestu, CountersStartStopClearRead) {
    Otevri(576);
    NastaveniCitaceTestu n0;
    n0.Prednastaveni = 1000;
    NastaveniCitaceTestu n1;
    n1.Rezim = 3;  // up/down: the pulses on A counted down (B high)
    const CitaceKarty s = SpustCitaceKarty(karta, {n0, n1});
    ASSERT_EQ(s.Stav, VysledekTestu::Hotovo) << s.Zprava;
    Pockej(1000);
    const CitaceKarty a = CtiCitaceKarty(karta);
    ASSERT_EQ(a.Citace.size(), 2u);
    EXPECT_EQ(a.Citace[0].Hodnota, 1000u);
    EXPECT_NE(a.Citace[1].Hodnota, 0u);
    ASSERT_EQ(ZastavCitaceKarty(karta).Stav, VysledekTestu::Hotovo);
    const uint32_t zastaveno = CtiCitaceKarty(karta).Citace[1].Hodnota;
    Pockej(1000);
    EXPECT_EQ(CtiCitaceKarty(karta).Citace[1].Hodnota, zastaveno);
    const CitaceKarty nulovani = NulujCitaceKarty(karta);
    ASSERT_EQ(nulovani.Stav, VysledekTestu::Hotovo);
    EXPECT_EQ(nulovani.Zprava, "Čítače vynulovány");
    const CitaceKarty c = CtiCitaceKarty(karta);
    EXPECT_EQ(c.Citace[0].Hodnota, 0u);
    EXPECT_EQ(c.Citace[1].Hodnota, 0u);
}

TEST_F(OperaceTestu, CounterSettingsRefusedAsTheTabRefusesThem) {
    Otevri(528);
    const struct {
        int32_t rezim, filtr;
        std::optional<uint32_t> rozsah;
        uint32_t prednastaveni;
        size_t citac;
        const char* zprava;
    } pripady[] = {
        {0, 0, 0, 0, 0, "Chyba zadaných hodnot – Rozsah čítání CNT0: „0“ (povoleno: celé číslo 1 až 16777215)"},
        {0, 0, 0x1000000, 0, 2,
         "Chyba zadaných hodnot – Rozsah čítání CNT2: „16777216“ (povoleno: celé číslo 1 až 16777215)"},
        {0, 0, std::nullopt, 0x1000000, 1,
         "Chyba zadaných hodnot – Přednastavení CNT1: „16777216“ (povoleno: celé číslo 0 až 16777215)"},
        {6, 0, std::nullopt, 0, 0, "Chyba zadaných hodnot – Režim CNT0: „6“ (povoleno: 0 až 5)"},
        {0, 2, std::nullopt, 0, 0, "Chyba zadaných hodnot – Filtr CNT0: „2“ (povoleno: 0 nebo 1)"},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.zprava);
        std::vector<NastaveniCitaceTestu> n(p.citac + 1);
        n[p.citac].Rezim = p.rezim;
        n[p.citac].Filtr = p.filtr;
        n[p.citac].Rozsah = p.rozsah;
        n[p.citac].Prednastaveni = p.prednastaveni;
        EXPECT_EQ(OverNastaveniCitacu(karta, n).Zprava, p.zprava);
        const CitaceKarty s = SpustCitaceKarty(karta, n);
        EXPECT_EQ(s.Stav, VysledekTestu::ChybaHodnot);
        EXPECT_EQ(s.Zprava, p.zprava);
    }
    // Nothing started: the counters still read 0 a second later.
    Pockej(1000);
    for (const HodnotaCitace& h : CtiCitaceKarty(karta).Citace) EXPECT_EQ(h.Hodnota, 0u);
    EXPECT_EQ(SpustCitaceKarty(karta, std::vector<NastaveniCitaceTestu>(4)).Stav, VysledekTestu::ChybaHodnot);
}

TEST_F(OperaceTestu, TheLxr5260HasTwentyFourCountersWithoutSettings) {
    Otevri(532);
    const PopisCitacu p = PopisCitacuKarty(karta);
    EXPECT_EQ(p.Pocet, 24u);
    EXPECT_FALSE(p.Nastaveni);
    const CitaceKarty n = SpustCitaceKarty(karta, {NastaveniCitaceTestu{}});
    EXPECT_EQ(n.Stav, VysledekTestu::NeniNaKarte);
    EXPECT_EQ(n.Zprava, "Karta LXR-5260S nemá nastavení čítačů");
    ASSERT_EQ(SpustCitaceKarty(karta).Stav, VysledekTestu::Hotovo);
    Pockej(2000);
    const CitaceKarty c = CtiCitaceKarty(karta);
    ASSERT_EQ(c.Citace.size(), 24u);
    // CNTn counts n + 1 pulses a second.
    EXPECT_NEAR(c.Citace[0].Hodnota, 2.0, 1.0);
    EXPECT_NEAR(c.Citace[23].Hodnota, 48.0, 1.0);
}

// GDV-5930S: the direction rule, port 0 driving what is written, port 1 cabled from it.
TEST_F(OperaceTestu, PortsDirectionsValuesAndSampling) {
    Otevri(772);
    StavPortu stav;
    const PortyKarty o = OtevriPorty(karta, stav);
    ASSERT_EQ(o.Stav, VysledekTestu::Hotovo);
    EXPECT_EQ(o.Smer & 0x03, 0x01);
    const PortyKarty d = NastavSmeryPortu(karta, stav, 0x06);
    EXPECT_EQ(d.Smer, 0x05);
    const PortyKarty w = ZapisPorty(karta, stav, {uint8_t{0x5A}, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                  std::nullopt});
    EXPECT_EQ(w.Vystupy[0], 0x5A);
    const PortyKarty v = VzorkujPorty(karta, stav);
    EXPECT_EQ(v.Linky[0], 0x5A);
    EXPECT_EQ(v.Linky[1], 0x5A);
    EXPECT_EQ(v.Linky[4], 0xA5);
    const PortyKarty spatne = NastavSmeryPortu(karta, stav, 0x40);
    EXPECT_EQ(spatne.Stav, VysledekTestu::ChybaHodnot);
    EXPECT_EQ(VzorkujPorty(karta, stav).Smer, 0x05);
}

TEST_F(OperaceTestu, InterruptMeasurement) {
    Otevri(528);
    const MereniPreruseni m = ZmerPreruseni(karta, 2000);
    ASSERT_EQ(m.Stav, VysledekTestu::Hotovo) << m.Zprava;
    // A mark every 250 ms.
    EXPECT_GE(m.Pocet, 7u);
    EXPECT_LE(m.Pocet, 9u);
    EXPECT_EQ(ZmerPreruseni(karta, 50).Zprava,
              "Chyba zadaných hodnot – Doba měření [ms]: „50“ (povoleno: celé číslo 100 až 60000)");
}

}  // namespace
