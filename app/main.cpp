// Program entry: the overview window, or a headless command.
//
//   trivalo [--knihovna PATH] [Qt's options]   the overview window
//   trivalo list [--json] [--knihovna PATH]    the overview as text or JSON
//   trivalo firmware backup|write, reboot, config show|set: card operations (see --help)
//   trivalo --help | --version
//
// --knihovna loads the driver library from an explicit file instead of the system's
// library search (for another driver library or the simulator). Results go to stdout,
// notices and errors to stderr; a command line the program does not understand ends
// with the usage and exit status 2. A build without Qt (TRIVALO_OKNA unset) has the
// commands only and prints the overview where the window would open.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/PrikazovaRadka.h"
#include "app/Prikazy.h"
#include "history/Historie.h"
#include "platform/Knihovna.h"
#include "platform/Program.h"

#ifdef TRIVALO_OKNA
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <fstream>

#include "app/Displej.h"
#include "app/HlaseniQt.h"
#include "app/Hlavni.h"
#include "platform/Pumpa.h"
#include "platform/Soubory.h"
#include "windows/Mrizka.h"

namespace {

// Arguments in the argc/argv form Qt's application classes take; they must outlive
// the application object.
class Argumenty {
public:
    Argumenty(const char* program, const std::vector<std::string>& dalsi) : texty_{program} {
        texty_.insert(texty_.end(), dalsi.begin(), dalsi.end());
        for (auto& t : texty_) ukazatele_.push_back(t.data());
        ukazatele_.push_back(nullptr);
        pocet_ = static_cast<int>(texty_.size());
    }
    int& argc() { return pocet_; }
    char** argv() { return ukazatele_.data(); }

private:
    std::vector<std::string> texty_;
    std::vector<char*> ukazatele_;
    int pocet_ = 0;
};

int PrehledBezOkna(Argumenty& args) {
    QCoreApplication app(args.argc(), args.argv());
    return PrikazList(false, std::cout);
}

// The overview window, or the printed overview when no display can show it.
int Okno(const char* program, const RozborRadky& rozbor) {
    ZtlumZbytecnaHlaseniQt();
    // The window gets Qt's own options and nothing else of the command line.
    Argumenty args(program, rozbor.argumentyQt);
    // Without a display the window cannot be shown: say so in one line on stderr and
    // print the overview instead, as `trivalo list` does.
    const char* displej = std::getenv("DISPLAY");
    switch (ZjistiDisplej(args.argc(), args.argv(), rozbor.platformaZadana)) {
        case StavDispleje::NeniZadan:
            std::cerr << "Žádný displej (DISPLAY není nastaveno): přehled karet vypisuje příkaz 'trivalo list'.\n";
            return PrehledBezOkna(args);
        case StavDispleje::Nedostupny:
            std::cerr << "Displej nelze otevřít"
                      << (displej != nullptr && *displej != '\0' ? std::string(" (DISPLAY=") + displej + ")" : "")
                      << ": přehled karet vypisuje příkaz 'trivalo list'.\n";
            return PrehledBezOkna(args);
        case StavDispleje::Dostupny:
            break;
    }

    QApplication app(args.argc(), args.argv());
    QApplication::setApplicationName("Trivalo");
    QApplication::setWindowIcon(IkonaProgramu());
    NactiPrekladQt();  // without the package the standard dialogs stay English
    TitulkyBezJmenaAplikace();
    platform::NastavPumpu([] { QCoreApplication::processEvents(); });
    NastavPismoAplikace();
    TForm1 form;
    form.show();
    // TRIVALO_PREHLED_DO=FILE: once the overview is up, its list of cards is written
    // there; a window program has no console, and this is how a check of an installed
    // one sees what it shows.
    if (const char* soubor = std::getenv("TRIVALO_PREHLED_DO")) {
        QTimer::singleShot(0, &form, [&form, cesta = std::string(soubor)] {
            std::ofstream(platform::CestaZUtf8(cesta), std::ios::binary) << form.TextSeznamuKaret();
        });
    }
    return app.exec();
}

}  // namespace
#endif

int main(int argc, char** argv) {
    // UTF-8 arguments, UTF-8 console output and 1 ms timers for the whole run.
    const platform::ProstrediProgramu prostredi(argc, argv);
    const RozborRadky rozbor = RozeberPrikazovouRadku(prostredi.Argumenty());
    switch (rozbor.akce) {
        case RozborRadky::Akce::Chyba:
            std::cerr << "trivalo: " << rozbor.chyba << "\n\n" << TextNapovedy();
            return 2;
        case RozborRadky::Akce::Napoveda:
            std::cout << TextNapovedy();
            return 0;
        case RozborRadky::Akce::Verze:
            std::cout << TextVerzeProgramu();
            return 0;
        case RozborRadky::Akce::Prikaz:
        case RozborRadky::Akce::Okno:
            break;
    }

    if (rozbor.bezHistorie) historie::Vypni();
    if (rozbor.knihovnaZadana) {
        platform::NastavZavadec([cesta = rozbor.knihovna](const std::string&) -> platform::HKnihovna {
            std::string chyba;
            platform::HKnihovna k = platform::NahrajZCesty(cesta, &chyba);
            if (k == nullptr) std::cerr << "trivalo: " << chyba << '\n';
            return k;
        });
    }

    if (rozbor.akce == RozborRadky::Akce::Prikaz) return rozbor.prikaz->spust(rozbor.volby, std::cout, std::cerr);

#ifdef TRIVALO_OKNA
    return Okno(argv[0], rozbor);
#else
    std::cerr << "Tato sestava programu nemá okno: přehled karet vypisuje příkaz 'trivalo list'.\n";
    return PrikazList(false, std::cout);
#endif
}
