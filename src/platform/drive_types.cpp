/*
 * Turns the mount table into a sorted list of drives with their types. ListDrives and
 * ParseMountTable differ only in where the table comes from: both hand a stream to ReadMountTable,
 * which asks ClassifyMount about each line. ListDrives also drops mount points that are not
 * folders, and DriveTypeOf searches its result.
 */
#include "platform/drive_types.h"

#include <mntent.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

namespace peekar {

namespace {

// Matches whole path components: "/dev" covers "/dev/shm" but not "/devices". `folder` must not
// end in a slash.
bool StartsWithFolder(std::string_view path, std::string_view folder) {
    return path == folder ||
           (path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
            path[folder.size()] == '/');
}

bool OneOf(std::string_view value, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// The drives of a mount table read with getmntent, which undoes the
// table's escapes (\040 for a space, ...), sorted by path; a mount point
// mounted over keeps the type of its last mount.
std::vector<DriveEntry> ReadMountTable(FILE* table) {
    std::map<std::string, int> byPath;
    mntent entry {};
    char buffer[4096 * 4];
    while (getmntent_r(table, &entry, buffer, sizeof buffer)) {
        const std::string_view fsType = entry.mnt_type ? entry.mnt_type : "";
        if (!entry.mnt_dir || fsType.empty()) continue;
        // Copied because the entry's strings point into `buffer`, which the next call overwrites.
        const std::string path = entry.mnt_dir;
        const int type = ClassifyMount(path, fsType, entry.mnt_fsname ? entry.mnt_fsname : "");
        // Erasing matters when a later mount hides a drive: if the mount on top is no drive, the
        // path must leave the list instead of keeping the older type.
        if (type == kDriveUnknown)
            byPath.erase(path);
        else
            byPath[path] = type;
    }
    std::vector<DriveEntry> drives;
    for (auto& [path, type] : byPath) drives.push_back({path, type});
    return drives;
}

}  // namespace

int ClassifyMount(std::string_view mountPoint, std::string_view fsType, std::string_view device) {
    if (mountPoint.empty() || mountPoint.front() != '/') return kDriveUnknown;
    static constexpr std::string_view kSystemFolders[] = {"/proc", "/sys", "/dev", "/snap",
                                                          "/var/lib/docker", "/var/snap"};
    // The place is judged before the file system type, so a tmpfs on /dev/shm is no drive while
    // one on /tmp is a RAM disk.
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
    // Comes after the type tests, so under /media a disc image stays a CD-ROM and an NFS share
    // stays remote; an ext4 mount on /media/usb is removable, and on /home it is fixed.
    if (userMedia) return kDriveRemovable;
    (void)device;
    return kDriveFixed;
}

std::vector<DriveEntry> ParseMountTable(std::string_view text) {
    if (text.empty()) return {};
    // fmemopen wants a writable buffer, and the copy has to live until the stream is closed.
    std::string copy(text);
    FILE* table = ::fmemopen(copy.data(), copy.size(), "r");
    if (!table) return {};
    std::vector<DriveEntry> drives = ReadMountTable(table);
    ::fclose(table);
    return drives;
}

std::vector<DriveEntry> ListDrives() {
    FILE* table = ::setmntent("/proc/self/mounts", "r");
    if (!table) return {};
    std::vector<DriveEntry> drives = ReadMountTable(table);
    ::endmntent(table);
    // Bind mounts of single files (as containers make for /etc/hosts) are no drives.
    std::erase_if(drives, [](const DriveEntry& d) {
        struct stat st {};
        // A mount point that stat cannot reach is dropped as well.
        return stat(d.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
    });
    return drives;
}

int DriveTypeOf(const std::string& root) {
    // Reads the mount table anew on each call and compares the text exactly: "/media/usb/" does
    // not find "/media/usb".
    for (const DriveEntry& d : ListDrives()) {
        if (d.root == root) return d.type;
    }
    return kDriveNoRootDir;
}

}  // namespace peekar
