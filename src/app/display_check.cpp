#include "app/display_check.h"

#include <cstdlib>
#include <string_view>
#include <sys/stat.h>

namespace peekar {

namespace {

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
    number = number.substr(0, number.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return true;
    return IsSocket("/tmp/.X11-unix/X" + number);
}

bool WaylandUsable(const std::string& display) {
    if (display.empty()) return false;
    if (display.front() == '/') return IsSocket(display);
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    return !runtime.empty() && IsSocket(runtime + "/" + display);
}

}  // namespace

std::string DisplayProblem() {
    // An explicit platform (offscreen, vnc, ...) is the user's choice.
    if (!Env("QT_QPA_PLATFORM").empty()) return {};
    const std::string x = Env("DISPLAY");
    const std::string wayland = Env("WAYLAND_DISPLAY");
    if (XDisplayUsable(x) || WaylandUsable(wayland)) return {};
    if (x.empty() && wayland.empty()) return "no display found";
    return "the display " + (x.empty() ? wayland : x) + " cannot be reached";
}

}  // namespace peekar
