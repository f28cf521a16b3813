// The exports of a Windows DLL read from its file (PE32 or PE32+), on any system: what
// GetProcAddress can find in it, and, for a 32-bit DLL, whether each function returns
// the way __stdcall does (the callee pops its arguments: `ret N`).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace exporty {

struct Export {
    std::string jmeno;
    uint32_t rva = 0;        // the function's address relative to the image
    bool presmerovany = false;  // a forwarder ("OTHER.Name"), no code here
};

struct ObrazPE {
    bool bity64 = false;
    uint16_t stroj = 0;          // COFF machine: 0x14C i386, 0x8664 x86-64
    std::vector<Export> exporty;  // by name, in the table's (sorted) order
    std::vector<uint8_t> data;   // the whole file
    struct Sekce {
        uint32_t va, velikost, souborOd, souborVelikost;
    };
    std::vector<Sekce> sekce;

    // File offset of an RVA, when the file holds it.
    std::optional<size_t> Offset(uint32_t rva) const;
};

// Reads the file; nullopt with *chyba set when it is no PE image (or a damaged one).
std::optional<ObrazPE> CtiPE(const std::vector<uint8_t>& data, std::string* chyba);

// The argument bytes of a 32-bit Windows compiler's stdcall decoration: "_Name@8" and
// "Name@8" give 8; nullopt for an undecorated name.
std::optional<uint32_t> BajtyZDekorace(const std::string& jmeno);

// The undecorated name: "_OX952_Open@8" and "OX952_Open@8" give "OX952_Open".
std::string BezDekorace(const std::string& jmeno);

enum class Konvence {
    Stdcall,         // the function returns with `ret N` for the expected N (or its name says @N)
    NeniStdcall,     // its code has no `ret N` for the expected N: it leaves its arguments to the caller
    BezArgumentu,    // no arguments: both conventions are the same code
    Nezjisteno,      // 64-bit image (one convention only), or code outside the file
};

struct Posudek {
    Konvence konvence;
    std::string duvod;
};

// Judges one export of a 32-bit image whose arguments take `bajtyArgumentu` bytes.
// The code is read from the function's start to the next export's (at most 4 KiB),
// following a final jump to another function of the image once (a tail call).
Posudek PosudKonvenci(const ObrazPE& obraz, const Export& e, uint32_t bajtyArgumentu);

}  // namespace exporty
