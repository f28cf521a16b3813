// The per-card lock across processes and the files made without following links.
#include <gtest/gtest.h>

#ifdef _WIN32
#include "platform/Utf16.h"
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/NovySoubor.h"
#include "platform/Soubory.h"
#include "platform/ZamekKarty.h"
#include "tests/common/Prostredi.h"

namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
// What another process gets when it asks for the card's lock: "" when it got it.
std::string ZamekVJinemProcesu(uint32_t bus, uint32_t slot) {
    int trubka[2];
    if (::pipe(trubka) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(trubka[0]);
        std::string zprava;
        const bool ok = platform::ZamkniKartu(bus, slot, zprava);
        const std::string odpoved = ok ? "" : zprava;
        (void)!::write(trubka[1], odpoved.data(), odpoved.size());
        ::_exit(0);
    }
    ::close(trubka[1]);
    std::string odpoved;
    char buf[256];
    ssize_t n;
    while ((n = ::read(trubka[0], buf, sizeof buf)) > 0) odpoved.append(buf, static_cast<size_t>(n));
    ::close(trubka[0]);
    ::waitpid(pid, nullptr, 0);
    return odpoved;
}

// Held by this process, the lock is refused to another one, which is told this
// process's ID; nested holds are counted, and the last release frees the card. Other
// cards stay free meanwhile.
TEST(ZamekKarty, OneProcessPerCardNamedByItsId) {
    std::string zprava;
    ASSERT_TRUE(platform::ZamkniKartu(7, 3, zprava)) << zprava;
    ASSERT_TRUE(platform::ZamkniKartu(7, 3, zprava)) << zprava;
    const std::string drzi = "Kartu používá jiný program (PID " + std::to_string(::getpid()) + ")";
    EXPECT_EQ(ZamekVJinemProcesu(7, 3), drzi);
    EXPECT_EQ(ZamekVJinemProcesu(7, 4), "");
    EXPECT_EQ(ZamekVJinemProcesu(8, 3), "");
    platform::OdemkniKartu(7, 3);
    EXPECT_TRUE(platform::DrziZamekKarty(7, 3));
    EXPECT_EQ(ZamekVJinemProcesu(7, 3), drzi);
    platform::OdemkniKartu(7, 3);
    EXPECT_FALSE(platform::DrziZamekKarty(7, 3));
    EXPECT_EQ(ZamekVJinemProcesu(7, 3), "");
}

// The lock folder must be the user's own private folder: a link planted in its place,
// or a folder others can write to, is refused with the reason; one that cannot be made
// is named with the system's reason.
TEST(ZamekKarty, RefusesAFolderItDoesNotOwnPrivately) {
    const char* puvodni = std::getenv("XDG_RUNTIME_DIR");
    const std::string zaloha = puvodni != nullptr ? puvodni : "";
    const fs::path beh = fs::path(testing::TempDir()) / ("trivalo-zamky-" + std::to_string(::getpid()));
    fs::remove_all(beh);
    fs::create_directories(beh / "jinde");
    ::setenv("XDG_RUNTIME_DIR", beh.c_str(), 1);

    const std::string nesoukroma = "Složka zámků karet " + (beh / "trivalo").string() + " není soukromá složka uživatele";
    fs::create_directory_symlink(beh / "jinde", beh / "trivalo");
    std::string zprava;
    EXPECT_FALSE(platform::ZamkniKartu(9, 1, zprava));
    EXPECT_EQ(zprava, nesoukroma + " (je to odkaz)");
    EXPECT_TRUE(fs::is_empty(beh / "jinde"));

    fs::remove(beh / "trivalo");
    fs::create_directory(beh / "trivalo");
    fs::permissions(beh / "trivalo", fs::perms::all);
    EXPECT_FALSE(platform::ZamkniKartu(9, 1, zprava));
    EXPECT_EQ(zprava, nesoukroma + " (mohou do ní zapisovat i jiní)");

    // A folder that cannot be made blocks every card: the message says which and why.
    fs::remove(beh / "trivalo");
    ::setenv("XDG_RUNTIME_DIR", (beh / "chybi").c_str(), 1);
    EXPECT_FALSE(platform::ZamkniKartu(9, 1, zprava));
    EXPECT_EQ(zprava, "Složku zámků karet " + (beh / "chybi" / "trivalo").string() + " nelze vytvořit (" +
                          std::strerror(ENOENT) + ")");
    ::setenv("XDG_RUNTIME_DIR", beh.c_str(), 1);

    EXPECT_TRUE(platform::ZamkniKartu(9, 1, zprava)) << zprava;
    EXPECT_EQ(fs::status(beh / "trivalo").permissions() & fs::perms::all, fs::perms::owner_all);
    platform::OdemkniKartu(9, 1);

    ::setenv("XDG_RUNTIME_DIR", zaloha.c_str(), 1);
    fs::remove_all(beh);
}

#endif  // the lock's Linux tests; on Windows another process is a program run (tests/app)

#ifdef _WIN32
// A lock that cannot be made is named with the system's reason: here the mutex's name
// is taken by an object of another kind.
TEST(ZamekKarty, ALockThatCannotBeMadeIsNamedWithTheReason) {
    const std::string nazev = platform::NazevZamkuKarty(7, 9);
    HANDLE h = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, platform::Utf16(nazev).c_str());
    ASSERT_NE(h, nullptr);
    std::string zprava;
    EXPECT_FALSE(platform::ZamkniKartu(7, 9, zprava));
    const std::string uvod = "Zámek karty " + nazev + " nelze vytvořit (";
    EXPECT_EQ(zprava.rfind(uvod, 0), 0u) << zprava;
    EXPECT_GT(zprava.size(), uvod.size() + 1) << zprava;
    EXPECT_EQ(zprava.back(), ')') << zprava;
    CloseHandle(h);
}
#endif

// Within a process the lock is counted, on either system.
TEST(ZamekKarty, HoldsAreCountedWithinTheProcess) {
    std::string zprava;
    ASSERT_TRUE(platform::ZamkniKartu(7, 5, zprava)) << zprava;
    ASSERT_TRUE(platform::ZamkniKartu(7, 5, zprava)) << zprava;
    platform::OdemkniKartu(7, 5);
    EXPECT_TRUE(platform::DrziZamekKarty(7, 5));
    platform::OdemkniKartu(7, 5);
    EXPECT_FALSE(platform::DrziZamekKarty(7, 5));
    platform::OdemkniKartu(7, 5);  // one release too many changes nothing
    ASSERT_TRUE(platform::ZamkniKartu(7, 5, zprava)) << zprava;
    platform::OdemkniKartu(7, 5);
}

// Whether a reason is the system's text for "the name exists", as the file calls report
// it (Windows has two such codes: one for a new file, one for a move).
bool JeExistujiciJmeno(const std::string& duvod) {
#ifdef _WIN32
    return duvod == platform::TextChyby(ERROR_FILE_EXISTS) || duvod == platform::TextChyby(ERROR_ALREADY_EXISTS);
#else
    return duvod == std::strerror(EEXIST);
#endif
}

// Links where the test can make them: on Windows that needs a privilege the test may lack.
bool VytvorOdkaz(const fs::path& cil, const fs::path& odkaz) {
    std::error_code chyba;
    fs::create_symlink(cil, odkaz, chyba);
    return !chyba;
}

class NovySouborTest : public ::testing::Test {
protected:
    void SetUp() override {
        slozka = fs::path(testing::TempDir()) / ("trivalo-novy-" + std::to_string(testy::CisloProcesu()));
        fs::remove_all(slozka);
        fs::create_directories(slozka);
        std::ofstream(slozka / "obet") << "keep";
    }
    void TearDown() override { fs::remove_all(slozka); }
    std::string Obsah(const fs::path& p) {
        std::ifstream f(p);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    fs::path slozka;
};

// Any entry of the name is taken, a link (to a file or dangling) too; nothing is written
// through it and refusing it removes nothing.
TEST_F(NovySouborTest, CreatesOnlyWhereNothingOfThatNameIs) {
    std::vector<const char*> jmena = {"obet"};
    if (VytvorOdkaz(slozka / "obet", slozka / "odkaz") && VytvorOdkaz(slozka / "nikde", slozka / "visici")) {
        jmena.insert(jmena.end(), {"odkaz", "visici"});
    }
    for (const char* jmeno : jmena) {
        platform::NovySoubor f;
        std::string duvod;
        EXPECT_FALSE(f.Vytvor((slozka / jmeno).string(), duvod)) << jmeno;
        EXPECT_TRUE(JeExistujiciJmeno(duvod)) << jmeno << ": " << duvod;
        f.Zahod();
        EXPECT_TRUE(fs::exists(fs::symlink_status(slozka / jmeno))) << jmeno;
    }
    EXPECT_EQ(Obsah(slozka / "obet"), "keep");
    EXPECT_FALSE(fs::exists(slozka / "nikde"));

    platform::NovySoubor f;
    std::string duvod;
    ASSERT_TRUE(f.Vytvor((slozka / "novy").string(), duvod)) << duvod;
    ASSERT_TRUE(f.Zapis("abc", 3, duvod)) << duvod;
    ASSERT_TRUE(f.Dokonci(duvod)) << duvod;
    EXPECT_EQ(Obsah(slozka / "novy"), "abc");
}

// The finished file takes its name only while it is free: an existing file, a link or a
// dangling link in its place stays as it is, and so does the file.
TEST_F(NovySouborTest, RenameNeverReplacesAnEntry) {
    std::vector<const char*> jmena = {"obet"};
    const bool odkazy =
        VytvorOdkaz(slozka / "nikde", slozka / "visici") && VytvorOdkaz(slozka / "obet", slozka / "odkaz");
    if (odkazy) jmena.insert(jmena.end(), {"odkaz", "visici"});
    std::ofstream(slozka / "z") << "new";
    for (const char* jmeno : jmena) {
        std::string duvod;
        EXPECT_FALSE(platform::PrejmenujBezPrepsani((slozka / "z").string(), (slozka / jmeno).string(), duvod))
            << jmeno;
        EXPECT_TRUE(JeExistujiciJmeno(duvod)) << jmeno << ": " << duvod;
        EXPECT_EQ(Obsah(slozka / "z"), "new");
    }
    EXPECT_EQ(Obsah(slozka / "obet"), "keep");
    if (odkazy) {
        EXPECT_TRUE(fs::is_symlink(slozka / "visici"));
    }
    std::string duvod;
    EXPECT_TRUE(platform::PrejmenujBezPrepsani((slozka / "z").string(), (slozka / "hotovo").string(), duvod)) << duvod;
    EXPECT_EQ(Obsah(slozka / "hotovo"), "new");
    EXPECT_FALSE(fs::exists(slozka / "z"));
}

// Dropping a file it made removes that file, and only when it made it.
TEST_F(NovySouborTest, DroppedFileIsRemoved) {
    platform::NovySoubor f;
    std::string duvod;
    ASSERT_TRUE(f.Vytvor((slozka / "rozpracovany").string(), duvod)) << duvod;
    ASSERT_TRUE(f.Zapis("x", 1, duvod));
    f.Zahod();
    EXPECT_FALSE(fs::exists(slozka / "rozpracovany"));
}

#ifndef _WIN32
// Another program's file moved under the name while this one is written is theirs:
// dropping this one leaves it.
TEST_F(NovySouborTest, DroppingLeavesAFileSomeoneElsePutUnderTheName) {
    platform::NovySoubor f;
    std::string duvod;
    ASSERT_TRUE(f.Vytvor((slozka / "zaznam").string(), duvod)) << duvod;
    std::ofstream(slozka / "cizi") << "theirs";
    fs::rename(slozka / "cizi", slozka / "zaznam");
    f.Zahod();
    EXPECT_EQ(Obsah(slozka / "zaznam"), "theirs");
}
#endif

#ifdef _WIN32
// Another process reading the file for a moment (the simulator of another program
// checks whether it changed) makes Windows refuse to replace it: the write waits for
// the reader instead of failing.
TEST(Soubory, AFileReadForAMomentElsewhereIsStillReplaced) {
    testy::DocasnaSlozka d("trivalo-soubory");
    const std::filesystem::path soubor = d.Cesta() / "stav.mcu";
    ASSERT_EQ(platform::ZapisSouborNahrazenim(soubor, "stary"), "");
    HANDLE ctenar = CreateFileW(soubor.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(ctenar, INVALID_HANDLE_VALUE);
    std::thread zavri([ctenar] {
        Sleep(200);
        CloseHandle(ctenar);
    });
    const std::string chyba = platform::ZapisSouborNahrazenim(soubor, "novy");
    zavri.join();
    EXPECT_EQ(chyba, "");
    std::ifstream f(soubor, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()), "novy");
}
#endif

}  // namespace
