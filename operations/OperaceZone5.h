// Zone5 of the digital I/O cards (the power-up configuration in the bridge EEPROM):
// reading it and writing new values into it. Each returns a result record: an outcome
// to switch on, the values, and the text for panel 0 (the same text a command shows).
// The status texts on the way (kProbihaCteniKonfigurace, the failure's text) go
// to the platform::Panel0 given; neither lets the window process its messages.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "access/U_KxType.h"
#include "drivers/U_GDV.h"
#include "platform/Pumpa.h"

enum class VysledekZone5 {
    Nactena,      // read to its end word
    Zapsana,      // the image written and read back
    NeniDIO,      // the card is no digital I/O card: nothing was touched
    ChybaCteni,   // Zone5 could not be read (missing, incomplete, bad data, EEPROM error)
    ChybaZapisu,  // the image could not be written (no room, EEPROM error)
};

// What Zone5 holds (or was given): the power-up output of each port, the direction
// byte (the model's direction rule applied) and the pull-up byte.
struct HodnotyZone5 {
    std::array<uint8_t, GDV_POCET_PORTU> Vystupy{};
    uint8_t Smer = 0;
    uint8_t PullUp = GDV_PULLUP_ON;
};

struct Zone5Karty {
    VysledekZone5 Stav = VysledekZone5::ChybaCteni;
    HodnotyZone5 Hodnoty;  // as read, or as written
    // Nactena: kKonfiguraceNactena; Zapsana: the write's last text ("Konfigurační
    // paměť zapsána ..."); a failure: its text, the last one panel 0 got.
    std::string Zprava;
};

// kProbihaCteniKonfigurace, then the entries to the end word.
Zone5Karty CtiZone5Karty(TKarta& karta, const platform::Panel0& panel0);

// What a write sets; a value not given keeps what Zone5 holds, which is read first
// (ChybaCteni when it cannot be, and nothing is written). The direction is taken as
// the model takes it (bits 6-7 off, fixed ports by the model's wiring).
struct ZmenaZone5 {
    std::optional<uint8_t> Smer;
    std::optional<uint8_t> PullUp;
    std::array<std::optional<uint8_t>, GDV_POCET_PORTU> Vystupy{};
};

// kProbihaZapisKonfigurace, the image written so that an interruption leaves
// Zone5 reading as before or as the defaults, then read back.
Zone5Karty ZapisZone5Karty(TKarta& karta, const ZmenaZone5& zmena, const platform::Panel0& panel0);
