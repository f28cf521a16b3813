#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <clocale>
#include <sstream>

#include "app/Prikazy.h"
#include "app/Pruchod.h"
#include "platform/VirtualniCas.h"
#include "tests/access/FalesnaKnihovna.h"

using falesna::Chovani;

namespace {

struct Beh {
    bool dokoncen;
    TPrehled p;
    std::vector<std::string> zpravy;
};

Beh Proved() {
    Beh b;
    b.dokoncen = ProvedPruchod(b.p, [&](const std::string& t) { b.zpravy.push_back(t); });
    return b;
}

nlohmann::json ListJson(int* navrat = nullptr) {
    std::ostringstream out;
    const int r = PrikazList(true, out);
    if (navrat != nullptr) *navrat = r;
    return nlohmann::json::parse(out.str());
}

class Pruchod : public ::testing::Test {
protected:
    // The fake library's UART is plain memory: a microcontroller card's identification
    // times out there, on virtual time.
    void SetUp() override {
        f = &falesna::Instaluj();
        platform::NastavZdrojCasu(&cas);
    }
    void TearDown() override {
        platform::NastavZdrojCasu(nullptr);
        falesna::Odinstaluj();
    }
    falesna::Stav* f = nullptr;
    platform::VirtualniCas cas;
};

TEST_F(Pruchod, NoLibraryLeavesEverythingAtZero) {
    falesna::Odinstaluj();
    int navrat = 0;
    const auto j = ListJson(&navrat);
    EXPECT_EQ(navrat, 1);
    EXPECT_EQ(j["status"], "Knihovna zorva_ox952.dll nenalezena (LoadLibrary)");
    EXPECT_TRUE(j["messages"].empty());
    EXPECT_TRUE(j["cards"].empty());
    for (const auto& r : j["summary"]) EXPECT_EQ(r[1], "0");
    EXPECT_EQ(j["summary"][0][0], "Celkový počet karet ZORVA s řadičem OXuPCI952");
}

TEST_F(Pruchod, NoCardsKeepsTheVersionsAtZero) {
    f->karty.clear();
    int navrat = 0;
    const auto j = ListJson(&navrat);
    EXPECT_EQ(navrat, 1);
    EXPECT_EQ(j["status"], "Nenalezena karta s řadičem OX952");
    EXPECT_EQ(j["summary"][2][1], "0");
    EXPECT_EQ(j["summary"][3][1], "0");
}

TEST_F(Pruchod, ElevenCardsAreCutToEight) {
    f->karty.assign(11, falesna::Karta{770, 1, 1});
    const Beh b = Proved();
    ASSERT_TRUE(b.dokoncen);
    EXPECT_EQ(b.p.InfoKnihovny.PocetKaret, 8u);
    EXPECT_EQ(b.p.PocetKonfig, 8);
    EXPECT_EQ(falesna::Pocet("OX952_Card_DID(7)"), 1);
    EXPECT_EQ(falesna::Pocet("OX952_Card_DID(8)"), 0);
    EXPECT_EQ(TextySouhrnu(b.p, true)[0][1], "8");
}

TEST_F(Pruchod, SlotsArePackedFromZeroAndKeepTheDriverIndex) {
    f->karty = {{512, 1, 1}, {772, 2, 3}, {770, 4, 5}};
    f->pamet11[0x3F4] = 9;  // the Card ID switch of the digital cards
    const auto j = ListJson();
    EXPECT_EQ(j["status"], "Ok");
    EXPECT_TRUE(j["messages"].empty());
    ASSERT_EQ(j["cards"].size(), 2u);
    EXPECT_EQ(j["cards"][0], nlohmann::json::array({"       0", "GDV-5930S", "0304 / 0305", "2", "3", "9"}));
    EXPECT_EQ(j["cards"][1], nlohmann::json::array({"       1", "GDV-5830S", "0302 / 0303", "4", "5", "9"}));
    EXPECT_EQ(j["summary"][0][1], "3");
    EXPECT_EQ(j["summary"][1][1], "2");
    EXPECT_EQ(j["summary"][2][1], "2.50");
    EXPECT_EQ(j["summary"][3][1], "10.05");

    f->volani.clear();
    const Beh b = Proved();
    EXPECT_EQ(b.p.KonfigKarty[0].Index, 1);
    EXPECT_EQ(b.p.KonfigKarty[1].Index, 2);
    EXPECT_EQ(b.p.KonfigKarty[2].Pouzita, 0);
    // Every configurable card was opened and closed again; the other one was not touched.
    EXPECT_EQ(falesna::Pocet("OX952_Open(0)"), 0);
    EXPECT_EQ(falesna::Pocet("OX952_Open(1)"), 1);
    EXPECT_EQ(falesna::Pocet("OX952_Close(1)"), 1);
    EXPECT_EQ(falesna::Pocet("OX952_Close(2)"), 1);
    for (const auto& k : b.p.KonfigKarty) EXPECT_EQ(k.Otevrena, 0);
}

// Cards the program cannot configure are counted and named, in the text overview and
// in `list --json`, without a slot or a row, and without anything asked of them.
TEST_F(Pruchod, CardsThatCannotBeConfiguredAreNamed) {
    f->karty = {{512, 1, 1}, {772, 2, 3}, {0x1234, 7, 8}};
    const auto j = ListJson();
    EXPECT_EQ(j["status"], "Ok");
    EXPECT_EQ(j["summary"][0][1], "3");
    EXPECT_EQ(j["summary"][1][1], "1");
    ASSERT_EQ(j["cards"].size(), 1u);
    EXPECT_EQ(j["skippedCards"],
              nlohmann::json::parse(R"([{"index": 0, "modelCode": 512, "pciDid": "0200 / 0201", "bus": 1, "slot": 1,
                                          "reason": "not configurable"},
                                         {"index": 2, "modelCode": 4660, "pciDid": "1234 / 1235", "bus": 7, "slot": 8,
                                          "reason": "not configurable"}])"));
    // The keys that were there before keep their places.
    std::ostringstream vypis;
    PrikazList(true, vypis);
    const auto poradi = nlohmann::ordered_json::parse(vypis.str());
    std::vector<std::string> klice;
    for (const auto& [k, v] : poradi.items()) klice.push_back(k);
    EXPECT_EQ(klice, (std::vector<std::string>{"summary", "cards", "status", "messages", "cardDetails", "unreadCards",
                                               "skippedCards"}));

    std::ostringstream text;
    EXPECT_EQ(PrikazList(false, text), 0);
    EXPECT_NE(text.str().find("  0 | GDV-5930S | 0304 / 0305 | 2 | 3 | 0\n"
                              "Nekonfigurovatelné karty (nejsou v seznamu)\n"
                              "  index ovladače 0: PCI DID 0200 / 0201, PCI BUS 1, PCI SLOT 1\n"
                              "  index ovladače 2: PCI DID 1234 / 1235, PCI BUS 7, PCI SLOT 8\n"
                              "Stav: Ok\n"),
              std::string::npos)
        << text.str();
    EXPECT_EQ(falesna::Pocet("OX952_Open(0)"), 0);
    EXPECT_EQ(falesna::Pocet("OX952_Open(2)"), 0);

    // Only configurable cards: no such section, an empty list.
    f->karty = {{772, 2, 3}};
    EXPECT_TRUE(ListJson()["skippedCards"].empty());
    std::ostringstream bez;
    PrikazList(false, bez);
    EXPECT_EQ(bez.str().find("Nekonfigurovatelné"), std::string::npos);
}

// A failing step of one card reports its message and the walk goes on; the final
// status is "Ok" all the same, and the messages keep their order.
TEST_F(Pruchod, EachStepIsJudgedOnItsOwn) {
    f->karty = {{576, 1, 1}, {578, 2, 2}, {580, 3, 3}};
    f->chovani["OX952_BAR11_BaseAdr"] = Chovani::Kod;
    f->kartaChovani["OX952_BAR11_BaseAdr"] = 0;
    f->chovani["OX952_Card_SLOT"] = Chovani::Vyhodi;
    f->kartaChovani["OX952_Card_SLOT"] = 2;
    int navrat = 0;
    const auto j = ListJson(&navrat);
    EXPECT_EQ(navrat, 0);
    EXPECT_EQ(j["status"], "Ok");
    // Card 0 failed to open: nothing is identified through its missing windows. Card 1
    // has a silent microcontroller; card 2's PCI data could not be read.
    EXPECT_EQ(j["messages"], nlohmann::json::array({
                                 "Chyba volání funkce OX952_BAR11_BaseAdr (návratový kód=0x00000005)",
                                 "Chyba volání funkce VRP_Povel_0",
                                 "Chyba volání funkce OX952_Card_SLOT (vyjímka)",
                             }));
    ASSERT_EQ(j["cards"].size(), 2u);
    // Each listed card's own messages, under its driver index.
    ASSERT_EQ(j["cardDetails"].size(), 2u);
    EXPECT_EQ(j["cardDetails"][0]["index"], 0);
    EXPECT_EQ(j["cardDetails"][0]["messages"],
              nlohmann::json::array({"Chyba volání funkce OX952_BAR11_BaseAdr (návratový kód=0x00000005)"}));
    EXPECT_EQ(j["cardDetails"][1]["index"], 1);
    EXPECT_EQ(j["cardDetails"][1]["messages"], nlohmann::json::array({"Chyba volání funkce VRP_Povel_0"}));
    EXPECT_EQ(j["unreadCards"], nlohmann::json::parse(
                                    R"j([{"index": 2, "messages": ["Chyba volání funkce OX952_Card_SLOT (vyjímka)"]}])j"));
    // The card that failed to open was closed by the opening itself, and nothing is left open.
    EXPECT_EQ(falesna::Pocet("OX952_Close(0)"), 1);
    EXPECT_EQ(falesna::Pocet("OX952_Close(1)"), 1);
    EXPECT_EQ(falesna::Pocet("OX952_Open(2)"), 0);
}

// A card whose PCI data cannot be read is not listed: the work record still holds the
// card before it. The cards after it keep their own values.
TEST_F(Pruchod, CardWhosePciDataCannotBeReadGetsNoSlot) {
    const struct {
        const char* funkce;
        Chovani chovani;
        const char* zprava;
    } pripady[] = {
        {"OX952_Card_DID", Chovani::Kod, "Chyba volání funkce OX952_Card_DID (návratový kód=0x00000005)"},
        {"OX952_Card_DID", Chovani::Vyhodi, "Chyba volání funkce OX952_Card_DID (vyjímka)"},
        {"OX952_Card_BUS", Chovani::Kod, "Chyba volání funkce OX952_Card_BUS (návratový kód=0x00000005)"},
        {"OX952_Card_SLOT", Chovani::Vyhodi, "Chyba volání funkce OX952_Card_SLOT (vyjímka)"},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(std::string(p.funkce) + " " + p.zprava);
        f = &falesna::Instaluj();
        f->karty = {{770, 1, 1}, {576, 2, 2}, {772, 3, 3}};
        f->chovani[p.funkce] = p.chovani;
        f->kartaChovani[p.funkce] = 1;
        const Beh b = Proved();
        ASSERT_TRUE(b.dokoncen);
        EXPECT_EQ(b.zpravy, (std::vector<std::string>{p.zprava, "Ok"}));
        EXPECT_EQ(b.p.PocetKonfig, 2);
        EXPECT_EQ(b.p.KonfigKarty[0].Model, "GDV-5830S");
        EXPECT_EQ(b.p.KonfigKarty[0].Index, 0);
        EXPECT_EQ(b.p.KonfigKarty[1].Model, "GDV-5930S");
        EXPECT_EQ(b.p.KonfigKarty[1].Index, 2);
        EXPECT_EQ(b.p.KonfigKarty[1].Bus, 3u);
        EXPECT_EQ(b.p.KonfigKarty[1].Slot, 3u);
        EXPECT_EQ(b.p.KonfigKarty[2].Pouzita, 0);
        EXPECT_EQ(falesna::Pocet("OX952_Open(1)"), 0);
    }
}

// A walk that stops early has no messages besides its status.
TEST_F(Pruchod, EarlyStopIsTheStatusOnly) {
    f->chovani["OX952_DriverVersion"] = Chovani::Kod;
    int navrat = 0;
    const auto j = ListJson(&navrat);
    EXPECT_EQ(navrat, 1);
    EXPECT_EQ(j["status"], "Chyba volání funkce OX952_DriverVersion (návratový kód=0x00000005)");
    EXPECT_TRUE(j["messages"].empty());
    EXPECT_TRUE(j["cardDetails"].empty());
}

TEST(TextVerze, PointWhateverTheLocale) {
    const char* puvodni = std::setlocale(LC_ALL, nullptr);
    const std::string ulozeny = puvodni != nullptr ? puvodni : "C";
#ifdef _WIN32
    // Windows names its locales its own way; Wine may lack the Czech one.
    if (std::setlocale(LC_ALL, "Czech_Czechia.1250") == nullptr && std::setlocale(LC_ALL, "Czech") == nullptr) {
        GTEST_SKIP() << "no Czech locale on this Windows";
    }
#else
    // The test environment provides a Czech locale (decimal comma) through LOCPATH.
    ASSERT_NE(std::setlocale(LC_ALL, "cs_CZ.UTF-8"), nullptr) << "cs_CZ.UTF-8 locale missing";
#endif
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2f", 2.5);
    EXPECT_STREQ(buf, "2,50");  // the locale really uses a comma
    const struct {
        uint32_t setiny;
        const char* text;
    } pripady[] = {{250, "2.50"}, {1005, "10.05"}, {123, "1.23"}, {1000, "10.00"}, {0, "0.00"}, {7, "0.07"}};
    for (const auto& p : pripady) EXPECT_EQ(TextVerze(p.setiny), p.text) << p.setiny;
    std::setlocale(LC_ALL, ulozeny.c_str());
}

}  // namespace
