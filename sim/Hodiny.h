// The simulator's clock. Device models take time from here (a UART character arrives
// when its bits would have, an interrupt fires every period), never from the system
// clock directly. The built library runs on real time; a test process can put the
// simulator on a platform::VirtualniCas so that the program's ticks and sleeps and
// the cards' time are one virtual time.
#pragma once

#include <cstdint>

namespace platform {
class VirtualniCas;
}

namespace sim {

class Hodiny {
public:
    virtual ~Hodiny() = default;
    // Nanoseconds since an arbitrary start; never goes back.
    virtual uint64_t Ns() = 0;
    // Called once per register access from the program. A real bus access takes time;
    // on a virtual clock this moves time on, so the program's busy waits progress.
    virtual void PristupNaSbernici() {}
    // Blocks the calling thread until the clock reads at least ns (used by blocking
    // library calls such as the interrupt wait).
    virtual void CekejDo(uint64_t ns) = 0;
};

// The clock the simulator uses now (real time unless replaced).
Hodiny& AktualniHodiny();

// Replaces the clock; nullptr restores real time. The caller keeps it alive.
void NastavHodiny(Hodiny* hodiny);

// Virtual time for a test process: follows the given platform clock; every bus
// access costs `nsNaPristup` of virtual time; CekejDo moves the clock forward.
class VirtualniHodiny : public Hodiny {
public:
    explicit VirtualniHodiny(platform::VirtualniCas& cas, uint64_t nsNaPristup = 1000)
        : cas_(cas), nsNaPristup_(nsNaPristup) {}
    uint64_t Ns() override;
    void PristupNaSbernici() override;
    void CekejDo(uint64_t ns) override;

private:
    platform::VirtualniCas& cas_;
    uint64_t nsNaPristup_;
};

}  // namespace sim
