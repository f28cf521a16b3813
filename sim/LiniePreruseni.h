// The card's PCI interrupt line as the driver sees it: a counter of interrupts, an
// event that a waiting OX952_IRQ_Wait takes, and the card logic's time-mark generator
// that raises the line every period. The family register model decides when the
// line is raised (Vyvolej) and when the generator runs (ZapniGenerator); this class
// only delivers. Time comes from sim::AktualniHodiny().
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace sim {

class LiniePreruseni {
public:
    // One interrupt now: the count goes up and a waiter (or the next wait) wakes.
    void Vyvolej();

    // Time marks every `periodaNs` from now on, each an interrupt; replaces a running
    // generator. Marks are due by the clock, so a virtual clock delivers them exactly.
    void ZapniGenerator(uint64_t periodaNs);
    // The same with the phase and delivery given: the first mark at `prvniZnackaNs`
    // (the card's generator keeps its own phase), and each mark reaching the driver
    // up to `latenceNs` after it, a different delay per mark as an interrupt's path
    // through the bridge and the driver's handler would take (at most one period).
    void ZapniGenerator(uint64_t periodaNs, uint64_t prvniZnackaNs, uint64_t latenceNs);
    void VypniGenerator();
    bool GeneratorBezi();
    // Clock reading of the last time mark delivered (0 when there has been none).
    uint64_t PosledniZnackaNs();

    // Interrupts so far.
    uint32_t Pocet();

    // Forgets an interrupt that nobody waited for (a fresh connection starts clean).
    void ZahodCekajici();

    enum class Vysledek { Preruseni, CasovyLimit, Zruseno };
    // Waits for the next interrupt at most `limitNs` of clock time. An interrupt raised
    // since the last wait is taken at once. `zruseno` is asked between slices of the
    // wait (at most 1 ms apart) and ends it early, e.g. when the card is closed.
    Vysledek Cekej(uint64_t limitNs, const std::function<bool()>& zruseno);

private:
    // Delivers the time marks due by `ted`. Called with zamek_ held.
    void Dobeh(uint64_t ted);
    void Doruc();
    // When the mark at `znackaNs` reaches the driver.
    uint64_t Doruceni(uint64_t znackaNs) const;

    std::mutex zamek_;
    uint32_t pocet_ = 0;
    bool cekajici_ = false;
    uint64_t perioda_ = 0;  // 0: generator off
    uint64_t dalsiZnacka_ = 0;
    uint64_t posledniZnacka_ = 0;
    uint64_t latence_ = 0;  // longest delivery delay of a mark
};

}  // namespace sim
