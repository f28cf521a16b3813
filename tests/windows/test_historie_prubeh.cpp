// The history of panel 0 and the firmware job's progress, without widgets.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "windows/HistoriePanelu.h"
#include "windows/PrubehBloku.h"
#include "memory/Texty.h"
#include "windows/OknoKarty.h"

namespace {

platform::DatumCas Cas(int h, int m, int s) { return {2009, 3, 5, h, m, s}; }

// A running count is one entry from its first value to its last, and a text repeated
// right after itself one entry; any other text, a count of another text included,
// starts a new one.
TEST(HistoriePanelu, ACountIsOneEntryFromItsFirstToItsLastValue) {
    const std::string zaloha = "Probíhá ukládání záložní kopie firmware /tmp/a (b)";
    HistoriePanelu h;
    h.Pridej(Cas(14, 7, 9), kProbihaZapisFirmware);
    h.PridejPocet(Cas(14, 7, 9), {kFazeZapisuFirmware, 0, 5});
    h.PridejPocet(Cas(14, 7, 10), {kFazeZapisuFirmware, 1, 5});
    h.PridejPocet(Cas(14, 7, 11), {kFazeZapisuFirmware, 4, 5});
    h.Pridej(Cas(14, 7, 12), "Chyba verifikace firmware");
    h.PridejPocet(Cas(14, 7, 13), {zaloha, 0, 1536});
    h.PridejPocet(Cas(14, 7, 14), {zaloha, 1, 1536});
    h.PridejPocet(Cas(14, 7, 15), {kFazeZapisuFirmware, 0, 2});
    h.Pridej(Cas(14, 7, 16), "Ok");
    h.Pridej(Cas(14, 7, 17), "Ok");
    h.Pridej(Cas(14, 7, 18), kDataZapsana);
    h.Pridej(Cas(14, 7, 19), "Ok");
    EXPECT_EQ(h.Text(),
              "14:07:09  Probíhá zápis firmware ...\n"
              "14:07:09  Probíhá zápis firmware (5 … 1)\n"
              "14:07:12  Chyba verifikace firmware\n"
              "14:07:13  Probíhá ukládání záložní kopie firmware /tmp/a (b) (1536 … 1535)\n"
              "14:07:15  Probíhá zápis firmware (2)\n"
              "14:07:16  Ok\n"
              "14:07:18  Data zapsána\n"
              "14:07:19  Ok\n");
}

TEST(HistoriePanelu, KeepsTheLastHundred) {
    HistoriePanelu h;
    for (int i = 0; i < 130; ++i) h.Pridej(Cas(9, i / 60, i % 60), "text " + std::to_string(i));
    ASSERT_EQ(h.Zaznamy().size(), 100u);
    EXPECT_EQ(h.Zaznamy().front().Text, "text 30");
    EXPECT_EQ(h.Zaznamy().back().Text, "text 129");
    EXPECT_EQ(h.Zaznamy().front().Kdy, Cas(9, 0, 30));
}

// Only a count given as numbers is a count: texts that end like one (a file name with
// a number in brackets, a message quoting a value) are entries of their own, and the
// same text twice is one entry.
TEST(HistoriePanelu, ATextThatLooksLikeACountIsAText) {
    HistoriePanelu h;
    h.Pridej(Cas(9, 0, 0), "Soubor /tmp/fw (2) nenalezen (2)");
    h.Pridej(Cas(9, 0, 1), "Soubor /tmp/fw (2) nenalezen (3)");
    h.Pridej(Cas(9, 0, 2), "x (7)");
    h.Pridej(Cas(9, 0, 3), "x (7)");
    h.PridejPocet(Cas(9, 0, 4), {"x", 0, 7});
    h.PridejPocet(Cas(9, 0, 5), {"x", 7, 7});
    EXPECT_EQ(h.Text(),
              "09:00:00  Soubor /tmp/fw (2) nenalezen (2)\n"
              "09:00:01  Soubor /tmp/fw (2) nenalezen (3)\n"
              "09:00:02  x (7)\n"
              "09:00:04  x (7 … 0)\n");
}

// A backup of 1536 blocks and a write of 4: blocks done of the running phase, and the
// time left for every block still to come at the pace measured in the running phase.
// The ticks start just below the 32-bit wrap.
TEST(PrubehBloku, BlocksDoneAndTimeLeftAcrossPhasesAndTheTickWrap) {
    const uint32_t t0 = 0xFFFFFF00u;
    PrubehBloku p({1536, 4});
    p.ZacniFazi(0, t0);
    p.Pocet(1536, t0 + 10);  // the first block is about to go: the clock starts here
    EXPECT_EQ(p.Hotovo(), 0u);
    EXPECT_EQ(p.Celkem(), 1536u);
    EXPECT_EQ(p.ZbyvaMs(), std::nullopt);
    p.Pocet(1536 - 7, t0 + 10 + 7 * 20);
    EXPECT_EQ(p.ZbyvaMs(), std::nullopt);  // too few blocks timed to say
    p.Pocet(1536 - 100, t0 + 10 + 100 * 20);  // 20 ms a block, past the wrap
    EXPECT_EQ(p.Hotovo(), 100u);
    EXPECT_EQ(p.ZbyvaMs(), std::optional<uint64_t>((1536 - 100 + 4) * 20));
    p.DokonciFazi(t0 + 10 + 1536 * 20);
    EXPECT_EQ(p.Hotovo(), 1536u);
    p.ZacniFazi(1, 40000);
    EXPECT_EQ(p.Faze(), 1u);
    EXPECT_EQ(p.Hotovo(), 0u);
    EXPECT_EQ(p.Celkem(), 4u);
    p.Pocet(1, 40030);
    EXPECT_EQ(p.Hotovo(), 3u);
}

TEST(PrubehBloku, TimeLeftInWords) {
    EXPECT_EQ(TextZbyva(0), "přibližně 0 s");
    EXPECT_EQ(TextZbyva(42'400), "přibližně 42 s");
    EXPECT_EQ(TextZbyva(59'600), "přibližně 1 min 00 s");
    EXPECT_EQ(TextZbyva(65'000), "přibližně 1 min 05 s");
    EXPECT_EQ(TextZbyva(3'725'000), "přibližně 62 min 05 s");
}

}  // namespace
