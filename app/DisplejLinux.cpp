// Linux: whether Qt's window system plugin starts, tried in a forked child.
#include "app/Displej.h"

#include <QGuiApplication>

#include <cerrno>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool Prazdna(const char* promenna) {
    const char* v = std::getenv(promenna);
    return v == nullptr || *v == '\0';
}

// In the child: Qt reports a window system that does not start as a fatal message and
// then aborts. The child leaves quietly instead, without a core file or Qt's own
// multi-line advice; the parent says what happens in one line.
void HlaseniZkousky(QtMsgType typ, const QMessageLogContext&, const QString&) {
    if (typ == QtFatalMsg) _exit(1);
}

}  // namespace

StavDispleje ZjistiDisplej(int argc, char** argv, bool platformaZadana) {
    if (!platformaZadana && Prazdna("DISPLAY") && Prazdna("WAYLAND_DISPLAY") && Prazdna("QT_QPA_PLATFORM")) {
        return StavDispleje::NeniZadan;
    }
    const pid_t dite = fork();
    // Without a child to try it in, Qt itself tries: the window shows or Qt reports why not.
    if (dite < 0) return StavDispleje::Dostupny;
    if (dite == 0) {
        qInstallMessageHandler(HlaseniZkousky);
        int pocet = argc;
        QGuiApplication zkouska(pocet, argv);
        _exit(0);
    }
    int stav = 0;
    pid_t r;
    do {
        r = waitpid(dite, &stav, 0);
    } while (r < 0 && errno == EINTR);
    if (r == dite && WIFEXITED(stav) && WEXITSTATUS(stav) == 0) return StavDispleje::Dostupny;
    return StavDispleje::Nedostupny;
}
