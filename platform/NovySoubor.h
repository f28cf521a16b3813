// Files the program creates next to files it must never touch: a new file made only
// where no directory entry of that name exists (a dangling link counts as one), never
// through a link, and moved to its final name only when that name is still free.
// Failures carry the system's reason. Paths are UTF-8.
// Linux: open with O_CREAT|O_EXCL|O_NOFOLLOW, renameat2 with RENAME_NOREPLACE.
// Windows: CreateFileW with CREATE_NEW (which refuses any entry of the name, a link
// included), MoveFileExW without MOVEFILE_REPLACE_EXISTING.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class NovySoubor {
public:
    NovySoubor() = default;
    ~NovySoubor();
    NovySoubor(const NovySoubor&) = delete;
    NovySoubor& operator=(const NovySoubor&) = delete;

    // Creates `cesta` for writing; false with the reason when any entry of that name
    // exists or it cannot be made. `ctenaBehem`: other programs may read it while it is
    // written (a recording watched as it grows); Linux never locks a file anyway.
    bool Vytvor(const std::string& cesta, std::string& duvod, bool ctenaBehem = false);
    // Appends all `delka` bytes; false with the reason (a full disk, say).
    bool Zapis(const void* data, size_t delka, std::string& duvod);
    // Cuts the file to its first `delka` bytes and goes on writing there: what a write
    // that failed half-way left behind goes away.
    bool Zkrat(uint64_t delka, std::string& duvod);
    // Puts the contents on the disk and closes the file; false with the reason.
    bool Dokonci(std::string& duvod);
    // Closes the file (if open) and removes the entry it created; on Linux only while
    // the name still gives that file (one put there meanwhile by someone else stays).
    void Zahod();

private:
    intptr_t soubor_ = -1;  // Linux: the file descriptor; Windows: the HANDLE
    std::string cesta_;
};

// Gives the file `z` the name `na`, which must not exist (not even as a dangling
// link): an existing entry is never replaced. False with the reason.
bool PrejmenujBezPrepsani(const std::string& z, const std::string& na, std::string& duvod);

}  // namespace platform
