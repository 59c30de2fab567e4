// The folder tree on real folders, with a mount table and user folders of the test's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "browser/BrowserFileOps.h"
#include "browser/FolderDlg.h"
#include "browser/FolderTreeCtrl.h"
#include "platform/base/Folders.h"
#include "platform/shell/ShellExec.h"
#include "platform/window/QtWindow.h"
#include "platform/shell/SysImageList.h"
#include "platform/shell/VolumeWatch.h"
#include "platform/shell/Volumes.h"
#include "tests/app/AppTestSupport.h"
#include "tests/browser/BrowserFixtures.h"
#include "tests/common/MessagePump.h"
#include "tests/common/TestSupport.h"

namespace {

namespace fs = std::filesystem;

using browsertest::HasPicture;
using browsertest::IconPixels;
using browsertest::PressKey;
using browsertest::Touch;

// Fixture for the tree control in a plain host window. The constructor points the data folder, the
// mount table and the user folders at files of its own, then creates the window; the tree stays
// empty until a test calls Initialize. The children of the computer root then stand in a fixed
// order that the tests index by number: 0 desktop, 1 home, 2 "/", 3 USB, 4 DISC.
class FolderTreeTest : public testing::Test {
public:
    // One item as the tests compare it: label and kind. A whole listing, order included, is then
    // checked by comparing two vectors.
    struct Child {
        std::string label;
        int kind;
    };

protected:
    // The old value is copied before setenv overwrites it. getenv gives null for an unset
    // variable, from which no std::string may be built, so that case is stored as an empty string.
    FolderTreeTest()
        : m_install(apptest::MakeInstallation()), m_app(m_install),
          m_oldData(std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : ""),
          m_data(mvtest::MakeTempDir("data"))
    {
        // The favourites and the scan list of this test alone.
        setenv("XDG_DATA_HOME", m_data.c_str(), 1);
        // Runs after the variable is set, so a data folder looked up during set-up is already this
        // test's.
        m_app.SetUpWithoutWindows();
        // The two mount points are ordinary temporary folders and nothing is really mounted. What
        // makes them volumes is the table below, so a test mounts or unmounts by rewriting a text
        // file.
        const std::string media = mvtest::MakeTempDir("media");
        m_usb = media + "/USB";
        m_disc = media + "/DISC";
        fs::create_directories(m_usb);
        fs::create_directories(m_disc);
        const std::string table = mvtest::MakeTempDir("mounts") + "/mounts";
        // One mount per line: device, mount point, type, options and two numbers. The proc and
        // tmpfs lines are there to be left out of the tree; the iso9660 line gives the disc that
        // m_hRemovable stands for.
        mvtest::WriteFile(table, "proc /proc proc rw 0 0\n/dev/vda / ext4 rw 0 0\n/dev/sdz1 " + m_usb +
                                     " vfat rw 0 0\ntmpfs /run tmpfs rw 0 0\n/dev/sr9 " + m_disc +
                                     " iso9660 ro 0 0\n");
        // Must come before Initialize, which lists the volumes of this table.
        MvSetMountTable(table.c_str());
        m_home = std::getenv("HOME");
        // "Desk" rather than the usual "Desktop", so a label taken from this file can be told from
        // the default name. $HOME is written as it stands; whoever reads the file has to expand
        // it.
        mvtest::WriteFile(std::string(std::getenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs",
                          "XDG_DESKTOP_DIR=\"$HOME/Desk\"\n");
        fs::create_directories(m_home + "/Desk");
        // The tree is a WS_CHILD window, so it needs a parent that exists first.
        m_host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW, 10, 10, 300, 400, nullptr,
                        nullptr);
        m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(0, 0, 300, 400), &m_host,
                      6191);
    }
    // The child window goes before its host, and both while m_app still lives, since members are
    // destroyed only after this body. The table and the variable belong to the whole process and
    // would otherwise reach the next test.
    ~FolderTreeTest() override
    {
        m_tree.DestroyWindow();
        m_host.DestroyWindow();
        MvSetMountTable(nullptr);
        setenv("XDG_DATA_HOME", m_oldData.c_str(), 1);
    }

    // Direct children in the order shown. It expands nothing, so the result is empty for an item
    // whose children are not listed yet.
    std::vector<Child> Children(HTREEITEM parent)
    {
        std::vector<Child> out;
        for (HTREEITEM h = m_tree.GetChildItem(parent); h; h = m_tree.GetNextSiblingItem(h)) {
            // GetItemInfo fills all three by reference; only the kind is wanted here.
            int kind, state, high;
            m_tree.GetItemInfo(h, kind, state, high);
            out.push_back({m_tree.GetItemText(h).GetString(), kind});
        }
        return out;
    }
    // Counted from 0: index 2 takes the first child and steps on twice. Null when the parent has
    // too few children.
    HTREEITEM ChildAt(HTREEITEM parent, int index)
    {
        HTREEITEM h = m_tree.GetChildItem(parent);
        while (h && index-- > 0)
            h = m_tree.GetNextSiblingItem(h);
        return h;
    }

    std::string m_install;
    // Built from m_install and so declared after it: members are initialised in the order of
    // declaration, whatever the initialiser list says.
    apptest::TestApp m_app;
    std::string m_oldData, m_data;
    std::string m_usb, m_disc, m_home;
    // The two window objects are declared last and so destroyed first, before the application
    // object.
    CWnd m_host;
    CFolderTreeCtrl m_tree;
};

// Stands in the namespace of Child, where the comparison of two vectors finds it by
// argument-dependent lookup.
bool operator==(const FolderTreeTest::Child& a, const FolderTreeTest::Child& b)
{
    return a.label == b.label && a.kind == b.kind;
}
// Lets gtest print a failed listing as label and kind number, such as "USB/3", instead of the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const FolderTreeTest::Child& c)
{
    return os << c.label << "/" << c.kind;
}

// Favorites and Computer are the two top items, in that order; the user's folders and the volumes
// are children of Computer.
TEST_F(FolderTreeTest, TheRootsHoldTheUserFoldersAndTheRealVolumes)
{
    ASSERT_TRUE(m_tree.m_hWnd);
    m_tree.Initialize();
    const HTREEITEM favorites = m_tree.GetRootItem();
    ASSERT_EQ(favorites, m_tree.m_hFavorites);
    EXPECT_EQ(m_tree.GetItemText(favorites), "Favorites");
    // The favourites are the user's own, in the user's data folder; the installation stays as it was.
    EXPECT_EQ(m_tree.GetItemPath(favorites, TRUE), CString((m_data + "/mirovel/Favorites").c_str()));
    // The test never makes this folder itself, so finding it shows that the program did.
    EXPECT_TRUE(fs::is_directory(m_data + "/mirovel/Favorites"));
    EXPECT_FALSE(fs::exists(m_install + "/Favorites"));
    ASSERT_EQ(m_tree.GetNextSiblingItem(favorites), m_tree.m_hComputer);
    // The computer root is no folder on disk: its path is just its name.
    EXPECT_EQ(m_tree.GetItemPath(m_tree.m_hComputer, TRUE), "Computer");

    using C = std::vector<Child>;
    // Desktop and home come first, then the volumes in the order of the mount table. The table has
    // five lines, but the proc and tmpfs ones give no item, which leaves three volumes.
    EXPECT_EQ(Children(m_tree.m_hComputer),
              (C{{"Desk", kindDesktop}, {"Home", kindMyDocuments}, {"/", kindFileSystem}, {"USB", kindFileSystem},
                 {"DISC", kindFileSystem}}));
    EXPECT_EQ(m_tree.GetItemPath(ChildAt(m_tree.m_hComputer, 0), TRUE), CString((m_home + "/Desk").c_str()));
    EXPECT_EQ(m_tree.GetItemPath(ChildAt(m_tree.m_hComputer, 1), TRUE), CString(m_home.c_str()));
    EXPECT_EQ(m_tree.GetItemPath(ChildAt(m_tree.m_hComputer, 2), TRUE), "/");
    EXPECT_EQ(m_tree.GetItemPath(ChildAt(m_tree.m_hComputer, 3), TRUE), CString(m_usb.c_str()));
    // The read-only iso9660 volume, not the vfat stick at index 3, is the one kept as the
    // removable item.
    EXPECT_EQ(m_tree.m_hRemovable, ChildAt(m_tree.m_hComputer, 4));
    EXPECT_EQ(m_tree.FindItemByPath("/", FALSE), ChildAt(m_tree.m_hComputer, 2));
}

// Each case writes another user-dirs file, or removes it, lists the roots again and compares the
// label and path of the first item.
TEST_F(FolderTreeTest, TheDesktopItemIsNamedAfterTheUsersDesktopFolder)
{
    const std::string dirs = std::string(std::getenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs";
    // The label expected when the desktop is the home folder itself: the last part of the home
    // path.
    const std::string homeName = fs::path(m_home).filename().string();
    struct Case {
        const char* userDirs; // null: no user-dirs file
        std::string label, path;
    };
    // The label is the last part of the configured path, with a closing slash dropped:
    // "/srv/Bureau/" gives "Bureau" and the path "/srv/Bureau". Without a desktop entry, or
    // without the file, it is Desktop below the home folder. "/" has no last part, so its label
    // falls back to "Desktop" while its path stays "/". The test creates none of these folders, so
    // the item does not depend on their being there.
    const Case cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "Schreibtisch", m_home + "/Schreibtisch"},
        {"XDG_DESKTOP_DIR=\"/srv/Bureau/\"\n", "Bureau", "/srv/Bureau"},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "Desktop", m_home + "/Desktop"},
        {nullptr, "Desktop", m_home + "/Desktop"},
        // A desktop that is the home folder itself shows the home folder's name.
        {"XDG_DESKTOP_DIR=\"$HOME/\"\n", homeName, m_home},
        {"XDG_DESKTOP_DIR=\"/\"\n", "Desktop", "/"},
    };
    for (const Case& c : cases) {
        if (c.userDirs)
            ASSERT_TRUE(mvtest::WriteFile(dirs, c.userDirs));
        else
            fs::remove(dirs);
        // The computer root is listed again, as Refresh on it does.
        m_tree.Initialize();
        const HTREEITEM desktop = ChildAt(m_tree.m_hComputer, 0);
        // Starts at -1, so a call that leaves kind alone cannot pass for a desktop item.
        int kind = -1, state, high;
        m_tree.GetItemInfo(desktop, kind, state, high);
        EXPECT_EQ(kind, kindDesktop);
        EXPECT_EQ(std::string(m_tree.GetItemText(desktop).GetString()), c.label) << (c.userDirs ? c.userDirs : "none");
        EXPECT_EQ(std::string(m_tree.GetItemPath(desktop, TRUE).GetString()), c.path);
    }
}

// The entries are picked so that each rule of the listing shows in one of them: hidden folders,
// letter case, file types, shortcuts, broken links and a link that leads back up.
TEST_F(FolderTreeTest, AFolderListsFoldersShortcutsAndListedFilesInOrder)
{
    fs::create_directories(m_usb + "/beta");
    fs::create_directories(m_usb + "/Alpha/deep/er/est");
    fs::create_directories(m_usb + "/.hidden");
    fs::create_directories(m_usb + "/onlyhidden/.inner");
    // Of these three files only the .hhz one is listed, and its ending may be in capitals.
    Touch(m_usb + "/c.txt");
    Touch(m_usb + "/book.HHZ");
    Touch(m_usb + "/photo.jpg");
    // A link ending in ".lnk" is a shortcut. The one with a missing target is left out, and the
    // one ending in ".LNK" counts as a plain folder: unlike ".hhz", this ending is matched with
    // its letter case.
    fs::create_directory_symlink(m_usb + "/Alpha", m_usb + "/pics.lnk");
    fs::create_directory_symlink(m_usb + "/missing", m_usb + "/bad.lnk");
    fs::create_directory_symlink(m_usb + "/beta", m_usb + "/UPPER.LNK");
    // Points back at the volume itself, so following such links without limit would never end.
    fs::create_directory_symlink(m_usb, m_usb + "/loop");
    m_tree.Initialize();
    const HTREEITEM usb = ChildAt(m_tree.m_hComputer, 3);
    // Asked before the item is expanded: the tree must know that there are subfolders without
    // having listed them.
    EXPECT_TRUE(m_tree.ItemHasChildren(usb));
    m_tree.Expand(usb, TVE_EXPAND);

    using C = std::vector<Child>;
    // Three groups: folders, then listed files, then shortcuts. Letter case does not count in the
    // sorting: in byte order "UPPER.LNK" would stand before "beta". A shortcut or a listed file
    // shows its name without the ending.
    EXPECT_EQ(Children(usb), (C{{".hidden", kindFileSystem},
                                {"Alpha", kindFileSystem},
                                {"beta", kindFileSystem},
                                {"loop", kindFileSystem},
                                {"onlyhidden", kindFileSystem},
                                {"UPPER.LNK", kindFileSystem},
                                {"book", kindListedFile},
                                {"pics", kindShortcut}}));
    const HTREEITEM shortcut = ChildAt(usb, 7);
    // FALSE gives the path of the link file itself, TRUE the folder it leads to.
    EXPECT_EQ(m_tree.GetItemPath(shortcut, FALSE), CString((m_usb + "/pics.lnk").c_str()));
    EXPECT_EQ(m_tree.GetItemPath(shortcut, TRUE), CString((m_usb + "/Alpha").c_str()));
    EXPECT_TRUE(m_tree.ItemHasChildren(ChildAt(usb, 4))) << "a folder holding only a hidden folder";
    EXPECT_FALSE(m_tree.ItemHasChildren(ChildAt(usb, 2)));
    EXPECT_TRUE(m_tree.IsFileItem(ChildAt(usb, 6)));
    // The label has lost its ending, but the path keeps the file name as it is on disk, capitals
    // included.
    EXPECT_EQ(m_tree.GetItemPath(ChildAt(usb, 6), TRUE), CString((m_usb + "/book.HHZ").c_str()));

    // Below a shortcut the paths run through its target.
    m_tree.Expand(shortcut, TVE_EXPAND);
    // Alpha holds a single folder, so the first child is "deep".
    const HTREEITEM deep = m_tree.GetChildItem(shortcut);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(m_tree.GetItemPath(deep, TRUE), CString((m_usb + "/Alpha/deep").c_str()));
}

// Nothing below the roots is expanded beforehand: SelectPath has to list each level on its way
// down.
TEST_F(FolderTreeTest, SelectPathFindsADeepFolderFromItsVolume)
{
    fs::create_directories(m_usb + "/Alpha/deep/er/est");
    m_tree.Initialize();
    const std::string deep = m_usb + "/Alpha/deep/er/est";
    // The closing slash must make no difference: the item found is "est", and the selected path
    // comes back without the slash.
    const HTREEITEM item = m_tree.SelectPath((deep + "/").c_str(), FALSE);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(m_tree.GetItemText(item), "est");
    EXPECT_EQ(m_tree.GetSelectedPath(), CString(deep.c_str()));
    // Letter case is looked at only when no exact label matches.
    EXPECT_EQ(m_tree.FindItemByPath((m_usb + "/alpha/DEEP").c_str(), TRUE), m_tree.GetParentItem(m_tree.GetParentItem(item)));
    // A path that ends in a missing folder gives null, not the nearest folder that does exist.
    EXPECT_EQ(m_tree.FindItemByPath((m_usb + "/Alpha/nothere").c_str(), TRUE), nullptr);
    EXPECT_EQ(m_tree.FindItemByPath("", TRUE), nullptr);
    // A folder of the root volume is found from "/".
    EXPECT_NE(m_tree.FindItemByPath(m_home.c_str(), TRUE), nullptr);
}

// The state of a folder tells where pictures were found: in it, only somewhere below it, both, or
// nowhere. The scan is run on the USB volume, then checked in the records, on the items and in the
// saved file.
TEST_F(FolderTreeTest, AScanRecordsEveryFolderMarksTheItemsAndSavesTreedata)
{
    Touch(m_usb + "/Alpha/deep/er/est/x.jpg");
    Touch(m_usb + "/Beta/b.png");
    Touch(m_usb + "/Beta/sub/c.bmp");
    fs::create_directories(m_usb + "/empty");
    fs::create_directory_symlink(m_usb, m_usb + "/loop");
    m_tree.Initialize();
    const HTREEITEM usb = ChildAt(m_tree.m_hComputer, 3);
    // OnScanPictures takes no argument: it works on m_hCurrent, which therefore has to be set
    // first.
    m_tree.m_hCurrent = usb;
    m_tree.OnScanPictures();

    // No picture lies directly in the volume, so it is marked for what lies below, and so is each
    // folder on the way down to "est".
    EXPECT_EQ(m_tree.GetScanState(m_usb.c_str()), scanBelowOnly);
    EXPECT_EQ(m_tree.GetScanState((m_usb + "/Alpha").c_str()), scanBelowOnly);
    EXPECT_EQ(m_tree.GetScanState((m_usb + "/Alpha/deep/er").c_str()), scanBelowOnly);
    EXPECT_EQ(m_tree.GetScanState((m_usb + "/Alpha/deep/er/est").c_str()), scanHere);
    // b.png lies in Beta and c.bmp in its subfolder, which gives the combined state.
    EXPECT_EQ(m_tree.GetScanState((m_usb + "/Beta").c_str()), scanHereAndBelow);
    // scanNone means looked at and nothing found; scanUnknown, for the link below, means never
    // looked at.
    EXPECT_EQ(m_tree.GetScanState((m_usb + "/empty").c_str()), scanNone);
    EXPECT_EQ(m_tree.GetScanState((m_usb + "/loop").c_str()), scanUnknown);

    using C = std::vector<Child>;
    // The link to a folder stays listed after the scan, without being walked.
    EXPECT_EQ(Children(usb), (C{{"Alpha", kindFileSystem},
                                {"Beta", kindFileSystem},
                                {"empty", kindFileSystem},
                                {"loop", kindFileSystem}}));
    int image = -1, selected = -1;
    // Index 1 is Beta, which holds a picture of its own and so shows the pair of scan pictures.
    m_tree.GetItemImage(ChildAt(usb, 1), image, selected);
    EXPECT_EQ(image, CFolderTreeCtrl::kImageScan);
    EXPECT_EQ(selected, CFolderTreeCtrl::kImageScanSelected);

    const std::string treedata = m_data + "/mirovel/treedata";
    ASSERT_TRUE(fs::exists(treedata));
    EXPECT_FALSE(fs::exists(m_install + "/bin/treedata"));
    // The file is a plain row of records of 132 bytes with no header: eight records would make
    // 1056 bytes. A change to the size or layout of the record makes files saved earlier
    // unreadable.
    EXPECT_EQ(fs::file_size(treedata), 132u * m_tree.GetScanRecords().GetCount());
    // A second control that never gets a window. It knows only what it reads from the file, so the
    // right answer proves the round trip.
    CFolderTreeCtrl again;
    again.LoadScanRecords();
    EXPECT_EQ(again.GetScanState((m_usb + "/Beta").c_str()), scanHereAndBelow);
}

// Only the device messages change here. The mount table still names the disc and its folder stays
// on disk, so the children go because of the message alone.
TEST_F(FolderTreeTest, ARemovedDiscLosesItsChildren)
{
    fs::create_directories(m_disc + "/Photos");
    m_tree.Initialize();
    const HTREEITEM disc = m_tree.m_hRemovable;
    ASSERT_NE(disc, nullptr);
    m_tree.Expand(disc, TVE_EXPAND);
    EXPECT_NE(m_tree.GetChildItem(disc), nullptr);
    // 0x8004 is DBT_DEVICEREMOVECOMPLETE and 0x8000, below, DBT_DEVICEARRIVAL. The second argument
    // is 0, so the message names no volume.
    EXPECT_TRUE(m_tree.OnDeviceChange(0x8004, 0));
    EXPECT_EQ(m_tree.GetChildItem(disc), nullptr);
    // The mark for having children must go too, or the tree would still offer to open an empty
    // drive.
    EXPECT_FALSE(m_tree.ItemHasChildren(disc));
    EXPECT_TRUE(m_tree.OnDeviceChange(0x8000, 0));
    EXPECT_TRUE(m_tree.ItemHasChildren(disc));
}

// Volumes mounted and unmounted while the tree shows: the computer root lists them as the mount
// table does, in its order, and the items of the volumes that stayed are left as they were.
TEST_F(FolderTreeTest, TheComputerRootFollowsVolumesMountedAndUnmounted)
{
    const std::string media = fs::path(m_usb).parent_path().string();
    fs::create_directories(m_usb + "/Trip");
    fs::create_directories(media + "/LOOP/Inside");
    fs::create_directories(m_disc + "/Photos");
    // The fixture keeps the path of its table to itself, so it is asked for here. Every later
    // state is made by adding to or cutting from the text read from it.
    const std::string table = MvGetMountTable().GetString();
    const std::string before = mvtest::ReadFile(table);
    m_tree.Initialize();
    const HTREEITEM disc = m_tree.m_hRemovable;
    ASSERT_NE(disc, nullptr);
    // The state that has to survive the changes: an opened disc and a selection inside the stick.
    m_tree.Expand(disc, TVE_EXPAND);
    ASSERT_NE(m_tree.SelectPath((m_usb + "/Trip").c_str(), FALSE), nullptr);
    auto labels = [&] {
        std::vector<std::string> out;
        for (const Child& c : Children(m_tree.m_hComputer))
            out.push_back(c.label);
        return out;
    };
    // The first two labels, desktop and home, are no volumes and stay in front of every expected
    // list.
    const std::vector<std::string> home = {labels()[0], labels()[1]};
    // Waits for the tree to show these volumes. The test sends no device message, so the tree has
    // to notice the rewritten table by itself while messages are pumped. The list is passed by
    // value because the two home labels are put in front of it.
    auto listed = [&](std::vector<std::string> volumes) {
        volumes.insert(volumes.begin(), home.begin(), home.end());
        return mvtest::PumpUntil([&] { return labels() == volumes; }, 60);
    };
    // Must hold before the table is touched, or the waits below would start from a wrong listing.
    ASSERT_TRUE(listed({"/", "USB", "DISC"}));

    // A loop mount comes: listed after the others, and the browsed folder stays selected.
    ASSERT_TRUE(mvtest::WriteFile(table, before + "/dev/loop7 " + media + "/LOOP ext4 rw 0 0\n"));
    EXPECT_TRUE(listed({"/", "USB", "DISC", "LOOP"})) << testing::PrintToString(labels());
    const HTREEITEM loop = m_tree.FindItemByPath((media + "/LOOP").c_str(), FALSE);
    ASSERT_NE(loop, nullptr);
    // The new item must be a full volume item, and one that can be opened: LOOP holds the folder
    // Inside.
    EXPECT_TRUE(m_tree.IsDriveItem(loop));
    EXPECT_TRUE(m_tree.ItemHasChildren(loop));
    EXPECT_EQ(m_tree.GetSelectedPath(), CString((m_usb + "/Trip").c_str()));
    EXPECT_NE(m_tree.GetChildItem(disc), nullptr) << "the disc's folders stay listed";

    // The stick goes, with the selection in it: its item goes, and the folder it was mounted on,
    // listed under the volume that holds it, is selected.
    std::string without = before;
    // Cuts the whole line with its line break. Were the line to start at 40 and its break to stand
    // at 90, 90 + 1 - 40 = 51 characters would go.
    const size_t usbLine = without.find("/dev/sdz1");
    without.erase(usbLine, without.find('\n', usbLine) + 1 - usbLine);
    // The loop line is kept, so the stick is the only difference from the table before.
    ASSERT_TRUE(mvtest::WriteFile(table, without + "/dev/loop7 " + media + "/LOOP ext4 rw 0 0\n"));
    EXPECT_TRUE(listed({"/", "DISC", "LOOP"})) << testing::PrintToString(labels());
    // The path still exists as an ordinary folder of "/", so the selection falls back to it, now
    // as a plain folder item and no longer as a volume.
    EXPECT_EQ(m_tree.GetSelectedPath(), CString(m_usb.c_str()));
    EXPECT_FALSE(m_tree.IsDriveItem(m_tree.GetSelectedItem()));
    // The same handle as at the start: the disc's item was kept, not removed and added again.
    EXPECT_EQ(m_tree.m_hRemovable, disc);
    EXPECT_NE(m_tree.GetChildItem(disc), nullptr);
}

// The pane has a tree of its own, apart from the fixture's, and reports selections through a
// callback.
TEST_F(FolderTreeTest, TheFoldersPaneReportsEachSelectedFolderAndFillsItsSize)
{
    fs::create_directories(m_usb + "/Trip/Day1");
    // Declared before the pane, whose callback refers to it, so it outlives the pane.
    std::vector<std::string> told;
    CFolderDlg pane;
    // Set before Create, so a selection made while the pane is being created would be recorded
    // too.
    pane.m_onFolderSelected = [&](const CString& folder) { told.emplace_back(folder.GetString()); };
    ASSERT_TRUE(pane.Create(&m_host));
    ASSERT_TRUE(pane.m_tree.m_hWnd);
    EXPECT_EQ(pane.m_tree.GetNextSiblingItem(pane.m_tree.GetRootItem()), pane.m_tree.m_hComputer);
    pane.SelectFolder((m_usb + "/Trip/Day1").c_str());
    // Only the last report is compared; how many come on the way to the folder is left open.
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), m_usb + "/Trip/Day1");
    // The desktop item gives the desktop folder of the user's folders.
    pane.m_tree.SelectItem(pane.m_tree.GetChildItem(pane.m_tree.m_hComputer));
    EXPECT_EQ(told.back(), m_home + "/Desk");
    pane.MoveWindow(0, 0, 180, 260);
    CRect window;
    pane.m_tree.GetWindowRect(&window);
    // The tree takes the whole pane, with no margin: 180 by 260, as given to MoveWindow.
    EXPECT_EQ(window.Width(), 180);
    EXPECT_EQ(window.Height(), 260);
    pane.DestroyWindow();
}

} // namespace

namespace {

// The tree's commands on folders of the test's own under the home folder.
class FolderTreeCommandsTest : public FolderTreeTest {
protected:
    // Lays out a fresh folder for each test, work1, work2 and so on, then lists the roots. Message
    // boxes are answered with Yes and their texts kept; other questions are handed back with
    // MV_MODAL_ASK_USER.
    FolderTreeCommandsTest()
    {
        static int made = 0; // the home folder is the run's, shared by every test
        m_root = m_home + "/work" + std::to_string(++made);
        fs::create_directories(m_root + "/a/sub");
        fs::create_directories(m_root + "/b");
        fs::create_directories(m_root + "/target");
        fs::create_directory_symlink(m_root + "/target", m_root + "/short.lnk");
        Touch(m_root + "/book.hhz");
        Touch(m_root + "/target/inside.jpg");
        m_tree.Initialize();
        MvSetModalHook([this](MvModalQuestion& q) {
            if (q.kind == MV_MODAL_MESSAGEBOX)
                m_asked.push_back(q.text.GetString());
            return q.kind == MV_MODAL_MESSAGEBOX ? IDYES : MV_MODAL_ASK_USER;
        });
    }
    // The hook holds a pointer to this object, so it has to go before m_asked does. This
    // destructor runs before the base one, so no hook is left when the windows are destroyed.
    ~FolderTreeCommandsTest() override { MvSetModalHook(nullptr); }
    // Finds an item by its full path, listing the folders on the way; null when the path is not
    // there. Tests call it again after a change to the tree instead of keeping old handles.
    HTREEITEM Item(const std::string& path)
    {
        return m_tree.FindItemByPath(path.c_str(), TRUE);
    }
    // Popup menus answered by menu (the command chosen); message boxes with Yes, their texts kept.
    void AnswerMenus(std::function<int(MvModalQuestion&)> menu)
    {
        // There is one hook at a time, so this replaces the constructor's and has to answer
        // message boxes as well. menu is copied into it, because the hook outlives this call.
        MvSetModalHook([this, menu](MvModalQuestion& q) {
            if (q.kind == MV_MODAL_MESSAGEBOX) {
                m_asked.push_back(q.text.GetString());
                return IDYES;
            }
            return q.kind == MV_MODAL_POPUPMENU ? menu(q) : MV_MODAL_ASK_USER;
        });
    }
    // Finds an entry by its label, for shortcuts and listed files whose label is not their file
    // name. In this class the name hides the struct Child of the base, which is why a loop over
    // Children here uses auto.
    HTREEITEM Child(const std::string& folder, const char* label)
    {
        const HTREEITEM parent = Item(folder);
        m_tree.Expand(parent, TVE_EXPAND); // lists its entries
        return m_tree.FindChildByLabel(parent, label);
    }

    std::string m_root;
    // Texts of the message boxes in the order asked. A test clears it before a step to count the
    // questions of that step alone.
    std::vector<std::string> m_asked;
};

TEST_F(FolderTreeCommandsTest, WithoutACurrentItemOnlyTheWholeTreeCommandsApply)
{
    m_tree.m_hCurrent = nullptr;
    // These commands need an item to work on, so they are off while there is none.
    for (UINT id : {CFolderTreeCtrl::ID_TREE_RENAME, CFolderTreeCtrl::ID_TREE_DELETE, CFolderTreeCtrl::ID_TREE_COPY,
                    CFolderTreeCtrl::ID_TREE_NEW_FOLDER, CFolderTreeCtrl::ID_TREE_SCAN_PICTURES,
                    CFolderTreeCtrl::ID_TREE_ADD_FAVORITE})
        EXPECT_FALSE(m_tree.IsCommandEnabled(id)) << id;
    for (UINT id : {CFolderTreeCtrl::ID_TREE_REFRESH, CFolderTreeCtrl::ID_TREE_SCAN_ALL,
                    CFolderTreeCtrl::ID_TREE_HIDE_FOLDER})
        EXPECT_TRUE(m_tree.IsCommandEnabled(id)) << id;
    // Called directly, past the check of IsCommandEnabled: the functions have to refuse a null
    // item themselves.
    EXPECT_EQ(m_tree.NewFolder(), nullptr);
    EXPECT_FALSE(m_tree.DeleteCurrent(TRUE));
    // An empty parent path followed by "/New folder" would name a folder in the root of the file
    // system.
    EXPECT_FALSE(fs::exists("/New folder"));
    // A volume is never renamed or deleted; the computer root takes no new folder.
    m_tree.m_hCurrent = Item(m_usb);
    EXPECT_FALSE(m_tree.IsCommandEnabled(CFolderTreeCtrl::ID_TREE_RENAME));
    EXPECT_FALSE(m_tree.IsCommandEnabled(CFolderTreeCtrl::ID_TREE_DELETE));
    m_tree.m_hCurrent = m_tree.m_hComputer;
    EXPECT_FALSE(m_tree.IsCommandEnabled(CFolderTreeCtrl::ID_TREE_NEW_FOLDER));
}

// Renaming changes the file on disk and the label together, or neither of them.
TEST_F(FolderTreeCommandsTest, NewFoldersTakeFreeNamesAndItemsRenameTheirFiles)
{
    m_tree.m_hCurrent = Item(m_root + "/b");
    ASSERT_NE(m_tree.NewFolder(), nullptr);
    // Set again, so that the second folder goes into b whatever the first call left as the current
    // item.
    m_tree.m_hCurrent = Item(m_root + "/b");
    const HTREEITEM second = m_tree.NewFolder();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(fs::is_directory(m_root + "/b/New folder"));
    // The first free name has no number and the next one starts at 2.
    EXPECT_TRUE(fs::is_directory(m_root + "/b/New folder(2)"));
    EXPECT_EQ(m_tree.GetItemText(second), "New folder(2)");

    // A folder; a taken name is refused and nothing changes.
    EXPECT_TRUE(m_tree.RenameItem(second, "holiday"));
    EXPECT_TRUE(fs::is_directory(m_root + "/b/holiday"));
    EXPECT_EQ(m_tree.GetItemText(second), "holiday");
    // The message names what holds the name: a folder, or a file.
    Touch(m_root + "/b/notes.txt");
    // Each taken name with the words the message must use for it.
    const std::pair<const char*, const char*> taken[] = {{"New folder", "a folder with the name New folder"},
                                                         {"notes.txt", "a file with the name notes.txt"}};
    for (const auto& [name, said] : taken) {
        // Dropped before each try, so the count below is of this refusal only.
        m_asked.clear();
        EXPECT_FALSE(m_tree.RenameItem(second, name));
        EXPECT_TRUE(fs::is_directory(m_root + "/b/holiday"));
        EXPECT_EQ(m_tree.GetItemText(second), "holiday");
        ASSERT_EQ(m_asked.size(), 1u);
        EXPECT_NE(m_asked[0].find(std::string(said) + " exists already"), std::string::npos) << m_asked[0];
    }

    // A shortcut keeps ".lnk" and its target; a listed file keeps ".hhz".
    EXPECT_TRUE(m_tree.RenameItem(Child(m_root, "short"), "quick"));
    EXPECT_TRUE(fs::is_symlink(m_root + "/quick.lnk"));
    // The link itself was renamed: it still names the old target, and the target keeps its name.
    EXPECT_EQ(fs::read_symlink(m_root + "/quick.lnk"), fs::path(m_root + "/target"));
    EXPECT_TRUE(fs::is_directory(m_root + "/target"));
    EXPECT_TRUE(m_tree.RenameItem(Child(m_root, "book"), "album"));
    EXPECT_TRUE(fs::exists(m_root + "/album.hhz"));
    EXPECT_FALSE(fs::exists(m_root + "/book.hhz"));
}

TEST_F(FolderTreeCommandsTest, FoldersMoveCopyAndGoToTheTrash)
{
    const HTREEITEM a = Item(m_root + "/a");
    const HTREEITEM sub = Item(m_root + "/a/sub");
    const HTREEITEM b = Item(m_root + "/b");
    ASSERT_TRUE(a && sub && b);
    // Refused: onto itself, its parent, its own subfolder, a listed file, the computer root.
    for (HTREEITEM target : {a, Item(m_root), sub, Child(m_root, "book"), m_tree.m_hComputer})
        EXPECT_EQ(m_tree.ValidateDropTarget(a, target), nullptr);
    // The last argument tells copy from move: TRUE copies, as the next step shows, and FALSE
    // moves. Refusing matters most here, since a folder moved into its own subfolder would have no
    // place left.
    EXPECT_FALSE(m_tree.DropFolder(a, sub, FALSE));
    EXPECT_TRUE(fs::is_directory(m_root + "/a/sub"));

    EXPECT_TRUE(m_tree.DropFolder(sub, b, TRUE));
    EXPECT_TRUE(fs::is_directory(m_root + "/a/sub"));
    EXPECT_TRUE(fs::is_directory(m_root + "/b/sub"));
    // Both items are looked up afresh, as the copy before has changed the listing of b.
    EXPECT_TRUE(m_tree.DropFolder(Item(m_root + "/a"), Item(m_root + "/b"), FALSE));
    EXPECT_FALSE(fs::exists(m_root + "/a"));
    EXPECT_TRUE(fs::is_directory(m_root + "/b/a/sub"));
    // The item must leave its old place along with the folder.
    EXPECT_EQ(Item(m_root + "/a"), nullptr);

    m_tree.m_hCurrent = Item(m_root + "/b/a");
    // FALSE sends the folder to the trash, TRUE deletes it for good.
    ASSERT_TRUE(m_tree.DeleteCurrent(FALSE));
    EXPECT_FALSE(fs::exists(m_root + "/b/a"));
    // The trash lies in the test's own data folder, not in the user's.
    EXPECT_TRUE(fs::is_directory(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files/a/sub"));
    m_tree.m_hCurrent = Item(m_root + "/b/sub");
    ASSERT_TRUE(m_tree.DeleteCurrent(TRUE));
    EXPECT_FALSE(fs::exists(m_root + "/b/sub"));
}

// Five folders vanish from disk while their items stay listed. Each then gets one command, which
// must do nothing, say once that the folder is gone, and take its item out.
TEST_F(FolderTreeCommandsTest, ACommandOnAFolderRemovedWhileListedIsRefusedAndTheFolderLeavesTheTree)
{
    const std::string from = mvtest::MakeTempDir("treegone");
    Touch(from + "/x.jpg");
    // One folder for each operation below, in the same order: names[i], gone[i] and operations[i]
    // belong together.
    const char* const names[] = {"g1", "g2", "g3", "g4", "g5"};
    for (const char* name : names)
        fs::create_directories(m_root + "/" + name);
    const HTREEITEM root = Item(m_root);
    // The folders were made after the fixture filled the tree, so the root item is read again
    // before they are looked up.
    m_tree.RefillItem(root, TRUE);
    m_tree.Expand(root, TVE_EXPAND);
    const HTREEITEM a = m_tree.FindChildByLabel(root, "a");
    std::vector<HTREEITEM> gone;
    for (const char* name : names)
        gone.push_back(m_tree.FindChildByLabel(root, name));
    ASSERT_TRUE(a && gone[0] && gone[1] && gone[2] && gone[3] && gone[4]);
    CStringList paths;
    paths.AddTail((from + "/x.jpg").c_str());
    // For the paste among the operations, which takes its files from the clipboard.
    ASSERT_TRUE(CBrowserFileOps::PutFilesOnClipboard(&m_tree, paths));
    // The paste works on the selected folder; when that item goes, the selection has to find
    // another place.
    m_tree.SelectItem(gone[0]);
    for (const char* name : names)
        fs::remove(m_root + "/" + name); // removed from the shell while the tree lists them

    // Kept as functions, so that the loop makes the same checks after each way of reaching a
    // folder.
    const std::function<void()> operations[] = {
        [&] { // paste on the selected folder
            m_tree.m_hCurrent = gone[0];
            m_tree.SendMessage(WM_COMMAND, CFolderTreeCtrl::ID_TREE_PASTE, 0);
        },
        [&] { EXPECT_FALSE(m_tree.DropFileList(paths, gone[1], FALSE)); },
        [&] { EXPECT_FALSE(m_tree.DropFileList(paths, gone[2], TRUE)); },
        [&] { EXPECT_FALSE(m_tree.DropFolder(a, gone[3], FALSE)); },
        [&] { // Delete
            m_tree.m_hCurrent = gone[4];
            EXPECT_FALSE(m_tree.DeleteCurrent(FALSE));
        },
    };
    // The folder's path has to be in the message, so the user can tell which one went.
    for (size_t i = 0; i < std::size(operations); ++i) {
        SCOPED_TRACE(names[i]);
        const std::string folder = m_root + "/" + names[i];
        m_asked.clear();
        operations[i]();
        EXPECT_FALSE(fs::exists(folder)) << "no file, and no folder made again, in its place";
        ASSERT_EQ(m_asked.size(), 1u);
        EXPECT_NE(m_asked[0].find(folder), std::string::npos) << m_asked[0];
        EXPECT_NE(m_asked[0].find("is gone"), std::string::npos) << m_asked[0];
        EXPECT_EQ(m_tree.FindChildByLabel(root, names[i]), nullptr);
    }
    // Only g1 was selected, so the removal of its item is what moved the selection.
    EXPECT_EQ(m_tree.GetSelectedItem(), root) << "the selection went to the parent";
    // What was to be pasted or moved is still in its old place: a refused command must not have
    // taken its source away first.
    EXPECT_TRUE(fs::exists(from + "/x.jpg"));
    EXPECT_TRUE(fs::is_directory(m_root + "/a/sub"));
}

// The trash cannot take the folder: only a yes to deleting it for good takes it from disk and
// from the tree; No and Cancel leave both as they were.
TEST_F(FolderTreeCommandsTest, AFolderTheTrashCannotTakeLeavesTheTreeOnlyWhenDeletedForGood)
{
    // A file of that name keeps the trash folder from being made, so every move to the trash
    // fails.
    ASSERT_TRUE(mvtest::WriteFile(m_data + "/Trash", "a file where the trash folder would be"));
    const HTREEITEM root = Item(m_root);
    const HTREEITEM a = Child(m_root, "a");
    ASSERT_NE(a, nullptr);
    // Lists "sub", so that the tree below a can be checked after a refusal.
    m_tree.Expand(a, TVE_EXPAND);
    // IDYES comes last because it removes the folder; the two answers before it must leave
    // everything ready for another round.
    for (const int answer : {IDNO, IDCANCEL, IDYES}) {
        SCOPED_TRACE(answer);
        std::vector<std::string> forGood;
        // Two questions follow each other. The first, about the trash, is always answered Yes, and
        // only the one with "for good?" gets the answer under test.
        MvSetModalHook([&](MvModalQuestion& q) {
            if (q.kind != MV_MODAL_MESSAGEBOX)
                return MV_MODAL_ASK_USER;
            if (q.text.Find("for good?") < 0)
                return IDYES;
            forGood.emplace_back(q.text.GetString());
            return answer;
        });
        // Both are set: DeleteCurrent works on m_hCurrent, while the checks below look at the
        // selection.
        m_tree.SelectItem(a);
        m_tree.m_hCurrent = a;
        EXPECT_EQ(m_tree.DeleteCurrent(FALSE), answer == IDYES);
        ASSERT_EQ(forGood.size(), 1u);
        EXPECT_NE(forGood[0].find("a cannot be moved to the trash: "), std::string::npos) << forGood[0];
        if (answer == IDYES)
            break;
        EXPECT_TRUE(fs::is_directory(m_root + "/a/sub"));
        // The same handle, so the item was never taken out and listed again.
        EXPECT_EQ(m_tree.FindChildByLabel(root, "a"), a);
        EXPECT_NE(m_tree.FindChildByLabel(a, "sub"), nullptr);
        EXPECT_EQ(m_tree.GetSelectedItem(), a);
    }
    EXPECT_FALSE(fs::exists(m_root + "/a"));
    EXPECT_EQ(m_tree.FindChildByLabel(root, "a"), nullptr);
    // The selection moves on to the folder beside the deleted one, which the browser then lists.
    EXPECT_EQ(m_tree.GetSelectedItem(), m_tree.FindChildByLabel(root, "b"));
}

// The name is taken on disk by the folder itself, so a plain check for an existing name would
// refuse it. It has to count as done, without a message.
TEST_F(FolderTreeCommandsTest, RenamingAFolderToItsOwnNameSaysNothing)
{
    const HTREEITEM b = Item(m_root + "/b");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(m_tree.RenameItem(b, "b"));
    EXPECT_TRUE(m_asked.empty());
    EXPECT_EQ(m_tree.GetItemText(b), "b");
    EXPECT_TRUE(fs::is_directory(m_root + "/b"));
}

TEST_F(FolderTreeCommandsTest, FilesPastedOnAShortcutGoToItsTargetAndFavouritesReplaceLinks)
{
    const std::string from = mvtest::MakeTempDir("treefrom");
    Touch(from + "/x.jpg");
    CStringList paths;
    paths.AddTail((from + "/x.jpg").c_str());
    // FALSE copies here, as the source left in place shows, while for DropFolder FALSE means move.
    // Take care not to mix up the two flags.
    ASSERT_TRUE(m_tree.DropFileList(paths, Child(m_root, "short"), FALSE));
    EXPECT_TRUE(fs::exists(m_root + "/target/x.jpg"));
    EXPECT_TRUE(fs::exists(from + "/x.jpg"));

    // Twice: the second asks and replaces the link itself; the folder it named is untouched.
    ASSERT_TRUE(m_tree.AddFavorite(Item(m_root + "/target")));
    // The link is named after the last part of the folder's path, with ".lnk" added.
    const std::string link = std::string(m_tree.m_strFavorites.GetString()) + "/target.lnk";
    EXPECT_EQ(fs::read_symlink(link), fs::path(m_root + "/target"));
    // A different folder with the same last part, so its favourite wants the same link name.
    fs::create_directories(m_root + "/other/target");
    // The new folder was made behind the tree's back, so the listing is refreshed before it is
    // looked up.
    m_tree.RefillItem(Item(m_root), TRUE);
    ASSERT_TRUE(m_tree.AddFavorite(Item(m_root + "/other/target")));
    // m_asked was never cleared in this test, so one entry means that neither the paste nor the
    // first favourite asked anything.
    EXPECT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(fs::read_symlink(link), fs::path(m_root + "/other/target"));
    EXPECT_TRUE(fs::exists(m_root + "/target/inside.jpg"));
    EXPECT_NE(m_tree.FindChildByLabel(m_tree.m_hFavorites, "target"), nullptr);
}

// The tree has its own image list: fixed pictures at the front and, from place 10 on, copies of
// pictures of the shared list. Indexes and pixels are both compared, since a right index alone
// could still show a wrong picture.
TEST_F(FolderTreeCommandsTest, ItemsShowThePicturesOfTheirKinds)
{
    CImageList* own = m_tree.GetImageList(TVSIL_NORMAL);
    CImageList* shared = CSysImageList::GetList();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(shared, nullptr);
    // The pair of pictures of an item: first the normal one, then the one shown while it is
    // selected.
    auto images = [&](HTREEITEM item) {
        int image = -1, selected = -1;
        m_tree.GetItemImage(item, image, selected);
        return std::pair{image, selected};
    };
    // A picture of the shared list sits at its index + 10, the same picture.
    auto copied = [&](int index, int sysIndex) {
        return index == sysIndex + 10 && IconPixels(*own, index, RGB(255, 255, 255)) ==
                                             IconPixels(*shared, sysIndex, RGB(255, 255, 255));
    };
    // The tree's own pictures from the resource library.
    for (int i : {CFolderTreeCtrl::kImageScan, CFolderTreeCtrl::kImageScanSelected, CFolderTreeCtrl::kImageListedFile})
        EXPECT_TRUE(HasPicture(*own, i)) << i;
    EXPECT_NE(IconPixels(*own, CFolderTreeCtrl::kImageScan, RGB(255, 255, 255)),
              IconPixels(*own, CFolderTreeCtrl::kImageScanSelected, RGB(255, 255, 255)));
    const HTREEITEM desktop = m_tree.GetChildItem(m_tree.m_hComputer);
    EXPECT_TRUE(copied(images(desktop).first, CSysImageList::GetNamedIconIndex("user-desktop")));
    EXPECT_TRUE(copied(images(m_tree.m_hComputer).first, CSysImageList::GetNamedIconIndex("computer")));
    EXPECT_TRUE(copied(images(m_tree.m_hFavorites).first, CSysImageList::GetNamedIconIndex("user-bookmarks")));
    const HTREEITEM usb = Item(m_usb);
    ASSERT_NE(usb, nullptr);
    // A volume takes its picture from the shared list, hence 10 or more; which one is left open.
    EXPECT_GE(images(usb).first, 10);
    EXPECT_TRUE(HasPicture(*own, images(usb).first));
    // A folder without pictures found: its own closed and open pictures.
    const HTREEITEM a = Child(m_root, "a");
    const std::string pathA = m_root + "/a";
    EXPECT_TRUE(copied(images(a).first, CSysImageList::GetIconIndex(pathA.c_str())));
    EXPECT_TRUE(copied(images(a).second, CSysImageList::GetIconIndex(pathA.c_str(), SHGFI_OPENICON)));
    // Scan states: pictures here (the scan pictures), below only (the program's own picture).
    m_tree.SetScanState(pathA.c_str(), scanHere, a);
    EXPECT_EQ(images(a), (std::pair{CFolderTreeCtrl::kImageScan, CFolderTreeCtrl::kImageScanSelected}));
    const HTREEITEM b = Child(m_root, "b");
    m_tree.SetScanState((m_root + "/b").c_str(), scanBelowOnly, b);
    EXPECT_TRUE(copied(images(b).first, CSysImageList::GetIconIndex(MvGetExecutablePath())));
    // A listed file and a shortcut: their fixed places, the shortcut's with the link arrow.
    EXPECT_EQ(images(Child(m_root, "book")), (std::pair{CFolderTreeCtrl::kImageListedFile,
                                                         CFolderTreeCtrl::kImageListedFile}));
    // Places 0 and 1 hold the shortcut's picture, normal and selected.
    EXPECT_EQ(images(Child(m_root, "short")), (std::pair{0, 1}));
    const int linked = CSysImageList::GetIconIndex(MvGetExecutableFolder(), SHGFI_LINKOVERLAY);
    ASSERT_GE(linked, 0);
    EXPECT_EQ(IconPixels(*own, 0, RGB(255, 255, 255)), IconPixels(*shared, linked, RGB(255, 255, 255)));
}

// The menu's commands act on the item the menu was opened for: the highlighted one for Shift+F10
// (not the one F5 refreshed before), the one under the pointer for a right-click, which opens
// the menu at the pointer.
TEST_F(FolderTreeCommandsTest, TheMenusCommandsActOnTheItemItWasOpenedFor)
{
    QWidget* client = MvWindowClientWidget(m_tree.m_hWnd);
    ASSERT_NE(client, nullptr);
    // The events go to the Qt widget inside the tree's window, so they take the way of real input.
    QTreeWidget* view = client->findChild<QTreeWidget*>();
    ASSERT_NE(view, nullptr);
    const HTREEITEM a = Child(m_root, "a"), b = Child(m_root, "b");
    ASSERT_TRUE(a && b);
    // What was seen when a menu opened: its place on the screen, and whether Copy, Rename and
    // Delete could be chosen.
    struct Shown {
        CPoint at;
        bool copy, rename, remove;
    };
    std::vector<Shown> menus;
    // Read when a menu opens, not when the hook is set, so a test picks the command just before it
    // opens the menu.
    UINT choose = 0;
    AnswerMenus([&](MvModalQuestion& q) {
        auto on = [&](UINT id) { return !(GetMenuState(q.menu, id, MF_BYCOMMAND) & MF_GRAYED); };
        menus.push_back({q.pt, on(CFolderTreeCtrl::ID_TREE_COPY), on(CFolderTreeCtrl::ID_TREE_RENAME),
                         on(CFolderTreeCtrl::ID_TREE_DELETE)});
        // Shift, held for Shift+F10, is let go while the menu is open.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
        QApplication::sendEvent(view, &release);
        return static_cast<int>(choose);
    });
    // The command a menu posted, and whatever it posts in turn.
    auto run = [] { mvtest::DrainMessages(); };
    // Right-clicks the one item with this label and gives the screen position of the click. A
    // label that is missing or not unique gives (-1, -1), and a timer that never came (-2, -2);
    // neither equals a real menu position.
    auto rightClick = [&](const char* label) {
        const QList<QTreeWidgetItem*> found = view->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.size() != 1)
            return CPoint(-1, -1);
        // The rectangle of an item is in viewport coordinates, so the mouse events are sent to the
        // viewport, not to the view.
        const QPoint local = view->visualItemRect(found[0]).center();
        const QPoint global = view->viewport()->mapToGlobal(local);
        // A timer's message taken since the last click, as happens while the user moves on.
        bool ticked = false;
        m_tree.SetTimer(9, 10);
        mvtest::PumpUntil([&] { return ticked; }, std::chrono::seconds(30),
                          [&](const MSG& msg) { ticked = ticked || msg.message == WM_TIMER; });
        m_tree.KillTimer(9);
        if (!ticked)
            return CPoint(-2, -2);
        // The last two arguments differ as with a real mouse: the right button is held during the
        // press and no longer at the release.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(local), QPointF(global), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &e);
        }
        run();
        return CPoint(global.x(), global.y());
    };

    // F5 on a, Down to b, Shift+F10 > Delete: b to the trash, a kept.
    m_tree.SelectItem(a);
    view->setFocus();
    PressKey(view, Qt::Key_F5, Qt::NoModifier);
    PressKey(view, Qt::Key_Down, Qt::NoModifier);
    // b must be right below a, or the Delete that follows would hit another folder.
    ASSERT_EQ(m_tree.GetSelectedItem(), b);
    choose = CFolderTreeCtrl::ID_TREE_DELETE;
    m_asked.clear();
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(view, &shift);
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
    QApplication::sendEvent(view, &f10);
    // F10 let go after Shift, which was let go in the menu: without it.
    QKeyEvent f10Up(QEvent::KeyRelease, Qt::Key_F10, Qt::NoModifier);
    QApplication::sendEvent(view, &f10Up);
    run();
    // Exactly one menu: letting go of F10 without Shift must not open another.
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(m_asked, std::vector<std::string>{"Move b to the trash?"});
    EXPECT_FALSE(fs::exists(m_root + "/b"));
    EXPECT_TRUE(fs::is_directory(m_data + "/Trash/files/b")) << "b was not moved to the trash";
    EXPECT_TRUE(fs::is_directory(m_root + "/a/sub"));

    // A right-click on target: the menu at the pointer, for target; its Copy, then Paste from a's.
    choose = CFolderTreeCtrl::ID_TREE_COPY;
    const CPoint pointer = rightClick("target");
    ASSERT_EQ(menus.size(), 2u);
    // Both in screen coordinates, so the menu opened exactly where the click was.
    EXPECT_EQ(menus[1].at, pointer);
    EXPECT_TRUE(menus[1].copy && menus[1].rename && menus[1].remove);
    choose = CFolderTreeCtrl::ID_TREE_PASTE;
    rightClick("a");
    ASSERT_EQ(menus.size(), 3u);
    // The file in it shows that the folder came with its contents.
    EXPECT_TRUE(fs::exists(m_root + "/a/target/inside.jpg")) << "target was not pasted into a";
    // Would be there had Copy taken a itself instead of target.
    EXPECT_FALSE(fs::exists(m_root + "/a/a"));
}

TEST_F(FolderTreeCommandsTest, KeysPressedInTheTreeActOnTheSelectedItem)
{
    std::vector<std::string> properties;
    std::vector<UINT> menuLast;
    // Three kinds of question are answered: the properties window, whose path is noted and which
    // counts as opened; the menu, whose last command is noted and which closes with no choice (0);
    // and message boxes, with Yes.
    MvSetModalHook([&](MvModalQuestion& q) {
        if (q.kind == MV_MODAL_SHELLOPEN && q.caption == "properties") {
            properties.push_back(q.fileName.GetString());
            return IDOK;
        }
        if (q.kind == MV_MODAL_POPUPMENU) {
            menuLast.push_back(GetMenuItemID(q.menu, GetMenuItemCount(q.menu) - 1));
            return 0;
        }
        return q.kind == MV_MODAL_MESSAGEBOX ? IDYES : MV_MODAL_ASK_USER;
    });
    // Real key presses on the tree's own widget, as the user types them.
    QWidget* client = MvWindowClientWidget(m_tree.m_hWnd);
    ASSERT_NE(client, nullptr);
    QTreeWidget* view = client->findChild<QTreeWidget*>();
    ASSERT_NE(view, nullptr);
    auto press = [&](int key, int mods = Qt::NoModifier) { PressKey(view, key, mods); };
    const HTREEITEM sub = Child(m_root + "/a", "sub");
    ASSERT_NE(sub, nullptr);
    m_tree.SelectItem(sub);
    press(Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(properties, std::vector<std::string>{m_root + "/a/sub"});
    // Backspace goes to the parent; Enter opens nothing.
    press(Qt::Key_Backspace);
    EXPECT_EQ(m_tree.GetSelectedItem(), Item(m_root + "/a"));
    press(Qt::Key_Return);
    EXPECT_EQ(m_tree.GetSelectedItem(), Item(m_root + "/a"));
    EXPECT_TRUE(fs::exists(m_root + "/a"));
    // Shift+F10: the tree's menu, Properties last.
    press(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(menuLast, std::vector<UINT>{CFolderTreeCtrl::ID_TREE_PROPERTIES});
    // Delete: the selected folder to the trash.
    m_tree.SelectItem(Child(m_root, "b"));
    press(Qt::Key_Delete);
    EXPECT_FALSE(fs::exists(m_root + "/b"));
    EXPECT_EQ(Child(m_root, "b"), nullptr);
    // The computer root has no properties; the command from the menu asks for the current item.
    m_tree.SelectItem(m_tree.m_hComputer);
    press(Qt::Key_Return, Qt::AltModifier);
    // Still the one from before: no question was asked for the computer root.
    EXPECT_EQ(properties.size(), 1u);
    // The selection stays on the computer root, so getting a's path shows that the command goes by
    // m_hCurrent.
    m_tree.m_hCurrent = Item(m_root + "/a");
    m_tree.SendMessage(WM_COMMAND, CFolderTreeCtrl::ID_TREE_PROPERTIES, 0);
    EXPECT_EQ(properties.back(), m_root + "/a");
    // No file manager to ask: nothing, silently.
    MvSetModalHook([](MvModalQuestion& q) { return q.kind == MV_MODAL_SHELLOPEN ? IDCANCEL : MV_MODAL_ASK_USER; });
    EXPECT_FALSE(m_tree.ShowProperties());
}

} // namespace

namespace {

// A volume unmounted while the tree's menu is up: the command chosen then, on the volume or on a
// folder in it, does nothing but say the folder is gone, naming it. Nothing is made, deleted or
// pasted anywhere, neither in the mount point left behind nor in the root; the volume leaves the tree.
TEST_F(FolderTreeCommandsTest, ACommandOnAVolumeUnmountedWhileItsMenuWasOpenDoesNothingButSaySo)
{
    const std::string table = mvtest::MakeTempDir("unmount") + "/mounts";
    // Both states of the table differ only in the stick's line; the fixture's disc is left out of
    // both.
    const std::string mounted = "/dev/vda / ext4 rw 0 0\n/dev/sdz1 " + m_usb + " vfat rw 0 0\n";
    const std::string from = mvtest::MakeTempDir("unmount-from");
    Touch(from + "/x.jpg");
    CStringList paths;
    paths.AddTail((from + "/x.jpg").c_str());
    ASSERT_TRUE(CBrowserFileOps::PutFilesOnClipboard(&m_tree, paths));
    // Compared before and after instead of expecting none, so that a folder of this name already
    // in the root does not fail the test.
    const bool rootHadNewFolder = fs::exists("/New folder");
    UINT choose = 0;
    AnswerMenus([&](MvModalQuestion&) {
        // The volume goes while the menu is open; the tree hears of it before the command.
        mvtest::WriteFile(table, "/dev/vda / ext4 rw 0 0\n");
        // SendMessage returns only when the tree has handled the removal, so the chosen command
        // always comes after it.
        m_tree.SendMessage(WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
        return static_cast<int>(choose);
    });
    // Both places, the volume and a folder in it, against commands that would make, delete, paste
    // or rename something.
    const struct Case {
        const char* folder; // under the volume; empty for the volume itself
        UINT command;
    } cases[] = {
        {"", CFolderTreeCtrl::ID_TREE_NEW_FOLDER},     {"photos", CFolderTreeCtrl::ID_TREE_NEW_FOLDER},
        {"photos", CFolderTreeCtrl::ID_TREE_DELETE},   {"", CFolderTreeCtrl::ID_TREE_DELETE},
        {"photos", CFolderTreeCtrl::ID_TREE_PASTE},    {"", CFolderTreeCtrl::ID_TREE_PASTE},
        {"photos", CFolderTreeCtrl::ID_TREE_RENAME},
    };
    for (const Case& c : cases) {
        const std::string folder = *c.folder ? m_usb + "/" + c.folder : m_usb;
        SCOPED_TRACE(folder + " " + std::to_string(c.command));
        // Each case leaves the stick unmounted. The folder, the table and the arrival message
        // bring it back for the next one.
        fs::create_directories(m_usb + "/photos");
        ASSERT_TRUE(mvtest::WriteFile(table, mounted));
        MvSetMountTable(table.c_str());
        m_tree.SendMessage(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
        const HTREEITEM item = *c.folder ? Child(m_usb, c.folder) : Item(m_usb);
        ASSERT_NE(item, nullptr);
        // Makes sure that the item really stands for the folder under test before it is taken
        // away.
        ASSERT_EQ(m_tree.GetItemPath(item, TRUE), CString(folder.c_str()));
        m_asked.clear();
        choose = c.command;
        // ShowContextMenu is called without a click or key before it, so the item it is for has to
        // be set by hand.
        m_tree.m_hCurrent = item;
        m_tree.ShowContextMenu(CPoint(5, 5));
        // The posted command runs here, when its item has already left the tree.
        mvtest::DrainMessages();

        ASSERT_EQ(m_asked.size(), 1u);
        EXPECT_NE(m_asked[0].find(folder + " is gone"), std::string::npos) << m_asked[0];
        // The mount point is still a folder with photos in it, so looking whether the path exists
        // is not enough: the command has to know that the volume went.
        EXPECT_TRUE(fs::is_directory(m_usb + "/photos")) << "nothing deleted in the mount point left behind";
        for (const std::string& in : {m_usb, m_usb + "/photos"}) {
            EXPECT_EQ(fs::exists(in + "/New folder"), false) << in;
            EXPECT_EQ(fs::exists(in + "/x.jpg"), false) << in;
        }
        EXPECT_EQ(fs::exists("/New folder"), rootHadNewFolder);
        for (const auto& root : Children(m_tree.m_hComputer))
            EXPECT_NE(root.label, "USB") << "the volume left the tree";
    }
}

// A folder renamed by another program while its name was edited: the rename says it is gone, as
// Delete does, and the tree lists what the disk holds.
TEST_F(FolderTreeCommandsTest, ARenameOfAFolderRenamedMeanwhileSaysItIsGone)
{
    const std::string from = m_root + "/b";
    const HTREEITEM b = Child(m_root, "b");
    ASSERT_NE(b, nullptr);
    // The tree is not told, so b is still listed and its item still names the old path.
    fs::rename(from, m_root + "/b2"); // another program
    m_asked.clear();
    EXPECT_FALSE(m_tree.RenameItem(b, "c"));
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_NE(m_asked[0].find(from + " was not renamed: the folder is gone"), std::string::npos) << m_asked[0];
    // The plain words take the place of the system's own error text.
    EXPECT_EQ(m_asked[0].find("No such file"), std::string::npos) << m_asked[0];
    const HTREEITEM root = Item(m_root);
    EXPECT_EQ(m_tree.FindChildByLabel(root, "b"), nullptr);
    // The test asks for no refresh: the failed rename itself has to list the parent again, which
    // brings in the new name.
    EXPECT_NE(m_tree.FindChildByLabel(root, "b2"), nullptr);
    EXPECT_FALSE(fs::exists(m_root + "/c"));
}

} // namespace
