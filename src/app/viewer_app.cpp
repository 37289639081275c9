/*
 * Sets up the application object and runs the whole session inside Run: paths and settings are
 * loaded, the panel runs modally, and the settings are written back once it closes. The free
 * functions find the media table, looking in the configuration folder, then the program's data
 * folder, then the built-in resources. Help is reached through the key filter's callback or a
 * command event sent to the application, and both end in the same member function.
 */
#include "app/viewer_app.h"
#include "app/stall_probe.h"

#include <QAbstractButton>
#include <QFile>
#include <QListWidget>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

#include "model/app_settings_store.h"
#include "model/build_info.h"
#include "viewer/command_event.h"
#include "model/file_kind.h"
#include "app/help.h"
#include "app/japanese_ui.h"
#include "app/key_filter.h"
#include "model/native_path.h"
#include "model/path_helpers.h"
#include "model/program_paths.h"
#include "app/resources.h"
#include "panel/panel_dlg.h"
#include "panel/panel_messages.h"

namespace peekar {

namespace {

// A folder or device of that name does not count, so the search moves on to the next place.
bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string SettingsFolder() {
    return QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                             QStringLiteral("/TOBELU Soft"))
        .toStdString();
}

// Empty when neither folder has the file, which ReadMediaTableSection takes as the sign to use the
// built-in copy.
std::string MediaTableFile(const std::string& configFolder, const std::string& programFolder) {
    for (const std::string& folder : {configFolder, programFolder}) {
        const std::string file = PathJoin(folder, kMediaTableFileName);
        if (IsFile(file)) return file;
    }
    return {};
}

std::string ReadMediaTableSection(const std::string& configFolder, const std::string& programFolder) {
    const std::string file = MediaTableFile(configFolder, programFolder);
    // The first file found is final: its section is returned as read, with nothing merged in from
    // the built-in table.
    if (!file.empty()) return ReadMciSection(file);
    // Needed here as well as in the constructor, since main reads the table before it makes the
    // application object.
    EnsureResources();
    QFile builtIn(QStringLiteral(":/res/win.ini"));
    if (!builtIn.open(QIODevice::ReadOnly)) return {};
    return ExtractMciSection(builtIn.readAll().toStdString());
}

// Qt keeps the reference to argc and the argv pointer, so both must outlive this object.
CViewerApp::CViewerApp(int& argc, char** argv) : QApplication(argc, argv) {
    setOrganizationName(QStringLiteral("TOBELU Soft"));
    setApplicationVersion(QString::fromLatin1(kVersion));
    // Desktops match the windows to the installed desktop file and icon.
    setDesktopFileName(QString::fromLatin1(kAppId));
    if (!InstallJapaneseUi(*this))
        std::fputs("peekar: Qt's Japanese translations (qtbase_ja) are missing; "
                   "standard buttons stay in English\n",
                   stderr);
    EnsureResources();
    // The program lives inside the panel's modal run, not in exec().
    setQuitOnLastWindowClosed(false);
}

CViewerApp::~CViewerApp() = default;

int CViewerApp::Run(const StartRequest& start) {
    SetProgramPaths(m_settings);
    for (const std::string& notice : LoadSettings(m_settings)) std::fprintf(stderr, "peekar: %s\n", notice.c_str());
    // Set after loading, so that a folder from the command line wins over the saved one.
    if (!start.folder.empty()) m_settings.LastAccessPath = start.folder;

    auto panel = std::make_unique<CPanelDlg>(m_settings);
    if (!start.file.empty()) panel->ShowFileAfterSearch(start.file);
    // Row 0 is a real kind; only a negative value means that none was asked for.
    if (start.kind >= 0) {
        // As the user would: pick the kind, then press the search button,
        // once the panel's modal run has begun.
        QTimer::singleShot(0, panel.get(), [p = panel.get(), kind = start.kind] {
            p->kindList()->setCurrentRow(kind);
            if (auto* button = qobject_cast<QAbstractButton*>(p->control(PanelId::Search))) button->click();
        });
    }

    // The panel owns the probe, so it ends with the panel; the null returned when it is off needs
    // no handling.
    StallProbe::StartIfAsked(panel.get());

    m_keyFilter = new CKeyFilter([this] { ShowHelp(); }, this);
    installEventFilter(m_keyFilter);

    MciExtensionTable table;
    LoadMciExtensions(table, ReadMediaTableSection(SettingsFolder(),
                                                   DataFolderFor(m_settings.programFolder, kMediaTableFileName)));
    // In place before exec, so the search queued above, which waits for the event loop, runs with
    // the table set.
    SetMciTable(std::move(table));

    // Returns only when the panel is closed; what follows is the shutdown.
    panel->exec();
    // The help window is not modal and may still be open at this point.
    CloseHelp();

    const bool saved = SaveSettings(m_settings);
    if (!saved)
        std::fprintf(stderr, "peekar: could not write the settings to %s\n",
                     QFile::encodeName(SettingsFilePath()).constData());
    panel.reset();
    removeEventFilter(m_keyFilter);
    // A failed save turns into exit code 1, so a calling script can notice it.
    return saved ? 0 : 1;
}

void CViewerApp::ShowHelp() {
    // The namespace is spelled out because the member of the same name would hide the free
    // function.
    peekar::ShowHelp(FromNativePath(DataFolderFor(m_settings.programFolder, kHelpFileName)));
}

bool CViewerApp::event(QEvent* e) {
    if (e->type() == CommandEvent::EventType()) {
        if (static_cast<CommandEvent*>(e)->id() == kCommandHelp) {
            ShowHelp();
            e->accept();
            return true;
        }
        // Other commands are reported as not handled and do not go on to QApplication.
        return false;
    }
    return QApplication::event(e);
}

}  // namespace peekar
