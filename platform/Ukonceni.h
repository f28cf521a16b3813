// A request from outside to end the program in order: Ctrl+C or SIGTERM on Linux, the
// console's control events on Windows (Ctrl+C, Ctrl+Break, the console window closed,
// the user logging off). A long command (a recording) holds a ZachytUkonceni for its
// run, asks UkonceniPozadovano between its steps and ends its own way: the last row
// written whole, the file closed, the count said. A second request while the first is
// still being served ends the program at once, the system's usual way (a recording
// stuck on a card that no longer answers can always be stopped).
#pragma once

namespace platform {

class ZachytUkonceni {
public:
    // Installs the catch and forgets any earlier request.
    ZachytUkonceni();
    // Gives the events back to the system's usual handling.
    ~ZachytUkonceni();
    ZachytUkonceni(const ZachytUkonceni&) = delete;
    ZachytUkonceni& operator=(const ZachytUkonceni&) = delete;
};

// For the life of the object a write that the system would answer with a signal that
// ends the program fails with its error instead: SIGPIPE (the reader of a pipe went
// away) gives EPIPE, SIGXFSZ (the file-size limit, ulimit -f) gives EFBIG, so a
// command ends its own way, with its message and its file cut back to whole rows.
// Windows has neither signal: nothing to do there.
class ChybyZapisuBezSignalu {
public:
    ChybyZapisuBezSignalu();
    // The signals' earlier handling back.
    ~ChybyZapisuBezSignalu();
    ChybyZapisuBezSignalu(const ChybyZapisuBezSignalu&) = delete;
    ChybyZapisuBezSignalu& operator=(const ChybyZapisuBezSignalu&) = delete;
};

// Whether an end was asked for since the catch was installed.
bool UkonceniPozadovano();

// Asks for the end as the system's event would (tests).
void PozadejUkonceni();

}  // namespace platform
