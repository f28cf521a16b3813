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
