// `trivalo log` as a script runs it, the built program against the built simulated
// library: a recording into a new file that is never replaced, Ctrl+C and SIGTERM in
// the middle of a recording, a full disk, and a card pulled out while it records.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/app/ProgramNaSimulatoru.h"
#include "tests/common/Prostredi.h"

namespace {

namespace fs = std::filesystem;

using testy::Beh;

std::string Precti(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

size_t Pocet(const std::string& text, const std::string& co) {
    size_t n = 0;
    for (size_t i = text.find(co); i != std::string::npos; i = text.find(co, i + co.size())) ++n;
    return n;
}

// The rows of a CSV recording after its header; every line ends in CRLF and has as
// many fields as the header.
std::vector<std::string> RadkyCsv(const std::string& csv) {
    std::vector<std::string> radky;
    EXPECT_TRUE(csv.size() >= 2 && csv.compare(csv.size() - 2, 2, "\r\n") == 0) << "the last row is cut";
    size_t z = 0;
    size_t poli = 0;
    for (size_t k = csv.find("\r\n"); k != std::string::npos; k = csv.find("\r\n", z)) {
        const std::string r = csv.substr(z, k - z);
        const size_t p = Pocet(r, ",") + 1;
        if (z == 0) {
            poli = p;
            EXPECT_EQ(r.rfind("time,seconds,", 0), 0u) << r;
        } else {
            EXPECT_EQ(p, poli) << r;
            radky.push_back(r);
        }
        z = k + 2;
    }
    return radky;
}

// "Zaznamenáno řádků: N, ..." from stderr.
long RadkuVeZprave(const std::string& chyby) {
    const std::string z = "Zaznamenáno řádků: ";
    const size_t i = chyby.find(z);
    return i == std::string::npos ? -1 : std::stol(chyby.substr(i + z.size()));
}

class ProgramZaznam : public programtest::ProgramNaSimulatoru {
protected:
    void SetUp() override {
        // MFX-5380KN, GDV-5830S, and an LXR-5120S that is pulled out 2.5 s after the
        // library loads.
        const nlohmann::json konfigurace = {
            {"cards",
             {{{"model", 576}, {"uartClock", 921600000}},
              {{"model", 770}},
              {{"model", 528}, {"uartClock", 921600000}, {"removedAfterMs", 2500}}}}};
        Priprav("trivalo-log", konfigurace);
    }
};

// A recording into a file; a second one into the same name is refused and the first
// stays as it was.
TEST_F(ProgramZaznam, IntoANewFileThatIsNeverReplaced) {
    const fs::path soubor = slozka / "záznam.csv";
    const Beh b = Spust("log 1 --samples 5 --interval 20 --out " + soubor.string());
    ASSERT_EQ(b.navrat, 0) << b.chyby;
    EXPECT_EQ(b.vystup, "");
    const std::string obsah = Precti(soubor);
    EXPECT_EQ(RadkyCsv(obsah).size(), 5u);
    EXPECT_NE(b.chyby.find("Zaznamenáno řádků: 5, vynechané intervaly: 0"), std::string::npos) << b.chyby;

    const Beh znovu = Spust("log 1 --samples 2 --out " + soubor.string());
    EXPECT_EQ(znovu.navrat, 1);
    EXPECT_NE(znovu.chyby.find("záznam nikdy nepřepisuje soubor"), std::string::npos) << znovu.chyby;
    EXPECT_EQ(Precti(soubor), obsah);
}

// The LXR-5120S goes 2.5 s after the library loads: the recording ends with the
// reason and status 1, the rows it took are in the file, whole.
TEST_F(ProgramZaznam, ACardPulledOutKeepsTheRowsTaken) {
    const fs::path soubor = slozka / "lxr.csv";
    const Beh b = Spust("log 2 --interval 100 --out " + soubor.string());
    EXPECT_EQ(b.navrat, 1) << b.chyby;
    EXPECT_NE(b.chyby.find("Karta přestala odpovídat: identifikace logiky 0xFF"), std::string::npos) << b.chyby;
    const auto radky = RadkyCsv(Precti(soubor));
    EXPECT_GE(radky.size(), 5u);
    EXPECT_EQ(RadkuVeZprave(b.chyby), static_cast<long>(radky.size())) << b.chyby;
}

#ifndef _WIN32

// The program with its stdout into `fdVystup` (or a pipe read here), its stderr into
// the file `chyby` (empty: into a pipe nobody reads, closed at once) and a file size
// limit, with the signal it raises left as the shell leaves it.
struct Proces {
    pid_t pid = -1;
    int roura = -1;
};

Proces Zacni(const std::vector<std::string>& argumenty, const std::map<std::string, std::optional<std::string>>& env,
             int fdVystup, const fs::path& chyby, rlim_t limitSouboru = RLIM_INFINITY) {
    std::vector<std::string> argv{TRIVALO_PROGRAM};
    argv.insert(argv.end(), argumenty.begin(), argumenty.end());
    std::vector<char*> u;
    for (auto& a : argv) u.push_back(a.data());
    u.push_back(nullptr);
    int roura[2] = {-1, -1};
    if (fdVystup < 0 && ::pipe(roura) != 0) return {};
    Proces p;
    p.pid = ::fork();
    if (p.pid == 0) {
        for (const auto& [jmeno, hodnota] : env) testy::NastavPromennou(jmeno, hodnota);
        int err = -1;
        if (!chyby.empty()) {
            err = ::open(chyby.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        } else {
            int zavrena[2] = {-1, -1};
            if (::pipe(zavrena) != 0) ::_exit(126);
            ::close(zavrena[0]);
            err = zavrena[1];
        }
        ::dup2(fdVystup >= 0 ? fdVystup : roura[1], 1);
        ::dup2(err, 2);
        // Only this side reads the pipe: once it closes its end, nobody does.
        if (roura[0] >= 0) ::close(roura[0]);
        if (limitSouboru != RLIM_INFINITY) {
            const rlimit r{limitSouboru, limitSouboru};
            ::setrlimit(RLIMIT_FSIZE, &r);
        }
        ::execv(u[0], u.data());
        ::_exit(127);
    }
    if (roura[1] >= 0) ::close(roura[1]);
    p.roura = roura[0];
    return p;
}

int Konec(pid_t pid) {
    int stav = 0;
    while (::waitpid(pid, &stav, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(stav) ? WEXITSTATUS(stav) : 1000 + WTERMSIG(stav);
}

// Reads the pipe until it holds `radku` CRLF lines (or 20 s pass); then the rest after
// `signal`, until the program closes it.
std::string CtiAPreruss(Proces& p, size_t radku, int signal) {
    std::string text;
    char buf[4096];
    const auto konec = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool poslano = false;
    for (;;) {
        if (!poslano && (Pocet(text, "\r\n") >= radku || std::chrono::steady_clock::now() > konec)) {
            ::kill(p.pid, signal);
            poslano = true;
        }
        pollfd f{p.roura, POLLIN, 0};
        if (::poll(&f, 1, 100) <= 0) continue;
        const ssize_t n = ::read(p.roura, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(p.roura);
    return text;
}

// Ctrl+C (SIGINT) or SIGTERM in the middle of a recording, to a pipe or into a file:
// status 0, every row whole, and the count on stderr is the count of rows.
TEST_F(ProgramZaznam, CtrlCOrSigtermLeaveACompleteRecording) {
    const struct {
        int signal;
        uint32_t karta;
        bool doSouboru;
    } pripady[] = {{SIGINT, 0, false}, {SIGTERM, 1, false}, {SIGINT, 1, true}, {SIGTERM, 0, true}};
    for (const auto& p : pripady) {
        SCOPED_TRACE(std::string(strsignal(p.signal)) + " card " + std::to_string(p.karta) +
                     (p.doSouboru ? " file" : " pipe"));
        const fs::path soubor = slozka / ("sig" + std::to_string(p.signal) + std::to_string(p.karta) + ".csv");
        std::vector<std::string> a{"log", std::to_string(p.karta), "--interval", "20"};
        if (p.doSouboru) a.insert(a.end(), {"--out", soubor.string()});
        Proces proc = Zacni(a, Prostredi(), -1, slozka / "stderr");
        ASSERT_GT(proc.pid, 0);
        std::string vystup;
        if (p.doSouboru) {
            // The file grows while the pipe stays empty.
            const auto konec = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (Pocet(Precti(soubor), "\r\n") < 12 && std::chrono::steady_clock::now() < konec) {
                ::usleep(20000);
            }
            ::kill(proc.pid, p.signal);
            vystup = CtiAPreruss(proc, 0, 0);
            EXPECT_EQ(vystup, "");
            vystup = Precti(soubor);
        } else {
            vystup = CtiAPreruss(proc, 12, p.signal);
        }
        EXPECT_EQ(Konec(proc.pid), 0);
        const auto radky = RadkyCsv(vystup);
        EXPECT_GE(radky.size(), 11u);
        const std::string chyby = Precti(slozka / "stderr");
        EXPECT_NE(chyby.find("Záznam ukončen na požádání\n"), std::string::npos) << chyby;
        EXPECT_EQ(RadkuVeZprave(chyby), static_cast<long>(radky.size())) << chyby;
    }
}

// The reader of stdout goes away after 2000 bytes (| head -c 2000): the recording
// ends with status 3 and says so; with stderr a pipe nobody reads too, nothing it
// writes there ends it any other way.
TEST_F(ProgramZaznam, AClosedStdoutEndsItWithItsOwnStatus) {
    for (const bool chybyZavrene : {false, true}) {
        SCOPED_TRACE(chybyZavrene ? "stderr closed" : "stderr into a file");
        Proces p = Zacni({"log", "1", "--interval", "5"}, Prostredi(), -1,
                         chybyZavrene ? fs::path() : slozka / "stderr");
        ASSERT_GT(p.pid, 0);
        std::string text;
        char buf[512];
        while (text.size() < 2000) {
            const ssize_t n = ::read(p.roura, buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<size_t>(n));
        }
        ::close(p.roura);
        EXPECT_GE(text.size(), 2000u);
        EXPECT_EQ(Konec(p.pid), 3);
        if (!chybyZavrene) {
            const std::string chyby = Precti(slozka / "stderr");
            EXPECT_NE(chyby.find("Záznam ukončen: standardní výstup byl uzavřen\nZaznamenáno řádků: "),
                      std::string::npos)
                << chyby;
        }
    }
}

// A disk that fills: stdout on /dev/full, and a file under a size limit (ulimit -f,
// whose SIGXFSZ would end the program with a torn row). Status 1 with the system's
// reason; the file ends with its last whole row.
TEST_F(ProgramZaznam, AFullDiskEndsItWithTheReasonAndTheWholeRows) {
    const int plny = ::open("/dev/full", O_WRONLY);
    if (plny < 0) GTEST_SKIP() << "no /dev/full";
    Proces p = Zacni({"log", "1", "--interval", "10"}, Prostredi(), plny, slozka / "stderr");
    ::close(plny);
    EXPECT_EQ(Konec(p.pid), 1);
    std::string chyby = Precti(slozka / "stderr");
    EXPECT_NE(chyby.find("Chyba zápisu záznamu na standardní výstup: No space left on device"), std::string::npos)
        << chyby;

    const fs::path soubor = slozka / "omezeny.csv";
    p = Zacni({"log", "1", "--interval", "10", "--out", soubor.string()}, Prostredi(), -1, slozka / "stderr", 4000);
    CtiAPreruss(p, 0, 0);
    EXPECT_EQ(Konec(p.pid), 1);
    chyby = Precti(slozka / "stderr");
    EXPECT_NE(chyby.find("Chyba zápisu záznamu do souboru " + soubor.string() + ": File too large"),
              std::string::npos)
        << chyby;
    const std::string obsah = Precti(soubor);
    EXPECT_LE(obsah.size(), 4000u);
    EXPECT_GT(obsah.size(), 3000u);  // only the part of the last row is gone
    const auto radky = RadkyCsv(obsah);
    EXPECT_EQ(RadkuVeZprave(chyby), static_cast<long>(radky.size())) << chyby;

    // A limit that not even the header and the first row fit under (stderr, a file
    // under the same limit, fits): no file at all. The card history's file cannot grow
    // under that limit either, and its notice would take stderr's room: it is off here.
    const fs::path maly = slozka / "maly.csv";
    auto bezHistorie = Prostredi();
    bezHistorie["TRIVALO_HISTORY"] = "off";
    p = Zacni({"log", "1", "--out", maly.string()}, bezHistorie, -1, slozka / "stderr", 250);
    CtiAPreruss(p, 0, 0);
    EXPECT_EQ(Konec(p.pid), 1);
    chyby = Precti(slozka / "stderr");
    EXPECT_NE(chyby.find("Chyba zápisu záznamu do souboru " + maly.string() + ": File too large"), std::string::npos)
        << chyby;
    EXPECT_FALSE(fs::exists(fs::symlink_status(maly)));
}

#endif

}  // namespace
