#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "drivers/U_GDV5830S.h"
#include "drivers/U_GDV5930S.h"
#include "drivers/U_LXR5120ST.h"
#include "drivers/U_LXR5260ST.h"
#include "drivers/U_MFX5380K.h"
#include "platform/Pumpa.h"
#include "tests/drivers/ZaznamOkna.h"

using namespace zaznam;

namespace {

// The driver's interrupt functions, driven by the test. The wait blocks until the test
// hands it a result (0 = an interrupt, non-zero = time-out), or times out every
// millisecond once `konec` is set, as the real one does after its time-out.
namespace falesne {
std::atomic<int> vysledek{-1};
std::atomic<bool> konec{false};
std::atomic<bool> vyhodit{false};
std::atomic<uint32_t> cekani{0};   // waits entered
std::atomic<int32_t> karta{-1};    // card index of the last call
std::atomic<uint32_t> pocet{0};    // what the driver's count reports
std::atomic<uint8_t> znacka{0};    // what the time-mark register reads
std::atomic<int> ihned{0};         // every wait fails at once: 1 with a code, 2 by throwing

extern "C" uint32_t OX952_CALL IRQ_Wait(int32_t k, uint32_t* hodnota) {
    karta.store(k);
    cekani.fetch_add(1);
    if (vyhodit.exchange(false)) throw std::runtime_error("driver failure");
    if (ihned.load() == 1) return 0xE0000001u;
    if (ihned.load() == 2) throw std::runtime_error("driver failure");
    for (;;) {
        const int r = vysledek.exchange(-1);
        if (r >= 0) {
            *hodnota = 0;
            return static_cast<uint32_t>(r);
        }
        if (konec.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

extern "C" uint32_t OX952_CALL IRQ_Count(int32_t k) {
    karta.store(k);
    return pocet.load();
}

void Vychozi() {
    vysledek = -1;
    konec = false;
    vyhodit = false;
    cekani = 0;
    karta = -1;
    pocet = 0;
    znacka = 0;
    ihned = 0;
}
}  // namespace falesne

// A family as the tests see it: its two routines, its registers and its sequences.
struct Rodina {
    const char* jmeno;
    bool (*spust)(TKarta&, std::string&);
    bool (*zastav)(TKarta&, std::string&);
    uint32_t c, a, t;  // IRQ control, acknowledge, time-mark register
    bool f9JeNula;
    std::vector<Pristup> spusteni, zastaveni;
};

U_MFX5380K::TStavMF stavMF;  // default gains

const int32_t kVychoziZesileni[8] = {};

std::vector<Pristup> Spoj(std::initializer_list<std::vector<Pristup>> casti) {
    std::vector<Pristup> s;
    for (const auto& c : casti) s.insert(s.end(), c.begin(), c.end());
    return s;
}

const std::vector<Rodina>& Rodiny() {
    static const std::vector<Rodina> rodiny = {
        {"MFX5380K", [](TKarta& k, std::string& z) { return U_MFX5380K::SpustIRQ(k, stavMF, z); },
         U_MFX5380K::ZastavIRQ, 0x180, 0x184, 0x3F0, false,
         Spoj({{W(0x1C0, 0), W(0x300, 0), W(0x304, 0), W(0x3F0, 0), W(0x18C, 0), W(0x180, 0), W(0x184, 0xFF)},
               OcekavanyNastavAIN(kVychoziZesileni),
               {W(0x184, 0xFF), W(0x18C, 0x80), W(0x180, 0x10), W(0x3F0, 0xFA)}}),
         {W(0x1C0, 0), W(0x300, 0), W(0x304, 0), W(0x3F0, 0), W(0x18C, 0), W(0x180, 0), W(0x184, 0xFF)}},
        {"GDV5830S", [](TKarta& k, std::string& z) { return U_GDV5830S::SpustIRQ(k, z); },
         U_GDV5830S::ZastavIRQ, 0x200, 0x204, 0x208, false,
         {W(0x208, 0), W(0x20C, 0), W(0x200, 0), W(0x204, 0xFF), W(0x204, 0xFF), W(0x20C, 0x80), W(0x200, 0x10),
          W(0x208, 0xFA)},
         {W(0x208, 0), W(0x20C, 0), W(0x200, 0), W(0x204, 0xFF)}},
        {"GDV5930S", [](TKarta& k, std::string& z) { return U_GDV5930S::SpustIRQ(k, z); },
         U_GDV5930S::ZastavIRQ, 0x200, 0x204, 0x208, false,
         {W(0x208, 0), W(0x20C, 0), W(0x200, 0), W(0x204, 0xFF), W(0x204, 0xFF), W(0x20C, 0x80), W(0x200, 0x10),
          W(0x208, 0xFA)},
         {W(0x208, 0), W(0x20C, 0), W(0x200, 0), W(0x204, 0xFF)}},
        {"LXR5120ST", [](TKarta& k, std::string& z) { return U_LXR5120ST::SpustIRQ(k, z); },
         U_LXR5120ST::ZastavIRQ, 0x180, 0x184, 0x3F0, true,
         {W(0x380, 0), W(0x3F0, 0), W(0x18C, 0), W(0x180, 0), W(0x184, 0xFF), W(0x3A4, 0), W(0x184, 0xFF),
          W(0x18C, 0x80), W(0x180, 0x10), W(0x3F0, 0xFA)},
         {W(0x380, 0), W(0x3F0, 0), W(0x18C, 0), W(0x180, 0), W(0x184, 0xFF)}},
        {"LXR5260ST", [](TKarta& k, std::string& z) { return U_LXR5260ST::SpustIRQ(k, z); },
         U_LXR5260ST::ZastavIRQ, 0x180, 0x184, 0x3F0, true,
         {W(0x200, 0), W(0x204, 0), W(0x208, 0), W(0x3F0, 0), W(0x18C, 0), W(0x180, 0), W(0x184, 0xFF),
          W(0x3A4, 0), W(0x184, 0xFF), W(0x18C, 0x80), W(0x180, 0x10), W(0x3F0, 0xFA)},
         {W(0x200, 0), W(0x204, 0), W(0x208, 0), W(0x3F0, 0), W(0x18C, 0), W(0x180, 0), W(0x184, 0xFF)}},
    };
    return rodiny;
}

const Rodina& MFX() { return Rodiny()[0]; }

class IRQ : public ::testing::Test {
protected:
    void SetUp() override {
        falesne::Vychozi();
        karta.BAR11 = okno.Okno();
        karta.Otevrena = 1;
        karta.Index = 3;
        karta.FnIRQ_Wait = &falesne::IRQ_Wait;
        karta.FnIRQ_Count = &falesne::IRQ_Count;
    }
    void TearDown() override {
        // Never leave a thread writing into this test's window.
        falesne::konec = true;
        karta.Otevrena = 1;
        platform::NastavPumpu({});
        if (karta.VlaknoIRQ) {
            auto v = karta.VlaknoIRQ;
            std::string z;
            MFX().zastav(karta, z);
            v->Cekej();
        }
    }

    // Starts the family's test; the time-mark register reads falesne::znacka.
    std::shared_ptr<TThreadIRQ> Spust(const Rodina& r) {
        okno.Cteni = [t = r.t](uint32_t off) -> uint8_t { return off == t ? falesne::znacka.load() : 0; };
        std::string z;
        EXPECT_TRUE(r.spust(karta, z));
        EXPECT_EQ(z, "Ok");
        return ThreadIRQKarty(karta);
    }

    // Switches the test on and waits until the thread sits in the driver's wait.
    void Zapni(TThreadIRQ& t) {
        const uint32_t pred = falesne::cekani.load();
        t.Povoleno.store(1, std::memory_order_relaxed);
        ASSERT_TRUE(CekejNa([&] { return falesne::cekani.load() > pred; }));
    }

    // Ends the current wait with `r` and a time-mark reading, and waits until the thread
    // has finished the round and sits in the next wait.
    void Dorucit(int r, uint8_t znacka) {
        falesne::znacka = znacka;
        const uint32_t pred = falesne::cekani.load();
        falesne::vysledek = r;
        ASSERT_TRUE(CekejNa([&] { return falesne::cekani.load() > pred; }));
    }

    static std::pair<uint32_t, uint8_t> Zobrazeno(const TThreadIRQ& t) {
        return {t.PocetIRQ.load(std::memory_order_relaxed), t.TimerRegMax.load(std::memory_order_relaxed)};
    }

    ZaznamOkna okno;
    TKarta karta;
};

using Hodnoty = std::pair<uint32_t, uint8_t>;

TEST_F(IRQ, SetUpAndQuietSequencesOfEveryFamily) {
    for (const Rodina& r : Rodiny()) {
        SCOPED_TRACE(r.jmeno);
        okno.Vymaz();
        const auto t = Spust(r);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Povoleno.load(), 0);
        EXPECT_EQ(okno.LogVlakna(), r.spusteni);

        // Switched off, the thread keeps the interrupt off and acknowledged.
        ASSERT_TRUE(CekejNa([&] { return okno.Pocet() > r.spusteni.size() + 4; }));
        for (const Pristup& p : okno.Log()) {
            if (p.kdo == std::this_thread::get_id()) continue;
            EXPECT_TRUE(p == W(r.c, 0x00) || p == W(r.a, 0xFF)) << p;
        }

        const size_t predZastavenim = okno.Pocet();
        std::string z;
        EXPECT_TRUE(r.zastav(karta, z));
        EXPECT_EQ(z, "Ok");
        EXPECT_EQ(karta.VlaknoIRQ, nullptr);
        EXPECT_TRUE(t->Skoncilo());
        const auto log = okno.Log();
        const std::vector<Pristup> konec(log.begin() + static_cast<std::ptrdiff_t>(log.size() - r.zastaveni.size()),
                                         log.end());
        EXPECT_EQ(konec, r.zastaveni);
        for (size_t i = predZastavenim; i < log.size(); ++i) {
            if (log[i].kdo == std::this_thread::get_id()) continue;
            EXPECT_LT(i, log.size() - r.zastaveni.size()) << "thread access among the quieting writes";
        }
    }
}

TEST_F(IRQ, SwitchedOffShowsZeroWhateverTheDriverCounts) {
    falesne::pocet = 7;
    const auto t = Spust(MFX());
    ASSERT_TRUE(CekejNa([&] { return okno.Pocet() > MFX().spusteni.size() + 10; }));  // idle rounds
    EXPECT_EQ(Zobrazeno(*t), Hodnoty(0, 0));

    Zapni(*t);
    Dorucit(0, 40);
    Dorucit(0, 60);
    EXPECT_EQ(Zobrazeno(*t), Hodnoty(7, 60));

    // "Stop" while the thread waits: the wait ends without an interrupt, then zeros.
    t->Povoleno.store(0, std::memory_order_relaxed);
    falesne::vysledek = 1;
    EXPECT_TRUE(CekejNa([&] { return Zobrazeno(*t) == Hodnoty(0, 0); }));
}

TEST_F(IRQ, FirstInterruptAfterStartCountsButSetsNoMaximum) {
    const auto t = Spust(MFX());
    falesne::pocet = 3;
    Zapni(*t);
    const size_t zacatek = okno.Pocet();
    Dorucit(0, 100);
    EXPECT_EQ(Zobrazeno(*t), Hodnoty(3, 0));
    EXPECT_EQ(falesne::karta.load(), 3);  // the card's driver index

    falesne::pocet = 4;
    Dorucit(0, 50);
    EXPECT_EQ(Zobrazeno(*t), Hodnoty(4, 50));
    falesne::pocet = 9;
    Dorucit(1, 220);  // no interrupt: nothing published
    EXPECT_EQ(Zobrazeno(*t), Hodnoty(4, 50));
    falesne::pocet = 5;
    Dorucit(0, 200);
    EXPECT_EQ(Zobrazeno(*t), Hodnoty(5, 200));
    Dorucit(0, 30);
    EXPECT_EQ(Zobrazeno(*t), Hodnoty(5, 200));

    // Each round: control on, wait, read the time mark, acknowledge.
    const auto log = okno.Log();
    std::vector<Pristup> kola(log.begin() + static_cast<std::ptrdiff_t>(zacatek), log.end());
    std::vector<Pristup> ocekavano;
    for (uint8_t z : {100, 50, 220, 200, 30})
        for (const Pristup& p : {R(0x3F0, z), W(0x184, 0xFF), W(0x180, 0x10)}) ocekavano.push_back(p);
    EXPECT_EQ(kola, ocekavano);

    // Stop and start again: the first reading is skipped again.
    t->Povoleno.store(0, std::memory_order_relaxed);
    falesne::vysledek = 1;
    ASSERT_TRUE(CekejNa([&] { return Zobrazeno(*t) == Hodnoty(0, 0); }));
    Zapni(*t);
    Dorucit(0, 250);
    EXPECT_EQ(Zobrazeno(*t), Hodnoty(5, 0));
}

TEST_F(IRQ, TimeMarkF9CountsAsZeroOnlyInTheCounterFamilies) {
    for (const Rodina& r : Rodiny()) {
        SCOPED_TRACE(r.jmeno);
        falesne::Vychozi();
        const auto t = Spust(r);
        Zapni(*t);
        Dorucit(0, 1);     // first reading, not used
        Dorucit(0, 0xF9);
        EXPECT_EQ(t->TimerRegMax.load(), r.f9JeNula ? 0 : 249);
        Dorucit(0, 0xF8);
        EXPECT_EQ(t->TimerRegMax.load(), r.f9JeNula ? 248 : 249);
        falesne::konec = true;
        std::string z;
        r.zastav(karta, z);
    }
}

// The thread is inside the driver's wait when the window closes; the wait returns only
// after fourteen passes of the window's messages. ZastavIRQ goes on until the thread
// has ended, and only then writes the registers.
TEST_F(IRQ, ZastavIRQWaitsForAThreadInsideTheWait) {
    const auto t = Spust(MFX());
    falesne::pocet = 8;
    Zapni(*t);
    int pumpy = 0;
    platform::NastavPumpu([&] {
        okno.Pumpa();
        if (++pumpy == 14) falesne::vysledek = 0;  // the wait ends with an interrupt
    });
    std::string z;
    EXPECT_TRUE(MFX().zastav(karta, z));
    EXPECT_TRUE(t->Skoncilo());
    EXPECT_GE(pumpy, 14);

    const auto log = okno.Log();
    const size_t n = log.size(), k = MFX().zastaveni.size();
    ASSERT_GT(n, k);
    EXPECT_EQ(std::vector<Pristup>(log.end() - static_cast<std::ptrdiff_t>(k), log.end()), MFX().zastaveni);
    // The thread's last access is the time-mark read after the wait (it ends at once,
    // publishing and acknowledging nothing), and it precedes the quieting writes.
    size_t posledniVlakna = n;
    for (size_t i = 0; i < n; ++i)
        if (log[i].druh != Druh::Pumpa && log[i].kdo != std::this_thread::get_id()) posledniVlakna = i;
    ASSERT_LT(posledniVlakna, n - k);
    EXPECT_EQ(log[posledniVlakna], R(0x3F0, 0));
    EXPECT_EQ(t->PocetIRQ.load(), 0u);
    EXPECT_EQ(okno.Pocet(), n);  // the thread has ended: nothing comes after
}

// A thread switched off blocks on its switch; the end request wakes it, and ZastavIRQ
// goes on as soon as it has ended instead of letting the window breathe through a
// number of fixed steps: at most one pass of the window's messages comes after the
// thread's end, whatever the machine's load.
TEST_F(IRQ, ZastavIRQGoesOnOnceTheWokenThreadHasEnded) {
    for (const Rodina& r : Rodiny()) {
        SCOPED_TRACE(r.jmeno);
        okno.Vymaz();
        const auto t = Spust(r);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(CekejNa([&] { return okno.Pocet() > r.spusteni.size() + 2; }));  // idling
        int pumpy = 0, poKonci = 0;
        platform::NastavPumpu([&] {
            ++pumpy;
            if (t->Skoncilo()) ++poKonci;
        });
        std::string z;
        EXPECT_TRUE(r.zastav(karta, z));
        platform::NastavPumpu({});
        EXPECT_TRUE(t->Skoncilo());
        EXPECT_GE(pumpy, 1);  // the window processed its messages at least once
        EXPECT_LE(poKonci, 1) << pumpy << " passes";
    }
}

TEST_F(IRQ, NoRegisterIsWrittenOnAClosedCard) {
    // The connection closes while ZastavIRQ lets the window breathe.
    auto t = Spust(MFX());
    platform::NastavPumpu([&] { karta.Otevrena = 0; });
    const size_t pred = okno.LogVlakna().size();
    std::string z;
    EXPECT_TRUE(MFX().zastav(karta, z));
    EXPECT_TRUE(t->Skoncilo());
    EXPECT_EQ(okno.LogVlakna().size(), pred);
    EXPECT_EQ(karta.VlaknoIRQ, nullptr);

    // SpustIRQ on a closed connection: nothing written, no thread.
    platform::NastavPumpu({});
    okno.Vymaz();
    t = Spust(MFX());
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(okno.Pocet(), 0u);
}

// A second SpustIRQ (after an FPGA update, say) while the record still holds a thread
// that sits in the driver's wait: the old thread is ended before anything is written,
// so it is neither left running unowned nor racing the new set-up.
TEST_F(IRQ, SpustIRQEndsAThreadTheRecordStillHolds) {
    const auto prvni = Spust(MFX());
    ASSERT_NE(prvni, nullptr);
    Zapni(*prvni);
    okno.Vymaz();
    int pumpy = 0;
    platform::NastavPumpu([&] {
        okno.Pumpa();
        if (++pumpy == 12) falesne::vysledek = 1;  // the wait times out
    });
    const auto druhy = Spust(MFX());
    ASSERT_NE(druhy, nullptr);
    EXPECT_NE(druhy, prvni);
    EXPECT_TRUE(prvni->Skoncilo());
    auto zapisy = okno.LogVlakna();
    const auto pumpyPred = std::find_if(zapisy.begin(), zapisy.end(), [](const Pristup& p) { return !(p == P()); });
    EXPECT_GE(pumpyPred - zapisy.begin(), 12);
    EXPECT_EQ(std::vector<Pristup>(pumpyPred, zapisy.end()), MFX().spusteni);
    // The old thread's time-mark read after its wait comes before the set-up.
    const auto log = okno.Log();
    const auto cteni = std::find(log.begin(), log.end(), R(0x3F0, 0));
    const auto nastaveni = std::find(log.begin(), log.end(), MFX().spusteni.front());
    ASSERT_NE(cteni, log.end());
    EXPECT_LT(cteni, nastaveni);
}

TEST_F(IRQ, AnExceptionFromTheDriverDoesNotEndTheThread) {
    const auto t = Spust(MFX());
    falesne::vyhodit = true;
    falesne::pocet = 11;
    Zapni(*t);  // this wait throws
    ASSERT_TRUE(CekejNa([&] { return falesne::cekani.load() >= 2; }));
    EXPECT_EQ(Zobrazeno(*t), Hodnoty(0, 0));
    Dorucit(0, 5);
    EXPECT_EQ(Zobrazeno(*t), Hodnoty(11, 0));
    EXPECT_FALSE(t->Skoncilo());
}

// Rounds of the thread over a stretch of real time: the thread must block, not poll,
// when it is switched off, and must pace itself when every wait fails at once. A busy
// machine gives the thread fewer rounds, never more, so the bounds cannot fail on load.
TEST_F(IRQ, NeitherSwitchedOffNorFailingWaitsSpin) {
    const auto t = Spust(MFX());
    ASSERT_NE(t, nullptr);
    const auto mer = [&](auto pocitadlo) {
        const auto zacatek = std::chrono::steady_clock::now();
        const size_t pred = pocitadlo();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const size_t kol = pocitadlo() - pred;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                              zacatek).count();
        return std::pair<size_t, long>(kol, static_cast<long>(ms));
    };

    // Switched off: two quiet writes per bounded block of 250 ms.
    const auto [zapisy, msVypnuto] = mer([&] { return okno.Pocet(); });
    EXPECT_LE(zapisy, 2 * static_cast<size_t>(msVypnuto / 250 + 2));
    EXPECT_EQ(Zobrazeno(*t), Hodnoty(0, 0));

    // Switched on, with a driver whose every wait fails or throws at once: at most one
    // round per 10 ms pause; nothing is published.
    falesne::pocet = 5;
    for (const int porucha : {1, 2}) {
        SCOPED_TRACE(porucha);
        falesne::ihned = porucha;
        t->Povoleno.store(1, std::memory_order_relaxed);
        const auto [cekani, ms] = mer([&] { return static_cast<size_t>(falesne::cekani.load()); });
        EXPECT_GE(cekani, 1u);
        EXPECT_LE(cekani, static_cast<size_t>(ms / 10 + 2));
        EXPECT_EQ(Zobrazeno(*t), Hodnoty(0, 0));
        EXPECT_FALSE(t->Skoncilo());
        const size_t predStop = okno.Pocet();
        t->Povoleno.store(0, std::memory_order_relaxed);
        ASSERT_TRUE(CekejNa([&] {
            const auto log = okno.Log();
            return std::find(log.begin() + static_cast<std::ptrdiff_t>(predStop), log.end(), W(0x180, 0x00)) !=
                   log.end();
        }));
    }
    falesne::ihned = 0;
}

}  // namespace
