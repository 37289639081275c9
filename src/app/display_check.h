// Whether a graphical display is reachable before the toolkit tries to open
// one (it aborts the process when it cannot).
#pragma once

#include <string>

namespace peekar {

// Empty when a display can be used; otherwise a one-line reason.
// Environment only: QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR.
std::string DisplayProblem();

}  // namespace peekar
