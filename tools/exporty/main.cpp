// trivalo-stdcall DLL...: reads each export of a Windows DLL and says whether it returns
// the way a __stdcall function does. A 64-bit program cannot load a 32-bit driver
// library, and a 32-bit program calling a cdecl function as __stdcall (or the other way
// round) leaves the stack wrong by the arguments' size on every call; this check needs
// neither Windows nor the card.
//
// For each export: its name, the argument bytes the driver interface gives it (or its
// "@N" decoration), and the verdict: stdcall, NOT stdcall, no arguments (either), or
// not determinable; then the functions of the driver interface that the DLL does not
// export (the two optional register accessors aside). Exit status 0 when the DLL
// exports every function of the interface and each is stdcall (or takes no arguments),
// 1 when one is missing or not stdcall or the DLL is 64-bit (a DLL with none of them,
// any system DLL, is no driver library), 2 when a file cannot be read as a DLL.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "access/Ox952Api.h"
#include "tools/exporty/ExportyPE.h"

namespace {

// The functions every driver library exports (the optional accessors left out).
#define OX952_JMENO(jmeno, R, P) "OX952_" #jmeno,
constexpr const char* kPovinneFunkce[] = {OX952_FUNKCE(OX952_JMENO)};
#undef OX952_JMENO

std::optional<uint32_t> BajtyOx952(const std::string& jmeno) {
    for (const auto& f : kFunkceOx952) {
        if (jmeno == f.jmeno) return f.bajty32;
    }
    return std::nullopt;
}

const char* Text(exporty::Konvence k) {
    switch (k) {
        case exporty::Konvence::Stdcall: return "stdcall";
        case exporty::Konvence::NeniStdcall: return "NOT stdcall";
        case exporty::Konvence::BezArgumentu: return "either (no arguments)";
        case exporty::Konvence::Nezjisteno: return "not determined";
    }
    return "?";
}

int Zkontroluj(const std::string& soubor) {
    std::ifstream f(soubor, std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::string chyba;
    const auto obraz = f ? exporty::CtiPE(data, &chyba) : std::nullopt;
    if (!obraz) {
        std::cerr << soubor << ": " << (f ? chyba : "cannot be read") << '\n';
        return 2;
    }
    std::cout << soubor << ": " << (obraz->bity64 ? "64-bit" : "32-bit") << " DLL, " << obraz->exporty.size()
              << " exports\n";
    bool dobre = !obraz->bity64;
    std::vector<std::string> exportovane;
    if (obraz->bity64) std::cout << "  a 32-bit program cannot load it; stdcall does not exist there\n";
    for (const auto& e : obraz->exporty) {
        const std::string zaklad = exporty::BezDekorace(e.jmeno);
        exportovane.push_back(zaklad);
        const auto ox952 = BajtyOx952(zaklad);
        const auto bajty = ox952 ? ox952 : exporty::BajtyZDekorace(e.jmeno);
        if (!bajty) {
            std::cout << "  " << e.jmeno << ": argument bytes unknown, not judged\n";
            continue;
        }
        const exporty::Posudek p = exporty::PosudKonvenci(*obraz, e, *bajty);
        std::cout << "  " << e.jmeno << " (" << *bajty << " bytes of arguments): " << Text(p.konvence) << " - "
                  << p.duvod << '\n';
        if (ox952 && p.konvence != exporty::Konvence::Stdcall && p.konvence != exporty::Konvence::BezArgumentu) {
            dobre = false;
        }
    }
    int chybi = 0;
    for (const char* jmeno : kPovinneFunkce) {
        if (std::find(exportovane.begin(), exportovane.end(), jmeno) != exportovane.end()) continue;
        if (chybi++ == 0) std::cout << "  functions of the driver interface it does not export:\n";
        std::cout << "    " << jmeno << '\n';
    }
    if (chybi == POCET_FUNKCI_OX952) std::cout << "  none of the driver interface's functions: not a driver library\n";
    if (chybi > 0) dobre = false;
    return dobre ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "Usage: trivalo-stdcall DLL...\n";
        return 2;
    }
    int vysledek = 0;
    for (int i = 1; i < argc; ++i) vysledek = std::max(vysledek, Zkontroluj(argv[i]));
    return vysledek;
}
