// Fuzz target: the microcontroller link's handling of replies (link/VRP): the exchange's
// judgement of what arrived (length, one frame) and each command's decoding of it. The
// replies come through the tests' scripted bridge UART on a virtual clock, so that any
// bytes the line can carry, early, late or spread out, reach the exchange the way the
// program meets them, at no wall time.
//
// Input: a first line of up to four characters, then up to three lines, each the reply
// to one request in turn (a reply therefore never holds '\n'):
//   1st character: the command: '0' identify, '2' FPGA reboot, 'A' block read,
//                  'B' block write (any other byte: its value mod 4 picks one)
//   2nd: a digit d: each reply begins d x 100 ms after its request
//   3rd: a digit s: a reply's characters follow each other s x 100 us apart
//   4th: a byte b: the tick counter starts b x 8 ms before it wraps
//   5th: 'P': the card's replies have shown that they add up (its record says so);
//        anything else or nothing: they have shown nothing yet
// (a character that is not a digit counts as its value mod 10).
//
// Promises checked: at most three requests, each the command's frame; the exchange
// ends within its time bound; a command that succeeds took its result from characters
// that did arrive in that order as one frame of the reply's length ('{' first, '}'
// last) and decoded them right; an identification or block read that succeeds took a
// frame whose pairs add up to 0, or, only while the card's replies have shown nothing,
// one that arrived twice; a failed identification leaves the text as it was.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/Nalez.h"
#include "link/VRP.h"
#include "tests/link/FalesnyUart.h"
#include "tests/sim/RamecMcu.h"

namespace {

constexpr uint16_t BLOK = 700;

int Cislice(uint8_t c) { return (c >= '0' && c <= '9') ? c - '0' : c % 10; }

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

using simtest::Ramec;

// Whether `bajty` are the hex pairs at `w` (either case).
bool Dekoduje(const char* w, const uint8_t* bajty, size_t pocet) {
    for (size_t i = 0; i < pocet; ++i) {
        const int h = Hex(w[2 * i]), l = Hex(w[2 * i + 1]);
        if (h < 0 || l < 0 || (h << 4 | l) != bajty[i]) return false;
    }
    return true;
}

// Whether some `delka` characters in a row of the stream form one frame for which
// `sedi` holds.
template <class F>
bool NekdeRamec(const std::string& proud, size_t delka, F sedi) {
    for (size_t p = 0; p + delka <= proud.size(); ++p) {
        if (proud[p] == '{' && proud[p + delka - 1] == '}' && sedi(proud.data() + p)) return true;
    }
    return false;
}

// Whether the pairs between the braces of the `delka`-character frame at `w`, its
// checksum pair included, are hex digits that add up to 0 modulo 256.
bool SoucetSedi(const char* w, size_t delka) {
    unsigned soucet = 0;
    for (size_t i = 1; i + 2 < delka; i += 2) {
        const int h = Hex(w[i]), l = Hex(w[i + 1]);
        if (h < 0 || l < 0) return false;
        soucet += unsigned(h << 4 | l);
    }
    return soucet % 256 == 0;
}

// Whether the `delka` characters at `w` arrived at two places of the stream.
bool Dvakrat(const std::string& proud, const char* w, size_t delka) {
    const std::string ramec(w, delka);
    const size_t prvni = proud.find(ramec);
    return prvni != std::string::npos && proud.find(ramec, prvni + 1) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> radky(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            if (radky.size() == 4) break;
            radky.emplace_back();
        } else {
            radky.back() += static_cast<char>(data[i]);
        }
    }
    const std::string hlavicka = radky[0];
    const std::vector<std::string> odpovedi(radky.begin() + 1, radky.end());
    auto znak = [&](size_t i) { return i < hlavicka.size() ? static_cast<uint8_t>(hlavicka[i]) : uint8_t{'0'}; };
    const uint8_t c = znak(0);
    const int povel = c == '0' ? 0 : c == '2' ? 1 : (c == 'A' || c == 'a') ? 2 : (c == 'B' || c == 'b') ? 3 : c % 4;
    const uint32_t zpozdeniMs = uint32_t(Cislice(znak(1))) * 100;
    const uint32_t rozestupUs = uint32_t(Cislice(znak(2))) * 100;
    const uint32_t pocatek = hlavicka.size() > 3 ? 0xFFFFFFFFu - uint32_t{znak(3)} * 8 : 1000;
    const bool prokazano = hlavicka.size() > 4 && hlavicka[4] == 'P';
    SouctyOdpovediMCU soucty;
    if (prokazano) soucty.SediVRade = {VRP_SEDI_PRO_PRAVIDLO, VRP_SEDI_PRO_PRAVIDLO};

    VirtualniCasTestu cas(pocatek);
    FalesnyUart uart(cas.cas);
    for (const std::string& o : odpovedi) uart.PridejOdpoved(o, zpozdeniMs, rozestupUs);
    const OknoRegistru okno = uart.Okno();

    std::array<uint8_t, VRP_VELIKOST_BLOKU> zapis;
    for (size_t i = 0; i < zapis.size(); ++i) zapis[i] = static_cast<uint8_t>(i * 7 + 3);
    std::string ocekavanyPozadavek;
    std::string text = "puvodni";
    std::array<uint8_t, VRP_VELIKOST_BLOKU> cteni;
    cteni.fill(0xA5);
    bool prijato = true;
    bool uspech = false;
    switch (povel) {
        case 0:
            ocekavanyPozadavek = Ramec({VRP_POVEL_IDENTIFIKACE});
            uspech = VRP_Povel_0(okno, text, &soucty);
            break;
        case 1:
            ocekavanyPozadavek = Ramec({VRP_POVEL_REBOOT_FPGA});
            uspech = VRP_Povel_2(okno);
            break;
        case 2:
            ocekavanyPozadavek = Ramec({VRP_POVEL_CTI_BLOK, uint8_t(BLOK & 0xFF), uint8_t(BLOK >> 8)});
            uspech = VRP_Povel_A(okno, BLOK, cteni, &soucty);
            break;
        default: {
            std::vector<uint8_t> z = {VRP_POVEL_ZAPIS_BLOK, uint8_t(BLOK & 0xFF), uint8_t(BLOK >> 8)};
            z.insert(z.end(), zapis.begin(), zapis.end());
            ocekavanyPozadavek = Ramec(z);
            uspech = VRP_Povel_B(okno, BLOK, zapis, prijato);
            break;
        }
    }

    Over(!uart.pozadavky.empty() && uart.pozadavky.size() <= VRP_POCET_POKUSU, "one to three requests");
    for (const std::string& p : uart.pozadavky) Over(p == ocekavanyPozadavek, "each request is the command's frame");
    // Three attempts, each at most the reply time-out, the transmitter's wait and a
    // wait for the line to go quiet that is bounded by the time-out as well.
    Over(cas.cas.Ns() <= uint64_t{VRP_POCET_POKUSU} * (2 * VRP_TIMEOUT_MS + 100) * 1'000'000u,
         "the exchange ends within its time bound");

    // The characters that arrived, in order: the replies of the requests that were made.
    std::string proud;
    for (size_t i = 0; i < odpovedi.size() && i < uart.pozadavky.size(); ++i) proud += odpovedi[i];
    if (!uspech) {
        if (povel == 0) Over(text == "puvodni", "a failed identification leaves the text unchanged");
        if (povel == 3) Over(!prijato, "a failed block write is not reported as taken");
        return 0;
    }
    // The frame a kept reply was taken from: one that adds up, or one that came twice.
    const auto prijatelny = [&](const char* w, size_t delka) {
        return SoucetSedi(w, delka) || (!prokazano && Dvakrat(proud, w, delka));
    };
    switch (povel) {
        case 0:
            Over(text.size() == VRP_DELKA_IDENTITY, "the identity text has 96 characters");
            Over(NekdeRamec(proud, VRP_DELKA_ODPOVEDI_0,
                            [&](const char* w) {
                                return Dekoduje(w + 3, reinterpret_cast<const uint8_t*>(text.data()), text.size()) &&
                                       prijatelny(w, VRP_DELKA_ODPOVEDI_0);
                            }),
                 "the identity text comes from a frame that adds up or, before the card's replies have "
                 "shown that they do, arrived twice");
            Over(NekdeRamec(proud, VRP_DELKA_ODPOVEDI_0,
                            [&](const char* w) {
                                return Dekoduje(w + 3, reinterpret_cast<const uint8_t*>(text.data()), text.size());
                            }),
                 "the identity text is the decoding of a 198-character frame that arrived");
            break;
        case 1:
            Over(NekdeRamec(proud, VRP_DELKA_ODPOVEDI_2, [](const char*) { return true; }),
                 "a reboot succeeds on a 6-character frame that arrived");
            break;
        case 2:
            Over(NekdeRamec(proud, VRP_DELKA_ODPOVEDI_A,
                            [&](const char* w) { return Dekoduje(w + 7, cteni.data(), cteni.size()); }),
                 "the block read is the decoding of a 522-character frame that arrived");
            Over(NekdeRamec(proud, VRP_DELKA_ODPOVEDI_A,
                            [&](const char* w) {
                                return Dekoduje(w + 7, cteni.data(), cteni.size()) &&
                                       prijatelny(w, VRP_DELKA_ODPOVEDI_A);
                            }),
                 "the block read comes from a frame that adds up or, before the card's replies have shown "
                 "that they do, arrived twice");
            break;
        default:
            Over(NekdeRamec(proud, VRP_DELKA_ODPOVEDI_B,
                            [&](const char* w) { return (w[7] == '0' && w[8] == '0') == prijato; }),
                 "a block write is taken exactly when a 12-character frame that arrived says 00");
            break;
    }
    return 0;
}
