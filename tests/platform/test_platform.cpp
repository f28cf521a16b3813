#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Cas.h"
#include "platform/Knihovna.h"
#include "platform/Program.h"
#include "platform/Soubory.h"
#include "platform/Vlakno.h"
#include "tests/common/Prostredi.h"

#ifdef _WIN32
#include <windows.h>
// windows.h names its ANSI/wide pair LoadLibrary through a macro.
#undef LoadLibrary
#endif

namespace {

TEST(Knihovna, WindowsNameMapsToThePlatformsFileName) {
#ifdef _WIN32
    EXPECT_EQ(platform::JmenoSouboruKnihovny("zorva_ox952.dll"), "zorva_ox952.dll");
#else
    EXPECT_EQ(platform::JmenoSouboruKnihovny("zorva_ox952.dll"), "libzorva_ox952.so");
    EXPECT_EQ(platform::JmenoSouboruKnihovny("abc"), "libabc.so");
#endif
}

// A 32-bit library exported without a .def file names a __stdcall function with its
// argument bytes, with or without the leading underscore; the plain name wins.
TEST(Knihovna, DriverFunctionIsFoundUnderItsPlainOrItsStdcallName) {
    EXPECT_EQ(platform::JmenaFunkce("OX952_Open", 8),
              (std::vector<std::string>{"OX952_Open", "_OX952_Open@8", "OX952_Open@8"}));
    int prosta = 0, podtrzitko = 0, zavinac = 0;
    const struct {
        std::vector<std::pair<const char*, void*>> exporty;
        void* ocekavana;
    } pripady[] = {
        {{{"OX952_Open", &prosta}, {"_OX952_Open@8", &podtrzitko}}, &prosta},
        {{{"_OX952_Open@8", &podtrzitko}, {"OX952_Open@8", &zavinac}}, &podtrzitko},
        {{{"OX952_Open@8", &zavinac}}, &zavinac},
        {{{"_OX952_Open@4", &podtrzitko}, {"OX952_Open@12", &zavinac}}, nullptr},  // other argument bytes
        {{{"OX952_Open2", &prosta}}, nullptr},
    };
    for (const auto& p : pripady) {
        platform::TabulkaFunkci t;
        for (const auto& [jmeno, f] : p.exporty) t.Pridej(jmeno, f);
        EXPECT_EQ(platform::GetProcAddress(&t, "OX952_Open", 8), p.ocekavana) << p.exporty.front().first;
    }
    EXPECT_EQ(platform::GetProcAddress(nullptr, "OX952_Open", 8), nullptr);
}

TEST(Knihovna, LoaderCanBeReplacedAndRestored) {
    platform::TabulkaFunkci tabulka;
    int cil = 0;
    tabulka.Pridej("f", &cil);
    platform::NastavZavadec([&](const std::string& jmeno) -> platform::HKnihovna {
        return jmeno == "zorva_ox952.dll" ? &tabulka : nullptr;
    });
    platform::HKnihovna k = platform::LoadLibrary("zorva_ox952.dll");
    EXPECT_EQ(k, &tabulka);
    EXPECT_EQ(platform::GetProcAddress(k, "f"), &cil);
    EXPECT_EQ(platform::GetProcAddress(k, "g"), nullptr);
    EXPECT_EQ(platform::GetProcAddress(nullptr, "f"), nullptr);
    platform::NastavZavadec({});
    // The real search has no such library on a test machine's default path.
    EXPECT_EQ(platform::LoadLibrary("trivalo_no_such_library.dll"), nullptr);
}

// The first bytes of a library image of the given width: a PE image (DOS header, "PE\0\0",
// COFF header, optional header magic) or an ELF file's identification.
std::vector<uint8_t> HlavickaPE(int sirka, uint32_t odPE = 0x80) {
    std::vector<uint8_t> d(odPE + 4 + 20 + 2 + 64, 0);
    d[0] = 'M';
    d[1] = 'Z';
    for (int i = 0; i < 4; ++i) d[0x3C + i] = static_cast<uint8_t>(odPE >> (8 * i));
    d[odPE] = 'P';
    d[odPE + 1] = 'E';
    const uint16_t stroj = sirka == 64 ? 0x8664 : 0x14C, magic = sirka == 64 ? 0x20B : 0x10B;
    d[odPE + 4] = stroj & 0xFF;
    d[odPE + 5] = stroj >> 8;
    d[odPE + 24] = magic & 0xFF;
    d[odPE + 25] = magic >> 8;
    return d;
}
std::vector<uint8_t> HlavickaELF(int sirka) {
    std::vector<uint8_t> d{0x7F, 'E', 'L', 'F', static_cast<uint8_t>(sirka == 64 ? 2 : 1), 1, 1};
    d.resize(64, 0);
    return d;
}
// A library file of the width this program is not, in the platform's own format.
std::vector<uint8_t> HlavickaJineSirky() {
    const int jina = platform::kSirkaProgramu == 64 ? 32 : 64;
#ifdef _WIN32
    return HlavickaPE(jina);
#else
    return HlavickaELF(jina);
#endif
}
void Zapis(const std::filesystem::path& p, const std::vector<uint8_t>& d) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(d.data()), static_cast<std::streamsize>(d.size()));
}

TEST(SirkaKnihovny, ReadFromThePEOrELFHeader) {
    auto ustrizena = HlavickaPE(64);
    ustrizena.resize(0x80 + 20);
    auto bezPodpisu = HlavickaPE(32);
    bezPodpisu[0x80] = 'N';
    auto mimoSoubor = HlavickaPE(32);
    mimoSoubor[0x3D] = 0x70;  // PE header offset past the end
    const struct {
        std::vector<uint8_t> data;
        int sirka;
    } pripady[] = {
        {HlavickaPE(32), 32}, {HlavickaPE(64), 64}, {HlavickaPE(32, 0x40), 32}, {HlavickaPE(64, 0xF8), 64},
        {HlavickaELF(32), 32}, {HlavickaELF(64), 64}, {ustrizena, 0}, {bezPodpisu, 0}, {mimoSoubor, 0},
        {{'M', 'Z'}, 0}, {{}, 0}, {std::vector<uint8_t>(200, 'x'), 0},
    };
    for (size_t i = 0; i < std::size(pripady); ++i) {
        EXPECT_EQ(platform::SirkaZHlavicky(pripady[i].data), pripady[i].sirka) << "case " << i;
    }
}

TEST(SirkaKnihovny, MessageNamesBothWidthsAndTheVersionToStart) {
    if (platform::kSirkaProgramu == 64) {
        EXPECT_EQ(platform::ZpravaJineSirky("zorva_ox952.dll", 32),
                  "knihovna zorva_ox952.dll je 32bitová, tento program je 64bitový: spusťte 32bitovou verzi");
    } else {
        EXPECT_EQ(platform::ZpravaJineSirky("zorva_ox952.dll", 64),
                  "knihovna zorva_ox952.dll je 64bitová, tento program je 32bitový: spusťte 64bitovou verzi");
    }
    EXPECT_EQ(platform::ZpravaJineSirky("zorva_ox952.dll", platform::kSirkaProgramu), "");
    EXPECT_EQ(platform::ZpravaJineSirky("zorva_ox952.dll", 0), "");
}

// A library of the other width named explicitly: the system's loader refuses it, and
// the reason given is its width, not the system's "not a valid image".
TEST(SirkaKnihovny, ExplicitLibraryOfTheOtherWidthSaysSo) {
    testy::DocasnaSlozka slozka("jina_sirka");
    const auto soubor = slozka.Cesta() / "zorva_ox952.dll";
    Zapis(soubor, HlavickaJineSirky());
    std::string chyba;
    platform::NastavZavadec([&](const std::string&) { return platform::NahrajZCesty(soubor.string(), &chyba); });
    EXPECT_EQ(platform::LoadLibrary("zorva_ox952.dll"), nullptr);
    platform::NastavZavadec({});
    const std::string ocekavana = platform::ZpravaJineSirky("zorva_ox952.dll", platform::kSirkaProgramu == 64 ? 32 : 64);
    EXPECT_EQ(platform::DuvodNenacteni(), ocekavana);
    EXPECT_NE(chyba.find(ocekavana), std::string::npos) << chyba;
    // The next load starts without the old reason; a file of no known kind gives none.
    Zapis(soubor, std::vector<uint8_t>(100, 'x'));
    platform::NastavZavadec([&](const std::string&) { return platform::NahrajZCesty(soubor.string(), &chyba); });
    EXPECT_EQ(platform::LoadLibrary("zorva_ox952.dll"), nullptr);
    platform::NastavZavadec({});
    EXPECT_EQ(platform::DuvodNenacteni(), "");
    EXPECT_EQ(chyba.find("bitov"), std::string::npos) << chyba;
}

#ifndef _WIN32
// The system search finds a library of the other width first: it says so.
TEST(SirkaKnihovny, SystemSearchFindingTheOtherWidthSaysSo) {
    testy::DocasnaSlozka slozka("jina_sirka_hledani");
    Zapis(slozka.Cesta() / "libzorva_ox952.so", HlavickaJineSirky());
    testy::PromennaNaChvili cesta("LD_LIBRARY_PATH", slozka.Cesta().string());
    EXPECT_EQ(platform::LoadLibrary("zorva_ox952.dll"), nullptr);
    EXPECT_EQ(platform::DuvodNenacteni(), platform::ZpravaJineSirky("libzorva_ox952.so", 32));
}
#endif

#ifdef _WIN32
// A program a test runs has no console, so that no console host process runs beside
// it in its folder and outlives it: the folder is free once the program has ended.
// This test is also the child: with TRIVALO_ZKOUSKA_KONZOLE set it says whether it has one.
TEST(Spusteni, AProgramRunByATestHasNoConsole) {
    if (std::getenv("TRIVALO_ZKOUSKA_KONZOLE") != nullptr) {
        std::printf("konzole %d\n", GetConsoleCP() != 0 ? 1 : 0);
        return;
    }
    wchar_t sam[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, sam, MAX_PATH), 0u);
    testy::DocasnaSlozka slozka("bez_konzole");
    const auto v = testy::Spust({std::filesystem::path(sam),
                                 {"--gtest_filter=Spusteni.AProgramRunByATestHasNoConsole"},
                                 {{"TRIVALO_ZKOUSKA_KONZOLE", "1"}},
                                 slozka.Cesta()});
    EXPECT_EQ(v.navrat, 0) << v.vystup << v.chyby;
    EXPECT_NE(v.vystup.find("konzole 0\n"), std::string::npos) << v.vystup;
    // And its folder goes at once.
    std::error_code ec;
    std::filesystem::remove_all(slozka.Cesta(), ec);
    EXPECT_FALSE(ec) << ec.message();
}
#endif

TEST(Knihovna, ExplicitPathThatDoesNotExistReportsWhy) {
    std::string chyba;
    EXPECT_EQ(platform::NahrajZCesty("/nonexistent/libx.so", &chyba), nullptr);
    EXPECT_FALSE(chyba.empty());
}

#ifndef _WIN32
// ---- Linux's library search ----

// Only absolute directories of LD_LIBRARY_PATH are searched: the system loader would
// take an empty or relative element as the current directory.
TEST(Knihovna, OnlyAbsoluteElementsOfTheLibraryPathAreSearched) {
    using V = std::vector<std::string>;
    const struct {
        const char* hodnota;
        V adresare;
    } pripady[] = {
        {"/x:", {"/x"}},
        {":/x", {"/x"}},
        {"/a::/b", {"/a", "/b"}},
        {"", {}},
        {":", {}},
        {".", {}},
        {"./lib:lib:/c", {"/c"}},
        {"/a/;/b//", {"/a", "/b"}},
        {"/a:/a/", {"/a"}},
        {"$ORIGIN/lib:/opt/$LIB:/d", {"/d"}},
    };
    for (const auto& p : pripady) EXPECT_EQ(platform::AdresareZCestyKnihoven(p.hodnota), p.adresare) << p.hodnota;
}

// A cache file of the current format with the entries given as (name, path) pairs.
std::string CacheSoubor(const std::vector<std::pair<std::string, std::string>>& zaznamy) {
    std::string retezce;
    std::vector<std::pair<uint32_t, uint32_t>> pozice;
    const uint32_t zacatekRetezcu = static_cast<uint32_t>(48 + 24 * zaznamy.size());
    for (const auto& [jmeno, cesta] : zaznamy) {
        const uint32_t j = zacatekRetezcu + static_cast<uint32_t>(retezce.size());
        retezce += jmeno + '\0';
        const uint32_t c = zacatekRetezcu + static_cast<uint32_t>(retezce.size());
        retezce += cesta + '\0';
        pozice.emplace_back(j, c);
    }
    std::string data(48, '\0');
    std::memcpy(data.data(), "glibc-ld.so.cache1.1", 20);
    const uint32_t pocet = static_cast<uint32_t>(zaznamy.size());
    const uint32_t delka = static_cast<uint32_t>(retezce.size());
    std::memcpy(data.data() + 20, &pocet, 4);
    std::memcpy(data.data() + 24, &delka, 4);
    for (const auto& [j, c] : pozice) {
        std::string z(24, '\0');
        const int32_t priznaky = 0x0303;
        std::memcpy(z.data(), &priznaky, 4);
        std::memcpy(z.data() + 4, &j, 4);
        std::memcpy(z.data() + 8, &c, 4);
        data += z;
    }
    return data + retezce;
}

TEST(Knihovna, LoaderCacheGivesTheAbsolutePathsOfAName) {
    const std::string soubor = testing::TempDir() + "/trivalo_ld.so.cache";
    const auto zapis = [&](const std::string& data) { std::ofstream(soubor, std::ios::binary) << data; };
    zapis(CacheSoubor({{"libjiny.so", "/lib/libjiny.so"},
                       {"libzorva_ox952.so", "/usr/local/lib/libzorva_ox952.so"},
                       {"libzorva_ox952.so", "relativni/libzorva_ox952.so"},
                       {"libzorva_ox952.so", "/opt/z/libzorva_ox952.so"}}));
    EXPECT_EQ(platform::CestyZCacheZavadece(soubor, "libzorva_ox952.so"),
              (std::vector<std::string>{"/usr/local/lib/libzorva_ox952.so", "/opt/z/libzorva_ox952.so"}));
    EXPECT_TRUE(platform::CestyZCacheZavadece(soubor, "libzorva").empty());

    // A file that is not a cache, or is cut short, gives nothing.
    const std::string cela = CacheSoubor({{"libzorva_ox952.so", "/a/libzorva_ox952.so"}});
    for (const std::string& vadna : {std::string("ld.so-1.7.0"), cela.substr(0, 60), std::string()}) {
        zapis(vadna);
        EXPECT_TRUE(platform::CestyZCacheZavadece(soubor, "libzorva_ox952.so").empty()) << vadna.size();
    }
    EXPECT_TRUE(platform::CestyZCacheZavadece("/nonexistent/ld.so.cache", "libzorva_ox952.so").empty());
    std::filesystem::remove(soubor);

    // The system's own cache knows the C library (where the system has a cache).
    if (std::filesystem::exists("/etc/ld.so.cache")) {
        const auto libc = platform::CestyZCacheZavadece("/etc/ld.so.cache", "libc.so.6");
        ASSERT_FALSE(libc.empty());
        EXPECT_TRUE(std::filesystem::exists(libc.front())) << libc.front();
    }
}

TEST(Knihovna, EveryCandidateIsAFullPath) {
    const char* puvodni = std::getenv("LD_LIBRARY_PATH");
    const std::string ulozena = puvodni != nullptr ? puvodni : "";
    setenv("LD_LIBRARY_PATH", ":rel::/trivalo-test/a/:.", 1);
    const auto kandidati = platform::KandidatiKnihovny("libc.so.6");
    if (puvodni != nullptr) {
        setenv("LD_LIBRARY_PATH", ulozena.c_str(), 1);
    } else {
        unsetenv("LD_LIBRARY_PATH");
    }
    ASSERT_FALSE(kandidati.empty());
    EXPECT_EQ(kandidati.front(), "/trivalo-test/a/libc.so.6");
    for (const auto& k : kandidati) {
        EXPECT_EQ(k.front(), '/') << k;
        EXPECT_EQ(k.find("/./"), std::string::npos) << k;
    }
    // The C library is found through the cache or the system's directories.
    bool nalezena = false;
    for (const auto& k : kandidati) nalezena = nalezena || std::filesystem::exists(k);
    EXPECT_TRUE(nalezena);
}

#endif  // Linux's library search

// ---- files and paths: UTF-8 inside, the system's form outside ----

// A file named with Czech letters is created under exactly that name and found again;
// the name comes back as the same UTF-8 text.
TEST(Soubory, CzechNamesSurviveTheWayToTheFileSystemAndBack) {
    testy::DocasnaSlozka d("trivalo-soubory");
    const std::string jmeno = "žluťoučký kůň úpěl ďábelské ódy.rbf";
    const std::filesystem::path cesta = d.Cesta() / platform::CestaZUtf8(jmeno);
    ASSERT_EQ(platform::ZapisSouborNahrazenim(cesta, "obsah"), "");
    std::vector<std::string> nalezene;
    for (const auto& e : std::filesystem::directory_iterator(d.Cesta())) {
        nalezene.push_back(platform::Utf8ZCesty(e.path().filename()));
    }
    EXPECT_EQ(nalezene, std::vector<std::string>{jmeno});
    EXPECT_EQ(platform::Utf8ZCesty(platform::CestaZUtf8(jmeno)), jmeno);
}

// The state files of the simulated cards are replaced whole: an existing file gets
// the new contents (Windows' rename refuses to replace one), bytes go in unchanged
// (no CR added before LF), and no temporary file stays behind.
TEST(Soubory, WriteReplacesAnExistingFileWithTheExactBytes) {
    testy::DocasnaSlozka d("trivalo-soubory");
    const std::filesystem::path soubor = d.Cesta() / "stav.eeprom";
    const std::string prvni = "stary\nobsah, ktery je delsi";
    const std::string druhy = std::string("novy\n\r\n\0\x1a", 9);
    ASSERT_EQ(platform::ZapisSouborNahrazenim(soubor, prvni), "");
    ASSERT_EQ(platform::ZapisSouborNahrazenim(soubor, druhy), "");
    std::ifstream f(soubor, std::ios::binary);
    const std::string precteno((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(precteno, druhy);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.Cesta()), std::filesystem::directory_iterator()), 1);
    // A folder that does not exist is reported, not ignored.
    EXPECT_NE(platform::ZapisSouborNahrazenim(d.Cesta() / "chybi" / "x", "x"), "");
}

TEST(Soubory, PathsAreShownWithTheSystemsSeparators) {
#ifdef _WIN32
    EXPECT_EQ(platform::NativniCesta("zalohy/Zaloha_X.rbf"), "zalohy\\Zaloha_X.rbf");
    EXPECT_EQ(platform::NativniCesta("C:\\a/b"), "C:\\a\\b");
#else
    EXPECT_EQ(platform::NativniCesta("zalohy/Zaloha_X.rbf"), "zalohy/Zaloha_X.rbf");
#endif
}

// The environment is read as UTF-8, and set-but-empty is told apart from missing.
TEST(Program, EnvironmentVariablesAsUtf8) {
    {
        testy::PromennaNaChvili p("TRIVALO_TEST_PROMENNA", "C:/data/žluťoučký.json");
        EXPECT_EQ(platform::PromennaProstredi("TRIVALO_TEST_PROMENNA"), "C:/data/žluťoučký.json");
    }
    EXPECT_EQ(platform::PromennaProstredi("TRIVALO_TEST_PROMENNA"), std::nullopt);
}

struct PevnyCas : platform::ZdrojCasu {
    uint32_t t = 0xFFFFFFF0u;
    uint32_t Tiky() override { return t; }
    void Spi(uint32_t ms) override { t += ms; }
};

TEST(Cas, ReplacedSourceDrivesTicksAndSleepAcrossTheWrap) {
    PevnyCas c;
    platform::NastavZdrojCasu(&c);
    const uint32_t start = platform::GetTickCount();
    platform::Sleep(40);
    const uint32_t konec = platform::GetTickCount();
    platform::NastavZdrojCasu(nullptr);
    EXPECT_LT(konec, start);                       // the counter wrapped
    EXPECT_EQ(static_cast<uint32_t>(konec - start), 40u);  // the unsigned difference did not
}

class Pocitadlo : public platform::Vlakno {
public:
    std::atomic<int> kola{0};

protected:
    void Execute() override {
        while (!Terminated()) {
            ++kola;
            platform::Sleep(1);
        }
    }
};

TEST(Vlakno, RunsUntilTerminatedAndSurvivesTheOwnersRelease) {
    auto v = std::make_shared<Pocitadlo>();
    v->Start();
    while (v->kola.load() < 3) platform::Sleep(1);
    EXPECT_FALSE(v->Skoncilo());
    v->Terminate();
    v->Cekej();
    EXPECT_TRUE(v->Skoncilo());

    // Dropping the only outside reference while the body runs must not destroy it
    // under the running thread (checked by the sanitizer builds).
    auto w = std::make_shared<Pocitadlo>();
    std::weak_ptr<Pocitadlo> slaby = w;
    w->Start();
    w->Terminate();
    w.reset();
    while (!slaby.expired()) platform::Sleep(1);
}

}  // namespace

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/Ukonceni.h"

namespace {

// A request stays until the next catch is installed, which forgets it.
TEST(Ukonceni, ARequestIsKeptUntilTheNextCatch) {
    {
        platform::ZachytUkonceni z;
        EXPECT_FALSE(platform::UkonceniPozadovano());
        platform::PozadejUkonceni();
        EXPECT_TRUE(platform::UkonceniPozadovano());
    }
    platform::ZachytUkonceni z;
    EXPECT_FALSE(platform::UkonceniPozadovano());
}

#ifndef _WIN32
// In a child process: SIGINT or SIGTERM once only asks (the process goes on and ends
// as it likes); twice ends it by the signal; after the catch the signal's own
// handling is back.
TEST(Ukonceni, ASignalAsksASecondEndsAndTheCatchGivesTheSignalBack) {
    const struct {
        int signal;
        int kolikrat;
        bool poZachytu;  // the signal comes after the catch was removed
        bool ukoncen;    // the process ends by the signal
    } pripady[] = {
        {SIGINT, 1, false, false}, {SIGTERM, 1, false, false}, {SIGINT, 2, false, true},
        {SIGTERM, 2, false, true}, {SIGTERM, 1, true, true},
    };
    for (const auto& p : pripady) {
        SCOPED_TRACE(std::to_string(p.signal) + " x" + std::to_string(p.kolikrat));
        const pid_t pid = fork();
        if (pid == 0) {
            bool pozadano = false;
            {
                platform::ZachytUkonceni z;
                if (!p.poZachytu) {
                    for (int i = 0; i < p.kolikrat; ++i) ::raise(p.signal);
                }
                pozadano = platform::UkonceniPozadovano();
            }
            if (p.poZachytu) ::raise(p.signal);
            _exit(pozadano ? 42 : 43);
        }
        int stav = 0;
        ASSERT_EQ(waitpid(pid, &stav, 0), pid);
        if (p.ukoncen) {
            ASSERT_TRUE(WIFSIGNALED(stav));
            EXPECT_EQ(WTERMSIG(stav), p.signal);
        } else {
            ASSERT_TRUE(WIFEXITED(stav));
            EXPECT_EQ(WEXITSTATUS(stav), 42);
        }
    }
}
#endif

}  // namespace
