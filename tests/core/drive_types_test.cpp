// Drives from a mount table: which mounts are drives, their types, the
// escapes in mount points, and the order.
#include "platform/drive_types.h"

#include <gtest/gtest.h>

using namespace peekar;

TEST(ClassifyMount, TypesOfTheUsualMounts) {
    struct Case {
        const char* point;
        const char* type;
        int expected;
    };
    // The pairs show which rule wins. An iso9660 or udf disc below /media is a CD-ROM, not merely
    // removable; /run/media is removable although /run itself is hidden; and tmpfs is a RAM disk
    // at /tmp but not below /dev, /run or /sys.
    const Case cases[] = {
        {"/", "ext4", kDriveFixed},
        {"/", "overlay", kDriveFixed},
        {"/home", "btrfs", kDriveFixed},
        {"/boot/efi", "vfat", kDriveFixed},
        {"/media/ann/STICK", "vfat", kDriveRemovable},
        {"/run/media/ann/DISK", "exfat", kDriveRemovable},
        {"/media/cdrom", "iso9660", kDriveCdRom},
        {"/run/media/ann/DVD", "udf", kDriveCdRom},
        {"/mnt/nas", "nfs4", kDriveRemote},
        {"/mnt/share", "cifs", kDriveRemote},
        {"/home/ann/remote", "fuse.sshfs", kDriveRemote},
        {"/tmp", "tmpfs", kDriveRamDisk},
        {"/proc", "proc", kDriveUnknown},
        {"/sys/fs/cgroup", "tmpfs", kDriveUnknown},
        {"/dev/shm", "tmpfs", kDriveUnknown},
        {"/dev/pts", "devpts", kDriveUnknown},
        {"/run", "tmpfs", kDriveUnknown},
        {"/run/user/1000", "tmpfs", kDriveUnknown},
        {"/snap/core/123", "squashfs", kDriveUnknown},
        {"/proc/sys/fs/binfmt_misc", "binfmt_misc", kDriveUnknown},
        {"/sys/kernel/debug", "debugfs", kDriveUnknown},
        {"/mnt/x", "autofs", kDriveUnknown},
        {"/media", "nsfs", kDriveUnknown},
        {"relative", "ext4", kDriveUnknown},
        {"/runner", "ext4", kDriveFixed},  // only /run itself and below are runtime
        {"/mediafiles", "ext4", kDriveFixed},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyMount(c.point, c.type, "dev"), c.expected) << c.point << " " << c.type;
}

TEST(ParseMountTable, DrivesSortedByPathWithEscapesUndone) {
    // The escape \040 is octal for a space. The broken and empty lines must be skipped without
    // ending the parse, since /home comes after them, on a last line with no newline.
    const char* table =
        "proc /proc proc rw,relatime 0 0\n"
        "/dev/sda2 / ext4 rw 0 0\n"
        "/dev/sdb1 /media/ann/MY\\040STICK vfat rw 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n"
        "server:/x /mnt/nas nfs4 rw 0 0\n"
        "/dev/sr0 /media/cd iso9660 ro 0 0\n"
        "tmpfs /run/user/1000 tmpfs rw 0 0\n"
        "broken-line\n"
        "\n"
        "/dev/sda3 /home ext4 rw 0 0";
    const std::vector<DriveEntry> expected = {
        {"/", kDriveFixed},           {"/home", kDriveFixed},      {"/media/ann/MY STICK", kDriveRemovable},
        {"/media/cd", kDriveCdRom},   {"/mnt/nas", kDriveRemote},  {"/tmp", kDriveRamDisk},
    };
    EXPECT_EQ(ParseMountTable(table), expected);
}

TEST(ParseMountTable, TheLastMountOverAPointDecides) {
    // The later nfs mount covers the ext4 one, leaving a single remote entry.
    EXPECT_EQ(ParseMountTable("/dev/a /data ext4 rw 0 0\nsrv:/d /data nfs rw 0 0\n"),
              (std::vector<DriveEntry>{{"/data", kDriveRemote}}));
    // When the last mount is not a drive, the point disappears; it does not fall back to the ext4
    // mount underneath.
    EXPECT_TRUE(ParseMountTable("/dev/a /mnt/x ext4 rw 0 0\nauto /mnt/x autofs rw 0 0\n").empty());
    EXPECT_TRUE(ParseMountTable("").empty());
}

TEST(ListDrives, TheRootIsADriveOfThisMachine) {
    const std::vector<DriveEntry> drives = ListDrives();
    // front() on an empty list would be undefined, so this has to stop the test.
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front().root, "/");
    // The root's type depends on the machine running the test, so the two functions are checked
    // against each other, not against a fixed type.
    EXPECT_EQ(DriveTypeOf("/"), drives.front().type);
    EXPECT_EQ(DriveTypeOf("/no/such/mount/point"), kDriveNoRootDir);
}
