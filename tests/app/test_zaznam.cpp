// Recording: the paced loop on a virtual clock with a scripted sampling (due times,
// missed intervals, every way it ends), each family's rows against the simulator's
// known signals at the instant of each sample, and `trivalo log` run in-process on the
// simulator: an end asked for mid-run, a card pulled out, a row that cannot be written,
// the formats and the options.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "drivers/Rodiny.h"
#include "access/U_Kx.h"
#include "app/PrikazovaRadka.h"
#include "app/KodyUkonceni.h"
#include "app/Zaznamnik.h"
#include "drivers/U_LXR5120ST.h"
#include "drivers/U_LXR5260ST.h"
#include "drivers/U_MFX5380K.h"
#include "drivers/VzorkovaniKarty.h"
#include "platform/Knihovna.h"
#include "platform/Ukonceni.h"
#include "platform/VirtualniCas.h"
#include "sim/Hodiny.h"
#include "sim/SledovanaKnihovna.h"
#include "sim/Simulator.h"
#include "tests/common/Prostredi.h"
#include "tests/sim/KartaNaSimulatoru.h"

namespace {

// ---------------------------------------------------------------------------------
// Reading the text back.

std::vector<std::string> Rozdel(const std::string& text, const std::string& oddelovac) {
    std::vector<std::string> casti;
    size_t z = 0;
    for (;;) {
        const size_t k = text.find(oddelovac, z);
        if (k == std::string::npos) {
            casti.push_back(text.substr(z));
            return casti;
        }
        casti.push_back(text.substr(z, k - z));
        z = k + oddelovac.size();
    }
}

// A CSV recording as the rows' fields by column name. Every line must end in CRLF and
// have as many fields as the header.
struct Tabulka {
    std::vector<std::string> hlavicka;
    std::vector<std::vector<std::string>> radky;

    static Tabulka Z(const std::string& csv, char oddelovac = ',') {
        Tabulka t;
        EXPECT_TRUE(csv.size() >= 2 && csv.substr(csv.size() - 2) == "\r\n") << "the last line is cut";
        auto radky = Rozdel(csv, "\r\n");
        radky.pop_back();
        EXPECT_FALSE(radky.empty());
        if (radky.empty()) return t;
        t.hlavicka = Rozdel(radky[0], std::string(1, oddelovac));
        for (size_t i = 1; i < radky.size(); ++i) {
            t.radky.push_back(Rozdel(radky[i], std::string(1, oddelovac)));
            EXPECT_EQ(t.radky.back().size(), t.hlavicka.size()) << "row " << i << ": " << radky[i];
        }
        return t;
    }
    size_t Sloupec(const std::string& jmeno) const {
        for (size_t i = 0; i < hlavicka.size(); ++i) {
            if (hlavicka[i] == jmeno) return i;
        }
        ADD_FAILURE() << "no column " << jmeno;
        return 0;
    }
    double Cislo(size_t radek, const std::string& jmeno) const { return std::stod(radky[radek][Sloupec(jmeno)]); }
};

// ---------------------------------------------------------------------------------
// The loop with a scripted sampling.

class SkriptovaneVzorkovani : public VzorkovaniKarty {
public:
    SkriptovaneVzorkovani(platform::VirtualniCas& cas, std::function<uint64_t(int)> trvaniUs)
        : cas_(cas), trvaniUs_(std::move(trvaniUs)) {}
    const std::vector<SloupecZaznamu>& Sloupce() const override { return sloupce_; }
    void Zacni() override {}
    bool Vzorek(std::vector<double>& hodnoty, std::string& duvod) override {
        const int i = n_++;
        if (i == selzeNa) {
            duvod = "karta neodpovídá";
            return false;
        }
        cas_.Posun(trvaniUs_(i) * 1000);
        if (i == ukonciPri) platform::PozadejUkonceni();
        hodnoty = {double(i)};
        return true;
    }
    void Skonci() override {}

    int selzeNa = -1;
    int ukonciPri = -1;

private:
    platform::VirtualniCas& cas_;
    std::function<uint64_t(int)> trvaniUs_;
    int n_ = 0;
    const std::vector<SloupecZaznamu> sloupce_ = {{"n", 0}};
};

class ZaznamCas : public ::testing::Test {
protected:
    void SetUp() override { platform::NastavZdrojCasu(&cas); }
    void TearDown() override { platform::NastavZdrojCasu(nullptr); }
    platform::VirtualniCas cas{0xFFFFF000u};  // the ticks wrap during the recording
};

TEST_F(ZaznamCas, SamplesAreDueOnTheGridAndMissedIntervalsAreCounted) {
    const struct {
        const char* pripad;
        uint64_t intervalMs;
        std::optional<uint64_t> delkaMs;
        std::optional<uint64_t> radku;
        std::function<uint64_t(int)> trvaniUs;
        int selzeNa, ukonciPri, zapisSelzeNa;  // sample / row index, -1: never
        std::vector<double> sekundy;           // of the rows written
        std::vector<int> vzorky;               // which sample each row is
        uint64_t vynechano;
        KonecZaznamu konec;
    } pripady[] = {
        {"on time", 100, {}, 5, [](int) { return 2000; }, -1, -1, -1,
         {0, 0.1, 0.2, 0.3, 0.4}, {0, 1, 2, 3, 4}, 0, KonecZaznamu::Hotovo},
        // Sample 2 takes 35 ms: the intervals due at 30 and 40 ms pass whole, the one
        // due at 50 ms begins late, and the grid stays.
        {"a slow sample", 10, {}, 6, [](int i) { return i == 2 ? 35000 : 1000; }, -1, -1, -1,
         {0, 0.01, 0.02, 0.055, 0.06, 0.07}, {0, 1, 2, 3, 4, 5}, 2, KonecZaznamu::Hotovo},
        // Late but within its interval: no interval is missed.
        {"late within the interval", 10, {}, 4, [](int i) { return i == 1 ? 19000 : 1000; }, -1, -1, -1,
         {0, 0.01, 0.029, 0.03}, {0, 1, 2, 3}, 0, KonecZaznamu::Hotovo},
        {"a duration", 300, 1000, {}, [](int) { return 1000; }, -1, -1, -1,
         {0, 0.3, 0.6, 0.9}, {0, 1, 2, 3}, 0, KonecZaznamu::Hotovo},
        // Missed intervals at the end of the duration give no row beyond it.
        {"a duration ending in a slow sample", 100, 300, {}, [](int i) { return i == 1 ? 250000 : 1000; }, -1, -1,
         -1, {0, 0.1}, {0, 1}, 1, KonecZaznamu::Hotovo},
        {"an end asked for during a sample", 50, {}, {}, [](int) { return 1000; }, -1, 3, -1,
         {0, 0.05, 0.1, 0.15}, {0, 1, 2, 3}, 0, KonecZaznamu::Pozadavek},
        {"the card stops answering", 50, {}, {}, [](int) { return 1000; }, 3, -1, -1,
         {0, 0.05, 0.1}, {0, 1, 2}, 0, KonecZaznamu::ChybaKarty},
        {"a row cannot be written", 50, {}, 10, [](int) { return 1000; }, -1, -1, 2,
         {0, 0.05}, {0, 1}, 0, KonecZaznamu::ChybaZapisu},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.pripad);
        platform::ZachytUkonceni zachyt;
        SkriptovaneVzorkovani v(cas, p.trvaniUs);
        v.selzeNa = p.selzeNa;
        v.ukonciPri = p.ukonciPri;
        NastaveniZaznamu n;
        n.IntervalUs = p.intervalMs * 1000;
        if (p.delkaMs) n.DelkaUs = *p.delkaMs * 1000;
        n.PocetRadku = p.radku;
        std::string text;
        int radek = -1;  // the header is "row" -1
        const VysledekZaznamu r = Zaznamenavej(v, n, [&](const std::string& t, std::string& duvod) {
            if (p.zapisSelzeNa >= 0 && radek++ == p.zapisSelzeNa) {
                duvod = "disk plný";
                return false;
            }
            text += t;
            return true;
        });
        EXPECT_EQ(r.Konec, p.konec);
        EXPECT_EQ(r.Stav.Vynechano, p.vynechano);
        ASSERT_EQ(r.Stav.Radku, p.sekundy.size());
        const Tabulka t = Tabulka::Z(text);
        ASSERT_EQ(t.radky.size(), p.sekundy.size());
        for (size_t i = 0; i < t.radky.size(); ++i) {
            EXPECT_NEAR(t.Cislo(i, "seconds"), p.sekundy[i], 1e-9) << "row " << i;
            EXPECT_EQ(t.Cislo(i, "n"), p.vzorky[i]) << "row " << i;
        }
        if (p.konec == KonecZaznamu::ChybaKarty) {
            EXPECT_EQ(r.Duvod, "karta neodpovídá");
        }
        if (p.konec == KonecZaznamu::ChybaZapisu) {
            EXPECT_EQ(r.Duvod, "disk plný");
        }
    }
}

// A wait of a minute ends within the next 50 ms once an end is asked for, with no row
// begun.
TEST_F(ZaznamCas, AnEndAskedForDuringALongWaitEndsItSoon) {
    platform::ZachytUkonceni zachyt;
    SkriptovaneVzorkovani v(cas, [](int) { return 1000; });
    NastaveniZaznamu n;
    n.IntervalUs = 60'000'000;
    std::string text;
    const uint64_t konecUs = 30'000'000 + 123;
    const VysledekZaznamu r = Zaznamenavej(
        v, n,
        [&](const std::string& t, std::string&) {
            text += t;
            return true;
        },
        {[&](const StavZaznamu&) {
             // After the first row: the request comes in the middle of the wait.
             cas.Posun(konecUs * 1000);
             platform::PozadejUkonceni();
             cas.Posun(0);
         },
         nullptr});
    EXPECT_EQ(r.Konec, KonecZaznamu::Pozadavek);
    EXPECT_EQ(r.Stav.Radku, 1u);
    EXPECT_EQ(Tabulka::Z(text).radky.size(), 1u);
}

// The caller's own end (a script closing its recording) ends a long wait the same way,
// without any end from outside.
TEST_F(ZaznamCas, TheCallersEndEndsALongWaitSoon) {
    platform::ZachytUkonceni zachyt;
    SkriptovaneVzorkovani v(cas, [](int) { return 1000; });
    NastaveniZaznamu n;
    n.IntervalUs = 60'000'000;
    bool konec = false;
    const uint64_t zacatekNs = cas.Ns();
    std::string text;
    const VysledekZaznamu r = Zaznamenavej(
        v, n,
        [&](const std::string& t, std::string&) {
            text += t;
            return true;
        },
        {}, [&] {
            // Asked after the first row and at every step of the wait: the end comes
            // half-way through the wait for the second row.
            konec = konec || cas.Ns() >= zacatekNs + 30'000'000'000ull;
            return konec;
        });
    EXPECT_EQ(r.Konec, KonecZaznamu::Pozadavek);
    EXPECT_EQ(r.Stav.Radku, 1u);
    EXPECT_EQ(Tabulka::Z(text).radky.size(), 1u);
    EXPECT_FALSE(platform::UkonceniPozadovano());
}

// ---------------------------------------------------------------------------------
// The families on the simulator: each row against the signals the simulator puts on
// the inputs, at the instant of that row's sample.

constexpr double kSekundaNs = 1e9;

class ZaznamSim : public simtest::SimulatorMistoKnihovny {
protected:
    void Nahraj(const std::string& json = "") {
        ASSERT_EQ(sim::NahrajText(json.empty() ? sim::VychoziKonfiguraceJson() : json), "");
        pocatekSimNs = cas.Ns();
    }
    // Records `radku` rows from the open card at `intervalMs`; `casy` gets each row's
    // instant in the simulator's seconds (when its sample began).
    Tabulka Zaznamenej(uint64_t intervalMs, uint64_t radku, std::vector<double>& casy) {
        platform::ZachytUkonceni zachyt;
        auto v = RodinaKarty(karta.KodModelu)->Zaznam->Vzorkovani(karta);
        v->Zacni();
        NastaveniZaznamu n;
        n.IntervalUs = intervalMs * 1000;
        n.PocetRadku = radku;
        std::string text;
        const VysledekZaznamu r = Zaznamenavej(
            *v, n,
            [&](const std::string& t, std::string&) {
                text += t;
                return true;
            },
            {nullptr, [&](uint64_t, uint64_t zacatekUs, uint64_t konecUs) {
                 const uint64_t startNs = cas.Ns() - konecUs * 1000;
                 casy.push_back(double(startNs + zacatekUs * 1000 - pocatekSimNs) / kSekundaNs);
             }});
        v->Skonci();
        EXPECT_EQ(r.Konec, KonecZaznamu::Hotovo) << r.Duvod;
        EXPECT_EQ(r.Stav.Vynechano, 0u);
        return Tabulka::Z(text);
    }

    uint64_t pocatekSimNs = 0;
};

// The bit of a walking pattern (`periodaS` a step, over `bitu` bits) at time t; -1 too
// close to a step to say.
int ChodiciBit(double t, double periodaS, int bitu) {
    const double kroky = t / periodaS;
    if (kroky - std::floor(kroky) < 1e-4 || std::ceil(kroky) - kroky < 1e-4) return -1;
    return static_cast<int>(std::floor(kroky)) % bitu;
}

// Default MFX-5380KN: AIN0 a 5 V sine at 1 Hz, AIN1 a ramp -8..+8 V every 5 s, AIN2
// 2.5 V, AIN5 -1.25 V, AIN7 0 V; DIN a walking bit of 500 ms; CNT0 an encoder at 100
// cycles a second counting up. All at gain 1x.
TEST_F(ZaznamSim, MultifunctionRowsFollowTheSignalsAtTheirInstants) {
    Nahraj();
    Otevri(576);
    cas.Posun(123'456'789);  // not on a step of any pattern
    std::vector<double> t;
    const Tabulka tab = Zaznamenej(100, 25, t);
    ASSERT_EQ(tab.radky.size(), 25u);
    ASSERT_EQ(t.size(), 25u);
    for (size_t r = 0; r < tab.radky.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_NEAR(tab.Cislo(r, "AIN0"), 5 * std::sin(2 * std::numbers::pi * t[r]), 0.002);
        const double faze = t[r] / 5 - std::floor(t[r] / 5);
        EXPECT_NEAR(tab.Cislo(r, "AIN1"), -8 + 16 * faze, 0.002);
        EXPECT_NEAR(tab.Cislo(r, "AIN2"), 2.5, 0.001);
        EXPECT_NEAR(tab.Cislo(r, "AIN5"), -1.25, 0.001);
        EXPECT_EQ(tab.Cislo(r, "AIN7"), 0.0);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(tab.Cislo(r, "AIN" + std::to_string(k) + "_gain"), 1);
        const int bit = ChodiciBit(t[r], 0.5, 16);
        if (bit >= 0) {
            for (int n = 0; n < 16; ++n) EXPECT_EQ(tab.Cislo(r, "DIN" + std::to_string(n)), n == bit ? 1 : 0) << n;
        }
        // The counter started with the recording: 100 a second since then.
        EXPECT_NEAR(tab.Cislo(r, "CNT0") - tab.Cislo(0, "CNT0"), 100 * (t[r] - t[0]), 1.0);
    }
    EXPECT_NEAR(tab.Cislo(24, "seconds"), 2.4, 0.001);
}

// Default GDV-5830S: port 0 a walking bit of 200 ms, port 1 an 8-bit count of 100 ms,
// port 2 0xA5, ports 3 and 4 cabled to each other (both inputs: the pull-ups read
// 0xFF), port 5 0x3C; every port an input.
TEST_F(ZaznamSim, DigitalIORowsFollowThePortSources) {
    Nahraj();
    Otevri(770);
    cas.Posun(77'777'777);
    std::vector<double> t;
    const Tabulka tab = Zaznamenej(50, 30, t);
    ASSERT_EQ(tab.radky.size(), 30u);
    auto port = [&](size_t r, int p) {
        int v = 0;
        for (int b = 0; b < 8; ++b) v |= int(tab.Cislo(r, "DIO" + std::to_string(8 * p + b))) << b;
        return v;
    };
    for (size_t r = 0; r < tab.radky.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        for (int p = 0; p < 6; ++p) EXPECT_EQ(tab.Cislo(r, "DIR" + std::to_string(p)), 0);
        const int bit = ChodiciBit(t[r], 0.2, 8);
        if (bit >= 0) {
            EXPECT_EQ(port(r, 0), 1 << bit);
        }
        const double kroky = t[r] / 0.1;
        if (kroky - std::floor(kroky) > 1e-4) {
            EXPECT_EQ(port(r, 1), int(std::floor(kroky)) % 256);
        }
        EXPECT_EQ(port(r, 2), 0xA5);
        EXPECT_EQ(port(r, 3), 0xFF);
        EXPECT_EQ(port(r, 4), 0xFF);
        EXPECT_EQ(port(r, 5), 0x3C);
    }
}

// Default LXR-5120S: encoders at 100 (up), 25 (down) and 10 (up) cycles a second;
// LXR-5260T: counter n takes n + 1 pulses a second. DIN0-7: the walking bit of 500 ms
// over 16 bits, of which the card has the low eight.
TEST_F(ZaznamSim, CounterRowsCountAtTheSourcesRates) {
    const struct {
        uint32_t model;
        int citacu;
        std::function<double(int)> zaSekundu;  // counts a second, negative counting down
        uint32_t modul;                        // where the count wraps
    } pripady[] = {
        {528, 3, [](int n) { return n == 0 ? 100.0 : n == 1 ? -25.0 : 10.0; }, 1u << 24},
        {534, 24, [](int n) { return n + 1.0; }, 0},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.model);
        Nahraj();
        Otevri(p.model);
        cas.Posun(33'333'333);
        std::vector<double> t;
        const Tabulka tab = Zaznamenej(250, 12, t);
        ASSERT_EQ(tab.radky.size(), 12u);
        for (size_t r = 1; r < tab.radky.size(); ++r) {
            SCOPED_TRACE("row " + std::to_string(r));
            for (int n = 0; n < p.citacu; ++n) {
                double rozdil = tab.Cislo(r, "CNT" + std::to_string(n)) - tab.Cislo(0, "CNT" + std::to_string(n));
                if (p.modul != 0 && rozdil > p.modul / 2.0) rozdil -= p.modul;
                EXPECT_NEAR(rozdil, p.zaSekundu(n) * (t[r] - t[0]), 1.0) << "CNT" << n;
            }
            const int bit = ChodiciBit(t[r], 0.5, 16);
            if (bit >= 0) {
                for (int n = 0; n < 8; ++n) EXPECT_EQ(tab.Cislo(r, "DIN" + std::to_string(n)), n == bit ? 1 : 0);
            }
        }
        std::string z;
        ASSERT_TRUE(ZavriKartu(karta, z)) << z;
        sim::Obnov();
    }
}

// ---------------------------------------------------------------------------------
// `trivalo log` in-process.

// A stdout that asks for the end (as Ctrl+C would) once it holds `poRadcich` lines,
// or fails (as a full disk would) from its `selzePo`-th line on.
class Vystup : public std::stringbuf {
public:
    int poRadcich = -1;
    int selzePo = -1;

protected:
    int overflow(int c) override {
        if (selzePo >= 0 && radku_ >= selzePo) return traits_type::eof();
        if (c == '\n' && ++radku_ == poRadcich) platform::PozadejUkonceni();
        return std::stringbuf::overflow(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        for (std::streamsize i = 0; i < n; ++i) {
            if (overflow(static_cast<unsigned char>(s[i])) == traits_type::eof()) return i;
        }
        return n;
    }

private:
    int radku_ = 0;
};

class PrikazLog : public ZaznamSim {
protected:
    struct Vysledek {
        int navrat;
        std::string vystup, chyby;
    };
    Vysledek Spust(const std::string& radka, Vystup* buf = nullptr) {
        Vystup vlastni;
        if (buf == nullptr) buf = &vlastni;
        std::ostream out(buf);
        std::ostringstream err;
        const RozborRadky r = RozeberPrikazovouRadku(testy::Slova(radka));
        EXPECT_EQ(r.akce, RozborRadky::Akce::Prikaz) << r.chyba;
        if (r.akce != RozborRadky::Akce::Prikaz) return {-1, "", r.chyba};
        const int navrat = r.prikaz->spust(r.volby, out, err);
        return {navrat, buf->str(), err.str()};
    }
};

TEST_F(PrikazLog, AnEndAskedForMidRunLeavesWholeRowsAndSuccess) {
    Nahraj();
    Vystup buf;
    buf.poRadcich = 8;  // the header and 7 rows
    const auto v = Spust("log 0", &buf);
    EXPECT_EQ(v.navrat, 0) << v.chyby;
    const Tabulka t = Tabulka::Z(v.vystup);
    EXPECT_EQ(t.radky.size(), 7u);
    EXPECT_EQ(v.chyby, "Záznam ukončen na požádání\nZaznamenáno řádků: 7, vynechané intervaly: 0\n");
    for (size_t r = 0; r < t.radky.size(); ++r) EXPECT_NEAR(t.Cislo(r, "seconds"), 0.1 * r, 0.002);
}

// The card is pulled out 3 s after the library loaded: the rows before stay, the
// reason is said, exit status 1. Every family notices it.
TEST_F(PrikazLog, ACardPulledOutEndsTheRecordingWithItsRowsKept) {
    for (int index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        nlohmann::json k = nlohmann::json::parse(R"([{"model": 576}, {"model": 770}, {"model": 772},
                                                     {"model": 528}, {"model": 534}, {"model": 578}])");
        for (auto& c : k) c["uartClock"] = 921600000;
        k[index]["removedAfterMs"] = 3000;  // this card only
        Nahraj(nlohmann::json{{"cards", k}}.dump());
        const auto v = Spust("log " + std::to_string(index) + " --interval 200");
        EXPECT_EQ(v.navrat, 1) << v.chyby;
        const Tabulka t = Tabulka::Z(v.vystup);
        EXPECT_GE(t.radky.size(), 10u);
        EXPECT_LE(t.radky.size(), 16u);
        EXPECT_NE(v.chyby.find("Karta přestala odpovídat"), std::string::npos) << v.chyby;
        EXPECT_NE(v.chyby.find("Zaznamenáno řádků: " + std::to_string(t.radky.size()) + ","), std::string::npos)
            << v.chyby;
        sim::Obnov();
    }
}

// A card that is gone before the recording starts (every register reads 0xFF, the
// identity bytes too, so they agree with themselves): no row, the reason, status 1.
TEST_F(PrikazLog, ACardGoneFromTheStartGivesNoRows) {
    for (int index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        nlohmann::json k = nlohmann::json::parse(R"([{"model": 576}, {"model": 770}, {"model": 772},
                                                     {"model": 528}, {"model": 534}, {"model": 578}])");
        for (auto& c : k) c["uartClock"] = 921600000;
        k[index]["removedAfterMs"] = 0;
        Nahraj(nlohmann::json{{"cards", k}}.dump());
        const auto v = Spust("log " + std::to_string(index) + " --interval 20 --samples 5");
        EXPECT_EQ(v.navrat, 1) << v.chyby;
        EXPECT_EQ(v.vystup, "");
        EXPECT_EQ(v.chyby.rfind("Karta přestala odpovídat: ", 0), 0u) << v.chyby;
        sim::Obnov();
    }
}

// A recording that takes no row leaves no file, so the next try is not refused: the
// same card, the same name, the same reason.
TEST_F(PrikazLog, NoRowLeavesNoFile) {
    Nahraj(R"({"cards": [{"model": 770, "removedAfterMs": 0}]})");
    const testy::DocasnaSlozka slozka("trivalo-log");
    const std::filesystem::path soubor = slozka.Cesta() / "zaznam.csv";
    for (int pokus = 0; pokus < 2; ++pokus) {
        SCOPED_TRACE(pokus);
        const auto v = Spust("log 0 --out " + soubor.string());
        EXPECT_EQ(v.navrat, 1);
        EXPECT_EQ(v.chyby.rfind("Karta přestala odpovídat: ", 0), 0u) << v.chyby;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(soubor)));
    }
}

TEST_F(PrikazLog, ARowThatCannotBeWrittenEndsItWithTheRowsBefore) {
    Nahraj();
    Vystup buf;
    buf.selzePo = 4;
    const auto v = Spust("log 2 --interval 10", &buf);
    EXPECT_EQ(v.navrat, 1);
    EXPECT_EQ(Tabulka::Z(v.vystup).radky.size(), 3u);
    EXPECT_NE(v.chyby.find("Chyba zápisu záznamu na standardní výstup"), std::string::npos) << v.chyby;
    EXPECT_NE(v.chyby.find("Zaznamenáno řádků: 3,"), std::string::npos) << v.chyby;
}

#ifndef _WIN32
// A stdout into a pipe whose reader goes away after `poRadcich` lines (| head): the
// system's own write, so the next row meets EPIPE, or SIGPIPE where nothing stops it.
class RouraBezCtenare : public std::streambuf {
public:
    explicit RouraBezCtenare(int poRadcich) : poRadcich_(poRadcich) {
        if (::pipe(fd_) != 0) fd_[0] = fd_[1] = -1;
    }
    ~RouraBezCtenare() override {
        for (const int f : fd_) {
            if (f >= 0) ::close(f);
        }
    }

protected:
    int overflow(int c) override {
        const char z = static_cast<char>(c);
        return xsputn(&z, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (::write(fd_[1], s, static_cast<size_t>(n)) != n) return 0;
        for (std::streamsize i = 0; i < n; ++i) {
            if (s[i] == '\n' && ++radku_ == poRadcich_) {
                ::close(fd_[0]);
                fd_[0] = -1;
            }
        }
        return n;
    }

private:
    int fd_[2] = {-1, -1};
    int poRadcich_;
    int radku_ = 0;
};

// The reader of stdout goes away after the header and 5 rows: the recording ends with
// its own status and the reason, and the card is left as Ctrl+C leaves it: the last
// writes to its registers stop the counters (and a multifunction card's input scan).
TEST_F(PrikazLog, AClosedStdoutEndsItWithTheCardStopped) {
    const struct {
        uint32_t model;
        std::vector<std::pair<uint32_t, uint8_t>> zastaveni;  // the last writes
    } pripady[] = {
        {576, {{MFX_CNT_RESET_EN_REG, 0}, {MFX_CNT_RUN_REG, MFX_CNT_RUN_NONE}, {MFX_AIN_SCAN_REG, MFX_AIN_SCAN_STOP}}},
        {528, {{LXR5120_CTRL_REG, LXR5120_CTRL_STOP}}},
        {534, {{0x200, 0}, {0x204, 0}, {0x208, 0}}},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.model);
        Nahraj(nlohmann::json{{"cards", {{{"model", p.model}, {"uartClock", 921600000}}}}}.dump());
        std::vector<std::pair<uint32_t, uint8_t>> zapisy;
        const platform::Knihovna& sledovana =
            sim::SledovanaKnihovna({nullptr, [&](uint32_t o, uint8_t v) { zapisy.emplace_back(o, v); }});
        platform::NastavZavadec([&](const std::string& jmeno) -> platform::HKnihovna {
            return jmeno == "zorva_ox952.dll" ? &sledovana : nullptr;
        });
        RouraBezCtenare roura(6);
        std::ostream out(&roura);
        std::ostringstream err;
        const RozborRadky r = RozeberPrikazovouRadku(testy::Slova("log 0 --interval 20"));
        ASSERT_EQ(r.akce, RozborRadky::Akce::Prikaz) << r.chyba;
        EXPECT_EQ(r.prikaz->spust(r.volby, out, err), kVystupUzavren) << err.str();
        EXPECT_EQ(err.str(), "Záznam ukončen: standardní výstup byl uzavřen\n"
                             "Zaznamenáno řádků: 5, vynechané intervaly: 0\n");
        ASSERT_GE(zapisy.size(), p.zastaveni.size());
        EXPECT_EQ(std::vector(zapisy.end() - static_cast<std::ptrdiff_t>(p.zastaveni.size()), zapisy.end()),
                  p.zastaveni);
        sim::Obnov();
    }
}
#endif

// The same samples in the three formats: the values agree.
TEST_F(PrikazLog, FormatsCarryTheSameValues) {
    Nahraj(R"({"cards": [{"model": 770, "ports": [{"source": "constant", "value": "0x5A"}]}]})");
    const auto csv = Spust("log 0 --samples 3 --interval 20");
    const auto excel = Spust("log 0 --samples 3 --interval 20 --excel");
    const auto jsonl = Spust("log 0 --samples 3 --interval 20 --format jsonl");
    for (const auto* v : {&csv, &excel, &jsonl}) ASSERT_EQ(v->navrat, 0) << v->chyby;
    const Tabulka a = Tabulka::Z(csv.vystup);
    const Tabulka b = Tabulka::Z(excel.vystup, ';');
    ASSERT_EQ(a.hlavicka, b.hlavicka);
    std::vector<nlohmann::json> j;
    for (const std::string& r : Rozdel(jsonl.vystup, "\n")) {
        if (!r.empty()) j.push_back(nlohmann::json::parse(r));
    }
    ASSERT_EQ(j.size(), 3u);
    ASSERT_EQ(a.radky.size(), 3u);
    for (size_t r = 0; r < 3; ++r) {
        for (int bit = 0; bit < 8; ++bit) {
            const std::string jmeno = "DIO" + std::to_string(bit);
            const int cekana = (0x5A >> bit) & 1;
            EXPECT_EQ(a.Cislo(r, jmeno), cekana);
            EXPECT_EQ(b.Cislo(r, jmeno), cekana);
            EXPECT_EQ(j[r][jmeno], cekana);
        }
        std::string sekundy = b.radky[r][b.Sloupec("seconds")];
        EXPECT_NE(sekundy.find(','), std::string::npos) << sekundy;
        EXPECT_NEAR(j[r]["seconds"].get<double>(), 0.02 * r, 1e-6);
        EXPECT_EQ(j[r]["time"].get<std::string>().size(), std::string("2026-12-15T22:13:42.123+01:00").size());
    }
}

// Asked for less than one acquisition takes, the command says so and records at the
// shortest interval: here 20 ms of conversion, polled in 1 ms steps.
TEST_F(PrikazLog, AnIntervalShorterThanOneAcquisitionIsRaisedAndSaid) {
    Nahraj(R"({"cards": [{"model": 576, "uartClock": 921600000, "conversionTimeUs": 20000}]})");
    const auto v = Spust("log 0 --samples 4 --interval 5");
    ASSERT_EQ(v.navrat, 0) << v.chyby;
    const std::string zacatek = "Nejkratší interval záznamu na této kartě je ";
    ASSERT_EQ(v.chyby.rfind(zacatek, 0), 0u) << v.chyby;
    const int ms = std::stoi(v.chyby.substr(zacatek.size()));
    EXPECT_GE(ms, 20);
    EXPECT_LE(ms, 25);
    const Tabulka t = Tabulka::Z(v.vystup);
    ASSERT_EQ(t.radky.size(), 4u);
    for (size_t r = 0; r < 4; ++r) EXPECT_NEAR(t.Cislo(r, "seconds"), r * ms / 1000.0, 0.0015);
    EXPECT_NE(v.chyby.find("vynechané intervaly: 0"), std::string::npos) << v.chyby;
}

TEST_F(PrikazLog, OptionsItDoesNotTake) {
    Nahraj();
    const struct {
        const char* radka;
        int navrat;
        const char* chyba;  // the last line of stderr
    } pripady[] = {
        {"log 0 --interval x", 2, "--interval: interval v milisekundách, 0 až 3600000, ne 'x'"},
        {"log 0 --interval 3600001", 2, "--interval: interval v milisekundách, 0 až 3600000, ne '3600001'"},
        {"log 0 --duration 0", 2, "--duration: délka záznamu v sekundách, větší než 0, ne '0'"},
        {"log 0 --duration 1 --samples 2", 2, "trivalo: příkaz 'log' bere buď --duration, nebo --samples"},
        {"log 0 --samples 0", 2, "--samples: počet řádků, 1 až 4294967295, ne '0'"},
        {"log 0 --format xml", 2, "--format: csv nebo jsonl, ne 'xml'"},
        {"log 0 --format jsonl --excel", 2, "trivalo: volba --excel patří k formátu csv"},
        {"log 8", 2, "trivalo: INDEX je řádek přehledu karet, 0 až 7, ne '8'"},
        {"log 7", 1, "V přehledu karet není karta s indexem 7"},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.radka);
        const auto v = Spust(p.radka);
        EXPECT_EQ(v.navrat, p.navrat);
        EXPECT_EQ(v.vystup, "");
        ASSERT_FALSE(v.chyby.empty());
        std::string posledni = v.chyby.substr(0, v.chyby.size() - 1);
        EXPECT_EQ(posledni.substr(posledni.rfind('\n') + 1), p.chyba);
    }
    // A duration with a decimal comma or point.
    for (const char* d : {"0,25", "0.25"}) {
        const auto v = Spust(std::string("log 2 --interval 100 --duration ") + d);
        EXPECT_EQ(v.navrat, 0) << v.chyby;
        EXPECT_EQ(Tabulka::Z(v.vystup).radky.size(), 3u);
    }
}

}  // namespace
