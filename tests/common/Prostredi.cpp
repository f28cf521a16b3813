// The system-independent part of the test helpers.
#include "tests/common/Prostredi.h"

#include <atomic>
#include <string>

#include "platform/Program.h"
#include "platform/Soubory.h"

#ifdef _WIN32
#include <process.h>
#define trivalo_getpid _getpid
#else
#include <unistd.h>
#define trivalo_getpid getpid
#endif

namespace testy {

int CisloProcesu() { return static_cast<int>(trivalo_getpid()); }

// jmeno_ is declared before puvodni_, so it is already built when the old value is looked up; the
// parameter jmeno has been moved from by then. The old value must be read before the body changes
// the variable.
PromennaNaChvili::PromennaNaChvili(std::string jmeno, const std::optional<std::string>& hodnota)
    : jmeno_(std::move(jmeno)), puvodni_(platform::PromennaProstredi(jmeno_.c_str())) {
    NastavPromennou(jmeno_, hodnota);
}

// A nullopt in puvodni_ removes the variable again. Objects for the same name must end in reverse
// order of creation, or an older value is put back too early.
PromennaNaChvili::~PromennaNaChvili() { NastavPromennou(jmeno_, puvodni_); }

DocasnaSlozka::DocasnaSlozka(const std::string& predpona) {
    static std::atomic<int> pocitadlo{0};
    const auto zaklad = std::filesystem::temp_directory_path();
    for (;;) {
        cesta_ = zaklad / platform::CestaZUtf8(predpona + "-" + std::to_string(CisloProcesu()) + "-" +
                                              std::to_string(pocitadlo++));
        std::error_code ec;
        // create_directory returns false without an error when the folder already exists, for
        // instance one left by an earlier process with the same number; the loop then tries the
        // next count.
        if (std::filesystem::create_directory(cesta_, ec)) return;
        if (ec) throw std::filesystem::filesystem_error("temporary folder", cesta_, ec);
    }
}

DocasnaSlozka::~DocasnaSlozka() {
    std::error_code ec;
    // The error_code form does not throw on a failed removal, which in a destructor would end the
    // test process.
    std::filesystem::remove_all(cesta_, ec);
}

std::vector<std::string> Slova(const std::string& radka) {
    std::vector<std::string> slova;
    std::string slovo;
    bool ve = false;  // inside a word
    char uvozovka = 0;
    for (const char c : radka) {
        if (uvozovka != 0) {
            if (c == uvozovka) uvozovka = 0;
            else slovo += c;
        } else if (c == '\'' || c == '"') {
            uvozovka = c;
            // The quote itself opens a word, so a '' b gives three words, the middle one empty.
            ve = true;
        } else if (c == ' ' || c == '\t') {
            if (ve) slova.push_back(slovo);
            slovo.clear();
            ve = false;
        } else {
            slovo += c;
            ve = true;
        }
    }
    // The last word has no blank after it to push it.
    if (ve) slova.push_back(slovo);
    return slova;
}

}  // namespace testy
