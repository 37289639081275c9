#include "app/help.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>

#include "model/program_paths.h"
#include "app/resources.h"

namespace peekar {

namespace {

const QString kHelpFile = QString::fromLatin1(kHelpFileName);

QPointer<QTextBrowser>& Window() {
    static QPointer<QTextBrowser> window;
    return window;
}

QTextBrowser* MakeWindow() {
    auto* browser = new QTextBrowser;
    browser->setAttribute(Qt::WA_DeleteOnClose);
    browser->setObjectName(QStringLiteral("peekarHelp"));
    // Links to the page's own sections are followed here; anything else
    // (a web address) goes to the desktop's opener.
    browser->setOpenLinks(true);
    browser->setOpenExternalLinks(true);
    QSize size(680, 720);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    browser->resize(size);
    QObject::connect(browser, &QTextBrowser::sourceChanged, browser,
                     [browser] { browser->setWindowTitle(browser->documentTitle()); });
    return browser;
}

}  // namespace

QUrl HelpPageUrl(const QString& pageFolder) {
    const QFileInfo installed(QDir(pageFolder).filePath(kHelpFile));
    if (installed.isFile()) return QUrl::fromLocalFile(installed.absoluteFilePath());
    EnsureResources();
    return QUrl(QStringLiteral("qrc:/res/") + kHelpFile);
}

QTextBrowser* ShowHelp(const QString& pageFolder) {
    const QUrl page = HelpPageUrl(pageFolder);
    QTextBrowser* browser = Window();
    const bool fresh = !browser;
    if (fresh) browser = MakeWindow();
    // A fresh window, or one left on another page, starts at the top.
    if (fresh || browser->source().adjusted(QUrl::RemoveFragment) != page) {
        browser->setSource(page);
    }
    if (browser->document()->isEmpty()) {
        delete browser;
        // Not modal: a help request never blocks the window it came from.
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Peekar"),
                                    QStringLiteral("ヘルプを開けませんでした。\n%1").arg(page.toDisplayString()));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return nullptr;
    }
    Window() = browser;
    browser->show();
    browser->raise();
    browser->activateWindow();
    return browser;
}

QTextBrowser* HelpWindow() { return Window(); }

void CloseHelp() {
    if (QTextBrowser* browser = Window()) browser->close();
}

}  // namespace peekar
