// The card record TKarta and the byte access through which every card register is
// reached (ZapisBajt / CtiBajt).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "access/Ox952Api.h"
#include "platform/Knihovna.h"
#include "platform/Ochrana.h"
#include "platform/Vlakno.h"

// A mapped register window: the base address the driver library handed out and the
// way to reach it. With both accessors set (a library that cannot map the card into
// the process), every byte access is one accessor call; otherwise one volatile byte
// access at base + offset.
struct OknoRegistru {
    void* Baze = nullptr;
    OX952_BAR_Read8_t Cti = nullptr;
    OX952_BAR_Write8_t Zapis = nullptr;

    bool operator==(const OknoRegistru&) const = default;
};

// What the microcontroller link (link/VRP.h) has learnt of the checksums of this card's
// replies, kept with the card record so that it holds for every operation on the card.
// One entry per command whose reply data is kept: [0] identification, [1] block read.
struct SouctyOdpovediMCU {
    // Replies in a row, each unlike the one counted before it, whose checksum added up
    // (since the last reply taken without that); and a digest of the last one counted.
    std::array<uint32_t, 2> SediVRade{};
    std::array<uint32_t, 2> OtiskPosledni{};
    // Replies taken although their checksum did not add up, because two attempts
    // brought the very same characters.
    std::array<uint32_t, 2> PrijatoOpakovanim{};
    bool OznameniCeka = false;  // the notice of such a reply is due in panel 0
    bool Oznameno = false;      // ... and is given once per card
};

struct TKarta {
    platform::HKnihovna Knihovna = nullptr;
    uint32_t KodModelu = 0;
    uint32_t Bus = 0;
    uint32_t Slot = 0;
    std::string Model;
    std::string JmenoKnihovny;
    int32_t Index = 0;
    OknoRegistru BAR05;
    uint32_t BAR05Delka = 0;
    OknoRegistru BAR11;
    uint32_t BAR11Delka = 0;
    OknoRegistru BAR13;
    uint32_t BAR13Delka = 0;
    OX952_IRQ_Wait_t FnIRQ_Wait = nullptr;
    OX952_IRQ_Count_t FnIRQ_Count = nullptr;
    uint32_t AdresaZone5 = 0;
    OX952_EEPROM_RD_t FnEEPROM_RD = nullptr;
    OX952_EEPROM_WR_t FnEEPROM_WR = nullptr;
    std::string TypoveOznaceni;
    std::string VyrobniCislo;
    std::string FirmwareMCU;
    std::string FirmwareFPGA;
    std::string StavFPGA;
    std::string CardIDText;
    uint8_t LogikaTyp = 0;
    uint8_t LogikaVerze = 0;
    uint8_t CardID = 0;
    uint8_t Otevrena = 0;
    uint8_t Pouzita = 0;
    uint8_t InfoNacteno = 0;
    SouctyOdpovediMCU SouctyMCU;
    // The running interrupt test thread of the card's window; empty when there is none.
    std::shared_ptr<platform::Vlakno> VlaknoIRQ;
};

// One 8-bit write / read at a byte offset of a mapped window; never cached, merged,
// reordered or dropped. An exception inside the library's accessors goes on to the
// caller as a C++ exception, a structured one (Windows) as platform::StrukturovanaVyjimka.
inline void ZapisBajt(const OknoRegistru& okno, uint32_t offset, uint8_t hodnota) {
    if (okno.Zapis != nullptr && okno.Cti != nullptr) {
        platform::VolejSPrevodem([&] { okno.Zapis(okno.Baze, offset, hodnota); });
    } else {
        *(static_cast<volatile uint8_t*>(okno.Baze) + offset) = hodnota;
    }
}

inline uint8_t CtiBajt(const OknoRegistru& okno, uint32_t offset) {
    if (okno.Zapis != nullptr && okno.Cti != nullptr)
        return platform::VolejSPrevodem([&] { return okno.Cti(okno.Baze, offset); });
    return *(static_cast<const volatile uint8_t*>(okno.Baze) + offset);
}

// A wider value in consecutive registers 4 bytes apart, least significant byte first:
// four byte accesses in that order.
inline void Zapis32(const OknoRegistru& okno, uint32_t offset, uint32_t hodnota) {
    for (uint32_t i = 0; i < 4; ++i) ZapisBajt(okno, offset + 4 * i, static_cast<uint8_t>(hodnota >> (8 * i)));
}

inline uint32_t Cti32(const OknoRegistru& okno, uint32_t offset) {
    uint32_t hodnota = 0;
    for (uint32_t i = 0; i < 4; ++i) hodnota |= uint32_t{CtiBajt(okno, offset + 4 * i)} << (8 * i);
    return hodnota;
}
