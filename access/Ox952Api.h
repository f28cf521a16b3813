// The driver library's C interface: the sixteen functions the program calls and the
// two optional register accessors of a library that cannot map a card into the
// process. Shared by the program (which binds them by name) and the simulator (which
// exports them). Return value 0 means success unless a comment says otherwise.
//
// The functions are listed once, below; everything else that names them is made from
// these lists: the pointer types, the simulator's declarations and its table of
// functions, the names and argument bytes the stdcall check reads, and (at configure
// time, sim/CMakeLists.txt) the simulated library's linker version script and .def file.
#pragma once

#include <cstdint>
#include <type_traits>

// The driver's calling convention: __stdcall on 32-bit Windows (the callee removes its
// arguments from the stack), the platform's only one elsewhere. Every function pointer
// type below and every function that stands in for the driver carries it.
#if defined(_WIN32) && !defined(_WIN64)
#define OX952_CALL __stdcall
#else
#define OX952_CALL
#endif

// X(name without "OX952_", return type, parameters), one entry a line, in the order of
// the interface; every function is extern "C" with OX952_CALL. The configure step reads
// the names from the lines that begin with "X(".
// clang-format off
#define OX952_FUNKCE(X) \
    X(InterfaceVersion, uint32_t, (void))                                      /* version in hundredths */ \
    X(DriverVersion,    uint32_t, (uint32_t* version)) \
    X(CardsInSystem,    uint32_t, (uint32_t* count)) \
    X(Card_DID,         uint32_t, (int32_t card, uint32_t* id)) \
    X(Card_BUS,         uint32_t, (int32_t card, uint32_t* bus)) \
    X(Card_SLOT,        uint32_t, (int32_t card, uint32_t* slot)) \
    X(Open,             uint32_t, (int32_t card, uint32_t mode)) \
    X(Close,            uint32_t, (int32_t card)) \
    X(BAR05_BaseAdr,    uint32_t, (int32_t card, void** base, uint32_t* length)) \
    X(BAR11_BaseAdr,    uint32_t, (int32_t card, void** base, uint32_t* length)) \
    X(BAR13_BaseAdr,    uint32_t, (int32_t card, void** base, uint32_t* length)) \
    X(IRQ_SetTimeout,   uint32_t, (int32_t card, uint32_t timeout)) \
    X(IRQ_Wait,         uint32_t, (int32_t card, uint32_t* value))             /* 0 = interrupt */ \
    X(IRQ_Count,        uint32_t, (int32_t card))                              /* the count itself */ \
    X(EEPROM_RD,        uint32_t, (int32_t card, uint32_t address, uint16_t* word)) \
    X(EEPROM_WR,        uint32_t, (int32_t card, uint32_t address, uint16_t word))

// Optional: one byte access of a register window whose base the library handed out.
#define OX952_VOLITELNE_FUNKCE(X) \
    X(BAR_Read8,        uint8_t,  (void* base, uint32_t offset)) \
    X(BAR_Write8,       void,     (void* base, uint32_t offset, uint8_t value))

// Both lists: every function the library exports.
#define OX952_VSECHNY_FUNKCE(X) OX952_FUNKCE(X) OX952_VOLITELNE_FUNKCE(X)
// clang-format on

// OX952_Open_t etc.: the pointer type of each function.
extern "C" {
#define OX952_TYP(jmeno, R, P) typedef R(OX952_CALL* OX952_##jmeno##_t) P;
OX952_VSECHNY_FUNKCE(OX952_TYP)
#undef OX952_TYP
}
// The three register windows' functions share one type.
using OX952_BaseAdr_t = OX952_BAR05_BaseAdr_t;

// How many functions the interface has, the optional two left out.
#define OX952_JEDNA(jmeno, R, P) +1
inline constexpr int POCET_FUNKCI_OX952 = 0 OX952_FUNKCE(OX952_JEDNA);
#undef OX952_JEDNA

// The bytes a driver function's arguments take on a 32-bit stack, each rounded up to 4
// (a pointer is 4): the N of the "@N" that a 32-bit compiler appends to a __stdcall name
// exported without a .def file, and the N of its `ret N`.
template <class Fn>
struct ArgumentyOx952;
template <class R, class... A>
struct ArgumentyOx952<R(OX952_CALL*)(A...)> {
    static constexpr uint32_t bajty32 =
        (0u + ... + (std::is_pointer_v<A> ? 4u : static_cast<uint32_t>((sizeof(A) + 3) / 4 * 4)));
};

// Whether Fn is one of the interface's function pointer types, calling convention
// included: on 32-bit Windows a function without __stdcall has another type.
#define OX952_JE_TYP(jmeno, R, P) || std::is_same_v<Fn, OX952_##jmeno##_t>
template <class Fn>
inline constexpr bool JeFunkceOx952 = false OX952_VSECHNY_FUNKCE(OX952_JE_TYP);
#undef OX952_JE_TYP

// Every exported function of the interface with its argument bytes on a 32-bit stack.
struct FunkceOx952 {
    const char* jmeno;
    uint32_t bajty32;
};
#define OX952_POLOZKA(jmeno, R, P) {"OX952_" #jmeno, ArgumentyOx952<OX952_##jmeno##_t>::bajty32},
inline constexpr FunkceOx952 kFunkceOx952[] = {OX952_VSECHNY_FUNKCE(OX952_POLOZKA)};
#undef OX952_POLOZKA
