#include "platform/drive_types.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace peekar {

namespace {

bool StartsWithFolder(std::string_view path, std::string_view folder) {
    return path == folder ||
           (path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
            path[folder.size()] == '/');
}

bool OneOf(std::string_view value, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// Undoes the octal escapes (\040 for a space, ...) of a mount table field.
std::string Unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

}  // namespace

int ClassifyMount(std::string_view mountPoint, std::string_view fsType, std::string_view device) {
    if (mountPoint.empty() || mountPoint.front() != '/') return kDriveUnknown;
    static constexpr std::string_view kSystemFolders[] = {"/proc", "/sys", "/dev", "/snap",
                                                          "/var/lib/docker", "/var/snap"};
    for (std::string_view f : kSystemFolders) {
        if (StartsWithFolder(mountPoint, f)) return kDriveUnknown;
    }
    const bool userMedia = StartsWithFolder(mountPoint, "/media") || StartsWithFolder(mountPoint, "/run/media");
    if (StartsWithFolder(mountPoint, "/run") && !StartsWithFolder(mountPoint, "/run/media")) return kDriveUnknown;

    if (OneOf(fsType, {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs",
                       "pstore", "bpf", "debugfs", "tracefs", "mqueue", "hugetlbfs", "configfs",
                       "fusectl", "binfmt_misc", "autofs", "rpc_pipefs", "nsfs", "efivarfs",
                       "selinuxfs", "squashfs", "fuse.gvfsd-fuse", "fuse.portal", "nfsd",
                       "fuse.lxcfs", "ramfs_internal"}))
        return kDriveUnknown;
    if (OneOf(fsType, {"iso9660", "udf"})) return kDriveCdRom;
    if (OneOf(fsType, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p", "ceph",
                       "glusterfs", "fuse.glusterfs", "davfs", "fuse.davfs2", "afs", "ncpfs",
                       "fuse.rclone", "virtiofs"}))
        return kDriveRemote;
    if (OneOf(fsType, {"tmpfs", "ramfs"})) return kDriveRamDisk;
    if (userMedia) return kDriveRemovable;
    (void)device;
    return kDriveFixed;
}

std::vector<DriveEntry> ParseMountTable(std::string_view text) {
    std::map<std::string, int> byPath;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line(text.substr(start, end - start));
        start = end + 1;
        std::istringstream fields(line);
        std::string device, mountPoint, fsType;
        if (!(fields >> device >> mountPoint >> fsType)) continue;
        const std::string path = Unescape(mountPoint);
        const int type = ClassifyMount(path, fsType, device);
        if (type == kDriveUnknown)
            byPath.erase(path);
        else
            byPath[path] = type;
    }
    std::vector<DriveEntry> drives;
    for (auto& [path, type] : byPath) drives.push_back({path, type});
    return drives;
}

std::vector<DriveEntry> ListDrives() {
    std::ifstream in("/proc/self/mounts");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<DriveEntry> drives = ParseMountTable(text);
    // Bind mounts of single files (as containers make for /etc/hosts) are no drives.
    std::erase_if(drives, [](const DriveEntry& d) {
        struct stat st {};
        return stat(d.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
    });
    return drives;
}

int DriveTypeOf(const std::string& root) {
    for (const DriveEntry& d : ListDrives()) {
        if (d.root == root) return d.type;
    }
    return kDriveNoRootDir;
}

}  // namespace peekar
