#include <gtest/gtest.h>

#include "drivers/U_GDV5830S.h"
#include "drivers/U_GDV5930S.h"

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
