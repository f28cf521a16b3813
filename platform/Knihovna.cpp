// What library loading does the same on every system: the replaceable loader, the
// lookup of a function under its plain and its decorated names, and the in-process table.
#include "platform/Knihovna.h"

#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex zamekZavadece;
ZavadecKnihovny zavadec;

}  // namespace

HKnihovna LoadLibrary(const std::string& jmenoWindows) {
    ZavadecKnihovny z;
    {
        std::lock_guard<std::mutex> lock(zamekZavadece);
        z = zavadec;
    }
    if (z) return z(jmenoWindows);
    return NajdiVSystemu(jmenoWindows);
}

void NastavZavadec(ZavadecKnihovny z) {
    std::lock_guard<std::mutex> lock(zamekZavadece);
    zavadec = std::move(z);
}

void* GetProcAddress(HKnihovna knihovna, const char* jmeno) {
    if (knihovna == nullptr) return nullptr;
    return knihovna->NajdiFunkci(jmeno);
}

std::vector<std::string> JmenaFunkce(const char* jmeno, uint32_t bajtyArgumentu) {
    const std::string zavinac = "@" + std::to_string(bajtyArgumentu);
    return {jmeno, "_" + std::string(jmeno) + zavinac, jmeno + zavinac};
}

void* GetProcAddress(HKnihovna knihovna, const char* jmeno, uint32_t bajtyArgumentu) {
    if (knihovna == nullptr) return nullptr;
    for (const auto& j : JmenaFunkce(jmeno, bajtyArgumentu)) {
        if (void* f = knihovna->NajdiFunkci(j.c_str())) return f;
    }
    return nullptr;
}

void* TabulkaFunkci::NajdiFunkci(const char* jmeno) const {
    auto it = funkce_.find(jmeno);
    return it == funkce_.end() ? nullptr : it->second;
}

}  // namespace platform
