// A stand-in driver library (Windows) whose functions end, one by one, the ways a
// library made by another compiler can end a call: a fault, RaiseException with that
// compiler's code for its language's exceptions, or a C++ exception of this one's.
//
// TRIVALO_ZASTUPCE chooses, read at every call: "Open=pristup,IRQ_Wait=0EEDFADE,...", a
// function's name without "OX952_" and one of
//   pristup   a write through a null pointer (access violation)
//   HEX       RaiseException with that code (0EEDFADE, E06D7363, ...), not continuable
//   cpp       a C++ exception (std::runtime_error)
//   kod       returns 7
//   nula      returns 0 (for IRQ_Wait: an interrupt came)
//   vnitrni   raises 0EEDFADE and handles it inside, then works as usual
// A function not named works: one card (a GDV-5830S, model 770, at bus 1, slot 2),
// versions 2.50 and 10.05, register windows and an EEPROM in the library's own memory, no
// interrupt ever; the two register accessors are exported too. Zastupce_PocetVolani
// counts the calls of each function.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#include "access/Ox952Api.h"
#include "platform/Ochrana.h"
#include "platform/WindowsApi.h"

namespace {

enum class Konec { Funguje, Pristup, Vyjimka, Cpp, Kod, Nula, Vnitrni };

struct Volba {
    Konec konec = Konec::Funguje;
    DWORD kod = 0;
};

Volba Chovani(const char* funkce) {
    char text[1024];
    const DWORD n = GetEnvironmentVariableA("TRIVALO_ZASTUPCE", text, sizeof text);
    if (n == 0 || n >= sizeof text) return {};
    const std::string volby(text);
    const std::string hledane = std::string(funkce) + "=";
    size_t z = 0;
    while (z <= volby.size()) {
        size_t k = volby.find(',', z);
        if (k == std::string::npos) k = volby.size();
        const std::string polozka = volby.substr(z, k - z);
        if (polozka.compare(0, hledane.size(), hledane) == 0) {
            const std::string co = polozka.substr(hledane.size());
            if (co == "pristup") return {Konec::Pristup};
            if (co == "cpp") return {Konec::Cpp};
            if (co == "kod") return {Konec::Kod};
            if (co == "nula") return {Konec::Nula};
            if (co == "vnitrni") return {Konec::Vnitrni};
            return {Konec::Vyjimka, static_cast<DWORD>(std::strtoul(co.c_str(), nullptr, 16))};
        }
        z = k + 1;
    }
    return {};
}

int* volatile nulovy = nullptr;  // volatile: the compiler cannot see the write is to address 0

std::mutex zamekPoctu;
std::map<std::string, uint32_t> pocty;  // calls by function, for Zastupce_PocetVolani

// True when the function goes on to work as usual; false with *kod to return.
bool Proved(const char* funkce, uint32_t* kod) {
    {
        std::lock_guard<std::mutex> z(zamekPoctu);
        ++pocty[funkce];
    }
    const Volba v = Chovani(funkce);
    switch (v.konec) {
        case Konec::Funguje:
            return true;
        case Konec::Pristup:
            *nulovy = 1;
            return true;
        case Konec::Vyjimka:
            RaiseException(v.kod, EXCEPTION_NONCONTINUABLE, 0, nullptr);
            return true;
        case Konec::Cpp:
            throw std::runtime_error(funkce);
        case Konec::Kod:
            *kod = 7;
            return false;
        case Konec::Nula:
            *kod = 0;
            return false;
        case Konec::Vnitrni: {
            const platform::KonecVolani k =
                platform::VolejChranene([] { RaiseException(0x0EEDFADE, EXCEPTION_NONCONTINUABLE, 0, nullptr); });
            if (!k.strukturovana || k.kod != 0x0EEDFADE) std::abort();
            return true;
        }
    }
    return true;
}

#define KROK(jmeno)                     \
    uint32_t kod = 0;                   \
    if (!Proved(jmeno, &kod)) return kod;

uint8_t okno05[0x20], okno11[0x400], okno13[0x10];
// The bridge EEPROM: a valid header with Zone5 only, which then begins at word 2.
uint16_t eeprom[64] = {0x9601};

}  // namespace

extern "C" {

// How many times the function (named without "OX952_") has been called so far.
__declspec(dllexport) uint32_t Zastupce_PocetVolani(const char* funkce) {
    std::lock_guard<std::mutex> z(zamekPoctu);
    const auto it = pocty.find(funkce);
    return it != pocty.end() ? it->second : 0;
}

__declspec(dllexport) uint32_t OX952_CALL OX952_InterfaceVersion() {
    uint32_t kod = 0;
    Proved("InterfaceVersion", &kod);
    return 250;
}
__declspec(dllexport) uint32_t OX952_CALL OX952_DriverVersion(uint32_t* v) {
    KROK("DriverVersion")
    *v = 1005;
    return 0;
}
__declspec(dllexport) uint32_t OX952_CALL OX952_CardsInSystem(uint32_t* n) {
    KROK("CardsInSystem")
    *n = 1;
    return 0;
}
__declspec(dllexport) uint32_t OX952_CALL OX952_Card_DID(int32_t, uint32_t* v) {
    KROK("Card_DID")
    *v = 770;
    return 0;
}
__declspec(dllexport) uint32_t OX952_CALL OX952_Card_BUS(int32_t, uint32_t* v) {
    KROK("Card_BUS")
    *v = 1;
    return 0;
}
__declspec(dllexport) uint32_t OX952_CALL OX952_Card_SLOT(int32_t, uint32_t* v) {
    KROK("Card_SLOT")
    *v = 2;
    return 0;
}
__declspec(dllexport) uint32_t OX952_CALL OX952_Open(int32_t, uint32_t) {
    KROK("Open")
    return 0;
}
__declspec(dllexport) uint32_t OX952_CALL OX952_Close(int32_t) {
    KROK("Close")
    return 0;
}
__declspec(dllexport) uint32_t OX952_CALL OX952_BAR05_BaseAdr(int32_t, void** b, uint32_t* d) {
    KROK("BAR05_BaseAdr")
    *b = okno05;
    *d = sizeof okno05;
    return 0;
}
__declspec(dllexport) uint32_t OX952_CALL OX952_BAR11_BaseAdr(int32_t, void** b, uint32_t* d) {
    KROK("BAR11_BaseAdr")
    *b = okno11;
    *d = sizeof okno11;
    return 0;
}
__declspec(dllexport) uint32_t OX952_CALL OX952_BAR13_BaseAdr(int32_t, void** b, uint32_t* d) {
    KROK("BAR13_BaseAdr")
    *b = okno13;
    *d = sizeof okno13;
    return 0;
}
__declspec(dllexport) uint32_t OX952_CALL OX952_IRQ_SetTimeout(int32_t, uint32_t) {
    KROK("IRQ_SetTimeout")
    return 0;
}
__declspec(dllexport) uint32_t OX952_CALL OX952_IRQ_Wait(int32_t, uint32_t*) {
    Sleep(1);
    KROK("IRQ_Wait")
    return 1;
}
__declspec(dllexport) uint32_t OX952_CALL OX952_IRQ_Count(int32_t) {
    KROK("IRQ_Count")
    return 0;
}
__declspec(dllexport) uint32_t OX952_CALL OX952_EEPROM_RD(int32_t, uint32_t a, uint16_t* w) {
    KROK("EEPROM_RD")
    *w = eeprom[a % 64];
    return 0;
}
__declspec(dllexport) uint32_t OX952_CALL OX952_EEPROM_WR(int32_t, uint32_t a, uint16_t w) {
    KROK("EEPROM_WR")
    eeprom[a % 64] = w;
    return 0;
}
__declspec(dllexport) uint8_t OX952_CALL OX952_BAR_Read8(void* base, uint32_t offset) {
    uint32_t kod = 0;
    Proved("BAR_Read8", &kod);
    return static_cast<const uint8_t*>(base)[offset];
}
__declspec(dllexport) void OX952_CALL OX952_BAR_Write8(void* base, uint32_t offset, uint8_t value) {
    uint32_t kod = 0;
    Proved("BAR_Write8", &kod);
    static_cast<uint8_t*>(base)[offset] = value;
}
}
