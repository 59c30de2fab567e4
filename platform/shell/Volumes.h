// The user's folders and the mounted volumes a user browses, for the folder tree.
//
// Volumes come from the mount table (/proc/self/mounts; a test names a file of the same form, in
// its process with MvSetMountTable or for it and every program it starts in MIROVEL_MOUNT_TABLE):
// "/" first, then every mount of a block device or a network file system in table order. The
// kernel's own file systems, tmpfs, squashfs (packed programs) and /boot are never listed.
#pragma once

#include <vector>

#include "platform/base/String.h"

struct MvVolume {
    CString mountPoint; // never with a trailing '/', except "/" itself
    CString label;      // the volume's name, else the mount point's last component ("/" for the root)
    CString device;     // the mount table's source
    CString fsType;
    BOOL removable = FALSE; // removable media or a USB stick
    BOOL optical = FALSE;   // an optical disc
};

// The volumes in tree order; the root is always first, also when the table cannot be read.
std::vector<MvVolume> MvListVolumes();
// The mount table the system keeps, and the variable that names another for a process and the
// programs it starts (a test's own, so that no volume of the machine reaches it).
constexpr const char* kSystemMountTable = "/proc/self/mounts";
constexpr const char* kMountTableVariable = "MIROVEL_MOUNT_TABLE";
// The mount table read by MvListVolumes; an empty path restores the default (the one
// MIROVEL_MOUNT_TABLE names, else the system's).
void MvSetMountTable(LPCTSTR path);
// The path of the mount table MvListVolumes reads (the system's, or the one a test named).
CString MvGetMountTable();
// The volume holding path: the one with the longest mount point that is a prefix of path at a
// component boundary; -1 when the list is empty.
int MvFindVolume(const std::vector<MvVolume>& volumes, const CString& path);

// The home folder ($HOME) and the desktop folder (XDG_DESKTOP_DIR of user-dirs.dirs in
// $XDG_CONFIG_HOME, else ~/.config; "$HOME/Desktop" when not set). Neither ends in '/'.
CString MvGetHomeFolder();
CString MvGetDesktopFolder();
// A folder of user-dirs.dirs by its kind ("DESKTOP", "PICTURES", "DOCUMENTS"), read as the desktop
// folder is; "$HOME/<fallback>" when not set. Whether it exists is the caller's to check.
CString MvGetUserFolder(LPCTSTR kind, LPCTSTR fallback);
