// Telling the user that a file the viewer was to write was not written: the
// BMP conversion, the wallpaper file and the icon files. A failed write
// leaves no partial file and keeps any old one, so the message only has to
// say which file and why.
#pragma once

#include <QString>

#include <string>

class QWidget;

namespace peekar {

// The reason for a failed write, in Japanese, from the errno it ended with.
QString WriteFailureReason(int error);

// A message box owned by `owner` naming `path` and the reason.
void ReportWriteFailure(QWidget* owner, const std::string& path, int error);

}  // namespace peekar
