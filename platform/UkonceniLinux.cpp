// The end request on Linux: SIGINT (Ctrl+C) and SIGTERM set a flag. SA_RESTART lets a
// write in progress finish, so a row is never cut by the signal; a sleep ends early
// or not at all, which is why the waiting code asks the flag in short steps.
#include "platform/Ukonceni.h"

#include <signal.h>

#include <atomic>

namespace platform {
namespace {

std::atomic<int> pozadavek{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

constexpr int kSignaly[] = {SIGINT, SIGTERM};
struct sigaction puvodni[2];

void Obsluha(int signal) {
    if (pozadavek.exchange(1) != 0) {
        // The second request: the default action, delivered when this handler returns.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
}

}  // namespace

ZachytUkonceni::ZachytUkonceni() {
    pozadavek.store(0);
    struct sigaction sa {};
    sa.sa_handler = Obsluha;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i) ::sigaction(kSignaly[i], &sa, &puvodni[i]);
}

ZachytUkonceni::~ZachytUkonceni() {
    for (int i = 0; i < 2; ++i) ::sigaction(kSignaly[i], &puvodni[i], nullptr);
}

namespace {

constexpr int kSignalyZapisu[] = {SIGPIPE, SIGXFSZ};
struct sigaction puvodniZapisu[2];
int vnoreniZapisu = 0;  // objects alive; the outermost one installs and restores

}  // namespace

ChybyZapisuBezSignalu::ChybyZapisuBezSignalu() {
    if (vnoreniZapisu++ != 0) return;
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < 2; ++i) ::sigaction(kSignalyZapisu[i], &sa, &puvodniZapisu[i]);
}

ChybyZapisuBezSignalu::~ChybyZapisuBezSignalu() {
    if (--vnoreniZapisu != 0) return;
    for (int i = 0; i < 2; ++i) ::sigaction(kSignalyZapisu[i], &puvodniZapisu[i], nullptr);
}

bool UkonceniPozadovano() { return pozadavek.load() != 0; }

void PozadejUkonceni() { pozadavek.store(1); }

}  // namespace platform
