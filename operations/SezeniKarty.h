// A card session: the card's connection, with its lock, open for as long as the session
// needs it and closed at its end. A window's session lasts from its showing to its
// close; a command's, the command. A session that ends with the card still open closes
// it without a word (the window going away, an exception); the one that cares about
// the close's outcome closes it itself with Zavri.
#pragma once

#include <string>

#include "access/U_KxType.h"

class SezeniKarty {
public:
    explicit SezeniKarty(TKarta& karta) : karta_(karta) {}
    ~SezeniKarty();
    SezeniKarty(const SezeniKarty&) = delete;
    SezeniKarty& operator=(const SezeniKarty&) = delete;

    // Opens the card and takes its lock. False with the reason otherwise.
    bool Otevri(std::string& zprava);
    // Closes the card when it is open and frees its lock. False with the reason when
    // closing failed; a card that is not open is closed already. A close that failed is
    // not tried again at the session's end (the card stays open, as the driver left it).
    bool Zavri(std::string& zprava);

    TKarta& Karta() { return karta_; }

private:
    TKarta& karta_;
    bool zavirano_ = false;  // Zavri ran since the last Otevri
};
