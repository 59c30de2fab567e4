// The main window as the document template makes it: its bars, drop-down menus, tips, status values
// and placement.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <filesystem>

#include "document/PalDoc.h"
#include "frame/MainFrm.h"
#include "platform/window/WndImpl.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/TestSupport.h"

namespace {

using apptest::TestApp;

// Exercises the running editor's main window from creation to closing, along with a few static
// helpers that work without one. A fixture test clears the profile, makes an installation and,
// through Start, runs InitInstance and gets the frame; it then checks the frame's members directly
// or sends it the messages a user's action would cause. Tests of stored placements write the
// WindowPos profile entry first, because the frame reads it while it is being created, and closing
// the frame writes the same entry back. Tip and status texts are checked as plain functions of
// their arguments. Popup menus and questions are answered by a hook or a script, so no test waits
// for a user.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A WindowPos entry left by an earlier test would be loaded by the next start and change
        // the window's size and state, so the profile goes first.
        apptest::ClearProfile();
        install = apptest::MakeInstallation();
    }
    // Starts the editor; the profile may hold a placement first.
    CMainFrame* Start(const char* windowPos = nullptr)
    {
        // Returns null when InitInstance fails or the main window is of another class, so callers
        // assert on the result before using it. The pointer belongs to the app's window; calling
        // Start again replaces the app that it came from.
        app = std::make_unique<TestApp>(install);
        if (windowPos) {
            // The entry has to be in the profile before InitInstance, which creates the frame and
            // with it reads the placement. Written afterwards it would have no effect on this
            // start.
            app->SetUpWithoutWindows();
            app->WriteProfileString("Settings", "WindowPos", windowPos);
        }
        if (!app->InitInstance())
            return nullptr;
        return dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    }
    // The default is an empty string, so an entry that was not written reads as empty, and IsEmpty
    // tells that closing saved nothing.
    CString StoredPlacement() { return app->GetProfileString("Settings", "WindowPos", ""); }

    std::string install;
    std::unique_ptr<TestApp> app;
};

TEST_F(MainFrameTest, CreationBuildsTheToolbarsAsTheTablesSay)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    struct Bar {
        CComboToolBar* bar;
        UINT id;
        DWORD style;
        int buttons;
        bool visible;
        const char* title;
    } bars[] = {
        {&frame->m_wndMainToolBar, 59412, 0x2834 | CBRS_GRIPPER, 10, false, "Tools"},
        {&frame->m_wndStandardToolBar, 59407, 0x2834 | CBRS_GRIPPER, 17, false, "Standard"},
        {&frame->m_wndModeToolBar, 59405, 0x2832 | CBRS_GRIPPER, 9, true, "Tools"},
        {&frame->m_wndObjectToolBar, 59410, 0x2832 | CBRS_GRIPPER, 11, false, "Zoom and Objects"},
        {&frame->m_wndImageToolBar, 59402, 0x2832 | CBRS_GRIPPER, 17, true, "Zoom and Objects"},
        {&frame->m_wndMarkerToolBar, 59404, 0x2832 | CBRS_GRIPPER, 3, true, "Tools"},
        {&frame->m_wndPictureToolBar, 59411, 0x2834 | CBRS_GRIPPER, 4, false, "Picture"},
    };
    // Hidden bars go through the same checks as shown ones: all seven must exist after creation,
    // with visibility as their only difference in state.
    for (const Bar& b : bars) {
        SCOPED_TRACE(b.id);
        ASSERT_NE(b.bar->GetSafeHwnd(), nullptr);
        EXPECT_EQ(static_cast<UINT>(b.bar->GetDlgCtrlID()), b.id);
        // Docking and floating change a bar's alignment, border and floating bits, so both sides
        // drop them. What remains of 0x2834 is 0x34, compared together with the gripper bit.
        EXPECT_EQ(b.bar->GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_FLOATING),
                  b.style & ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY));
        EXPECT_EQ(b.bar->GetCount(), b.buttons);
        EXPECT_EQ(b.bar->IsVisible(), b.visible);
        CString title;
        b.bar->GetWindowText(title);
        EXPECT_EQ(title, CString(b.title));
        // This extended style makes a toolbar draw a separate arrow beside its drop-down buttons;
        // the split buttons need it to have an arrow part to press.
        EXPECT_EQ(b.bar->SendMessage(TB_GETEXTENDEDSTYLE), static_cast<LRESULT>(TBSTYLE_EX_DRAWDDARROWS));
    }
    // Drop-down buttons, whole drop-downs and the pickers' gaps.
    EXPECT_EQ(frame->m_wndStandardToolBar.GetButtonStyle(0) & 0xFF, 0x08u);
    EXPECT_EQ(frame->m_wndStandardToolBar.GetButtonStyle(1) & 0xFF, 0x08u);
    // The mask keeps the button's style byte and leaves out its state. 0x08 is a split button with
    // its own arrow; 0x88 adds 0x80, the whole drop-down, where a press anywhere on the button
    // opens the menu.
    EXPECT_EQ(frame->m_wndMainToolBar.GetButtonStyle(3) & 0xFF, 0x88u);
    EXPECT_EQ(frame->m_wndModeToolBar.GetButtonStyle(6) & 0xFF, 0x88u);
    EXPECT_EQ(frame->m_wndPictureToolBar.GetButtonStyle(1) & 0xFF, 0x88u);
    // The gap is the last item of each of these bars: index 16 of 17, 10 of 11 and 16 of 17.
    // Adding a button to one of them moves the gap, and both the count above and the index here
    // must follow.
    for (auto [bar, index] :
         {std::pair{&frame->m_wndStandardToolBar, 16}, std::pair{&frame->m_wndObjectToolBar, 10},
          std::pair{&frame->m_wndImageToolBar, 16}}) {
        CRect gap;
        bar->GetItemRect(index, &gap);
        EXPECT_EQ(gap.Width(), 87);
        EXPECT_EQ(bar->GetItemID(index), CComboToolBar::ID_ZOOM_COMBO);
        EXPECT_NE(bar->m_wndZoom.GetSafeHwnd(), nullptr);
        // The image toolbar's picker zooms the cut-out pane's viewer, the object toolbar's the page view
        // once it has its size; the standard toolbar's has no target of its own.
        CWnd* target = bar == &frame->m_wndImageToolBar ? &frame->m_dlgPictureEdit.m_wndViewer : nullptr;
        if (bar == &frame->m_wndObjectToolBar)
            target = frame->GetActiveView();
        EXPECT_EQ(bar->m_wndZoom.m_pTarget, target);
    }
    // Labels, every one a string of the resource library.
    EXPECT_EQ(frame->m_wndModeToolBar.GetButtonText(6), CString("Background"));
    EXPECT_EQ(frame->m_wndModeToolBar.GetButtonText(2), CString("Mark"));
    EXPECT_EQ(frame->m_wndMainToolBar.GetButtonText(6), CString("Layers"));
    // The standard toolbar's buttons have no label, unlike those of the mode and main toolbars.
    EXPECT_TRUE(frame->m_wndStandardToolBar.GetButtonText(0).IsEmpty());
    // Docking: main and standard docked on top, the picture toolbar floating out of sight with no close box.
    EXPECT_EQ(frame->m_wndMainToolBar.m_pDockBar, frame->GetControlBar(AFX_IDW_DOCKBAR_TOP));
    EXPECT_EQ(frame->m_wndStandardToolBar.m_pDockBar, frame->GetControlBar(AFX_IDW_DOCKBAR_TOP));
    // The next lines go through the dock bar to its parent, the small frame of a floating bar, so
    // a bar that does not float must stop the test here.
    ASSERT_TRUE(frame->m_wndPictureToolBar.IsFloating());
    CWnd* mini = frame->m_wndPictureToolBar.m_pDockBar->GetParent();
    CRect miniRect;
    mini->GetWindowRect(&miniRect);
    EXPECT_EQ(miniRect.TopLeft(), CPoint(-300, -300));
    // A caption shows its close box only with WS_SYSMENU, so leaving the style out keeps the user
    // from closing the bar this way.
    EXPECT_EQ(mini->GetStyle() & WS_SYSMENU, 0u);
    EXPECT_FALSE(mini->IsWindowVisible());
    EXPECT_EQ(frame->m_wndModeToolBar.m_pDockBar, nullptr) << "not dockable: it stays in the top row";
    // The frame's own state.
    EXPECT_EQ(frame->m_nWorkMode, -1);
    EXPECT_TRUE(frame->m_bPicturePane);
    // Start was called without a placement and the profile was cleared, so there was nothing to
    // load.
    EXPECT_FALSE(frame->m_bPlacementLoaded);
}

// Panes hidden at start are checked like the shown one, with their dock side and child dialog:
// everything is built when the frame is created, not when a pane is first shown.
TEST_F(MainFrameTest, PanesAndTheToolboxAreMadeWithTheirChildDialogs)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    struct Pane {
        CSizingDialogBar* bar;
        UINT id;
        bool visible;
        DWORD side;
        CWnd* child;
        const char* title;
    } panes[] = {
        {&frame->m_wndFoldersPane, 17005, false, CBRS_ALIGN_LEFT, &frame->m_dlgFolderPane, "Folders"},
        {&frame->m_wndBrowserPane, 17004, false, CBRS_ALIGN_LEFT, &frame->m_dlgBrowserBar, "Browser"},
        {&frame->m_wndLayersPane, 17009, false, CBRS_ALIGN_RIGHT, &frame->m_dlgLayers, "Layers"},
        {&frame->m_wndPicturePane, 59401, true, CBRS_ALIGN_LEFT, &frame->m_dlgPictureEdit, "Picture"},
        {&frame->m_wndPreviewPane, 17006, false, CBRS_ALIGN_LEFT, &frame->m_dlgPreviewPane, "Picture"},
        {&frame->m_wndNavigatorPane, 17007, false, CBRS_ALIGN_LEFT, &frame->m_dlgNavigator, "Navigator"},
    };
    for (const Pane& p : panes) {
        SCOPED_TRACE(p.id);
        ASSERT_NE(p.bar->GetSafeHwnd(), nullptr);
        EXPECT_EQ(static_cast<UINT>(p.bar->GetDlgCtrlID()), p.id);
        EXPECT_EQ(p.bar->IsVisible(), p.visible);
        EXPECT_EQ(p.bar->DockSide(), p.side);
        // Left and right are the only sides allowed, so a pane cannot be docked above or below the
        // page view.
        EXPECT_EQ(p.bar->m_dwDockStyle, CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
        EXPECT_TRUE(p.bar->GetBarStyle() & CBRS_SIZE_DYNAMIC);
        EXPECT_TRUE(p.bar->GetBarStyle() & CBRS_HIDE_INPLACE);
        EXPECT_EQ(p.bar->m_pChildDlg, p.child);
        // The dialog is a member of the frame, but its parent window is the pane, so it moves and
        // hides with the pane.
        EXPECT_EQ(p.child->GetParent(), p.bar);
        EXPECT_EQ(p.bar->m_strTitle, CString(p.title));
    }
    // The layers dialog is hidden in its own right, apart from its pane being hidden.
    EXPECT_FALSE(frame->m_dlgLayers.IsWindowVisible());
    // The toolbox floats hidden out of sight, its dialog at (7, 10) in the bar.
    ASSERT_TRUE(frame->m_wndToolBoxBar.IsFloating());
    EXPECT_FALSE(frame->m_wndToolBoxBar.IsVisible());
    CRect mini;
    frame->m_wndToolBoxBar.m_pDockBar->GetParent()->GetWindowRect(&mini);
    EXPECT_EQ(mini.TopLeft(), CPoint(-300, -300));
    CRect box;
    frame->m_dlgToolBox.GetWindowRect(&box);
    // GetWindowRect gives screen coordinates. They are turned into the bar's own before comparing,
    // as the bar itself floats at (-300, -300).
    frame->m_wndToolBoxBar.ScreenToClient(&box);
    EXPECT_EQ(box.TopLeft(), CPoint(7, 10));
    CString text;
    frame->m_wndToolBoxBar.GetWindowText(text);
    EXPECT_EQ(text, CString("Toolbox"));
}

TEST_F(MainFrameTest, TheToolboxStacksItsSevenRowsWithLinesUnderTheGroups)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    // Command ids from top to bottom and left to right. The order is what the user sees, so
    // swapping two entries in a row counts as a change of layout.
    const UINT rows[7][3] = {{32928, 32927, 32929}, {32930, 32931, 32941}, {32900, 32901, 32902},
                             {32903, 32932, 32933}, {32937, 32939, 32940}, {32938, 32925, 32926},
                             {32904, 32905, 32906}};
    // Carries the bottom edge of the row before. Starting at 0 also requires the first row to
    // touch the top of the dialog.
    int top = 0;
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i + 1);
        CDialogToolBar& bar = frame->m_dlgToolBox.m_bars[static_cast<size_t>(i)];
        ASSERT_NE(bar.GetSafeHwnd(), nullptr);
        EXPECT_EQ(bar.GetParent(), &frame->m_dlgToolBox);
        // The seven rows share one control id, so a row is told from the others by its place in
        // m_bars; looking it up by id would not tell them apart.
        EXPECT_EQ(bar.GetDlgCtrlID(), 59392);
        ASSERT_EQ(bar.GetCount(), 3);
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(bar.GetItemID(b), rows[i][b]);
        // Rows 2, 5 and 7 end a group with a line under them.
        const bool line = i == 1 || i == 4 || i == 6;
        EXPECT_EQ((bar.GetBarStyle() & CBRS_BORDER_BOTTOM) != 0, line);
        // The parent is the toolbox dialog but the owner is the frame. A toolbar sends its
        // commands to its owner, so without this the buttons' commands would go to the dialog.
        EXPECT_EQ(bar.m_pOwnerWnd, frame);
        EXPECT_EQ(bar.GetOwner(), frame);
        // Stacked from the top in table order.
        CRect r;
        bar.GetWindowRect(&r);
        frame->m_dlgToolBox.ScreenToClient(&r);
        // Rows must touch: each top equals the bottom of the row before, so a gap or an overlap of
        // one pixel fails.
        EXPECT_EQ(r.top, top);
        EXPECT_GT(r.Height(), 0);
        top = r.bottom;
    }
    // Its tips are the main window's.
    TOOLTIPTEXT tip{};
    // The notification is sent to the dialog, not the frame, so a correct tip shows that the
    // dialog passes the request on. The ANSI form is used because the text is read as bytes from
    // szText.
    tip.hdr.code = TTN_NEEDTEXTA;
    tip.hdr.idFrom = 32930;
    frame->m_dlgToolBox.SendMessage(WM_NOTIFY, 32930, reinterpret_cast<LPARAM>(&tip));
    EXPECT_STREQ(tip.szText, "Rectangle Selection");
}

TEST_F(MainFrameTest, AHiddenChildDialogStaysHiddenWhenItsPaneIsShown)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(frame->m_wndFoldersPane.IsVisible());
    // The last argument turns off delayed showing, so the pane's state can be checked on the next
    // line without pumping messages.
    frame->ShowControlBar(&frame->m_wndFoldersPane, TRUE, FALSE);
    ASSERT_TRUE(frame->m_wndFoldersPane.IsVisible());
    // The window's record gives access to the Qt widget that the screen shows. Its visibility is
    // kept apart from the window's own flag and could differ from it when a parent is shown, so
    // both are checked.
    auto rec = mvwin::FindWnd(frame->m_dlgFolderPane.m_hWnd);
    ASSERT_TRUE(rec && rec->outer);
    EXPECT_FALSE(frame->m_dlgFolderPane.IsWindowVisible());
    EXPECT_FALSE(rec->outer->isVisible()) << "what the screen shows agrees with the window's state";
    // Showing the dialog itself must reach the widget, which proves that the earlier hidden state
    // was not just a widget that cannot be shown.
    frame->m_dlgFolderPane.ShowWindow(SW_SHOW);
    EXPECT_TRUE(rec->outer->isVisible());
}

TEST_F(MainFrameTest, LayoutPanesGivesThePicturePaneWhatTheOthersLeave)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    // Sums the heights of the bars that take space at the top and bottom of the client area. It
    // holds as long as each toolbar stands in a row of its own, as at start.
    auto rowsAndStatus = [&] {
        int taken = 0;
        for (CControlBar* bar : {static_cast<CControlBar*>(&frame->m_wndModeToolBar),
                                 static_cast<CControlBar*>(&frame->m_wndImageToolBar),
                                 static_cast<CControlBar*>(&frame->m_wndMarkerToolBar),
                                 static_cast<CControlBar*>(&frame->m_wndStatusBar)}) {
            CRect r;
            bar->GetWindowRect(&r);
            taken += r.Height();
        }
        return taken;
    };
    frame->LayoutPanes();
    CRect client;
    frame->GetClientRect(&client);
    // With a client area of 800 by 600 and bars taking 100, h is 600 - 100 - 5 = 495. The full
    // length is then 800 by 498 and the breadth 803 by 495.
    int h = client.Height() - rowsAndStatus() - 5;
    EXPECT_EQ(frame->m_wndPicturePane.m_szFullLength, CSize(client.Width(), h + 3));
    EXPECT_EQ(frame->m_wndPicturePane.m_szBreadth, CSize(client.Width() + 3, h));
    EXPECT_EQ(frame->m_wndPreviewPane.m_szBreadth, CSize(client.Width() + 3, h));
    EXPECT_FALSE(frame->m_bBrowseMode);
    // A visible folders pane takes its width (less 2) from the picture pane's.
    frame->ShowControlBar(&frame->m_wndFoldersPane, TRUE, FALSE);
    // Showing a pane is not relied on to refresh the sizes checked below; the layout is run again
    // explicitly. With a client 800 wide and a folders pane 200 wide, the breadth becomes 800 -
    // 198 + 3 = 605.
    frame->LayoutPanes();
    CRect folders;
    frame->m_wndFoldersPane.GetWindowRect(&folders);
    EXPECT_EQ(frame->m_wndPicturePane.m_szBreadth.cx, client.Width() - (folders.Width() - 2) + 3);
    // The navigator keeps the page's proportions.
    CSize page = dynamic_cast<CPalDoc*>(frame->GetActiveDocument())->GetCanvasSize();
    // The canvas size is divided below, so an empty page must stop the test first.
    ASSERT_GT(page.cx, 0);
    CSize nav = frame->m_wndNavigatorPane.m_szFloat;
    double ratio = static_cast<double>(page.cx) / page.cy;
    // Five pixels of the navigator's height are not part of the page's picture. For a page twice
    // as wide as high, a navigator 100 wide should be 55 high: 100 / (55 - 5) = 2. The tolerance
    // covers rounding to whole pixels.
    EXPECT_NEAR(static_cast<double>(nav.cx) / (nav.cy - 5), ratio, 0.05);
    EXPECT_LE(nav.cx, frame->m_wndNavigatorPane.m_sizeDefault.cx);
}

TEST_F(MainFrameTest, ToolbarsSharingARowCountOnce)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    frame->LayoutPanes();
    // The height with every toolbar in a row of its own, kept as the base for the comparison after
    // the move.
    int separate = frame->m_wndPicturePane.m_szFullLength.cy;
    // The marker toolbar moved into the mode toolbar's row: its height no longer counts.
    CRect mode, marker;
    frame->m_wndModeToolBar.GetWindowRect(&mode);
    frame->m_wndMarkerToolBar.GetWindowRect(&marker);
    // MoveWindow places a child in its parent's client coordinates, while GetWindowRect gives
    // screen ones; without the conversion the marker bar would land in the wrong row.
    frame->ScreenToClient(&mode);
    frame->ScreenToClient(&marker);
    frame->m_wndMarkerToolBar.MoveWindow(mode.right, mode.top, marker.Width(), marker.Height());
    frame->LayoutPanes();
    // The height freed by the shared row goes to the picture pane. If the marker bar is 28 high,
    // the full length grows by exactly 28.
    EXPECT_EQ(frame->m_wndPicturePane.m_szFullLength.cy, separate + marker.Height());
}

TEST_F(MainFrameTest, ABarThatCannotBeMadeFailsTheWindowsCreation)
{
    // A resource module without the status bar's indicator strings.
    const std::string other = mvtest::MakeTempDir("install");
    std::filesystem::create_directories(other + "/bin");
    // Linking the test module under the editor's name makes the app load it as its own resources,
    // which then lack the strings the status bar needs.
    std::filesystem::create_symlink(MIROVEL_BUILD_DIR "/tests/TestRes.dll", other + "/bin/vantrel.dll");
    // Declared before the app, the script is still in place while InitInstance fails and while the
    // app is destroyed.
    apptest::ModalScript script;
    TestApp broken(other);
    EXPECT_FALSE(broken.InitInstance());
    EXPECT_EQ(broken.m_pMainWnd, nullptr);
    // No window of the failed frame is left behind.
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST_F(MainFrameTest, DropDownsOpenTheirSubmenuAtTheButtonsBottomLeftAndTheChoiceIsRouted)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    // Both bars are hidden at start and must be shown before their buttons are pressed. The mode
    // toolbar is visible already.
    frame->ShowControlBar(&frame->m_wndMainToolBar, TRUE, FALSE);
    frame->ShowControlBar(&frame->m_wndStandardToolBar, TRUE, FALSE);
    struct Row {
        CComboToolBar* bar;
        UINT command;
        UINT firstItem; // the submenu's first command
    } rows[] = {{&frame->m_wndMainToolBar, 32967, 32971},     {&frame->m_wndMainToolBar, 32968, 33042},
                {&frame->m_wndMainToolBar, 32975, 32976},     {&frame->m_wndMainToolBar, 32964, 33047},
                {&frame->m_wndStandardToolBar, 32961, 33010}, {&frame->m_wndStandardToolBar, 10100, 33066},
                {&frame->m_wndModeToolBar, 32975, 32976}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        UINT shownFirst = 0;
        POINT at{};
        // The hook stands in for the popup: it notes the menu's first command and the point it was
        // opened at, then answers as if the user had picked that first item. It refers to locals
        // of this loop pass, so it is removed before they go out of scope.
        MvSetModalHook([&](MvModalQuestion& q) {
            shownFirst = GetMenuItemID(q.menu, 0);
            at = q.pt;
            return static_cast<int>(row.firstItem);
        });
        int index = row.bar->CommandToIndex(row.command);
        // A command missing from the bar gives a negative index, which must not reach GetItemRect.
        ASSERT_GE(index, 0);
        CRect button;
        row.bar->GetItemRect(index, &button);
        // The arrow part of a split button, or anywhere on a whole drop-down.
        CPoint press(button.right - 3, button.CenterPoint().y);
        // Press and release are both sent, so the test holds whichever of the two opens the menu.
        // Three pixels from the right edge lies in a split button's arrow.
        row.bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
        row.bar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(press.x, press.y));
        MvSetModalHook(nullptr);
        EXPECT_EQ(shownFirst, row.firstItem);
        CPoint corner(button.left, button.bottom);
        // The menu opens at a screen position, while the button's rectangle is in the toolbar's
        // client coordinates.
        row.bar->ClientToScreen(&corner);
        EXPECT_EQ(CPoint(at), corner);
        MSG msg;
        // The choice is posted to the frame, not sent, so it waits in the queue. Taking it out
        // also keeps this row's command from being found by the next one.
        ASSERT_TRUE(PeekMessage(&msg, frame->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
        EXPECT_EQ(LOWORD(msg.wParam), row.firstItem);
    }
}

TEST_F(MainFrameTest, HoveringAButtonPromptsItsCommandInTheStatusLine)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(0), CString("Ready"));
    CRect open;
    frame->m_wndModeToolBar.GetItemRect(0, &open);
    // The move is sent straight to the toolbar, so the result does not depend on where the real
    // cursor is.
    frame->m_wndModeToolBar.SendMessage(WM_MOUSEMOVE, 0,
                                        MAKELPARAM(open.CenterPoint().x, open.CenterPoint().y));
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(0), CString("Opens a picture"));
    CRect gap;
    // Item 1 is a gap between buttons and has no command. Moving there must bring back the idle
    // text and not leave the last prompt standing.
    frame->m_wndModeToolBar.GetItemRect(1, &gap);
    frame->m_wndModeToolBar.SendMessage(WM_MOUSEMOVE, 0,
                                        MAKELPARAM(gap.CenterPoint().x, gap.CenterPoint().y));
    EXPECT_EQ(frame->m_wndStatusBar.GetPaneText(0), CString("Ready"));
}

TEST_F(MainFrameTest, TipsComeFromTheCommandsStringsAndTheUndoStepsName)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    // Asks the frame for a tip as the tooltip control would. The result starts at -1, so finding 0
    // proves that the handler set it. The request counts as handled even when no text is found,
    // and the tip is then empty.
    auto tipOf = [&](UINT_PTR id, UINT flags = 0) {
        TOOLTIPTEXT ttt{};
        ttt.hdr.code = TTN_NEEDTEXT;
        ttt.hdr.idFrom = id;
        ttt.uFlags = flags;
        LRESULT result = -1;
        EXPECT_TRUE(frame->GetToolTipText(&ttt.hdr, &result));
        EXPECT_EQ(result, 0);
        return CString(ttt.lpszText);
    };
    EXPECT_EQ(tipOf(33042), CString("Insert Picture"));
    // Id 0 belongs to a separator, which has no tip.
    EXPECT_EQ(tipOf(0), CString());
    EXPECT_EQ(tipOf(12345), CString()) << "no string, no tip";
    // A child window is named by its handle: its control id decides.
    EXPECT_EQ(tipOf(reinterpret_cast<UINT_PTR>(frame->m_wndStandardToolBar.m_wndZoom.m_hWnd), TTF_IDISHWND),
              CString("Zoom"));
    auto* doc = dynamic_cast<CPalDoc*>(frame->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    // The document's label is shown exactly as it stands and replaces the command's own string, so
    // the tip can name the step that would be undone.
    doc->m_strUndoLabel = "Undo Move (Ctrl+Z)";
    EXPECT_EQ(tipOf(ID_EDIT_UNDO), CString("Undo Move (Ctrl+Z)"));
}

TEST(TipTextTest, LongTextIsCutToEightyBytesOnACharacterBoundary)
{
    struct Case {
        std::string text;
        size_t expectedBytes;
    } cases[] = {
        {std::string(100, 'a'), 80},
        {std::string(79, 'a') + "\xC3\xA9", 79},     // the two-byte letter would end past 80
        {std::string(78, 'a') + "\xC3\xA9", 80},     // it fits exactly
        {std::string(78, 'a') + "\xE6\x99\xAF", 78}, // a three-byte character does not
        {"short", 5},
    };
    for (const Case& c : cases) {
        char buffer[80 + 1];
        // Filling the buffer with a letter makes a missing terminator visible: the length measured
        // below would run past the expected one.
        std::memset(buffer, 'x', sizeof buffer);
        // The size passed is that of the whole buffer including the terminator, so 81 leaves room
        // for 80 bytes of text and 80 for 79.
        CMainFrame::CopyTipText(buffer, sizeof buffer, c.text.c_str());
        EXPECT_EQ(std::strlen(buffer), c.expectedBytes) << c.text;
        // Comparing with a prefix of the source shows that the text was only shortened, with no
        // byte changed or added at the cut.
        EXPECT_EQ(std::string(buffer), c.text.substr(0, c.expectedBytes));
    }
    // The notification's own 80-byte buffer keeps room for the ending.
    char small[80];
    // Plain letters have no boundary to respect, so this copy fills all 79 places that the
    // terminator leaves.
    CMainFrame::CopyTipText(small, sizeof small, std::string(100, 'b').c_str());
    EXPECT_EQ(std::strlen(small), 79u);
}

TEST(StatusTextTest, ValuesShowAsThePanesWriteThem)
{
    // The arguments are the position, the size, the angle, the cursor, two flags and the colour.
    // The size is scaled by 0.96, so 100 by 250 reads 96 by 240; further down 1 still reads 1, so
    // 0.96 is rounded and not cut to 0.
    auto texts = CMainFrame::StatusTexts(12, -4, 100, 250, 30, 7, 8, TRUE, FALSE, RGB(153, 102, 51));
    EXPECT_EQ(texts[1], CString("12, -4"));
    EXPECT_EQ(texts[2], CString("96, 240"));
    EXPECT_EQ(texts[3], CString("-30\xC2\xB0 "));
    EXPECT_EQ(texts[4], CString("7, 8"));
    EXPECT_EQ(texts[5], CString("153"));
    EXPECT_EQ(texts[6], CString("102"));
    // Colour values are padded with spaces to three characters, so 51 becomes " 51" and 0 becomes
    // "  0", and the digits stay aligned as the colour changes.
    EXPECT_EQ(texts[7], CString(" 51"));
    struct Angle {
        long angle;
        const char* shown;
    } angles[] = {{0, "0"}, {30, "-30"}, {90, "-90"}, {180, "180"}, {270, "90"}, {359, "1"}};
    // The shown angle is the negated one brought above -180 and up to 180: 30 gives -30, 180 stays
    // 180 because -180 is left out, 270 gives -270 + 360 = 90, and 359 gives 1. The degree sign is
    // two bytes in UTF-8.
    for (const Angle& a : angles)
        EXPECT_EQ(CMainFrame::StatusTexts(0, 0, 0, 0, a.angle, 0, 0, TRUE, FALSE, 0)[3],
                  CString(a.shown) + "\xC2\xB0 ");
    EXPECT_EQ(CMainFrame::StatusTexts(0, 0, 1, 1, 0, 0, 0, TRUE, FALSE, 0)[2], CString("1, 1"));
    auto start = CMainFrame::StatusTexts(0, 0, 0, 0, 0, 0, 0, TRUE, FALSE, 0);
    EXPECT_EQ(start[1], CString("0, 0"));
    EXPECT_EQ(start[5], CString("  0"));
    // With the first flag off, every value pane is empty whatever the second flag says. Index 0 is
    // left out because that pane holds the prompt, not a value.
    auto hidden = CMainFrame::StatusTexts(1, 2, 3, 4, 5, 6, 7, FALSE, TRUE, 0);
    for (int i = 1; i < 8; ++i)
        EXPECT_TRUE(hidden[static_cast<size_t>(i)].IsEmpty()) << i;
    // With the first flag on, the second empties only the values that belong to the pixel under
    // the cursor; the position stays.
    auto noPixel = CMainFrame::StatusTexts(1, 2, 3, 4, 5, 6, 7, TRUE, TRUE, 0);
    EXPECT_FALSE(noPixel[1].IsEmpty());
    EXPECT_TRUE(noPixel[4].IsEmpty());
}

TEST_F(MainFrameTest, TheStatusBarHasItsPanesAndDrawsTheValuesAgainAfterPainting)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    CStatusBar& bar = frame->m_wndStatusBar;
    EXPECT_EQ(bar.GetDlgCtrlID(), 59393);
    ASSERT_EQ(bar.GetCount(), 8);
    // Listed in the order the panes stand. The last two ids are not in numeric order, so the panes
    // must not be found by counting up from the first id.
    const UINT ids[] = {0, 17210, 17211, 17212, 17213, 17215, 17217, 17216};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(bar.GetItemID(i), ids[i]);
        // A disabled pane draws no text of its own, which leaves panes 1 to 7 free for the frame
        // to draw pictures and values in. Only the prompt pane is drawn by the bar.
        EXPECT_EQ((bar.GetPaneStyle(i) & SBPS_DISABLED) != 0, i > 0) << i;
    }
    EXPECT_TRUE(bar.GetBarStyle() & CBRS_HIDE_INPLACE);
    frame->UpdateStatusInfo(1, 2, 3, 4, 5, 6, 7, TRUE, FALSE, RGB(153, 102, 51));
    // The red pane's picture sits at its top-left corner, and survives the bar's own painting.
    CRect red;
    bar.GetItemRect(5, &red);
    // Reads one pixel, 7 in from the picture's corner, and accepts a range of reds, so small
    // differences in how the picture is drawn do not matter.
    auto pictureShown = [&] {
        CClientDC dc(&bar);
        const COLORREF c = dc.GetPixel(red.left + 1 + 7, red.top + 1 + 7);
        return GetRValue(c) > 180 && GetGValue(c) < 100 && GetBValue(c) < 100;
    };
    EXPECT_TRUE(pictureShown());
    bar.Invalidate();
    // UpdateWindow paints at once instead of waiting for the message loop, so the check that
    // follows sees the bar after its own painting.
    bar.UpdateWindow();
    EXPECT_TRUE(pictureShown());
    // Text shows as dark pixels right of the picture; hiding the pixel values empties those panes.
    auto inkIn = [&](int pane) {
        // Counts the dark pixels of a pane, starting 16 from the left to skip the picture and
        // staying one pixel inside the other edges so that the border is not taken for text.
        CRect r;
        bar.GetItemRect(pane, &r);
        CClientDC dc(&bar);
        int n = 0;
        for (int y = r.top + 1; y < r.bottom - 1; ++y)
            for (int x = r.left + 16; x < r.right - 1; ++x)
                if (GetRValue(dc.GetPixel(x, y)) < 80 && GetGValue(dc.GetPixel(x, y)) < 80)
                    ++n;
        return n;
    };
    EXPECT_GT(inkIn(5), 0);
    EXPECT_GT(inkIn(1), 0);
    frame->UpdateStatusInfo(1, 2, 3, 4, 5, 6, 7, TRUE, TRUE, 0);
    // Zero pixels means that the old text was wiped and not merely left undrawn. The position in
    // pane 1 must survive the same call.
    EXPECT_EQ(inkIn(5), 0);
    EXPECT_EQ(inkIn(4), 0);
    EXPECT_GT(inkIn(1), 0);
}

TEST_F(MainFrameTest, TheMenuKeyRightClicksTheFocusWindowAndRightReleasesOverBarsAreDropped)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    CView* view = frame->GetActiveView();
    ASSERT_NE(view, nullptr);
    // The menu key acts on the window with the focus, so the focus is set and confirmed first.
    view->SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), view);
    // With the cursor away from the view, at (10, 10) of it.
    ::SetCursorPos(-5000, -5000);
    // The display may not accept a position this far out, so the real one is read back and checked
    // against the view. A cursor over the view would not test the fixed point (10, 10).
    CPoint cursor;
    ::GetCursorPos(&cursor);
    CRect viewRect;
    view->GetWindowRect(&viewRect);
    ASSERT_FALSE(viewRect.PtInRect(cursor));
    MSG key{view->m_hWnd, WM_KEYDOWN, VK_APPS, 1, 0, {}};
    EXPECT_TRUE(app->PreTranslateMessage(&key));
    MSG got;
    // The click is posted to the view, not sent, so both halves are taken from its queue: first
    // the press with the right button's flag, then the release at the same point.
    ASSERT_TRUE(PeekMessage(&got, view->m_hWnd, WM_RBUTTONDOWN, WM_RBUTTONDOWN, PM_REMOVE));
    EXPECT_EQ(got.lParam, MAKELPARAM(10, 10));
    EXPECT_EQ(got.wParam, static_cast<WPARAM>(MK_RBUTTON));
    ASSERT_TRUE(PeekMessage(&got, view->m_hWnd, WM_RBUTTONUP, WM_RBUTTONUP, PM_REMOVE));
    EXPECT_EQ(got.lParam, MAKELPARAM(10, 10));
    // Other keys go on.
    MSG other{view->m_hWnd, WM_KEYDOWN, 'Q', 1, 0, {}};
    EXPECT_FALSE(app->PreTranslateMessage(&other));

    MSG overStatus{frame->m_wndStatusBar.m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(5, 5), 0, {}};
    EXPECT_TRUE(app->PreTranslateMessage(&overStatus));
    MSG overView{view->m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(5, 5), 0, {}};
    EXPECT_FALSE(app->PreTranslateMessage(&overView));
    MSG overToolBar{frame->m_wndModeToolBar.m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(5, 5), 0, {}};
    // A right release over a toolbar is passed on, unlike one over the status bar, since the
    // toolbar handles it itself.
    EXPECT_FALSE(app->PreTranslateMessage(&overToolBar));
    // The window holding the capture gets its release.
    frame->m_wndStatusBar.SetCapture();
    // The same message that was dropped above now goes through. Swallowing it would leave a window
    // that started a drag waiting for the end of it.
    EXPECT_FALSE(app->PreTranslateMessage(&overStatus));
    ::ReleaseCapture();
}

TEST_F(MainFrameTest, AStoredPlacementOfTenNumbersIsLoaded)
{
    CMainFrame* frame = Start("2,3,-1,-1,-1,-1,10,10,800,600");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->m_bPlacementLoaded);
    // The length is not among the ten stored numbers; loading fills it in, as the window functions
    // require it.
    EXPECT_EQ(frame->m_wp.length, sizeof(WINDOWPLACEMENT));
    EXPECT_EQ(frame->m_wp.flags, 2u);
    EXPECT_EQ(frame->m_wp.showCmd, 3u);
    EXPECT_EQ(CPoint(frame->m_wp.ptMinPosition), CPoint(-1, -1));
    // The last four numbers are left, top, right and bottom, so 800 and 600 are edges: the window
    // is 790 by 590.
    EXPECT_EQ(CRect(frame->m_wp.rcNormalPosition), CRect(10, 10, 800, 600));
}

TEST_F(MainFrameTest, PlacementsThatCannotBeReadLeaveTheWindowMaximised)
{
    // LoadWindowPlacement is static and reads the app's profile, so an app without windows is
    // enough, and many entries can be tried without starting the editor each time.
    TestApp setup(install);
    setup.SetUpWithoutWindows();
    // In turn: nothing stored, too few numbers, one short of ten, no numbers at all, a number
    // beyond 32 bits, and the wrong separator.
    for (const char* stored : {"", "1,2,3,4", "2,3,-1,-1,-1,-1,10,10,800", "a,b,c,d,e,f,g,h,i,j",
                               "2,3,-1,-1,-1,-1,10,10,800,99999999999", "2;3;-1;-1;-1;-1;10;10;800;600"}) {
        setup.WriteProfileString("Settings", "WindowPos", stored);
        WINDOWPLACEMENT wp{};
        // A value no case would produce. If a reader filled the structure before finding the
        // fault, this mark would be gone.
        wp.showCmd = 77;
        EXPECT_FALSE(CMainFrame::LoadWindowPlacement(&wp)) << stored;
        EXPECT_EQ(wp.showCmd, 77u) << "nothing written for " << stored;
    }
    // Extreme values that fit are taken as read.
    setup.WriteProfileString("Settings", "WindowPos",
                             "4294967295,1,-2147483648,2147483647,0,0,-5,-5,2147483647,900");
    WINDOWPLACEMENT wp{};
    ASSERT_TRUE(CMainFrame::LoadWindowPlacement(&wp));
    // The flags are read as unsigned, so the largest 32-bit value is valid here, while the
    // coordinates are signed and reach down to -2147483648.
    EXPECT_EQ(wp.flags, 4294967295u);
    EXPECT_EQ(wp.ptMinPosition.x, INT32_MIN);
    // The rectangle begins just outside the screen's corner but covers part of the screen, so it
    // is left where it is.
    EXPECT_EQ(CRect(wp.rcNormalPosition), CRect(-5, -5, 2147483647, 900));
}

TEST_F(MainFrameTest, ThePlacementOfExtremeValuesIsWrittenWholeAndReadBack)
{
    TestApp setup(install);
    setup.SetUpWithoutWindows();
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.flags = 4294967295u;
    wp.showCmd = 4294967295u;
    wp.ptMinPosition = POINT{INT32_MIN, INT32_MIN};
    wp.ptMaxPosition = POINT{INT32_MIN, INT32_MAX};
    wp.rcNormalPosition = RECT{-100, -100, INT32_MAX, INT32_MAX};
    CMainFrame::SaveWindowPlacement(&wp);
    // This entry takes 91 characters for its numbers and nine commas, 100 in all.
    CString stored = setup.GetProfileString("Settings", "WindowPos", "");
    // Ten numbers of up to eleven characters each do not fit 68 characters; none is cut.
    EXPECT_GT(stored.GetLength(), 68);
    WINDOWPLACEMENT back{};
    ASSERT_TRUE(CMainFrame::LoadWindowPlacement(&back));
    EXPECT_EQ(back.flags, wp.flags);
    EXPECT_EQ(back.showCmd, wp.showCmd);
    EXPECT_EQ(CPoint(back.ptMinPosition), CPoint(wp.ptMinPosition));
    EXPECT_EQ(CPoint(back.ptMaxPosition), CPoint(wp.ptMaxPosition));
    // The rectangle also covers the screen's origin, so loading has no reason to move it and it
    // can be compared unchanged.
    EXPECT_EQ(CRect(back.rcNormalPosition), CRect(wp.rcNormalPosition));
}

TEST_F(MainFrameTest, ARectangleOnNoScreenMovesOntoTheNearestKeepingItsSize)
{
    TestApp setup(install);
    setup.SetUpWithoutWindows();
    QRect screen = QGuiApplication::primaryScreen()->geometry();
    CString stored;
    // Both edges lie beyond the screen: the rectangle runs from 500 to 900 past the right edge and
    // from 400 to 700 past the bottom, so it is 400 by 300.
    stored.Format("0,1,0,0,0,0,%d,%d,%d,%d", screen.right() + 500, screen.bottom() + 400,
                  screen.right() + 900, screen.bottom() + 700);
    setup.WriteProfileString("Settings", "WindowPos", stored);
    WINDOWPLACEMENT wp{};
    ASSERT_TRUE(CMainFrame::LoadWindowPlacement(&wp));
    CRect r(wp.rcNormalPosition);
    EXPECT_EQ(r.Size(), CSize(400, 300));
    // QRect::right() is the last pixel inside, one less than the edge a RECT holds. On a screen
    // 1920 wide it is 1919: the stored 2419 to 2819 becomes 1520 to 1920, just inside the screen.
    EXPECT_EQ(r.right, screen.right() + 1);
    EXPECT_EQ(r.bottom, screen.bottom() + 1);
}

TEST_F(MainFrameTest, ClosingWritesThePlacementOnlyWhenTheDocumentAgrees)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    // Without a stored placement the window may start maximised; restoring it gives MoveWindow a
    // normal rectangle to change.
    frame->ShowWindow(SW_SHOWNORMAL);
    frame->MoveWindow(30, 40, 640, 480);
    // Cancelling the save question writes nothing and keeps the window.
    frame->GetActiveDocument()->SetModifiedFlag(TRUE);
    {
        // The script lives in its own block, so it is gone before the second close, which must go
        // through without a question.
        apptest::ModalScript script;
        script.Answer(IDCANCEL);
        frame->SendMessage(WM_CLOSE);
        EXPECT_EQ(script.m_asked.size(), 1u);
    }
    EXPECT_TRUE(StoredPlacement().IsEmpty());
    // The second half closes this same window, so it has to have survived the cancelled close.
    ASSERT_TRUE(::IsWindow(frame->m_hWnd));
    // A restored window writes flags 0 and its rectangle.
    frame->GetActiveDocument()->SetModifiedFlag(FALSE);
    WINDOWPLACEMENT now{};
    // Taken before closing, since the window no longer exists afterwards to be asked.
    frame->GetWindowPlacement(&now);
    frame->SendMessage(WM_CLOSE);
    CString expected;
    expected.Format("0,%u,%d,%d,%d,%d,%d,%d,%d,%d", now.showCmd, static_cast<int>(now.ptMinPosition.x),
                    static_cast<int>(now.ptMinPosition.y), static_cast<int>(now.ptMaxPosition.x),
                    static_cast<int>(now.ptMaxPosition.y), static_cast<int>(now.rcNormalPosition.left),
                    static_cast<int>(now.rcNormalPosition.top), static_cast<int>(now.rcNormalPosition.right),
                    static_cast<int>(now.rcNormalPosition.bottom));
    EXPECT_EQ(StoredPlacement(), expected);
    // The close went through and destroyed the frame, so the pointer is cleared before the fixture
    // destroys the app, which could otherwise still use it.
    app->m_pMainWnd = nullptr;
}

TEST_F(MainFrameTest, ClosingAMaximisedWindowWritesFlagTwoAndTheNormalRectangle)
{
    CMainFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    frame->ShowWindow(SW_SHOWNORMAL);
    frame->MoveWindow(30, 40, 640, 480);
    WINDOWPLACEMENT normal{};
    // Read while the window is restored. Maximising must not change this rectangle, and it is the
    // one the entry should keep.
    frame->GetWindowPlacement(&normal);
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    // Some displays ignore the request to maximise. The entry would then hold other flags, so the
    // test is skipped instead of failing for a reason outside the editor.
    if (!frame->IsZoomed())
        GTEST_SKIP() << "this display does not maximise windows";
    frame->SendMessage(WM_CLOSE);
    CString stored = StoredPlacement();
    ASSERT_FALSE(stored.IsEmpty());
    // The flags come first in the entry, and 2 is the flag for restoring to the maximised state.
    // The restored window in the test before writes 0 here.
    EXPECT_EQ(stored.Left(2), CString("2,"));
    CString rect;
    // The leading comma ties the match to a whole number: without it, a stored left edge of 130
    // would also end in an expected 30.
    rect.Format(",%d,%d,%d,%d", static_cast<int>(normal.rcNormalPosition.left),
                static_cast<int>(normal.rcNormalPosition.top),
                static_cast<int>(normal.rcNormalPosition.right),
                static_cast<int>(normal.rcNormalPosition.bottom));
    EXPECT_EQ(stored.Right(rect.GetLength()), rect);
    app->m_pMainWnd = nullptr;
}

} // namespace
