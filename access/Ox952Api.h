// The driver library's C interface: the sixteen functions the program calls and the
// two optional register accessors of a library that cannot map a card into the
// process. Shared by the program (which binds them by name) and the simulator (which
// exports them). Return value 0 means success unless a comment says otherwise.
#pragma once

#include <cstdint>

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
