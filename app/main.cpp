// Program entry: the overview window, or a headless command.
//
//   trivalo [--knihovna PATH]               the overview window
//   trivalo [--knihovna PATH] list [--json] the overview as text or JSON
//
// --knihovna loads the driver library from an explicit file instead of the system's
// library search (for another driver library or the simulator).
#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/Hlavni.h"
#include "app/Prikazy.h"
#include "platform/Knihovna.h"
#include "platform/Pumpa.h"
#include "windows/Mrizka.h"

namespace {

void Pouziti() {
    std::cerr << "Použití: trivalo [--knihovna CESTA] [list [--json]]\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string cestaKnihovny;
    bool list = false;
    bool json = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--knihovna" && i + 1 < args.size()) {
            cestaKnihovny = args[++i];
        } else if (args[i] == "list") {
            list = true;
        } else if (args[i] == "--json" && list) {
            json = true;
        } else if (args[i] == "--help" || args[i] == "-h") {
            Pouziti();
            return 0;
        } else if (!args[i].empty() && args[i][0] == '-' && !list) {
            // Qt's own options (-platform, -style, ...) pass through to the window.
            continue;
        } else {
            Pouziti();
            return 2;
        }
    }

    if (!cestaKnihovny.empty()) {
        platform::NastavZavadec([cestaKnihovny](const std::string&) -> platform::HKnihovna {
            std::string chyba;
            platform::HKnihovna k = platform::NahrajZCesty(cestaKnihovny, &chyba);
            if (k == nullptr) std::cerr << "trivalo: " << chyba << '\n';
            return k;
        });
    }

    if (list) return PrikazList(json, std::cout);

    // Without a display the window cannot be shown: say so in one line and print the
    // overview instead, as `trivalo list` does.
    const auto prazdna = [](const char* promenna) {
        const char* v = std::getenv(promenna);
        return v == nullptr || *v == '\0';
    };
    if (prazdna("DISPLAY") && prazdna("WAYLAND_DISPLAY") && prazdna("QT_QPA_PLATFORM")) {
        std::cout << "Žádný displej (DISPLAY není nastaveno): přehled karet vypisuje příkaz 'trivalo list'.\n";
        return PrikazList(false, std::cout);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("Trivalo");
    QApplication::setApplicationDisplayName("Trivalo");
    platform::NastavPumpu([] { QCoreApplication::processEvents(); });
    NastavPismoAplikace();
    TForm1 form;
    form.show();
    return app.exec();
}
