#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/Identifikace.h"
#include "drivers/Rodiny.h"
#include "drivers/U_GDV.h"
#include "drivers/U_LXR5120ST.h"
#include "drivers/U_MFX5380K.h"
#include "tests/link/FalesnyUart.h"
#include "drivers/IdentitaKarty.h"

namespace {

// A card window (BAR11) with a register file; logs the offsets read and counts writes.
class FalesneRegistry {
public:
    FalesneRegistry() {
        reg.fill(0);
        reg[0x3F4] = 9;     // Card ID switch
        reg[0x3F8] = 0x21;  // logic type
        reg[0x3FC] = 0x13;  // logic version
    }
    OknoRegistru Okno() { return OknoRegistru{this, &CtiT, &ZapisT}; }

    std::array<uint8_t, 0x400> reg;
    std::vector<uint32_t> cteni;
    int zapisu = 0;

private:
    static uint8_t OX952_CALL CtiT(void* b, uint32_t o) {
        auto* r = static_cast<FalesneRegistry*>(b);
        r->cteni.push_back(o);
        return r->reg.at(o);
    }
    static void OX952_CALL ZapisT(void* b, uint32_t, uint8_t) { ++static_cast<FalesneRegistry*>(b)->zapisu; }
};

// An identity text with the given FPGA state (position 78) and Card ID selector
// (position 81); position 89 holds '4', position 91 '7'.
std::string IdentitniText(char stav, char volba) {
    std::string t(96, '.');
    auto vloz = [&](size_t kde, const char* co) { std::memcpy(&t[kde], co, std::strlen(co)); };
    vloz(0, "MFX-5380KN      ");
    vloz(16, "SN 000123       ");
    vloz(32, "MCU v2.04       ");
    vloz(48, "FPGA v1.17      ");
    t[77] = stav;
    t[80] = volba;
    t[88] = '4';
    t[90] = '7';
    return t;
}

class Identifikace : public ::testing::Test {
protected:
    Identifikace() {
        karta.BAR05 = uart.Okno();
        karta.BAR11 = registry.Okno();
        karta.Otevrena = 1;
    }
    VirtualniCasTestu hodiny;
    FalesnyUart uart{hodiny.cas};
    FalesneRegistry registry;
    TKarta karta;
    std::string zprava;
};

TEST_F(Identifikace, MicrocontrollerFamiliesCutTheIdentityText) {
    struct Pripad {
        uint32_t kod;
        char volba, stav;
        const char* cardIdText;
        const char* firmwareFpga;
        uint8_t cardId;
        std::vector<uint32_t> cteni;  // BAR11 offsets read by the info
    };
    const std::vector<uint32_t> kLXR = {0x3F8, 0x3FC};
    const std::vector<uint32_t> kMFX = {0x3F4, 0x3F8, 0x3FC};
    const Pripad pripady[] = {
        {528, 'C', '1', "4", "FPGA v1.17      ", 4, kLXR},
        {534, 'X', '1', "7", "FPGA v1.17      ", 7, kLXR},
        {531, 'c', '0', "7", "boot error", 7, kLXR},
        {576, 'C', '1', "4", "FPGA v1.17      ", 9, kMFX},
        {581, 'B', '0', "7", "boot error", 9, kMFX},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.kod);
        uart.log.clear();
        uart.pozadavky.clear();
        registry.cteni.clear();
        karta.KodModelu = p.kod;
        uart.PridejOdpoved(OdpovedIdentifikace(IdentitniText(p.stav, p.volba)));

        ASSERT_TRUE(IdentifikujKartu(karta, zprava));
        EXPECT_EQ(zprava, "Ok");
        EXPECT_EQ(uart.log.front(), "W08=06");  // the UART is programmed first
        EXPECT_EQ(uart.pozadavky, std::vector<std::string>{"{0000}"});
        EXPECT_EQ(karta.TypoveOznaceni, "MFX-5380KN      ");
        EXPECT_EQ(karta.VyrobniCislo, "SN 000123       ");
        EXPECT_EQ(karta.FirmwareMCU, "MCU v2.04       ");
        EXPECT_EQ(karta.FirmwareFPGA, p.firmwareFpga);
        EXPECT_EQ(karta.StavFPGA, std::string(1, p.stav));
        EXPECT_EQ(karta.CardIDText, p.cardIdText);

        ASSERT_TRUE(NactiInfoKarty(karta, zprava));
        EXPECT_EQ(zprava, "Ok");
        EXPECT_EQ(karta.CardID, p.cardId);
        EXPECT_EQ(karta.LogikaTyp, 0x21);
        EXPECT_EQ(karta.LogikaVerze, 0x13);
        EXPECT_EQ(karta.InfoNacteno, 1);
        EXPECT_EQ(registry.cteni, p.cteni);
        EXPECT_EQ(registry.zapisu, 0);
    }
}

TEST_F(Identifikace, DigitalCardsGetFixedTextsWithoutAskingTheUart) {
    struct Pripad {
        uint32_t kod;
        const char* typ;
    };
    const Pripad pripady[] = {{770, "GDV-5830S       "}, {772, "GDV-5930S       "}};
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.kod);
        karta.KodModelu = p.kod;
        ASSERT_TRUE(IdentifikujKartu(karta, zprava));
        EXPECT_EQ(karta.TypoveOznaceni, p.typ);
        for (const std::string* s : {&karta.VyrobniCislo, &karta.FirmwareMCU, &karta.FirmwareFPGA,
                                     &karta.StavFPGA, &karta.CardIDText}) {
            EXPECT_EQ(*s, "none            ");
        }
        ASSERT_TRUE(NactiInfoKarty(karta, zprava));
        EXPECT_EQ(karta.CardID, 9);
        EXPECT_EQ(karta.LogikaTyp, 0x21);
        EXPECT_EQ(karta.LogikaVerze, 0x13);
    }
    EXPECT_TRUE(uart.log.empty());
}

TEST_F(Identifikace, SilentMicrocontrollerLeavesTheTextsAndInfoReportsTheMissingCardId) {
    karta.KodModelu = 530;
    karta.TypoveOznaceni = "stary typ";
    karta.FirmwareFPGA = "stary fw";
    EXPECT_FALSE(IdentifikujKartu(karta, zprava));
    EXPECT_EQ(zprava, "Chyba volání funkce VRP_Povel_0");
    EXPECT_EQ(karta.TypoveOznaceni, "stary typ");
    EXPECT_EQ(karta.FirmwareFPGA, "stary fw");
    EXPECT_TRUE(karta.CardIDText.empty());
    EXPECT_EQ(uart.pozadavky.size(), 3u);
    EXPECT_GT(hodiny.Ms(), 1500.0);

    // The walk goes on with the info: the logic bytes are still read.
    EXPECT_FALSE(NactiInfoKarty(karta, zprava));
    EXPECT_EQ(zprava, "Card ID chybí (karta není identifikována)");
    EXPECT_EQ(karta.CardID, 0);
    EXPECT_EQ(karta.LogikaTyp, 0x21);
    EXPECT_EQ(karta.InfoNacteno, 1);
}

TEST_F(Identifikace, CounterCardIdThatIsNotADigit) {
    struct Pripad {
        std::string text;
        const char* zprava;
    };
    const Pripad pripady[] = {
        {"K", "Card ID \"K\" není číslice"},
        {std::string(1, '\0'), "Card ID \"\\x00\" není číslice"},
        {"\xE9", "Card ID \"\\xE9\" není číslice"},
        {" ", "Card ID \" \" není číslice"},
    };
    karta.KodModelu = 532;
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.zprava);
        karta.CardIDText = p.text;
        karta.CardID = 5;  // from an earlier identification
        karta.LogikaTyp = 0;
        EXPECT_FALSE(NactiInfoKarty(karta, zprava));
        EXPECT_EQ(zprava, p.zprava);
        EXPECT_EQ(karta.CardID, 0);
        EXPECT_EQ(karta.LogikaTyp, 0x21);
    }
    karta.CardIDText = "0";
    EXPECT_TRUE(NactiInfoKarty(karta, zprava));
    EXPECT_EQ(karta.CardID, 0);
    karta.CardIDText = "9";
    EXPECT_TRUE(NactiInfoKarty(karta, zprava));
    EXPECT_EQ(karta.CardID, 9);
}

TEST_F(Identifikace, RefusedCardsAreLeftUntouched) {
    struct Pripad {
        uint32_t kod;
        uint8_t otevrena;
        const char* zprava;
    };
    const Pripad pripady[] = {
        {512, 1, kZpravaNepodporovana}, {771, 1, kZpravaNepodporovana}, {0, 0, kZpravaNepodporovana},
        {528, 0, kZpravaKartaNeotevrena}, {576, 0, kZpravaKartaNeotevrena}, {770, 0, kZpravaKartaNeotevrena},
    };
    karta.TypoveOznaceni = "puvodni";
    karta.CardID = 3;
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.kod);
        karta.KodModelu = p.kod;
        karta.Otevrena = p.otevrena;
        for (auto* operace : {&IdentifikujKartu, &NactiInfoKarty}) {
            zprava.clear();
            EXPECT_FALSE(operace(karta, zprava));
            EXPECT_EQ(zprava, p.zprava);
        }
    }
    // The family units refuse a closed card on their own too (the windows call them directly).
    karta.Otevrena = 0;
    EXPECT_FALSE(U_MFX5380K::IdentifikaceKarty(karta, zprava));
    EXPECT_EQ(zprava, kZpravaKartaNeotevrena);
    EXPECT_FALSE(U_LXR5120ST::InfoKarty(karta, zprava));
    EXPECT_EQ(zprava, kZpravaKartaNeotevrena);

    EXPECT_EQ(karta.TypoveOznaceni, "puvodni");
    EXPECT_EQ(karta.CardID, 3);
    EXPECT_EQ(karta.InfoNacteno, 0);
    EXPECT_TRUE(uart.log.empty());
    EXPECT_TRUE(registry.cteni.empty());
}

}  // namespace

// Every model the table gives a family reaches that family's record, complete; a model
// of no family reaches none. A digital I/O record carries its own model's designation,
// and a family with an FPGA image names its backups.
TEST(RodinyKaret, EveryConfigurableModelReachesItsFamilysRecord) {
    int rodin = 0;
    for (uint32_t kod = 0; kod < 0x800; ++kod) {
        const ModelKarty* m = NajdiModel(kod);
        if (m == nullptr) continue;
        SCOPED_TRACE(kod);
        const PopisRodiny* r = RodinaKarty(kod);
        if (m->Rodina == RodinaKaret::Zadna) {
            EXPECT_EQ(r, nullptr);
            continue;
        }
        ++rodin;
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Rodina, m->Rodina);
        EXPECT_NE(r->IdentifikaceKarty, nullptr);
        EXPECT_NE(r->InfoKarty, nullptr);
        EXPECT_NE(r->ZastavIRQ, nullptr);
        EXPECT_NE(r->ZmerIRQ, nullptr);  // the card test refuses a family without it
        EXPECT_EQ(r->ObrazFpga, r->ZnakuZalohy > 0);
        EXPECT_EQ(r->Zone5, r->DigitalniIO != nullptr);
        if (r->DigitalniIO != nullptr) {
            EXPECT_EQ(std::string(r->DigitalniIO->TypoveOznaceni).rfind(m->Nazev, 0), 0u) << m->Nazev;
        }
    }
    EXPECT_EQ(rodin, 16);
    EXPECT_EQ(NajdiRodinu(RodinaKaret::Zadna), nullptr);
}
