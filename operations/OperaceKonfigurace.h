// The configuration block of the multifunction cards (the power-up state of the digital
// outputs and, on a card with analog outputs, of those): reading it, writing new values
// into it, and the default values an editor starts from. Each returns a result record:
// an outcome to switch on, the values, and the text for panel 0 (the same text a
// command shows). The status texts on the way go to the platform::Hlaseni given.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "access/U_KxType.h"
#include "memory/KonfiguraceMCU.h"
#include "platform/Pumpa.h"

enum class VysledekKonfigurace {
    Nactena,     // read
    Zapsana,     // written
    Vychozi,     // the default values, nothing read or written
    ChybaCteni,  // the block could not be read ("Chyba čtení EEPROM")
    ChybaZapisu, // the block could not be written (its message)
};

struct KonfiguraceKarty {
    VysledekKonfigurace Stav = VysledekKonfigurace::ChybaCteni;
    PocatecniStav Hodnoty;  // as read, as written, or the defaults
    std::string Zprava;     // "Konfigurační paměť načtena", "... zapsána", or the failure's message
};

// "Probíhá čtení konfigurační paměti ...", then the block.
KonfiguraceKarty CtiKonfiguraciKarty(TKarta& karta, const platform::Hlaseni& hlaseni);

// What a write changes; a value not given keeps what the card holds.
struct ZmenaKonfigurace {
    std::optional<uint8_t> DOUT;
    std::array<std::optional<std::array<uint16_t, 3>>, 2> AOUT;  // [output] codes of the three ranges
    bool SAOUT = false;  // the card has analog outputs: their fields are written
};

// Reads the block (every byte the program does not use is kept as read), puts the
// changes into it and writes it back: "Probíhá čtení konfigurační paměti ...", "Probíhá
// zápis konfigurační paměti ...".
KonfiguraceKarty ZapisKonfiguraciKarty(TKarta& karta, const ZmenaKonfigurace& zmena, const platform::Hlaseni& hlaseni);

// The defaults an editor starts from: every digital output off, every analog output at
// 0 V in each range. Nothing touches the card; the text says how they reach it.
KonfiguraceKarty VychoziKonfigurace();
