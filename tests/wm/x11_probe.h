// What the X server and the window manager say about the test's windows, read
// over a connection of the test's own, and real input through xdotool.
#pragma once

#include <QProcess>
#include <QStringList>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace wm_test {

class X11Probe {
public:
    X11Probe() : m_c(xcb_connect(nullptr, nullptr)) {}
    ~X11Probe() { xcb_disconnect(m_c); }
    X11Probe(const X11Probe&) = delete;
    X11Probe& operator=(const X11Probe&) = delete;

    bool ok() const { return xcb_connection_has_error(m_c) == 0; }

    xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root; }

    xcb_atom_t Atom(const char* name) const {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, static_cast<std::uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        free(r);
        return atom;
    }

    std::string AtomName(xcb_atom_t atom) const {
        xcb_get_atom_name_reply_t* r = xcb_get_atom_name_reply(m_c, xcb_get_atom_name(m_c, atom), nullptr);
        std::string name = r ? std::string(xcb_get_atom_name_name(r), static_cast<std::size_t>(xcb_get_atom_name_name_length(r))) : "";
        free(r);
        return name;
    }

    // A 32-bit property as a list of values; empty when the window has none.
    std::vector<std::uint32_t> Values(xcb_window_t window, const char* property) const {
        std::vector<std::uint32_t> out;
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, Atom(property), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        if (r && r->format == 32) {
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
            out.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        free(r);
        return out;
    }

    // An atom-list property (_NET_WM_STATE, _NET_WM_ALLOWED_ACTIONS) by name.
    QStringList AtomNames(xcb_window_t window, const char* property) const {
        QStringList names;
        for (std::uint32_t a : Values(window, property)) names << QString::fromStdString(AtomName(a));
        return names;
    }

    bool HasState(xcb_window_t window, const char* state) const {
        return AtomNames(window, "_NET_WM_STATE").contains(QString::fromLatin1(state));
    }

    bool Allows(xcb_window_t window, const char* action) const {
        return AtomNames(window, "_NET_WM_ALLOWED_ACTIONS").contains(QString::fromLatin1(action));
    }

    // Whether the window asks, through its Motif hints, for a function
    // (bits of MWM_FUNC_*): no hint or "all" with the bit clear means yes.
    bool AsksFor(xcb_window_t window, std::uint32_t function) const {
        const std::vector<std::uint32_t> hints = Values(window, "_MOTIF_WM_HINTS");
        if (hints.size() < 2 || !(hints[0] & kMwmHintsFunctions)) return true;
        if (hints[1] & kMwmFuncAll) return !(hints[1] & function);
        return (hints[1] & function) != 0;
    }

    // The window that has the keyboard focus (the client window itself for
    // the program's windows).
    xcb_window_t InputFocus() const {
        xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
        const xcb_window_t focus = r ? r->focus : xcb_window_t{XCB_WINDOW_NONE};
        free(r);
        return focus;
    }

    // The managed windows from bottom to top, as the window manager stacks them.
    std::vector<std::uint32_t> Stacking() const { return Values(Root(), "_NET_CLIENT_LIST_STACKING"); }

    // The frame extents the window manager set: left, right, top, bottom.
    std::vector<std::uint32_t> FrameExtents(xcb_window_t window) const {
        return Values(window, "_NET_FRAME_EXTENTS");
    }

    static constexpr std::uint32_t kMwmHintsFunctions = 1;
    static constexpr std::uint32_t kMwmFuncAll = 1;
    static constexpr std::uint32_t kMwmFuncMinimize = 8;
    static constexpr std::uint32_t kMwmFuncMaximize = 16;
    static constexpr std::uint32_t kMwmFuncClose = 32;

private:
    xcb_connection_t* m_c;
};

// Real input through the X server's test extension: `xdotool ARGS...`.
inline bool Xdotool(const QStringList& args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; }

}  // namespace wm_test
