// Files and paths. Inside the program a path is a UTF-8 string, whatever the system:
// Linux takes those bytes as they are, Windows gets the wide form (its narrow file
// functions would read the string in the ANSI code page and lose every Czech letter
// that page lacks). Everything that opens a file or asks about one goes through
// CestaZUtf8; a path shown to the user goes through NativniCesta.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The path for a UTF-8 file name (on Linux: the bytes themselves).
std::filesystem::path CestaZUtf8(std::string_view utf8);
// A path back as UTF-8 text.
std::string Utf8ZCesty(const std::filesystem::path& cesta);
// The same with '/' between its parts on every system (Windows takes it as well), as a
// configuration file writes paths: "stav/KN-1.eeprom".
std::string ObecnaCesta(const std::filesystem::path& cesta);
// A path as the system writes it, for messages: "a/b.rbf" stays on Linux and is
// "a\b.rbf" on Windows.
std::string NativniCesta(std::string utf8);

// Writes `obsah` to `soubor` so that a crash or a full disk never leaves half a file:
// into `soubor` + ".tmp" first, flushed to the disk, then put in place of `soubor`,
// replacing a file of that name. Binary: the bytes go in as they are. "" on success,
// otherwise what failed.
std::string ZapisSouborNahrazenim(const std::filesystem::path& soubor, std::string_view obsah);

// What a file that is read whole must be, and the words its check says so in.
struct DruhSouboru {
    const char* jmenovka;      // what the messages call it: "Soubor", "Soubor propojky"
    const char* neniSouborem;  // after the name, for a folder, FIFO or device: "není soubor s firmware FPGA"
    uint64_t nejvyse;          // the largest size in bytes
    const char* vetsiNez;      // after the name, for a larger file: "je větší než obraz FPGA"
};

// Checks a file before a byte of it is read: it must exist, be a regular file (a FIFO is
// never opened, so nothing waits for a writer; a device is never read), hold at least
// one byte and no more than `druh.nejvyse` (a sparse file counts by its size), and open
// for reading. "" when it may be read; otherwise the message, `druh.jmenovka` and the
// path first: "Soubor X nenalezen", "... není soubor s firmware FPGA", "... je prázdný",
// "... je větší než obraz FPGA (nejvýše 393216 bajtů)", "... nelze číst: " + the reason.
std::string OverCtenySoubor(const std::string& soubor, const DruhSouboru& druh);

}  // namespace platform
