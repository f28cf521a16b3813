// The card history recorded by the operations on the in-process simulator (virtual
// clock): every operation's event with its fields checked, against the local SQLite
// file and, when a test server is given (TRIVALO_TEST_POSTGRES, tools/test-postgresql.sh),
// against PostgreSQL; and a history that cannot be used never stops an operation.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "access/U_Kx.h"
#include "history/Historie.h"
#include "memory/FirmwareFPGA.h"
#include "operations/OperaceFirmware.h"
#include "operations/OperaceKonfigurace.h"
#include "platform/Cas.h"
#include "platform/VirtualniCas.h"
#include "sim/Hodiny.h"
#include "sim/ObrazFpga.h"
#include "sim/Simulator.h"
#include "tests/common/Prostredi.h"
#include "tests/sim/KartaNaSimulatoru.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using historie::Json;
using historie::Udalost;

namespace {

std::string CtiSoubor(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::string JmenoStanice() {
    char t[256] = {};
    ::gethostname(t, sizeof t - 1);
    return t;
}

// A UTC time as the history writes it: "2026-12-19T20:48:43.123Z".
bool JeCasUtc(const std::string& t) {
    if (t.size() != 24 || t[10] != 'T' || t[23] != 'Z' || t[19] != '.') return false;
    for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u, 17u, 18u, 20u, 21u, 22u}) {
        if (t[i] < '0' || t[i] > '9') return false;
    }
    return true;
}

class HistorieKarty : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        slozka = fs::path(testing::TempDir()) / ("historie-" + std::to_string(testy::CisloProcesu()) + "-" +
                                                  std::to_string(++pocitadlo));
        fs::remove_all(slozka);
        fs::create_directories(slozka);
        // A serial number of this test's own: a shared server keeps every test's events.
        cislo = "H-" + std::to_string(testy::CisloProcesu()) + "-" + std::to_string(pocitadlo);
        historie::Nastaveni n;
        n.Soubor = (slozka / "historie.sqlite").string();
        if (std::string(GetParam()) == "postgresql") {
            const char* uri = std::getenv("TRIVALO_TEST_POSTGRES");
            if (uri == nullptr || *uri == '\0') GTEST_SKIP() << "no test server (tools/test-postgresql.sh starts one)";
            n.Kam = historie::Nastaveni::Cil::Server;
            n.Server = uri;
        }
        historie::Nastav(n);
        historie::NastavVerzeKnihovny("1.01");
    }
    void TearDown() override {
        simtest::ZavriAUklid(karta);
        historie::Vypni();
        fs::remove_all(slozka);
    }

    // One MFX-5380KP, opened and identified, on a fresh virtual clock.
    void Otevri(const std::string& mcu = "{}") {
        simtest::ZavriAUklid(karta);
        cas = std::make_unique<platform::VirtualniCas>();
        hodiny = std::make_unique<sim::VirtualniHodiny>(*cas);
        platform::NastavZdrojCasu(cas.get());
        sim::NastavHodiny(hodiny.get());
        const std::string json = R"({"cards": [{"model": 578, "bus": 3, "slot": 7, "cardId": 4, "serialNumber": ")" +
                                 cislo + R"(", "uartClock": 921600000, "aoutRanges": [1, 2], "mcu": )" + mcu + "}]}";
        ASSERT_EQ(sim::NahrajText(json), "");
        karta = TKarta{};
        std::string z;
        ASSERT_TRUE(NactiUdajeKarty(0, &sim::KnihovnaVProcesu(), karta, z)) << z;
        ASSERT_TRUE(OtevriKartu(karta, z)) << z;
        ASSERT_EQ(ZnovuIdentifikuj(karta, z), NavratKarty::Hotovo) << z;
    }

    std::string Obraz(const std::string& verze, bool rozbity = false) {
        std::vector<uint8_t> obraz = sim::SestavObrazFpga(verze, 1000);
        if (rozbity) obraz.back() ^= 0xFF;
        const fs::path p = slozka / (verze + (rozbity ? "-rozbity" : "") + ".rbf");
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(obraz.data()),
                                                 static_cast<std::streamsize>(obraz.size()));
        return p.string();
    }

    std::vector<Udalost> Udalosti(const std::string& druh = "") {
        historie::Dotaz d;
        d.Karta = cislo;
        d.Druh = druh;
        const historie::Cteni c = historie::Cti(d);
        EXPECT_TRUE(c.Precteno) << c.Chyba;
        EXPECT_EQ(c.Poznamka, "");
        return c.Udalosti;
    }

    // What every event carries: the card, the station, the user, the versions, the times.
    void SpolecnaPole(const Udalost& u, const char* druh, const char* vysledek) {
        SCOPED_TRACE(druh);
        EXPECT_EQ(u.Druh, druh);
        EXPECT_EQ(u.Vysledek, vysledek);
        EXPECT_EQ(u.Karta, cislo);
        EXPECT_EQ(u.VyrobniCislo, cislo);
        EXPECT_EQ(u.Model, "MFX-5380KP");
        EXPECT_EQ(u.Bus, 3u);
        EXPECT_EQ(u.Slot, 7u);
        EXPECT_EQ(u.CardID, 4);
        EXPECT_EQ(u.Stanice, JmenoStanice());
        EXPECT_FALSE(u.Uzivatel.empty());
        EXPECT_EQ(u.VerzeProgramu, "1.00");
        EXPECT_EQ(u.VerzeKnihovny, "1.01");
        EXPECT_TRUE(JeCasUtc(u.Zacatek)) << u.Zacatek;
        EXPECT_TRUE(JeCasUtc(u.Konec)) << u.Konec;
        EXPECT_LE(u.Zacatek, u.Konec);
        EXPECT_EQ(u.Id.size(), 36u);
    }

    static inline int pocitadlo = 0;
    std::unique_ptr<platform::VirtualniCas> cas;
    std::unique_ptr<sim::VirtualniHodiny> hodiny;
    TKarta karta;
    fs::path slozka;
    std::string cislo;
};

// SHA-256 against the standard's own test vector.
TEST(HistorieOtisk, Sha256OfAFileIsTheStandardsValue) {
    testy::DocasnaSlozka d("historie-otisk");
    std::ofstream(d.Cesta() / "abc") << "abc";
    uint64_t velikost = 0;
    EXPECT_EQ(historie::Sha256Souboru((d.Cesta() / "abc").string(), &velikost),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(velikost, 3u);
    EXPECT_EQ(historie::Sha256Souboru((d.Cesta() / "nic").string()), "");
}

// Whatever a message names the server by, its password is not in it.
TEST(HistorieServer, ThePasswordIsNeverShown) {
    const struct {
        const char* uri;
        const char* ukazany;
    } pripady[] = {
        {"postgresql://jan:tajne@db.example/trivalo", "postgresql://jan:***@db.example/trivalo"},
        {"postgresql://jan@db.example/trivalo", "postgresql://jan@db.example/trivalo"},
        {"postgresql://db.example/trivalo?user=jan&password=tajne&sslmode=require",
         "postgresql://db.example/trivalo?user=jan&password=***&sslmode=require"},
        {"postgres://jan:ta:jne@[::1]:5432/db", "postgres://jan:***@[::1]:5432/db"},
    };
    for (const auto& p : pripady) EXPECT_EQ(historie::SkryjHeslo(p.uri), p.ukazany);
}

// Each operation leaves its event, completed, with the fields that say what was done:
// the backup's file and hash, the update's old and new firmware, image and backup hashes
// and blocks, the configuration before and after, the restart's firmware.
TEST_P(HistorieKarty, EveryOperationLeavesItsEventWithItsFields) {
    Otevri();
    const std::string zaloha = (slozka / "zaloha.rbf").string();
    ASSERT_EQ(ZalohujFirmwareKarty(karta, zaloha, {}).Stav, VysledekZalohy::Ulozena);

    ZadaniAktualizace zadani;
    zadani.Soubor = Obraz("FPGA 2.00");
    zadani.SlozkaZalohy = slozka.string();
    zadani.ZnakuZalohy = 10;
    const AktualizaceFirmware a = AktualizujFirmware(karta, zadani, {});
    ASSERT_EQ(a.Stav, VysledekAktualizace::Naprogramovana) << a.Zprava;

    ZmenaKonfigurace zmena;
    zmena.DOUT = 0xA5;
    zmena.SAOUT = true;
    zmena.AOUT[1] = std::array<uint16_t, 3>{100, 200, 300};
    const KonfiguraceKarty pred = CtiKonfiguraciKarty(karta, {});
    ASSERT_EQ(ZapisKonfiguraciKarty(karta, zmena, {}).Stav, VysledekKonfigurace::Zapsana);
    ASSERT_EQ(RestartujKartu(karta, {}, {}).Stav, VysledekRestartu::Restartovana);
    ASSERT_TRUE(ObnovFirmware(karta, zaloha, {}).Obnoveno);

    const std::vector<Udalost> u = Udalosti();
    ASSERT_EQ(u.size(), 5u);
    // Newest first.
    SpolecnaPole(u[4], historie::kZalohaFirmware, historie::kUspech);
    EXPECT_EQ(u[4].Data["file"], fs::path(zaloha).lexically_normal().string());
    EXPECT_EQ(u[4].Data["size"], FPGA_VELIKOST_OBRAZU);
    EXPECT_EQ(u[4].Data["sha256"], historie::Sha256Souboru(zaloha));
    EXPECT_EQ(u[4].Data["fpga"], "SIM-FPGA 1.00");

    SpolecnaPole(u[3], historie::kAktualizaceFirmware, historie::kUspech);
    const Json& d = u[3].Data;
    EXPECT_EQ(d["oldFpga"], "SIM-FPGA 1.00");
    EXPECT_EQ(d["newFpga"], "FPGA 2.00");
    EXPECT_EQ(d["file"], zadani.Soubor);
    EXPECT_EQ(d["imageSize"], fs::file_size(zadani.Soubor));
    EXPECT_EQ(d["imageSha256"], historie::Sha256Souboru(zadani.Soubor));
    EXPECT_EQ(d["backup"], a.Zaloha);
    EXPECT_EQ(d["backupSha256"], historie::Sha256Souboru(a.Zaloha));
    // The backup made by the update is the image the card had: the same as the one before.
    EXPECT_EQ(d["backupSha256"], u[4].Data["sha256"]);
    EXPECT_EQ(d["blocksWritten"], a.Zapsano);
    EXPECT_EQ(d["result"], "programmed");
    EXPECT_EQ(d["message"], "Karta naprogramována");
    // Backup, write, the reboot's second at least: on the virtual clock.
    EXPECT_GE(d["durationMs"].get<uint32_t>(), 1000u);

    SpolecnaPole(u[2], historie::kZapisKonfigurace, historie::kUspech);
    EXPECT_EQ(u[2].Data["before"]["dout"], pred.Hodnoty.DOUT);
    EXPECT_EQ(u[2].Data["before"]["aout"], Json(pred.Hodnoty.AOUT));
    EXPECT_EQ(u[2].Data["after"]["dout"], 0xA5);
    EXPECT_EQ(u[2].Data["after"]["aout"][1], Json::parse("[100, 200, 300]"));
    EXPECT_EQ(u[2].Data["after"]["aout"][0], Json(pred.Hodnoty.AOUT[0]));

    SpolecnaPole(u[1], historie::kRestart, historie::kUspech);
    EXPECT_EQ(u[1].Data["fpga"], "FPGA 2.00");
    EXPECT_EQ(u[1].Data["result"], "restarted");

    SpolecnaPole(u[0], historie::kObnovaFirmware, historie::kUspech);
    EXPECT_EQ(u[0].Data["imageSha256"], u[4].Data["sha256"]);

    // Each kind asked for alone.
    ASSERT_EQ(Udalosti(historie::kAktualizaceFirmware).size(), 1u);
    EXPECT_EQ(Udalosti(historie::kAktualizaceFirmware)[0].Id, u[3].Id);
}

// A failing operation's event says how it failed: the outcome, the step's result and
// message, the blocks sent before the write broke off.
TEST_P(HistorieKarty, AFailedOperationSaysHowItFailed) {
    Otevri(R"({"fault": {"kind": "writeStatus", "status": 1, "blocks": [513]}})");
    ZadaniAktualizace zadani;
    zadani.Soubor = Obraz("FPGA 3.00");
    const AktualizaceFirmware a = AktualizujFirmware(karta, zadani, {});
    ASSERT_EQ(a.Stav, VysledekAktualizace::ZapisPrerusen);
    Otevri(R"({"fault": {"kind": "silent", "commands": [10]}})");
    ASSERT_EQ(ZalohujFirmwareKarty(karta, (slozka / "z.rbf").string(), {}).Stav, VysledekZalohy::Selhala);

    const std::vector<Udalost> u = Udalosti();
    ASSERT_EQ(u.size(), 2u);
    SpolecnaPole(u[1], historie::kAktualizaceFirmware, historie::kSelhani);
    EXPECT_EQ(u[1].Data["result"], "write-interrupted");
    EXPECT_EQ(u[1].Data["blocksWritten"], 2);
    EXPECT_EQ(u[1].Data["message"], "Chyba verifikace firmware");
    EXPECT_TRUE(u[1].Data["backup"].is_null());
    SpolecnaPole(u[0], historie::kZalohaFirmware, historie::kSelhani);
    EXPECT_EQ(u[0].Data["message"], "Chyba čtení firmware");
    EXPECT_TRUE(u[0].Data["sha256"].is_null());
}

// An update's event is in the history from its first step: an update that never ends
// leaves it "running"; a later program that finds its process gone reads it as
// interrupted (the program's kill test: tests/app/test_program_historie.cpp).
TEST_P(HistorieKarty, AnUpdateIsRecordedBeforeItsFirstStep) {
    Otevri();
    ZadaniAktualizace zadani;
    zadani.Soubor = Obraz("FPGA 2.00");
    std::vector<Udalost> behem;
    zadani.ZacatekFaze = [&](FazeFirmware) { behem = Udalosti(); };
    AktualizujFirmware(karta, zadani, {});
    ASSERT_EQ(behem.size(), 1u);
    EXPECT_EQ(behem[0].Vysledek, historie::kBezi);
    EXPECT_EQ(behem[0].Konec, "");
    EXPECT_EQ(behem[0].Data["oldFpga"], "SIM-FPGA 1.00");
    EXPECT_EQ(behem[0].Data["imageSha256"], historie::Sha256Souboru(zadani.Soubor));
    const std::vector<Udalost> po = Udalosti();
    ASSERT_EQ(po.size(), 1u);
    EXPECT_EQ(po[0].Id, behem[0].Id);
    EXPECT_EQ(po[0].Vysledek, historie::kUspech);
    EXPECT_EQ(po[0].Zacatek, behem[0].Zacatek);
}

INSTANTIATE_TEST_SUITE_P(Ulozeni, HistorieKarty, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

// ---- a history that cannot be used ----

class HistorieNepouzitelna : public ::testing::Test {
protected:
    void SetUp() override {
        cas = std::make_unique<platform::VirtualniCas>();
        hodiny = std::make_unique<sim::VirtualniHodiny>(*cas);
        platform::NastavZdrojCasu(cas.get());
        sim::NastavHodiny(hodiny.get());
        ASSERT_EQ(sim::NahrajText(R"({"cards": [{"model": 578, "uartClock": 921600000}]})"), "");
        std::string z;
        ASSERT_TRUE(NactiUdajeKarty(0, &sim::KnihovnaVProcesu(), karta, z)) << z;
        ASSERT_TRUE(OtevriKartu(karta, z)) << z;
        ASSERT_EQ(ZnovuIdentifikuj(karta, z), NavratKarty::Hotovo) << z;
        historie::NastavOznameni([this](const std::string& t) { oznameni.push_back(t); });
    }
    void TearDown() override {
        simtest::ZavriAUklid(karta);
        historie::NastavOznameni({});
        historie::Vypni();
    }
    void PouzijSoubor(const fs::path& p) {
        historie::Nastaveni n;
        n.Soubor = p.string();
        historie::Nastav(n);
    }
    // Two configuration writes, as a user would do them: both made, the values on the card.
    void DveOperace() {
        for (uint8_t dout : {0x11, 0x22}) {
            ZmenaKonfigurace z;
            z.DOUT = dout;
            const KonfiguraceKarty v = ZapisKonfiguraciKarty(karta, z, {});
            EXPECT_EQ(v.Stav, VysledekKonfigurace::Zapsana);
            EXPECT_EQ(v.Zprava, "Konfigurační paměť zapsána");
            EXPECT_EQ(CtiKonfiguraciKarty(karta, {}).Hodnoty.DOUT, dout);
        }
    }
    size_t PocetUdalosti(const fs::path& soubor) {
        PouzijSoubor(soubor);
        const historie::Cteni c = historie::Cti({});
        EXPECT_TRUE(c.Precteno) << c.Chyba;
        size_t n = 0;
        for (const auto& u : c.Udalosti) n += u.Druh == historie::kZapisKonfigurace;
        return n;
    }

    testy::DocasnaSlozka d{"historie-nepouzitelna"};
    std::unique_ptr<platform::VirtualniCas> cas;
    std::unique_ptr<sim::VirtualniHodiny> hodiny;
    TKarta karta;
    std::vector<std::string> oznameni;
};

// A file that is no database, and one of a newer program's schema (a migration this
// program cannot make): the operations go on, one notice names the file and where the
// history goes instead, the file keeps every byte, and the events are in the new file.
TEST_F(HistorieNepouzitelna, AFileItCannotUseIsKeptAndANewOneStartsBeside) {
    const auto novejsi = [](const fs::path& p) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(p.string().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE events (x); PRAGMA user_version = 7;", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    };
    const auto cizi = [](const fs::path& p) {
        // Schema-less, with a table of the same name: making the schema fails.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(p.string().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE events (a, b); INSERT INTO events VALUES (1, 2);", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    };
    const auto poskozeny = [](const fs::path& p) { std::ofstream(p, std::ios::binary) << std::string(4096, '\x5A'); };
    const struct {
        const char* nazev;
        std::function<void(const fs::path&)> priprav;
    } pripady[] = {{"newer schema", novejsi}, {"failed migration", cizi}, {"corrupt", poskozeny}};
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.nazev);
        oznameni.clear();
        const fs::path soubor = d.Cesta() / (std::string(p.nazev) + ".sqlite");
        p.priprav(soubor);
        const std::string pred = CtiSoubor(soubor);
        PouzijSoubor(soubor);
        DveOperace();
        ASSERT_EQ(oznameni.size(), 1u);
        const fs::path vedle = d.Cesta() / (std::string(p.nazev) + "-1.sqlite");
        EXPECT_NE(oznameni[0].find(soubor.string()), std::string::npos) << oznameni[0];
        EXPECT_NE(oznameni[0].find("beze změny, historie pokračuje v souboru " + vedle.string()), std::string::npos)
            << oznameni[0];
        EXPECT_EQ(CtiSoubor(soubor), pred);
        EXPECT_FALSE(fs::exists(soubor.string() + "-wal"));
        EXPECT_EQ(PocetUdalosti(vedle), 2u);
    }
}

// A place where no file can be made: one notice, the operations as without a history.
TEST_F(HistorieNepouzitelna, NoFileAtAllStopsNothing) {
    std::ofstream(d.Cesta() / "soubor") << "x";
    PouzijSoubor(d.Cesta() / "soubor" / "trivalo" / "historie.sqlite");
    DveOperace();
    ASSERT_EQ(oznameni.size(), 1u);
    EXPECT_EQ(oznameni[0].rfind("Historie karet: soubor ", 0), 0u) << oznameni[0];
    EXPECT_NE(oznameni[0].find("operace pokračují bez záznamu"), std::string::npos) << oznameni[0];
    EXPECT_EQ(historie::Oznameni(), oznameni[0]);
}

// Off: no file is made, nothing is said, and the operations give what they give without it.
TEST_F(HistorieNepouzitelna, OffMakesNoFileAndSaysNothing) {
    testy::PromennaNaChvili vypnuto("TRIVALO_HISTORY", "off");
    EXPECT_EQ(historie::NastaveniZProstredi().Kam, historie::Nastaveni::Cil::Vypnuto);
    historie::Nastav(historie::NastaveniZProstredi());
    DveOperace();
    EXPECT_TRUE(oznameni.empty());
    EXPECT_TRUE(fs::is_empty(d.Cesta()));
    EXPECT_FALSE(historie::Cti({}).Precteno);
}

}  // namespace
