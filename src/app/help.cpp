#include "app/help.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>

#include "model/program_paths.h"
#include "app/resources.h"

namespace peekar {

namespace {

const QString kHelpFile = QString::fromLatin1(kHelpFileName);

UrlOpener& Opener() {
    static UrlOpener opener;
    return opener;
}

QString CachedCopyOfBuiltInPage() {
    EnsureResources();
    QFile builtIn(QStringLiteral(":/res/") + kHelpFile);
    if (!builtIn.open(QIODevice::ReadOnly)) return {};
    const QByteArray page = builtIn.readAll();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/TOBELU Soft/peekar");
    const QString path = folder + u'/' + kHelpFile;
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == page) return path;
    QSaveFile out(path);
    if (!QDir().mkpath(folder) || !out.open(QIODevice::WriteOnly) || out.write(page) != page.size() || !out.commit())
        return {};
    return path;
}

}  // namespace

void SetUrlOpener(UrlOpener opener) { Opener() = std::move(opener); }

QString HelpPagePath(const QString& programFolder) {
    const QFileInfo installed(QDir(programFolder).filePath(kHelpFile));
    if (installed.isFile()) return installed.absoluteFilePath();
    return CachedCopyOfBuiltInPage();
}

bool ShowHelp(const QString& programFolder) {
    const QString page = HelpPagePath(programFolder);
    const QUrl url = QUrl::fromLocalFile(page);
    const bool opened = !page.isEmpty() && (Opener() ? Opener()(url) : QDesktopServices::openUrl(url));
    if (!opened) {
        // Not modal: a help request never blocks the window it came from.
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Peekar"),
                                    QStringLiteral("ヘルプを開けませんでした。\n%1").arg(page.isEmpty() ? kHelpFile : page));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    return opened;
}

}  // namespace peekar
