#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "model/app_settings_store.h"
#include "model/build_info.h"
#include "app/command_line.h"
#include "app/display_check.h"
#include "app/japanese_ui.h"
#include "model/mci_extensions.h"
#include "model/path_helpers.h"
#include "model/program_paths.h"
#include "app/viewer_app.h"

namespace {

std::string WorkingFolder() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

void PrintLine(const char* name, const std::string& value) {
    std::printf("%s: %s\n", name, value.empty() ? "(built in)" : value.c_str());
}

// --paths: where this program finds its files, as the start-up finds them.
int PrintPaths(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    peekar::AppSettings settings;
    peekar::SetProgramPaths(settings);
    const std::string help = peekar::PathJoin(
        peekar::DataFolderFor(settings.programFolder, peekar::kHelpFileName), peekar::kHelpFileName);
    PrintLine("program", settings.programFolder);
    PrintLine("help page", QFile::exists(QFile::decodeName(help.c_str())) ? help : std::string());
    PrintLine("media table", peekar::MediaTableFile(peekar::SettingsFolder(),
                                                    peekar::DataFolderFor(settings.programFolder, peekar::kMediaTableFileName)));
    PrintLine("settings", QFile::encodeName(peekar::SettingsFilePath()).toStdString());
    PrintLine("wallpaper", settings.wallpaperPath);
    PrintLine("desktop file", std::string(peekar::kAppId) + ".desktop");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using Action = peekar::CommandLine::Action;
    // A FILE's kind may be a media kind, which the media table decides.
    peekar::MciExtensionTable mediaTable;
    peekar::LoadMciExtensions(mediaTable, peekar::ReadMediaTableSection(
                                              peekar::SettingsFolder(),
                                              peekar::DataFolderFor(peekar::ProgramFolder(), peekar::kMediaTableFileName)));
    const peekar::CommandLine command = peekar::ParseCommandLine(argc, argv, WorkingFolder(), mediaTable);
    switch (command.action) {
        case Action::Help:
            std::fputs(peekar::HelpText().data(), stdout);
            return 0;
        case Action::Version:
            std::printf("peekar %s\n", peekar::kVersion);
            return 0;
        case Action::Error:
            // One line: the fault, and where to read how to call it.
            std::fprintf(stderr, "peekar: %s%s\n", command.error.c_str(),
                         command.showUsage ? ". Try 'peekar --help'." : "");
            return 2;
        case Action::Paths:
            return PrintPaths(1, argv);
        case Action::Run:
            break;
    }

    // Past a file-size limit a write fails with EFBIG and the user is told,
    // instead of the program being killed.
    std::signal(SIGXFSZ, SIG_IGN);
    // Where no locale is chosen, Qt formats sizes and dates in Japanese too.
    // First of all: Qt reads the system locale once, at its first use.
    peekar::ChooseJapaneseLocaleWhenNoneChosen();
    const peekar::PlatformChoice display = peekar::ChoosePlatform(peekar::WaylandPlatformInstalled());
    if (!display.problem.empty()) {
        std::fprintf(stderr, "peekar: %s; start it under a virtual display with: xvfb-run -a %s\n",
                     display.problem.c_str(), argc > 0 ? argv[0] : "peekar");
        return 1;
    }
    if (!display.note.empty()) std::fprintf(stderr, "peekar: %s\n", display.note.c_str());
    // The command line has been read; the toolkit gets the program name and
    // the platform chosen (given as an argument, so that programs started
    // from here make their own choice).
    std::string platform = display.platform;
    char programName[] = "peekar";
    char platformOption[] = "-platform";
    std::vector<char*> toolkitArgs{argc > 0 ? argv[0] : programName};
    if (!platform.empty()) {
        toolkitArgs.push_back(platformOption);
        toolkitArgs.push_back(platform.data());
    }
    toolkitArgs.push_back(nullptr);
    int toolkitArgc = static_cast<int>(toolkitArgs.size()) - 1;
    peekar::CViewerApp app(toolkitArgc, toolkitArgs.data());
    return app.Run(command.start);
}
