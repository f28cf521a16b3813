// Fuzz target: the program's command line parser (app/PrikazovaRadka:
// RozeberPrikazovouRadku) on any arguments.
//
// Input: the arguments after the program's name, separated by NUL bytes (an argument
// of a real command line cannot hold one); any other bytes, UTF-8 or not, are kept.
//
// Promises checked: an error, and only an error, carries its reason; a command found is
// a row of the command table with exactly its positional arguments (any number, none
// included, for a last one named "NAME..."), --json only where
// it applies and only its own options (a switch with no value, an option given once
// unless it may repeat); --knihovna, when given, names a path; Qt's options come as
// Qt's own words; every argument and option value handed on is one of the arguments
// exactly as given, or the part after '=' of one (--backup=DIR).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/PrikazovaRadka.h"
#include "fuzz/Nalez.h"

namespace {

const char* const kVolbyQt[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "display",
                                "geometry", "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                "style", "stylesheet", "reverse", "widgetcount", "nograb", "dograb", "sync"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> argumenty(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) argumenty.emplace_back();
        else argumenty.back() += static_cast<char>(data[i]);
    }
    if (size == 0) argumenty.clear();
    const RozborRadky r = RozeberPrikazovouRadku(argumenty);

    // The words a value handed on may be: an argument, or what follows '=' in one.
    auto zadano = [&](const std::string& hodnota) {
        for (const std::string& a : argumenty) {
            if (a == hodnota) return true;
            const size_t rovnitko = a.find('=');
            if (rovnitko != std::string::npos && a.compare(rovnitko + 1, std::string::npos, hodnota) == 0) return true;
        }
        return false;
    };

    using A = RozborRadky::Akce;
    Over((r.akce == A::Chyba) == !r.chyba.empty(), "an error, and only an error, carries its reason");
    if (r.knihovnaZadana) {
        Over(!r.knihovna.empty() && r.knihovna[0] != '-', "--knihovna names a path");
        Over(zadano(r.knihovna), "the library path is an argument as given: " + r.knihovna);
    }
    for (size_t i = 0; i < r.argumentyQt.size(); ++i) {
        const std::string& a = r.argumentyQt[i];
        const bool volba = !a.empty() && a[0] == '-' &&
                           std::any_of(std::begin(kVolbyQt), std::end(kVolbyQt),
                                       [&](const char* q) { return a == std::string("-") + q; });
        // A Qt option, or the value right after one.
        Over(volba || (i > 0 && zadano(a)), "Qt gets its options as its own words: " + a);
    }
    if (r.akce == A::Okno) {
        Over(r.volby.argumenty.empty() && r.volby.volby.empty() && !r.volby.json, "the window takes no command's options");
    }
    if (r.akce != A::Prikaz) return 0;

    Over(r.prikaz != nullptr, "a command has its table row");
    const auto& tabulka = TabulkaPrikazu();
    Over(std::any_of(tabulka.begin(), tabulka.end(), [&](const PopisPrikazu& p) { return &p == r.prikaz; }),
         "the command is a row of the command table");
    const PopisPrikazu& p = *r.prikaz;
    const bool vice = !p.argumenty.empty() && p.argumenty.back().ends_with("...");
    Over(vice ? r.volby.argumenty.size() + 1 >= p.argumenty.size() : r.volby.argumenty.size() == p.argumenty.size(),
         "the command has exactly its positional arguments");
    for (const std::string& a : r.volby.argumenty) Over(zadano(a), "a positional argument is kept as given: " + a);
    Over(!r.volby.json || p.json, "--json only with a command that takes it");
    for (const auto& volba : r.volby.volby) {
        const std::string& jmeno = volba.first;
        const std::vector<std::string>& hodnoty = volba.second;
        const auto vlastni = std::find_if(p.volby.begin(), p.volby.end(),
                                          [&](const VolbaPrikazu& v) { return jmeno == v.jmeno; });
        Over(vlastni != p.volby.end(), "the command has only its own options: --" + jmeno);
        if (vlastni->hodnota == nullptr) {
            Over(hodnoty == std::vector<std::string>{""}, "a switch has no value: --" + jmeno);
            continue;
        }
        Over(!hodnoty.empty() && (vlastni->opakovana || hodnoty.size() == 1),
             "an option is given once unless it may repeat: --" + jmeno);
        for (const std::string& h : hodnoty) Over(zadano(h), "an option's value is kept as given: " + h);
    }
    return 0;
}
