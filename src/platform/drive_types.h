// The stand-in for GetDriveTypeA over the drive letters: the machine's mount
// points, each with a drive type, read from /proc/self/mounts. Kernel pseudo
// file systems and the system's runtime mounts are no drives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace peekar {

inline constexpr int kDriveUnknown = 0;
inline constexpr int kDriveNoRootDir = 1;
inline constexpr int kDriveRemovable = 2;
inline constexpr int kDriveFixed = 3;
inline constexpr int kDriveRemote = 4;
inline constexpr int kDriveCdRom = 5;
inline constexpr int kDriveRamDisk = 6;

struct DriveEntry {
    std::string root;  // the mount point, e.g. "/" or "/media/usb"
    int type = kDriveUnknown;
    bool operator==(const DriveEntry&) const = default;
};

// The drive type of one mount line's fields; kDriveUnknown for mounts that
// are no drives (pseudo file systems, /proc, /sys, /dev, /run except
// /run/media, snap images).
int ClassifyMount(std::string_view mountPoint, std::string_view fsType, std::string_view device);

// The drives of a mount table's text (the format of /proc/self/mounts, with
// its octal escapes), sorted by path; a mount point mounted over keeps the
// type of its last mount.
std::vector<DriveEntry> ParseMountTable(std::string_view text);

// The drives of this machine whose mount points are folders.
std::vector<DriveEntry> ListDrives();

// The type of the drive whose mount point is exactly `root`;
// kDriveNoRootDir when no drive is mounted there.
int DriveTypeOf(const std::string& root);

}  // namespace peekar
