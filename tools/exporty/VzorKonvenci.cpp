// A 32-bit DLL for checking trivalo-stdcall itself: OX952_Open without the driver's
// calling convention (cdecl, the caller pops), OX952_Close with it.
#include <cstdint>

extern "C" {
uint32_t OX952_Open(int32_t card, uint32_t mode) { return static_cast<uint32_t>(card) + mode; }
uint32_t __stdcall OX952_Close(int32_t card) { return static_cast<uint32_t>(card) + 1; }
}
