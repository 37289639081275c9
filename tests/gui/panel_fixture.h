// Shared by the panel's widget tests: a temporary home (so nothing touches
// the real one), small file trees, and answers for the panel's message
// boxes, modal dialogs and menus.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QPointer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "model/file_kind.h"
#include "panel/message_box.h"
#include "panel/file_list_box.h"
#include "panel/folder_list_box.h"
#include "panel/panel_dlg.h"
#include "panel/panel_messages.h"

namespace panel_test {

namespace fs = std::filesystem;

// Points HOME and the XDG folders into a fresh temporary folder.
class TempHome {
public:
    TempHome() {
        const std::string root = m_dir.path().toStdString();
        for (const char* sub : {"/home", "/home/.config", "/home/.local/share", "/home/.cache", "/runtime"})
            fs::create_directories(root + sub);
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root + "/home/.cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
        fs::permissions(root + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
    }
    std::string path() const { return m_dir.path().toStdString(); }
    std::string trashFiles() const { return path() + "/home/.local/share/Trash/files"; }

private:
    QTemporaryDir m_dir;
};

// A folder under the temporary home with the given files (empty files;
// folders are made as needed).
inline std::string MakeTree(const std::string& root, const std::vector<std::string>& files) {
    fs::create_directories(root);
    for (const std::string& f : files) {
        const fs::path p = fs::path(root) / f;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    return root;
}

// Records every message box and answers it with `answer`.
struct MessageBoxes {
    struct Box {
        QString text;
        QString caption;
        QMessageBox::StandardButtons buttons;
    };
    std::vector<Box> shown;
    QMessageBox::StandardButton answer = QMessageBox::Yes;

    MessageBoxes() {
        peekar::SetMessageBoxFunction([this](QWidget*, const QString& text, const QString& caption,
                                             QMessageBox::StandardButtons buttons, QMessageBox::Icon) {
            shown.push_back({text, caption, buttons});
            if (buttons & answer) return answer;
            return buttons & QMessageBox::Ok ? QMessageBox::Ok : QMessageBox::No;
        });
    }
    ~MessageBoxes() { peekar::SetMessageBoxFunction({}); }
};

// Makes a settings record for a quick start: no stored positions, the last
// folder a temporary one.
inline peekar::AppSettings Settings(const std::string& lastFolder) {
    peekar::AppSettings s;
    s.LastAccessPath = lastFolder;
    return s;
}

// How many times the panel handled `msg`, from a spy on messageHandled.
inline int CountMessages(const QSignalSpy& spy, unsigned msg) {
    int n = 0;
    for (const QList<QVariant>& m : spy) n += m[0].toUInt() == msg ? 1 : 0;
    return n;
}

// Starts a search of `folder` for kind row `kind` the way the user does.
inline void StartSearch(CPanelDlg& panel, const std::string& folder, int kind) {
    panel.folderList()->ShowFolder(folder, false);
    panel.kindList()->setCurrentRow(kind);
    qobject_cast<QPushButton*>(panel.control(peekar::PanelId::Search))->click();
}

// The result list's entries, in list order.
inline std::vector<std::string> Entries(const CPanelDlg& panel) {
    std::vector<std::string> out;
    for (int i = 0; i < panel.resultList()->GetCount(); ++i) out.push_back(panel.resultList()->GetText(i));
    return out;
}

inline QPushButton* Button(const CPanelDlg& panel, int id) { return qobject_cast<QPushButton*>(panel.control(id)); }

// Runs `steps` one after the other while the panel runs modally, each from
// whatever loop runs at that moment (the panel's own, or a menu or dialog
// opened in it), then ends the panel. finished() tells whether every step
// ran, and so whether the panel's loop lasted until the end.
class ModalScript {
public:
    ModalScript(CPanelDlg& panel, std::vector<std::function<void()>> steps)
        : m_panel(&panel), m_steps(std::move(steps)) {}
    // Starts the steps and runs the panel's modal loop until they end it.
    void Run() {
        QTimer::singleShot(0, m_panel, [this] { Next(); });
        m_panel->exec();
    }
    bool finished() const { return m_finished; }

private:
    void Next() {
        if (m_next < m_steps.size() && !QTest::currentTestFailed()) {
            m_steps[m_next++]();
            QTimer::singleShot(0, m_panel, [this] { Next(); });
            return;
        }
        m_finished = m_next == m_steps.size() && !QTest::currentTestFailed();
        // A step that failed may leave a menu or a dialog open over the
        // panel: close them, so that their loops and the panel's end.
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        for (QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_panel;
             modal = QApplication::activeModalWidget()) {
            auto* dialog = qobject_cast<QDialog*>(modal);
            if (!dialog) break;
            dialog->reject();
        }
        m_panel->done(0);
    }
    QPointer<CPanelDlg> m_panel;
    std::vector<std::function<void()>> m_steps;
    std::size_t m_next = 0;
    bool m_finished = false;
};

// Runs the panel's posted messages until `done` holds (bounded by QTRY's wait).
#define PANEL_WAIT(cond) QTRY_VERIFY_WITH_TIMEOUT(cond, 20000)

}  // namespace panel_test
