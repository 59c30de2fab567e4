// Frames, menus, keys, cursors and texts from a resource module.
#include <gtest/gtest.h>

#include <vector>

#include "tests/window/WindowTestSupport.h"

namespace {

// These tests load a resource DLL, make it the current resource module and check that menus,
// accelerator keys, cursors and message texts come out of it. The fixture swaps the module in
// before a test and puts the previous one back afterwards. Key messages are handed straight to the
// frame, whose command handlers note their ids in a shared list. The last test does without the
// module and covers failed lookups and menu item states.
constexpr UINT kMainMenu = 128;
constexpr UINT kDeleteCommand = 57632; // the module's Delete key

std::vector<UINT> g_commands;

class CResFrame : public CFrameWnd {
protected:
    void OnOpen() { g_commands.push_back(ID_FILE_OPEN); }
    void OnClear() { g_commands.push_back(kDeleteCommand); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CResFrame, CFrameWnd)
ON_COMMAND(ID_FILE_OPEN, &CResFrame::OnOpen)
ON_COMMAND(kDeleteCommand, &CResFrame::OnClear)
END_MESSAGE_MAP()

struct ResModule : ::testing::Test {
    HINSTANCE module = nullptr;
    HINSTANCE previous = nullptr;
    void SetUp() override
    {
        module = LoadLibrary(MIROVEL_BUILD_DIR "/tests/TestRes.dll");
        ASSERT_NE(module, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(module);
    }
    void TearDown() override
    {
        // The old handle goes back first, so that the current resource handle never names an
        // unloaded module.
        AfxSetResourceHandle(previous);
        if (module)
            FreeLibrary(module);
    }
};

} // namespace

TEST_F(ResModule, FrameTakesItsMenuAndKeysFromTheModule)
{
    // There is no delete, because an MFC frame window deletes itself when its window is destroyed.
    // The pointer must not be used after DestroyWindow.
    auto* frame = new CResFrame;
    ASSERT_TRUE(frame->LoadFrame(kMainMenu, WS_OVERLAPPEDWINDOW));
    CMenu* bar = frame->GetMenu();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuItemCount(), 2u);
    CString text;
    bar->GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_EQ(text, CString("&File"));
    CMenu* file = bar->GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetMenuItemID(0), ID_FILE_OPEN);
    EXPECT_EQ(file->GetMenuItemID(1), 0u) << "separator";
    EXPECT_EQ(file->GetMenuItemID(2), ID_APP_EXIT);
    CMenu* view = bar->GetSubMenu(1);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED);
    ASSERT_NE(view->GetSubMenu(1), nullptr);
    EXPECT_EQ(view->GetSubMenu(1)->GetMenuItemID(0), 33001u);

    // The Delete key is an accelerator without modifiers; Ctrl+O needs the Control key.
    g_commands.clear();
    // A true result means the key was translated into a command and needs no further dispatch.
    // Neither the plain O nor the key release matches, so the list ends with one entry.
    MSG del{frame->m_hWnd, WM_KEYDOWN, VK_DELETE, 1, 0, {0, 0}};
    EXPECT_TRUE(frame->PreTranslateMessage(&del));
    MSG plainO{frame->m_hWnd, WM_KEYDOWN, 'O', 1, 0, {0, 0}};
    EXPECT_FALSE(frame->PreTranslateMessage(&plainO));
    MSG up{frame->m_hWnd, WM_KEYUP, VK_DELETE, 1, 0, {0, 0}};
    EXPECT_FALSE(frame->PreTranslateMessage(&up));
    EXPECT_EQ(g_commands, (std::vector<UINT>{kDeleteCommand}));
    frame->DestroyWindow();
}

TEST_F(ResModule, CursorsAndMessageTextsByNumber)
{
    HCURSOR pen = LoadCursor(module, MAKEINTRESOURCE(320));
    EXPECT_NE(pen, nullptr);
    EXPECT_EQ(LoadCursor(module, MAKEINTRESOURCE(320)), pen) << "one handle per cursor";
    EXPECT_EQ(LoadCursor(module, MAKEINTRESOURCE(999)), nullptr);
    EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), LoadCursor(nullptr, IDC_ARROW));
    EXPECT_NE(LoadCursor(nullptr, IDC_WAIT), LoadCursor(nullptr, IDC_ARROW));
    HCURSOR old = SetCursor(pen);
    EXPECT_EQ(GetCursor(), pen);
    // Puts the old cursor back before the fixture frees the module that pen came from.
    SetCursor(old);

    CString seen;
    // The hook answers in place of a real box, so the test does not wait for a user.
    MvSetModalHook([&](MvModalQuestion& q) {
        seen = q.text;
        return IDOK;
    });
    EXPECT_EQ(AfxMessageBox(26320, MB_ICONINFORMATION), IDOK);
    // The hook holds a reference to the local string and must be removed before that goes out of
    // scope.
    MvSetModalHook(nullptr);
    EXPECT_EQ(seen, CString("The file does not exist."));
}

TEST(Menus, MissingResourcesAndBadPositionsFailClearly)
{
    EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(4242)), nullptr);
    CMenu m;
    EXPECT_FALSE(m.LoadMenu(4242));
    m.CreatePopupMenu();
    m.AppendMenu(MF_STRING, 10, "Ten");
    EXPECT_EQ(m.EnableMenuItem(11, MF_GRAYED), static_cast<UINT>(-1));
    EXPECT_EQ(m.GetMenuItemID(5), static_cast<UINT>(-1));
    EXPECT_FALSE(m.DeleteMenu(3, MF_BYPOSITION));
    // The item exists but is a plain string, so it has no submenu.
    EXPECT_EQ(m.GetSubMenu(0), nullptr);
    // EnableMenuItem returns the state before the change: the first call reports enabled while
    // graying the item, the second reports grayed while enabling it.
    EXPECT_EQ(m.EnableMenuItem(10, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(m.EnableMenuItem(10, MF_ENABLED), MF_GRAYED);
}
