/*
 * Hands out one process-wide clock through an atomic pointer: steady system time by default, or a
 * virtual one that advances a platform clock instead of sleeping.
 */
#include "sim/Hodiny.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/VirtualniCas.h"

namespace sim {
namespace {

class SkutecneHodiny : public Hodiny {
public:
    uint64_t Ns() override {
        using namespace std::chrono;
        return static_cast<uint64_t>(
            duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void CekejDo(uint64_t ns) override {
        const uint64_t ted = Ns();
        // The comparison guards the unsigned subtraction: a deadline already past would wrap to an
        // enormous sleep.
        if (ns > ted) std::this_thread::sleep_for(std::chrono::nanoseconds(ns - ted));
    }
};

SkutecneHodiny skutecne;
std::atomic<Hodiny*> aktualni{&skutecne};

}  // namespace

// Acquire pairs with the release store in NastavHodiny, so a thread that sees a new clock also
// sees it fully constructed.
Hodiny& AktualniHodiny() { return *aktualni.load(std::memory_order_acquire); }

void NastavHodiny(Hodiny* h) { aktualni.store(h != nullptr ? h : &skutecne, std::memory_order_release); }

uint64_t VirtualniHodiny::Ns() { return cas_.Ns(); }

void VirtualniHodiny::PristupNaSbernici() { cas_.Posun(nsNaPristup_); }

void VirtualniHodiny::CekejDo(uint64_t ns) {
    const uint64_t ted = cas_.Ns();
    // Passes on the difference, not the target: at 5000 with ns 8000 it is 3000, and a past target
    // moves nothing.
    if (ns > ted) cas_.Posun(ns - ted);
}

}  // namespace sim
