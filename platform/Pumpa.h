// "Let the window process its pending messages" for code below the windows, and the
// sink through which they report progress and results as status texts.
//
// Lower layers call ZpracujZpravy() where the user interface may breathe
// (between firmware blocks, while an acquisition is awaited, while a thread stops).
// The GUI installs Qt's event processing; headless commands leave it empty or install
// a progress redraw.
#pragma once

#include <functional>
#include <string>

namespace platform {

using PumpaZprav = std::function<void()>;

// Installs the hook; an empty function makes ZpracujZpravy do nothing.
void NastavPumpu(PumpaZprav pumpa);

// Runs the installed hook once. Call only from the user-interface thread.
void ZpracujZpravy();

// Receives each text an operation puts into status bar panel 0, in order: the window's
// status bar, a headless command's progress line, or nothing (an empty function).
using Panel0 = std::function<void(const std::string&)>;

// Puts `text` into panel 0 when there is one to put it in.
inline void Ukaz(const Panel0& panel0, const std::string& text) {
    if (panel0) panel0(text);
}

}  // namespace platform
