/*
 * Parses a PE image held in memory and judges for an export who pops the arguments. CtiPE walks
 * the headers, fills the section list and only then resolves the export tables, because
 * ObrazPE::Offset answers from that list. PosudKonvenci takes the finished image, goes by a name's
 * decoration when there is one and otherwise scans the machine code in the image's own copy of the
 * file. No code is loaded or run; a failed parse gives nullopt and a text, a verdict carries its
 * reason.
 */
#include "tools/exporty/ExportyPE.h"

#include <algorithm>
#include <cstring>

namespace exporty {
namespace {

// The room left is compared by subtraction, after an offset past the end is ruled out, so nothing
// wraps: in 10 bytes, a uint32_t at offset 8 has 2 bytes left and is refused. On failure hodnota
// keeps its value.
template <typename T>
bool Cti(const std::vector<uint8_t>& d, size_t offset, T& hodnota) {
    if (offset > d.size() || d.size() - offset < sizeof(T)) return false;
    std::memcpy(&hodnota, d.data() + offset, sizeof(T));  // PE is little-endian, like x86
    return true;
}

constexpr size_t kNejvysKodu = 4096;

}  // namespace

std::optional<size_t> ObrazPE::Offset(uint32_t rva) const {
    for (const auto& s : sekce) {
        // The larger size decides membership, as a section may be padded in the file or extended
        // with zeros in memory. With va 0x1000, velikost 0x300 and souborVelikost 0x200, RVA
        // 0x1100 gives souborOd + 0x100 and 0x1250 gives nullopt.
        if (rva >= s.va && rva - s.va < std::max(s.velikost, s.souborVelikost)) {
            const uint32_t uvnitr = rva - s.va;
            if (uvnitr >= s.souborVelikost) return std::nullopt;  // zero-filled, not in the file
            return size_t{s.souborOd} + uvnitr;
        }
    }
    return std::nullopt;
}

std::optional<ObrazPE> CtiPE(const std::vector<uint8_t>& data, std::string* chyba) {
    const auto selhani = [&](const char* proc) -> std::optional<ObrazPE> {
        if (chyba != nullptr) *chyba = proc;
        return std::nullopt;
    };
    ObrazPE o;
    o.data = data;
    uint16_t mz = 0;
    uint32_t pe = 0;
    if (!Cti(data, 0, mz) || mz != 0x5A4D || !Cti(data, 0x3C, pe)) return selhani("no MZ header");
    uint32_t podpis = 0;
    if (!Cti(data, pe, podpis) || podpis != 0x00004550) return selhani("no PE signature");
    const size_t coff = pe + 4;
    uint16_t pocetSekci = 0, velikostVolitelne = 0;
    if (!Cti(data, coff, o.stroj) || !Cti(data, coff + 2, pocetSekci) || !Cti(data, coff + 16, velikostVolitelne)) {
        return selhani("truncated COFF header");
    }
    const size_t volitelna = coff + 20;
    uint16_t magie = 0;
    if (!Cti(data, volitelna, magie) || (magie != 0x10B && magie != 0x20B)) return selhani("unknown optional header");
    o.bity64 = magie == 0x20B;
    uint32_t pocetAdresaru = 0, exportRva = 0, exportVelikost = 0;
    // PE32+ has 16 more bytes before the directories than PE32. The directory count is the 4 bytes
    // just before them, and entry 0 is the export directory.
    const size_t adresare = volitelna + (o.bity64 ? 112 : 96);
    if (!Cti(data, volitelna + (o.bity64 ? 108 : 92), pocetAdresaru)) return selhani("truncated optional header");
    if (pocetAdresaru > 0 && (!Cti(data, adresare, exportRva) || !Cti(data, adresare + 4, exportVelikost))) {
        return selhani("truncated data directories");
    }
    // The section table is located by the header's stated size, since the number of data
    // directories, and so the header's length, can vary.
    const size_t tabulkaSekci = volitelna + velikostVolitelne;
    for (uint16_t i = 0; i < pocetSekci; ++i) {
        const size_t s = tabulkaSekci + size_t{i} * 40;
        ObrazPE::Sekce sekce{};
        if (!Cti(data, s + 8, sekce.velikost) || !Cti(data, s + 12, sekce.va) || !Cti(data, s + 16, sekce.souborVelikost) ||
            !Cti(data, s + 20, sekce.souborOd)) {
            return selhani("truncated section table");
        }
        o.sekce.push_back(sekce);
    }
    if (pocetAdresaru == 0 || exportRva == 0) return o;  // exports nothing

    const auto adresar = o.Offset(exportRva);
    uint32_t pocetJmen = 0, funkce = 0, jmena = 0, poradi = 0;
    if (!adresar || !Cti(data, *adresar + 24, pocetJmen) || !Cti(data, *adresar + 28, funkce) ||
        !Cti(data, *adresar + 32, jmena) || !Cti(data, *adresar + 36, poradi)) {
        return selhani("damaged export directory");
    }
    const auto tabFunkci = o.Offset(funkce), tabJmen = o.Offset(jmena), tabPoradi = o.Offset(poradi);
    // With no names the three tables are never read, so an unmapped address matters only when
    // pocetJmen is above 0.
    if (pocetJmen > 0 && (!tabFunkci || !tabJmen || !tabPoradi)) return selhani("damaged export tables");
    for (uint32_t i = 0; i < pocetJmen; ++i) {
        uint32_t jmenoRva = 0, rva = 0;
        uint16_t index = 0;
        // A name reaches its function through the ordinal table: if entry 2 there holds 5, name 2
        // belongs to function 5. Exports without a name are therefore not listed.
        if (!Cti(data, *tabJmen + size_t{i} * 4, jmenoRva) || !Cti(data, *tabPoradi + size_t{i} * 2, index) ||
            !Cti(data, *tabFunkci + size_t{index} * 4, rva)) {
            return selhani("damaged export tables");
        }
        const auto jmeno = o.Offset(jmenoRva);
        if (!jmeno) return selhani("export name outside the file");
        const auto konec = std::find(data.begin() + static_cast<std::ptrdiff_t>(*jmeno), data.end(), uint8_t{0});
        if (konec == data.end()) return selhani("unterminated export name");
        Export e;
        e.jmeno.assign(data.begin() + static_cast<std::ptrdiff_t>(*jmeno), konec);
        e.rva = rva;
        // An address inside the export directory itself points to a forwarder's text, not to code.
        e.presmerovany = rva >= exportRva && rva - exportRva < exportVelikost;
        o.exporty.push_back(std::move(e));
    }
    return o;
}

std::optional<uint32_t> BajtyZDekorace(const std::string& jmeno) {
    const size_t zavinac = jmeno.rfind('@');
    if (zavinac == std::string::npos || zavinac == 0 || zavinac + 1 == jmeno.size()) return std::nullopt;
    uint32_t n = 0;
    for (size_t i = zavinac + 1; i < jmeno.size(); ++i) {
        // The limit is tested before multiplying, so n reaches at most 1000009 and cannot
        // overflow.
        if (jmeno[i] < '0' || jmeno[i] > '9' || n > 100000) return std::nullopt;
        n = n * 10 + static_cast<uint32_t>(jmeno[i] - '0');
    }
    return n;
}

// The leading underscore goes only together with a valid "@N"; a plain "_Name" comes back
// unchanged.
std::string BezDekorace(const std::string& jmeno) {
    if (!BajtyZDekorace(jmeno)) return jmeno;
    std::string j = jmeno.substr(0, jmeno.rfind('@'));
    if (!j.empty() && j[0] == '_') j.erase(0, 1);
    return j;
}

Posudek PosudKonvenci(const ObrazPE& obraz, const Export& e, uint32_t bajtyArgumentu) {
    if (obraz.bity64) return {Konvence::Nezjisteno, "64-bit image: one calling convention only"};
    if (e.presmerovany) return {Konvence::Nezjisteno, "forwarded to another library"};
    if (const auto n = BajtyZDekorace(e.jmeno)) {
        if (*n == bajtyArgumentu) return {Konvence::Stdcall, "decorated @" + std::to_string(*n)};
        return {Konvence::NeniStdcall, "decorated @" + std::to_string(*n) + ", expected @" +
                                           std::to_string(bajtyArgumentu)};
    }
    if (bajtyArgumentu == 0) return {Konvence::BezArgumentu, "no arguments: both conventions are the same code"};

    uint32_t rva = e.rva;
    // Two rounds at most: the export's own code, then the target of one jump.
    for (int skok = 0; skok < 2; ++skok) {
        // The function ends where the next exported function begins.
        uint32_t konec = rva + kNejvysKodu;
        for (const auto& jine : obraz.exporty) {
            if (jine.rva > rva && jine.rva < konec) konec = jine.rva;
        }
        const auto od = obraz.Offset(rva);
        if (!od) return {Konvence::Nezjisteno, "code outside the file"};
        const size_t delka = std::min<size_t>(konec - rva, obraz.data.size() - *od);
        const uint8_t* k = obraz.data.data() + *od;
        // ret imm16 (C2 lo hi) with the argument bytes: the callee pops them.
        for (size_t i = 0; i + 3 <= delka; ++i) {
            // For 8 argument bytes this looks for C2 08 00. A count above 65535 matches nothing,
            // as its high part does not fit a byte.
            if (k[i] == 0xC2 && k[i + 1] == (bajtyArgumentu & 0xFF) && k[i + 2] == (bajtyArgumentu >> 8)) {
                return {Konvence::Stdcall, "ret " + std::to_string(bajtyArgumentu)};
            }
        }
        // A tail call (jmp rel32 as the function's last instruction found): follow it once.
        bool dal = false;
        for (size_t i = delka; i >= 5; --i) {
            if (k[i - 5] == 0xE9) {
                int32_t posun = 0;
                std::memcpy(&posun, k + i - 4, 4);
                // The displacement counts from the end of the jump, which is i: with rva 0x1000, i
                // = 5 and posun 0x20 the target is 0x1025. Signed 64-bit arithmetic lets a
                // backward jump work too.
                rva = static_cast<uint32_t>(static_cast<int64_t>(rva) + static_cast<int64_t>(i) + posun);
                dal = true;
                break;
            }
        }
        if (!dal) break;
    }
    return {Konvence::NeniStdcall, "no 'ret " + std::to_string(bajtyArgumentu) +
                                       "': the caller would have to pop the arguments (cdecl)"};
}

}  // namespace exporty
