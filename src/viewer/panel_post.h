// How the viewer talks back to the panel: posted messages with the panel's
// numbers. The panel hands the viewer a poster that queues the message on
// its own event loop.
#pragma once

#include <cstdint>
#include <functional>

namespace peekar {

// Message numbers the viewer posts to the panel.
namespace ViewerToPanel {
inline constexpr unsigned WmCommand = 0x0111;      // wParam: command id (1009, 1010)
inline constexpr unsigned WmSysCommand = 0x0112;   // wParam: 16, the about box
inline constexpr unsigned WmPageDrawn = 1126;      // a grid page of kind 0 or 3 was rebuilt
inline constexpr unsigned WmMoveSelection = 1130;  // wParam: signed step in the low 16 bits
inline constexpr unsigned WmPlaySelected = 1131;   // play the selected media entry
}  // namespace ViewerToPanel

using PanelPoster = std::function<void(unsigned msg, std::intptr_t wParam, std::intptr_t lParam)>;

}  // namespace peekar
