// Whether the overview window can be shown: Qt ends the process when its window
// system plugin cannot start (an unreachable DISPLAY, a missing plugin), so the
// program asks before it creates its QApplication.
#pragma once

enum class StavDispleje {
    Dostupny,     // the window system starts
    NeniZadan,    // no display named at all (DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM, -platform)
    Nedostupny,   // a display is named, but Qt's window system plugin does not start on it
};

// argc/argv: the arguments the QApplication would get (the program's name and Qt's own
// options). platformaZadana: a Qt option on the command line names the window system.
// Starts Qt's window system once in a child process, which reports whether it came up;
// the calling process has no Qt application yet and stays without one.
StavDispleje ZjistiDisplej(int argc, char** argv, bool platformaZadana);
