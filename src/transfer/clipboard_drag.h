// Handing file names to other programs: text on the clipboard and dragging
// files out as a copy.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class QMimeData;
class QWidget;

namespace peekar {

// The cursor a drag out of the program shows (cursor 146); the default
// cursor when the picture cannot be read.
inline constexpr const char* kDragCursor = ":/res/cursor146.xpm";

// Puts the text on the clipboard as text/plain, replacing what was there;
// false when there is no clipboard. An empty text is put there too.
bool CopyTextToClipboard(const std::string& text);

// Sets the text's bytes, unchanged, as the data's text/plain (and as its
// text/plain;charset=utf-8 when they are valid UTF-8): a path whose name is
// not UTF-8 reaches the receiver with the bytes that name the file.
void SetPlainText(QMimeData& data, std::string_view text);

// Sets the data's text/uri-list: one file URI per name, in order, each byte
// outside the unreserved characters percent-encoded, each line ended by CRLF.
void SetUriList(QMimeData& data, const std::vector<std::string>& names);

// The data a drag of these files carries: text/uri-list made from their
// drop-file block, and their paths as text/plain (one a line, the bytes
// unchanged). Null when no block could be made.
QMimeData* MakeDragMimeData(const std::vector<std::string>& paths);

// Drags the files out of `source`, copying only, with the drag cursor;
// returns when the drop is done or cancelled. The outcome is not looked at.
void DragFilesOut(QWidget* source, const std::vector<std::string>& paths);

}  // namespace peekar
