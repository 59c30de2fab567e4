// The scan records, their file, the picture scan and the volumes and user folders, on real folders.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "app/Aid.h"
#include "browser/PictureScan.h"
#include "platform/shell/VolumeWatch.h"
#include "platform/shell/Volumes.h"
#include "platform/Afx.h"
#include "tests/browser/BrowserFixtures.h"
#include "tests/common/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Builds one record as it lies in the file: the key in the first kTreeKeyBytes bytes, padded with
// NULs, then the state as four bytes in the machine's own byte order. The tests use it to write
// files byte by byte, without going through the class they check.
std::string Record(const std::string& key, int32_t state)
{
    std::string r(kTreeRecordBytes, '\0');
    // The length is capped so that the key can't run into the state. A key of exactly 128 bytes
    // fills its field and leaves no NUL, which is how the damaged record below is made.
    std::memcpy(r.data(), key.data(), std::min<size_t>(key.size(), kTreeKeyBytes));
    std::memcpy(r.data() + kTreeKeyBytes, &state, 4);
    return r;
}

using browsertest::Touch;

TEST(TreeScanRecords, WholeSoundRecordsAreReadAndSavedBack)
{
    const std::string dir = mvtest::MakeTempDir("tree");
    const std::string file = dir + "/treedata";
    // Three whole records and a 4-byte tail: 400 bytes.
    std::string bytes = Record("Photos12", 2) + Record("Trip34", 0) + Record("Music56", 3) + "tail";
    // 3 × 132 + 4 = 400, so the last four bytes are too few for a fourth record.
    ASSERT_EQ(bytes.size(), 400u);
    ASSERT_TRUE(mvtest::WriteFile(file, bytes));
    CTreeScanRecords records;
    // The odd tail does not make the load fail; it is left out of the count.
    ASSERT_TRUE(records.LoadScanRecords(file.c_str()));
    ASSERT_EQ(records.GetCount(), 3);
    EXPECT_STREQ(records.GetAt(2).key, "Music56");
    EXPECT_EQ(records.GetAt(0).state, 2);

    // Damaged records read as none: a key without its NUL, states outside 0-3.
    const std::string damaged = Record(std::string(128, 'k'), 1) + Record("Bad5", 4) + Record("Neg6", -1) +
                                Record("Good7", 1);
    // This overwrites the file only. The first object keeps its three records in memory, and the
    // save further down relies on that.
    ASSERT_TRUE(mvtest::WriteFile(file, damaged));
    CTreeScanRecords second;
    ASSERT_TRUE(second.LoadScanRecords(file.c_str()));
    // Three of the four records are refused one by one, and reading goes on past them: the sound
    // one stands last in the file and ends up at index 0.
    ASSERT_EQ(second.GetCount(), 1);
    EXPECT_STREQ(second.GetAt(0).key, "Good7");

    // Saved in order, 132 bytes each; nothing else left in the folder.
    ASSERT_TRUE(mvtest::WriteFile(file, bytes));
    ASSERT_TRUE(records.SaveScanRecords(file.c_str()));
    // 396 is 3 × 132: the save writes whole records and does not carry the 4-byte tail back.
    EXPECT_EQ(mvtest::ReadFile(file), bytes.substr(0, 396));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    EXPECT_FALSE(CTreeScanRecords().LoadScanRecords((dir + "/missing").c_str()));
}

// A key has to fit its 128-byte field with a NUL, so at most 127 bytes of text. Saving and looking
// up both go through the same cut, so a folder with a long name is still found after a round trip
// through the file.
TEST(TreeScanRecords, LongKeysAreCutAtACharacterAndStillMatch)
{
    const std::string parent = mvtest::MakeTempDir("keys");
    // 125 ASCII bytes then a three-byte character: byte 127 falls inside it.
    const std::string longName = std::string(125, 'a') + "\xE6\xA1\x8C" + "tail";
    const std::string folder = parent + "/" + longName;
    fs::create_directory(folder);
    // A plain cut at 127 bytes would keep 125 letters and two of the character's three bytes,
    // which is broken UTF-8. The whole character is dropped instead, leaving 125.
    const CString key = CTreeScanRecords::KeyOf(folder.c_str());
    EXPECT_EQ(key, CString(std::string(125, 'a').c_str()));
    const std::string shortFolder = parent + "/short";
    fs::create_directory(shortFolder);
    // A key that fits is the folder key unchanged.
    EXPECT_EQ(CTreeScanRecords::KeyOf(shortFolder.c_str()), CAid::GetFolderKey(shortFolder.c_str()));

    CTreeScanRecords records;
    records.SetScanState(folder.c_str(), scanHere);
    records.SetScanState(shortFolder.c_str(), scanBelowOnly);
    records.SetScanState(folder.c_str(), scanHereAndBelow); // updates, never appends twice
    EXPECT_EQ(records.GetCount(), 2);
    const std::string file = parent + "/treedata";
    ASSERT_TRUE(records.SaveScanRecords(file.c_str()));
    CTreeScanRecords loaded;
    ASSERT_TRUE(loaded.LoadScanRecords(file.c_str()));
    // The lookup starts from the full path again, so this passes only if the key cut now equals
    // the one stored in the file.
    EXPECT_EQ(loaded.GetScanState(folder.c_str()), scanHereAndBelow);
    EXPECT_EQ(loaded.GetScanState(shortFolder.c_str()), scanBelowOnly);
    // A folder that was never recorded answers scanUnknown, which is distinct from scanNone, a
    // folder scanned without finding a picture.
    EXPECT_EQ(loaded.GetScanState(parent.c_str()), scanUnknown);
}

// The save is made to fail partway by a limit on file size. It runs in a forked child because a
// lowered hard limit and an ignored signal would otherwise stay with the later tests of this
// process.
TEST(TreeScanRecords, ASaveCutByAFileSizeLimitKeepsTheEarlierFile)
{
    const std::string dir = mvtest::MakeTempDir("full");
    const std::string file = dir + "/treedata";
    const std::string before = Record("Old1", 1) + Record("Old2", 2);
    ASSERT_TRUE(mvtest::WriteFile(file, before));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default a write past the limit kills the process with SIGXFSZ. Ignored, the write
        // fails with an error instead, and the save gets the chance to report it.
        signal(SIGXFSZ, SIG_IGN);
        // The earlier file is 2 × 132 = 264 bytes and fits under 300; a single added record
        // already makes 396, so the new file can't be written whole.
        struct rlimit limit = {300, 300};
        setrlimit(RLIMIT_FSIZE, &limit);
        CTreeScanRecords records;
        records.LoadScanRecords(file.c_str());
        for (int i = 0; i < 10; ++i)
            records.SetScanState((dir + "/f" + std::to_string(i)).c_str(), scanHere);
        // The exit code is 0 when the save reports failure, as it should here. _exit leaves
        // without running the exit handlers and stream flushes the child inherited from the test
        // program.
        _exit(records.SaveScanRecords(file.c_str()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
    // The old bytes are intact, and the count of one entry after this shows that no half-written
    // file stays beside them.
    EXPECT_EQ(mvtest::ReadFile(file), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// root/
//   a/ p.jpg, notes.txt, sub/ q.png           a 2, sub 1
//   b/ c/ d/ r.bmp                             b 3, c 3, d 1
//   e/                                         0
//   f/ notes.txt                               0
//   .hidden/ h.gif                             1
//   loop -> root, pics -> a                    links: not followed, no record
struct ScanTree {
    // Initialised before the constructor's body runs, so the paths built there can use it.
    std::string root = mvtest::MakeTempDir("scan");
    ScanTree()
    {
        Touch(root + "/a/p.jpg");
        Touch(root + "/a/notes.txt");
        Touch(root + "/a/sub/q.png");
        Touch(root + "/b/c/d/r.bmp");
        fs::create_directories(root + "/e");
        Touch(root + "/f/notes.txt");
        Touch(root + "/.hidden/h.gif");
        // This link leads back to the folder being scanned, so a scan that followed it would go
        // round in circles. The next one would show the pictures of a second time under another
        // name.
        fs::create_directory_symlink(root, root + "/loop");
        fs::create_directory_symlink(root + "/a", root + "/pics");
    }
    // The true state by path relative to the root: 0 no picture, 1 in the folder itself, 2 there
    // and below, 3 only below. The links are left out because they must get no record.
    std::map<std::string, int> Expected() const
    {
        return {{"a", 2},       {"a/sub", 1}, {"b", 3}, {"b/c", 3}, {"b/c/d", 1},
                {".hidden", 1}, {"e", 0},     {"f", 0}};
    }
};

TEST(PictureScan, EveryLevelGetsItsResultAndLinksAreNotFollowed)
{
    ScanTree tree;
    CTreeScanRecords records;
    int steps = 0;
    // The callback is asked at each step, and its answer says whether to cancel; FALSE lets the
    // scan run to its end.
    CPictureScan scan(records, [&](const CString&) {
        ++steps;
        return FALSE;
    });
    // The root holds no picture directly, only folders that do, hence below only.
    EXPECT_EQ(scan.ScanForPictures(tree.root.c_str()), scanBelowOnly);
    EXPECT_FALSE(scan.IsCancelled());
    for (const auto& [rel, state] : tree.Expected())
        EXPECT_EQ(records.GetScanState((tree.root + "/" + rel).c_str()), state) << rel;
    // The equal count rules out extra records: none for the links, and none for the root the scan
    // started from.
    EXPECT_EQ(records.GetCount(), static_cast<int>(tree.Expected().size()));
    EXPECT_EQ(records.GetScanState((tree.root + "/loop").c_str()), scanUnknown);
    EXPECT_GT(steps, 0);

    // A folder with a picture of its own and nothing below.
    EXPECT_EQ(scan.ScanForPictures((tree.root + "/b/c/d").c_str()), scanHere);
    // A missing folder gives the same answer as one without pictures, and the same scan object can
    // be used again after it.
    EXPECT_EQ(scan.ScanForPictures((tree.root + "/missing").c_str()), scanNone);
    EXPECT_EQ(scan.ScanForPictures((tree.root + "/a").c_str()), scanHereAndBelow);
}

// A first scan counts the steps of a full run, then one scan is cancelled at each of them. That
// covers every point where a folder can be cut short, instead of one chosen moment.
TEST(PictureScan, ACancelledScanKeepsTheRecordsOfTheFoldersItCutShort)
{
    ScanTree tree;
    int total = 0;
    {
        CTreeScanRecords records;
        CPictureScan scan(records, [&](const CString&) {
            ++total;
            return FALSE;
        });
        scan.ScanForPictures(tree.root.c_str());
    }
    const auto expected = tree.Expected();
    // Cancel at every step in turn: each record holds either its earlier state or its true one.
    for (int cancelAt = 1; cancelAt <= total; ++cancelAt) {
        CTreeScanRecords records;
        // 7 lies outside the states 0 to 3 a scan can find, so a record still holding it was
        // certainly not rewritten.
        for (const auto& [rel, state] : expected)
            records.SetScanState((tree.root + "/" + rel).c_str(), 7); // earlier, recognisable
        int steps = 0;
        CPictureScan scan(records, [&](const CString&) { return ++steps >= cancelAt; });
        // A cancelled scan also returns scanNone, so a caller must ask IsCancelled before taking
        // the result to mean that there are no pictures.
        EXPECT_EQ(scan.ScanForPictures(tree.root.c_str()), scanNone) << cancelAt;
        EXPECT_TRUE(scan.IsCancelled());
        EXPECT_EQ(steps, cancelAt) << "no step after the cancel";
        int kept = 0;
        for (const auto& [rel, state] : expected) {
            const int now = records.GetScanState((tree.root + "/" + rel).c_str());
            EXPECT_TRUE(now == 7 || now == state) << rel << " at step " << cancelAt << ": " << now;
            kept += now == 7;
        }
        // Even a cancel at the very last step leaves at least one folder unfinished, and that
        // folder keeps its earlier state.
        EXPECT_GT(kept, 0) << cancelAt;
    }
}

TEST(Volumes, TheMountTableGivesTheRootAndRealVolumesOnly)
{
    const std::string dir = mvtest::MakeTempDir("mounts");
    const std::string table = dir + "/mounts";
    // Each line gives device, mount point, type, options and two numbers. Four should come
    // through: the root, My Disk, the network share and the disc. The kernel's own file systems,
    // the squashfs image, the boot partitions, the overlay and the malformed line should not. A
    // space in a mount point is written as the octal escape \040.
    ASSERT_TRUE(mvtest::WriteFile(table, "proc /proc proc rw 0 0\n"
                                         "sysfs /sys sysfs rw 0 0\n"
                                         "/dev/vda / ext4 rw 0 0\n"
                                         "tmpfs /tmp tmpfs rw 0 0\n"
                                         "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
                                         "/dev/sda1 /boot ext4 rw 0 0\n"
                                         "/dev/sda2 /boot/efi vfat rw 0 0\n"
                                         "/dev/sdb1 /media/me/My\\040Disk vfat rw 0 0\n"
                                         "cgroup /sys/fs/cgroup/cpu cgroup rw 0 0\n"
                                         "server:/export /mnt/share nfs4 rw 0 0\n"
                                         "/dev/sr0 /media/me/DISC iso9660 ro 0 0\n"
                                         "overlay /var/lib/x overlay rw 0 0\n"
                                         "broken line\n"));
    MvSetMountTable(table.c_str());
    const std::vector<MvVolume> v = MvListVolumes();
    // The table is a setting of the whole process, so it is put back before the first assertion
    // that could leave the test early.
    MvSetMountTable(nullptr);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].mountPoint, "/");
    EXPECT_EQ(v[0].label, "/");
    EXPECT_EQ(v[0].fsType, "ext4");
    EXPECT_EQ(v[1].mountPoint, "/media/me/My Disk");
    EXPECT_EQ(v[1].label, "My Disk");
    EXPECT_EQ(v[2].mountPoint, "/mnt/share");
    EXPECT_FALSE(v[2].removable);
    EXPECT_EQ(v[3].mountPoint, "/media/me/DISC");
    EXPECT_TRUE(v[3].optical);
    EXPECT_TRUE(v[3].removable);

    // The longest mount point that is a whole-component prefix holds a path.
    EXPECT_EQ(MvFindVolume(v, "/media/me/My Disk/photos/x.jpg"), 1);
    // As plain text this path begins with "/media/me/My Disk", but the component goes on, so it
    // belongs to the root, index 0.
    EXPECT_EQ(MvFindVolume(v, "/media/me/My Diskette"), 0);
    EXPECT_EQ(MvFindVolume(v, "/mnt/share"), 2);
    // A path that does not start at the root is held by no volume, not even "/".
    EXPECT_EQ(MvFindVolume(v, "relative"), -1);

    // A table that cannot be read still gives the root.
    MvSetMountTable((dir + "/none").c_str());
    const std::vector<MvVolume> rootOnly = MvListVolumes();
    MvSetMountTable(nullptr);
    ASSERT_EQ(rootOnly.size(), 1u);
    EXPECT_EQ(rootOnly[0].mountPoint, "/");
}

// A test process lists the volumes of its own table, never the machine's, so that no volume the
// machine mounts meanwhile reaches a tree a test builds; a volume the test names comes in.
TEST(Volumes, ATestThatMountsNothingSeesNoVolumeOfTheMachine)
{
    const std::string dir = mvtest::MakeTempDir("own-table");
    // Null puts back the default table, which in a test process must not be the system's.
    MvSetMountTable(nullptr);
    EXPECT_NE(MvGetMountTable(), CString(kSystemMountTable));
    const std::vector<MvVolume> own = MvListVolumes();
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].mountPoint, "/");

    // The variable is read at each listing, by this process and by any program it starts.
    const std::string table = dir + "/mounts";
    ASSERT_TRUE(mvtest::WriteFile(table, "/dev/vda / ext4 rw 0 0\n/dev/sdz1 /media/test-stick vfat rw 0 0\n"));
    // The value is copied because setenv may invalidate the pointer getenv returned. The variable
    // must already be set: a std::string can't be built from null.
    const std::string before = std::getenv(kMountTableVariable);
    ::setenv(kMountTableVariable, table.c_str(), 1);
    const std::vector<MvVolume> named = MvListVolumes();
    ::setenv(kMountTableVariable, before.c_str(), 1);
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[1].mountPoint, "/media/test-stick");
}

// The next volume change told to the window, 0 when none came.
WPARAM NextDeviceChange(HWND to)
{
    // Looks only for device changes, so other messages stay queued. Each call removes the one it
    // finds, which lets the next call wait for the following change.
    MSG msg{};
    // A bound, not a timing: a minute at most.
    const bool came = mvtest::PollUntil(
        [&] { return PeekMessage(&msg, to, WM_DEVICECHANGE, WM_DEVICECHANGE, PM_REMOVE) != FALSE; },
        std::chrono::minutes(1), std::chrono::milliseconds(10));
    return came ? msg.wParam : 0;
}

TEST(Volumes, AWatchedWindowHearsOfVolumesComingAndGoing)
{
    const std::string table = mvtest::MakeTempDir("watch") + "/mounts";
    const std::string base = "/dev/vda / ext4 rw 0 0\n";
    ASSERT_TRUE(mvtest::WriteFile(table, base));
    MvSetMountTable(table.c_str());
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr));
    // The watch starts with the base table in place, so the root is already known and the stick is
    // the first change.
    const UINT_PTR watch = MvWatchVolumes(host.m_hWnd);
    ASSERT_NE(watch, 0u);
    ASSERT_TRUE(mvtest::WriteFile(table, base + "/dev/sdc1 /media/stick vfat rw 0 0\n"));
    // Each change is waited for before the table is written again, so that an arrival and a
    // removal can't merge into no change at all.
    EXPECT_EQ(NextDeviceChange(host.m_hWnd), DBT_DEVICEARRIVAL);
    ASSERT_TRUE(mvtest::WriteFile(table, base + "tmpfs /run/x tmpfs rw 0 0\n"));
    EXPECT_EQ(NextDeviceChange(host.m_hWnd), DBT_DEVICEREMOVECOMPLETE)
        << "a tmpfs is no volume: the stick went";
    MvUnwatchVolumes(watch);
    // Once unwatched, the window hears nothing, while a window watched since then hears the same
    // changes, a stick coming and going.
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr));
    // The second watch serves as the control. Once it has heard both changes, silence at the first
    // window means it was not told, rather than that the news had yet to come, and no fixed delay
    // is needed.
    const UINT_PTR control = MvWatchVolumes(other.m_hWnd);
    ASSERT_NE(control, 0u);
    ASSERT_TRUE(mvtest::WriteFile(table, base + "/dev/sdd1 /media/other vfat rw 0 0\n"));
    EXPECT_EQ(NextDeviceChange(other.m_hWnd), DBT_DEVICEARRIVAL);
    ASSERT_TRUE(mvtest::WriteFile(table, base));
    EXPECT_EQ(NextDeviceChange(other.m_hWnd), DBT_DEVICEREMOVECOMPLETE);
    MvUnwatchVolumes(control);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, host.m_hWnd, WM_DEVICECHANGE, WM_DEVICECHANGE, PM_REMOVE));
    MvSetMountTable(nullptr);
    other.DestroyWindow();
    host.DestroyWindow();
}

// The kernel's own table, changed in a mount namespace of the test's own: a folder of the disk
// mounted on another (a volume of that disk) is told as it comes and as it goes, with no test
// file in between.
TEST(Volumes, TheKernelsMountTableIsWatchedAsTheKernelReportsItsChanges)
{
    const std::string dir = mvtest::MakeTempDir("kernel-watch");
    fs::create_directories(dir + "/from");
    fs::create_directories(dir + "/on");
    // Held open from before the namespace changes, since this descriptor is the way back to the
    // original one.
    const int own = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(own, 0);
    // Marking every mount private keeps the test's mounts from spreading to the machine, which a
    // new namespace alone does not prevent where mounts are shared. Both calls need rights a test
    // run may lack, and then the test is skipped.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        // Saved at once, because the close that follows may overwrite errno.
        const int err = errno;
        ::close(own);
        GTEST_SKIP() << "no mount namespace of the test's own: " << std::strerror(err);
    }
    // Its destructor runs on each later way out, including a failed ASSERT or a skip, and takes
    // the process off the kernel's table before it returns to the old namespace.
    struct Back {
        int ns;
        ~Back()
        {
            MvSetMountTable(nullptr);
            ::setns(ns, CLONE_NEWNS);
            ::close(ns);
        }
    } back{own};
    // Only here, in a namespace of the test's own, is the kernel's table read.
    MvSetMountTable(kSystemMountTable);
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr,
                              nullptr));
    const UINT_PTR watch = MvWatchVolumes(host.m_hWnd);
    ASSERT_NE(watch, 0u);
    const bool mounted =
        ::mount((dir + "/from").c_str(), (dir + "/on").c_str(), nullptr, MS_BIND, nullptr) == 0;
    const std::vector<MvVolume> volumes = MvListVolumes();
    // A successful mount is not yet a volume: if the temporary folder lies on a file system the
    // listing leaves out, such as tmpfs, no message would come and waiting for one would fail the
    // test.
    const bool isVolume = mounted && std::any_of(volumes.begin(), volumes.end(), [&](const MvVolume& v) {
                              return v.mountPoint == CString((dir + "/on").c_str());
                          });
    if (isVolume) {
        EXPECT_EQ(NextDeviceChange(host.m_hWnd), DBT_DEVICEARRIVAL);
        ASSERT_EQ(::umount((dir + "/on").c_str()), 0);
        EXPECT_EQ(NextDeviceChange(host.m_hWnd), DBT_DEVICEREMOVECOMPLETE);
    } else if (mounted) {
        ::umount((dir + "/on").c_str());
    }
    MvUnwatchVolumes(watch);
    host.DestroyWindow();
    // The skip returns from the test, so it comes only after the unmount, the end of the watch and
    // the window's destruction.
    if (!isVolume)
        GTEST_SKIP() << (mounted ? "the test folders are on no disk of their own" : "cannot mount here");
}

// The answer changes with the file between calls, so the file has to be read afresh each time. The
// test creates none of the folders named, so what is checked is the configured path.
TEST(Volumes, TheDesktopFolderComesFromTheUserDirectories)
{
    const std::string home = std::getenv("HOME");
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    EXPECT_EQ(MvGetHomeFolder(), CString(home.c_str()));
    std::error_code ec;
    // With an error code passed in, a failed removal is reported there instead of thrown.
    fs::remove(config + "/user-dirs.dirs", ec);
    EXPECT_EQ(MvGetDesktopFolder(), CString((home + "/Desktop").c_str()));
    // The comment and the download entry must be passed over, $HOME replaced by the home folder,
    // and the closing slash dropped.
    ASSERT_TRUE(mvtest::WriteFile(config + "/user-dirs.dirs", "# written by the desktop\n"
                                                              "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                                                              "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch/\"\n"));
    EXPECT_EQ(MvGetDesktopFolder(), CString((home + "/Schreibtisch").c_str()));
    // A path without $HOME is taken as it stands.
    ASSERT_TRUE(mvtest::WriteFile(config + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/srv/desk\"\n"));
    EXPECT_EQ(MvGetDesktopFolder(), CString("/srv/desk"));
    fs::remove(config + "/user-dirs.dirs", ec);
}

} // namespace
