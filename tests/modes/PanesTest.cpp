// The main window's navigator, browser, folder and preview panes in the real editor: the
// navigator's fit and drag, the browser pane's layout and remembered folder, the preview's buttons.
#include <filesystem>

#include "document/PalDoc.h"
#include "frame/MainFrm.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/TestSupport.h"
#include "tests/modes/ModesTestSupport.h"
#include "view/PalView.h"

namespace panestest {

using modestest::RecordingCmdUI;

// Each test starts from the running frame that the base fixture builds. Commands are sent by
// number and their outcome is read straight from the panes' own members, so the layout, the folder
// and the flags are checked rather than what is drawn.
class Panes : public modestest::EditorTest {
protected:
    void SetUp() override
    {
        // The base class has to run first, because the cast below already goes through m_frame. A
        // view of another type gives null and stops the test there.
        modestest::EditorTest::SetUp();
        m_view = dynamic_cast<CPalView*>(m_frame->GetActiveView());
        ASSERT_NE(nullptr, m_view);
    }
    // Passing FALSE asks the routing not to disable a command that has no handler, so a 0 in the
    // returned state comes from a handler's own decision.
    RecordingCmdUI UpdateOn(CCmdTarget* target, UINT id)
    {
        RecordingCmdUI ui(id);
        ui.DoUpdate(target, FALSE);
        return ui;
    }
    // Types into the browser pane's path field and presses Enter, as the message loop hands it on:
    // taken by the pane, heard by nothing else. The messages it showed.
    std::vector<MvCommonDialogQuestion> EnterInPathField(const std::string& typed)
    {
        CWnd* field = m_frame->m_dlgBrowserBar.GetDlgItem(CBrowserBarDlg::IDC_PATH);
        EXPECT_NE(nullptr, field);
        if (!field)
            return {};
        // The text is set in one go, with no key messages for the letters. Only the Enter below
        // takes the way of a real key press.
        field->SetWindowText(typed.c_str());
        // The script has to exist before the key is handed on. A refused path opens its message
        // box inside that call, and the box needs its answer waiting.
        apptest::ModalScript script;
        script.Answer(IDOK);
        MSG enter{field->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 1, 0, {0, 0}};
        // TRUE means the message was consumed before dispatch, so the edit field itself never
        // receives the Enter.
        EXPECT_TRUE(AfxGetApp()->PreTranslateMessage(&enter)) << typed;
        return script.m_asked;
    }

    CPalView* m_view = nullptr;
};

TEST_F(Panes, TheNavigatorFitsTheDrawingAreaIntoItsBox)
{
    CNavigatorPane& nav = m_frame->m_dlgNavigator;
    ASSERT_NE(nullptr, nav.m_wndMap.m_hWnd);
    // A margin of 5 on each side of 210 leaves a box of 200 by 200. A drawing area of 4:3, for
    // example, should give a map of 200 by 150.
    nav.MoveWindow(0, 0, 210, 210);
    const CSize canvas = dynamic_cast<CPalDoc*>(m_view->GetDocument())->GetCanvasSize();
    ASSERT_GT(canvas.cx, 0);
    CRect map;
    nav.m_wndMap.GetWindowRect(&map);
    // GetWindowRect answers in screen coordinates, so the rectangle is brought into the pane's own
    // before it is compared with the margin.
    nav.ScreenToClient(&map);
    EXPECT_EQ(CPoint(5, 5), map.TopLeft());
    EXPECT_GT(nav.m_wndMap.m_fZoom, 0.0f);
    // One side fills the box, the other keeps the drawing area's proportions.
    const double aspect = static_cast<double>(canvas.cx) / canvas.cy;
    EXPECT_TRUE(map.Width() == 200 || map.Height() == 200) << map.Width() << "x" << map.Height();
    // The tolerance absorbs rounding to whole pixels: 200 by 149 instead of 200 by 150 moves the
    // ratio only from 1.333 to 1.342.
    EXPECT_NEAR(aspect, static_cast<double>(map.Width()) / map.Height(), 0.05);
}

// View > Navigator floats the pane over the work area: with the window away from the screen's
// corner, the pane covers neither a toolbar (the zoom pickers among them) nor the rulers.
TEST_F(Panes, TheFloatingNavigatorOpensClearOfTheToolbars)
{
    // The offset gives the later check its force: a pane left at the screen's origin would lie
    // outside the client area and fail.
    m_frame->MoveWindow(60, 60, 1000, 800);
    m_frame->RecalcLayout();
    Command(32981);
    ASSERT_TRUE(Visible(m_frame->m_wndNavigatorPane));
    ASSERT_TRUE(m_frame->m_wndNavigatorPane.IsFloating());
    CRect nav;
    // While the pane floats, its dock bar sits in a small frame of its own. That frame is
    // measured, so its caption and border count as covering too.
    m_frame->m_wndNavigatorPane.m_pDockBar->GetParent()->GetWindowRect(&nav);
    CRect client;
    m_frame->GetClientRect(&client);
    m_frame->ClientToScreen(&client);
    EXPECT_TRUE(client.PtInRect(nav.TopLeft())) << "over the main window";
    CControlBar* top = m_frame->GetControlBar(AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(nullptr, top);
    CRect bars;
    top->GetWindowRect(&bars);
    // The top dock bar holds the docked rows, so a pane starting at or below its bottom edge
    // clears them all at once.
    EXPECT_GE(nav.top, bars.bottom);
    int pickers = 0;
    for (CComboToolBar* bar : {&m_frame->m_wndObjectToolBar, &m_frame->m_wndImageToolBar}) {
        // A hidden picker cannot be covered, so it is passed over. The count afterwards keeps the
        // test from passing without having compared anything.
        if (!Visible(*bar) || !Visible(bar->m_wndZoom))
            continue;
        ++pickers;
        CRect zoom, both;
        bar->m_wndZoom.GetWindowRect(&zoom);
        EXPECT_FALSE(both.IntersectRect(&nav, &zoom));
    }
    EXPECT_GT(pickers, 0) << "a zoom picker on the screen";
}

TEST_F(Panes, ABoxOfNoSizeDrawsAndScrollsNothing)
{
    CNavigatorPane& nav = m_frame->m_dlgNavigator;
    // Two margins of 5 need 10 pixels, so a pane of 8 leaves less than nothing for the map and no
    // positive zoom can result.
    nav.MoveWindow(0, 0, 8, 8);
    EXPECT_LE(nav.m_wndMap.m_fZoom, 0.0f);
    // The rectangle of -1 values is a marker that no real outline would produce. Finding it
    // unchanged shows that DrawViewRect returned before computing or storing anything.
    nav.m_wndMap.m_rcView.SetRect(-1, -1, -1, -1);
    nav.m_wndMap.DrawViewRect();
    EXPECT_EQ(CRect(-1, -1, -1, -1), nav.m_wndMap.m_rcView);
}

TEST_F(Panes, DraggingTheOutlineScrollsTheViewByTheZoomRatio)
{
    m_frame->MoveWindow(0, 0, 1000, 800);
    // The page view takes the room the picture pane leaves.
    m_frame->m_bPicturePane = FALSE;
    m_frame->ShowControlBar(&m_frame->m_wndPicturePane, FALSE, FALSE);
    m_frame->RecalcLayout();
    // The high zoom makes the view show only part of the page. The outline is then smaller than
    // the map and has room to be dragged.
    m_view->SetZoom(300.0f, FALSE, CRect(-1, -1, -1, -1));
    CNavigatorPane& nav = m_frame->m_dlgNavigator;
    nav.MoveWindow(0, 0, 210, 210);
    CMapview& map = nav.m_wndMap;
    map.ShowWindow(SW_SHOW);
    // This call fills m_rcView, which the assertion below needs to be non-empty before a drag
    // makes sense.
    map.DrawViewRect();
    CRect vc;
    m_view->GetClientRect(&vc);
    ASSERT_FALSE(map.m_rcView.IsRectEmpty()) << map.m_fZoom << " view " << vc.Width() << "x" << vc.Height() << " rect "
                                             << map.m_rcView.left << "," << map.m_rcView.top << ","
                                             << map.m_rcView.right << "," << map.m_rcView.bottom;
    // The outline is computed from the view's present scroll position, here and again after the
    // drag, so the comparison proves that the view moved and not merely the drawn rectangle.
    const CRect before = map.ViewRectInMap(m_view);
    const CPoint start = before.CenterPoint();
    // A press outside the outline starts no drag.
    map.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(before.right + 3, before.bottom + 3));
    EXPECT_NE(&map, CWnd::GetCapture());
    // A press inside the outline takes the mouse capture, which marks the drag as running until
    // the button is released.
    map.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start.x, start.y));
    ASSERT_EQ(&map, CWnd::GetCapture());
    map.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(start.x + 5, start.y + 5));
    map.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(start.x + 5, start.y + 5));
    EXPECT_NE(&map, CWnd::GetCapture());
    const CRect after = map.ViewRectInMap(m_view);
    // Five map pixels are turned into a scroll distance and back again. Each conversion rounds to
    // whole units, hence the allowance of one pixel.
    EXPECT_NEAR(5, after.left - before.left, 1);
    EXPECT_NEAR(5, after.top - before.top, 1);
}

TEST_F(Panes, ANarrowBrowserPaneHidesThePathAndStretchesTheButton)
{
    // A separate host keeps the frame's layout from resizing the bar, so the widths set below are
    // the ones that take effect.
    modestest::CHostWnd host;
    ASSERT_TRUE(host.CreateHost(400, 300));
    CBrowserBarDlg bar;
    ASSERT_TRUE(bar.Create(CBrowserBarDlg::IDD, &host));
    // The button's natural width is the threshold. If it were 75, the bar would be tried at 115,
    // with room for the path, and at 70, too narrow even for the button.
    const int bw = bar.m_rcButton.Width();
    ASSERT_GT(bw, 0);
    auto widthOf = [&bar](UINT id) {
        CRect r;
        bar.GetDlgItem(id)->GetWindowRect(&r);
        return r.Width();
    };
    bar.MoveWindow(0, 0, bw + 40, 300);
    EXPECT_GT(widthOf(CBrowserBarDlg::IDC_PATH), 0);
    EXPECT_EQ(bw, widthOf(CBrowserBarDlg::IDC_BROWSE));
    bar.MoveWindow(0, 0, bw - 5, 300);
    CRect client;
    bar.GetClientRect(&client);
    // The path field is hidden by shrinking it to no width, which is why its width is measured and
    // not its visibility.
    EXPECT_EQ(0, widthOf(CBrowserBarDlg::IDC_PATH));
    EXPECT_EQ(client.Width() - 3, widthOf(CBrowserBarDlg::IDC_BROWSE));
    // The bar is a child of the host, so its window goes first, while both C++ objects are still
    // alive.
    bar.DestroyWindow();
    host.DestroyWindow();
}

TEST_F(Panes, AFolderChosenWhileTheBrowserIsHiddenIsShownWithIt)
{
    const std::string folder = m_dir + "/pictures";
    std::filesystem::create_directories(folder);
    ASSERT_FALSE(m_frame->m_bBrowserPane);
    // Two folders are chosen in a row while the pane is hidden. Only the later one may appear once
    // it opens.
    m_frame->SetBrowserFolder(m_dir.c_str());
    m_frame->SetBrowserFolder(folder.c_str());
    // The hidden bar still reports no folder, so the choice is held elsewhere until the command
    // below shows the pane.
    EXPECT_EQ(CString(), m_frame->m_dlgBrowserBar.GetFolder());
    m_frame->SendMessage(WM_COMMAND, 32961, 0);
    ASSERT_TRUE(m_frame->m_bBrowserPane);
    EXPECT_EQ(CString(folder.c_str()), m_frame->m_dlgBrowserBar.GetFolder());
    CString shown;
    m_frame->m_dlgBrowserBar.GetDlgItemText(CBrowserBarDlg::IDC_PATH, shown);
    EXPECT_EQ(CString(folder.c_str()), shown);
}

TEST_F(Panes, EnterInThePathFieldGoesToTheFolderTypedOrRefusesItWithAMessage)
{
    namespace fs = std::filesystem;
    const std::string base = m_dir + "/pictures";
    fs::create_directories(base + "/sub");
    fs::create_directories(base + "/with space");
    ASSERT_TRUE(mvtest::WriteFile(base + "/note.txt", "x"));
    // The value is copied into a string before setenv runs, since the pointer from getenv may not
    // survive a change to the environment.
    const char* oldHome = std::getenv("HOME");
    const std::string home = oldHome ? oldHome : "";
    // With HOME at the test's directory, "~/pictures/with space" has to resolve to the folder made
    // under base.
    ASSERT_EQ(setenv("HOME", m_dir.c_str(), 1), 0);
    Command(32961); // the browser pane
    ASSERT_TRUE(m_frame->m_bBrowserPane);
    CBrowserBarDlg& bar = m_frame->m_dlgBrowserBar;
    CWnd* field = bar.GetDlgItem(CBrowserBarDlg::IDC_PATH);
    ASSERT_NE(nullptr, field);
    struct Case {
        std::string typed;
        std::string shown; // the folder the browser shows afterwards
        bool refused;      // a message was shown
    };
    // The second entry combines blanks at both ends, a ".." step and a trailing slash, and all of
    // them must fold to the plain path of sub.
    const Case cases[] = {
        {base + "/sub", base + "/sub", false},
        {"  " + base + "/sub/../sub/ ", base + "/sub", false},
        {"sub", base + "/sub", false}, // from the folder shown
        {"~/pictures/with space", base + "/with space", false},
        {base, base, false},           // the folder shown already
        {base + "/missing", base, true},
        {base + "/note.txt", base, true},
        {"relative/missing", base, true},
        {"   ", base, false},          // an emptied field shows the folder again
    };
    for (const Case& c : cases) {
        // Every case starts again from base. The relative entry depends on it, and a refused path
        // can only be seen to change nothing from a known folder.
        m_frame->m_dlgFolderPane.m_dlgFolder.SelectFolder(base.c_str());
        ASSERT_EQ(bar.GetFolder(), CString(base.c_str()));
        const std::vector<MvCommonDialogQuestion> asked = EnterInPathField(c.typed);
        EXPECT_EQ(bar.GetFolder(), CString(c.shown.c_str())) << c.typed;
        EXPECT_EQ(m_frame->m_dlgFolderPane.m_dlgFolder.m_tree.GetSelectedPath(), CString(c.shown.c_str()));
        CString text;
        field->GetWindowText(text);
        EXPECT_EQ(text, CString(c.shown.c_str())) << c.typed;
        // This check must stop the test on a mismatch, because the first message is read right
        // below.
        ASSERT_EQ(asked.size(), c.refused ? 1u : 0u) << c.typed;
        if (c.refused) {
            EXPECT_EQ(asked[0].kind, MV_MODAL_MESSAGEBOX);
            // The message has to quote the path exactly as typed, so the user can see which entry
            // was refused.
            EXPECT_NE(std::string(asked[0].text.GetString()).find(c.typed), std::string::npos)
                << asked[0].text.GetString();
        }
    }
    // The environment belongs to the whole process, so later tests would otherwise inherit the
    // temporary home.
    setenv("HOME", home.c_str(), 1);
}

TEST_F(Panes, AFolderMadeAfterItsParentWasListedIsReachedFromThePathField)
{
    namespace fs = std::filesystem;
    const std::string base = m_dir + "/listed";
    fs::create_directories(base + "/sub");
    Command(32961); // the browser pane
    ASSERT_TRUE(m_frame->m_bBrowserPane);
    CBrowserBarDlg& bar = m_frame->m_dlgBrowserBar;
    CFolderTreeCtrl& tree = m_frame->m_dlgFolderPane.m_dlgFolder.m_tree;
    // Going into sub lists the parent's folders.
    ASSERT_TRUE(EnterInPathField(base + "/sub").empty());
    ASSERT_EQ(bar.GetFolder(), CString((base + "/sub").c_str()));
    // FALSE keeps the search to items the tree already holds, so looking a path up here does not
    // itself list anything.
    const HTREEITEM parent = tree.FindItemByPath(base.c_str(), FALSE);
    ASSERT_NE(nullptr, parent);
    ASSERT_NE(nullptr, tree.GetChildItem(parent));

    // Made on disk afterwards, a folder and one inside it: both are reached, without a message.
    fs::create_directories(base + "/later/deeper");
    // This proves that the tree's listing is out of date. Reaching the folder next therefore
    // requires the parent to be read again from disk.
    ASSERT_EQ(nullptr, tree.FindItemByPath((base + "/later").c_str(), FALSE)) << "not listed yet";
    EXPECT_TRUE(EnterInPathField(base + "/later/deeper").empty());
    EXPECT_EQ(bar.GetFolder(), CString((base + "/later/deeper").c_str()));
    EXPECT_EQ(tree.GetSelectedPath(), CString((base + "/later/deeper").c_str()));
    // Reading the parent again must add the new folder without dropping the items already there.
    EXPECT_NE(nullptr, tree.FindItemByPath((base + "/sub").c_str(), FALSE))
        << "the parent's other folders stay";

    // A name that is still no folder is refused as before.
    const std::vector<MvCommonDialogQuestion> asked = EnterInPathField(base + "/never");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, MV_MODAL_MESSAGEBOX);
    EXPECT_EQ(bar.GetFolder(), CString((base + "/later/deeper").c_str()));
}

TEST_F(Panes, TheSlideShowNeedsFilesAndLocksTheStepButtons)
{
    CPreviewPane& preview = m_frame->m_dlgPreviewPane;
    // With no files listed, neither the slide show (33181) nor the step button (33183) has
    // anything to work on.
    EXPECT_EQ(0, UpdateOn(&preview, 33181).enabled);
    EXPECT_EQ(0, UpdateOn(&preview, 33183).enabled);
    // A folder with pictures in the browser.
    const std::string folder = m_dir + "/shots";
    std::filesystem::create_directories(folder);
    for (const char* name : {"a.bmp", "b.bmp"})
        ASSERT_FALSE(modestest::WritePicture(folder + "/" + name, 40, 30).empty());
    m_frame->SendMessage(WM_COMMAND, 32961, 0);
    m_frame->SetBrowserFolder(folder.c_str());
    CImageBrowserDlg* browser = m_frame->m_dlgBrowserBar.GetBrowser();
    ASSERT_NE(nullptr, browser);
    ASSERT_EQ(2, browser->GetActiveList()->GetItemCount());
    EXPECT_EQ(1, UpdateOn(&preview, 33181).enabled);
    EXPECT_EQ(1, UpdateOn(&preview, 33183).enabled);
    // The same command starts and stops the show. Starting it also sets the browser's timer, and
    // both step buttons stay disabled until the second press.
    preview.SendMessage(WM_COMMAND, 33181, 0);
    EXPECT_TRUE(preview.m_bSlideShow);
    EXPECT_NE(0u, browser->m_nSlideTimer);
    EXPECT_EQ(0, UpdateOn(&preview, 33182).enabled);
    EXPECT_EQ(0, UpdateOn(&preview, 33183).enabled);
    preview.SendMessage(WM_COMMAND, 33181, 0);
    EXPECT_FALSE(preview.m_bSlideShow);
    EXPECT_EQ(1, UpdateOn(&preview, 33182).enabled);
}

TEST_F(Panes, ThePreviewShowsAPictureAndItsButtonsToggleTheViewer)
{
    CPreviewPane& preview = m_frame->m_dlgPreviewPane;
    const std::string path = modestest::WritePicture(m_dir + "/p.bmp", 120, 80);
    preview.ShowPicture(path.c_str());
    LONG w = 0, h = 0;
    preview.m_wndViewer.m_wndImage.GetImageSize(&w, &h);
    EXPECT_EQ(CSize(120, 80), CSize(w, h));
    // The flag is read first and compared for change, so the test holds whichever state the viewer
    // starts in.
    const BOOL keep = preview.m_wndViewer.m_bKeepZoom;
    preview.SendMessage(WM_COMMAND, 33185, 0);
    EXPECT_NE(keep, preview.m_wndViewer.m_bKeepZoom);
    // The button's check mark must follow the flag itself, so it is compared with the present
    // value and not with a fixed one.
    EXPECT_EQ(preview.m_wndViewer.m_bKeepZoom ? 1 : 0, UpdateOn(&preview, 33185).checked);
    const BOOL overview = preview.m_wndViewer.m_bShowOverview;
    preview.SendMessage(WM_COMMAND, 33180, 0);
    EXPECT_NE(overview, preview.m_wndViewer.m_bShowOverview);
}

} // namespace panestest
