// Files the program creates next to files it must never touch: a new file made only
// where no directory entry of that name exists (a dangling link counts as one), never
// through a link, and moved to its final name only when that name is still free.
// Failures carry the system's reason.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

class NovySoubor {
public:
    NovySoubor() = default;
    ~NovySoubor();
    NovySoubor(const NovySoubor&) = delete;
    NovySoubor& operator=(const NovySoubor&) = delete;

    // Creates `cesta` for writing; false with the reason when any entry of that name
    // exists or it cannot be made.
    bool Vytvor(const std::string& cesta, std::string& duvod);
    // Appends all `delka` bytes; false with the reason (a full disk, say).
    bool Zapis(const void* data, size_t delka, std::string& duvod);
    // Puts the contents on the disk and closes the file; false with the reason.
    bool Dokonci(std::string& duvod);
    // Closes the file (if open) and removes the entry it created.
    void Zahod();

private:
    int fd_ = -1;
    std::string cesta_;
};

// Gives the file `z` the name `na`, which must not exist (not even as a dangling
// link): an existing entry is never replaced. False with the reason.
bool PrejmenujBezPrepsani(const std::string& z, const std::string& na, std::string& duvod);

}  // namespace platform
