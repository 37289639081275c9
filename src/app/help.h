// The program's help: one HTML page opened in the user's browser.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace peekar {

// What opens a URL; QDesktopServices::openUrl unless replaced (tests).
using UrlOpener = std::function<bool(const QUrl&)>;
void SetUrlOpener(UrlOpener opener);

// The help page: the copy installed in programFolder, else the copy built
// into the program, written once to the user's cache folder. Empty when
// neither can be had.
QString HelpPagePath(const QString& programFolder);

// Opens the help page; tells the user when it cannot be opened.
bool ShowHelp(const QString& programFolder);

}  // namespace peekar
