// Whether a graphical display is reachable, and which of Qt's platforms to
// run on, decided before the toolkit tries to open one (it aborts the
// process when it cannot).
#pragma once

#include <string>

namespace peekar {

struct PlatformChoice {
    // The Qt platform to ask for ("xcb", "wayland"); empty: Qt's own choice
    // (the user set QT_QPA_PLATFORM).
    std::string platform;
    // One line to tell the user on stderr; empty: nothing to tell.
    std::string note;
    // Why no display can be used; empty when one can.
    std::string problem;
};

// X11 wherever DISPLAY names a reachable display, also inside a Wayland
// session (XWayland): stored window positions and always-on-top need it.
// Otherwise a reachable Wayland display, with a note of what Wayland does not
// allow, when Qt's Wayland platform is installed. QT_QPA_PLATFORM, when set,
// is the user's choice and is kept. Environment only: QT_QPA_PLATFORM,
// DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR.
PlatformChoice ChoosePlatform(bool waylandPlatformInstalled);

// Whether Qt's Wayland platform plugin (Debian: qt6-wayland) is installed.
bool WaylandPlatformInstalled();

// Empty when a display can be used; otherwise a one-line reason (the
// problem of ChoosePlatform with the Wayland platform installed).
std::string DisplayProblem();

}  // namespace peekar
