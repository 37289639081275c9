// CViewerApp: the application. Loads the settings and the media table, runs
// the panel as the program's main window and saves the settings at the end.
#pragma once

#include <QApplication>
#include <string>

#include "model/app_settings.h"
#include "app/command_line.h"

namespace peekar {

class CKeyFilter;

// The section bytes of the media table: the user's win.ini in configFolder,
// else the win.ini installed in programFolder, else the copy built into
// the program.
std::string ReadMediaTableSection(const std::string& configFolder, const std::string& programFolder);

// The file ReadMediaTableSection reads; empty when it takes the built-in copy.
std::string MediaTableFile(const std::string& configFolder, const std::string& programFolder);

// The folder holding the user's settings file and media table.
std::string SettingsFolder();

class CViewerApp : public QApplication {
    Q_OBJECT
public:
    CViewerApp(int& argc, char** argv);
    ~CViewerApp() override;

    // Start-up, the panel's modal run and shut-down; the process exit code.
    // A start folder takes the place of the last folder used; a start kind
    // is then picked and the search started as soon as the panel runs.
    int Run(const StartRequest& start = {});

    AppSettings& settings() { return m_settings; }
    void ShowHelp();

protected:
    // Takes the help command (sent to the application object).
    bool event(QEvent* e) override;

private:
    AppSettings m_settings;
    CKeyFilter* m_keyFilter = nullptr;
};

}  // namespace peekar
