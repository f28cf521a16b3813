// The driver library's C interface: the sixteen functions the program calls and the
// two optional register accessors of a library that cannot map a card into the
// process. Shared by the program (which binds them by name) and the simulator (which
// exports them). Return value 0 means success unless a comment says otherwise.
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

extern "C" {
typedef uint32_t(OX952_CALL* OX952_InterfaceVersion_t)(void);  // version in hundredths
typedef uint32_t(OX952_CALL* OX952_DriverVersion_t)(uint32_t* version);
typedef uint32_t(OX952_CALL* OX952_CardsInSystem_t)(uint32_t* count);
typedef uint32_t(OX952_CALL* OX952_Card_DID_t)(int32_t card, uint32_t* id);
typedef uint32_t(OX952_CALL* OX952_Card_BUS_t)(int32_t card, uint32_t* bus);
typedef uint32_t(OX952_CALL* OX952_Card_SLOT_t)(int32_t card, uint32_t* slot);
typedef uint32_t(OX952_CALL* OX952_Open_t)(int32_t card, uint32_t mode);
typedef uint32_t(OX952_CALL* OX952_Close_t)(int32_t card);
typedef uint32_t(OX952_CALL* OX952_BaseAdr_t)(int32_t card, void** base, uint32_t* length);
typedef uint32_t(OX952_CALL* OX952_IRQ_SetTimeout_t)(int32_t card, uint32_t timeout);
typedef uint32_t(OX952_CALL* OX952_IRQ_Wait_t)(int32_t card, uint32_t* value);  // 0 = interrupt
typedef uint32_t(OX952_CALL* OX952_IRQ_Count_t)(int32_t card);                  // the count itself
typedef uint32_t(OX952_CALL* OX952_EEPROM_RD_t)(int32_t card, uint32_t address, uint16_t* word);
typedef uint32_t(OX952_CALL* OX952_EEPROM_WR_t)(int32_t card, uint32_t address, uint16_t word);
// Optional: one byte access of a register window whose base the library handed out.
typedef uint8_t(OX952_CALL* OX952_BAR_Read8_t)(void* base, uint32_t offset);
typedef void(OX952_CALL* OX952_BAR_Write8_t)(void* base, uint32_t offset, uint8_t value);
}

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
template <class Fn>
inline constexpr bool JeFunkceOx952 =
    std::is_same_v<Fn, OX952_InterfaceVersion_t> || std::is_same_v<Fn, OX952_DriverVersion_t> ||
    std::is_same_v<Fn, OX952_CardsInSystem_t> || std::is_same_v<Fn, OX952_Card_DID_t> ||
    std::is_same_v<Fn, OX952_Card_BUS_t> || std::is_same_v<Fn, OX952_Card_SLOT_t> ||
    std::is_same_v<Fn, OX952_Open_t> || std::is_same_v<Fn, OX952_Close_t> || std::is_same_v<Fn, OX952_BaseAdr_t> ||
    std::is_same_v<Fn, OX952_IRQ_SetTimeout_t> || std::is_same_v<Fn, OX952_IRQ_Wait_t> ||
    std::is_same_v<Fn, OX952_IRQ_Count_t> || std::is_same_v<Fn, OX952_EEPROM_RD_t> ||
    std::is_same_v<Fn, OX952_EEPROM_WR_t> || std::is_same_v<Fn, OX952_BAR_Read8_t> ||
    std::is_same_v<Fn, OX952_BAR_Write8_t>;

// Every exported function of the interface with its argument bytes on a 32-bit stack.
struct FunkceOx952 {
    const char* jmeno;
    uint32_t bajty32;
};
inline constexpr FunkceOx952 kFunkceOx952[] = {
    {"OX952_InterfaceVersion", ArgumentyOx952<OX952_InterfaceVersion_t>::bajty32},
    {"OX952_DriverVersion", ArgumentyOx952<OX952_DriverVersion_t>::bajty32},
    {"OX952_CardsInSystem", ArgumentyOx952<OX952_CardsInSystem_t>::bajty32},
    {"OX952_Card_DID", ArgumentyOx952<OX952_Card_DID_t>::bajty32},
    {"OX952_Card_BUS", ArgumentyOx952<OX952_Card_BUS_t>::bajty32},
    {"OX952_Card_SLOT", ArgumentyOx952<OX952_Card_SLOT_t>::bajty32},
    {"OX952_Open", ArgumentyOx952<OX952_Open_t>::bajty32},
    {"OX952_Close", ArgumentyOx952<OX952_Close_t>::bajty32},
    {"OX952_BAR05_BaseAdr", ArgumentyOx952<OX952_BaseAdr_t>::bajty32},
    {"OX952_BAR11_BaseAdr", ArgumentyOx952<OX952_BaseAdr_t>::bajty32},
    {"OX952_BAR13_BaseAdr", ArgumentyOx952<OX952_BaseAdr_t>::bajty32},
    {"OX952_IRQ_SetTimeout", ArgumentyOx952<OX952_IRQ_SetTimeout_t>::bajty32},
    {"OX952_IRQ_Wait", ArgumentyOx952<OX952_IRQ_Wait_t>::bajty32},
    {"OX952_IRQ_Count", ArgumentyOx952<OX952_IRQ_Count_t>::bajty32},
    {"OX952_EEPROM_RD", ArgumentyOx952<OX952_EEPROM_RD_t>::bajty32},
    {"OX952_EEPROM_WR", ArgumentyOx952<OX952_EEPROM_WR_t>::bajty32},
    {"OX952_BAR_Read8", ArgumentyOx952<OX952_BAR_Read8_t>::bajty32},
    {"OX952_BAR_Write8", ArgumentyOx952<OX952_BAR_Write8_t>::bajty32},
};
