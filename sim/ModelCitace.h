// The counters of the card logic, as the multifunction card carries two of them and the
// counter cards carry more: each counts the A/B/R inputs a simulated encoder or pulse
// source drives (ZdrojCitace), in the mode its mode byte selects, within its counting
// range, with a preset, a capture latch and a reset input. The count follows from the
// clock when it is asked for (nothing runs in between).
//
// Registers (RozlozeniCitacu gives where and how wide): per counter a block of
// 4-byte-spaced bytes, least significant first: its value (write: preset; read: the
// value latched by the last capture), its mode word (mode byte, upper bytes 0; read:
// the status byte) and its counting range, either in a register of its own or in bank 1
// of the mode word. Common registers take one bit per counter, at a shift, so that one
// register may serve two functions: reset input enable, run, load preset, capture; and
// the bank select. A card without per-counter registers reads the counts through
// Hodnota and Stav.
//
// The counting range is the highest value: counting up from it gives 0, down from 0
// gives it. The reset input is level-sensitive while enabled and the counter runs: at
// its active level (mode bit 0: high, else low) the counter is held at 0. The error bit
// is set while the counter runs and its source's pulse rate exceeds what the input
// stage follows (10 MHz, or 250 kHz with the filter on); the count itself goes on.
//
// Accesses the counters do not take (a value the program never writes, a read of a
// write-only register) are left to the card's model, which records them.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <vector>

#include "sim/KonfiguraceMFX.h"

namespace sim {

// Mode byte (bank 0).
inline constexpr uint8_t CNT_MODE_MASK = 0x70;        // counting mode
inline constexpr uint8_t   CNT_MODE_X1 = 0x00;
inline constexpr uint8_t   CNT_MODE_X2 = 0x10;
inline constexpr uint8_t   CNT_MODE_X4 = 0x20;
inline constexpr uint8_t   CNT_MODE_UPDOWN = 0x40;
inline constexpr uint8_t   CNT_MODE_COUNTDIR = 0x50;
inline constexpr uint8_t   CNT_MODE_COUNTGATE = 0x60;
inline constexpr uint8_t CNT_MODE_ALWAYS = 0x08;
inline constexpr uint8_t CNT_MODE_FILTER = 0x02;
inline constexpr uint8_t CNT_MODE_RESET_HIGH = 0x01;
// Status byte (read of the mode register in bank 0).
inline constexpr uint8_t CNT_STATUS_A = 0x01;
inline constexpr uint8_t CNT_STATUS_B = 0x02;
inline constexpr uint8_t CNT_STATUS_R = 0x04;
inline constexpr uint8_t CNT_STATUS_ERROR = 0x08;
// A register a layout does not have.
inline constexpr uint32_t CNT_BEZ_REGISTRU = 0xFFFFFFFF;
// Bank select.
inline constexpr uint8_t CNT_BANK_MODE = 0x00;
inline constexpr uint8_t CNT_BANK_RANGE = 0x01;

// Highest pulse rate on input A the input stage follows, per second.
inline constexpr double CNT_MEZ_BEZ_FILTRU = 10'000'000.0;
inline constexpr double CNT_MEZ_S_FILTREM = 250'000.0;

struct RozlozeniCitacu {
    uint32_t zacatek;    // counter 0's value register, byte 0 (CNT_BEZ_REGISTRU: none per counter)
    uint32_t roztec;     // from one counter's registers to the next one's
    uint32_t rezim;      // from a counter's value register to its mode register
    // Common registers, bit c + the function's shift for counter c.
    uint32_t resetPovolen;
    uint32_t beh;
    uint32_t nacteni;
    uint32_t zachyceni;
    uint32_t banka;      // bank select, the range in bank 1 of the mode word (CNT_BEZ_REGISTRU: none)
    // From a counter's value register to its own range register, when there is no bank.
    uint32_t rozsah = CNT_BEZ_REGISTRU;
    int bajtuHodnoty = 4;  // bytes of value, preset and range: the counters' width
    int bajtuRezimu = 4;   // bytes of the mode word; only the first holds the mode byte
    int posunResetu = 0;
    int posunBehu = 0;
    int posunNacteni = 0;
    int posunZachyceni = 0;
    uint8_t pocatecniRezim = CNT_MODE_ALWAYS;  // the mode byte at power-up
};

class ModelCitacu {
public:
    // One counter per source (at most 8: the common registers hold a bit per counter);
    // `pocatekNs`: the clock at power-up, the sources' time 0.
    ModelCitacu(const RozlozeniCitacu& rozlozeni, std::span<const ZdrojCitace> zdroje, uint64_t pocatekNs);

    // An access at `ted`: true when the counters take it.
    bool Cti(uint32_t offset, uint64_t ted, uint8_t& hodnota);
    bool Zapis(uint32_t offset, uint8_t hodnota, uint64_t ted);

    // Counter c's running count and its status byte at `ted`, for a card that reads
    // them through registers of its own.
    uint32_t Hodnota(int c, uint64_t ted) const;
    uint8_t Stav(int c, uint64_t ted) const;

    // The counters' settings and running state, for a PC that stays on between
    // programs: an object with one entry per counter. ObnovStav takes such an object
    // (the same number of counters, times between the power-up and `ted`) whole or,
    // throwing ChybaStavuKarty, nothing of it.
    void UlozStav(nlohmann::json& stav) const;
    void ObnovStav(const nlohmann::json& stav, uint64_t ted);

private:
    struct Citac {
        uint32_t predvolba = 0;
        uint32_t rozsah = 0xFFFFFFFF;  // highest value; the count wraps to 0 above it
        uint8_t rezim = CNT_MODE_ALWAYS;
        uint32_t zachyceno = 0;
        bool bezi = false;
        uint32_t hodnota = 0;          // value at casNs
        uint64_t casNs = 0;
    };
    // A counter's own register: which counter, which word, which byte.
    enum class Slovo { Hodnota, Rezim, Rozsah };
    struct Registr {
        int citac;
        Slovo slovo;
        int bajt;
    };
    bool Rozloz(uint32_t offset, Registr& r) const;
    // A write to a common register: which of its functions' bits are set (per counter,
    // bit c for counter c); false when it sets a bit none of them has.
    bool Bity(uint32_t offset, uint8_t hodnota, int posun, uint8_t& bity) const;

    long double Poloha(int c, uint64_t ns) const;
    int KrokuNaCyklus(int c) const;
    bool SignalR(int c, long double poloha) const;
    void Ustal(int c, uint64_t ted);
    void UstalVse(uint64_t ted);

    const RozlozeniCitacu rozlozeni_;
    const std::vector<ZdrojCitace> zdroje_;
    const uint64_t pocatekNs_;
    const uint32_t maxHodnota_;  // all bits of the counters' width
    std::vector<Citac> citace_;
    uint8_t banka_ = CNT_BANK_MODE;
    uint8_t resetPovolen_ = 0;
};

}  // namespace sim
