// A recording's rows as text: numbers whatever the locale, CSV fields quoted only where
// RFC 4180 needs it, the three formats of one row, and each family's columns and the
// row made from its test state.
#include <gtest/gtest.h>

#include <cmath>

#include "drivers/VzorkovaniKarty.h"
#include "drivers/ZaznamKarty.h"

namespace {

TEST(ZaznamKarty, NumbersInFixedNotationWithTheirDecimalMark) {
    const struct {
        double hodnota;
        int desetin;
        char znacka;
        const char* text;
    } pripady[] = {
        {2.50008, 4, '.', "2.5001"},      {-1.25, 4, ',', "-1,2500"},   {-0.00004, 4, '.', "0.0000"},
        {-0.0, 3, ',', "0,000"},          {4294967295.0, 0, '.', "4294967295"}, {0.0005, 3, '.', "0.001"},
        {-7.89094, 4, ',', "-7,8909"},    {12.0, 0, ',', "12"},          {-0.4, 0, '.', "0"},
    };
    for (const auto& p : pripady) {
        EXPECT_EQ(TextCisla(p.hodnota, p.desetin, p.znacka), p.text) << p.hodnota;
    }
}

TEST(ZaznamKarty, CsvFieldsAreQuotedOnlyWhereTheyMustBe) {
    const struct {
        const char* text;
        char oddelovac;
        const char* pole;
    } pripady[] = {
        {"AIN0", ',', "AIN0"},
        {"1,25", ',', "\"1,25\""},
        {"1,25", ';', "1,25"},
        {"a;b", ';', "\"a;b\""},
        {"řekl \"ne\"", ',', "\"řekl \"\"ne\"\"\""},
        {"dva\r\nřádky", ',', "\"dva\r\nřádky\""},
        {"konec\n", ';', "\"konec\n\""},
        {"", ',', ""},
    };
    for (const auto& p : pripady) EXPECT_EQ(PoleCsv(p.text, p.oddelovac), p.pole) << p.text;
}

// One row in the three formats: CRLF after CSV rows, LF after JSON lines; a value not
// read is an empty field or null; the Czech spreadsheet's form has semicolons and
// decimal commas, and its fields need no quotes.
TEST(ZaznamKarty, OneRowInEveryFormat) {
    const std::vector<SloupecZaznamu> sloupce = {{"AIN0", 4}, {"DIN0", 0}, {"CNT0", 0}};
    const ::RadekZaznamu radek{"2026-12-15T22:13:42.123+01:00", 0.1, {-1.25, 1, kNeprecteno}};
    const struct {
        FormatZaznamu format;
        const char* hlavicka;
        const char* radek;
    } pripady[] = {
        {FormatZaznamu::Csv, "time,seconds,AIN0,DIN0,CNT0\r\n", "2026-12-15T22:13:42.123+01:00,0.100,-1.2500,1,\r\n"},
        {FormatZaznamu::CsvExcel, "time;seconds;AIN0;DIN0;CNT0\r\n",
         "2026-12-15T22:13:42.123+01:00;0,100;-1,2500;1;\r\n"},
        {FormatZaznamu::Jsonl, "",
         "{\"time\":\"2026-12-15T22:13:42.123+01:00\",\"seconds\":0.100,\"AIN0\":-1.2500,\"DIN0\":1,\"CNT0\":null}\n"},
    };
    for (const auto& p : pripady) {
        EXPECT_EQ(HlavickaZaznamu(sloupce, p.format), p.hlavicka);
        EXPECT_EQ(TextRadku(sloupce, radek, p.format), p.radek);
    }
}

// Every family's row has a value per column, and the values sit under their names.
TEST(ZaznamKarty, EachFamilysRowFillsItsColumns) {
    U_MFX5380K::TStavMF mf;
    U_MFX5380K::VychoziStav(mf);
    mf.AIN[3].Hodnota = -2.5;
    mf.AIN[3].Zesileni = 2;
    mf.DINVysokyBity[7] = 1;
    mf.CNT[1].Hodnota = 4294967295u;
    mf.CNT[1].Stav = 0x0B;
    U_GDV::TStavDIO dio = U_GDV::VychoziStav(U_GDV::kGDV5930S);
    dio.Bity[5][7] = 1;
    U_LXR5120ST::TStavLXR5120 l1 = U_LXR5120ST::VychoziStav();
    l1.DINBity[6] = 1;
    l1.Citace[2].Hodnota = 16777215;
    U_LXR5260ST::TStavLXR5260 l2 = U_LXR5260ST::VychoziStav();
    l2.Citace[23].Hodnota = 123;
    l2.Citace[9].Vstup = 1;

    const struct {
        const char* rodina;
        const std::vector<SloupecZaznamu>& sloupce;
        std::vector<double> radek;
        std::vector<std::pair<const char*, double>> ocekavane;
        size_t pocet;
    } pripady[] = {
        {"MFX", U_MFX5380K::SloupceZaznamu(), U_MFX5380K::RadekZaznamu(mf, true),
         {{"AIN3", -2.5}, {"AIN3_gain", 4}, {"AIN0_gain", 1}, {"DIN15", 1}, {"DIN14", 0}, {"CNT1", 4294967295.0},
          {"CNT1_status", 11}},
         8 + 8 + 16 + 2 + 2},
        {"GDV-5930S", U_GDV::SloupceZaznamu(), U_GDV::RadekZaznamu(dio),
         {{"DIR0", 1}, {"DIR1", 0}, {"DIO47", 1}, {"DIO46", 0}},
         6 + 48},
        {"LXR-5120", U_LXR5120ST::SloupceZaznamu(), U_LXR5120ST::RadekZaznamu(l1, true),
         {{"DIN6", 1}, {"CNT2", 16777215}, {"CNT2_status", 0}},
         8 + 3 + 3},
        {"LXR-5260", U_LXR5260ST::SloupceZaznamu(), U_LXR5260ST::RadekZaznamu(l2, true),
         {{"CNT23", 123}, {"CNT9_input", 1}, {"CNT8_input", 0}},
         8 + 24 + 24},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.rodina);
        ASSERT_EQ(p.sloupce.size(), p.pocet);
        ASSERT_EQ(p.radek.size(), p.sloupce.size());
        for (const auto& [jmeno, hodnota] : p.ocekavane) {
            size_t i = 0;
            while (i < p.sloupce.size() && p.sloupce[i].Nazev != jmeno) ++i;
            ASSERT_LT(i, p.sloupce.size()) << jmeno;
            EXPECT_EQ(p.radek[i], hodnota) << jmeno;
        }
    }
}

// The windows' counters are read only while they run: their cells stay unread then.
TEST(ZaznamKarty, CountersNotReadStayEmpty) {
    U_MFX5380K::TStavMF mf;
    U_MFX5380K::VychoziStav(mf);
    mf.CNT[0].Hodnota = 7;
    const auto r = U_MFX5380K::RadekZaznamu(mf, false);
    const auto& s = U_MFX5380K::SloupceZaznamu();
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(Neprecteno(r[i]), s[i].Nazev.rfind("CNT", 0) == 0) << s[i].Nazev;
    }
    const auto r2 = U_LXR5260ST::RadekZaznamu(U_LXR5260ST::VychoziStav(), false);
    EXPECT_FALSE(Neprecteno(r2[7]));  // DIN7
    EXPECT_TRUE(Neprecteno(r2[8]));   // CNT0
}

}  // namespace
