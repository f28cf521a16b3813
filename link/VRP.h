// The link to a card's microcontroller: the bridge UART in the card's BAR05 window,
// driven by polling, and the framed ASCII-hex commands spoken over it.
//
// A frame is '{', the message bytes as hex pairs (high digit first), the checksum
// pair (two's complement of the 8-bit sum of the message bytes) and '}'. Replies are
// judged by their length and their braces first (VRP_Exchange), then by the characters
// each command reads at fixed positions. The replies whose data is kept (identification
// and block read) are judged by their checksum too, within the same three attempts:
// a reply whose pairs and checksum do not add up to 0 is asked for again. A card whose
// microcontroller sums its replies by some other rule must keep working, so such a reply
// is taken when two attempts brought the very same characters, unless this card's
// replies of that command have shown that they do add up (VRP_SEDI_PRO_PRAVIDLO of them
// in a row): then a mismatch is a garbled reply, and a repeated one is refused as well.
//
// Every user calls VRP_Init first; the commands do not program the UART themselves.
// Only one thread uses the port, one exchange at a time; nothing here raises.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "access/U_KxType.h"

// The send buffer: a longer request is refused, never sent in part.
inline constexpr uint16_t VRP_VELIKOST_BUFFERU = 1000;
// Time-out of one reply in milliseconds, the whole reply measured from its request.
inline constexpr uint32_t VRP_TIMEOUT_MS = 500;
inline constexpr int VRP_POCET_POKUSU = 3;

// Command codes and the lengths of their requests and replies, in characters.
inline constexpr uint8_t VRP_POVEL_IDENTIFIKACE = 0x00;
inline constexpr uint8_t VRP_POVEL_REBOOT_FPGA = 0x02;
inline constexpr uint8_t VRP_POVEL_CTI_BLOK = 0x0A;
inline constexpr uint8_t VRP_POVEL_ZAPIS_BLOK = 0x0B;

inline constexpr uint16_t VRP_DELKA_ODPOVEDI_0 = 198;
inline constexpr uint16_t VRP_DELKA_ODPOVEDI_2 = 6;
inline constexpr uint16_t VRP_DELKA_ODPOVEDI_A = 522;
inline constexpr uint16_t VRP_DELKA_ODPOVEDI_B = 12;

inline constexpr size_t VRP_DELKA_IDENTITY = 96;  // characters of the identification text
inline constexpr size_t VRP_VELIKOST_BLOKU = 256; // bytes of one memory block

// Replies of one command in a row, each unlike the one before, whose checksum added up,
// after which that card's replies of that command are known to follow the checksum rule
// of the requests. A card that sums by another rule adds up by chance in about one reply
// of 128 to 256; four different ones in a row are out of its reach.
inline constexpr uint32_t VRP_SEDI_PRO_PRAVIDLO = 4;

// The notice, once per card, that a reply was taken although its checksum did not add up.
inline constexpr const char* VRP_OZNAMENI_SOUCTU =
    "Kontrolní součet odpovědi mikropočítače nesouhlasí; přijímají se jen dvakrát shodné odpovědi";

// Bounds of the polling loops, so that a UART that reads all ones or all zeros (a
// removed card, a stale base) ends in a failed exchange rather than a hang.
// Characters one flush reads at most: four times the longest reply and a full FIFO.
inline constexpr uint32_t VRP_MAX_VYPRAZDNENI = 4 * (VRP_DELKA_ODPOVEDI_A + 128);
// Polls of a busy transmitter without sleeping, then the longest wait in ms for it to
// take one byte. A line fast enough for the longest reply within its 500 ms time-out
// sends a character in under 1 ms, so 20 ms is that many character times over.
inline constexpr uint32_t VRP_RYCHLYCH_DOTAZU_VYSILACE = 4096;
inline constexpr uint32_t VRP_MAX_CEKANI_VYSILACE_MS = 20;
// Before a retry the line counts as quiet when no character came for this long
// (two character times at the slowest such line).
inline constexpr uint32_t VRP_TICHO_MS = 2;

// Programs the UART: FIFOs cleared and deep, divisor 2, 8N1, no interrupts, RTS on,
// automatic RTS flow control with trigger levels 60 / 120. Calling it again is harmless.
void VRP_Init(const OknoRegistru& baze);

// Reads and discards whatever waits in the receive FIFO; returns the last byte (0 if none).
// Reads at most VRP_MAX_VYPRAZDNENI characters; `vyprazdneno`, when given, tells whether
// the FIFO was found empty within that bound.
uint8_t VRP_FlushRx(const OknoRegistru& baze, bool* vyprazdneno = nullptr);

// At most two polls, each empty one followed by a 1 ms sleep. Nothing received:
// bajt = 0 and zadnaData = true.
void VRP_GetByte(const OknoRegistru& baze, uint8_t& bajt, bool& zadnaData);

// Sends `pocet` bytes, waiting before each for the transmitter. Returns false and sends
// nothing when `pocet` exceeds the send buffer; false too when the transmitter stays
// busy longer than VRP_MAX_CEKANI_VYSILACE_MS (the rest is not sent).
bool VRP_SendBytes(const OknoRegistru& baze, const uint8_t* data, uint16_t pocet);

// Receives up to `ocekavano` bytes into `buffer` until they have all come or more than
// `timeoutMs` have passed since the call began (correct across the tick counter's wrap).
// Bytes beyond `ocekavano` stay in the FIFO.
void VRP_ReceiveBytes(const OknoRegistru& baze, uint32_t timeoutMs, uint16_t ocekavano, uint16_t& prijato,
                      uint8_t* buffer);

// Request and reply with up to three attempts; before each the reply's first
// `delkaOdpovedi` bytes are zeroed and the receiver flushed. True when the last attempt
// received exactly `delkaOdpovedi` characters framed by '{' and '}'; an attempt whose
// characters are not one frame (the tail of a late earlier reply ahead of this one)
// is retried like a short one. Before a retry the line is left to go quiet, so that a
// late reply to the failed attempt cannot spoil the next one. An attempt whose receiver
// cannot be emptied or whose transmitter stays busy fails without waiting for a reply. A request longer than the send buffer is refused:
// false, prijato = 0, nothing touched.
bool VRP_Exchange(const OknoRegistru& baze, uint32_t timeoutMs, const uint8_t* pozadavek, uint16_t delkaPozadavku,
                  uint16_t delkaOdpovedi, uint8_t* odpoved, uint16_t& prijato);

// '0'..'9', 'A'..'F' for the low 4 bits of `hodnota`.
char VRP_HexDigit(uint8_t hodnota);
void VRP_ByteToHex(uint8_t bajt, char& vyssi, char& nizsi);
// True when both characters are hex digits (either case); only then is `bajt` set.
bool VRP_HexToByte(char vyssi, char nizsi, uint8_t& bajt);

// Identification: on success `text` holds the 96 bytes of the identification text
// (0x00 included); on failure it is left unchanged. `soucty`: what is known of this
// card's reply checksums, brought up to date (none: the reply is judged on its own).
bool VRP_Povel_0(const OknoRegistru& baze, std::string& text, SouctyOdpovediMCU* soucty = nullptr);

// FPGA reboot: true when the 6-character reply came.
bool VRP_Povel_2(const OknoRegistru& baze);

// While one lives (on the user-interface thread), the waits for a reply let the window
// process its messages every platform::kKrokCekaniMs: for the FPGA reboot, whose
// unanswered reply costs its attempts' time-outs, about 1.5 s.
class VRP_ZpravyBehemCekani {
public:
    VRP_ZpravyBehemCekani();
    ~VRP_ZpravyBehemCekani();
    VRP_ZpravyBehemCekani(const VRP_ZpravyBehemCekani&) = delete;
    VRP_ZpravyBehemCekani& operator=(const VRP_ZpravyBehemCekani&) = delete;
};

// Reads block `blok` into `data`. An attempt whose reply has an invalid pair where the
// data lies, or whose checksum does not add up (see above), is a failed attempt. False
// when no attempt was taken; `data` may then hold bytes of a refused reply. `soucty`
// as for VRP_Povel_0.
bool VRP_Povel_A(const OknoRegistru& baze, uint16_t blok, std::span<uint8_t, VRP_VELIKOST_BLOKU> data,
                 SouctyOdpovediMCU* soucty = nullptr);

// True once per card, when a reply has been taken although its checksum did not add up:
// the caller then puts VRP_OZNAMENI_SOUCTU into panel 0.
bool VRP_VezmiOznameni(SouctyOdpovediMCU& soucty);

// Writes block `blok`. True when the 12-character reply came; `prijato` tells whether
// its status pair was "00" (written and verified).
bool VRP_Povel_B(const OknoRegistru& baze, uint16_t blok, std::span<const uint8_t, VRP_VELIKOST_BLOKU> data,
                 bool& prijato);
