// The display check of the overview window (Linux: Qt's window system tried in a child).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Displej.h"
#include "tests/common/Prostredi.h"

namespace {

using V = std::vector<std::string>;

// The display check starts Qt's window system in a child process: a platform that
// starts is available, one that cannot start is reported instead of ending this process.
TEST(Displej, PlatformThatCannotStartIsReportedNotFatal) {
    const struct {
        V argumenty;
        StavDispleje stav;
    } pripady[] = {
        {{"trivalo", "-platform", "offscreen"}, StavDispleje::Dostupny},
        {{"trivalo", "-platform", "trivalo-no-such-platform"}, StavDispleje::Nedostupny},
    };
    for (const auto& p : pripady) {
        std::vector<std::string> texty = p.argumenty;
        std::vector<char*> argv;
        for (auto& t : texty) argv.push_back(t.data());
        argv.push_back(nullptr);
        EXPECT_EQ(ZjistiDisplej(static_cast<int>(texty.size()), argv.data(), true), p.stav) << texty[2];
    }

    // Nothing names a display: no child is needed to know.
    testy::PromennaNaChvili display("DISPLAY", std::nullopt);
    testy::PromennaNaChvili wayland("WAYLAND_DISPLAY", std::nullopt);
    std::string program = "trivalo";
    char* argv[] = {program.data(), nullptr};
    {
        testy::PromennaNaChvili qpa("QT_QPA_PLATFORM", std::nullopt);
        EXPECT_EQ(ZjistiDisplej(1, argv, false), StavDispleje::NeniZadan);
    }
    testy::PromennaNaChvili qpa("QT_QPA_PLATFORM", "offscreen");
    EXPECT_EQ(ZjistiDisplej(1, argv, false), StavDispleje::Dostupny);
}

}  // namespace
