// The cards' state files as several users of one state directory meet them: saves that
// go only to a file of their own before the rename, files checked before they are read,
// and two processes (or two instances) writing different words or blocks of one card,
// each keeping what the other wrote.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sim/Eeprom.h"
#include "sim/KodyChyb.h"
#include "sim/Konfigurace.h"
#include "sim/Mikropocitac.h"
#include "sim/ObrazFpga.h"
#include "sim/Simulator.h"
#include "SimApi.h"
#include "tests/common/Prostredi.h"
#include "tests/sim/RamecMcu.h"

namespace {

namespace fs = std::filesystem;
using sim::EepromMostu;

using simtest::DocasnyAdresar;

std::string Obsah(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

[[maybe_unused]] std::set<std::string> Soubory(const fs::path& adresar) {
    std::set<std::string> s;
    for (const auto& e : fs::directory_iterator(adresar)) s.insert(e.path().filename().string());
    return s;
}

using simtest::Ramec;

// One command to the microcontroller, straight at its end of the line; its whole reply.
std::string Povel(sim::Mikropocitac& mcu, const std::vector<uint8_t>& zprava) {
    for (char c : Ramec(zprava)) mcu.PrijmiZnak(static_cast<uint8_t>(c), 0, false);
    std::string odpoved;
    while (auto z = mcu.DalsiZnak(0)) {
        odpoved += static_cast<char>(z->hodnota);
        mcu.ZnakOdeslan(z->zacatek);
    }
    return odpoved;
}

std::string ZapisBloku(sim::Mikropocitac& mcu, uint16_t blok, uint8_t vypln) {
    std::vector<uint8_t> z = {sim::POVEL_ZAPIS_BLOKU, uint8_t(blok), uint8_t(blok >> 8)};
    z.resize(3 + 256, vypln);
    const std::string r = Povel(mcu, z);
    return r.size() == 12 ? r.substr(7, 2) : "no reply: " + r;
}

// The block's bytes as a block read answers them, or nothing when no reply came.
std::vector<uint8_t> CteniBloku(sim::Mikropocitac& mcu, uint16_t blok) {
    const std::string r = Povel(mcu, {sim::POVEL_CTENI_BLOKU, uint8_t(blok), uint8_t(blok >> 8)});
    std::vector<uint8_t> data;
    if (r.size() != 522) return data;
    for (size_t i = 0; i < 256; ++i) data.push_back(static_cast<uint8_t>(std::stoi(r.substr(7 + 2 * i, 2), nullptr, 16)));
    return data;
}

uint16_t Slovo(EepromMostu& e, uint32_t adresa) {
    uint16_t w = 0;
    EXPECT_EQ(e.Cti(adresa, &w), sim::KOD_OK) << adresa;
    return w;
}

#ifndef _WIN32
// Links, FIFOs, devices and fork are Linux's; on Windows the state files' own code
// (sim/SouborStavuWindows.cpp) runs in every other simulator test.

// A save writes a file of its own and renames it: a link planted under the name a save
// used to take (`<file>.tmp`) is neither followed nor in the way, and nothing but the
// state file and its lock file stays behind.
TEST(SouborStavu, SaveNeverWritesThroughAPlantedTemporaryName) {
    DocasnyAdresar d;
    const fs::path obet = d.cesta / "obet";
    std::ofstream(obet) << "do not touch";
    for (const char* jmeno : {"karta.eeprom", "karta.mcu"}) {
        SCOPED_TRACE(jmeno);
        const fs::path soubor = d.cesta / jmeno;
        fs::create_symlink(obet, soubor.string() + ".tmp");
    }
    EepromMostu e(EepromMostu::VychoziObraz(), (d.cesta / "karta.eeprom").string());
    ASSERT_EQ(e.Zapis(20, 0xBEEF), sim::KOD_OK);
    sim::Mikropocitac mcu({}, d.cesta / "karta.mcu");
    ASSERT_EQ(ZapisBloku(mcu, 256, 0x5A), "00");

    const std::string obsahObeti = Obsah(obet);
    EXPECT_TRUE(obsahObeti == "do not touch") << "the link's target now holds " << obsahObeti.size() << " bytes";
    EXPECT_EQ(EepromMostu::ZTextu(Obsah(d.cesta / "karta.eeprom"), "")[20], 0xBEEF);
    EXPECT_EQ(fs::file_size(d.cesta / "karta.mcu"), 256u + sim::VELIKOST_OBRAZU_FPGA);
    EXPECT_EQ(Soubory(d.cesta), (std::set<std::string>{"obet", "karta.eeprom", "karta.eeprom.tmp", "karta.eeprom.lock",
                                                       "karta.mcu", "karta.mcu.tmp", "karta.mcu.lock"}));
}

// What stands at a state file's name is looked at before it is read: a FIFO (which
// would block the load for good), a device (/dev/zero would be read without end), a
// directory or a file of a size no state file has are refused at once, and the message
// names the state file, not the configuration.
TEST(SouborStavu, WhatIsNoStateFileIsRefusedBeforeReadingNamingTheFile) {
    struct Pripad {
        const char* popis;
        const char* pripona;
        int model;
        const char* duvod;
    };
    const Pripad pripady[] = {
        {"FIFO", ".eeprom", 770, "(a FIFO)"},
        {"FIFO", ".mcu", 576, "(a FIFO)"},
        {"device", ".eeprom", 770, "(a character device)"},
        {"device", ".mcu", 576, "(a character device)"},
        {"directory", ".eeprom", 770, "(a directory)"},
        {"directory", ".mcu", 576, "(a directory)"},
        {"too large", ".eeprom", 770, "(4097 bytes where at most 4096 are expected)"},
        {"too large", ".mcu", 576, "bytes instead of"},
    };
    for (const Pripad& p : pripady) {
        SCOPED_TRACE(std::string(p.popis) + " " + p.pripona);
        DocasnyAdresar d;
        const fs::path soubor = d.cesta / (std::string("SIM-1") + p.pripona);
        const std::string druh = p.pripona == std::string(".mcu") ? "a microcontroller memory file" : "an EEPROM state file";
        if (p.popis == std::string("FIFO")) {
            ASSERT_EQ(::mkfifo(soubor.c_str(), 0600), 0);
        } else if (p.popis == std::string("device")) {
            fs::create_symlink("/dev/zero", soubor);
        } else if (p.popis == std::string("directory")) {
            fs::create_directory(soubor);
        } else {
            const size_t n = p.pripona == std::string(".mcu") ? 256 + sim::VELIKOST_OBRAZU_FPGA + 1
                                                              : EepromMostu::NEJVETSI_SOUBOR + 1;
            std::ofstream(soubor) << std::string(n, '0');
        }
        const std::string json = R"({"stateDir": ")" + d.cesta.string() + R"(", "cards": [{"model": )" +
                                 std::to_string(p.model) + R"(, "serialNumber": "SIM-1"}]})";
        testing::internal::CaptureStderr();
        const std::string chyba = sim::NahrajText(json, "cards.json");
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(chyba.rfind("zorva_ox952 (simulator): " + soubor.string() + ": not " + druh + " ", 0), 0u) << chyba;
        EXPECT_NE(chyba.find(p.duvod), std::string::npos) << chyba;
        EXPECT_EQ(chyba.find("cards.json"), std::string::npos) << chyba;
    }
    sim::NahrajText(R"({"cards": []})");
}
#endif

// Two instances of one card's EEPROM (two runs of the program with the same state
// directory) write different words: each word survives, and each instance reads what
// the other wrote. A file that another process replaced with something unusable fails
// the read with its own code instead of serving a stale word.
TEST(SouborStavu, TwoInstancesOfAnEepromKeepEachOthersWords) {
    DocasnyAdresar d;
    const std::string soubor = (d.cesta / "karta.eeprom").string();
    EepromMostu a(EepromMostu::VychoziObraz(), soubor);
    EepromMostu b(EepromMostu::VychoziObraz(), soubor);
    ASSERT_EQ(a.Zapis(20, 0x1111), sim::KOD_OK);
    ASSERT_EQ(b.Zapis(21, 0x2222), sim::KOD_OK);
    ASSERT_EQ(a.Zapis(22, 0x3333), sim::KOD_OK);
    EXPECT_EQ(Slovo(a, 21), 0x2222) << "a reads what b wrote";
    EXPECT_EQ(Slovo(b, 22), 0x3333) << "b reads what a wrote";

    EepromMostu c(EepromMostu::VychoziObraz(), soubor);  // the next run
    EXPECT_EQ(Slovo(c, 20), 0x1111);
    EXPECT_EQ(Slovo(c, 21), 0x2222);
    EXPECT_EQ(Slovo(c, 22), 0x3333);
    EXPECT_EQ(Slovo(c, 0), EepromMostu::VychoziObraz()[0]);

    const std::string cizi = soubor + ".cizi";
    std::ofstream(cizi, std::ios::binary) << "garbage\n";
    fs::rename(cizi, soubor);
    testing::internal::CaptureStderr();
    uint16_t w = 0x4444;
    EXPECT_EQ(a.Cti(20, &w), sim::KOD_CTENI_STAVU);
    EXPECT_EQ(w, 0x4444);
    EXPECT_EQ(a.Zapis(23, 1), sim::KOD_ULOZENI) << "a write over an unusable file fails";
    EXPECT_NE(testing::internal::GetCapturedStderr().find(soubor), std::string::npos);
    EXPECT_EQ(Obsah(soubor), "garbage\n") << "the unusable file is left for the user to look at";
}

// The same for a card's microcontroller memory: two instances write different blocks
// (the configuration block and an image block); both blocks survive, and a block read
// and the FPGA boot use what the other instance wrote.
TEST(SouborStavu, TwoInstancesOfAMicrocontrollerKeepEachOthersBlocks) {
    DocasnyAdresar d;
    const fs::path soubor = d.cesta / "karta.mcu";
    sim::Mikropocitac a({}, soubor);
    sim::Mikropocitac b({}, soubor);
    ASSERT_EQ(ZapisBloku(a, 256, 0xA1), "00");
    ASSERT_EQ(ZapisBloku(b, 700, 0xB2), "00");
    EXPECT_EQ(CteniBloku(a, 700), std::vector<uint8_t>(256, 0xB2)) << "a reads what b wrote";
    EXPECT_EQ(CteniBloku(b, 256), std::vector<uint8_t>(256, 0xA1)) << "b reads what a wrote";

    sim::Mikropocitac c({}, soubor);  // the next run
    for (const auto& [blok, vypln] : {std::pair<uint16_t, uint8_t>{256, 0xA1}, {700, 0xB2}}) {
        const auto data = c.Blok(blok);
        EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), std::vector<uint8_t>(256, vypln)) << blok;
    }

    // b erases the start of the image; a's reboot boots from what b wrote.
    ASSERT_TRUE(a.FpgaBezi());
    ASSERT_EQ(ZapisBloku(b, 512, 0xFF), "00");
    ASSERT_EQ(Povel(a, {sim::POVEL_REBOOT_FPGA}).size(), 6u);
    EXPECT_FALSE(a.FpgaBezi());
}

// The microcontroller's memory is as large as its family's record says: blocks past the
// image area are refused as outside the memory, its file holds exactly the memory, and a
// file of another size is no memory of this card.
TEST(SouborStavu, AMicrocontrollerMemoryHasTheImageBlocksItWasGiven) {
    DocasnyAdresar d;
    const fs::path soubor = d.cesta / "karta.mcu";
    sim::MikropocitacKonfigurace k;
    k.blokuFpga = 4;
    {
        sim::Mikropocitac mcu(k, soubor);
        EXPECT_EQ(ZapisBloku(mcu, sim::PRVNI_BLOK_FPGA + 3, 0xC4), "00");
        EXPECT_EQ(ZapisBloku(mcu, sim::PRVNI_BLOK_FPGA + 4, 0xC5), "02");
        EXPECT_THROW(mcu.Blok(sim::PRVNI_BLOK_FPGA + 4), std::out_of_range);
    }
    EXPECT_EQ(fs::file_size(soubor), 256u + 4 * 256);
    std::array<uint8_t, 256> zapsany;
    zapsany.fill(0xC4);
    EXPECT_EQ(sim::Mikropocitac(k, soubor).Blok(sim::PRVNI_BLOK_FPGA + 3), zapsany) << "the next run";
    EXPECT_THROW(sim::Mikropocitac({}, soubor), std::runtime_error);
}

#ifndef _WIN32
// Two processes write different words of one card's EEPROM at the same time, many
// times over: every save succeeds (no save disturbs another's), and at the end every
// word holds the last value its process wrote.
TEST(SouborStavu, ConcurrentProcessesLoseNoWord) {
    DocasnyAdresar d;
    const std::string soubor = (d.cesta / "karta.eeprom").string();
    constexpr int KOL = 5;
    auto hodnota = [](uint32_t adresa, int kolo) { return static_cast<uint16_t>(kolo << 8 | adresa); };
    std::vector<pid_t> deti;
    for (uint32_t proces = 0; proces < 2; ++proces) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int selhani = 0;
            EepromMostu e(EepromMostu::VychoziObraz(), soubor);
            for (int kolo = 1; kolo <= KOL; ++kolo) {
                for (uint32_t a = proces; a < 64; a += 2) {
                    if (e.Zapis(a, hodnota(a, kolo)) != sim::KOD_OK) ++selhani;
                }
            }
            ::_exit(selhani > 100 ? 100 : selhani);
        }
        deti.push_back(pid);
    }
    for (pid_t pid : deti) {
        int stav = 0;
        ASSERT_EQ(::waitpid(pid, &stav, 0), pid);
        ASSERT_TRUE(WIFEXITED(stav));
        EXPECT_EQ(WEXITSTATUS(stav), 0) << "saves that failed in process " << pid;
    }
    const auto slova = EepromMostu::ZTextu(Obsah(soubor), soubor);
    int ztracenych = 0;
    for (uint32_t a = 0; a < 64; ++a) ztracenych += slova[a] != hodnota(a, KOL);
    EXPECT_EQ(ztracenych, 0) << "words whose last write was lost";
}

#endif

}  // namespace
