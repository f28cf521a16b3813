// The card history as the built program keeps it on simulated cards: what `history`
// and `history --cards` show after a line of operations on three cards, an update
// killed with SIGKILL, several programs writing at once, a file the program may not
// write, and with a PostgreSQL server (TRIVALO_TEST_POSTGRES, tools/test-postgresql.sh)
// the same, plus the events made while the server is stopped arriving once after it
// starts again.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "history/Historie.h"
#include "tests/app/ProgramNaSimulatoru.h"
#include "tests/common/Prostredi.h"

extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string Promenna(const char* jmeno) {
    const char* h = std::getenv(jmeno);
    return h == nullptr ? std::string() : std::string(h);
}

size_t Vyskytu(const std::string& text, const std::string& co) {
    size_t n = 0;
    for (size_t i = 0; (i = text.find(co, i)) != std::string::npos; i += co.size()) ++n;
    return n;
}

class ProgramHistorie : public programtest::ProgramNaSimulatoru, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        if (std::string(GetParam()) == "postgresql") {
            server = Promenna("TRIVALO_TEST_POSTGRES");
            if (server.empty()) GTEST_SKIP() << "no test server (tools/test-postgresql.sh starts one)";
        }
        static int pocitadlo = 0;
        // Serial numbers of this test's own: a shared server keeps every test's events.
        predpona = "P" + std::to_string(testy::CisloProcesu()) + "-" + std::to_string(++pocitadlo) + "-";
    }
    // Three cards: MFX-5380KN, MFX-5380KP, GDV-5830S; memories kept in a state folder.
    void Karty(const std::string& mcuKN = R"({"blockProgrammingUs": 0})") {
        Priprav("historie-" + predpona, json::parse(R"({"stateDir": "stav", "cards": [
            {"model": 576, "serialNumber": ")" + predpona + R"(1", "uartClock": 921600000, "mcu": )" + mcuKN + R"(},
            {"model": 578, "serialNumber": ")" + predpona + R"(2", "uartClock": 921600000, "aoutRanges": [1, 2]},
            {"model": 770, "serialNumber": ")" + predpona + R"(3", "cardId": 9}]})"));
        const std::string prikaz = std::string(TRIVALO_SIM_IMAGE) + " 'FPGA 2.00' " + (slozka / "new.rbf").string() +
                                   " >/dev/null";
        ASSERT_EQ(std::system(prikaz.c_str()), 0);
        fs::create_directories(slozka / "zalohy");
    }
    std::map<std::string, std::optional<std::string>> Env() const {
        auto p = Prostredi();
        p["TRIVALO_HISTORY"] = server.empty() ? std::optional<std::string>() : server;
        return p;
    }
    testy::Beh Trivalo(const std::string& argumenty) const {
        return testy::Spust({TRIVALO_PROGRAM, testy::Slova(argumenty), Env(), slozka});
    }
    json Historie(const std::string& argumenty) const {
        const testy::Beh v = Trivalo("history " + argumenty + " --json");
        EXPECT_EQ(v.navrat, 0) << v.chyby;
        const json j = json::parse(v.vystup, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << v.vystup;
        return j.is_discarded() ? json::array() : j;
    }
    std::string server;
    std::string predpona;
};

// Firmware update, configuration write and card test on three cards: `history --cards`
// names each card with its firmware and its test's result; a card's events carry the
// image's and the backup's hashes and the outcomes; a card without a serial number is
// known by its model, station, place and Card ID.
TEST_P(ProgramHistorie, TheHistoryCommandShowsWhatWasDoneToEachCard) {
    Karty();
    ASSERT_EQ(Trivalo("firmware write 0 new.rbf --backup zalohy").navrat, 0);
    ASSERT_EQ(Trivalo("config set 1 --dout 0x5A").navrat, 0);
    ASSERT_EQ(Trivalo("zone5 set 2 --dir 0x3 --out 0=0x0F").navrat, 0);
    Trivalo("selftest 0 1 2");

    const json karty = Historie("--cards");
    std::map<std::string, json> podle;
    // A shared server lists other tests' cards too: this test's are its serials and its
    // digital I/O card.
    for (const auto& k : karty) {
        const std::string klic = k["card"];
        if (klic.rfind(predpona, 0) == 0 || klic.rfind("GDV-5830S@", 0) == 0) podle[klic] = k;
    }
    ASSERT_TRUE(podle.count(predpona + "1")) << karty.dump(1);
    ASSERT_TRUE(podle.count(predpona + "2")) << karty.dump(1);
    EXPECT_EQ(podle[predpona + "1"]["firmware"], "FPGA 2.00");
    EXPECT_EQ(podle[predpona + "2"]["firmware"], "SIM-FPGA 1.00");
    for (const auto& [klic, k] : podle) {
        SCOPED_TRACE(klic);
        EXPECT_TRUE(k["test"] == "ok" || k["test"] == "failed") << k.dump();
        EXPECT_FALSE(k["lastSeen"].is_null());
    }
    // The digital I/O card: no serial number of its own.
    const std::string dio = "GDV-5830S@";
    size_t dioKaret = 0;
    for (const auto& [klic, k] : podle) {
        if (klic.rfind(dio, 0) == 0) {
            ++dioKaret;
            EXPECT_NE(klic.find("/id-9"), std::string::npos) << klic;
            EXPECT_TRUE(k["firmware"].is_null()) << k.dump();  // no microcontroller, no firmware texts
        }
    }
    EXPECT_EQ(dioKaret, 1u);
    // Its Zone5 write: what Zone5 held (the defaults) and what was written (pull-up byte 0x80: on).
    const json zone5 = Historie("--card 2 --kind zone5-write");
    ASSERT_EQ(zone5.size(), 1u);
    EXPECT_EQ(zone5[0]["outcome"], "ok");
    EXPECT_EQ(zone5[0]["card"].get<std::string>().rfind(dio, 0), 0u);
    EXPECT_EQ(zone5[0]["serial"], "");
    EXPECT_EQ(zone5[0]["data"]["before"], json::parse(R"({"outputs": [0, 0, 0, 0, 0, 0], "dir": 0, "pullup": 128})"));
    EXPECT_EQ(zone5[0]["data"]["after"], json::parse(R"({"outputs": [15, 0, 0, 0, 0, 0], "dir": 3, "pullup": 128})"));

    const json prvni = Historie(predpona + "1");
    std::map<std::string, json> druhy;
    for (const auto& u : prvni) {
        EXPECT_EQ(u["card"], predpona + "1");
        druhy.emplace(u["kind"], u);  // newest first: the first of a kind is its last
    }
    ASSERT_TRUE(druhy.count("firmware-update")) << prvni.dump(1);
    const json& a = druhy["firmware-update"];
    EXPECT_EQ(a["outcome"], "ok");
    EXPECT_EQ(a["data"]["imageSha256"], historie::Sha256Souboru((slozka / "new.rbf").string()));
    EXPECT_EQ(a["data"]["newFpga"], "FPGA 2.00");
    EXPECT_EQ(a["data"]["oldFpga"], "SIM-FPGA 1.00");
    const std::string zaloha = a["data"]["backup"];
    EXPECT_EQ(fs::path(zaloha).parent_path(), fs::canonical(slozka / "zalohy"));
    EXPECT_EQ(a["data"]["backupSha256"], historie::Sha256Souboru(zaloha));
    ASSERT_TRUE(druhy.count("card-test")) << prvni.dump(1);
    EXPECT_EQ(druhy["card-test"]["data"]["passed"].get<int>() + druhy["card-test"]["data"]["failed"].get<int>(),
              static_cast<int>(druhy["card-test"]["data"]["report"]["checks"].size()));
    ASSERT_TRUE(druhy.count("seen"));
    EXPECT_EQ(druhy["seen"]["data"]["firmwareFpga"], "FPGA 2.00");
    // One seen event per card and place however often the walk saw it.
    EXPECT_EQ(Historie(predpona + "1 --kind seen").size(), 1u);

    const json druha = Historie(predpona + "2 --kind config-write");
    ASSERT_EQ(druha.size(), 1u);
    EXPECT_EQ(druha[0]["data"]["after"]["dout"], 0x5A);
    EXPECT_EQ(Historie("--card 1 --kind config-write"), druha);
    EXPECT_TRUE(Historie(predpona + "2 --kind config-write --since 2999-01-01").empty());

    // The text: one line per event, in Czech.
    const testy::Beh t = Trivalo("history " + predpona + "1 --kind firmware-update");
    EXPECT_EQ(Vyskytu(t.vystup, "\n"), 1u) << t.vystup;
    EXPECT_NE(t.vystup.find("aktualizace firmware  v pořádku  " + predpona + "1  SIM-FPGA 1.00 → FPGA 2.00"),
              std::string::npos)
        << t.vystup;
}

// An update killed (SIGKILL) in the middle of its write leaves its event, read as
// interrupted by the next program, with what it was writing.
TEST_P(ProgramHistorie, AnUpdateKilledInItsWriteIsInterrupted) {
    // A slow flash: the write takes seconds, and the test waits for it to begin.
    Karty(R"({"blockProgrammingUs": 20000})");
    std::vector<std::string> args = {TRIVALO_PROGRAM, "firmware", "write", "0", "new.rbf"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    for (const auto& [k, v] : Env()) {
        std::erase_if(env, [&](const std::string& s) { return s.rfind(k + "=", 0) == 0; });
        if (v) env.push_back(k + "=" + *v);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int roura[2];
    ASSERT_EQ(::pipe(roura), 0);
    posix_spawn_file_actions_t akce;
    posix_spawn_file_actions_init(&akce);
    posix_spawn_file_actions_adddup2(&akce, roura[1], 2);
    posix_spawn_file_actions_addopen(&akce, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&akce, roura[0]);
    const fs::path puvodni = fs::current_path();
    fs::current_path(slozka);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &akce, nullptr, argv.data(), envp.data());
    fs::current_path(puvodni);
    posix_spawn_file_actions_destroy(&akce);
    ::close(roura[1]);
    ASSERT_EQ(rc, 0);
    std::string chyby;
    char buf[512];
    for (ssize_t n; chyby.find("Probíhá zápis firmware (") == std::string::npos && (n = ::read(roura[0], buf, sizeof buf)) > 0;)
        chyby.append(buf, static_cast<size_t>(n));
    ::kill(pid, SIGKILL);
    int stav = 0;
    ::waitpid(pid, &stav, 0);
    ::close(roura[0]);
    ASSERT_TRUE(WIFSIGNALED(stav)) << chyby;

    const json u = Historie(predpona + "1 --kind firmware-update");
    ASSERT_EQ(u.size(), 1u) << u.dump(1);
    EXPECT_EQ(u[0]["outcome"], "interrupted");
    EXPECT_TRUE(u[0]["ended"].is_null());
    EXPECT_EQ(u[0]["data"]["oldFpga"], "SIM-FPGA 1.00");
    EXPECT_EQ(u[0]["data"]["imageSha256"], historie::Sha256Souboru((slozka / "new.rbf").string()));
    const testy::Beh karty = Trivalo("history --cards");
    EXPECT_NE(karty.vystup.find(predpona + "1"), std::string::npos);
}

// Programs writing at once, each on its own card and each walking over all three: every
// event of each is there, and each card's walk is one event.
TEST_P(ProgramHistorie, ProgramsWritingAtOnceLoseNothing) {
    Karty();
    constexpr int kKol = 4;
    int uspechu = 0;
    for (int kolo = 0; kolo < kKol; ++kolo) {
        std::vector<testy::Spusteni> s;
        for (const char* index : {"0", "1"})
            s.push_back({TRIVALO_PROGRAM, {"config", "set", index, "--dout", std::to_string(kolo)}, Env(), slozka});
        for (const auto& v : testy::SpustNaraz(s)) {
            EXPECT_EQ(v.navrat, 0) << v.chyby;
            EXPECT_EQ(v.chyby.find("Historie karet"), std::string::npos) << v.chyby;
            uspechu += v.navrat == 0;
        }
    }
    size_t zapisu = 0;
    for (const char* karta : {"1", "2"}) {
        const json u = Historie(predpona + karta + " --kind config-write");
        zapisu += u.size();
        std::vector<int> hodnoty;
        for (const auto& e : u) {
            EXPECT_EQ(e["outcome"], "ok");
            hodnoty.push_back(e["data"]["after"]["dout"]);
        }
        EXPECT_EQ(hodnoty, (std::vector<int>{3, 2, 1, 0}));
        EXPECT_EQ(Historie(predpona + karta + " --kind seen").size(), 1u);
    }
    EXPECT_EQ(zapisu, static_cast<size_t>(uspechu));
    EXPECT_EQ(uspechu, 2 * kKol);
}

INSTANTIATE_TEST_SUITE_P(Ulozeni, ProgramHistorie, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return std::string(info.param); });

class ProgramHistorieSouboru : public ProgramHistorie {};

// A history file the program may not write (and a folder it may not add one to): the
// operation is done as without a history, with one notice.
TEST_P(ProgramHistorieSouboru, AReadOnlyFileStopsNothing) {
    Karty();
    const fs::path data = slozka / "data";
    auto env = Env();
    env["XDG_DATA_HOME"] = data.string();
    fs::create_directories(slozka / "stav");
    fs::permissions(slozka / "stav", fs::perms::all);
    ASSERT_EQ(testy::Spust({TRIVALO_PROGRAM, {"list"}, env, slozka}).navrat, 0);
    ASSERT_TRUE(fs::exists(data / "trivalo" / "historie.sqlite"));
    std::vector<std::string> prikaz = {TRIVALO_PROGRAM, "config", "set", "1", "--dout", "0x44"};
    fs::path beh;
    if (::geteuid() == 0) {
        // Root writes any file: the program runs as nobody, with a runtime folder of its own.
        beh = slozka / "beh-nobody";
        fs::create_directories(beh);
        ASSERT_EQ(::chown(beh.c_str(), 65534, 65534), 0);
        env["XDG_RUNTIME_DIR"] = beh.string();
        prikaz.insert(prikaz.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        for (const auto& f : fs::directory_iterator(slozka / "stav")) fs::permissions(f, fs::perms::all, fs::perm_options::add);
    }
    fs::permissions(data / "trivalo" / "historie.sqlite", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(data / "trivalo", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::string program = prikaz.front();
    prikaz.erase(prikaz.begin());
    const testy::Beh v = testy::Spust({program, prikaz, env, slozka});
    fs::permissions(data / "trivalo", fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(v.navrat, 0) << v.chyby;
    EXPECT_EQ(v.vystup, "Konfigurační paměť zapsána\n") << v.chyby;
    EXPECT_EQ(Vyskytu(v.chyby, "Historie karet: "), 1u) << v.chyby;
    EXPECT_NE(v.chyby.find("operace pokračují bez záznamu"), std::string::npos) << v.chyby;
    env["XDG_RUNTIME_DIR"] = std::nullopt;
    const testy::Beh show = testy::Spust({TRIVALO_PROGRAM, {"config", "show", "1", "--json"}, Env(), slozka});
    EXPECT_EQ(json::parse(show.vystup)["dout"], 0x44) << show.vystup;
}

INSTANTIATE_TEST_SUITE_P(Soubor, ProgramHistorieSouboru, ::testing::Values("sqlite"),
                         [](const auto& info) { return std::string(info.param); });

// Switched off by the environment or the option: the operation as without the feature,
// no file made and nothing said; `history` says that it is off.
TEST_P(ProgramHistorieSouboru, OffLeavesNoTrace) {
    Karty();
    const struct {
        const char* nazev;
        const char* promenna;
        const char* volba;
    } pripady[] = {{"TRIVALO_HISTORY=off", "off", ""}, {"--no-history", nullptr, " --no-history"}};
    for (const auto& p : pripady) {
        SCOPED_TRACE(p.nazev);
        const fs::path data = slozka / (std::string("data-") + (p.promenna ? "env" : "option"));
        auto env = Env();
        env["XDG_DATA_HOME"] = data.string();
        env["TRIVALO_HISTORY"] = p.promenna ? std::optional<std::string>(p.promenna) : std::nullopt;
        const testy::Beh v =
            testy::Spust({TRIVALO_PROGRAM, testy::Slova(std::string("config set 1 --dout 0x21") + p.volba), env, slozka});
        EXPECT_EQ(v.navrat, 0) << v.chyby;
        EXPECT_EQ(v.vystup, "Konfigurační paměť zapsána\n");
        EXPECT_EQ(v.chyby.find("Historie"), std::string::npos) << v.chyby;
        EXPECT_FALSE(fs::exists(data)) << data;
        const testy::Beh h = testy::Spust({TRIVALO_PROGRAM, testy::Slova(std::string("history") + p.volba), env, slozka});
        EXPECT_EQ(h.navrat, 1);
        EXPECT_EQ(h.chyby, "Historie karet: historie karet je vypnuta (TRIVALO_HISTORY=off nebo --no-history)\n");
        EXPECT_FALSE(fs::exists(data)) << data;
    }
}

class ProgramHistorieServeru : public ProgramHistorie {};

// Events made while the server is stopped wait in the station's file and arrive once
// when it answers again; the password of the URI is neither printed nor stored.
TEST_P(ProgramHistorieServeru, EventsMadeWhileTheServerIsStoppedArriveOnce) {
    const std::string zastav = Promenna("TRIVALO_TEST_PG_STOP"), spust = Promenna("TRIVALO_TEST_PG_START");
    if (zastav.empty() || spust.empty()) GTEST_SKIP() << "no test server to stop (tools/test-postgresql.sh)";
    // The server trusts the local socket: the password is only carried.
    const std::string heslo = "Heslo-" + predpona;
    const size_t schema = server.find("://") + 3;
    std::string sHeslem = server;
    const size_t zavinac = sHeslem.find('@');
    ASSERT_NE(zavinac, std::string::npos) << "the test server's URI names its user";
    sHeslem.insert(zavinac, ":" + heslo);
    ASSERT_GT(zavinac, schema);
    server = sHeslem;
    Karty();
    ASSERT_EQ(std::system(zastav.c_str()), 0);
    const testy::Beh v = Trivalo("config set 1 --dout 0x66");
    const testy::Beh w = Trivalo("config set 1 --dout 0x67");
    const int spusten = std::system(spust.c_str());
    ASSERT_EQ(spusten, 0);
    EXPECT_EQ(v.navrat, 0) << v.chyby;
    EXPECT_EQ(w.navrat, 0) << w.chyby;
    EXPECT_EQ(Vyskytu(v.chyby, "Historie karet: server "), 1u) << v.chyby;
    EXPECT_NE(v.chyby.find("neodpovídá"), std::string::npos) << v.chyby;
    EXPECT_NE(v.chyby.find(":***@"), std::string::npos) << v.chyby;
    for (const auto* b : {&v, &w}) {
        EXPECT_EQ(b->chyby.find(heslo), std::string::npos) << b->chyby;
        EXPECT_EQ(b->vystup.find(heslo), std::string::npos) << b->vystup;
    }
    // Read twice, sent by the first and again by nobody: each event once, completed.
    for (int kolo = 0; kolo < 2; ++kolo) {
        const json u = Historie(predpona + "2 --kind config-write");
        ASSERT_EQ(u.size(), 2u) << u.dump(1);
        EXPECT_EQ(u[0]["data"]["after"]["dout"], 0x67);
        EXPECT_EQ(u[1]["data"]["after"]["dout"], 0x66);
        EXPECT_EQ(u[0]["outcome"], "ok");
        EXPECT_EQ(u[1]["outcome"], "ok");
    }
    // Nothing of the station's files holds the password.
    for (const auto& f : fs::recursive_directory_iterator(Promenna("XDG_DATA_HOME"))) {
        if (!f.is_regular_file()) continue;
        std::ifstream s(f.path(), std::ios::binary);
        const std::string obsah((std::istreambuf_iterator<char>(s)), std::istreambuf_iterator<char>());
        EXPECT_EQ(obsah.find(heslo), std::string::npos) << f.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Server, ProgramHistorieServeru, ::testing::Values("postgresql"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
