// An in-process driver library whose every function can be missing, throw or return
// a chosen code, and which records the calls made to it. Shared by the access layer
// and overview tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Knihovna.h"

namespace falesna {

enum class Chovani { Ok, Chybi, Vyhodi, Kod };

struct Karta {
    uint32_t did = 576, bus = 1, slot = 2;
};

struct Stav {
    std::map<std::string, Chovani> chovani;   // by function name; absent = Ok
    std::map<std::string, int32_t> kartaChovani;  // card index a behaviour applies to; absent = all
    uint32_t kod = 5;
    uint32_t verzeInterface = 250, verzeDriver = 1005;
    std::vector<Karta> karty;
    std::vector<std::string> volani;          // "OX952_Open(1)" ...
    uint8_t pamet05[0x20] = {}, pamet11[0x400] = {}, pamet13[0x10] = {};
};

// Resets the state and installs the library as the one LoadLibrary finds.
Stav& Instaluj();
// Removes it again (LoadLibrary finds nothing).
void Odinstaluj();
// The table the library is made of (functions can be removed from it).
platform::TabulkaFunkci& Tabulka();
int Pocet(const std::string& volani);

}  // namespace falesna
