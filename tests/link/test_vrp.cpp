/*
 * Exercises the VRP_ functions through a fake register window, from hex digits and single bytes up
 * to whole command exchanges. Data runs in a loop: a command writes hex characters to THR, the
 * closing '}' makes FalesnyUart release the next scripted reply, and the command reads it back and
 * decodes it. Replies must therefore be scripted before the call that consumes them. Waiting
 * happens on a virtual clock installed as the process's time source, so time-outs are asserted as
 * exact or narrow ranges of milliseconds. A second fake answers reads with one constant, for the
 * case of a dead device.
 */
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/VRP.h"
#include "tests/link/FalesnyUart.h"

namespace {

// Takes an explicit length, so bytes compare in full even when some of them are zero.
std::string S(const uint8_t* p, size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

class Vrp : public ::testing::Test {
protected:
    // Declaration order matters: uart keeps a reference to the clock inside hodiny, and okno keeps
    // a pointer to uart. Members are destroyed in reverse, so neither outlives what it refers to.
    VirtualniCasTestu hodiny;
    FalesnyUart uart{hodiny.cas};
    OknoRegistru okno = uart.Okno();
};

TEST_F(Vrp, InitWritesTheTwentyFourRegistersInOrderAndNothingElse) {
    VRP_Init(okno);
    // W0C=80 sets the divisor latch bit, so the next W00 and W04 set the divisor to 2 and send
    // nothing. That gives 16 * 2 = 32 clocks a bit, the rate of the slow-line test below.
    const std::vector<std::string> ocekavane = {
        "W08=06", "W0C=80", "W00=02", "W04=00", "W08=21", "W0C=03", "W04=00", "W10=02",
        "W0C=03", "W1C=00", "W0C=83", "W14=20", "W0C=03", "W1C=06", "W0C=83", "W14=3C",
        "W0C=03", "W1C=07", "W0C=83", "W14=78", "W0C=03", "W0C=BF", "W08=50", "W0C=03",
    };
    // Reads are logged as well, so equality also proves that the initialisation reads no register.
    EXPECT_EQ(uart.log, ocekavane);
}

TEST_F(Vrp, RebootExchangeTouchesTheUartInThisOrder) {
    uart.PridejOdpoved("{02FE}");
    ASSERT_TRUE(VRP_Povel_2(okno));

    std::vector<std::string> ocekavane = {"R14"};  // flush: nothing waits
    ocekavane.push_back("R14");                    // transmitter ready before the first byte
    // Readiness is polled again for each byte, on top of the check before the first one, so the
    // six characters add twelve entries.
    for (char c : std::string("{02FE}")) {
        ocekavane.push_back("R14");
        char w[16];
        std::snprintf(w, sizeof w, "W00=%02X", static_cast<uint8_t>(c));
        ocekavane.push_back(w);
    }
    // The reply is readable at the moment the request ends, so each character costs one status
    // poll and one read. Reception stops at the sixth character without a further poll, which
    // makes 1 + 1 + 12 + 12 = 26 entries.
    for (int i = 0; i < 6; ++i) {
        ocekavane.push_back("R14");
        ocekavane.push_back("R00");
    }
    EXPECT_EQ(uart.log, ocekavane);
    EXPECT_EQ(hodiny.Ms(), 0.0);  // every byte came on the first poll: no sleep
}

// Each command's request frame, checked on the wire, with a reply it accepts.
TEST_F(Vrp, RequestFramesOnTheWire) {
    std::array<uint8_t, 256> blok{};
    std::array<uint8_t, 256> zapis;
    zapis.fill(0x01);
    std::string text;
    bool prijato = false;

    uart.PridejOdpoved(OdpovedIdentifikace(std::string(96, 'x')));
    EXPECT_TRUE(VRP_Povel_0(okno, text));
    uart.PridejOdpoved("{02FE}");
    EXPECT_TRUE(VRP_Povel_2(okno));
    uart.PridejOdpoved(OdpovedBloku(256, std::string(256, 'y')));
    EXPECT_TRUE(VRP_Povel_A(okno, 256, blok));
    // Echo of the command and of block 0x0200 with the low byte first, then the status pair 00,
    // then the checksum: 0x0B + 0x00 + 0x02 + 0x00 = 0x0D, and 0x100 - 0x0D = 0xF3.
    uart.PridejOdpoved("{0B0002" "00" "F3}");
    EXPECT_TRUE(VRP_Povel_B(okno, 0x0200, zapis, prijato));

    // Four requests for four commands: each reply was accepted at the first attempt.
    ASSERT_EQ(uart.pozadavky.size(), 4u);
    EXPECT_EQ(uart.pozadavky[0], "{0000}");
    EXPECT_EQ(uart.pozadavky[1], "{02FE}");   // 0xFE is the checksum of 0x02
    // Block 256 is 0x0100 and goes out low byte first as 00 01. 0x0A + 0x00 + 0x01 = 0x0B, so the
    // checksum is 0xF5.
    EXPECT_EQ(uart.pozadavky[2], "{0A0001F5}");
    // 0x0B + 0x00 + 0x02 + 256 * 0x01 = 0x10D: checksum 0xF3; 522 characters in all.
    EXPECT_EQ(uart.pozadavky[3], "{0B0002" + HexText(std::string(256, '\x01')) + "F3}");
    EXPECT_EQ(uart.pozadavky[3].size(), 522u);
}

TEST_F(Vrp, IdentificationKeepsEveryByteAndAcceptsLowerCase) {
    std::string ocekavany;
    for (int i = 0; i < 96; ++i) ocekavany.push_back(static_cast<char>(i * 37));  // 0x00 and high bytes
    // A zero in the middle as well as at the start: handling the text as a C string would cut it
    // short here.
    ocekavany[5] = '\0';
    std::string text;
    uart.PridejOdpoved(OdpovedIdentifikace(ocekavany, /*male=*/true));
    ASSERT_TRUE(VRP_Povel_0(okno, text));
    EXPECT_EQ(text.size(), 96u);
    EXPECT_EQ(text, ocekavany);
}

TEST_F(Vrp, IdentificationWithABadPairLeavesTheTextUnchanged) {
    std::string odpoved = OdpovedIdentifikace(std::string(96, 'A'));
    // The pairs start at index 3, after '{' and the echo, so pair 95 occupies 3 + 2 * 95 = 193 and
    // 194.
    odpoved[194] = 'G';  // low digit of the last pair
    // Only one reply is scripted, so the two further attempts meet silence and the command fails
    // as a whole.
    uart.PridejOdpoved(odpoved);
    std::string text = "puvodni";
    EXPECT_FALSE(VRP_Povel_0(okno, text));
    EXPECT_EQ(text, "puvodni");
    EXPECT_EQ(uart.pozadavky.size(), 3u);  // a garbled reply is asked for again
}

TEST_F(Vrp, BlockReadDecodesLowerCaseAndStopsAtTheFirstBadPair) {
    std::string bajty;
    // Runs from 0xFF down to 0x00, so each byte value passes through the decoder once.
    for (int i = 0; i < 256; ++i) bajty.push_back(static_cast<char>(255 - i));
    std::array<uint8_t, 256> blok;

    uart.PridejOdpoved(OdpovedBloku(256, bajty, /*male=*/true));
    ASSERT_TRUE(VRP_Povel_A(okno, 256, blok));
    EXPECT_EQ(S(blok.data(), 256), bajty);

    std::string spatna = OdpovedBloku(256, bajty);
    // The data starts at index 7, after '{' and six echo digits, so pair 255 starts at 7 + 2 * 255
    // = 517.
    spatna[517] = 'Z';  // high digit of the last data pair
    ASSERT_EQ(spatna.size(), 522u);
    uart.PridejOdpoved(spatna);
    // The last data byte would decode to 0x00, so a surviving 0xEE shows that nothing was stored
    // there. Unlike the identify text, the block is filled in place and keeps a partial result on
    // failure.
    blok.fill(0xEE);
    EXPECT_FALSE(VRP_Povel_A(okno, 256, blok));
    EXPECT_EQ(S(blok.data(), 255), bajty.substr(0, 255));  // 255 bytes stored before the bad pair
    EXPECT_EQ(blok[255], 0xEE);
}

TEST_F(Vrp, BlockWriteStatusPair) {
    struct Pripad {
        const char* status;
        bool prijato;
    };
    // "01" and "10" each have one nonzero digit, so looking at only half of the pair would be
    // caught.
    const Pripad pripady[] = {{"00", true}, {"01", false}, {"10", false}, {"FF", false}};
    std::array<uint8_t, 256> data{};
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.status);
        uart.PridejOdpoved(std::string("{0B0001") + p.status + "00}");
        // Starts as the opposite of the expected answer, so a command that leaves it unset fails.
        bool prijato = !p.prijato;
        // The return value tells that a reply came; the device's verdict on the write is in
        // prijato alone.
        EXPECT_TRUE(VRP_Povel_B(okno, 256, data, prijato));
        EXPECT_EQ(prijato, p.prijato);
    }
}

TEST_F(Vrp, BlockWriteWithoutReplyFailsAndIsNotAccepted) {
    std::array<uint8_t, 256> data{};
    // Starts as true, so the command itself has to clear it when no reply comes.
    bool prijato = true;
    EXPECT_FALSE(VRP_Povel_B(okno, 256, data, prijato));
    EXPECT_FALSE(prijato);
}

TEST(VrpHex, DigitsAndPairs) {
    EXPECT_EQ(VRP_HexDigit(0x1A), 'A');  // only the low 4 bits count
    EXPECT_EQ(VRP_HexDigit(0x09), '9');
    for (int b = 0; b < 256; ++b) {
        char h, l;
        VRP_ByteToHex(static_cast<uint8_t>(b), h, l);
        EXPECT_TRUE((h >= '0' && h <= '9') || (h >= 'A' && h <= 'F'));
        EXPECT_TRUE((l >= '0' && l <= '9') || (l >= 'A' && l <= 'F'));
        uint8_t zpet = 0;
        ASSERT_TRUE(VRP_HexToByte(h, l, zpet));
        EXPECT_EQ(zpet, b);
    }

    struct Pripad {
        char h, l;
        bool platny;
        uint8_t hodnota;
    };
    // The invalid digits are the direct neighbours of the valid ranges: '/' and ':' around 0-9,
    // '@' and 'G' around A-F, '`' and 'g' around a-f.
    const Pripad pripady[] = {
        {'f', 'F', true, 0xFF}, {'a', '0', true, 0xA0}, {'0', '9', true, 0x09},
        {'/', '0', false, 0},   {'0', ':', false, 0},   {'@', '0', false, 0},  {'0', 'G', false, 0},
        {'`', '0', false, 0},   {'0', 'g', false, 0},   {' ', '1', false, 0},  {'1', '\0', false, 0},
    };
    for (const auto& p : pripady) {
        // The extra parentheses keep the preprocessor from splitting the braced list at its comma
        // into two macro arguments.
        SCOPED_TRACE((std::string{p.h, p.l}));
        // A rejected pair must leave the output alone, so 0x5A has to survive.
        uint8_t b = 0x5A;
        EXPECT_EQ(VRP_HexToByte(p.h, p.l, b), p.platny);
        EXPECT_EQ(b, p.platny ? p.hodnota : 0x5A);
    }
}

TEST(VrpGetByte, PollsAtMostTwiceAndSleepsAfterEachEmptyPoll) {
    struct Pripad {
        int prichodMs;  // -1: nothing comes
        bool zadnaData;
        int pollu;
        double ms;
    };
    // A byte due at 1 ms misses the first poll and is found by the second, after one sleep of 1
    // ms. One due at 2 ms becomes readable only as the second sleep ends, and there is no third
    // poll, so it counts as no data.
    const Pripad pripady[] = {{0, false, 1, 0.0}, {1, false, 2, 1.0}, {2, true, 2, 2.0}, {-1, true, 2, 2.0}};
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.prichodMs);
        VirtualniCasTestu hodiny;
        FalesnyUart uart(hodiny.cas);
        // With -1 the reply is scripted too, but no request is sent, so it never reaches the FIFO.
        uart.PridejOdpoved("K", p.prichodMs < 0 ? 0 : p.prichodMs);
        if (p.prichodMs >= 0) {
            const uint8_t konec = '}';
            VRP_SendBytes(uart.Okno(), &konec, 1);  // a request, so that the reply gets queued
        }
        // Sending the '}' polled the line status as well; only the polls of VRP_GetByte are to be
        // counted.
        uart.cteniLsr = 0;
        uint8_t bajt = 0x55;
        bool zadnaData = false;
        VRP_GetByte(uart.Okno(), bajt, zadnaData);
        EXPECT_EQ(zadnaData, p.zadnaData);
        EXPECT_EQ(bajt, p.zadnaData ? 0 : 'K');
        EXPECT_EQ(uart.cteniLsr, p.pollu);
        EXPECT_EQ(hodiny.Ms(), p.ms);
    }
}

TEST_F(Vrp, FlushEmptiesTheFifoAndReturnsTheLastByte) {
    EXPECT_EQ(VRP_FlushRx(okno), 0);
    uart.VlozDoFifo("abc");
    EXPECT_EQ(VRP_FlushRx(okno), 'c');
    EXPECT_EQ(uart.CekajicichBajtu(), 0u);
    EXPECT_EQ(hodiny.Ms(), 0.0);
}

TEST_F(Vrp, SendingWaitsForTheTransmitterBeforeEveryByte) {
    // Three busy polls follow each written byte, so a sender that checked only once per request
    // would overrun the transmitter.
    uart.zaneprazdnenPoZapisu = 3;
    uart.PridejOdpoved("{02FE}");
    EXPECT_TRUE(VRP_Povel_2(okno));
    EXPECT_EQ(uart.prepsaniVysilace, 0);
    EXPECT_EQ(uart.pozadavky.at(0), "{02FE}");
}

TEST_F(Vrp, SilenceCostsThreeAttemptsOfFiveHundredMilliseconds) {
    uint8_t odpoved[6] = {1, 2, 3, 4, 5, 6};
    uint16_t prijato = 99;
    const uint8_t pozadavek[] = {'{', '0', '2', 'F', 'E', '}'};
    EXPECT_FALSE(VRP_Exchange(okno, VRP_TIMEOUT_MS, pozadavek, 6, 6, odpoved, prijato));
    EXPECT_EQ(prijato, 0);
    EXPECT_EQ(S(odpoved, 6), std::string(6, '\0'));  // zeroed before each attempt
    ASSERT_EQ(uart.pozadavky.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        // One attempt's 500 ms time-out plus the few milliseconds spent waiting for a quiet line
        // before the next request.
        const double mezera = (uart.konecPozadavkuNs[i] - uart.konecPozadavkuNs[i - 1]) / 1e6;
        EXPECT_GT(mezera, 500.0);
        EXPECT_LT(mezera, 506.0);
    }
    EXPECT_GT(hodiny.Ms(), 1500.0);
    EXPECT_LT(hodiny.Ms(), 1520.0);
}

TEST_F(Vrp, ShortReplyIsRetriedAndTheRetrySucceeds) {
    const std::string text(96, 'Q');
    const std::string cela = OdpovedIdentifikace(text);
    // 197 of 198 characters: only the closing '}' is missing, so the first attempt has to run into
    // its time-out.
    uart.PridejOdpoved(cela.substr(0, 197));
    uart.PridejOdpoved(cela, 20, 50);
    std::string vysledek;
    ASSERT_TRUE(VRP_Povel_0(okno, vysledek));
    EXPECT_EQ(vysledek, text);
    EXPECT_EQ(uart.pozadavky.size(), 2u);
    EXPECT_GT(hodiny.Ms(), 500.0);
}

TEST_F(Vrp, ExtraCharactersAreDiscardedByTheNextFlush) {
    const std::string prvni(96, '1');
    const std::string druhy(96, '2');
    uart.PridejOdpoved(OdpovedIdentifikace(prvni) + "E5}");
    std::string text;
    ASSERT_TRUE(VRP_Povel_0(okno, text));
    EXPECT_EQ(text, prvni);
    EXPECT_EQ(uart.CekajicichBajtu(), 3u);  // the surplus stays in the FIFO

    // The three surplus characters are flushed before the request goes out, and this reply is
    // queued only once the request is complete. Without the flush, decoding would start at "E5}".
    uart.PridejOdpoved(OdpovedIdentifikace(druhy));
    ASSERT_TRUE(VRP_Povel_0(okno, text));
    EXPECT_EQ(text, druhy);
    EXPECT_EQ(uart.pozadavky.size(), 2u);
    EXPECT_EQ(uart.CekajicichBajtu(), 0u);
}

// Start the tick counter 256 ms before it wraps.
TEST(VrpReceive, TimeOutIsRightAcrossTheTickWrap) {
    struct Pripad {
        int prichodMs;  // -1: nothing comes
        uint16_t prijato;
        double odMs, doMs;
    };
    // The counter wraps after 256 ms, so both cases cross it. At 300 ms it reads 44, and only the
    // unsigned difference 44 - 0xFFFFFF00 gives the elapsed 300 again.
    const Pripad pripady[] = {{300, 6, 300.0, 303.0}, {-1, 0, 500.0, 503.0}};
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.prichodMs);
        VirtualniCasTestu hodiny(0xFFFFFF00u);
        FalesnyUart uart(hodiny.cas);
        if (p.prichodMs >= 0) {
            uart.PridejOdpoved("{02FE}", p.prichodMs);
            const uint8_t konec = '}';
            VRP_SendBytes(uart.Okno(), &konec, 1);
        }
        uint8_t buffer[6];
        uint16_t prijato = 99;
        VRP_ReceiveBytes(uart.Okno(), 500, 6, prijato, buffer);
        EXPECT_EQ(prijato, p.prijato);
        EXPECT_GE(hodiny.Ms(), p.odMs);
        EXPECT_LE(hodiny.Ms(), p.doMs);
    }
}

TEST_F(Vrp, ReceivingNoCharactersStoresNothing) {
    uart.VlozDoFifo("xyz");
    uint8_t strazce = 0xAB;
    uint16_t prijato = 99;
    VRP_ReceiveBytes(okno, 500, 0, prijato, &strazce);
    EXPECT_EQ(prijato, 0);
    EXPECT_EQ(strazce, 0xAB);
    EXPECT_EQ(uart.CekajicichBajtu(), 3u);
}

TEST_F(Vrp, RequestLongerThanTheSendBufferIsRefusedUntouched) {
    struct Pripad {
        uint16_t delka;
        bool odeslano;
    };
    // 1000 characters is the longest request accepted; 65535 is the largest length the parameter
    // can carry.
    const Pripad pripady[] = {{1000, true}, {1001, false}, {65535, false}};
    std::vector<uint8_t> pozadavek(65535, '0');
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.delka);
        uart.log.clear();
        uart.pozadavky.clear();
        // The fake ends a request at '}', so it is placed at exactly the tested length and taken
        // out again after the exchange; left in, it would split a longer request.
        pozadavek[p.delka - 1] = '}';
        uart.PridejOdpoved("{02FE}");
        uint8_t odpoved[6] = {7, 7, 7, 7, 7, 7};
        uint16_t prijato = 99;
        EXPECT_EQ(VRP_Exchange(okno, VRP_TIMEOUT_MS, pozadavek.data(), p.delka, 6, odpoved, prijato), p.odeslano);
        pozadavek[p.delka - 1] = '0';
        if (p.odeslano) {
            ASSERT_EQ(uart.pozadavky.size(), 1u);
            EXPECT_EQ(uart.pozadavky[0].size(), p.delka);
            EXPECT_EQ(prijato, 6);
        } else {
            // The refusal comes before the flush, so no register is touched and the reply buffer
            // is not even zeroed; only the count is reset.
            EXPECT_TRUE(uart.log.empty());
            EXPECT_EQ(prijato, 0);
            EXPECT_EQ(odpoved[0], 7);
            EXPECT_FALSE(VRP_SendBytes(okno, pozadavek.data(), p.delka));
            EXPECT_TRUE(uart.log.empty());
        }
    }
}

// A removed card, a stale base or a bus error: every register reads the same value.
// All ones reads as "data ready" for ever, all zeros as a transmitter that never
// empties. Each command must fail after its three attempts in bounded time, never
// poll without end.
class StalaHodnota {
public:
    explicit StalaHodnota(uint8_t hodnota) : hodnota_(hodnota) {}
    OknoRegistru Okno() { return OknoRegistru{this, &CtiT, &ZapisT}; }
    long cteni = 0;
    long zapisy = 0;

private:
    // The window holds plain function pointers, so the object travels as the context pointer b.
    // The offset is ignored: status and data registers read alike.
    static uint8_t OX952_CALL CtiT(void* b, uint32_t) {
        auto* u = static_cast<StalaHodnota*>(b);
        if (++u->cteni > 10'000'000) throw std::runtime_error("UART polled without end");
        return u->hodnota_;
    }
    static void OX952_CALL ZapisT(void* b, uint32_t, uint8_t) { ++static_cast<StalaHodnota*>(b)->zapisy; }
    uint8_t hodnota_;
};

TEST(VrpDeadUart, EveryCommandFailsInBoundedTime) {
    for (const uint8_t hodnota : {uint8_t{0xFF}, uint8_t{0x00}}) {
        SCOPED_TRACE(static_cast<int>(hodnota));
        VirtualniCasTestu hodiny;
        StalaHodnota uart(hodnota);
        const OknoRegistru okno = uart.Okno();
        VRP_Init(okno);
        std::string text = "beze zmeny";
        EXPECT_FALSE(VRP_Povel_0(okno, text));
        EXPECT_EQ(text, "beze zmeny");
        EXPECT_FALSE(VRP_Povel_2(okno));
        std::array<uint8_t, VRP_VELIKOST_BLOKU> blok{};
        EXPECT_FALSE(VRP_Povel_A(okno, 256, blok));
        bool prijato = true;
        EXPECT_FALSE(VRP_Povel_B(okno, 512, blok, prijato));
        EXPECT_FALSE(prijato);
        // Four commands of three attempts: each attempt gives the transmitter at most
        // its bound and the quiet line before a retry at most a couple of ms.
        EXPECT_LT(hodiny.Ms(), 4 * 3 * (VRP_MAX_CEKANI_VYSILACE_MS + 10.0));
        // Only with all zeros does the transmitter never report ready, so each of the twelve
        // attempts uses up its full bound. With 0xFF it looks ready at once, and no lower limit
        // applies.
        if (hodnota == 0x00) {
            EXPECT_GT(hodiny.Ms(), 4 * 3 * VRP_MAX_CEKANI_VYSILACE_MS);
        }
    }
}

// The first reply starts late enough that it is still arriving when its attempt times
// out, on a slow line (1843200 Hz / 32: 174 us a character). Its tail must not spoil the
// retry: the exchange waits for the line to go quiet first, and attempt 2 succeeds.
TEST_F(Vrp, LateFirstReplyDoesNotSpoilTheRetry) {
    const std::string text(96, 'L');
    const std::string cela = OdpovedIdentifikace(text);
    for (const uint32_t zpozdeniMs : {400u, 460u, 470u, 480u, 490u, 499u, 500u, 505u, 520u}) {
        SCOPED_TRACE(zpozdeniMs);
        // Takes over the process's time source from the fixture's clock. Its destructor resets the
        // source to none, so hodiny no longer drives the code under test after the first pass.
        VirtualniCasTestu cas;
        FalesnyUart pomala(cas.cas);
        pomala.PridejOdpoved(cela, zpozdeniMs, 174);
        pomala.PridejOdpoved(cela, 5, 174);
        // A spare reply: a needless third attempt would succeed too, and then show up in the
        // request count.
        pomala.PridejOdpoved(cela, 5, 174);
        std::string vysledek;
        ASSERT_TRUE(VRP_Povel_0(pomala.Okno(), vysledek));
        EXPECT_EQ(vysledek, text);
        // A reply that completes within the time-out is taken at once; any later one is
        // answered by attempt 2.
        const bool vcas = zpozdeniMs + 198 * 0.174 <= VRP_TIMEOUT_MS;
        EXPECT_EQ(pomala.pozadavky.size(), vcas ? 1u : 2u);
    }
}

}  // namespace
