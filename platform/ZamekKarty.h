// One program per card: a lock shared by every process of the user that talks to the
// cards, keyed by the card's PCI bus and slot.
//
// Two programs talking to one card interleave their exchanges on the bridge UART and
// rewrite each other's card memories. The system releases the lock when the process
// ends, however it ends, so no stale lock can outlive a crash, and the holder leaves its
// process ID where a second program can read it and say who holds the card.
// - Linux (ZamekKartyLinux.cpp): a file in the user's runtime folder ($XDG_RUNTIME_DIR/
//   trivalo, or /tmp/trivalo-<uid> without it) locked with flock; the PID in the file.
// - Windows (ZamekKartyWindows.cpp): a named mutex Local\trivalo-card-<bus>-<slot> (the
//   user's session), abandoned by a process that ends; the PID in a named shared memory
//   Local\trivalo-card-<bus>-<slot>-pid. With XDG_RUNTIME_DIR set (test processes, or
//   Wine passing on the Linux user's) the names carry that folder's hash, so that only
//   processes of the same folder share a lock, as on Linux.
//
// Within one process the lock is counted: the start-up walk, a card window and a
// test fixture may open the same card one after the other or nested, and only the
// last release lets it go.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

#ifndef _WIN32
// The folder that holds the lock files, created (mode 0700) when missing. It must be a
// real folder owned by the user, not a link, and writable by nobody else; false with the
// message otherwise, which names the folder and why: "Složku zámků karet F nelze
// vytvořit (the system's reason)", "Složka zámků karet F není soukromá složka uživatele
// (je to odkaz)".
bool SlozkaZamkuKaret(std::string& slozka, std::string& chyba);
#else
// The name of the card's mutex (UTF-8), as the messages give it.
std::string NazevZamkuKarty(uint32_t bus, uint32_t slot);
#endif

// Takes the card's lock for this process (again, when it holds it already). False with a
// message when another process holds it ("Kartu používá jiný program (PID n)") or the
// lock cannot be made: the lock folder's message, or "Zámek karty L nelze vytvořit (the
// system's reason)" with L the lock file or mutex.
bool ZamkniKartu(uint32_t bus, uint32_t slot, std::string& zprava);

// Gives one hold of the card's lock back; the last one releases it.
void OdemkniKartu(uint32_t bus, uint32_t slot);

// Whether this process holds the card's lock (for tests).
bool DrziZamekKarty(uint32_t bus, uint32_t slot);

}  // namespace platform
