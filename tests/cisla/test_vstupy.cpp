// Reading typed numbers and writing decimal values, as every card window does.
#include <gtest/gtest.h>

#include "cisla/Vstupy.h"

namespace {

// Each row checks the returned flag and the number left in the output. The accepted range runs
// from -2147483648 to 4294967295, so signed and unsigned spellings of 32 bits both pass, and a
// negative comes back as its two's complement: "-1" and "4294967295" give the same value. The rows
// around 9223372036854775807 cover the edge of 64 bits, where a wider intermediate would itself
// overflow.
TEST(Vstupy, IntegersMustFit32Bits) {
    const struct {
        const char* text;
        bool prijato;
        uint32_t hodnota;
    } pripady[] = {
        {"0", true, 0},
        {"4294967295", true, 4294967295u},
        {"4294967296", false, 0},
        {"4294967297", false, 0},
        {"-1", true, 4294967295u},
        {"-2147483648", true, 2147483648u},
        {"-2147483649", false, 0},
        {"+17", true, 17},
        {"007", true, 7},
        {"9223372036854775807", false, 0},
        {"-9223372036854775808", false, 0},
        {"9223372036854775808", false, 0},
        {"", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"++1", false, 0},
        {"+-1", false, 0},
        {"-+1", false, 0},
        {"--1", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"12x", false, 0},
        {"0x10", false, 0},
        {"1.0", false, 0},
        {"1e3", false, 0},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.text);
        // No accepted row yields this marker, so an output overwritten on rejection shows up even
        // if it was set to 0.
        uint32_t h = 0xDEADBEEF;
        EXPECT_EQ(CtiCeleCislo32(p.text, h), p.prijato);
        EXPECT_EQ(h, p.prijato ? p.hodnota : 0xDEADBEEF);  // a rejected text leaves the value
    }
}

// At most one separator, of either kind, may appear. ".5" passes without a whole part, but ","
// alone has no digit and fails. The rows with an exponent, a leading blank, "inf" and "nan" are
// texts strtod would accept.
TEST(Vstupy, DecimalsTakeAPointOrAComma) {
    const struct {
        const char* text;
        bool prijato;
        double hodnota;
    } pripady[] = {
        {"2.5", true, 2.5},   {"2,5", true, 2.5},    {"-10", true, -10.0}, {"+0,125", true, 0.125},
        {"3", true, 3.0},     {".5", true, 0.5},     {"", false, 0},       {",", false, 0},
        {"1,2,3", false, 0},  {"2,5.0", false, 0},  {"abc", false, 0},     {"1e3", false, 0},    {"++1", false, 0},
        {"+-1", false, 0},    {"-+1", false, 0},    {"--1", false, 0},
        {" 1", false, 0},     {"inf", false, 0},     {"nan", false, 0},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.text);
        double h = -99;
        EXPECT_EQ(CtiDesetinneCislo(p.text, h), p.prijato);
        EXPECT_DOUBLE_EQ(h, p.prijato ? p.hodnota : -99);
    }
}

// The sign depends on the rounded value: -0.00004 at four places becomes zero and loses its minus,
// while -0.00005001 rounds to -0,0001 and keeps it. Rounding may also carry into a new digit, as
// 9.99996 does.
TEST(Vstupy, DecimalTextHasACommaAndNoNegativeZero) {
    const struct {
        double hodnota;
        int desetin;
        const char* text;
    } pripady[] = {
        {2.5, 4, "2,5000"},   {-1.25, 4, "-1,2500"}, {0.0, 4, "0,0000"},  {-0.0, 4, "0,0000"},
        {-0.00004, 4, "0,0000"}, {-0.00005001, 4, "-0,0001"}, {9.99996, 4, "10,0000"}, {3.0, 0, "3"},
        {-0.4, 0, "0"},       {1234.5678, 2, "1234,57"},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.text);
        EXPECT_EQ(TextDesetinny(p.hodnota, p.desetin), p.text);
    }
}

}  // namespace
