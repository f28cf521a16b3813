// "Let the window process its pending messages" for code below the windows.
//
// Lower layers call ZpracujZpravy() where the user interface may breathe
// (between firmware blocks, while an acquisition is awaited, while a thread stops).
// The GUI installs Qt's event processing; headless commands leave it empty or install
// a progress redraw.
#pragma once

#include <functional>

namespace platform {

using PumpaZprav = std::function<void()>;

// Installs the hook; an empty function makes ZpracujZpravy do nothing.
void NastavPumpu(PumpaZprav pumpa);

// Runs the installed hook once. Call only from the user-interface thread.
void ZpracujZpravy();

}  // namespace platform
