// Windows: every call into the driver library against a stand-in library whose chosen
// function ends with a fault, with RaiseException (another compiler's language exception
// and a code of its own) or with a C++ exception: the call fails with its message and the
// process lives on, the interrupt test thread included.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "access/U_Kx.h"
#include "drivers/ThreadIRQ.h"
#include "drivers/U_GDV.h"
#include "kontroly/TestKarty.h"
#include "memory/KonfiguraceMCU.h"
#include "memory/Texty.h"
#include "memory/Zone5.h"
#include "platform/Knihovna.h"
#include "platform/Ochrana.h"
#include "platform/VirtualniCas.h"
#include "platform/WindowsApi.h"
#include "tests/common/Prostredi.h"

namespace {

const std::string kZastupce = ZASTUPNA_KNIHOVNA;

// How a function of the stand-in ends (TRIVALO_ZASTUPCE), and what the guard then reports.
struct Druh {
    const char* volba;
    bool strukturovana;
    uint32_t kod;
};
const Druh kDruhy[] = {
    {"pristup", true, 0xC0000005},   // a write through a null pointer
    {"0EEDFADE", true, 0x0EEDFADE},  // another compiler's language exception
    {"E06D7363", true, 0xE06D7363},  // and another's
    {"cpp", false, 0},               // a C++ exception of this compiler
};

platform::HKnihovna Zastupce() {
    static const platform::HKnihovna k = platform::NahrajZCesty(kZastupce);
    return k;
}

uint32_t PocetVolani(const char* funkce) {
    using Fn = uint32_t (*)(const char*);
    const auto f = reinterpret_cast<Fn>(platform::GetProcAddress(Zastupce(), "Zastupce_PocetVolani"));
    return f != nullptr ? f(funkce) : 0;
}

// Waits until `podminka` holds, at most 30 s of real time; true when it did.
template <class P>
bool CekejNa(P podminka) {
    const auto konec = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!podminka()) {
        if (std::chrono::steady_clock::now() > konec) return false;
        std::this_thread::yield();
    }
    return true;
}

class Ochrana : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Zastupce(), nullptr) << kZastupce;
        platform::NastavZavadec([](const std::string& jmeno) -> platform::HKnihovna {
            return jmeno == kJmenoKnihovny ? Zastupce() : nullptr;
        });
        Chovani("");
    }
    void TearDown() override {
        platform::NastavZdrojCasu(nullptr);
        Chovani("");
        if (karta.VlaknoIRQ) {
            std::string z;
            U_GDV::ZastavIRQ(karta, z);
        }
        if (karta.Otevrena != 0) {
            std::string z;
            ZavriKartu(karta, z);
        }
        platform::NastavZavadec({});
    }
    static void Chovani(const std::string& volby) { testy::NastavPromennou("TRIVALO_ZASTUPCE", volby); }

    // The library loaded and the card's PCI data read, with every function working.
    void Priprav() {
        std::string z;
        ASSERT_TRUE(NactiKnihovnu(info, z)) << z;
        ASSERT_TRUE(NactiUdajeKarty(0, info.Knihovna, karta, z)) << z;
    }
    void Otevri() {
        std::string z;
        ASSERT_TRUE(OtevriKartu(karta, z)) << z;
    }

    TInfoKnihovny info;
    TKarta karta;
};

// Through a pointer the compiler cannot see is null (a local one it would see through).
int* volatile nulovy = nullptr;

std::string Vyjimka(const std::string& funkce) { return "Chyba volání funkce OX952_" + funkce + " (vyjímka)"; }

TEST(OchranaVolani, ReportsTheKindAndCodeAndPassesWhatTheCallHandlesItself) {
    const auto k = platform::VolejChranene([] { RaiseException(0x0EEDFADE, EXCEPTION_NONCONTINUABLE, 0, nullptr); });
    EXPECT_TRUE(k.vyjimka);
    EXPECT_TRUE(k.strukturovana);
    EXPECT_EQ(k.kod, 0x0EEDFADEu);
    // A guarded call that guards a call of its own: the inner exception ends the inner call only.
    platform::KonecVolani vnitrni;
    const auto vnejsi = platform::VolejChranene([&] {
        vnitrni = platform::VolejChranene([] { *nulovy = 1; });
    });
    EXPECT_FALSE(vnejsi.vyjimka);
    EXPECT_TRUE(vnitrni.strukturovana);
    EXPECT_EQ(vnitrni.kod, 0xC0000005u);
    // A C++ exception is one too, but not a structured one.
    const auto cpp = platform::VolejChranene([] { throw 5; });
    EXPECT_TRUE(cpp.vyjimka);
    EXPECT_FALSE(cpp.strukturovana);
    EXPECT_FALSE(platform::VolejChranene([] {}).vyjimka);
}

TEST_F(Ochrana, StartupFunctions) {
    for (const char* funkce : {"InterfaceVersion", "DriverVersion", "CardsInSystem"}) {
        for (const Druh& d : kDruhy) {
            SCOPED_TRACE(std::string(funkce) + "=" + d.volba);
            Chovani(std::string(funkce) + "=" + d.volba);
            TInfoKnihovny i;
            std::string z;
            EXPECT_FALSE(NactiKnihovnu(i, z));
            EXPECT_EQ(z, Vyjimka(funkce));
        }
    }
    // A library that handles an exception of its own inside the call works as usual.
    Chovani("DriverVersion=vnitrni");
    std::string z;
    EXPECT_TRUE(NactiKnihovnu(info, z)) << z;
    EXPECT_EQ(info.VerzeDriver, 1005u);
}

// The card test reads the library's versions for its report: a fault there is a "?" in
// the report, not the end of the test.
TEST_F(Ochrana, CardTestVersions) {
    karta.Knihovna = Zastupce();
    for (const Druh& d : kDruhy) {
        SCOPED_TRACE(d.volba);
        Chovani(std::string("InterfaceVersion=") + d.volba + ",DriverVersion=" + d.volba);
        const ProtokolKarty p = TestujKartu(karta, nullptr, "1.00", {});
        EXPECT_EQ(p.VerzeInterface, "?");
        EXPECT_EQ(p.VerzeDriver, "?");
    }
    Chovani("");
    const ProtokolKarty p = TestujKartu(karta, nullptr, "1.00", {});
    EXPECT_NE(p.VerzeDriver, "?");
}

TEST_F(Ochrana, CardData) {
    Priprav();
    for (const char* funkce : {"Card_DID", "Card_BUS", "Card_SLOT"}) {
        for (const Druh& d : kDruhy) {
            SCOPED_TRACE(std::string(funkce) + "=" + d.volba);
            Chovani(std::string(funkce) + "=" + d.volba);
            TKarta k;
            std::string z;
            EXPECT_FALSE(NactiUdajeKarty(0, info.Knihovna, k, z));
            EXPECT_EQ(z, Vyjimka(funkce));
        }
    }
}

// Every step of opening: the message, nothing more called (not even Close), the card's
// lock given back, so that the card opens and closes at once afterwards.
TEST_F(Ochrana, OpenStepsAndClose) {
    Priprav();
    for (const char* funkce : {"Open", "BAR05_BaseAdr", "BAR11_BaseAdr", "BAR13_BaseAdr", "IRQ_SetTimeout"}) {
        for (const Druh& d : kDruhy) {
            SCOPED_TRACE(std::string(funkce) + "=" + d.volba);
            Chovani(std::string(funkce) + "=" + d.volba);
            const uint32_t zavreni = PocetVolani("Close");
            std::string z;
            EXPECT_FALSE(OtevriKartu(karta, z));
            EXPECT_EQ(z, Vyjimka(funkce));
            EXPECT_EQ(karta.Otevrena, 0);
            EXPECT_EQ(PocetVolani("Close"), zavreni);
            Chovani("");
            EXPECT_TRUE(OtevriKartu(karta, z)) << z;
            EXPECT_TRUE(ZavriKartu(karta, z)) << z;
        }
    }
    for (const Druh& d : kDruhy) {
        SCOPED_TRACE(std::string("Close=") + d.volba);
        Otevri();
        Chovani(std::string("Close=") + d.volba);
        std::string z;
        EXPECT_FALSE(ZavriKartu(karta, z));
        EXPECT_EQ(z, Vyjimka("Close"));
        EXPECT_EQ(karta.Otevrena, 1);
        Chovani("");
        EXPECT_TRUE(ZavriKartu(karta, z)) << z;
    }
    // The close after a step's error code is itself guarded; its exception is ignored.
    Chovani("BAR11_BaseAdr=kod,Close=pristup");
    std::string z;
    EXPECT_FALSE(OtevriKartu(karta, z));
    EXPECT_EQ(z, "Chyba volání funkce OX952_BAR11_BaseAdr (návratový kód=0x00000007)");
}

TEST_F(Ochrana, BridgeEeprom) {
    Priprav();
    Otevri();
    for (const Druh& d : kDruhy) {
        SCOPED_TRACE(d.volba);
        Chovani(std::string("EEPROM_RD=") + d.volba);
        std::string z;
        EXPECT_FALSE(NajdiZone5(karta, z));
        EXPECT_EQ(z, kChybaCteniEEPROM);
        Chovani(std::string("EEPROM_WR=") + d.volba);
        std::vector<std::string> texty;
        EXPECT_FALSE(ZapisZone5(karta, {}, 0, 0, [&](const std::string& t) { texty.push_back(t); }));
        ASSERT_FALSE(texty.empty());
        EXPECT_EQ(texty.back(), kChybaZapisuEEPROM);
    }
}

// The library's register accessors: a structured exception reaches the caller as a C++
// one, which the configuration memory's operations catch like the library's own.
TEST_F(Ochrana, RegisterAccessors) {
    Priprav();
    Otevri();
    ASSERT_NE(karta.BAR05.Zapis, nullptr);
    Chovani("BAR_Read8=pristup");
    try {
        CtiBajt(karta.BAR11, 0x3F4);
        ADD_FAILURE() << "no exception";
    } catch (const platform::StrukturovanaVyjimka& v) {
        EXPECT_EQ(v.Kod(), 0xC0000005u);
    }
    for (const Druh& d : kDruhy) {
        SCOPED_TRACE(d.volba);
        Chovani(std::string("BAR_Write8=") + d.volba);
        BlokKonfigurace blok{};
        std::string z;
        EXPECT_FALSE(CtiKonfiguraci(karta, 256, blok, z));
        EXPECT_EQ(z, kChybaCteniEEPROM);
    }
}

// The interrupt test thread: a fault in every wait, then in every count after an
// interrupt, and the thread goes on waiting; the card test's measurement likewise.
TEST_F(Ochrana, InterruptThreadAndMeasurement) {
    Priprav();
    Otevri();
    // The window writes go to the library's memory; only the two driver calls fail.
    std::string z;
    ASSERT_TRUE(U_GDV::SpustIRQ(karta, z)) << z;
    const auto t = ThreadIRQKarty(karta);
    ASSERT_NE(t, nullptr);
    // Meanwhile this thread's own guarded calls fault too: each thread's exceptions end
    // its own call.
    for (const char* volby : {"IRQ_Wait=pristup", "IRQ_Wait=0EEDFADE", "IRQ_Wait=nula,IRQ_Count=pristup",
                              "IRQ_Wait=nula,IRQ_Count=E06D7363"}) {
        SCOPED_TRACE(volby);
        Chovani(std::string(volby) + ",DriverVersion=E06D7363");
        const char* funkce = std::string(volby).find("IRQ_Count") != std::string::npos ? "IRQ_Count" : "IRQ_Wait";
        const uint32_t pred = PocetVolani(funkce);
        t->Povoleno.store(1, std::memory_order_relaxed);
        EXPECT_TRUE(CekejNa([&] {
            TInfoKnihovny i;
            std::string zprava;
            EXPECT_FALSE(NactiKnihovnu(i, zprava));
            EXPECT_EQ(zprava, Vyjimka("DriverVersion"));
            return PocetVolani(funkce) >= pred + 3;
        }));
        EXPECT_FALSE(t->Skoncilo());
        EXPECT_EQ(t->PocetIRQ.load(), 0u);
        t->Povoleno.store(0, std::memory_order_relaxed);
    }
    ASSERT_TRUE(U_GDV::ZastavIRQ(karta, z)) << z;
    EXPECT_TRUE(t->Skoncilo());

    // The measurement runs its 100 ms on a virtual clock (each failed wait pauses 10 ms).
    Chovani("IRQ_Wait=pristup,IRQ_Count=0EEDFADE");
    platform::VirtualniCas cas;
    platform::NastavZdrojCasu(&cas);
    MereniIRQ m;
    EXPECT_TRUE(U_GDV::ZmerIRQ(karta, 100, m, z)) << z;
    platform::NastavZdrojCasu(nullptr);
    EXPECT_FALSE(m.PocetPrecten);
    EXPECT_EQ(m.Cekani, 10u);
    EXPECT_EQ(m.Preruseni, 0u);
}

// The built program with the stand-in library: the start-up function's exception is
// the overview's status, and the program ends as for any failed start-up.
TEST(OchranaProgramu, ListWithAFaultInTheDriverVersion) {
    for (const char* druh : {"pristup", "0EEDFADE"}) {
        SCOPED_TRACE(druh);
        const testy::Beh v = testy::Spust({TRIVALO_PROGRAM,
                                           {"--knihovna", kZastupce, "list"},
                                           {{"TRIVALO_ZASTUPCE", std::string("DriverVersion=") + druh}},
                                           {}});
        EXPECT_EQ(v.navrat, 1) << v.vystup << v.chyby;
        EXPECT_NE(v.vystup.find("Stav: Chyba volání funkce OX952_DriverVersion (vyjímka)\n"), std::string::npos)
            << v.vystup << v.chyby;
    }
    // A fault in opening the card is that card's message; the walk goes on to the end.
    const testy::Beh v = testy::Spust(
        {TRIVALO_PROGRAM, {"--knihovna", kZastupce, "list", "--json"}, {{"TRIVALO_ZASTUPCE", "Open=pristup"}}, {}});
    EXPECT_NE(v.vystup.find("Chyba volání funkce OX952_Open (vyjímka)"), std::string::npos) << v.vystup << v.chyby;
    EXPECT_NE(v.vystup.find(R"("status":"Ok")"), std::string::npos) << v.vystup << v.chyby;
}

}  // namespace
