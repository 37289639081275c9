#include "app/viewer_app.h"

#include <QFile>
#include <QStandardPaths>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

#include "app/app_settings_store.h"
#include "app/command_event.h"
#include "app/file_kind.h"
#include "app/help.h"
#include "app/japanese_ui.h"
#include "app/key_filter.h"
#include "app/native_path.h"
#include "app/path_helpers.h"
#include "app/program_paths.h"
#include "app/resources.h"
#include "panel/panel_dlg.h"

namespace peekar {

namespace {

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

std::string ReadMediaTableSection(const std::string& configFolder, const std::string& programFolder) {
    if (IsFile(PathJoin(configFolder, "win.ini")) || IsFile(PathJoin(programFolder, "win.ini")))
        return ReadProgramMciSection(configFolder, programFolder);
    EnsureResources();
    QFile builtIn(QStringLiteral(":/res/win.ini"));
    if (!builtIn.open(QIODevice::ReadOnly)) return {};
    return ExtractMciSection(builtIn.readAll().toStdString());
}

CViewerApp::CViewerApp(int& argc, char** argv) : QApplication(argc, argv) {
    setOrganizationName(QStringLiteral("TOBELU Soft"));
    if (!InstallJapaneseUi(*this))
        std::fputs("peekar: Qt's Japanese translations (qtbase_ja) are missing; "
                   "standard buttons stay in English\n",
                   stderr);
    EnsureResources();
    // The program lives inside the panel's modal run, not in exec().
    setQuitOnLastWindowClosed(false);
}

CViewerApp::~CViewerApp() = default;

int CViewerApp::Run() {
    SetProgramPaths(m_settings);
    const std::string notice = LoadSettings(m_settings);
    if (!notice.empty()) std::fprintf(stderr, "peekar: %s\n", notice.c_str());

    auto panel = std::make_unique<CPanelDlg>(m_settings);

    m_keyFilter = new CKeyFilter([this] { ShowHelp(); }, this);
    installEventFilter(m_keyFilter);

    MciExtensionTable table;
    LoadMciExtensions(table, ReadMediaTableSection(SettingsFolder(), m_settings.programFolder));
    SetMciTable(std::move(table));

    panel->exec();

    const bool saved = SaveSettings(m_settings);
    if (!saved)
        std::fprintf(stderr, "peekar: could not write the settings to %s\n",
                     QFile::encodeName(SettingsFilePath()).constData());
    panel.reset();
    removeEventFilter(m_keyFilter);
    return saved ? 0 : 1;
}

void CViewerApp::ShowHelp() { peekar::ShowHelp(FromNativePath(m_settings.programFolder)); }

bool CViewerApp::event(QEvent* e) {
    if (e->type() == CommandEvent::EventType()) {
        if (static_cast<CommandEvent*>(e)->id() == kCommandHelp) {
            ShowHelp();
            e->accept();
            return true;
        }
        return false;
    }
    return QApplication::event(e);
}

}  // namespace peekar
