#include <gtest/gtest.h>

#include "drivers/U_GDV5830S.h"
#include "drivers/U_GDV5930S.h"
#include "tests/drivers/ZaznamOkna.h"

namespace {

// The GDV-5930S forces port 0 to output and port 1 to input in every direction byte;
// the GDV-5830S keeps every bit, bits 6 and 7 included.
TEST(GDV, DirectionRuleOfBothModels) {
    const struct {
        uint8_t smer, gdv5830, gdv5930;
    } pripady[] = {
        {0x00, 0x00, 0x01}, {0x02, 0x02, 0x01}, {0x03, 0x03, 0x01},
        {0x3C, 0x3C, 0x3D}, {0xC2, 0xC2, 0xC1}, {0xFF, 0xFF, 0xFD},
    };
    for (const auto& p : pripady) {
        EXPECT_EQ(U_GDV::UpravSmer(U_GDV5830S::kModel, p.smer), p.gdv5830) << int{p.smer};
        EXPECT_EQ(U_GDV::UpravSmer(U_GDV5930S::kModel, p.smer), p.gdv5930) << int{p.smer};
    }
}

}  // namespace

namespace {

using zaznam::R;
using zaznam::W;

// A card record whose BAR11 is the recording window.
struct KartaSeZaznamem {
    zaznam::ZaznamOkna okno;
    TKarta karta;
    KartaSeZaznamem() { karta.BAR11 = okno.Okno(); }
};

TEST(GDV, DefaultStateOfBothModels) {
    for (const auto& [model, smer] : {std::pair{&U_GDV::kGDV5830S, 0x00}, std::pair{&U_GDV::kGDV5930S, 0x01}}) {
        const U_GDV::TStavDIO s = U_GDV::VychoziStav(*model);
        EXPECT_EQ(s.Smer, smer);
        EXPECT_EQ(s.PullUp, 0x80);
        EXPECT_FALSE(s.ZapsatDOUT);
        for (int p = 0; p < 6; ++p) {
            EXPECT_EQ(s.Vystupy[p].TestDOUT, 0);
            EXPECT_EQ(s.Vystupy[p].PocatecniDOUT, 0);
            for (int b = 0; b < 8; ++b) EXPECT_EQ(s.Bity[p][b], 0);
        }
    }
    EXPECT_EQ(U_GDV5930S::VychoziStav().Smer, 0x01);
    EXPECT_EQ(U_GDV5830S::VychoziStav().Smer, 0x00);
}

// Directions and pull-ups read, all ports to output, the six outputs read, the
// directions written back: on the GDV-5930S rule-adjusted (0xC2 -> 0xC1), on the
// GDV-5830S as read, bits 6 and 7 included.
TEST(GDV, OpeningReadSequence) {
    for (const auto& [model, zpet] : {std::pair{&U_GDV::kGDV5830S, 0xC2}, std::pair{&U_GDV::kGDV5930S, 0xC1}}) {
        KartaSeZaznamem k;
        k.okno.Cteni = [](uint32_t offset) -> uint8_t {
            if (offset == 0x080) return 0xC2;
            if (offset == 0x084) return 0x80;
            return static_cast<uint8_t>(0xA0 + offset);
        };
        U_GDV::TStavDIO s = U_GDV::VychoziStav(*model);
        U_GDV::CteniPriOtevreni(*model, k.karta, s);
        const std::vector<zaznam::Pristup> ocekavane = {
            R(0x080, 0xC2), R(0x084, 0x80), W(0x080, 0x3F), R(0x000, 0xA0), R(0x004, 0xA4), R(0x008, 0xA8),
            R(0x00C, 0xAC), R(0x010, 0xB0), R(0x014, 0xB4), W(0x080, static_cast<uint8_t>(zpet)),
        };
        EXPECT_EQ(k.okno.Log(), ocekavane);
        EXPECT_EQ(s.Smer, zpet);
        EXPECT_EQ(s.PullUp, 0x80);
        for (int p = 0; p < 6; ++p) EXPECT_EQ(s.Vystupy[p].TestDOUT, 0xA0 + 4 * p);
    }
}

// Each tick: the direction register before every port, then the port; the bits
// unpacked LSB first; the last direction read stays in Smer.
TEST(GDV, SamplingSequence) {
    for (const auto& [model, smer] : {std::pair{&U_GDV::kGDV5830S, 0x02}, std::pair{&U_GDV::kGDV5930S, 0x01}}) {
        KartaSeZaznamem k;
        k.okno.Cteni = [](uint32_t offset) -> uint8_t { return offset == 0x080 ? 0x02 : static_cast<uint8_t>(1 << (offset / 4)); };
        U_GDV::TStavDIO s = U_GDV::VychoziStav(*model);
        U_GDV::Vzorkovani(*model, k.karta, s);
        std::vector<zaznam::Pristup> ocekavane;
        for (uint8_t p = 0; p < 6; ++p) {
            ocekavane.push_back(R(0x080, 0x02));
            ocekavane.push_back(R(4u * p, static_cast<uint8_t>(1 << p)));
        }
        EXPECT_EQ(k.okno.Log(), ocekavane);
        EXPECT_EQ(s.Smer, smer);
        for (int p = 0; p < 6; ++p)
            for (int b = 0; b < 8; ++b) EXPECT_EQ(s.Bity[p][b], b == p ? 1 : 0) << p << "," << b;
    }
}

// All six data registers are written, input ports too; directions are written as
// composed.
TEST(GDV, OutputWriteAndDirections) {
    KartaSeZaznamem k;
    U_GDV::TStavDIO s = U_GDV::VychoziStav(U_GDV::kGDV5930S);
    for (int p = 0; p < 6; ++p) s.Vystupy[p].TestDOUT = static_cast<uint8_t>(0x10 * p + 1);
    s.ZapsatDOUT = true;
    U_GDV::ZapisTestovychVystupu(k.karta, s);
    EXPECT_FALSE(s.ZapsatDOUT);
    U_GDV::NastavSmery(k.karta, s, 0x25);
    const std::vector<zaznam::Pristup> ocekavane = {W(0x000, 0x01), W(0x004, 0x11), W(0x008, 0x21), W(0x00C, 0x31),
                                                     W(0x010, 0x41), W(0x014, 0x51), W(0x080, 0x25)};
    EXPECT_EQ(k.okno.Log(), ocekavane);
    EXPECT_EQ(s.Smer, 0x25);
}

}  // namespace
