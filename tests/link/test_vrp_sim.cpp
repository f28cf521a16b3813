// The link to the card's microcontroller end to end: the program's VRP routines on the
// BAR05 window of a card opened through OtevriKartu from the in-process simulator, with
// the simulated 16C950 UART and microcontroller at the other end. The program's ticks
// and sleeps and the simulator run on one virtual clock, so time-outs cost no wall time
// and the tick wrap can be put anywhere.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "access/U_Kx.h"
#include "drivers/Identifikace.h"
#include "link/VRP.h"
#include "platform/Cas.h"
#include "platform/VirtualniCas.h"
#include "sim/Hodiny.h"
#include "sim/Mikropocitac.h"
#include "sim/ModelyMostu.h"
#include "sim/ObrazFpga.h"
#include "sim/Simulator.h"

namespace {

using Blok = std::array<uint8_t, VRP_VELIKOST_BLOKU>;

// One character (8N1, 10 bits) on the line at the default UART clock / 32, in ms.
constexpr double kZnakMs = 10.0 / (14'745'600 / 32) * 1000.0;

class VrpSim : public ::testing::Test {
protected:
    void TearDown() override {
        Zavri();
        sim::Obnov();
        sim::NastavHodiny(nullptr);
        platform::NastavZdrojCasu(nullptr);
    }

    // One card of the given model with the given extra keys (e.g. an "mcu" object),
    // opened the way the program opens it, its UART programmed. A fresh virtual clock
    // that GetTickCount reads as `pocatek` at time 0.
    void Otevri(const std::string& klice = "", uint32_t pocatek = 0, uint32_t model = 576) {
        Zavri();
        platform::NastavZdrojCasu(nullptr);
        sim::NastavHodiny(nullptr);
        cas = std::make_unique<platform::VirtualniCas>(pocatek);
        hodiny = std::make_unique<sim::VirtualniHodiny>(*cas);
        platform::NastavZdrojCasu(cas.get());
        sim::NastavHodiny(hodiny.get());

        const std::string json = R"({"cards": [{"model": )" + std::to_string(model) +
                                 R"(, "serialNumber": "SIM-LINKA-1")" + (klice.empty() ? "" : ", " + klice) + "}]}";
        ASSERT_EQ(sim::NahrajText(json), "");
        karta = TKarta{};
        std::string z;
        ASSERT_TRUE(NactiUdajeKarty(0, &sim::KnihovnaVProcesu(), karta, z)) << z;
        ASSERT_TRUE(OtevriKartu(karta, z)) << z;
        VRP_Init(karta.BAR05);
    }

    void Zavri() {
        std::string z;
        if (karta.Otevrena != 0) {
            EXPECT_TRUE(ZavriKartu(karta, z)) << z;
        }
    }

    // Runs f on the card's microcontroller under the card's lock.
    template <class F>
    auto SMcu(F f) {
        return sim::Karta(0)->SModelem(sim::Okno::BAR05, [&](sim::ModelOkna& m) {
            const sim::Mikropocitac* mcu = sim::MikropocitacUartu(m);
            EXPECT_NE(mcu, nullptr);
            return f(*mcu);
        });
    }
    // Well-formed requests the microcontroller has received.
    uint64_t Pozadavky() {
        return SMcu([](const sim::Mikropocitac& m) { return m.PrijateRamce(); });
    }
    Blok BlokKarty(uint16_t cislo) {
        return SMcu([&](const sim::Mikropocitac& m) { return m.Blok(cislo); });
    }
    std::string IdentitaKarty() {
        return SMcu([](const sim::Mikropocitac& m) { return m.IdentitniText(); });
    }
    double Ms() const { return double(cas->Ns()) / 1e6; }

    std::unique_ptr<platform::VirtualniCas> cas;
    std::unique_ptr<sim::VirtualniHodiny> hodiny;
    TKarta karta;
};

Blok Vzor(uint8_t semeno) {
    Blok b;
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7 + semeno);
    return b;
}

// Nothing answers: every command makes three attempts of 500 ms each, all of which
// reach the microcontroller, and fails after about 1.5 s.
TEST_F(VrpSim, SilentMicrocontrollerCostsThreeAttemptsOfHalfASecond) {
    Otevri(R"("mcu": {"fault": {"kind": "silent"}})");
    const Blok puvodni = BlokKarty(512);
    std::string text = "beze změny";
    Blok data{};
    bool prijato = true;
    const uint8_t identifikace[] = {'{', '0', '0', '0', '0', '}'};
    std::array<uint8_t, VRP_DELKA_ODPOVEDI_0> odpoved;
    odpoved.fill('x');
    uint16_t pocet = 99;

    const struct {
        const char* povel;
        int delkaPozadavku;
        std::function<bool()> proved;
    } pripady[] = {
        {"exchange", 6,
         [&] { return VRP_Exchange(karta.BAR05, VRP_TIMEOUT_MS, identifikace, 6, 198, odpoved.data(), pocet); }},
        {"identify", 6, [&] { return VRP_Povel_0(karta.BAR05, text); }},
        {"reboot", 6, [&] { return VRP_Povel_2(karta.BAR05); }},
        {"read", 10, [&] { return VRP_Povel_A(karta.BAR05, 256, data); }},
        {"write", 522, [&] { return VRP_Povel_B(karta.BAR05, 512, Vzor(1), prijato); }},
    };
    for (const auto& p : pripady) {
        const uint64_t pred = Pozadavky();
        const double od = Ms();
        EXPECT_FALSE(p.proved()) << p.povel;
        EXPECT_EQ(Pozadavky() - pred, 3u) << p.povel;
        // Three time-outs, each from the end of its request on the wire.
        const double vysilani = 3 * p.delkaPozadavku * kZnakMs;
        EXPECT_GE(Ms() - od, 1500.0 + vysilani) << p.povel;
        EXPECT_LE(Ms() - od, 1520.0 + vysilani) << p.povel;
    }
    EXPECT_EQ(pocet, 0);
    EXPECT_EQ(odpoved, decltype(odpoved){});  // cleared before each attempt
    EXPECT_EQ(text, "beze změny");
    EXPECT_FALSE(prijato);
    EXPECT_EQ(BlokKarty(512), puvodni);  // a silent firmware carries nothing out
}

// A reply one character short times the attempt out; the next attempt asks again and
// takes the whole reply, unless every attempt is cut short.
TEST_F(VrpSim, ShortReplyIsAskedForAgain) {
    const struct {
        int kratkych;
        bool vysledek;
        uint64_t pozadavku;
    } pripady[] = {{1, true, 2}, {2, true, 3}, {3, false, 3}};
    for (const auto& p : pripady) {
        Otevri(R"("mcu": {"fault": {"kind": "short", "count": 1, "first": )" + std::to_string(p.kratkych) +
               "}}");
        std::string text;
        EXPECT_EQ(VRP_Povel_0(karta.BAR05, text), p.vysledek) << p.kratkych;
        EXPECT_EQ(Pozadavky(), p.pozadavku) << p.kratkych;
        EXPECT_GE(Ms(), 500.0 * p.kratkych) << p.kratkych;
        EXPECT_LE(Ms(), 510.0 * p.kratkych + 20.0) << p.kratkych;
        if (p.vysledek) {
            EXPECT_EQ(text, IdentitaKarty()) << p.kratkych;
        }
    }
}

// Every reply comes with surplus characters: each exchange takes what it expects at
// once, and the next one flushes the rest before asking, so every command still reads
// its own reply.
TEST_F(VrpSim, SurplusCharactersAreDroppedBeforeTheNextCommand) {
    Otevri(R"("mcu": {"fault": {"kind": "long", "count": 5}})");
    std::string text;
    Blok data{};
    bool prijato = false;
    EXPECT_TRUE(VRP_Povel_0(karta.BAR05, text));
    EXPECT_EQ(text, IdentitaKarty());
    EXPECT_TRUE(VRP_Povel_A(karta.BAR05, 256, data));
    EXPECT_EQ(data, BlokKarty(256));
    EXPECT_TRUE(VRP_Povel_B(karta.BAR05, 600, Vzor(3), prijato));
    EXPECT_TRUE(prijato);
    EXPECT_TRUE(VRP_Povel_A(karta.BAR05, 600, data));
    EXPECT_EQ(data, Vzor(3));
    EXPECT_TRUE(VRP_Povel_0(karta.BAR05, text));
    EXPECT_EQ(text, IdentitaKarty());
    EXPECT_EQ(Pozadavky(), 5u);  // no command needed a second attempt
    EXPECT_LT(Ms(), 500.0);
}

// A character that is not a hex digit where the read takes its data (characters 7 to
// 518) makes a failed attempt, asked for again, and fails the read when every reply has
// it; the bytes before the bad pair have been stored. In the echo or the checksum pair
// it leaves a checksum that cannot add up: a reply judged on its own is then taken when
// a second attempt brings the very same characters. A reply without its braces is no
// frame: asked for again, and refused when every answer lacks them.
TEST_F(VrpSim, NonHexCharacterFailsTheReadOnlyInsideTheData) {
    const struct {
        int pozice;
        bool vysledek;
        size_t ulozeno;  // leading bytes that hold the block
        uint64_t pozadavku;
    } pripady[] = {{7, false, 0, 3},   {8, false, 0, 3},     {300, false, 146, 3}, {518, false, 255, 3},
                   {5, true, 256, 2},  {519, true, 256, 2},  {0, false, 0, 3},     {521, false, 0, 3}};
    for (const auto& p : pripady) {
        Otevri(R"("mcu": {"fault": {"kind": "notHex", "character": "g", "commands": [10], "position": )" +
               std::to_string(p.pozice) + "}}");
        const Blok blok = BlokKarty(256);
        Blok data;
        data.fill(0x5A);
        EXPECT_EQ(VRP_Povel_A(karta.BAR05, 256, data), p.vysledek) << p.pozice;
        EXPECT_EQ(Pozadavky(), p.pozadavku) << p.pozice;
        for (size_t i = 0; i < data.size(); ++i) {
            ASSERT_EQ(data[i], i < p.ulozeno ? blok[i] : 0x5A) << p.pozice << " byte " << i;
        }
    }

    // The same in the identity text: no text is handed out.
    Otevri(R"("mcu": {"fault": {"kind": "notHex", "position": 194}})");
    std::string text = "beze změny";
    EXPECT_FALSE(VRP_Povel_0(karta.BAR05, text));
    EXPECT_EQ(text, "beze změny");
    EXPECT_EQ(Pozadavky(), 3u);
}

// A reply garbled so that its pairs are still hex digits (a digit replaced by another,
// or a wrong checksum pair) does not add up: the attempt fails and is asked for again,
// within the three attempts, and the reply taken is the card's own. Two attempts garbled
// alike are taken only while the card's replies have not shown that they add up (next
// test), so the block read comes after four other blocks have been read.
TEST_F(VrpSim, ReplyWhoseChecksumDoesNotAddUpIsAskedForAgain) {
    const struct {
        const char* porucha;
        bool identifikace;  // the fault hits the identification, else the read of block 700
        uint64_t pozadavku;
    } pripady[] = {
        {R"("kind": "notHex", "position": 100, "character": "5", "blocks": [700], "first": 1)", false, 2},
        {R"("kind": "notHex", "position": 100, "character": "5", "blocks": [700], "first": 2)", false, 3},
        {R"("kind": "wrongChecksum", "blocks": [700], "first": 1)", false, 2},
        {R"("kind": "wrongChecksum", "rule": "resultOnly", "blocks": [700], "first": 2)", false, 3},
        {R"("kind": "notHex", "position": 40, "character": "0", "commands": [0], "first": 1)", true, 2},
        {R"("kind": "wrongChecksum", "commands": [0], "first": 1)", true, 2},
    };
    for (const auto& p : pripady) {
        Otevri(std::string(R"("mcu": {"fault": {)") + p.porucha + "}}");
        SouctyOdpovediMCU soucty;
        if (p.identifikace) {
            std::string text;
            EXPECT_TRUE(VRP_Povel_0(karta.BAR05, text, &soucty)) << p.porucha;
            EXPECT_EQ(text, IdentitaKarty()) << p.porucha;
        } else {
            Blok data{};
            for (uint16_t b = 512; b < 516; ++b) ASSERT_TRUE(VRP_Povel_A(karta.BAR05, b, data, &soucty)) << b;
            EXPECT_TRUE(VRP_Povel_A(karta.BAR05, 700, data, &soucty)) << p.porucha;
            EXPECT_EQ(data, BlokKarty(700)) << p.porucha;
        }
        EXPECT_EQ(Pozadavky() - (p.identifikace ? 0 : 4), p.pozadavku) << p.porucha;
        EXPECT_EQ(soucty.PrijatoOpakovanim, (std::array<uint32_t, 2>{})) << p.porucha;
        EXPECT_FALSE(VRP_VezmiOznameni(soucty)) << p.porucha;
    }
}

// Block 700's reply is garbled alike in every attempt. Before the card's block replies
// have shown that they add up, it cannot be told from a card that sums by another rule:
// taken at the second attempt, and the notice is due. Once four different replies in a
// row have added up, it is refused after three attempts. The same reply read again and
// again is one piece of evidence, not several.
TEST_F(VrpSim, RepeatedMismatchIsRefusedOnceTheCardsRepliesHaveAddedUp) {
    const struct {
        std::vector<uint16_t> predtim;  // blocks read first
        bool vysledek;
        uint64_t pozadavku;             // for block 700
    } pripady[] = {
        {{}, true, 2},
        {{512, 513, 514}, true, 2},
        {{512, 512, 512, 512, 512}, true, 2},
        {{512, 513, 514, 515}, false, 3},
        {{256, 512, 256, 513}, false, 3},
    };
    for (const auto& p : pripady) {
        Otevri(R"("mcu": {"fault": {"kind": "notHex", "position": 100, "character": "5", "blocks": [700]}})");
        SouctyOdpovediMCU soucty;
        Blok data{};
        for (uint16_t b : p.predtim) ASSERT_TRUE(VRP_Povel_A(karta.BAR05, b, data, &soucty)) << b;
        const uint64_t pred = Pozadavky();
        EXPECT_EQ(VRP_Povel_A(karta.BAR05, 700, data, &soucty), p.vysledek) << p.predtim.size();
        EXPECT_EQ(Pozadavky() - pred, p.pozadavku) << p.predtim.size();
        EXPECT_EQ(soucty.PrijatoOpakovanim[1], p.vysledek ? 1u : 0u) << p.predtim.size();
        EXPECT_EQ(VRP_VezmiOznameni(soucty), p.vysledek) << p.predtim.size();
        EXPECT_FALSE(VRP_VezmiOznameni(soucty));  // once
    }
}

// A microcontroller that sums every reply by another rule keeps working: each reply
// whose data is kept is taken when a second attempt brings the very same characters,
// the notice is due once for the card, and the card's replies never come to count as
// adding up. One that leaves the echo out of its sum adds up for the identification
// (its echo is 0x00) but not for block reads: each command is judged by its own replies.
TEST_F(VrpSim, CardSummingByAnotherRuleKeepsWorking) {
    const struct {
        const char* pravidlo;
        uint64_t pozadavkuIdentifikace;
    } pripady[] = {{"sum", 2}, {"resultOnly", 1}};
    for (const auto& p : pripady) {
        Otevri(std::string(R"("mcu": {"fault": {"kind": "wrongChecksum", "rule": ")") + p.pravidlo + "\"}}");
        SouctyOdpovediMCU soucty;
        std::string text;
        uint64_t pred = Pozadavky();
        ASSERT_TRUE(VRP_Povel_0(karta.BAR05, text, &soucty)) << p.pravidlo;
        EXPECT_EQ(text, IdentitaKarty()) << p.pravidlo;
        EXPECT_EQ(Pozadavky() - pred, p.pozadavkuIdentifikace) << p.pravidlo;
        for (uint16_t b = 512; b < 532; ++b) {
            Blok data{};
            pred = Pozadavky();
            ASSERT_TRUE(VRP_Povel_A(karta.BAR05, b, data, &soucty)) << p.pravidlo << " " << b;
            EXPECT_EQ(data, BlokKarty(b)) << p.pravidlo << " " << b;
            EXPECT_EQ(Pozadavky() - pred, 2u) << p.pravidlo << " " << b;
        }
        EXPECT_EQ(soucty.PrijatoOpakovanim[1], 20u) << p.pravidlo;
        EXPECT_TRUE(VRP_VezmiOznameni(soucty)) << p.pravidlo;
        EXPECT_FALSE(VRP_VezmiOznameni(soucty)) << p.pravidlo;
    }
}

// The write status: "00" accepts the block; any other status is a reply all the same
// (true) with the block not accepted, and the block is not retried.
TEST_F(VrpSim, WriteStatusDecidesAcceptance) {
    const struct {
        const char* porucha;
        uint16_t blok;
        bool prijato;
    } pripady[] = {
        {"", 512, true},
        {R"("mcu": {"fault": {"kind": "writeStatus", "status": 1}})", 512, false},
        {R"("mcu": {"fault": {"kind": "writeStatus", "status": 16}})", 512, false},  // "10"
        {"", 5, false},  // outside the memory: the firmware answers "02"
    };
    for (const auto& p : pripady) {
        Otevri(p.porucha);
        const Blok pred = BlokKarty(512);
        bool prijato = !p.prijato;
        EXPECT_TRUE(VRP_Povel_B(karta.BAR05, p.blok, Vzor(9), prijato)) << p.porucha << p.blok;
        EXPECT_EQ(prijato, p.prijato) << p.porucha << p.blok;
        EXPECT_EQ(Pozadavky(), 1u) << p.porucha << p.blok;
        EXPECT_EQ(BlokKarty(512), p.prijato ? Vzor(9) : pred) << p.porucha << p.blok;
    }
}

// Blocks at both ends of the memory map come back as written, each from its own
// place (the block number goes low byte first).
TEST_F(VrpSim, BlocksWrittenReadBackEqual) {
    Otevri();
    const uint16_t bloky[] = {0x0100, 0x0200, 0x0201, 0x0302, 0x07FF};
    for (uint16_t b : bloky) {
        bool prijato = false;
        ASSERT_TRUE(VRP_Povel_B(karta.BAR05, b, Vzor(static_cast<uint8_t>(b * 3)), prijato)) << b;
        EXPECT_TRUE(prijato) << b;
    }
    for (auto it = std::rbegin(bloky); it != std::rend(bloky); ++it) {
        Blok data{};
        ASSERT_TRUE(VRP_Povel_A(karta.BAR05, *it, data)) << *it;
        EXPECT_EQ(data, Vzor(static_cast<uint8_t>(*it * 3))) << *it;
        EXPECT_EQ(BlokKarty(*it), data) << *it;
    }
    EXPECT_EQ(Pozadavky(), 10u);
}

// The FPGA boots from the image only on power-up and on the reboot command: an erased
// image shows after the reboot as state "0" and "boot error", a good one with its version.
TEST_F(VrpSim, RebootFromTheWrittenImage) {
    Otevri("", 0, 528);
    std::string z;
    auto zapisObraz = [&](std::vector<uint8_t> obraz) {
        obraz.resize((obraz.size() + 255) / 256 * 256, 0xFF);
        for (size_t i = 0; i < obraz.size() / 256; ++i) {
            Blok b;
            std::copy_n(obraz.begin() + std::ptrdiff_t(i * 256), 256, b.begin());
            bool prijato = false;
            ASSERT_TRUE(VRP_Povel_B(karta.BAR05, static_cast<uint16_t>(512 + i), b, prijato)) << i;
            ASSERT_TRUE(prijato) << i;
        }
    };

    zapisObraz(std::vector<uint8_t>(4 * 256, 0xFF));
    ASSERT_TRUE(IdentifikujKartu(karta, z)) << z;
    EXPECT_EQ(karta.StavFPGA, "1");  // still running from the image it booted from
    EXPECT_EQ(karta.FirmwareFPGA, "SIM-FPGA 1.00   ");

    EXPECT_TRUE(VRP_Povel_2(karta.BAR05));
    ASSERT_TRUE(IdentifikujKartu(karta, z)) << z;
    EXPECT_EQ(karta.StavFPGA, "0");
    EXPECT_EQ(karta.FirmwareFPGA, "boot error");
    EXPECT_EQ(karta.TypoveOznaceni, "LXR-5120S       ");

    zapisObraz(sim::SestavObrazFpga("FPGA 2.00", 3000));
    EXPECT_TRUE(VRP_Povel_2(karta.BAR05));
    ASSERT_TRUE(IdentifikujKartu(karta, z)) << z;
    EXPECT_EQ(karta.StavFPGA, "1");
    EXPECT_EQ(karta.FirmwareFPGA, "FPGA 2.00       ");
}

// The time-out bounds the whole reply from its request: a reply that starts late but
// is complete within 500 ms is taken; one that is still arriving at 500 ms is not.
TEST_F(VrpSim, TimeOutBoundsTheWholeReply) {
    const struct {
        int zpozdeniMs;
        bool vysledek;
        uint64_t pozadavku;
        double odMs, doMs;
    } pripady[] = {{400, true, 1, 400, 420}, {490, true, 1, 490, 500}, {497, false, 3, 1500, 1530}};
    for (const auto& p : pripady) {
        Otevri(R"("mcu": {"fault": {"kind": "slow", "delayMs": )" + std::to_string(p.zpozdeniMs) + "}}");
        std::string text;
        EXPECT_EQ(VRP_Povel_0(karta.BAR05, text), p.vysledek) << p.zpozdeniMs;
        EXPECT_EQ(Pozadavky(), p.pozadavku) << p.zpozdeniMs;
        EXPECT_GE(Ms(), p.odMs) << p.zpozdeniMs;
        EXPECT_LE(Ms(), p.doMs) << p.zpozdeniMs;
    }
}

// The first reply comes so late that it is still arriving when its attempt times out,
// and its last characters come in after the retry's flush, ahead of the retry's own
// reply. A reply that does not begin with '{' and end with '}' is such a mixture: it
// must not be taken, however many characters it has. Whatever the command answers,
// it never hands out the other reply's characters as its data.
TEST_F(VrpSim, TailOfALateReplyIsNeverTakenAsTheNextReply) {
    // The first request of each command is answered 490 ms late, after the command's
    // own latency; the latencies swept put the end of that reply just past its time-out.
    const struct {
        const char* latence;
        int odUs, doUs;
    } pripady[] = {{"read", 1000, 1500}, {"identify", 8400, 8800}};
    int prijatych = 0;
    for (const auto& p : pripady) {
        for (int us = p.odUs; us <= p.doUs; us += 10) {
            Otevri(std::string(R"("mcu": {"latencyUs": {")") + p.latence + "\": " + std::to_string(us) +
                   R"(}, "fault": {"kind": "slow", "first": 1, "delayMs": 490}})");
            if (std::string(p.latence) == "read") {
                Blok data{};
                if (VRP_Povel_A(karta.BAR05, 256, data)) {
                    ++prijatych;
                    EXPECT_EQ(data, BlokKarty(256)) << p.latence << " " << us;
                }
            } else {
                std::string text;
                if (VRP_Povel_0(karta.BAR05, text)) {
                    ++prijatych;
                    EXPECT_EQ(text, IdentitaKarty()) << p.latence << " " << us;
                }
            }
        }
    }
    EXPECT_GT(prijatych, 0);  // the retries do bring good replies
}

// GetTickCount wraps from 0xFFFFFFFF to 0 in the middle of a reception: a reply is
// still taken whole, and a silent card still gets its three full attempts.
TEST_F(VrpSim, TickWrapInsideAReception) {
    const struct {
        const char* porucha;
        uint32_t pocatek;  // the wrap comes 2^32 - pocatek ms into the test
        bool vysledek;
        uint64_t pozadavku;
        double odMs, doMs;
    } pripady[] = {
        {"", 0xFFFFFFFFu - 4, true, 1, 5, 50},  // wrap 5 ms in, inside the 522-character reply
        {R"("mcu": {"fault": {"kind": "silent"}})", 0xFFFFFFFFu - 249, false, 3, 1500, 1530},
        {R"("mcu": {"fault": {"kind": "silent"}})", 0xFFFFFFFFu - 999, false, 3, 1500, 1530},
    };
    for (const auto& p : pripady) {
        Otevri(p.porucha, p.pocatek);
        ASSERT_GE(platform::GetTickCount(), p.pocatek) << p.pocatek;  // not wrapped yet
        Blok data{};
        EXPECT_EQ(VRP_Povel_A(karta.BAR05, 256, data), p.vysledek) << p.pocatek;
        EXPECT_LT(platform::GetTickCount(), p.pocatek) << p.pocatek;  // wrapped meanwhile
        EXPECT_EQ(Pozadavky(), p.pozadavku) << p.pocatek;
        EXPECT_GE(Ms(), p.odMs) << p.pocatek;
        EXPECT_LE(Ms(), p.doMs) << p.pocatek;
        if (p.vysledek) {
            EXPECT_EQ(data, BlokKarty(256));
        }
    }
}

}  // namespace
