// The FPGA configuration image as the simulated card's FPGA loads it from the
// microcontroller's memory (blocks 512 to 2047). A raw bitstream: any number (up to 64)
// of 0xFF padding bytes, the sync word, a header, the configuration data and a check:
//
//   FF .. FF | 5A A5 C3 3C | version text, 16 bytes | data length L, 32-bit LE |
//   L data bytes | CRC-32 of version text, length and data, 32-bit LE
//
// The FPGA comes up only from an image with the sync word, a length that fits and a
// matching CRC; an erased (all 0xFF) or cleared (all 0x00) memory does not boot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sim {

inline constexpr size_t BLOKY_OBRAZU_FPGA = 1536;
inline constexpr size_t VELIKOST_OBRAZU_FPGA = BLOKY_OBRAZU_FPGA * 256;
inline constexpr size_t DELKA_VERZE_FPGA = 16;

// A bootable firmware file (not padded to the image size): `verze` (at most 16
// characters, padded with blanks) and `delkaDat` bytes of pseudo-random configuration
// data derived from `seminko`.
std::vector<uint8_t> SestavObrazFpga(const std::string& verze, size_t delkaDat, uint32_t seminko = 1);

struct VysledekBootuFpga {
    bool nabehlo = false;
    std::string verze;  // 16 characters when it booted
};

// What the FPGA makes of the image when it is (re)booted from it.
VysledekBootuFpga BootujFpga(std::span<const uint8_t> obraz);

uint32_t Crc32(std::span<const uint8_t> data, uint32_t crc = 0);

}  // namespace sim
