// Identification and Info of an open card: the identity its family reads (the
// microcontroller's identity text, or the digital I/O card's fixed texts), the Card ID
// and the logic device's type and version, and the rows of the Info tab made from
// them. The start-up walk (the overview and `trivalo list`), a card window's way back
// after a reboot and any other front end call the same function.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "access/U_KxType.h"

struct PopisRodiny;

enum class VysledekZjisteni {
    Zjistena,             // identified and its Info read
    Nepodporovana,        // no family drives the model ("Nepodporovaná karta")
    Neotevrena,           // the connection is not open ("Karta není otevřena")
    IdentifikaceSelhala,  // the identification failed; the Info was read all the same
    InfoSelhalo,          // identified, the Info could not be read
};

struct ZjisteniKarty {
    VysledekZjisteni Stav = VysledekZjisteni::Neotevrena;
    // Every text a step gave, in order: the identification's failure, the link's
    // checksum notice (VRP_OZNAMENI_SOUCTU) when one is due, the Info's failure. Empty
    // when all went well.
    std::vector<std::string> Zpravy;
    // "Ok" when the card was identified and read; the first failing step's text
    // otherwise.
    std::string Zprava;
};

// How the steps follow each other.
struct ZadaniZjisteni {
    // true (the start-up walk): every step judged on its own, a failed identification
    // does not stop the Info, whose registers still answer, and a checksum notice due on
    // the link is taken between them. false (the way back after a reboot): a failed
    // identification ends it, and a notice is left to the front end's own texts.
    bool KazdyKrok = true;
    // Runs between the two when the identification succeeded (a window fills its Info
    // tab from the identity at once).
    std::function<void()> PoIdentifikaci;
};

// Identifies the card and reads its Info.
ZjisteniKarty ZjistiKartu(TKarta& karta, const ZadaniZjisteni& zadani = {});

// One row of the Info tab: its caption (UTF-8) and its value. Identity texts are the
// card's bytes as it gave them, one character per byte (a front end shows each byte
// as the character of that code), padding included.
struct RadekInfo {
    std::string Popisek;
    std::string Hodnota;
};

// The Info tab's rows for a card of the family: ten for a card with a microcontroller
// (PCI VID ... "Stav konfigurace FPGA"), seven otherwise (... "Firmware CPLD").
std::vector<RadekInfo> RadkyInfo(const TKarta& karta, const PopisRodiny& rodina);

// The maker's PCI vendor ID, as row 0 shows it.
inline constexpr const char* kPciVidKarty = "1415";
