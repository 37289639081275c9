// Handing file names to other programs: text on the clipboard and dragging
// files out as a copy.
#pragma once

#include <string>
#include <vector>

class QMimeData;
class QWidget;

namespace peekar {

// Puts the text on the clipboard as text/plain (UTF-8), replacing what was
// there; false when there is no clipboard. An empty text is put there too.
bool CopyTextToClipboard(const std::string& text);

// The data a drag of these files carries: text/uri-list made from their
// drop-file block. Null when no block could be made.
QMimeData* MakeDragMimeData(const std::vector<std::string>& paths);

// Drags the files out of `source`, copying only, with the drag cursor;
// returns when the drop is done or cancelled. The outcome is not looked at.
void DragFilesOut(QWidget* source, const std::vector<std::string>& paths);

}  // namespace peekar
