// Card access layer: the model catalogue, loading the driver library, reading a
// card's PCI data, and opening and closing a card connection. Every operation returns
// a success flag and fills a message text: "Ok" on success, the Czech error otherwise.
// Calls into the library are guarded: a missing function, an exception thrown inside
// it and a non-zero return code each give their own message; nothing escapes.
#pragma once

#include <cstdint>
#include <string>

#include "access/U_KxType.h"

// What the library reported at start-up.
struct TInfoKnihovny {
    uint32_t VerzeInterface = 0;
    uint32_t VerzeDriver = 0;
    platform::HKnihovna Knihovna = nullptr;
    uint32_t PocetKaret = 0;
};

// The driver library's name as the maker ships it (Windows), as user-visible messages quote it.
inline constexpr const char* kJmenoKnihovny = "zorva_ox952.dll";

std::string NazevModelu(uint32_t kodModelu);
bool JeKonfigurovatelna(uint32_t kodModelu);

bool NactiKnihovnu(TInfoKnihovny& info, std::string& zprava);
bool NactiUdajeKarty(int32_t index, platform::HKnihovna knihovna, TKarta& karta, std::string& zprava);
bool OtevriKartu(TKarta& karta, std::string& zprava);
bool ZavriKartu(TKarta& karta, std::string& zprava);

// "XXXX / YYYY": the model code and the code plus one as four upper-case hex digits.
std::string TextPciDid(uint32_t kodModelu);
