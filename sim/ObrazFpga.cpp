// The FPGA's loader on the simulated multifunction and counter cards: finds the sync
// word behind the padding, checks the header and the CRC of the configuration stream.
#include "sim/ObrazFpga.h"

#include <algorithm>
#include <stdexcept>

namespace sim {
namespace {

constexpr uint8_t SYNC[4] = {0x5A, 0xA5, 0xC3, 0x3C};
// Bounds the skip: after 64 bytes of 0xFF the next one must start the sync word, so a 65th 0xFF
// fails the comparison and nothing boots.
constexpr size_t MAX_VYPLN = 64;
constexpr size_t DELKA_HLAVICKY = sizeof(SYNC) + DELKA_VERZE_FPGA + 4;

uint32_t Cti32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void Pridej32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

}  // namespace

// Inverting on entry and exit cancels between calls, so passing an earlier result as `crc`
// continues the sum: Crc32(b, Crc32(a)) equals the CRC of a followed by b.
uint32_t Crc32(std::span<const uint8_t> data, uint32_t crc) {
    crc = ~crc;
    for (uint8_t b : data) {
        crc ^= b;
        // 0 minus the low bit gives a mask of all ones or all zeros, so the polynomial is applied
        // only when the bit shifted out is 1.
        for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::vector<uint8_t> SestavObrazFpga(const std::string& verze, size_t delkaDat, uint32_t seminko) {
    if (verze.size() > DELKA_VERZE_FPGA) throw std::invalid_argument("verze FPGA: nejvýš 16 znaků");
    if (delkaDat == 0 || 16 + DELKA_HLAVICKY + delkaDat + 4 > VELIKOST_OBRAZU_FPGA) {
        throw std::invalid_argument("délka dat FPGA mimo obraz");
    }
    std::vector<uint8_t> v;
    v.reserve(16 + DELKA_HLAVICKY + delkaDat + 4);
    for (int i = 0; i < 16; ++i) v.push_back(0xFF);
    for (uint8_t b : SYNC) v.push_back(b);
    const size_t zacatekKontroly = v.size();
    std::string text = verze;
    text.resize(DELKA_VERZE_FPGA, ' ');
    for (char c : text) v.push_back(static_cast<uint8_t>(c));
    Pridej32(v, static_cast<uint32_t>(delkaDat));
    // Xorshift never leaves zero, so seed 0 is replaced by 1 and both seeds give the same data.
    uint32_t x = seminko != 0 ? seminko : 1;
    for (size_t i = 0; i < delkaDat; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v.push_back(static_cast<uint8_t>(x));
    }
    Pridej32(v, Crc32(std::span<const uint8_t>(v).subspan(zacatekKontroly)));
    return v;
}

VysledekBootuFpga BootujFpga(std::span<const uint8_t> obraz) {
    size_t i = 0;
    while (i < obraz.size() && i < MAX_VYPLN && obraz[i] == 0xFF) ++i;
    if (obraz.size() < i + DELKA_HLAVICKY + 4 || !std::equal(std::begin(SYNC), std::end(SYNC), obraz.begin() + i)) {
        return {};
    }
    const size_t kontrola = i + sizeof(SYNC);
    const uint64_t delka = Cti32(&obraz[kontrola + DELKA_VERZE_FPGA]);
    // With 16 bytes of padding and L = 100, kontrola is 20, the data occupy 40 to 139 and the CRC
    // starts at 140. The 64-bit sum keeps a huge L from wrapping past the size check. Bytes after
    // the CRC are ignored.
    const uint64_t konecDat = kontrola + DELKA_VERZE_FPGA + 4 + delka;
    if (delka == 0 || konecDat + 4 > obraz.size()) return {};
    if (Crc32(obraz.subspan(kontrola, konecDat - kontrola)) != Cti32(&obraz[konecDat])) return {};
    const auto* verze = reinterpret_cast<const char*>(&obraz[kontrola]);
    return {true, std::string(verze, DELKA_VERZE_FPGA)};
}

}  // namespace sim
