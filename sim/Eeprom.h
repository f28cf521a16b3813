// The bridge's serial EEPROM: 64 words of 16 bits behind OX952_EEPROM_RD / _WR.
// Its default content follows the bridge's EEPROM format: a header word 0x96xx, the
// bridge's own configuration zones, and Zone5 holding the configuration program's
// entries. A state file keeps written words across runs like the real chip does.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "sim/SouborStavu.h"

namespace sim {

class EepromMostu {
public:
    static constexpr uint32_t POCET_SLOV = 64;
    using Obraz = std::array<uint16_t, POCET_SLOV>;

    // Word address where the default image's Zone5 entries begin.
    static constexpr uint32_t VYCHOZI_ZONE5 = 9;

    // The content of a fresh card.
    static Obraz VychoziObraz();

    // `souborStavu`: where written words persist (empty: nowhere). When the file exists
    // its content replaces `obraz`; a file that is not an EEPROM state file (also a
    // FIFO, a device, a directory or a file far too large, refused before reading)
    // throws ChybaSouboruStavu naming it.
    EepromMostu(const Obraz& obraz, const std::string& souborStavu);

    // Words that fail to read or write with `kod`.
    void NastavPoruchy(std::set<uint32_t> cteni, std::set<uint32_t> zapis, uint32_t kod);
    // Words whose read or write throws std::runtime_error, and words whose write reports
    // success but leaves the old word (a worn cell).
    void NastavVyjimky(std::set<uint32_t> cteni, std::set<uint32_t> zapis, std::set<uint32_t> ztraceneZapisy);

    // With a state file, the file is the chip that every process using the state
    // directory shares: a read first takes over the file when another process (or
    // another instance) has replaced it since (KOD_CTENI_STAVU when that file cannot
    // be used), and a write, under the file's lock, puts the word into the file's
    // latest content, so a word another process wrote is never written back stale.
    uint32_t Cti(uint32_t adresa, uint16_t* slovo);
    // Stores the word and, with a state file, saves the image (temporary file and
    // rename, so a crash never leaves half a file). A failed save keeps the old word.
    uint32_t Zapis(uint32_t adresa, uint16_t slovo);

    const Obraz& Slova() const { return slova_; }

    // Text form of a state file, and its reading (throws ChybaSouboruStavu).
    static std::string DoTextu(const Obraz& obraz);
    static Obraz ZTextu(const std::string& text, const std::string& soubor);

    // The largest state file read: the written form is 360 bytes; a hand-edited one may
    // space its words differently.
    static constexpr size_t NEJVETSI_SOUBOR = 4096;

private:
    // Takes over the state file when it was replaced since it was last read or written.
    void Obnov();

    Obraz slova_{};
    SouborStavu soubor_;
    std::set<uint32_t> chybaCteni_;
    std::set<uint32_t> chybaZapisu_;
    uint32_t kodChyby_ = 0;
    std::set<uint32_t> vyjimkaCteni_;
    std::set<uint32_t> vyjimkaZapisu_;
    std::set<uint32_t> ztraceneZapisy_;
};

}  // namespace sim
