// The program's help: one HTML page shown in a window of the program's own,
// so F1 works wherever the program runs, with no browser or opener installed.
#pragma once

#include <QString>
#include <QUrl>

class QTextBrowser;

namespace peekar {

// The help page: the copy installed in pageFolder, else the copy built into
// the program.
QUrl HelpPageUrl(const QString& pageFolder);

// Shows the help page in the help window, made on first use and raised on
// the next; the page's links to its own sections scroll there, other links
// go to the desktop's opener. Returns the window, or nullptr when the page
// cannot be read (the user is told).
QTextBrowser* ShowHelp(const QString& pageFolder);

// The help window while it is open, else nullptr.
QTextBrowser* HelpWindow();

// Closes the help window, when it is open (the program is ending).
void CloseHelp();

}  // namespace peekar
