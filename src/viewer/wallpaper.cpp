/*
 * Setting the wallpaper takes two steps: the desktop names in XDG_CURRENT_DESKTOP are turned into
 * a list of settings commands, and each command is then carried out. Building the list touches
 * nothing outside, so it can be checked without a desktop; on Xfce it needs the property names,
 * which are queried first. Every command goes through Run, which prefers a replacement runner,
 * then GIO for gsettings, then a real process. The runner is shared by the whole process and
 * nothing locks it.
 */
#include "viewer/wallpaper.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>

// GIO names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "model/file_uri.h"
#include "model/native_path.h"

namespace peekar {

namespace {

// "gsettings set SCHEMA KEY VALUE" done through GIO's settings API rather
// than by running the program: the schema and key must be installed, and
// the value is a string (every key the wallpaper commands set holds one).
// The change is written out before this returns.
bool ApplySettingsCommand(const QStringList& arguments) {
    if (arguments.size() != 4 || arguments[0] != QLatin1String("set")) return false;
    const QByteArray schemaId = arguments[1].toUtf8();
    const QByteArray key = arguments[2].toUtf8();
    const QByteArray value = arguments[3].toUtf8();
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return false;
    // g_settings_new ends the whole program when the schema is not installed, and setting an
    // unknown key is as fatal, so both are looked up first. TRUE also searches the parent schema
    // sources.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId.constData(), TRUE);
    if (!schema) return false;
    const bool hasKey = g_settings_schema_has_key(schema, key.constData());
    g_settings_schema_unref(schema);
    if (!hasKey) return false;
    GSettings* settings = g_settings_new(schemaId.constData());
    const bool set = g_settings_set_string(settings, key.constData(), value.constData());
    g_settings_sync();
    g_object_unref(settings);
    return set;
}

bool RunProcess(const DesktopCommand& command, QByteArray* output) {
    const QString program = QStandardPaths::findExecutable(command.program);
    if (program.isEmpty()) return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments(command.arguments);
    // A program that reads its input gets end of file at once instead of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(5000)) return false;
    // The caller is blocked meanwhile: up to 5 seconds for the start and 10 for the run. A killed
    // program gets one more second to end before the QProcess is destroyed.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    if (output) *output = process.readAllStandardOutput();
    // A crash is tested apart, because the exit code means something only after a normal exit.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

DesktopCommandRunner& Runner() {
    static DesktopCommandRunner runner;
    return runner;
}

bool Run(const DesktopCommand& command, QByteArray* output) {
    // The replacement comes first, so it sees gsettings commands too.
    if (Runner()) return Runner()(command, output);
    if (command.program == QLatin1String("gsettings")) return ApplySettingsCommand(command.arguments);
    return RunProcess(command, output);
}

DesktopCommand Gsettings(const QString& schema, const QString& key, const QString& value) {
    return {QStringLiteral("gsettings"), {QStringLiteral("set"), schema, key, value}};
}

}  // namespace

std::vector<DesktopCommand> WallpaperCommands(const QString& desktop, const std::string& path,
                                              const QStringList& xfceProperties) {
    const QString file = FromNativePath(path);
    const QString uri = path.empty() ? QString() : QString::fromLatin1(FileUriFromPath(path));
    std::vector<DesktopCommand> commands;
    // The first known name wins: "ubuntu:GNOME" passes over UBUNTU and gives the three GNOME
    // commands.
    for (const QString& name : desktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString d = name.trimmed().toUpper();
        if (d == QLatin1String("GNOME") || d == QLatin1String("UNITY") ||
            d == QLatin1String("BUDGIE") || d == QLatin1String("PANTHEON")) {
            const QString schema = QStringLiteral("org.gnome.desktop.background");
            commands.push_back(Gsettings(schema, QStringLiteral("picture-uri"), uri));
            // GNOME reads this key instead of picture-uri when the dark style is on.
            commands.push_back(Gsettings(schema, QStringLiteral("picture-uri-dark"), uri));
            commands.push_back(Gsettings(schema, QStringLiteral("picture-options"),
                                         path.empty() ? QStringLiteral("none")
                                                      : QStringLiteral("zoom")));
            return commands;
        }
        if (d == QLatin1String("X-CINNAMON") || d == QLatin1String("CINNAMON")) {
            const QString schema = QStringLiteral("org.cinnamon.desktop.background");
            commands.push_back(Gsettings(schema, QStringLiteral("picture-uri"), uri));
            commands.push_back(Gsettings(schema, QStringLiteral("picture-options"),
                                         path.empty() ? QStringLiteral("none")
                                                      : QStringLiteral("zoom")));
            return commands;
        }
        if (d == QLatin1String("MATE")) {
            commands.push_back(Gsettings(QStringLiteral("org.mate.background"),
                                         QStringLiteral("picture-filename"), file));
            return commands;
        }
        if (d == QLatin1String("XFCE")) {
            // One command for each property, so that every monitor and workspace listed changes.
            // With none listed the result is empty and SetDesktopWallpaper returns false.
            for (const QString& property : xfceProperties) {
                commands.push_back({QStringLiteral("xfconf-query"),
                                    {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"),
                                     QStringLiteral("-p"), property, QStringLiteral("-s"), file}});
            }
            return commands;
        }
    }
    return commands;
}

void SetDesktopCommandRunner(DesktopCommandRunner runner) { Runner() = std::move(runner); }

bool SetDesktopWallpaper(const std::string& path) {
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    QStringList xfceProperties;
    // Only Xfce needs this query. If it fails, the list stays empty and no Xfce command is made.
    if (desktop.toUpper().contains(QLatin1String("XFCE"))) {
        QByteArray listing;
        if (Run({QStringLiteral("xfconf-query"),
                 {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-l")}},
                &listing)) {
            for (const QByteArray& line : listing.split('\n')) {
                const QString property = QString::fromUtf8(line.trimmed());
                // Keeps "/backdrop/screen0/monitor0/workspace0/last-image" and drops, say,
                // "/backdrop/screen0/monitor0/workspace0/image-style".
                if (property.startsWith(QLatin1String("/backdrop/")) &&
                    property.endsWith(QLatin1String("/last-image")))
                    xfceProperties.push_back(property);
            }
        }
    }
    const std::vector<DesktopCommand> commands = WallpaperCommands(desktop, path, xfceProperties);
    if (commands.empty()) return false;
    bool ok = true;
    // Run stands before ok, so a failed command does not keep the later ones from running.
    for (const DesktopCommand& command : commands) ok = Run(command, nullptr) && ok;
    return ok;
}

}  // namespace peekar
