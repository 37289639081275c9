/*
 * Decides which display to use before the toolkit starts, from environment variables and socket
 * files, without connecting to anything. ChoosePlatform tries X11 first and Wayland second, and
 * fills in problem when neither will do. Callers must look at problem first, because an empty
 * platform can mean a failure as well as Qt's own choice.
 */
#include "app/display_check.h"

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>

#include <cstdlib>
#include <string_view>
#include <sys/stat.h>

namespace peekar {

namespace {

// Unset and empty come out the same, so callers need only test empty().
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool IsSocket(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A local X display ":N" or ":N.S" has its socket in /tmp/.X11-unix; a
// display on another host cannot be checked here and is trusted.
bool XDisplayUsable(const std::string& display) {
    if (display.empty()) return false;
    if (display.front() != ':') return true;
    std::string number = display.substr(1);
    // ":0.1" becomes "0", so the socket looked for is /tmp/.X11-unix/X0; with no dot, find gives
    // npos and the whole text is kept.
    number = number.substr(0, number.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return true;
    return IsSocket("/tmp/.X11-unix/X" + number);
}

bool WaylandUsable(const std::string& display) {
    if (display.empty()) return false;
    // An absolute name is the socket itself; a plain one such as "wayland-0" lies in
    // XDG_RUNTIME_DIR and cannot be found without it.
    if (display.front() == '/') return IsSocket(display);
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    return !runtime.empty() && IsSocket(runtime + "/" + display);
}

}  // namespace

PlatformChoice ChoosePlatform(bool waylandPlatformInstalled) {
    PlatformChoice choice;
    // An explicit platform (offscreen, vnc, ...) is the user's choice.
    if (!Env("QT_QPA_PLATFORM").empty()) return choice;
    const std::string x = Env("DISPLAY");
    const std::string wayland = Env("WAYLAND_DISPLAY");
    if (XDisplayUsable(x)) {
        choice.platform = "xcb";
        return choice;
    }
    if (WaylandUsable(wayland)) {
        // Tested only once the socket is found, so an unreachable display is not blamed on the
        // plugin.
        if (!waylandPlatformInstalled) {
            choice.problem = "the display " + wayland +
                             " is Wayland only, and Qt's Wayland platform (qt6-wayland) is not installed";
            return choice;
        }
        choice.platform = "wayland";
        choice.note = "running on Wayland without X11: windows open where Wayland places them and "
                      "'always on top' has no effect (set DISPLAY to use XWayland)";
        return choice;
    }
    if (x.empty() && wayland.empty()) {
        choice.problem = "no display found";
    } else {
        // When both are set, the X display is the one named.
        choice.problem = "the display " + (x.empty() ? wayland : x) + " cannot be reached";
    }
    return choice;
}

bool WaylandPlatformInstalled() {
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    return !platforms.entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty();
}

std::string DisplayProblem() { return ChoosePlatform(true).problem; }

}  // namespace peekar
