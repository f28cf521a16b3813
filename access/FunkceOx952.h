// Binding driver functions by name with their interface types, and registering
// functions that stand in for the driver (the simulator in process, test fakes).
#pragma once

#include "access/Ox952Api.h"
#include "platform/Knihovna.h"

// The library's function `jmeno` as the interface type Fn: its plain name, then the
// names a 32-bit compiler gives a __stdcall function exported without a .def file.
// nullptr when the library has none of them.
template <class Fn>
Fn NajdiFunkciOx952(platform::HKnihovna knihovna, const char* jmeno) {
    static_assert(JeFunkceOx952<Fn>, "not a function pointer type of the driver interface");
    return reinterpret_cast<Fn>(platform::GetProcAddress(knihovna, jmeno, ArgumentyOx952<Fn>::bajty32));
}

// Puts a function into an in-process library. It must have one of the interface's
// types, calling convention included: on 32-bit Windows a function declared without
// OX952_CALL is of another type and stops the build here, where a void* would let it
// through to be called with the wrong convention.
template <class Fn>
void PridejFunkciOx952(platform::TabulkaFunkci& tabulka, const char* jmeno, Fn funkce) {
    static_assert(JeFunkceOx952<Fn>, "a driver function needs the driver's calling convention (OX952_CALL)");
    tabulka.Pridej(jmeno, reinterpret_cast<void*>(funkce));
}

// One function as bound from a library: its pointer (nullptr when the library has
// none) and its name, which the messages about it quote.
template <class Fn>
struct FunkceKnihovny {
    Fn fn = nullptr;
    const char* jmeno = nullptr;
};

// Every function of the interface as bound from one library, one member per function
// of the lists in Ox952Api.h (`Open`, `BAR_Read8`, ...).
struct VazbaOx952 {
#define OX952_CLEN(fce, R, P) FunkceKnihovny<OX952_##fce##_t> fce{nullptr, "OX952_" #fce};
    OX952_VSECHNY_FUNKCE(OX952_CLEN)
#undef OX952_CLEN
};

// Looks every function of the interface up in the library, each by its names.
inline VazbaOx952 NavazOx952(platform::HKnihovna knihovna) {
    VazbaOx952 v;
#define OX952_NAJDI(fce, R, P) v.fce.fn = NajdiFunkciOx952<OX952_##fce##_t>(knihovna, v.fce.jmeno);
    OX952_VSECHNY_FUNKCE(OX952_NAJDI)
#undef OX952_NAJDI
    return v;
}

// The name of the first of the functions that the library lacks; nullptr when it has all.
template <class... Fn>
const char* PrvniChybejici(const FunkceKnihovny<Fn>&... funkce) {
    const char* chybi = nullptr;
    ((chybi = chybi == nullptr && funkce.fn == nullptr ? funkce.jmeno : chybi), ...);
    return chybi;
}
