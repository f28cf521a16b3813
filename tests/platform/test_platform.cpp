#include <gtest/gtest.h>

#include <atomic>

#include "platform/Cas.h"
#include "platform/Knihovna.h"
#include "platform/Vlakno.h"

namespace {

TEST(Knihovna, WindowsNameMapsToSharedObjectName) {
    EXPECT_EQ(platform::JmenoSouboruKnihovny("zorva_ox952.dll"), "libzorva_ox952.so");
    EXPECT_EQ(platform::JmenoSouboruKnihovny("abc"), "libabc.so");
}

TEST(Knihovna, LoaderCanBeReplacedAndRestored) {
    platform::TabulkaFunkci tabulka;
    int cil = 0;
    tabulka.Pridej("f", &cil);
    platform::NastavZavadec([&](const std::string& jmeno) -> platform::HKnihovna {
        return jmeno == "zorva_ox952.dll" ? &tabulka : nullptr;
    });
    platform::HKnihovna k = platform::LoadLibrary("zorva_ox952.dll");
    EXPECT_EQ(k, &tabulka);
    EXPECT_EQ(platform::GetProcAddress(k, "f"), &cil);
    EXPECT_EQ(platform::GetProcAddress(k, "g"), nullptr);
    EXPECT_EQ(platform::GetProcAddress(nullptr, "f"), nullptr);
    platform::NastavZavadec({});
    // The real search has no such library on a test machine's default path.
    EXPECT_EQ(platform::LoadLibrary("trivalo_no_such_library.dll"), nullptr);
}

TEST(Knihovna, ExplicitPathThatDoesNotExistReportsWhy) {
    std::string chyba;
    EXPECT_EQ(platform::NahrajZCesty("/nonexistent/libx.so", &chyba), nullptr);
    EXPECT_FALSE(chyba.empty());
}

struct PevnyCas : platform::ZdrojCasu {
    uint32_t t = 0xFFFFFFF0u;
    uint32_t Tiky() override { return t; }
    void Spi(uint32_t ms) override { t += ms; }
};

TEST(Cas, ReplacedSourceDrivesTicksAndSleepAcrossTheWrap) {
    PevnyCas c;
    platform::NastavZdrojCasu(&c);
    const uint32_t start = platform::GetTickCount();
    platform::Sleep(40);
    const uint32_t konec = platform::GetTickCount();
    platform::NastavZdrojCasu(nullptr);
    EXPECT_LT(konec, start);                       // the counter wrapped
    EXPECT_EQ(static_cast<uint32_t>(konec - start), 40u);  // the unsigned difference did not
}

class Pocitadlo : public platform::Vlakno {
public:
    std::atomic<int> kola{0};

protected:
    void Execute() override {
        while (!Terminated()) {
            ++kola;
            platform::Sleep(1);
        }
    }
};

TEST(Vlakno, RunsUntilTerminatedAndSurvivesTheOwnersRelease) {
    auto v = std::make_shared<Pocitadlo>();
    v->Start();
    while (v->kola.load() < 3) platform::Sleep(1);
    EXPECT_FALSE(v->Skoncilo());
    v->Terminate();
    v->Cekej();
    EXPECT_TRUE(v->Skoncilo());

    // Dropping the only outside reference while the body runs must not destroy it
    // under the running thread (checked by the sanitizer builds).
    auto w = std::make_shared<Pocitadlo>();
    std::weak_ptr<Pocitadlo> slaby = w;
    w->Start();
    w->Terminate();
    w.reset();
    while (!slaby.expired()) platform::Sleep(1);
}

}  // namespace
