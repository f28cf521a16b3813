#include "platform/Vlakno.h"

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
        ja->skoncilo_.store(true, std::memory_order_release);
        ja.reset();  // may destroy the object; the destructor detaches then
    });
}

void Vlakno::Cekej() {
    if (vlakno_.joinable() && vlakno_.get_id() != std::this_thread::get_id()) vlakno_.join();
}

}  // namespace platform
