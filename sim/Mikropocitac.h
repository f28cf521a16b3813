// The microcontroller of the simulated multifunction and counter cards, sitting at the
// far end of the bridge UART's line: it receives framed commands ('{', hex pairs,
// checksum pair, '}'), judges them as its firmware does, answers identify, FPGA reboot,
// block read and block write, keeps the configuration block (256) and the FPGA image
// (blocks 512 to 2047), and boots the FPGA from that image. Faults are configuration.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/ObrazFpga.h"
#include "sim/SouborStavu.h"
#include "sim/Uart16C950.h"

namespace sim {

inline constexpr uint8_t POVEL_IDENTIFIKACE = 0x00;
inline constexpr uint8_t POVEL_REBOOT_FPGA = 0x02;
inline constexpr uint8_t POVEL_CTENI_BLOKU = 0x0A;
inline constexpr uint8_t POVEL_ZAPIS_BLOKU = 0x0B;

inline constexpr uint16_t BLOK_KONFIGURACE = 256;
inline constexpr uint16_t PRVNI_BLOK_FPGA = 512;
// The last block of the image with the families' memory (BLOKY_OBRAZU_FPGA blocks).
inline constexpr uint16_t POSLEDNI_BLOK_FPGA = PRVNI_BLOK_FPGA + BLOKY_OBRAZU_FPGA - 1;

// Write status the firmware gives for a block outside its memory map.
inline constexpr uint8_t STAV_ZAPISU_OK = 0x00;
inline constexpr uint8_t STAV_ZAPISU_MIMO_PAMET = 0x02;
// Write status when the card's memory file could not be updated.
inline constexpr uint8_t STAV_ZAPISU_CHYBA_ULOZENI = 0x03;

struct PoruchaMikropocitace {
    enum class Druh {
        Zadna,
        Ticho,       // no reply at all (the command is not carried out)
        Kratka,      // reply short by `pocet` characters
        Dlouha,      // `pocet` surplus characters after the reply
        Nehex,       // character at reply position `pozice` replaced by `znak`
        StavZapisu,  // block writes answer status `stav` and store nothing
        Pomala,      // replies start `zpozdeniMs` later
        Soucet,      // the reply's checksum pair computed by rule `pravidlo`
    };
    // How a microcontroller of another kind sums its replies.
    enum class Pravidlo {
        Soucet,      // the 8-bit sum of the message bytes, not its two's complement
        BezOzveny,   // the two's complement of the result bytes only, the echo left out
    };
    Druh druh = Druh::Zadna;
    uint32_t pocet = 1;
    uint32_t pozice = 7;
    char znak = 'G';
    uint8_t stav = 0x01;
    uint32_t zpozdeniMs = 600;
    Pravidlo pravidlo = Pravidlo::Soucet;
    uint32_t prvnich = 0;          // only the first K affected commands; 0 = all of them
    std::vector<uint8_t> povely;   // commands it affects; empty = all
    std::vector<uint16_t> bloky;   // block reads and writes of these blocks only; empty = no block filter
};

struct MikropocitacKonfigurace {
    std::string typoveOznaceni = "MFX-5380KN";  // identity positions 1-16
    std::string vyrobniCislo = "00000001";      // 17-32
    std::string firmwareMcu = "MCU 2.04";       // 33-48
    std::string firmwareFpga = "FPGA 1.07";     // version text of the fresh card's image
    char cardId = '1';                          // position 89 or 91
    char selektor = 'C';                        // position 81: 'C' puts the Card ID at 89
    // Time from the end of a request to the first character of the reply.
    uint32_t latenceIdentifikaceUs = 300;
    uint32_t latenceRebootuUs = 50'000;
    uint32_t latenceCteniUs = 300;
    uint32_t latenceZapisuUs = 300;
    uint32_t programovaniBlokuUs = 2'000;       // write + verify of one block, before the reply
    // Faults, each with its own filters and count; the first one that hits a command
    // is the one it meets.
    std::vector<PoruchaMikropocitace> poruchy;
    // A fresh card's FPGA image: a bootable one, or erased (the FPGA does not boot).
    bool obrazPlatny = true;
    // The memory for the FPGA image, in 256-byte blocks from PRVNI_BLOK_FPGA on.
    uint16_t blokuFpga = BLOKY_OBRAZU_FPGA;
};

class Mikropocitac : public ProtistranaUart {
public:
    // `souborStavu`: where this card's memory persists (empty: memory only). An
    // existing file is loaded; a missing one means a fresh card. Throws
    // ChybaSouboruStavu (sim/Konfigurace.h) naming a file that is not a card memory
    // (also a FIFO, a device or a directory, refused before reading), and
    // std::invalid_argument for a bad configuration.
    //
    // The file is the memory every process using the state directory shares: a block
    // read and an FPGA reboot first take over the file when another process (or
    // another instance) has replaced it since; a block write, under the file's lock,
    // puts the block into the file's latest content, so a block another process wrote
    // is never written back stale.
    explicit Mikropocitac(const MikropocitacKonfigurace& konfigurace = {},
                          const std::filesystem::path& souborStavu = {});

    // Told whenever the FPGA has loaded its image (power-up, command 0x02): whether it
    // came up, and the configuration block from which the card logic takes the state
    // its outputs come up in. NastavPriNabehu calls it once at once with the present
    // state. It runs with the microcontroller's lock held and must not call back.
    using PriNabehu = std::function<void(bool fpgaBezi, const std::array<uint8_t, 256>& konfigurace)>;
    void NastavPriNabehu(PriNabehu priNabehu);

    void PrijmiZnak(uint8_t znak, uint64_t t, bool poskozeny) override;
    std::optional<Znak> DalsiZnak(uint64_t t) override;
    void ZnakOdeslan(uint64_t zacatek) override;

    // For the card's other models and for tests.
    std::array<uint8_t, 256> Blok(uint16_t cislo) const;  // 256 or an image block from 512 on
    bool FpgaBezi() const;
    std::string FirmwareFpga() const;       // 16 characters; blanks when the FPGA is down
    // A PC that stays on between programs: the FPGA goes on running what it loaded in an
    // earlier program (`verze` as FirmwareFpga gives it), whatever the image holds now.
    // The card logic is not told: its outputs are the earlier program's too.
    void PokracujFpga(bool bezi, const std::string& verze);
    std::string IdentitniText() const;      // the 96 characters of the identify reply
    bool ObrazPridelen() const;             // the FPGA image is held in memory
    uint64_t PrijateRamce() const;          // well-formed frames received
    uint64_t OdmitnuteRamce() const;        // frames dropped by the frame check

private:
    struct Odpoved {
        std::string text;
        size_t odeslano = 0;
        uint64_t pripravenaOd = 0;
    };

    void ZpracujRamec(const std::string& obsah, uint64_t t);
    std::string SestavIdentitu() const;
    void Reboot();
    // Takes over the state file when it was replaced since it was last read or written;
    // false (the reason on stderr) when that file cannot be used.
    bool ObnovPamet();
    // Stores a block and, with a state file, saves it there; false (the reason on
    // stderr, the block not taken) when it cannot be saved.
    bool ZapisBlok(uint16_t cislo, const uint8_t* data);
    // The memory from / as the state file's content: configuration block, then image.
    void PrevezmiPamet(const std::string& obsah);
    std::string ObsahPameti();
    bool BlokExistuje(uint16_t cislo) const;
    // A block's bytes; an FPGA block makes the image be held first (std::bad_alloc when
    // it cannot be).
    uint8_t* AdresaBloku(uint16_t cislo);
    // The image of a fresh card, and holding it from the first command that touches it.
    std::vector<uint8_t> PocatecniObraz() const;
    void PridelObraz();

    mutable std::mutex zamek_;
    MikropocitacKonfigurace konf_;
    SouborStavu soubor_;
    std::array<uint8_t, 256> konfigurace_{};
    std::vector<uint8_t> obraz_;  // empty until a command touches a fresh card's image
    bool fpgaBezi_ = false;
    std::string verzeFpga_;

    std::string ramec_;
    bool vRamci_ = false;
    std::deque<Odpoved> odpovedi_;
    std::vector<uint32_t> postizenych_;  // commands each configured fault has hit so far
    PriNabehu priNabehu_;
    uint64_t prijate_ = 0, odmitnute_ = 0;
};

}  // namespace sim
