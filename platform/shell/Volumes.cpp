/*
 * Turns the text of a mount table into a list of browsable volumes, matches paths against that
 * list, and works out the user's home and named folders from the environment. MvListVolumes asks
 * MvGetMountTable for the table's path, splits each line into fields, and lets the small helpers
 * decide what kind of mount it is, what it is called and whether it is removable. The only shared
 * state is the override path g_table, read and written under g_mutex. The list itself is rebuilt
 * from the table on every call, and MvFindVolume works purely on the list it is handed.
 */
#include "platform/shell/Volumes.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

namespace mvvolumes {

std::mutex g_mutex;
std::string g_table; // empty: the system's

// Mount table fields write space, tab, newline and backslash as octal escapes.
std::string Unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // "\040" becomes 0*64 + 4*8 + 0 = 32, a space. The first digit stops at 3 because \377 is
        // already 255, the largest byte. The index moves on by 3 here and by 1 in the loop header,
        // past all four characters.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3') {
            out.push_back(static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Names of the label links write unusual characters as \xHH.
std::string UnescapeHex(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16)));
            i += 3;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

bool IsNetworkType(const std::string& type)
{
    static const std::set<std::string> network = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs",
                                                  "ceph", "glusterfs", "9p", "fuse.sshfs", "davfs", "fuse.davfs2"};
    return network.count(type) > 0;
}

bool IsOpticalType(const std::string& type)
{
    return type == "iso9660" || type == "udf";
}

bool IsBootMount(const std::string& mount)
{
    // The slash in the second test keeps a mount such as "/bootcamp" in the list.
    return mount == "/boot" || mount.rfind("/boot/", 0) == 0;
}

// The name of a block device's volume, from the links the system keeps by label.
std::string LabelOf(const std::string& device)
{
    std::error_code ec;
    const std::filesystem::path byLabel = "/dev/disk/by-label";
    // Both the device and each link are resolved to their real path before comparing, so an alias
    // such as /dev/mapper/x still matches the link that leads to the same node.
    const std::filesystem::path dev = std::filesystem::weakly_canonical(device, ec);
    // With the error code given, a missing by-label folder yields an empty range and the function
    // returns an empty label.
    for (const auto& e : std::filesystem::directory_iterator(byLabel, ec)) {
        std::error_code ec2;
        if (std::filesystem::weakly_canonical(e.path(), ec2) == dev && !ec2)
            return UnescapeHex(e.path().filename().string());
    }
    return std::string();
}

// Whether the block device is removable (its whole disk's "removable" flag).
bool IsRemovableDevice(const std::string& device)
{
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0 || !S_ISBLK(st.st_mode))
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/sys/dev/block/%u:%u", major(st.st_rdev), minor(st.st_rdev));
    std::error_code ec;
    std::filesystem::path sys = std::filesystem::canonical(link, ec);
    // The sysfs folder of a partition has no "removable" file, so the second round looks in its
    // parent: for sda1 first .../sda/sda1, then .../sda. A whole disk is answered in the first
    // round.
    for (int up = 0; up < 2 && !ec; ++up, sys = sys.parent_path()) {
        std::ifstream flag(sys / "removable");
        int v = 0;
        if (flag >> v)
            return v != 0;
    }
    return false;
}

std::string LastComponent(const std::string& mount)
{
    if (mount == "/")
        return mount;
    // "/media/usb" has its last slash at 6, so the name starts at 7: "usb". The root is returned
    // above because this would leave it empty.
    return mount.substr(mount.rfind('/') + 1);
}

} // namespace mvvolumes

void MvSetMountTable(LPCTSTR path)
{
    std::lock_guard<std::mutex> lock(mvvolumes::g_mutex);
    mvvolumes::g_table = path ? path : "";
}

CString MvGetMountTable()
{
    std::lock_guard<std::mutex> lock(mvvolumes::g_mutex);
    // A path set in the process wins over the environment variable, and an empty variable counts
    // as unset. The lock is held until the return value has been built.
    if (!mvvolumes::g_table.empty())
        return mvvolumes::g_table.c_str();
    const char* own = std::getenv(kMountTableVariable);
    return own && *own ? own : kSystemMountTable;
}

std::vector<MvVolume> MvListVolumes()
{
    using namespace mvvolumes;
    const std::string table = MvGetMountTable().GetString();
    std::vector<MvVolume> volumes;
    MvVolume root;
    root.mountPoint = "/";
    root.label = "/";
    // The root is entered before the table is opened, so it stays at index 0; the table's own "/"
    // line only fills in its device and type.
    volumes.push_back(root);
    std::ifstream in(table);
    std::string line;
    std::set<std::string> seen = {"/"};
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string device, mount, type;
        if (!(fields >> device >> mount >> type))
            continue;
        // Unescaping must come after the split at white space: an escaped space would otherwise
        // cut a mount point like "/media/My Disk" in two.
        device = Unescape(device);
        mount = Unescape(mount);
        if (mount == "/") {
            volumes[0].device = device.c_str();
            volumes[0].fsType = type.c_str();
            continue;
        }
        // A packed program is mounted from a /dev/loop device, so the /dev/ prefix alone would let
        // it in; the type test takes it out.
        const bool block = device.rfind("/dev/", 0) == 0 && type != "squashfs" && type != "tmpfs";
        if ((!block && !IsNetworkType(type)) || IsBootMount(mount) || mount.empty() || mount[0] != '/')
            continue;
        // A folder mounted twice (a bind or a remount) is one volume: the later mount hides the earlier.
        if (!seen.insert(mount).second)
            continue;
        MvVolume v;
        v.mountPoint = mount.c_str();
        v.device = device.c_str();
        v.fsType = type.c_str();
        // Only block devices have label links; a network share goes straight to the last part of
        // its mount point.
        const std::string label = block ? LabelOf(device) : std::string();
        v.label = (label.empty() ? LastComponent(mount) : label).c_str();
        v.optical = IsOpticalType(type) || device.rfind("/dev/sr", 0) == 0;
        // An optical volume on a block device counts as removable without asking sysfs, and a
        // network mount is never removable.
        v.removable = block && (v.optical || IsRemovableDevice(device));
        volumes.push_back(v);
    }
    return volumes;
}

int MvFindVolume(const std::vector<MvVolume>& volumes, const CString& path)
{
    int best = -1;
    int bestLength = -1;
    const std::string p = path.GetString();
    for (size_t i = 0; i < volumes.size(); ++i) {
        const std::string m = volumes[i].mountPoint.GetString();
        // The character after the prefix must be a slash or the end: "/media/usb" does not hold
        // "/media/usb2/x", whose character at index 10 is '2'. The root needs its own test, since
        // it already ends in the slash.
        const bool prefix = m == "/" ? !p.empty() && p[0] == '/'
                                     : p.compare(0, m.size(), m) == 0 && (p.size() == m.size() || p[m.size()] == '/');
        if (prefix && static_cast<int>(m.size()) > bestLength) {
            best = static_cast<int>(i);
            bestLength = static_cast<int>(m.size());
        }
    }
    return best;
}

CString MvGetHomeFolder()
{
    const char* home = std::getenv("HOME");
    std::string h = home && *home ? home : "/";
    while (h.size() > 1 && h.back() == '/')
        h.pop_back();
    return h.c_str();
}

CString MvGetUserFolder(LPCTSTR kind, LPCTSTR fallback)
{
    const std::string home = MvGetHomeFolder().GetString();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored in favour of .config under the home folder.
    const std::string dirs = (config && *config == '/' ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
    std::ifstream in(dirs);
    std::string line;
    std::string folder;
    const std::string key = std::string("XDG_") + kind + "_DIR=";
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // "$HOME/Desk" loses its first 5 characters and becomes the home folder plus "/Desk". No
        // other variable is expanded, and a value that is still not absolute is skipped, leaving
        // an earlier valid setting in force.
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        if (!value.empty() && value[0] == '/')
            folder = value; // the last setting counts
    }
    if (folder.empty())
        folder = home + "/" + fallback;
    // Done last so that it covers both the configured and the fallback folder; a lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder.c_str();
}

CString MvGetDesktopFolder()
{
    return MvGetUserFolder("DESKTOP", "Desktop");
}
