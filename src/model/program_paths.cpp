/*
 * Works out where the program runs from, where its data files lie and where the wallpaper may be
 * written. Whether the tree is an installed one is judged by which folder holds the data files, so
 * the answers follow the disk at the moment of the call and nothing is cached. SetProgramPaths
 * ties the steps together and stores the results in the settings.
 */
#include "model/program_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "model/build_info.h"
#include "model/path_helpers.h"

namespace peekar {

namespace {

constexpr std::string_view kDataFiles[] = {kMediaTableFileName, kHelpFileName};

bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HoldsDataFile(const std::string& folder) {
    for (std::string_view name : kDataFiles)
        if (IsFile(PathJoin(folder, name))) return true;
    return false;
}

// programFolder + kDataFolderFromProgram, with "." and ".." worked out.
std::string InstalledDataFolder(const std::string& programFolder) {
    // The ".." is resolved in the text alone, without following links: "/usr/bin" with
    // "../share/peekar" becomes "/usr/share/peekar".
    std::string folder = (std::filesystem::path(programFolder) / kDataFolderFromProgram).lexically_normal().native();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

std::string ProgramFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n <= 0) return ".";
        // readlink cuts a long target silently and adds no closing zero. A result that fills the
        // buffer may be cut, so only a shorter one is taken; otherwise the buffer doubles and the
        // link is read again.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            const std::string folder = PathFolder(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
            return folder.empty() ? "/" : folder;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string DataFolderFor(const std::string& programFolder, std::string_view name) {
    if (IsFile(PathJoin(programFolder, name))) return programFolder;
    const std::string installed = InstalledDataFolder(programFolder);
    if (IsFile(PathJoin(installed, name))) return installed;
    // Found in neither place: the caller still gets a folder, so the result does not prove that
    // the file exists.
    return programFolder;
}

bool IsInstalledTree(const std::string& programFolder) {
    // One data file is enough to decide for a folder. With none in either place the tree does not
    // count as installed.
    return !HoldsDataFile(programFolder) && HoldsDataFile(InstalledDataFolder(programFolder));
}

std::string UserDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    // A relative XDG_DATA_HOME is ignored, as the base directory specification asks.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = PathJoin(PathJoin(home && home[0] ? home : "/", ".local"), "share");
    }
    return PathJoin(PathJoin(base, "TOBELU Soft"), "peekar");
}

std::string WallpaperPathFor(const std::string& programFolder, const std::string& fallbackFolder) {
    if (!programFolder.empty() && ::access(programFolder.c_str(), W_OK) == 0)
        return PathJoin(programFolder, "WALLP.BMP");
    std::error_code ignored;
    // A failure here is not reported; the path is returned all the same.
    std::filesystem::create_directories(fallbackFolder, ignored);
    return PathJoin(fallbackFolder, "WALLP.BMP");
}

void SetProgramPaths(AppSettings& settings) {
    settings.programFolder = ProgramFolder();
    // The empty folder name makes WallpaperPathFor skip its write test, so an installed program
    // uses the per-user folder even when bin/ is writable.
    settings.wallpaperPath =
        WallpaperPathFor(IsInstalledTree(settings.programFolder) ? std::string() : settings.programFolder,
                         UserDataFolder());
}

}  // namespace peekar
