// The test helpers on Linux: setenv, fork and exec, the output into temporary files.
#include "tests/common/Prostredi.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/ZamekKarty.h"

namespace testy {

// An empty string sets the variable to empty; only nullopt removes it.
void NastavPromennou(const std::string& jmeno, const std::optional<std::string>& hodnota) {
    if (hodnota) {
        ::setenv(jmeno.c_str(), hodnota->c_str(), 1);
    } else {
        ::unsetenv(jmeno.c_str());
    }
}

std::string JmenoProgramu(const std::string& zaklad) { return zaklad; }

namespace {
// A file that cannot be opened reads as an empty string.
std::string Precti(const std::filesystem::path& soubor) {
    std::ifstream f(soubor, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
}  // namespace

namespace {

// The folder lives as long as this object, so the outputs must be read before it is destroyed.
struct Bezici {
    pid_t pid = -1;
    std::unique_ptr<DocasnaSlozka> vystupy;
};

Bezici Zacni(const Spusteni& s) {
    Bezici b;
    b.vystupy = std::make_unique<DocasnaSlozka>("trivalo-beh");
    const std::string out = (b.vystupy->Cesta() / "stdout").string();
    const std::string err = (b.vystupy->Cesta() / "stderr").string();
    std::vector<std::string> argv{s.program.string()};
    argv.insert(argv.end(), s.argumenty.begin(), s.argumenty.end());
    std::vector<char*> ukazatele;
    // These pointers lead into the strings of argv, which must not change or go away before
    // execvp.
    for (auto& a : argv) ukazatele.push_back(a.data());
    ukazatele.push_back(nullptr);

    // On failure fork returns -1, which Dokonci turns into a result with navrat -1 and empty
    // outputs.
    b.pid = fork();
    if (b.pid == 0) {
        // This runs in the child, so the changes touch neither the test process nor other runs
        // started beside this one.
        for (const auto& [jmeno, hodnota] : s.prostredi) NastavPromennou(jmeno, hodnota);
        // _exit skips the destructors and exit handlers copied from the test process; 126 marks a
        // failed set-up.
        if (!s.slozka.empty() && chdir(s.slozka.c_str()) != 0) _exit(126);
        const int fdIn = open("/dev/null", O_RDONLY);
        // Files, unlike pipes, cannot fill up and block a program while SpustNaraz is still
        // waiting for another.
        const int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fdIn < 0 || fdOut < 0 || fdErr < 0) _exit(126);
        dup2(fdIn, 0);
        dup2(fdOut, 1);
        dup2(fdErr, 2);
        // A name without a folder is looked up along PATH, like a shell would.
        execvp(ukazatele[0], ukazatele.data());
        // Reached only when execvp fails; shells use the same status for a command not found.
        _exit(127);
    }
    return b;
}

Beh Dokonci(Bezici& b) {
    Beh v;
    if (b.pid < 0) return v;
    int stav = 0;
    pid_t r;
    do {
        r = waitpid(b.pid, &stav, 0);
    } while (r < 0 && errno == EINTR);
    // A program killed by a signal keeps navrat at -1, but its outputs are still read.
    if (r == b.pid && WIFEXITED(stav)) v.navrat = WEXITSTATUS(stav);
    v.vystup = Precti(b.vystupy->Cesta() / "stdout");
    v.chyby = Precti(b.vystupy->Cesta() / "stderr");
    return v;
}

}  // namespace

Beh Spust(const Spusteni& s) {
    Bezici b = Zacni(s);
    return Dokonci(b);
}

std::vector<Beh> SpustNaraz(const std::vector<Spusteni>& s) {
    std::vector<Bezici> bezici;
    // Everything is started before the first wait; the results follow the order of s, not the
    // order of finishing.
    for (const auto& x : s) bezici.push_back(Zacni(x));
    std::vector<Beh> v;
    for (auto& b : bezici) v.push_back(Dokonci(b));
    return v;
}

DrzitelKarty::DrzitelKarty(uint32_t bus, uint32_t slot) {
    // The first pipe tells the child to end, the second brings back whether it got the lock.
    int kDrziteli[2], odDrzitele[2];
    if (::pipe(kDrziteli) != 0) return;
    if (::pipe(odDrzitele) != 0) {
        ::close(kDrziteli[0]);
        ::close(kDrziteli[1]);
        return;
    }
    pid_ = ::fork();
    // The child closes its copy of the first pipe's write end; with it open, its read below would
    // never see the end of the pipe.
    if (pid_ == 0) {
        ::close(kDrziteli[1]);
        ::close(odDrzitele[0]);
        std::string zprava;
        const char stav = platform::ZamkniKartu(bus, slot, zprava) ? 'z' : 'x';
        (void)!::write(odDrzitele[1], &stav, 1);
        char konec;
        (void)!::read(kDrziteli[0], &konec, 1);  // a byte or the end of the pipe
        ::_exit(0);
    }
    ::close(kDrziteli[0]);
    ::close(odDrzitele[1]);
    konec_ = kDrziteli[1];
    char stav = 0;
    // The parent's write end is closed by now, so a child that dies before answering gives a read
    // of 0 and drzi_ stays false instead of the read hanging.
    drzi_ = pid_ > 0 && ::read(odDrzitele[0], &stav, 1) == 1 && stav == 'z';
    ::close(odDrzitele[0]);
}

DrzitelKarty::~DrzitelKarty() {
    // Closing comes first because it ends the child's read; waiting first would block forever.
    if (konec_ >= 0) ::close(konec_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

}  // namespace testy
