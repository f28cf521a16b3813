// The status texts of the card memory operations that more than one unit shows: the
// operations themselves, the card windows (panel 0) and the headless commands (stderr
// and stdout) name them here, so that each text is written once.
#pragma once

// The configuration memories: the microcontroller's configuration block and Zone5.
inline constexpr const char* kProbihaCteniKonfigurace = "Probíhá čtení konfigurační paměti ...";
inline constexpr const char* kProbihaZapisKonfigurace = "Probíhá zápis konfigurační paměti ...";
inline constexpr const char* kKonfiguraceNactena = "Konfigurační paměť načtena";
inline constexpr const char* kKonfiguraceZapsana = "Konfigurační paměť zapsána";
inline constexpr const char* kChybaCteniEEPROM = "Chyba čtení EEPROM";
inline constexpr const char* kChybaZapisuEEPROM = "Chyba zápisu EEPROM";
// The default power-up values put into a window's editor, not yet into the card.
inline constexpr const char* kVychoziVEditoru =
    "Výchozí nastavení je v editoru; do karty ho zapíše tlačítko „Zapsat konfiguraci“";

// The FPGA image: backup, write, reboot, restart.
inline constexpr const char* kProbihaUkladaniZalohy = "Probíhá ukládání záložní kopie firmware  ...";
inline constexpr const char* kProbihaZapisFirmware = "Probíhá zápis firmware ...";
inline constexpr const char* kProbihaRebootFPGA = "Probíhá reboot FPGA ...";
inline constexpr const char* kProbihaRestartKarty = "Probíhá restart karty ...";
inline constexpr const char* kKartaNaprogramovana = "Karta naprogramována";
inline constexpr const char* kKartaRestartovana = "Karty restartována";
// The running counts of the image's blocks: each phase's text, before its count
// (platform::PocetBloku: "Probíhá zápis firmware (1536)", "(1535)", ...). The backup's
// phase names the backup's file after it.
inline constexpr const char* kFazeZapisuFirmware = "Probíhá zápis firmware";
inline constexpr const char* kFazeZalohyFirmware = "Probíhá ukládání záložní kopie firmware ";
