// The desktop wallpaper: after the wallpaper file is written, the desktop is
// pointed at it (or at nothing) through the desktop's own settings, where
// the running desktop has them. A change is written as the command line of
// the desktop's settings tool: "gsettings set ..." is carried out through
// GIO's settings API, any other tool is run directly with an argument list;
// no shell ever sees the path.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace peekar {

struct DesktopCommand {
    QString program;
    QStringList arguments;
    bool operator==(const DesktopCommand&) const = default;
};

// The commands that set the wallpaper of `desktop` (the value of
// XDG_CURRENT_DESKTOP, a colon-separated list) to the file `path`, or remove
// it when `path` is empty. `xfceProperties` are the background image
// properties the Xfce desktop lists (xfconf-query -c xfce4-desktop -l).
// Empty when the desktop offers no known way.
std::vector<DesktopCommand> WallpaperCommands(const QString& desktop, const std::string& path,
                                              const QStringList& xfceProperties);

// Runs a program with arguments and returns its standard output; false when
// it could not be started or failed.
using DesktopCommandRunner = std::function<bool(const DesktopCommand&, QByteArray* output)>;

// Replaces the runner (tests); an empty function restores the real one.
void SetDesktopCommandRunner(DesktopCommandRunner runner);

// Points the running desktop at `path` (empty: no wallpaper). True when a
// way was found and every command of it succeeded; false leaves only the file.
bool SetDesktopWallpaper(const std::string& path);

}  // namespace peekar
