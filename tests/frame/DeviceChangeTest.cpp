// A volume that comes or goes is told to the main window; the folders pane's tree follows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "frame/MainFrm.h"
#include "platform/shell/Volumes.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/TestSupport.h"

namespace {

constexpr WPARAM kArrival = 0x8000;        // DBT_DEVICEARRIVAL
constexpr WPARAM kRemoveComplete = 0x8004; // DBT_DEVICEREMOVECOMPLETE

TEST(MainFrameDeviceChange, ReachesTheFolderTreeWithItsEventAndData)
{
    apptest::ClearProfile();
    const std::string install = apptest::MakeInstallation();
    const std::string disc = mvtest::MakeTempDir("media") + "/DISC";
    std::filesystem::create_directories(disc + "/Photos");
    const std::string table = mvtest::MakeTempDir("mounts") + "/mounts";
    mvtest::WriteFile(table, "/dev/vda / ext4 rw 0 0\n/dev/sr9 " + disc + " iso9660 ro 0 0\n");
    MvSetMountTable(table.c_str());

    auto app = std::make_unique<apptest::TestApp>(install);
    ASSERT_TRUE(app->InitInstance());
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    CFolderTreeCtrl& tree = frame->m_dlgFolderPane.m_dlgFolder.m_tree;
    ASSERT_NE(tree.GetSafeHwnd(), nullptr);
    const HTREEITEM item = tree.m_hRemovable;
    ASSERT_NE(item, nullptr);
    tree.Expand(item, TVE_EXPAND);
    ASSERT_NE(tree.GetChildItem(item), nullptr);

    // Any other event leaves the tree as it is.
    EXPECT_TRUE(frame->SendMessage(WM_DEVICECHANGE, 0x0007, 0));
    EXPECT_NE(tree.GetChildItem(item), nullptr);
    // The disc taken out: its item is emptied; put back: it can be opened again.
    EXPECT_TRUE(frame->SendMessage(WM_DEVICECHANGE, kRemoveComplete, 0));
    EXPECT_EQ(tree.GetChildItem(item), nullptr);
    EXPECT_FALSE(tree.ItemHasChildren(item));
    EXPECT_TRUE(frame->SendMessage(WM_DEVICECHANGE, kArrival, 0));
    EXPECT_TRUE(tree.ItemHasChildren(item));

    app.reset();
    MvSetMountTable(nullptr);
}

} // namespace
