// The end request on Windows: a console control handler, which Windows runs on a
// thread of its own. Ctrl+C and Ctrl+Break set the flag (a second one is left to the
// default handler, which ends the process). Closing the console window, logging off
// and shutting down end the process as soon as the handler returns, so for those the
// handler waits, up to 4.5 s of the 5 s Windows grants, until the catch is removed:
// the program has finished its row and closed its file by then.
#include "platform/Ukonceni.h"

#include "platform/WindowsApi.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<int> pozadavek{0};
std::atomic<bool> zachyceno{false};

BOOL WINAPI Obsluha(DWORD udalost) {
    switch (udalost) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        return pozadavek.exchange(1) == 0 ? TRUE : FALSE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        pozadavek.store(1);
        for (int i = 0; i < 450 && zachyceno.load(); ++i) ::Sleep(10);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

ZachytUkonceni::ZachytUkonceni() {
    pozadavek.store(0);
    zachyceno.store(true);
    ::SetConsoleCtrlHandler(Obsluha, TRUE);
}

ZachytUkonceni::~ZachytUkonceni() {
    zachyceno.store(false);
    ::SetConsoleCtrlHandler(Obsluha, FALSE);
}

// Windows has no SIGPIPE or SIGXFSZ: a write to a closed pipe or past a quota fails
// with its error anyway.
ChybyZapisuBezSignalu::ChybyZapisuBezSignalu() = default;
ChybyZapisuBezSignalu::~ChybyZapisuBezSignalu() = default;

bool UkonceniPozadovano() { return pozadavek.load() != 0; }

void PozadejUkonceni() { pozadavek.store(1); }

}  // namespace platform
