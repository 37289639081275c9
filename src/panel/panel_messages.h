// The panel's messages: the numbers the panel, its controls, its workers and
// the viewer exchange, and PostPanelMessage, which queues one on the panel's
// event loop from any thread.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstdint>

namespace peekar {

inline constexpr unsigned WM_USER = 0x0400;
inline constexpr unsigned WM_COMMAND = 0x0111;
inline constexpr unsigned WM_SYSCOMMAND = 0x0112;
inline constexpr unsigned WM_HSCROLL = 0x0114;
inline constexpr unsigned WM_RBUTTONUP = 0x0205;
inline constexpr unsigned MM_MCINOTIFY = 0x03B9;

inline constexpr unsigned WM_DRIVECHANGED = WM_USER + 100;   // 1124, wParam: drive box id
inline constexpr unsigned WM_SEARCHDONE = WM_USER + 101;     // 1125
inline constexpr unsigned WM_PAGEDRAWN = WM_USER + 102;      // 1126
inline constexpr unsigned WM_SHOWENDED = WM_USER + 103;      // 1127
inline constexpr unsigned WM_SETTOPMOST = WM_USER + 104;     // 1128, wParam 1: on
inline constexpr unsigned WM_SETFULLPATH = WM_USER + 105;    // 1129, wParam != 0: full paths
inline constexpr unsigned WM_MOVESELECTION = WM_USER + 106;  // 1130, wParam: signed 16-bit step
inline constexpr unsigned WM_PLAYSELECTED = WM_USER + 107;   // 1131

// List box notification codes (high word of a WM_COMMAND's wParam).
inline constexpr unsigned LBN_SELCHANGE = 1;
inline constexpr unsigned LBN_DBLCLK = 2;

// System command ids.
inline constexpr unsigned SC_MINIMIZE = 0xF020;
inline constexpr unsigned SC_RESTORE = 0xF120;
inline constexpr unsigned IDM_ABOUTBOX = 16;

// Mouse key flags of WM_RBUTTONUP's wParam.
inline constexpr unsigned MK_LBUTTON = 0x0001;
inline constexpr unsigned MK_RBUTTON = 0x0002;
inline constexpr unsigned MK_SHIFT = 0x0004;
inline constexpr unsigned MK_CONTROL = 0x0008;
inline constexpr unsigned MK_MBUTTON = 0x0010;

// Control ids of the panel (dialog 102) and the search status window (134).
namespace PanelId {
inline constexpr int FolderList = 0;
inline constexpr int DriveBox = 100;
inline constexpr int Search = 1002;
inline constexpr int StatusFolder = 1003;
inline constexpr int StatusFile = 1004;
inline constexpr int StatusAbort = 1005;
inline constexpr int ResultList = 1006;
inline constexpr int FileCount = 1007;
inline constexpr int KindList = 1008;
inline constexpr int Previous = 1009;
inline constexpr int Next = 1010;
inline constexpr int Speed = 1011;
inline constexpr int Skip = 1012;
}  // namespace PanelId

// Commands of the panel's context menu (menu 141).
inline constexpr int ID_TOPMOST = 32777;
inline constexpr int ID_FULLPATH = 32776;
inline constexpr int ID_DELETEFILE = 32779;

// A message for the panel, carried by a posted event.
class PanelMessage : public QEvent {
public:
    PanelMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)
        : QEvent(EventType()), m_msg(msg), m_wParam(wParam), m_lParam(lParam) {}
    unsigned msg() const { return m_msg; }
    std::uintptr_t wParam() const { return m_wParam; }
    std::intptr_t lParam() const { return m_lParam; }

    static QEvent::Type EventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

private:
    unsigned m_msg;
    std::uintptr_t m_wParam;
    std::intptr_t m_lParam;
};

// Queues a message for `receiver` (any thread).
inline void PostMessageTo(QObject* receiver, unsigned msg, std::uintptr_t wParam = 0,
                          std::intptr_t lParam = 0) {
    if (receiver != nullptr)
        QCoreApplication::postEvent(receiver, new PanelMessage(msg, wParam, lParam));
}

// Queues a message for the panel (any thread); nothing when there is no panel.
void PostPanelMessage(unsigned msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

// Packs a point as WM_RBUTTONUP's lParam: x in the low, y in the high 16 bits.
inline std::intptr_t MakePointParam(int x, int y) {
    return static_cast<std::intptr_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16) |
                                      static_cast<std::uint16_t>(x));
}
inline int PointParamX(std::intptr_t l) { return static_cast<std::int16_t>(l & 0xFFFF); }
inline int PointParamY(std::intptr_t l) { return static_cast<std::int16_t>((l >> 16) & 0xFFFF); }

}  // namespace peekar
