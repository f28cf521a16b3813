// The status texts the card windows name, pinned to their literals (the texts below the
// windows are pinned in tests/memory/test_texty.cpp).
#include <gtest/gtest.h>

#include <string>

#include "windows/NezapsaneHodnoty.h"
#include "windows/OknoKarty.h"

namespace {

TEST(TextyOken, EachNamedTextIsItsLiteral) {
    const std::pair<std::string, const char*> radky[] = {
        {kProbihaOperace, "Probíhá operace s kartou – vyčkejte na její dokončení"},
        {kTestyZastavenyPoRestartu, " – testy okna jsou zastaveny, znovu je spustí Restart nebo nové otevření okna"},
        {kNelzeZavrit, "Okno nelze zavřít, dokud probíhá operace s kartou"},
        {kDataZapsana, "Data zapsána"},
        {kCitaceNastaveny, "Čítače nastaveny"},
        {kNezapsano, "Hodnota ještě není zapsána do karty"},
        {OknoKarty::kPciVid, "1415"},
    };
    for (const auto& [text, literal] : radky) EXPECT_EQ(text, literal);
}

}  // namespace
