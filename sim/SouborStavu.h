// A card's state files: where in its state directory each memory persists, and how a
// state file is read and written. A state file is the card's memory as every process
// using that state directory sees it: it is read only when it is a regular file of a
// plausible size, it is replaced whole (a new file, created under a name of its own,
// renamed over it) so that it always holds one complete content, and an update happens
// under a lock and on top of the latest content, so that one process never writes back
// a stale copy over what another one has written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// "<serial number><pripona>" with every character other than a letter, a digit, '-',
// '_' and '.' replaced by '_', so the name stays a plain file inside the state
// directory whatever the serial number holds ("../x" gives ".._x", "" gives "_").
std::string JmenoSouboruStavu(const std::string& vyrobniCislo, std::string_view pripona);

// Writes `obsah` to a new temporary file beside `soubor` (created exclusively under a
// name nobody else uses, never through a link), flushes it to the disk and renames it
// over `soubor`; creates the directory when it does not exist yet. Returns "" on
// success, otherwise what went wrong (the old file is then untouched). `zapsany`, when
// given, receives the file written, open (a descriptor on Linux, a HANDLE on Windows;
// -1 on failure); the caller closes it. `naDisk` false skips the flush: for a state
// that would not outlive a power cut anyway (a powered card's), the rename alone keeps
// the file whole for every process.
std::string ZapisSouborStavu(const std::filesystem::path& soubor, std::string_view obsah,
                             intptr_t* zapsany = nullptr, bool naDisk = true);

// Which file a path named when it was read or written: device (volume) and inode (file
// index), size and last write (ns on Linux, 100 ns on Windows).
struct SouborStavu_Identita_t {
    uint64_t zarizeni = 0, uzel = 0, velikost = 0;
    int64_t zmena = 0;
    bool operator==(const SouborStavu_Identita_t&) const = default;
};

// One memory's state file, as one simulated card holds it. Not thread-safe: the card's
// model calls it under its own lock.
class SouborStavu {
public:
    // `cesta` empty: the memory lives only as long as the process. `druh` names the
    // kind of file in messages ("an EEPROM state file"); a file outside
    // `nejmensi`..`nejvetsi` bytes is refused before it is read. `kontrola`, when given,
    // throws ChybaSouboruStavu for a content that is not such a file.
    using Kontrola = std::function<void(const std::string& obsah)>;
    // `naDisk` as for ZapisSouborStavu.
    SouborStavu(std::filesystem::path cesta, std::string druh, size_t nejmensi, size_t nejvetsi,
                Kontrola kontrola = {}, bool naDisk = true);
    ~SouborStavu();
    SouborStavu(const SouborStavu&) = delete;
    SouborStavu& operator=(const SouborStavu&) = delete;

    bool Zadny() const { return cesta_.empty(); }
    const std::filesystem::path& Cesta() const { return cesta_; }

    // The file's content; nothing when there is no file yet (a fresh card). Before
    // reading, the file must be a regular file (a FIFO, a device or a directory is
    // refused without waiting on it) within the size limits, and its content must pass
    // the check. Throws ChybaSouboruStavu (sim/Konfigurace.h) naming the file otherwise;
    // a refused file is not taken for the one last read, so it stays "changed".
    std::optional<std::string> Nacti();

    // True when the file at the path is not the one last read or written here: another
    // process (or another instance) has replaced it since, or it has appeared. A file
    // that has disappeared counts as unchanged: the memory keeps what it holds, and the
    // next write makes the file again.
    bool Zmenen() const;

    // One update under the file's lock ("<file>.lock" beside it, flock; LockFileEx on Windows), which every
    // process and instance takes for its updates. `zmena` gets the file's content when
    // it differs from the one last read or written here (the caller takes it over
    // first), nothing otherwise, and returns the new content, which then replaces the
    // file. Returns "" on success, otherwise what went wrong (also when `zmena` or the
    // reading threw); the file is then as it was.
    using Zmena = std::function<std::string(const std::optional<std::string>& novejsi)>;
    std::string Aktualizuj(const Zmena& zmena);

private:
    void Zapamatuj(intptr_t soubor);
    std::string Zamkni();

    std::filesystem::path cesta_;
    std::string druh_;
    size_t nejmensi_;
    size_t nejvetsi_;
    Kontrola kontrola_;
    bool naDisk_;
    // The file last read or written, held open so that its inode cannot be reused by
    // another file while it is compared with what the path names, and its metadata then.
    // Linux: descriptors; Windows: HANDLEs.
    intptr_t znamy_ = -1;
    SouborStavu_Identita_t znamyStav_;
    intptr_t zamek_ = -1;  // the open lock file
};

}  // namespace sim
