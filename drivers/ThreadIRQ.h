// The interrupt test thread shared by all card families, and the start and stop of the
// test that every family unit exposes as SpustIRQ / ZastavIRQ.
//
// Every configurable card has a time-mark generator that raises the card's interrupt
// every 250 ms. While a card window is open, one TThreadIRQ waits for those interrupts
// through the driver library and publishes the driver's interrupt count and the
// largest time-mark reading seen right after an interrupt. The families differ only
// in where their interrupt registers lie, in the writes that set the test up and quiet
// it again, and in whether a time-mark reading of 0xF9 counts as 0; a RodinaIRQ holds
// those differences as data.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <memory>
#include <span>
#include <string>

#include "access/U_KxType.h"
#include "platform/Vlakno.h"

// Values of the interrupt registers, the same in every family.
inline constexpr uint8_t IRQ_CTRL_OFF = 0x00;        // IRQ control: no interrupt wanted
inline constexpr uint8_t IRQ_CTRL_WAIT = 0x10;       // IRQ control: the test waits for interrupts
inline constexpr uint8_t IRQ_ACK_ALL = 0xFF;         // IRQ acknowledge: after every wait, while off
inline constexpr uint8_t IRQ_SRC_OFF = 0x00;         // IRQ source: nothing raises the interrupt
inline constexpr uint8_t IRQ_SRC_TIMEMARK = 0x80;    // IRQ source: the time-mark generator
inline constexpr uint8_t IRQ_TIMEMARK_OFF = 0x00;    // time-mark register: generator stopped
inline constexpr uint8_t IRQ_TIMEMARK_250MS = 0xFA;  // time-mark register: 250 ms period

// One register write of a set-up or quieting sequence.
struct ZapisRegistru {
    uint32_t Offset;
    uint8_t Hodnota;
};

// Two sequences one after the other, for families whose sequences share a part.
template <size_t N, size_t M>
constexpr std::array<ZapisRegistru, N + M> SpojZapisy(const ZapisRegistru (&a)[N], const ZapisRegistru (&b)[M]) {
    std::array<ZapisRegistru, N + M> s{};
    for (size_t i = 0; i < N; ++i) s[i] = a[i];
    for (size_t i = 0; i < M; ++i) s[N + i] = b[i];
    return s;
}

// What distinguishes one family's interrupt test from another's.
struct RodinaIRQ {
    uint32_t RegRizeni;        // IRQ control
    uint32_t RegPotvrzeni;     // IRQ acknowledge
    uint32_t RegZnacky;        // time-mark register, read after each wait
    bool ZnackaF9JeNula;       // the counter families read 0xF9 as 0
    // SpustIRQ's writes, in order; the family's own set-up step (the input scan of the
    // multifunction cards) runs after the first KrokuPredNastavenim of them.
    std::span<const ZapisRegistru> Spusteni;
    size_t KrokuPredNastavenim;
    // ZastavIRQ's writes once the thread has ended.
    std::span<const ZapisRegistru> Zastaveni;
};

// The Start/Stop switch: one byte read and written whole by either thread, which also
// wakes the interrupt thread when it changes, so that a thread switched off can block
// instead of polling.
class PrepinacIRQ {
public:
    uint8_t load(std::memory_order poradi = std::memory_order_seq_cst) const { return hodnota_.load(poradi); }
    void store(uint8_t hodnota, std::memory_order poradi = std::memory_order_seq_cst) {
        hodnota_.store(hodnota, poradi);
        Probud();
    }
    // Wakes a thread blocked in Cekej.
    void Probud() {
        { std::lock_guard<std::mutex> zamek(mutex_); }
        zmena_.notify_all();
    }
    // Blocks for at most `ms` milliseconds, or until the switch no longer reads `videno`,
    // or until `konec` answers true after a Probud.
    template <class Konec>
    void Cekej(uint8_t videno, uint32_t ms, Konec konec) {
        std::unique_lock<std::mutex> zamek(mutex_);
        zmena_.wait_for(zamek, std::chrono::milliseconds(ms),
                        [&] { return hodnota_.load(std::memory_order_relaxed) != videno || konec(); });
    }

private:
    std::atomic<uint8_t> hodnota_{0};
    std::mutex mutex_;
    std::condition_variable zmena_;
};

class TThreadIRQ : public platform::Vlakno {
public:
    explicit TThreadIRQ(const RodinaIRQ& rodina)
        : regRizeni_(rodina.RegRizeni),
          regPotvrzeni_(rodina.RegPotvrzeni),
          regZnacky_(rodina.RegZnacky),
          znackaF9JeNula_(rodina.ZnackaF9JeNula) {}

    // Set by SpustIRQ before the thread starts, read by the thread only.
    int32_t Index = 0;
    OknoRegistru BAR11;
    OX952_IRQ_Wait_t FnIRQ_Wait = nullptr;
    OX952_IRQ_Count_t FnIRQ_Count = nullptr;

    // Shared with the user-interface thread, each a single whole value without a lock
    // (relaxed order: nothing else is published through them).
    PrepinacIRQ Povoleno;                   // Start/Stop switch, written by the window
    std::atomic<uint32_t> PocetIRQ{0};      // driver's count; 0 while the switch is off
    std::atomic<uint8_t> TimerRegMax{0};    // largest time-mark reading; 0 while off

    // Also wakes the thread where it blocks with the switch off or between failed waits.
    void Terminate() override {
        platform::Vlakno::Terminate();
        Povoleno.Probud();
    }

protected:
    void Execute() override;

private:
    const uint32_t regRizeni_;
    const uint32_t regPotvrzeni_;
    const uint32_t regZnacky_;
    const bool znackaF9JeNula_;
};

// The interrupt test thread a card record holds, or nullptr when there is none.
std::shared_ptr<TThreadIRQ> ThreadIRQKarty(const TKarta& karta);

// SpustIRQ of a family: writes the family's set-up sequence (running `nastaveni`, when
// given, at its place in it; its failure ends SpustIRQ with its text), then starts a
// TThreadIRQ with the switch off and stores it in the record's VlaknoIRQ.
// A thread the record still holds is stopped first, so that none is left running
// unowned. On a closed connection nothing is written and no thread is started.
bool SpustIRQRodiny(TKarta& karta, const RodinaIRQ& rodina,
                    const std::function<bool(std::string&)>& nastaveni, std::string& zprava);

// What the interrupt test saw while it measured (ZmerIRQRodiny).
struct MereniIRQ {
    uint32_t Cekani = 0;        // waits made
    uint32_t Preruseni = 0;     // waits that brought an interrupt
    uint32_t PocetPred = 0;     // the driver's count before the test was switched on
    uint32_t PocetPo = 0;       // the driver's count after the last interrupt (as PocetIRQ)
    bool PocetPrecten = false;  // both counts were read
    // The time-mark readings after the first, as read (a counter card's 0xF9 is 249
    // here, not the tab's 0): the smallest is the latest interrupt. 0xFF and 0 while
    // there is none.
    uint8_t ZnackaNejmensi = 0xFF;
    uint8_t ZnackaNejvetsi = 0;
};

// The interrupt test measured for `ms` milliseconds on the calling thread, for the card
// test: the family's set-up as SpustIRQRodiny writes it (`nastaveni` at its place), the
// rounds the thread makes while switched on (control on, wait, time-mark read, the
// first reading not used, acknowledge), then the family's quieting.
// No thread is started; a thread the record holds is stopped first. Between rounds the
// window may breathe. False with the reason when the set-up fails or the card is closed.
bool ZmerIRQRodiny(TKarta& karta, const RodinaIRQ& rodina, const std::function<bool(std::string&)>& nastaveni,
                   uint32_t ms, MereniIRQ& mereni, std::string& zprava);

// ZastavIRQ of a family: asks the thread to end (which wakes it), lets the window
// process its messages once and then after every 16 ms the thread still runs, until
// it has ended; clears VlaknoIRQ and writes the family's quieting sequence, unless the
// connection was closed meanwhile.
bool ZastavIRQRodiny(TKarta& karta, const RodinaIRQ& rodina, std::string& zprava);
