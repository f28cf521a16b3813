// Reading and showing numbers the way the card windows do, without widgets.
#pragma once

#include <cstdint>
#include <string>

// A typed integer: a decimal number (optional sign, digits only) that fits 32 bits,
// unsigned (0 to 4294967295) or signed (down to -2147483648); a negative number
// becomes its two's complement, so -1 is 4294967295. False for an empty text, anything
// that is not such a number, or a number outside that range.
bool CtiCeleCislo32(const std::string& text, uint32_t& hodnota);

// Panel 0 (a window) or stderr (a command) when a typed value is not accepted.
inline constexpr const char* kChybaZadanychHodnot = "Chyba zadaných hodnot";

// A typed decimal number that accepts both "." and "," as the decimal separator.
bool CtiDesetinneCislo(const std::string& text, double& hodnota);

// Fixed notation with `desetin` decimals and a decimal comma, whatever the locale.
std::string TextDesetinny(double hodnota, int desetin);
