// Reading and showing numbers the way the card windows do, without widgets.
#pragma once

#include <cstdint>
#include <string>

// A typed integer: a signed 64-bit decimal number (optional sign, digits only) of
// which the low 32 bits are kept. False for an empty text, anything that is not such
// a number, or a number outside the 64-bit range.
bool CtiCeleCislo32(const std::string& text, uint32_t& hodnota);

// A typed decimal number that accepts both "." and "," as the decimal separator.
bool CtiDesetinneCislo(const std::string& text, double& hodnota);

// Fixed notation with `desetin` decimals and a decimal comma, whatever the locale.
std::string TextDesetinny(double hodnota, int desetin);
