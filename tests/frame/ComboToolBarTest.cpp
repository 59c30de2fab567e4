// Toolbars with pickers: the gaps their children leave, their image lists, the floating frame's close
// box and the dialog toolbar's update target.
#include <gtest/gtest.h>

#include "frame/ComboToolBar.h"
#include "tests/frame/FrameTestSupport.h"

namespace {

constexpr UINT kPictureBitmap = 537;
constexpr UINT kPictureBarId = 59411;
// The message map below gives kCmdOne a command handler and an update handler, but kCmdTwo an
// update handler alone.
constexpr UINT kCmdOne = 32962;
constexpr UINT kCmdTwo = 32966;

class ComboToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources.Loaded());
        frame = frametest::MakeDockFrame();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        // The frame window goes first, which also destroys the windows of its child bars. The bar
        // objects stay allocated and are deleted afterwards.
        if (frame->m_hWnd)
            frame->DestroyWindow();
        for (CComboToolBar* b : bars)
            delete b;
        frametest::DrainMessages();
    }
    CComboToolBar* MakeBar(UINT id, int buttons)
    {
        auto* b = new CComboToolBar;
        // The bar is listed before its window is created, so TearDown frees it even if creation
        // fails.
        bars.push_back(b);
        // An ASSERT macro needs a function that returns void, so this helper reports failure with
        // EXPECT and goes on.
        EXPECT_TRUE(b->CreateEx(frame, TBSTYLE_FLAT,
                                WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_SIZE_DYNAMIC,
                                CRect(0, 0, 0, 0), id));
        std::vector<UINT> ids;
        for (int i = 0; i < buttons; ++i)
            ids.push_back(static_cast<UINT>(33000 + i));
        b->SetButtons(ids.data(), buttons);
        // EnableDocking sets up the docking data that MFC needs before DockControlBar or
        // FloatControlBar may be called for the bar.
        b->EnableDocking(CBRS_ALIGN_ANY);
        return b;
    }
    static DWORD FloatingFrameStyle(CControlBar* b)
    {
        // A floating bar's dock bar sits in a mini frame, whose style is wanted here. A docked bar
        // gives 0, so a missing style bit alone does not prove that the bar floats.
        return b->IsFloating() ? b->m_pDockBar->GetParent()->GetStyle() : 0;
    }

    frametest::EditorResources resources;
    CFrameWnd* frame = nullptr;
    std::vector<CComboToolBar*> bars;
};

TEST_F(ComboToolBarTest, APickerLeavesAn87PixelGapAndAnEditFieldA182PixelGap)
{
    CComboToolBar* b = MakeBar(59407, 6);
    CRect before;
    // The place is noted before anything is added, because the picker must later start at this
    // same left edge.
    b->GetItemRect(2, &before);
    ASSERT_TRUE(b->AddComboBox(2, CZoomCombo::kFullList));
    ASSERT_TRUE(b->AddEditDialog(4));
    CRect gap, edit, next;
    b->GetItemRect(2, &gap);
    // Rectangles are read after both additions, as widening item 2 also moves item 4 to the right.
    b->GetItemRect(4, &edit);
    b->GetItemRect(5, &next);
    EXPECT_EQ(gap.Width(), 87);
    EXPECT_EQ(edit.Width(), 182);
    EXPECT_EQ(next.left, edit.right);
    // Adding a picker replaces the button at that index and does not insert a new one, so items 4
    // and 5 keep their numbers.
    EXPECT_EQ(b->GetItemID(2), CComboToolBar::ID_ZOOM_COMBO);
    EXPECT_EQ(b->GetItemID(4), CComboToolBar::ID_BAR_EDIT);
    EXPECT_TRUE(b->GetButtonStyle(2) & TBBS_SEPARATOR);
    // The picker sits at the button's place, 85 px wide and as tall as a closed box.
    CRect combo;
    b->m_wndZoom.GetWindowRect(&combo);
    b->ScreenToClient(&combo);
    EXPECT_EQ(combo.left, before.left);
    // The picker is 2 pixels narrower than its gap, 85 in 87. The edit dialog leaves the same 2
    // pixels, 180 in 182.
    EXPECT_EQ(combo.Width(), 85);
    EXPECT_LT(combo.Height(), 40);
    EXPECT_TRUE(b->m_wndZoom.IsWindowVisible());
    EXPECT_EQ(b->m_wndZoom.GetParent(), b);
    // The edit dialog is a child of the toolbar with its text field.
    EXPECT_EQ(b->m_dlgEdit.GetParent(), b);
    EXPECT_NE(b->m_dlgEdit.GetDlgItem(CBarEditDlg::IDC_BAR_EDIT_TEXT), nullptr);
    CRect dlg;
    b->m_dlgEdit.GetWindowRect(&dlg);
    EXPECT_EQ(dlg.Width(), 180);
    b->m_dlgEdit.SetDlgItemText(CBarEditDlg::IDC_BAR_EDIT_TEXT, "note");
    // UpdateData(TRUE) copies from the field to the member; until then m_strText does not follow
    // the typed text.
    b->m_dlgEdit.UpdateData(TRUE);
    EXPECT_EQ(b->m_dlgEdit.m_strText, CString("note"));
}

TEST_F(ComboToolBarTest, ABadButtonIndexLeavesTheBarAsItWas)
{
    CComboToolBar* b = MakeBar(59407, 3);
    // With three buttons the valid indexes are 0 to 2, so 7 is past the end and -1 before the
    // start.
    EXPECT_FALSE(b->AddComboBox(7, CZoomCombo::kFullList));
    EXPECT_FALSE(b->AddEditDialog(-1));
    // The refused call must not leave a picker window behind, and the last button keeps its
    // command, 33000 + 2.
    EXPECT_EQ(b->m_wndZoom.GetSafeHwnd(), nullptr);
    EXPECT_EQ(b->GetItemID(2), 33002u);
}

TEST_F(ComboToolBarTest, ImagesComeMaskedFromTheResourceLibrary)
{
    CComboToolBar* b = MakeBar(kPictureBarId, 4);
    ASSERT_TRUE(b->LoadImages(kPictureBitmap, kPictureBitmap, 0));
    auto hot = reinterpret_cast<HIMAGELIST>(b->SendMessage(TB_GETHOTIMAGELIST));
    auto normal = reinterpret_cast<HIMAGELIST>(b->SendMessage(TB_GETIMAGELIST));
    ASSERT_NE(hot, nullptr);
    ASSERT_NE(normal, nullptr);
    // Both lists come from the same bitmap, yet each state must have an image list of its own.
    EXPECT_NE(hot, normal);
    EXPECT_EQ(CImageList::FromHandle(normal)->GetImageCount(), 4);
    SIZE size{};
    CImageList::FromHandle(normal)->GetImageSize(&size);
    EXPECT_EQ(size.cx, 16);
    EXPECT_EQ(size.cy, 16);
    // The light grey of the bitmap is transparent: the bar's face shows through.
    frame->DockControlBar(b);
    // Invalidate with UpdateWindow paints the bar at once, so that GetPixel below reads finished
    // pixels.
    b->Invalidate();
    b->UpdateWindow();
    CRect item;
    b->GetItemRect(0, &item);
    CClientDC dc(b);
    // The 16-pixel picture is centred in the button, so this x is its left column, and 3 pixels
    // below the button's top lies near its upper corner.
    int x = item.left + (item.Width() - 16) / 2, y = item.top + 3;
    EXPECT_EQ(dc.GetPixel(x, y), GetSysColor(COLOR_BTNFACE));
    // A missing bitmap is reported.
    CComboToolBar* other = MakeBar(59412, 2);
    EXPECT_FALSE(other->LoadImages(4321, 4321, 0));
}

TEST_F(ComboToolBarTest, TheNoSystemMenuBarLosesItsCloseBoxAtEachFloating)
{
    CComboToolBar* picture = MakeBar(kPictureBarId, 4);
    // The option is set before the bar first floats, since the close box is taken off when the
    // floating frame appears.
    picture->SetNoSysMenu(TRUE);
    CComboToolBar* plain = MakeBar(59412, 3);
    frame->DockControlBar(picture);
    frame->DockControlBar(plain);
    frame->FloatControlBar(picture, CPoint(200, 200));
    frame->FloatControlBar(plain, CPoint(400, 200));
    EXPECT_EQ(FloatingFrameStyle(picture) & WS_SYSMENU, 0u);
    EXPECT_TRUE(picture->m_bSysMenuRemoved);
    EXPECT_NE(FloatingFrameStyle(plain) & WS_SYSMENU, 0u) << "a bar without the option keeps it";
    // Docked and floated again: a new frame, again without the close box.
    frame->DockControlBar(picture, AFX_IDW_DOCKBAR_TOP);
    // Docking clears the flag. Were it left set, the next floating frame would count as already
    // handled and keep its close box.
    EXPECT_FALSE(picture->m_bSysMenuRemoved);
    frame->FloatControlBar(picture, CPoint(250, 260));
    EXPECT_EQ(FloatingFrameStyle(picture) & WS_SYSMENU, 0u);
    auto* mini = static_cast<CMiniFrameWnd*>(picture->m_pDockBar->GetParent());
    // An empty rectangle shows that the frame has no area left for a close box, beyond the style
    // bit being cleared.
    EXPECT_TRUE(mini->CloseBoxRect().IsRectEmpty());
}

// A window that is not a frame, with update handlers for two commands.
class CPaneWnd : public CWnd {
public:
    BOOL m_enableTwo = FALSE;
    BOOL Make(CWnd* parent)
    {
        return CreateEx(0, nullptr, "pane", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), parent, 4000);
    }

protected:
    void OnOne() {}
    void OnUpdateOne(CCmdUI* ui) { ui->Enable(TRUE); }
    // Calling Enable settles the state here, so MFC's rule of disabling commands without a handler
    // does not step in for kCmdTwo.
    void OnUpdateTwo(CCmdUI* ui) { ui->Enable(m_enableTwo); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPaneWnd, CWnd)
ON_COMMAND(kCmdOne, &CPaneWnd::OnOne)
ON_UPDATE_COMMAND_UI(kCmdOne, &CPaneWnd::OnUpdateOne)
ON_UPDATE_COMMAND_UI(kCmdTwo, &CPaneWnd::OnUpdateTwo)
END_MESSAGE_MAP()

TEST_F(ComboToolBarTest, ADialogToolBarUpdatesAgainstItsOwnerOrItsParentWhileVisible)
{
    CPaneWnd pane;
    ASSERT_TRUE(pane.Make(frame));
    CDialogToolBar tools;
    ASSERT_TRUE(
        tools.CreateEx(&pane, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0), 100));
    const UINT ids[] = {kCmdOne, kCmdTwo};
    tools.SetButtons(ids, 2);
    // Sending the message runs the update at once, with no wait for idle processing. TRUE asks for
    // commands without a handler to be disabled.
    tools.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_FALSE(tools.GetButtonStyle(0) & TBBS_DISABLED);
    EXPECT_TRUE(tools.GetButtonStyle(1) & TBBS_DISABLED) << "the parent's handler disables it";
    // Hidden, nothing is updated.
    pane.m_enableTwo = TRUE;
    // The pane would now enable the second button, so its staying disabled shows that a hidden bar
    // skips the update.
    tools.ShowWindow(SW_HIDE);
    tools.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_TRUE(tools.GetButtonStyle(1) & TBBS_DISABLED);
    tools.ShowWindow(SW_SHOW);
    tools.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_FALSE(tools.GetButtonStyle(1) & TBBS_DISABLED);
    // Another owner decides from now on, and its commands reach it.
    CPaneWnd owner;
    ASSERT_TRUE(owner.Make(frame));
    // The new owner's m_enableTwo is still FALSE while the pane's is TRUE, so the button turning
    // disabled again proves which window was asked.
    tools.SetOwnerWnd(&owner);
    EXPECT_EQ(tools.GetOwner(), &owner);
    tools.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_TRUE(tools.GetButtonStyle(1) & TBBS_DISABLED);
    // The windows are destroyed while their C++ objects still exist, the toolbar before the pane
    // that is its parent.
    tools.DestroyWindow();
    pane.DestroyWindow();
    owner.DestroyWindow();
}

} // namespace
