// A worker thread with a termination request flag, in the manner of the form
// library's thread class: create it, Start() it, the body polls Terminated(), and
// Terminate() asks it to end. Ownership is explicit: hold it in a shared pointer;
// the running thread keeps its own reference until the body returns, so whoever
// drops the last outside reference never destroys an object that is still running.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

class Vlakno : public std::enable_shared_from_this<Vlakno> {
public:
    Vlakno() = default;
    Vlakno(const Vlakno&) = delete;
    Vlakno& operator=(const Vlakno&) = delete;
    virtual ~Vlakno();

    // Runs Execute() on a new thread (the "resume" of a suspended thread). Once only.
    void Start();
    // Asks the body to end; it looks at Terminated() when it can. A body that blocks on
    // an event of its own overrides this to wake itself as well.
    virtual void Terminate() { ukoncit_.store(true, std::memory_order_relaxed); }
    bool Terminated() const { return ukoncit_.load(std::memory_order_relaxed); }
    // True once Execute() has returned.
    bool Skoncilo() const { return skoncilo_.load(std::memory_order_acquire); }
    // Blocks until Execute() has returned (no-op when it never started).
    void Cekej();
    // Blocks until Execute() has returned, or for at most `ms` milliseconds; true when
    // it has returned. Woken as soon as the body returns, so a caller that lets its
    // window breathe between such waits loses no time to a fixed step.
    bool CekejNaKonec(uint32_t ms);

protected:
    virtual void Execute() = 0;

private:
    std::atomic<bool> ukoncit_{false};
    std::atomic<bool> skoncilo_{false};
    std::mutex konecMutex_;
    std::condition_variable konec_;  // signalled when skoncilo_ becomes true
    std::thread vlakno_;
};

}  // namespace platform
