// The simulated bridge UART and card microcontroller, driven through the UART's
// registers the way the program drives them (byte offsets, polling, 1 ms sleeps,
// 500 ms time-outs, three attempts), on one virtual clock shared by the program's
// ticks and sleeps and the simulator.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Cas.h"
#include "platform/VirtualniCas.h"
#include "sim/Hodiny.h"
#include "sim/KonfiguraceJson.h"
#include "sim/Mikropocitac.h"
#include "sim/ObrazFpga.h"
#include "sim/Simulator.h"
#include "sim/Uart16C950.h"
#include "tests/common/Prostredi.h"
#include "tests/sim/RamecMcu.h"

namespace {

// The UART's registers lie four bytes apart, so register number times four gives the offset: LCR
// is register 3 at 0x0C, LSR register 5 at 0x14. Offset 0 is the receive register when read and
// the transmit register when written.
constexpr uint32_t RHR = 0x00, LCR = 0x0C, LSR = 0x14;

// A microcontroller configured by the keys of a card's "mcu" object.
sim::MikropocitacKonfigurace Mcu(const std::string& json) {
    // Starts from the defaults and lets the parser overwrite what the JSON names, so a test states
    // only what it wants changed. The fixed path is the prefix that error messages will carry.
    sim::MikropocitacKonfigurace k;
    sim::konf::CtiMikropocitac(nlohmann::json::parse(json), "/cards/0/mcu", k);
    return k;
}
// Line status bits: a received character waits, a character was lost, and the transmitter is
// completely empty. The last differs from bit 0x20, which only says that more characters may be
// written.
constexpr uint8_t LSR_DR = 0x01, LSR_OE = 0x02, LSR_TEMT = 0x40;

// The program's 24-write initialisation, offset <- value, steps numbered from 1.
constexpr std::array<std::pair<uint32_t, uint8_t>, 24> INIT = {{
    {0x08, 0x06}, {0x0C, 0x80}, {0x00, 0x02}, {0x04, 0x00}, {0x08, 0x21}, {0x0C, 0x03},
    {0x04, 0x00}, {0x10, 0x02}, {0x0C, 0x03}, {0x1C, 0x00}, {0x0C, 0x83}, {0x14, 0x20},
    {0x0C, 0x03}, {0x1C, 0x06}, {0x0C, 0x83}, {0x14, 0x3C}, {0x0C, 0x03}, {0x1C, 0x07},
    {0x0C, 0x83}, {0x14, 0x78}, {0x0C, 0x03}, {0x0C, 0xBF}, {0x08, 0x50}, {0x0C, 0x03},
}};

using simtest::Ramec;

// Reads `bajtu` pairs of hex digits starting at character `od`. The text must be long enough,
// since substr or stoi throws past the end; callers check the reply length first where a short
// reply is possible.
std::vector<uint8_t> Dekoduj(const std::string& s, size_t od, size_t bajtu) {
    std::vector<uint8_t> v;
    for (size_t i = 0; i < bajtu; ++i) v.push_back(static_cast<uint8_t>(std::stoi(s.substr(od + 2 * i, 2), nullptr, 16)));
    return v;
}

// The block number goes low byte first. Block 256 gives the bytes 0A 00 01, whose sum is 0B, so
// the checksum is F5 and the frame {0A0001F5}.
std::string PozadavekCteni(uint16_t blok) { return Ramec({0x0A, uint8_t(blok), uint8_t(blok >> 8)}); }

// Has the same head as a read request but command 0x0B, followed by the block's data. Nothing here
// checks the size; the callers pass the 256 bytes of a block.
std::string PozadavekZapisu(uint16_t blok, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> z = {0x0B, uint8_t(blok), uint8_t(blok >> 8)};
    z.insert(z.end(), data.begin(), data.end());
    return Ramec(z);
}

const std::string IDENTIFIKACE = "{0000}";
// The checksum makes the frame's bytes sum to zero modulo 256: 02 + FE = 0x100. For the identify
// command 00 it is 00 as well.
const std::string REBOOT = "{02FE}";

// The program's side of the link, as a polling program on the card's BAR05 window:
// every register access goes through the bus (and costs bus time), waits are the
// program's GetTickCount and Sleep.
struct Program {
    // Only a reference, so the UART has to outlive this object. The fixture makes a new Program
    // whenever it replaces the UART.
    sim::Uart16C950& uart;
    uint32_t spankMs = 1;  // what Sleep(1) lasts (a coarse system timer makes it ~16 ms)

    // The bus time is charged before the register is read. Polling loops depend on it: the clock
    // is virtual, and without this charge a loop that only reads LSR would wait forever for a
    // character that needs time to arrive.
    uint8_t Cti(uint32_t offset) {
        sim::AktualniHodiny().PristupNaSbernici();
        return uart.Cti(offset);
    }
    // The clock advances before the write takes effect, so the time read right after this call is
    // the moment of the write. The character time test measures from there.
    void Zapis(uint32_t offset, uint8_t hodnota) {
        sim::AktualniHodiny().PristupNaSbernici();
        uart.Zapis(offset, hodnota);
    }
    // The initialisation with some steps left out or written with another value.
    void Init(const std::set<int>& vynechane = {}, const std::map<int, uint8_t>& jinak = {}) {
        for (size_t i = 0; i < INIT.size(); ++i) {
            const int krok = int(i) + 1;
            // A step that is both left out and changed is left out.
            if (vynechane.contains(krok)) continue;
            Zapis(INIT[i].first, jinak.contains(krok) ? jinak.at(krok) : INIT[i].second);
        }
    }
    // Drops only what has already arrived. Characters the microcontroller has yet to send turn up
    // later, so a late reply can still get past a flush.
    void FlushRx() {
        while (Cti(LSR) & LSR_DR) Cti(RHR);
    }
    // Looks twice and sleeps after each miss, so a failed call lasts two sleeps. A character that
    // arrives during the second sleep is found by the next call, not by this one. On failure `b`
    // is left unset and must not be used.
    bool GetByte(uint8_t& b) {
        for (int i = 0; i < 2; ++i) {
            if (Cti(LSR) & LSR_DR) {
                b = Cti(RHR);
                return true;
            }
            platform::Sleep(spankMs);
        }
        return false;
    }
    // Either of the bits 0x20 and 0x40 is enough to go on. The check is repeated before each
    // character because a single write may fill the transmitter, above all when the FIFOs are off.
    void Posli(const std::string& s) {
        while ((Cti(LSR) & 0x60) == 0) {
        }
        for (char c : s) {
            while ((Cti(LSR) & 0x60) == 0) {
            }
            Zapis(0x00, static_cast<uint8_t>(c));
        }
    }
    // Collects characters until exactly the expected number is there or the time is up, and
    // returns what it has in both cases; callers tell the two apart by the length. Surplus
    // characters stay in the UART. An expected length of 0 would return after the first miss
    // without waiting for the time-out.
    std::string Prijmi(uint32_t casovyLimitMs, size_t ocekavano) {
        std::string r;
        const uint32_t start = platform::GetTickCount();
        for (;;) {
            uint8_t b;
            if (GetByte(b)) r += static_cast<char>(b);
            // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF80 to
            // 0x00000080 it gives 0x100, that is 256 ms. Comparing against start plus limit would
            // break there. The time is looked at only between calls of GetByte, so the limit can
            // be overrun by its sleeps.
            if (r.size() == ocekavano || platform::GetTickCount() - start > casovyLimitMs) return r;
        }
    }
    // One exchange with up to `pokusu` attempts; the reply of the last attempt.
    std::string Vymena(const std::string& pozadavek, size_t ocekavano, int pokusu = 3, uint32_t limitMs = 500) {
        std::string r;
        for (int i = 0; i < pokusu; ++i) {
            // Clears leftovers of the previous attempt; otherwise the surplus of a long reply
            // would be counted as the start of the next one.
            FlushRx();
            Posli(pozadavek);
            r = Prijmi(limitMs, ocekavano);
            // Only the length decides whether an attempt succeeded; checksum and content are left
            // to the tests. A shorter reply is replaced by that of the next attempt, not joined to
            // it.
            if (r.size() == ocekavano) break;
            platform::Sleep(1);
        }
        return r;
    }
};

// Gives each test a fresh virtual clock and a place for one card. Member order is part of the
// design: the bus clock refers to the time source, and the UART to the microcontroller, so each
// stands after what it uses and is destroyed before it.
class Linka : public ::testing::Test {
protected:
    // The tick counter starts just before its wrap, so every time-out spans it.
    platform::VirtualniCas cas{0xFFFFFF00u};
    // The second argument is the cost of one register access in nanoseconds, here 1 µs.
    sim::VirtualniHodiny hodiny{cas, 1000};
    std::unique_ptr<sim::Mikropocitac> mcu;
    std::unique_ptr<sim::Uart16C950> uart;
    std::unique_ptr<Program> program;

    // Both hooks are needed: one feeds the program's ticks and sleeps, the other the simulator.
    // With only one installed the two sides would run on different clocks.
    void SetUp() override {
        platform::NastavZdrojCasu(&cas);
        sim::NastavHodiny(&hodiny);
    }
    // The hooks are process-wide and point at members of this object, so they have to be cleared
    // before it is destroyed.
    void TearDown() override {
        sim::NastavHodiny(nullptr);
        platform::NastavZdrojCasu(nullptr);
    }
    // Builds a complete new card and may be called repeatedly within a test. With the same `stav`
    // file this acts as a restart of the simulator: what was not written to the file is gone. The
    // link starts uninitialised, so Init has to follow before an exchange.
    void Karta(const sim::MikropocitacKonfigurace& k = {}, const std::filesystem::path& stav = {},
               const sim::UartKonfigurace& u = {}) {
        mcu = std::make_unique<sim::Mikropocitac>(k, stav);
        // The UART keeps a plain pointer to the microcontroller, so the two are always replaced
        // together.
        uart = std::make_unique<sim::Uart16C950>(u, mcu.get());
        program = std::make_unique<Program>(Program{*uart});
    }
    double Ms() const { return double(cas.Ns()) / 1e6; }
};

TEST_F(Linka, InitThenIdentifyDeliversTheIdentityText) {
    sim::MikropocitacKonfigurace k;
    k.typoveOznaceni = "LXR-5260T";
    k.vyrobniCislo = "SN 4711";
    k.firmwareMcu = "MCU 3.1";
    k.cardId = '7';
    // The selector decides where the text carries the card ID, so both settings are tried, each on
    // a new card.
    for (char selektor : {'C', 'X'}) {
        k.selektor = selektor;
        Karta(k);
        program->Init();
        // 198 characters are the opening brace, 2 digits of echo, 96 text bytes as 192 digits, 2
        // digits of checksum and the closing brace. A single attempt is allowed, so a retry cannot
        // hide a bad first reply.
        const std::string r = program->Vymena(IDENTIFIKACE, 198, 1);
        ASSERT_EQ(r.size(), 198u) << "selector " << selektor;
        EXPECT_EQ(r.substr(0, 3), "{00");
        EXPECT_EQ(r.back(), '}');
        const auto b = Dekoduj(r, 1, 98);  // echo, 96 text bytes, checksum
        // The checksum is included in the sum, and a correct reply then adds up to 0 modulo 256.
        // The 8-bit type does the reduction.
        uint8_t soucet = 0;
        for (uint8_t x : b) soucet = static_cast<uint8_t>(soucet + x);
        EXPECT_EQ(soucet, 0) << "reply checksum";
        // Byte 0 is the echo and byte 97 the checksum; the text lies between them.
        const std::string text(b.begin() + 1, b.begin() + 97);
        EXPECT_EQ(text.substr(0, 16), "LXR-5260T       ");
        EXPECT_EQ(text.substr(16, 16), "SN 4711         ");
        EXPECT_EQ(text.substr(32, 16), "MCU 3.1         ");
        EXPECT_EQ(text.substr(48, 16), "FPGA 1.07       ");
        // Position 77 tells whether the FPGA runs; the reboot test sees it change to '0'.
        EXPECT_EQ(text[77], '1');
        EXPECT_EQ(text[80], selektor);
        // With selector 'C' the card ID stands at position 88, with 'X' at 90. The position not in
        // use must hold a space, so a reader looking at the wrong one finds no ID.
        EXPECT_EQ(text[selektor == 'C' ? 88 : 90], '7');
        EXPECT_EQ(text[selektor == 'C' ? 90 : 88], ' ');
        EXPECT_EQ(uart->Statistiky().prepsanePrijmy, 0u);
        EXPECT_EQ(uart->Statistiky().neznamePristupy, 0u);
    }
}

// A 522-character block read is four times the receive FIFO; only the complete
// initialisation carries it through a program that sleeps while it waits.
TEST_F(Linka, SkippedInitStepsLoseBlockReadCharacters) {
    struct Pripad {
        const char* popis;
        std::set<int> vynechane;
        std::map<int, uint8_t> jinak;
        uint32_t spankMs;
        // Whether the block is expected to arrive complete and unchanged. One case leaves out a
        // step and still expects true: there RTS falls back to the FIFO's own trigger level.
        bool neporuseno;
        std::vector<std::pair<uint32_t, uint8_t>> navic = {};  // writes after the init
    };
    const Pripad pripady[] = {
        {"complete init, 1 ms sleeps", {}, {}, 1, true},
        {"complete init, 16 ms sleeps", {}, {}, 16, true},
        {"no FIFOs at all (step 5): 1-byte holding register", {5}, {}, 1, false},
        {"FIFOs without the deep bit (step 5 = 0x01): 16 bytes", {}, {{5, 0x01}}, 1, false},
        {"deep bit written after the init, LCR bit 7 clear", {}, {{5, 0x01}}, 1, false, {{0x08, 0x21}}},
        {"no automatic RTS (step 23)", {23}, {}, 16, false},
        {"no 950 trigger levels (step 12): RTS at the FCR trigger level", {12}, {}, 1, true},
        {"no FCH (steps 18-20): high mark 0 keeps RTS released", {18, 19, 20}, {}, 1, false},
        {"no divisor (steps 3-4): wrong line rate", {3, 4}, {}, 1, false},
        {"divisor 4: half the microcontroller's rate", {}, {{3, 0x04}}, 1, false},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.popis);
        Karta();
        // Must come after the card is built, because that makes a new Program with the 1 ms
        // default.
        program->spankMs = p.spankMs;
        program->Init(p.vynechane, p.jinak);
        for (const auto& [offset, hodnota] : p.navic) program->Zapis(offset, hodnota);
        // One attempt only: a retry might succeed by luck and cover up lost characters. The 522
        // characters are two braces, 6 digits of echo, 512 of data and 2 of checksum.
        const std::string r = program->Vymena(PozadavekCteni(256), 522, 1);
        const auto blok = mcu->Blok(256);
        // The length is tested first because decoding a shorter reply would throw. Data begins at
        // character 7, after the brace and the three echoed bytes.
        const bool neporuseno = r.size() == 522 && Dekoduj(r, 7, 256) == std::vector<uint8_t>(blok.begin(), blok.end());
        EXPECT_EQ(neporuseno, p.neporuseno) << "received " << r.size();
        if (p.neporuseno) {
            // Receiving the right text is not enough; the UART must not have lost a character on
            // the way either.
            EXPECT_EQ(uart->Statistiky().prepsanePrijmy, 0u);
        }
    }
}

TEST_F(Linka, OverrunIsFlaggedUntilLsrIsRead) {
    Karta();
    // Without step 5 the FIFOs stay off, so each new character overwrites one that was not read.
    program->Init({5});  // 1-byte holding register
    program->Posli(IDENTIFIKACE);
    cas.Posun(20'000'000);  // the whole reply arrives unread
    EXPECT_GT(uart->Statistiky().prepsanePrijmy, 100u);
    // A single read has to show both bits, since that read also clears the overrun flag, as the
    // next line checks.
    EXPECT_EQ(program->Cti(LSR) & (LSR_OE | LSR_DR), LSR_OE | LSR_DR);
    EXPECT_EQ(program->Cti(LSR) & LSR_OE, 0);
    EXPECT_EQ(program->Cti(RHR), '}') << "the holding register keeps the newest character";
}

TEST_F(Linka, AutomaticRtsReleasesAtFchAndAssertsAtFcl) {
    Karta();
    program->Init();
    program->Posli(PozadavekCteni(600));
    cas.Posun(50'000'000);  // far longer than the reply would need
    // RTS has been released: the microcontroller is held back in the middle of its reply, however
    // long the program waits.
    EXPECT_FALSE(uart->RtsAktivni());
    int precteno = 0;
    // Reads until RTS comes back. The data check is there so that the loop also ends if RTS never
    // returns; the count below then differs.
    while ((program->Cti(LSR) & LSR_DR) && !uart->RtsAktivni()) {
        program->Cti(RHR);
        ++precteno;
    }
    // The microcontroller stopped at FCH = 120 waiting characters and may go on once
    // the program has drained them to FCL = 60.
    EXPECT_EQ(precteno, 60);
    EXPECT_EQ(uart->Statistiky().prepsanePrijmy, 0u);
    // The rest of the reply follows without a new request, so holding the microcontroller back
    // delays characters but loses none.
    const std::string zbytek = program->Prijmi(500, 522 - 60);
    EXPECT_EQ(zbytek.size(), 522u - 60);
    EXPECT_EQ(zbytek.back(), '}');
}

TEST_F(Linka, DivisorSetsTheCharacterTime) {
    const uint64_t hodinyHz = 1'843'200;
    // The fixture's 1 µs per access would be far coarser than the 25 ns tolerance used below.
    sim::VirtualniHodiny presne(cas, 10);  // 10 ns per access: fine time resolution
    sim::NastavHodiny(&presne);
    // 384 is 0x180 and so needs both divisor bytes, 0x80 and 0x01; the other values would pass
    // even if the high byte were ignored.
    for (uint16_t delitel : {1, 2, 12, 384}) {
        SCOPED_TRACE(delitel);
        sim::UartKonfigurace u;
        u.hodinyHz = hodinyHz;
        Karta({}, {}, u);
        program->Init();
        // Bit 7 of LCR turns offsets 0 and 4 into the two divisor bytes. It has to be cleared
        // again before the character is written, or 'x' would land in the divisor. The low bits
        // keep the 8-bit format.
        program->Zapis(LCR, 0x83);
        program->Zapis(0x00, uint8_t(delitel));
        program->Zapis(0x04, uint8_t(delitel >> 8));
        program->Zapis(LCR, 0x03);
        program->Zapis(0x00, 'x');
        const uint64_t start = cas.Ns();
        // Waits for the transmitter to be completely empty. Bit 0x20 would come too early, as it
        // only means that the next character may be written.
        while ((program->Cti(LSR) & LSR_TEMT) == 0) {
        }
        // A character has 10 bits, a start bit, 8 data bits and a stop bit, of 16 clocks times the
        // divisor each. Divisor 1 gives about 86,806 ns and divisor 12 about 1,041,667 ns.
        const double ocekavano = 10.0 * 16 * delitel * 1e9 / double(hodinyHz);
        // The end is noticed only at the next poll, 10 ns apart, so the measured time may be
        // slightly long. The UART's own figure below has no such step and is held to 1 ns.
        EXPECT_NEAR(double(cas.Ns() - start), ocekavano, 25.0);
        EXPECT_NEAR(double(uart->DelkaZnakuNs()), ocekavano, 1.0);
    }
}

TEST_F(Linka, InitTwiceEqualsOnceAndClearsBothFifos) {
    Karta();
    program->Init();
    program->Posli(REBOOT);
    cas.Posun(100'000'000);  // the whole 6-character reply waits in the FIFO
    // Makes sure there is something to clear; with an empty receive FIFO the checks after Init
    // would prove nothing.
    ASSERT_TRUE(program->Cti(LSR) & LSR_DR);
    // Writes without polling, faster than the line can send, so characters pile up in the transmit
    // FIFO and bit 0x20 goes off.
    for (int i = 0; i < 50; ++i) program->Zapis(0x00, '~');  // the transmit FIFO fills
    ASSERT_FALSE(program->Cti(LSR) & 0x20);
    program->Init();
    program->Init();
    // Read once and kept, so both checks look at the same moment.
    const uint8_t lsr = program->Cti(LSR);
    EXPECT_FALSE(lsr & LSR_DR);
    EXPECT_TRUE(lsr & 0x20) << "transmit FIFO emptied";
    // Empty FIFOs alone could also come from a dead link; a full exchange shows that the repeated
    // initialisation left it working.
    EXPECT_EQ(program->Vymena(IDENTIFIKACE, 198, 1).size(), 198u);
}

TEST_F(Linka, MicrocontrollerAnswersOnlyWellFormedFrames) {
    struct Pripad {
        const char* popis;
        std::string pozadavek;
        size_t odpoved;  // characters that arrive; 0 = silence
    };
    // Most malformed rows carry a correct checksum, so they must be refused for the defect they
    // name: 0A + F6 and 05 + FB both give 0x100. In "{0A0X02F5}" a bad pair read as 0xFF would sum
    // to 0x200, which is also 0 modulo 256, so bad digits have to be noticed on their own.
    const Pripad pripady[] = {
        {"identify", IDENTIFIKACE, 198},
        {"reboot", REBOOT, 6},
        {"read block 256", "{0A0001F5}", 522},
        {"lower-case hex", "{0a0001f5}", 522},
        {"bad checksum", "{0001}", 0},
        {"bad hex pair", "{0X00}", 0},
        {"bad hex pair that would sum right as 0xFF", "{0A0X02F5}", 0},
        {"odd number of digits", "{000}", 0},
        {"read without block high byte", "{0A00F6}", 0},
        {"identify with an argument", "{0000FF01}", 0},
        {"unknown command", "{05FB}", 0},
        {"block outside the memory", PozadavekCteni(300), 0},
        {"garbage then a frame", "xx}{0000}", 198},
    };
    // One card serves all the rows, so a refused frame must not disturb the next one, and the
    // count of refused frames adds up to the end.
    Karta();
    program->Init();
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.popis);
        // For a silent row one character is awaited, not none: with 0 the receive loop would stop
        // after its first look, and a reply arriving later would go unnoticed. This way the full
        // 500 ms pass.
        EXPECT_EQ(program->Vymena(p.pozadavek, p.odpoved == 0 ? 1 : p.odpoved, 1).size(), p.odpoved);
    }
    // This total is not the number of silent rows, of which there are eight, so not every silent
    // row adds to it. A new row may need a new total.
    EXPECT_EQ(mcu->OdmitnuteRamce(), 7u);
}

TEST_F(Linka, BlockWriteIsStoredPersistedAndReadBack) {
    // The process number keeps test programs that run at the same time out of each other's
    // directory. Leftovers under the same name are removed before use.
    const auto adresar = std::filesystem::temp_directory_path() / ("trivalo_linka_" + std::to_string(testy::CisloProcesu()));
    std::filesystem::remove_all(adresar);
    std::filesystem::create_directories(adresar);
    const auto soubor = adresar / "karta0.mcu";
    sim::MikropocitacKonfigurace k;
    k.latenceZapisuUs = 100;
    // Together with the 100 µs of write latency this gives the 5.1 ms that the reply has to wait
    // for below.
    k.programovaniBlokuUs = 5'000;
    Karta(k, soubor);
    program->Init();
    std::vector<uint8_t> data(256);
    // Since 7 is odd, the 256 bytes are all different, so a shifted, repeated or swapped byte
    // shows in the comparison.
    for (size_t i = 0; i < 256; ++i) data[i] = uint8_t(i * 7 + 3);
    // Takes the single block 256 and the last block of the FPGA image, 2047.
    for (uint16_t blok : {uint16_t{256}, uint16_t{2047}}) {
        SCOPED_TRACE(blok);
        program->FlushRx();
        program->Posli(PozadavekZapisu(blok, data));
        // Taken after sending, so the measured wait does not include the time spent writing the
        // long request.
        const double odeslano = Ms();
        const std::string r = program->Prijmi(500, 12);
        ASSERT_EQ(r.size(), 12u);
        EXPECT_GE(Ms() - odeslano, 5.1) << "the reply waits for the block to be programmed";
        // Compares the echoed command, the block number and the status 00, and leaves the reply's
        // checksum out.
        EXPECT_EQ(r.substr(1, 8), Ramec({0x0B, uint8_t(blok), uint8_t(blok >> 8), 0}).substr(1, 8));
        const std::string c = program->Vymena(PozadavekCteni(blok), 522, 1);
        ASSERT_EQ(c.size(), 522u);
        EXPECT_EQ(Dekoduj(c, 7, 256), data);
    }
    // Block 257 lies between the two parts of the memory. A write there gets a reply with status
    // 02, whereas a read outside the memory gets no answer at all.
    const std::string mimo = program->Vymena(PozadavekZapisu(257, data), 12, 1);
    EXPECT_EQ(mimo.substr(7, 2), "02") << "a block outside the memory is refused";

    // The memory survives a restart of the simulator; no temporary file is left.
    Karta({}, soubor);
    const auto blok = mcu->Blok(2047);
    EXPECT_EQ(std::vector<uint8_t>(blok.begin(), blok.end()), data);
    EXPECT_FALSE(std::filesystem::exists(soubor.string() + ".tmp"));
    // A file that is not a card memory is refused, not taken for a fresh card.
    std::filesystem::resize_file(soubor, 1000);
    // 1000 bytes is not the size of a card memory. Refusing the file by an exception keeps a
    // damaged memory from being replaced by a fresh one.
    EXPECT_THROW(sim::Mikropocitac({}, soubor), std::runtime_error);
    std::filesystem::remove_all(adresar);
}

// The memory file goes into a state directory that does not exist yet, as the EEPROM's
// does: the directory is made, the block taken, nothing temporary left behind.
TEST_F(Linka, BlockWriteCreatesTheStateDirectory) {
    const auto adresar = std::filesystem::temp_directory_path() / ("trivalo_novy_" + std::to_string(testy::CisloProcesu()));
    std::filesystem::remove_all(adresar);
    // Two levels are missing, so creating only the last directory would not be enough.
    const auto soubor = adresar / "a" / "b" / "karta.mcu";
    Karta({}, soubor);
    program->Init();
    const std::vector<uint8_t> data(256, 0x3C);
    const std::string w = program->Vymena(PozadavekZapisu(256, data), 12, 1);
    ASSERT_EQ(w.size(), 12u);
    EXPECT_EQ(w.substr(7, 2), "00");
    ASSERT_TRUE(std::filesystem::exists(soubor));
    // A write of one block still stores the whole memory: the 256 bytes of block 256 and the full
    // FPGA image.
    EXPECT_EQ(std::filesystem::file_size(soubor), 256u + sim::VELIKOST_OBRAZU_FPGA);
    EXPECT_FALSE(std::filesystem::exists(soubor.string() + ".tmp"));
    // A new card on the same file shows that the data came back from disk and not from the old
    // object.
    Karta({}, soubor);
    const auto blok = mcu->Blok(256);
    EXPECT_EQ(std::vector<uint8_t>(blok.begin(), blok.end()), data);
    std::filesystem::remove_all(adresar);
}

// A fresh card holds no FPGA image until a command touches it, and then holds the image
// it would have held from the start: same boot, same blocks.
TEST_F(Linka, FreshImageIsHeldOnlyOnceTouched) {
    for (const bool platny : {true, false}) {
        SCOPED_TRACE(platny);
        sim::MikropocitacKonfigurace k;
        k.firmwareFpga = "FPGA 3.21";
        k.obrazPlatny = platny;
        Karta(k);
        // The image is large, so it is held only when a command needs it. The checks that follow
        // make sure the delay cannot be seen from outside: state, version and blocks are as if it
        // had been there from the start.
        EXPECT_FALSE(mcu->ObrazPridelen());
        EXPECT_EQ(mcu->FpgaBezi(), platny);
        EXPECT_EQ(mcu->FirmwareFpga(), platny ? "FPGA 3.21       " : std::string(16, ' '));
        const auto pred = mcu->Blok(512);  // inspection builds a copy, holds nothing
        EXPECT_FALSE(mcu->ObrazPridelen());

        // The expected memory is put together by hand: 0xFF throughout, as in erased flash, with a
        // built image at the start if the card is to have a valid one.
        std::vector<uint8_t> ocekavany(sim::VELIKOST_OBRAZU_FPGA, 0xFF);
        if (platny) {
            const auto o = sim::SestavObrazFpga("FPGA 3.21", 64 * 1024);
            std::copy(o.begin(), o.end(), ocekavany.begin());
        }
        // Block 512 is the first block of the image, so it matches bytes 0-255; block 513, read
        // over the link below, matches bytes 256-511.
        EXPECT_EQ(std::vector<uint8_t>(pred.begin(), pred.end()),
                  std::vector<uint8_t>(ocekavany.begin(), ocekavany.begin() + 256));
        program->Init();
        const std::string c = program->Vymena(PozadavekCteni(513), 522, 1);
        ASSERT_EQ(c.size(), 522u);
        // The read command, unlike the inspection above, made the card hold its image.
        EXPECT_TRUE(mcu->ObrazPridelen());
        EXPECT_EQ(Dekoduj(c, 7, 256), std::vector<uint8_t>(ocekavany.begin() + 256, ocekavany.begin() + 512));
        EXPECT_EQ(sim::BootujFpga(ocekavany).nabehlo, platny);
        // The first boot was answered without an image in memory; this one really goes through the
        // held image and has to give the same state and version.
        ASSERT_EQ(program->Vymena(REBOOT, 6, 1).size(), 6u);  // reboot from the held image
        EXPECT_EQ(mcu->FpgaBezi(), platny);
        EXPECT_EQ(mcu->FirmwareFpga(), platny ? "FPGA 3.21       " : std::string(16, ' '));
    }
}

TEST_F(Linka, RebootLoadsTheFpgaFromTheStoredImage) {
    Karta();
    program->Init();
    // Asks over the link each time, because what the tests need is the state the card reports now.
    // Decoding starts at character 3, behind the brace and the echo.
    auto identita = [&] {
        const std::string r = program->Vymena(IDENTIFIKACE, 198, 1);
        const auto b = Dekoduj(r, 3, 96);
        return std::string(b.begin(), b.end());
    };
    // Takes a copy, since it pads the image. A failed ASSERT leaves only this lambda and not the
    // test, which goes on with its own checks.
    auto zapisObraz = [&](std::vector<uint8_t> obraz) {
        // Rounds up to whole blocks: 700 bytes become (700 + 255) / 256 * 256 = 768.
        obraz.resize((obraz.size() + 255) / 256 * 256, 0x00);  // as the program pads a file
        for (size_t i = 0; i * 256 < obraz.size(); ++i) {
            std::vector<uint8_t> blok(obraz.begin() + i * 256, obraz.begin() + (i + 1) * 256);
            // The image starts at block 512, so byte i * 256 belongs to block 512 + i. Status 00
            // is required for each block, because a refused one would leave a mix of old and new
            // image.
            ASSERT_EQ(program->Vymena(PozadavekZapisu(uint16_t(512 + i), blok), 12, 1).substr(7, 2), "00");
        }
    };
    ASSERT_EQ(identita().substr(48, 16), "FPGA 1.07       ");

    // Overwriting one block is enough: without the start of the image the card finds nothing to
    // boot, whatever follows.
    zapisObraz(std::vector<uint8_t>(256, 0xFF));  // erase the start of the image
    EXPECT_EQ(identita()[77], '1') << "the running FPGA keeps running until rebooted";
    ASSERT_EQ(program->Vymena(REBOOT, 6, 1), "{02FE}");
    EXPECT_EQ(identita()[77], '0');
    EXPECT_FALSE(mcu->FpgaBezi());

    auto novy = sim::SestavObrazFpga("FPGA 2.00", 700);
    // Writes only the blocks the new image covers; what the old one left behind them must not
    // matter.
    zapisObraz(novy);
    program->Vymena(REBOOT, 6, 1);
    std::string t = identita();
    EXPECT_EQ(t[77], '1');
    EXPECT_EQ(t.substr(48, 16), "FPGA 2.00       ");

    // The rest of the image is intact and so is its length, so only the CRC can catch this bit.
    // The running FPGA is replaced by a failed boot, not kept.
    novy[600] ^= 0x01;  // one flipped bit in the configuration data
    zapisObraz(novy);
    program->Vymena(REBOOT, 6, 1);
    EXPECT_EQ(identita()[77], '0');
}

TEST(ObrazFpga, OnlyAnImageWithSyncLengthAndCrcBoots) {
    auto platny = sim::SestavObrazFpga("V1", 1000);
    // Filled up to the full memory size, as an image lies on a card: what follows the image must
    // not affect the boot.
    platny.resize(sim::VELIKOST_OBRAZU_FPGA, 0xFF);
    EXPECT_TRUE(sim::BootujFpga(platny).nabehlo);
    EXPECT_EQ(sim::BootujFpga(platny).verze, "V1              ");
    // Memory of one repeated value, erased or zeroed, must not count as an image, even where a
    // zero length and zero CRC might seem to agree.
    EXPECT_FALSE(sim::BootujFpga(std::vector<uint8_t>(sim::VELIKOST_OBRAZU_FPGA, 0xFF)).nabehlo);
    EXPECT_FALSE(sim::BootujFpga(std::vector<uint8_t>(sim::VELIKOST_OBRAZU_FPGA, 0x00)).nabehlo);
    const auto cely = sim::SestavObrazFpga("V1", 1000);
    // Leaves out just the last byte, the smallest possible cut, so an off-by-one in the length
    // check would show.
    const std::span<const uint8_t> useknuty(cely.data(), cely.size() - 1);
    EXPECT_FALSE(sim::BootujFpga(useknuty).nabehlo) << "the length points past the end";
}

TEST_F(Linka, ConfiguredFaultsShapeTheReplies) {
    struct Pripad {
        const char* porucha;      // JSON of mcu.fault
        std::string pozadavek;
        size_t ocekavano;         // the command's reply length
        int pokusu;
        // Only the last attempt counts. With "silent" limited to the first 2 replies, the third
        // attempt gets all 198 characters; with a 600 ms delay each attempt runs into its 500 ms
        // limit and the last one is empty.
        size_t prijato;           // characters the last attempt received
        // Counted from the opening brace at 0. In a write reply the status digits stand at 7 and
        // 8, so status 1 shows as '1' at position 8.
        int pozice;               // reply position to check, -1 none
        char znak;
    };
    std::vector<uint8_t> data(256, 0x5A);
    // A reply with 5 surplus characters still counts as 198, because the receive loop stops at the
    // expected length. Two rows filter by command: 10 is the block read, so the identify request
    // beside it is answered normally.
    const Pripad pripady[] = {
        {R"({"kind":"silent"})", IDENTIFIKACE, 198, 3, 0, -1, 0},
        {R"({"kind":"short","count":1})", IDENTIFIKACE, 198, 1, 197, -1, 0},
        {R"({"kind":"long","count":5})", IDENTIFIKACE, 198, 1, 198, 197, '}'},
        {R"({"kind":"notHex","position":10,"character":"g"})", IDENTIFIKACE, 198, 1, 198, 10, 'g'},
        {R"({"kind":"writeStatus","status":1})", PozadavekZapisu(600, data), 12, 1, 12, 8, '1'},
        {R"({"kind":"slow","delayMs":600})", IDENTIFIKACE, 198, 3, 0, -1, 0},
        {R"({"kind":"silent","first":2})", IDENTIFIKACE, 198, 3, 198, -1, 0},
        {R"({"kind":"silent","commands":[10]})", IDENTIFIKACE, 198, 1, 198, -1, 0},
        {R"({"kind":"silent","commands":["0x0A"]})", PozadavekCteni(256), 522, 3, 0, -1, 0},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(p.porucha);
        Karta(Mcu(std::string(R"({"fault":)") + p.porucha + "}"));
        program->Init();
        // Block 600 is the one the write row aims at, so its content is kept for comparison before
        // the request goes out.
        const auto pred = mcu->Blok(600);
        const std::string r = program->Vymena(p.pozadavek, p.ocekavano, p.pokusu);
        EXPECT_EQ(r.size(), p.prijato);
        if (p.pozice >= 0 && size_t(p.pozice) < r.size()) {
            EXPECT_EQ(r[p.pozice], p.znak);
        }
        EXPECT_EQ(mcu->Blok(600), pred) << "a rejected or unanswered write stores nothing";
    }
}

// "wrongChecksum" puts into the checksum pair what a microcontroller summing by another
// rule would: the plain sum of the message bytes, or the two's complement of the result
// bytes only; nothing else of the reply changes, and its filters choose the replies.
TEST_F(Linka, WrongChecksumFaultSumsByTheRuleNamed) {
    // Decodes everything between the braces, the checksum included as the last byte. The loop
    // stops before the closing brace: with 198 characters the last pair starts at 195.
    const auto bajty = [](const std::string& r) {
        std::vector<uint8_t> b;
        for (size_t i = 1; i + 2 < r.size(); i += 2) b.push_back(static_cast<uint8_t>(std::stoi(r.substr(i, 2), nullptr, 16)));
        return b;
    };
    const struct {
        const char* porucha;
        std::string pozadavek;
        size_t ocekavano;
        size_t ozvena;  // 0: the checksum is the request's rule's
        // True if the fault puts in the plain sum, false for the two's complement. The last row
        // names block 600 while block 256 is read, so the filter does not match and the correct
        // checksum is expected.
        bool prostySoucet;
    } pripady[] = {
        {R"({"kind":"wrongChecksum"})", IDENTIFIKACE, 198, 0, true},
        {R"({"kind":"wrongChecksum","rule":"sum"})", PozadavekCteni(256), 522, 0, true},
        {R"({"kind":"wrongChecksum","rule":"resultOnly"})", PozadavekCteni(256), 522, 3, false},
        {R"({"kind":"wrongChecksum","blocks":[600]})", PozadavekCteni(256), 522, 0, false},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.porucha);
        Karta(Mcu(std::string(R"({"fault":)") + p.porucha + "}"));
        program->Init();
        const std::string r = program->Vymena(p.pozadavek, p.ocekavano, 1);
        ASSERT_EQ(r.size(), p.ocekavano);
        const std::vector<uint8_t> b = bajty(r);
        uint8_t soucet = 0;
        // Starts behind the echo where the rule covers the result only, 3 bytes for a block read,
        // and stops before the checksum itself.
        for (size_t i = p.ozvena; i + 1 < b.size(); ++i) soucet = static_cast<uint8_t>(soucet + b[i]);
        // For a sum of 0x0B the plain rule gives 0B and the two's complement F5. Subtracting from
        // 0u and cutting to 8 bits gives the complement, and 0 for a sum of 0.
        EXPECT_EQ(b.back(), p.prostySoucet ? soucet : static_cast<uint8_t>(0u - soucet));
    }
}

TEST_F(Linka, LongReplySurplusWaitsForTheNextFlushAndSlowReplyComesLate) {
    Karta(Mcu(R"({"fault":{"kind":"long","count":5}})"));
    program->Init();
    ASSERT_EQ(program->Vymena(IDENTIFIKACE, 198, 1).size(), 198u);
    // Expects more than can come, so the call ends by its time limit and returns just the 5
    // surplus characters that the exchange left in the UART.
    EXPECT_EQ(program->Prijmi(50, 100), "00000");

    Karta(Mcu(R"({"fault":{"kind":"slow","delayMs":600}})"));
    program->Init();
    program->Posli(IDENTIFIKACE);
    const double odeslano = Ms();
    EXPECT_EQ(program->Prijmi(500, 198).size(), 0u);
    // No new request is sent: the reply to the first one comes 600 ms after it, outside the first
    // 500 ms window and inside the second.
    EXPECT_EQ(program->Prijmi(500, 198).size(), 198u);
    EXPECT_GE(Ms() - odeslano, 600.0);
}

TEST_F(Linka, UnknownRegistersAreRecorded) {
    Karta();
    program->Init();
    program->Cti(0x20);
    program->Zapis(0x01, 0x55);
    // The offset exists but cannot be written, so this counts like an access to an unknown
    // register.
    program->Zapis(0x18, 0x00);  // MSR is read-only
    program->Zapis(0x1C, 0x30);  // SPR -> an index the UART does not have
    // The write to SPR only chooses an index and is not recorded itself; the access through that
    // index is. That makes four entries from five accesses.
    program->Zapis(0x14, 0x00);
    const auto zaznam = uart->NeznamePristupy();
    ASSERT_EQ(uart->Statistiky().neznamePristupy, 4u);
    EXPECT_FALSE(zaznam[0].zapis);
    EXPECT_EQ(zaznam[0].offset, 0x20u);
    EXPECT_EQ(zaznam[1].offset, 0x01u);
    EXPECT_EQ(zaznam[1].hodnota, 0x55);
}

TEST(KonfiguraceLinky, ReadsKnownKeysAndRejectsOthersWithFileAndPath) {
    // Numbers may again be given as numbers or as hexadecimal text: "0x10" is 16 and "0xBB8" is
    // 3000.
    const auto m = Mcu(R"({
        "typeDesignation": "LXR-5120S", "cardIdCharacter": "4", "selector": "X",
        "latencyUs": {"reboot": 200000, "read": "0x10"}, "blockProgrammingUs": "0xBB8",
        "fault": {"kind": "short", "count": 2, "first": 1, "commands": [0, "0x0B"]}})");
    EXPECT_EQ(m.typoveOznaceni, "LXR-5120S");
    EXPECT_EQ(m.cardId, '4');
    EXPECT_EQ(m.selektor, 'X');
    EXPECT_EQ(m.latenceRebootuUs, 200000u);
    EXPECT_EQ(m.latenceCteniUs, 16u);
    // "latencyUs" names only two of its values. The write latency is not among them and keeps its
    // default, taken here from a fresh structure so that the test does not repeat the number.
    EXPECT_EQ(m.latenceZapisuUs, sim::MikropocitacKonfigurace{}.latenceZapisuUs);
    EXPECT_EQ(m.programovaniBlokuUs, 3000u);
    // A single fault may be given as an object and becomes a list of one. A list is read too, and
    // its errors then carry an index, as "fault/1/kind" below shows.
    ASSERT_EQ(m.poruchy.size(), 1u);
    EXPECT_EQ(m.poruchy[0].druh, sim::PoruchaMikropocitace::Druh::Kratka);
    EXPECT_EQ(m.poruchy[0].povely, (std::vector<uint8_t>{0, 11}));
    EXPECT_TRUE(m.poruchy[0].bloky.empty());
    // The UART's settings have a reader and a key name of their own, apart from the card's "mcu"
    // object.
    const auto u = sim::UartKonfiguraceZJson(nlohmann::json::parse(R"({"hodiny_hz": 1843200})"));
    EXPECT_EQ(u.hodinyHz, 1843200u);

    struct Chybna {
        const char* mcu;
        const char* zprava;  // the whole problem after the file's name
    };
    const Chybna chybne[] = {
        {R"({"typeDesignatio": "X"})", "/cards/0/mcu: unknown key \"typeDesignatio\""},
        {R"({"latencyUs": {"readd": 1}})", "/cards/0/mcu/latencyUs: unknown key \"readd\""},
        {R"({"fault": {"kind": "short", "n": 1}})", "/cards/0/mcu/fault: unknown key \"n\""},
        {R"({"fault": {"kind": "noisy"}})", "/cards/0/mcu/fault/kind: unknown fault \"noisy\""},
        {R"({"fault": {"count": 1}})", "/cards/0/mcu/fault: missing key \"kind\""},
        {R"({"fault": {"kind": "short", "count": 0}})", "/cards/0/mcu/fault/count: must be above 0"},
        {R"({"cardIdCharacter": "12"})", "/cards/0/mcu/cardIdCharacter: expected one character, found \"12\""},
        {R"({"serialNumber": "12345678901234567"})", "/cards/0/mcu/serialNumber: longer than 16 characters"},
        {R"({"blockProgrammingUs": -1})", "/cards/0/mcu/blockProgrammingUs: must not be negative"},
        {R"({"blockProgrammingUs": "0xZZ"})", "/cards/0/mcu/blockProgrammingUs: not a hexadecimal number"},
        {R"({"fault": {"kind": "silent", "commands": [300]}})", "/cards/0/mcu/fault/commands/0: 300 is out of range"},
        {R"({"typove_oznaceni": "X"})", "/cards/0/mcu: unknown key \"typove_oznaceni\""},
        {R"({"fault": {"kind": "silent", "blocks": 512}})", "/cards/0/mcu/fault/blocks: expected an array of block numbers"},
        {R"({"fault": {"kind": "silent", "blocks": [65536]}})", "/cards/0/mcu/fault/blocks/0: 65536 is out of range"},
        {R"({"fault": [{"kind": "silent"}, {"kind": "loud"}]})", "/cards/0/mcu/fault/1/kind: unknown fault \"loud\""},
        {R"({"fault": {"kind": "wrongChecksum", "rule": "xor"}})",
         "/cards/0/mcu/fault/rule: unknown checksum rule \"xor\" (sum or resultOnly)"},
    };
    for (const Chybna& c : chybne) {
        // The object is placed into a complete configuration, so the path in the message is built
        // by the real route from the file down. Model 528 is used because it has a
        // microcontroller.
        const std::string json = std::string(R"({"cards": [{"model": 528, "mcu": )") + c.mcu + "}]}";
        testing::internal::CaptureStderr();
        const std::string chyba = sim::NahrajText(json, "mcu.json");
        testing::internal::GetCapturedStderr();
        // A search from position 0 must match at the start, so program name, file name and path
        // have to come first and in this order.
        EXPECT_EQ(chyba.rfind(std::string("zorva_ox952 (simulator): mcu.json: ") + c.zprava, 0), 0u) << chyba;
    }
    testing::internal::CaptureStderr();
    // Even an empty "mcu" object is refused on a model without a microcontroller; ignoring it
    // would hide a setting put on the wrong card.
    EXPECT_EQ(sim::NahrajText(R"({"cards": [{"model": 770, "mcu": {}}]})", "gdv.json"),
              "zorva_ox952 (simulator): gdv.json: /cards/0/mcu: the GDV-5830S has no microcontroller");
    testing::internal::GetCapturedStderr();
    EXPECT_THROW(sim::UartKonfiguraceZJson(nlohmann::json::parse(R"({"baud": 9600})")), std::invalid_argument);
}

}  // namespace
