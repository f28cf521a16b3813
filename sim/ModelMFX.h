// The card logic of the multifunction cards MFX-5380KN, MFX-5380KR and MFX-5380KP
// behind the BAR11 window: the analog input scan and acquisition with its result
// FIFO, the digital inputs sampled into each acquisition block, the digital outputs,
// the analog outputs and their range jumpers of the MFX-5380KP; and, through their own
// models, the two 32-bit counters fed by simulated encoders or pulse sources
// (ModelCitacu) and the interrupt circuits with the time-mark generator
// (ObvodyPreruseni). What is wired to the inputs comes from the card's
// configuration (KonfiguraceMFX).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>

#include "sim/ModelCitace.h"
#include "sim/ModelKarty.h"
#include "sim/ObvodyPreruseni.h"

namespace sim {

// The register map below is the simulator's own, written from the card's description
// and kept apart from the program's (drivers/U_MFX5380K.h) on purpose: a wrong offset
// in the program is not mirrored by the model, it shows as an access the model records
// as unknown or as a value that does not come back. A register described the same way
// in both maps has the same name in both; where the shapes differ the names do too
// (here a counter register is one byte of it, MFX_CNT_VALUE_BYTE_REG(c, b), where the
// program has the whole value, MFX_CNT_VALUE_REG(c)).

inline constexpr uint32_t MFX_DOUT_REG = 0x004;            // R/W: bit n drives DOUTn
inline constexpr uint32_t MFX_AOUT0_LSB_REG = 0x040;       // R/W: AOUT0 code (MFX-5380KP)
inline constexpr uint32_t MFX_AOUT0_MSB_REG = 0x044;
inline constexpr uint32_t MFX_AOUT1_LSB_REG = 0x048;       // R/W: AOUT1 code (MFX-5380KP)
inline constexpr uint32_t MFX_AOUT1_MSB_REG = 0x04C;

inline constexpr uint32_t MFX_IRQ_CTRL_REG = 0x180;        // W
inline constexpr uint32_t MFX_IRQ_ACK_REG = 0x184;         // W
inline constexpr uint32_t MFX_IRQ_SRC_REG = 0x18C;         // W
inline constexpr uint32_t MFX_TIMEMARK_REG = 0x3F0;        // W: period in ms; R: down-counter

inline constexpr uint32_t MFX_AIN_SCAN_REG = 0x1C0;        // W: input scan run
inline constexpr uint8_t    MFX_AIN_SCAN_STOP = 0x00;
inline constexpr uint8_t    MFX_AIN_SCAN_RUN = 0x01;
inline constexpr uint32_t MFX_AIN_CTRL_REG = 0x1C4;        // W: start an acquisition; R: status
inline constexpr uint8_t    MFX_AIN_CTRL_START = 0x01;
inline constexpr uint8_t    MFX_AIN_STATUS_BUSY = 0x01;
inline constexpr uint32_t MFX_AIN_FIFO_REG = 0x1C8;        // R: result FIFO, one byte per read
inline constexpr uint32_t MFX_SCAN_LOAD_REG = 0x1E8;       // W: scan table load control
inline constexpr uint8_t    MFX_SCAN_LOAD_BEGIN = 0x00;
inline constexpr uint8_t    MFX_SCAN_LOAD_END = 0xC0;
inline constexpr uint32_t MFX_SCAN_INDEX_LSB_REG = 0x1F0;  // W: scan table index
inline constexpr uint32_t MFX_SCAN_INDEX_MSB_REG = 0x1F4;
inline constexpr uint32_t MFX_SCAN_ENTRY_LSB_REG = 0x1F8;  // W: scan table entry; MSB stores it
inline constexpr uint32_t MFX_SCAN_ENTRY_MSB_REG = 0x1FC;
inline constexpr uint8_t    MFX_SCAN_ENTRY_AIN = 0x80;       // entry k samples AINk ...
inline constexpr uint8_t    MFX_SCAN_ENTRY_GAIN = 0x07;      // ... with this gain code

// Counter c (0, 1), byte b (0-3, least significant first); the model is ModelCitacu.
// W preset, R captured.
constexpr uint32_t MFX_CNT_VALUE_BYTE_REG(int c, int b) { return 0x200u + 0x20u * c + 4u * b; }
// Bank 0 mode / status, bank 1 range.
constexpr uint32_t MFX_CNT_MODE_BYTE_REG(int c, int b) { return 0x210u + 0x20u * c + 4u * b; }
inline constexpr uint32_t MFX_CNT_RESET_EN_REG = 0x300;    // W: bit c enables counter c's reset input
inline constexpr uint32_t MFX_CNT_RUN_REG = 0x304;         // W: bit c runs counter c
inline constexpr uint32_t MFX_CNT_LOAD_REG = 0x308;        // W: bit c loads counter c's preset
inline constexpr uint32_t MFX_CNT_CAPTURE_REG = 0x30C;     // W: bit c captures counter c
inline constexpr uint32_t MFX_CNT_BANK_REG = 0x320;        // W: CNT_BANK_MODE or CNT_BANK_RANGE
inline constexpr uint32_t MFX_AOUT_RANGE_REG = 0x3D0;      // R: bits 0-1 AOUT0, bits 2-3 AOUT1

// Fields of the microcontroller's configuration block the card logic takes at power-up.
inline constexpr size_t MFX_KONF_AOUT = 128;  // + 8 per output + 2 per range, 16 bits LE
inline constexpr size_t MFX_KONF_DOUT = 144;

// One acquisition block and the result FIFO that holds the blocks not yet read.
inline constexpr size_t MFX_DELKA_BLOKU = 512;
inline constexpr size_t MFX_KAPACITA_FIFO = 1024;
// The code an input slot holds before its first conversion: 0 V.
inline constexpr uint16_t MFX_KOD_NULA = 0x8000;

class ModelMFX : public ModelKarty {
public:
    explicit ModelMFX(KartaSim& karta);
    uint8_t Cti(uint32_t offset) override;
    void Zapis(uint32_t offset, uint8_t hodnota) override;

    // The FPGA has loaded its image (power-up, a reboot by the microcontroller): the
    // outputs come up in the state the configuration block holds: DOUT from offset 144,
    // each analog output the code for the range its jumper selects (offset
    // 128 + 8 n + 2 range), 0 V with a jumper that selects no range. An FPGA that did
    // not come up leaves every output off (DOUT 0, analog outputs at 0 V).
    void Nabeh(bool fpgaBezi, const std::array<uint8_t, 256>& konfigurace) override;
    // A PC that stays on keeps DOUT, the analog output codes and the counters.
    void UlozStav(nlohmann::json& stav) const override;
    void ObnovStav(const nlohmann::json& stav, uint64_t ted) override;

    // Moves a range jumper of the MFX-5380KP (0-3), as a technician would.
    void NastavRozsahAOUT(int vystup, uint8_t kod) { rozsahyAOUT_[vystup & 1] = kod & 3; }
    // Bytes of acquisition blocks that met a full result FIFO.
    uint64_t ZtraceneBajty() const { return ztraceno_; }

private:
    double Sekundy(uint64_t ns) const;
    // --- analog inputs and acquisition ---
    void SpustPrevod(uint64_t ted);
    void DokonciPrevod(uint64_t ted);
    uint16_t Kod(int kanal, uint8_t zesileni, uint64_t ted) const;
    double Napeti(int kanal, uint64_t ted) const;
    uint16_t DIN(uint64_t ted) const;

    const KonfiguraceMFX& vstupy_;
    const uint64_t pocatekNs_;  // the clock when the card was powered: the signals' time 0
    ObvodyPreruseni irq_;

    uint8_t dout_ = 0;
    const bool maAOUT_;
    std::array<uint16_t, 2> aout_{};
    std::array<uint8_t, 2> rozsahyAOUT_{};

    bool skenBezi_ = false;
    bool nacitaniTabulky_ = false;
    uint16_t index_ = 0;
    uint8_t polozkaLsb_ = 0;
    std::map<uint16_t, uint16_t> novaTabulka_;  // being loaded
    std::map<uint16_t, uint16_t> tabulka_;      // in effect since the last load ended
    std::array<uint16_t, 8> posledniKody_;
    bool prevodBezi_ = false;
    uint64_t konecPrevoduNs_ = 0;
    std::array<uint8_t, MFX_DELKA_BLOKU> blok_{};
    std::deque<uint8_t> fifo_;
    uint64_t ztraceno_ = 0;

    ModelCitacu citace_;
};

}  // namespace sim
