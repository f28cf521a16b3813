// The FPGA image kept by the card's microcontroller (multifunction and counter cards):
// backing it up into a file, writing a firmware file over it, and rebooting the FPGA
// from it. Each operation programs the UART first, reports progress as status texts and
// its block counts as numbers (platform::Hlaseni; an empty sink reports nothing) and
// lets the user interface process its messages between blocks. Nothing here knows a
// widget.
#pragma once

#include <cstdint>
#include <string>

#include "access/U_KxType.h"
#include "platform/Cas.h"
#include "platform/Pumpa.h"

// The image area: blocks 512 to 2047 of the microcontroller's memory. Block i of a
// file goes to block FPGA_PRVNI_BLOK + i.
inline constexpr uint16_t FPGA_PRVNI_BLOK = 512;
inline constexpr uint32_t FPGA_POCET_BLOKU = 1536;
inline constexpr uint32_t FPGA_VELIKOST_BLOKU = 256;
inline constexpr uint64_t FPGA_VELIKOST_OBRAZU = uint64_t{FPGA_POCET_BLOKU} * FPGA_VELIKOST_BLOKU;

// "Zaloha_" + the first `znaku` characters (the family record's ZnakuZalohy) of the type designation + "_" + year mod 100,
// month, day + "_" + hour, minute, second (each without leading zeros) + ".rbf".
// 5 March 2009 14:07:09, MFX-5380KN: "Zaloha_MFX-5380KN_935_1479.rbf".
std::string JmenoZalohy(const std::string& typoveOznaceni, size_t znaku, const platform::DatumCas& kdy);

// Where a backup named `jmeno` goes in `slozka`: that name, or, when a file of that name
// exists already (the name's fields have no leading zeros, so two times can give one
// name), the name with "_2", "_3", ... before ".rbf", so that no backup is overwritten.
std::string CestaZalohy(const std::string& slozka, const std::string& jmeno);

// The folder a file lies in ("." for a bare name).
std::string SlozkaSouboru(const std::string& soubor);

// Checks a firmware file before anything touches the card: it must exist, be a regular
// file that can be opened for reading, and hold at least one byte and no more than the
// image area. False with the
// message otherwise ("Soubor X nenalezen" for a missing file).
bool OverSouborFirmware(const std::string& soubor, std::string& zprava);

// Reads the 1536 blocks of the image into the file `cesta`; the progress counts down
// from 1536 to 1. While it runs the data goes to `cesta` + ".neuplna", created only where
// no entry of that name exists (never through a link), which becomes `cesta` only when
// every block was stored and `cesta` is still free, and is removed otherwise: a failed
// backup never leaves a file that looks complete, and nothing else is ever overwritten.
// The file is created before the card is touched. Failure: "Chyba čtení firmware", with
// the system's reason after ": " when a local file failed. A connection closed
// meanwhile (by a handler run between blocks) ends it the same way.
bool ZalohujFirmware(TKarta& karta, const platform::Hlaseni& hlaseni, const std::string& cesta,
                     std::string& zprava);

// Writes the file block by block from block 512, a short last block filled with 0x00;
// each block's acceptance by the microcontroller is its verification. The progress
// counts down from the number of blocks to 1. Failures: the file's own check
// (OverSouborFirmware, before the card is touched), "Chyba zápisu firmware" (no reply,
// or the file cannot be read, then with the reason), "Chyba verifikace firmware" (a block not accepted).
// `zapsanoBloku`, when given, tells how many blocks were sent to the card.
bool ZapisFirmware(TKarta& karta, const platform::Hlaseni& hlaseni, const std::string& soubor, std::string& zprava,
                   uint32_t* zapsanoBloku = nullptr);

// Has the microcontroller reboot the FPGA from its image. "Probíhá reboot FPGA ..." and,
// when the reply came, "Reboot FPGA proveden" go to the sink; failure: "Chyba reboot FPGA".
bool RebootFPGA(TKarta& karta, const platform::Hlaseni& hlaseni, std::string& zprava);

// What a complete write came to, judged after the reboot (answered or not) and the card's
// new identification in `karta`: empty when the FPGA runs the new image; otherwise the
// text that says why not and what to do. A reboot without an answer leaves the FPGA on
// its previous image; an FPGA that did not come up from the new one gets the backup of
// this run, `zaloha` (empty: none was made), named as the one to write back.
std::string VysledekZapisu(const TKarta& karta, bool rebootProveden, const std::string& zaloha);
