#include "platform/Vlakno.h"

#include <chrono>

namespace platform {

Vlakno::~Vlakno() {
    // The last reference may be dropped by the running thread itself, at the end of
    // its body; a thread cannot join itself, so it is detached then.
    if (vlakno_.joinable()) {
        if (vlakno_.get_id() == std::this_thread::get_id()) {
            vlakno_.detach();
        } else {
            vlakno_.join();
        }
    }
}

void Vlakno::Start() {
    if (vlakno_.joinable() || Skoncilo()) return;
    auto ja = shared_from_this();
    vlakno_ = std::thread([ja]() mutable {
        ja->Execute();
        {
            std::lock_guard<std::mutex> zamek(ja->konecMutex_);
            ja->skoncilo_.store(true, std::memory_order_release);
        }
        ja->konec_.notify_all();
        ja.reset();  // may destroy the object; the destructor detaches then
    });
}

bool Vlakno::CekejNaKonec(uint32_t ms) {
    std::unique_lock<std::mutex> zamek(konecMutex_);
    return konec_.wait_for(zamek, std::chrono::milliseconds(ms), [this] { return Skoncilo(); });
}

void Vlakno::Cekej() {
    if (vlakno_.joinable() && vlakno_.get_id() != std::this_thread::get_id()) vlakno_.join();
}

}  // namespace platform
