#include "platform/Cas.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {

class SkutecnyCas : public ZdrojCasu {
public:
    uint32_t Tiky() override {
        using namespace std::chrono;
        const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        return static_cast<uint32_t>(ms);  // keep the low 32 bits: wraps like GetTickCount
    }
    void Spi(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

SkutecnyCas skutecny;
std::atomic<ZdrojCasu*> zdroj{&skutecny};

}  // namespace

uint32_t GetTickCount() { return zdroj.load(std::memory_order_acquire)->Tiky(); }
void Sleep(uint32_t ms) { zdroj.load(std::memory_order_acquire)->Spi(ms); }

void NastavZdrojCasu(ZdrojCasu* z) {
    zdroj.store(z != nullptr ? z : &skutecny, std::memory_order_release);
}

}  // namespace platform
