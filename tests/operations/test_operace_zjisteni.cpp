// The operations of identification and Info, Zone5, the card test and a recording's
// samples on cards of the in-process simulator: the outcome each front end switches on,
// where the window and command tests see only the texts rendered from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/U_Kx.h"
#include "drivers/IdentitaKarty.h"
#include "drivers/Rodiny.h"
#include "operations/OperaceIdentifikace.h"
#include "operations/OperaceTestu.h"
#include "operations/OperaceZaznamu.h"
#include "operations/OperaceZone5.h"
#include "sim/Simulator.h"
#include "tests/sim/KartaNaSimulatoru.h"

namespace {

class OperaceZjisteni : public simtest::SimulatorMistoKnihovny {
protected:
    void SetUp() override {
        SimulatorMistoKnihovny::SetUp();
        ASSERT_EQ(sim::NahrajText(R"({"cards": [{"model": 578}, {"model": 770}, {"model": 534}]})"), "");
    }
};

// A healthy card is identified and read; a closed one is refused at the first step,
// the walk's way going on to the Info's refusal too, the way back stopping there.
TEST_F(OperaceZjisteni, OutcomesOfTheIdentification) {
    for (const uint32_t model : {578u, 770u, 534u}) {
        SCOPED_TRACE(model);
        Otevri(model);
        int poIdentifikaci = 0;
        ZadaniZjisteni zadani;
        zadani.PoIdentifikaci = [&] { ++poIdentifikaci; };
        const ZjisteniKarty v = ZjistiKartu(karta, zadani);
        EXPECT_EQ(v.Stav, VysledekZjisteni::Zjistena);
        EXPECT_EQ(v.Zprava, "Ok");
        EXPECT_TRUE(v.Zpravy.empty());
        EXPECT_EQ(poIdentifikaci, 1);
        std::string z;
        ASSERT_TRUE(ZavriKartu(karta, z)) << z;

        const ZjisteniKarty pruchod = ZjistiKartu(karta, zadani);
        EXPECT_EQ(pruchod.Stav, VysledekZjisteni::Neotevrena);
        EXPECT_EQ(pruchod.Zprava, kZpravaKartaNeotevrena);
        EXPECT_EQ(pruchod.Zpravy, (std::vector<std::string>{kZpravaKartaNeotevrena, kZpravaKartaNeotevrena}));
        zadani.KazdyKrok = false;
        EXPECT_EQ(ZjistiKartu(karta, zadani).Zpravy, std::vector<std::string>{kZpravaKartaNeotevrena});
        EXPECT_EQ(poIdentifikaci, 1);
    }
}

// The Info rows as the tab shows them: ten with a microcontroller, seven with the
// logic device's version for the digital I/O cards, in the grid's hexadecimal digits.
TEST_F(OperaceZjisteni, InfoRowsOfEachKindOfCard) {
    TKarta k;
    k.KodModelu = 770;
    k.CardID = 3;
    k.LogikaTyp = 0x0A;
    k.LogikaVerze = 0x1F;
    const auto dio = RadkyInfo(k, *RodinaKarty(770));
    ASSERT_EQ(dio.size(), 7u);
    EXPECT_EQ(dio[0].Hodnota, "1415");
    EXPECT_EQ(dio[4].Hodnota, "3");
    EXPECT_EQ(dio[6].Popisek, "Firmware CPLD");
    EXPECT_EQ(dio[6].Hodnota, "CPLD-0A-1.F");

    k.KodModelu = 578;
    k.StavFPGA = "1";
    const auto mcu = RadkyInfo(k, *RodinaKarty(578));
    ASSERT_EQ(mcu.size(), 10u);
    EXPECT_EQ(mcu[9].Popisek, "Stav konfigurace FPGA");
    EXPECT_EQ(mcu[9].Hodnota, "FPGA Boot Ok");
    k.StavFPGA = "0";
    EXPECT_EQ(RadkyInfo(k, *RodinaKarty(578))[9].Hodnota, "FPGA Boot Error");
}

// Zone5 on a card that has none touches nothing and says nothing; on a digital I/O
// card a write of some values keeps the rest as read.
TEST_F(OperaceZjisteni, Zone5OutcomesAndAPartialWrite) {
    Otevri(578);
    std::vector<std::string> texty;
    const auto panel = [&](const std::string& t) { texty.push_back(t); };
    EXPECT_EQ(CtiZone5Karty(karta, panel).Stav, VysledekZone5::NeniDIO);
    EXPECT_EQ(ZapisZone5Karty(karta, {}, panel).Stav, VysledekZone5::NeniDIO);
    EXPECT_TRUE(texty.empty());
    std::string z;
    ASSERT_TRUE(ZavriKartu(karta, z)) << z;

    Otevri(770);
    ZmenaZone5 vse;
    for (size_t p = 0; p < GDV_POCET_PORTU; ++p) vse.Vystupy[p] = static_cast<uint8_t>(0x11 * (p + 1));
    vse.Smer = 0x05;
    vse.PullUp = 0x00;
    ASSERT_EQ(ZapisZone5Karty(karta, vse, panel).Stav, VysledekZone5::Zapsana) << texty.back();
    const Zone5Karty pred = CtiZone5Karty(karta, panel);
    ASSERT_EQ(pred.Stav, VysledekZone5::Nactena) << pred.Zprava;
    EXPECT_EQ(pred.Hodnoty.Vystupy[5], 0x66);
    EXPECT_EQ(pred.Hodnoty.Smer, 0x05);
    EXPECT_EQ(pred.Hodnoty.PullUp, 0x00);
    ZmenaZone5 zmena;
    zmena.Vystupy[2] = 0x5A;
    const Zone5Karty zapis = ZapisZone5Karty(karta, zmena, panel);
    ASSERT_EQ(zapis.Stav, VysledekZone5::Zapsana) << zapis.Zprava;
    EXPECT_EQ(zapis.Zprava, texty.back());
    const Zone5Karty po = CtiZone5Karty(karta, panel);
    ASSERT_EQ(po.Stav, VysledekZone5::Nactena);
    for (size_t p = 0; p < GDV_POCET_PORTU; ++p) EXPECT_EQ(po.Hodnoty.Vystupy[p], p == 2 ? 0x5A : pred.Hodnoty.Vystupy[p]);
    EXPECT_EQ(po.Hodnoty.Smer, pred.Hodnoty.Smer);
    EXPECT_EQ(po.Hodnoty.PullUp, pred.Hodnoty.PullUp);
}

// The card test's outcome follows its checks; a closed card is not testable.
TEST_F(OperaceZjisteni, CardTestOutcomes) {
    Otevri(534);
    ZadaniTestu zadani;
    zadani.Radek = 2;
    const TestKarty v = OtestujKartu(karta, zadani);
    EXPECT_EQ(v.Stav, VysledekTestu::VPoradku) << v.Zprava;
    EXPECT_EQ(v.Protokol.Radek, 2);
    EXPECT_EQ(v.Zprava, SouhrnTestu(v.Protokol));
    std::string z;
    ASSERT_TRUE(ZavriKartu(karta, z)) << z;
    const TestKarty zavrena = OtestujKartu(karta, zadani);
    EXPECT_EQ(zavrena.Stav, VysledekTestu::NelzeTestovat);
    EXPECT_FALSE(zavrena.Protokol.VPoradku());
}

// A sample has a value for every column; a card no family records has no sampling.
TEST_F(OperaceZjisteni, ARecordingSampleFillsItsColumns) {
    for (const uint32_t model : {578u, 770u, 534u}) {
        SCOPED_TRACE(model);
        Otevri(model);
        std::string z;
        auto sezeni = SezeniZaznamu::Zacni(karta, z);
        ASSERT_NE(sezeni, nullptr) << z;
        const VzorekZaznamu v = sezeni->Vzorek();
        EXPECT_EQ(v.Stav, VysledekVzorku::Precten) << v.Zprava;
        EXPECT_EQ(v.Hodnoty.size(), sezeni->Sloupce().size());
        sezeni.reset();
        ASSERT_TRUE(ZavriKartu(karta, z)) << z;
    }
    TKarta neznama;
    neznama.KodModelu = 1025;
    std::string z;
    EXPECT_EQ(SezeniZaznamu::Zacni(neznama, z), nullptr);
    EXPECT_EQ(z, kNemaZaznam);
}

}  // namespace
