// The built libzorva_ox952.so (zorva_ox952.dll) as the program loads it.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <elf.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "access/FunkceOx952.h"
#include "access/Ox952Api.h"
#include "platform/Knihovna.h"
#include "sim/Konfigurace.h"
#include "sim/ZapnutyPC.h"
#include "tests/common/Prostredi.h"
#ifdef _WIN32
#include "tools/exporty/ExportyPE.h"
#endif

namespace {

// Every function of the interface's lists, the two optional accessors included.
std::set<std::string> Abi() {
    std::set<std::string> jmena;
    for (const auto& f : kFunkceOx952) jmena.insert(f.jmeno);
    return jmena;
}

#ifdef _WIN32
// Names in the DLL's export table (what GetProcAddress can find).
std::set<std::string> ExportovanaJmena(const std::string& cesta) {
    std::ifstream f(cesta, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::set<std::string> jmena;
    std::string chyba;
    const auto obraz = exporty::CtiPE(b, &chyba);
    EXPECT_TRUE(obraz.has_value()) << chyba;
    if (obraz) {
        for (const auto& e : obraz->exporty) jmena.insert(e.jmeno);
    }
    return jmena;
}
#else
// Names the file defines in its dynamic symbol table (what another module can bind).
std::set<std::string> ExportovanaJmena(const std::string& cesta) {
    std::ifstream f(cesta, std::ios::binary);
    const std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::set<std::string> jmena;
    if (b.size() < sizeof(Elf64_Ehdr)) return jmena;
    Elf64_Ehdr eh;
    std::memcpy(&eh, b.data(), sizeof eh);
    for (int i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, b.data() + eh.e_shoff + i * eh.e_shentsize, sizeof sh);
        if (sh.sh_type != SHT_DYNSYM) continue;
        Elf64_Shdr str;
        std::memcpy(&str, b.data() + eh.e_shoff + sh.sh_link * eh.e_shentsize, sizeof str);
        for (size_t off = 0; off + sizeof(Elf64_Sym) <= sh.sh_size; off += sizeof(Elf64_Sym)) {
            Elf64_Sym s;
            std::memcpy(&s, b.data() + sh.sh_offset + off, sizeof s);
            const int vazba = ELF64_ST_BIND(s.st_info);
            if (s.st_shndx == SHN_UNDEF || (vazba != STB_GLOBAL && vazba != STB_WEAK)) continue;
            jmena.insert(b.data() + str.sh_offset + s.st_name);
        }
    }
    return jmena;
}
#endif

TEST(SdilenaKnihovna, ExportsExactlyTheDriverFunctions) {
    EXPECT_EQ(ExportovanaJmena(ZORVA_OX952_SO), Abi());
}

TEST(SdilenaKnihovna, LoadsAndServesTheDefaultCards) {
    testy::PromennaNaChvili konfigurace("ZORVA_SIM_CONFIG", std::nullopt);
    std::string chyba;
    platform::HKnihovna h = platform::NahrajZCesty(ZORVA_OX952_SO, &chyba);
    ASSERT_NE(h, nullptr) << chyba;
    for (const std::string& jmeno : Abi()) EXPECT_NE(platform::GetProcAddress(h, jmeno.c_str()), nullptr) << jmeno;
    auto pocetKaret = NajdiFunkciOx952<OX952_CardsInSystem_t>(h, "OX952_CardsInSystem");
    auto otevri = NajdiFunkciOx952<OX952_Open_t>(h, "OX952_Open");
    auto baze11 = NajdiFunkciOx952<OX952_BaseAdr_t>(h, "OX952_BAR11_BaseAdr");
    auto cti = NajdiFunkciOx952<OX952_BAR_Read8_t>(h, "OX952_BAR_Read8");
    auto zavri = NajdiFunkciOx952<OX952_Close_t>(h, "OX952_Close");
    uint32_t pocet = 0, delka = 0;
    void* b = nullptr;
    ASSERT_EQ(pocetKaret(&pocet), 0u);
    EXPECT_EQ(pocet, 7u);
    ASSERT_EQ(otevri(0, 1), 0u);
    ASSERT_EQ(baze11(0, &b, &delka), 0u);
    EXPECT_EQ(cti(b, 0x3F4), 1);  // Card ID of the first default card
    EXPECT_EQ(zavri(0), 0u);
}

#ifndef _WIN32
// One program on the built library in a process of its own: opens card 0, writes
// `dout` to its DOUT register unless negative, and ends with the DIN register (an
// LXR-5120S with the loop-back cable: DOUT as the cable carries it back) as its status.
int ProgramNaKnihovne(int dout) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        platform::HKnihovna h = platform::NahrajZCesty(ZORVA_OX952_SO);
        if (h == nullptr) ::_exit(255);
        auto otevri = NajdiFunkciOx952<OX952_Open_t>(h, "OX952_Open");
        auto baze11 = NajdiFunkciOx952<OX952_BaseAdr_t>(h, "OX952_BAR11_BaseAdr");
        auto cti = NajdiFunkciOx952<OX952_BAR_Read8_t>(h, "OX952_BAR_Read8");
        auto zapis = NajdiFunkciOx952<OX952_BAR_Write8_t>(h, "OX952_BAR_Write8");
        void* b = nullptr;
        uint32_t delka = 0;
        if (otevri(0, 1) != 0 || baze11(0, &b, &delka) != 0) ::_exit(254);
        if (dout >= 0) zapis(b, 0x004, static_cast<uint8_t>(dout));
        ::_exit(cti(b, 0x000));
    }
    int stav = 0;
    if (pid < 0 || ::waitpid(pid, &stav, 0) != pid || !WIFEXITED(stav)) return -1;
    return WEXITSTATUS(stav);
}

// Programs one after another, each a process loading the library anew: with
// "pcStaysOn" the second finds the first one's outputs on its inputs until the PC is
// powered up; without the key each finds the card just powered up.
TEST(SdilenaKnihovna, PcThatStaysOnKeepsOutputsBetweenProcesses) {
    testy::DocasnaSlozka slozka("trivalo_pc");
    for (bool pcZapnute : {true, false}) {
        SCOPED_TRACE(pcZapnute ? "pcStaysOn" : "without the key");
        const std::string konfigurace = std::string(R"({"stateDir": ")") + slozka.Cesta().string() + R"(", )" +
                                        (pcZapnute ? R"("pcStaysOn": true, )" : "") +
                                        R"("cards": [{"model": 528, "din": {"pattern": "loopback"}}]})";
        const std::string soubor = (slozka.Cesta() / "sim.json").string();
        std::ofstream(soubor) << konfigurace;
        testy::PromennaNaChvili promenna("ZORVA_SIM_CONFIG", soubor);
        EXPECT_EQ(ProgramNaKnihovne(0xA5), 0xA5);
        EXPECT_EQ(ProgramNaKnihovne(-1), pcZapnute ? 0xA5 : 0x00);
        sim::ZapniPC(sim::CtiKonfiguraci(konfigurace));
        EXPECT_EQ(ProgramNaKnihovne(-1), 0x00);
    }
}
#endif

}  // namespace
