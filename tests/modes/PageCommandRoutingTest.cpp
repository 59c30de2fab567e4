// Commands on the page act only where the page is shown: from marking they are greyed; from
// refining those that add to the page compose first and the others (looking at, selecting or
// changing what the page holds) are greyed; before any picture they bring the empty page forward.
// Where a command is enabled its own rule holds too, and the mode bar, the bars and the pane shown
// agree afterwards. Commands of the cut-out pane and the mode commands are routed as before.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "document/PalDoc.h"
#include "document/PalObj.h"
#include "document/PalPaper.h"
#include "frame/MainFrm.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/ToolkitKeys.h"
#include "tests/modes/ModesTestSupport.h"
#include "view/PalView.h"

namespace pagecommandroutingtest {

using Route = CMainFrame::PageRoute;

TEST(PageCommandRule, WhichCommandsActOnThePageAndHowEachModeRoutesThem)
{
    struct Case {
        UINT id;
        int mode;
        BOOL pageShown;
        Route route;
    };
    const Case cases[] = {
        // Insert > Text Box in each state of the window
        {33043, -1, TRUE, Route::Acts},
        {33043, -1, FALSE, Route::ShowPageFirst},
        {33043, 0, FALSE, Route::Greyed},
        {33043, 1, FALSE, Route::ComposeFirst},
        {33043, 2, TRUE, Route::Acts},
        // the page's history
        {ID_EDIT_UNDO, 1, FALSE, Route::Greyed},
        {ID_EDIT_REDO, 1, FALSE, Route::Greyed},
        {ID_EDIT_UNDO, -1, FALSE, Route::ShowPageFirst},
        {ID_EDIT_UNDO, 2, TRUE, Route::Acts},
        // what adds to the page: paste, Insert and its shapes, the desktop's and the paper's pictures
        {ID_EDIT_PASTE, 1, FALSE, Route::ComposeFirst},
        {ID_EDIT_PASTE, 0, FALSE, Route::Greyed},
        {ID_INSERT_PICTURE, 1, FALSE, Route::ComposeFirst},
        {ID_TOOL_LINE, 1, FALSE, Route::ComposeFirst},
        {ID_TOOL_RECTANGLE, 0, FALSE, Route::Greyed},
        {ID_TOOL_ELLIPSE, 1, FALSE, Route::ComposeFirst},
        {ID_BACKGROUND_PICTURE, 1, FALSE, Route::ComposeFirst},
        {CPalDoc::ID_PAPER_PICTURE, 1, FALSE, Route::ComposeFirst},
        {CPalDoc::ID_PAPER_PICTURE, 0, FALSE, Route::Greyed},
        // what looks at, selects or changes the page: the rest of Edit, the other tools, the zooms and
        // rulers, Object and Page
        {ID_EDIT_SELECT_ALL, 0, FALSE, Route::Greyed},
        {ID_EDIT_SELECT_ALL, 1, FALSE, Route::Greyed},
        {ID_EDIT_CLEAR, 1, FALSE, Route::Greyed},
        {ID_EDIT_CUT, 1, FALSE, Route::Greyed},
        {ID_TOOL_HAND, 1, FALSE, Route::Greyed},
        {ID_TOOL_POINTER, 1, FALSE, Route::Greyed},
        {ID_ZOOM_100, 0, FALSE, Route::Greyed},
        {ID_ZOOM_IN, 1, FALSE, Route::Greyed},
        {ID_ZOOM_OUT, 1, FALSE, Route::Greyed},
        {ID_ZOOM_COMBO, 1, FALSE, Route::Greyed}, // the object toolbar's zoom picker
        {ID_VIEW_RULERS, 1, FALSE, Route::Greyed},
        {ID_VIEW_GRID_ALIGN, 0, FALSE, Route::Greyed},
        {ID_OBJECT_GROUP, 0, FALSE, Route::Greyed},
        {CMainFrame::ID_LINE_STYLE_FIRST + 7, 1, FALSE, Route::Greyed}, // a line width
        {ID_NUDGE_DOWN, 0, FALSE, Route::Greyed},                       // the last of align, size and nudge
        {CPalDoc::ID_PAPER_SHOW, 0, FALSE, Route::Greyed},
        {CPalDoc::ID_PAPER_SHOW, 1, FALSE, Route::Greyed},
        {ID_PAGE_SIZE, 1, FALSE, Route::Greyed},
        {ID_AREA_DIALOG_2, 0, FALSE, Route::Greyed},
        {ID_WALLPAPER_CENTER, 0, FALSE, Route::Greyed},
        {ID_PICTURE_BLEND, 1, FALSE, Route::Greyed},
        {ID_TEXT_TO_PICTURE, 0, FALSE, Route::Greyed},
        // exporting and printing the page, and the selected object's verbs
        {ID_EXPORT_SHEET, 0, FALSE, Route::Greyed},
        {ID_EXPORT_SHEET, 1, FALSE, Route::Greyed},
        {ID_EXPORT_PAGE, 1, FALSE, Route::Greyed},
        {ID_EXPORT_SHEET, -1, FALSE, Route::ShowPageFirst},
        {ID_FILE_PRINT, 0, FALSE, Route::Greyed},
        {ID_FILE_PRINT_PREVIEW, 1, FALSE, Route::Greyed},
        {ID_OLE_VERB_FIRST, 0, FALSE, Route::Greyed},
        {ID_OLE_VERB_FIRST + 1, 1, FALSE, Route::Greyed},
        // not the page's: the cut-out pane's commands, the mode bar, files, restoring
        // the wallpaper
        {32897, 0, FALSE, Route::Acts},
        {32960, 1, FALSE, Route::Acts},
        {33050, 0, FALSE, Route::Acts},
        {33053, 1, FALSE, Route::Acts},
        {34102, 1, FALSE, Route::Acts},
        {ID_FILE_OPEN, 0, FALSE, Route::Acts},
        {ID_FILE_SAVE_AS, 0, FALSE, Route::Acts},
        {ID_FILE_PRINT_SETUP, 0, FALSE, Route::Acts},
        {ID_WALLPAPER_RESTORE, 0, FALSE, Route::Acts},
        {32963, 0, FALSE, Route::Acts},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.route, CMainFrame::PageRouteOf(c.id, c.mode, c.pageShown))
            << "command " << c.id << " in mode " << c.mode << (c.pageShown ? " with" : " without") << " the page";
}

class PageCommandRouting : public modestest::EditorTest {
public:
    void SetUp() override
    {
        ASSERT_EQ(S_OK, AfxOleRegisterServerModule(MIROVEL_STAGE_BIN "/textctl.so", TRUE));
        modestest::EditorTest::SetUp();
    }

    CPalView* View() { return dynamic_cast<CPalView*>(m_frame->GetActiveView()); }
    float m_zoomBefore = 0;
    CPalDoc* Doc() { return View() ? View()->GetDocument() : nullptr; }
    int Objects()
    {
        CPalPaper* paper = View() ? View()->GetPaper() : nullptr;
        return paper ? static_cast<int>(paper->m_objects.GetCount()) : -1;
    }
    int LastKind()
    {
        CPalPaper* paper = View()->GetPaper();
        return paper && !paper->m_objects.IsEmpty() ? static_cast<CPalObj*>(paper->m_objects.GetTail())->GetKind()
                                                    : -1;
    }
    int Selected() { return View() ? static_cast<int>(View()->m_selection.GetCount()) : -1; }
    void KeyOn(CWnd& wnd, int key, bool ctrl)
    {
        ASSERT_TRUE(mvtest::PressKey(wnd, key, ctrl, *m_app)) << "keys left unhandled";
    }
    // The layers pane shown, and its list.
    CListCtrl& LayersList()
    {
        if (!Visible(m_frame->m_wndLayersPane))
            Command(31000);
        CListCtrl* list = m_frame->m_dlgLayers.m_wndList.GetActiveList();
        EXPECT_NE(nullptr, list);
        return *list;
    }
    // The window brought to a work mode as a user gets there: open, refine, compose.
    void EnterMode(int mode)
    {
        if (mode < 0)
            return;
        const std::string picture = modestest::WritePicture(m_dir + "/photo.bmp", 320, 240);
        ASSERT_TRUE(m_frame->OpenPicture(picture.c_str()));
        m_frame->m_dlgPictureEdit.WaitForWorker();
        if (mode >= 1)
            Command(34101);
        if (mode == 2)
            Command(34102);
        Idle();
        ASSERT_EQ(mode, m_frame->m_nWorkMode);
    }
};

TEST_F(PageCommandRouting, ThePageIsShownWheneverAPageCommandActsAndTheBarsAgree)
{
    // What a command leaves behind that only it would.
    struct Effect {
        UINT id;
        const char* what;
        std::function<bool(PageCommandRouting&)> done;
    };
    const Effect insertText{ID_INSERT_TEXT, "a text box on the page",
                            [](PageCommandRouting& t) { return t.LastKind() == CPalObj::kKindText; }};
    const Effect rectangleTool{ID_TOOL_RECTANGLE, "the rectangle tool",
                               [](PageCommandRouting& t) { return t.View()->m_nTool == TOOL_RECTANGLE; }};
    const Effect showPaper{CPalDoc::ID_PAPER_SHOW, "the paper shown",
                           [](PageCommandRouting& t) { return t.Doc()->m_pageType.m_bShowPaper == TRUE; }};
    const Effect zoomIn{ID_ZOOM_IN, "the page zoomed in",
                        [](PageCommandRouting& t) { return t.View()->GetZoom() > t.m_zoomBefore; }};
    struct Case {
        int mode;
        const Effect* effect;
        bool enabled;   // the item can be chosen
        bool acts;      // the command did its work
        int modeAfter;  // the mode bar afterwards
        int objectsAdd; // objects on the page afterwards, more than before the command
    };
    const Case cases[] = {
        {-1, &insertText, true, true, -1, 1},
        {0, &insertText, false, false, 0, 0},
        {1, &insertText, true, true, 2, 2}, // the composed picture and the text
        {2, &insertText, true, true, 2, 1},
        {-1, &rectangleTool, true, true, -1, 0},
        {0, &rectangleTool, false, false, 0, 0},
        {1, &rectangleTool, true, true, 2, 1},
        {0, &showPaper, false, false, 0, 0},
        // showing the paper changes the page: from refining it is greyed, as zooming is
        {1, &showPaper, false, false, 1, 0},
        {1, &zoomIn, false, false, 1, 0},
        {2, &zoomIn, true, true, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.effect->id) + " from mode " + std::to_string(c.mode));
        TearDown();
        SetUp();
        EnterMode(c.mode);
        // The paper starts hidden so that showing it is the command's doing.
        Doc()->m_pageType.m_bShowPaper = FALSE;
        const int before = Objects();
        m_zoomBefore = View()->GetZoom();
        // An item no handler greys can be chosen.
        EXPECT_EQ(c.enabled, Update(c.effect->id).enabled != 0);
        Command(c.effect->id);
        Idle();
        EXPECT_EQ(c.acts, c.effect->done(*this)) << c.effect->what;
        EXPECT_EQ(c.modeAfter, m_frame->m_nWorkMode);
        EXPECT_EQ(before + c.objectsAdd, Objects());
        // The page and the cut-out pane never share the window, and the bars follow the one shown.
        const bool page = c.modeAfter == 2 || (c.modeAfter == -1 && c.acts);
        EXPECT_EQ(page, m_frame->IsPageShown() == TRUE);
        EXPECT_EQ(!page, Visible(m_frame->m_wndPicturePane));
        EXPECT_EQ(page, Visible(m_frame->m_wndObjectToolBar));
        EXPECT_EQ(c.modeAfter == 0 || (c.modeAfter == -1 && !c.acts), Visible(m_frame->m_wndMarkerToolBar));
        EXPECT_EQ(!page, Visible(m_frame->m_wndImageToolBar));
    }
}

TEST_F(PageCommandRouting, OutsideThePageItsHistoryIsGreyedAndThePanesCommandsStillReachThePane)
{
    EnterMode(1);
    for (UINT id : {ID_EDIT_UNDO, ID_EDIT_REDO}) {
        EXPECT_EQ(0, Update(id).enabled) << id;
        Command(id);
        EXPECT_EQ(1, m_frame->m_nWorkMode) << id;
    }
    // A tool of the cut-out pane is chosen there and leaves the mode as it is.
    EXPECT_EQ(1, Update(32931).enabled);
    Command(32931);
    EXPECT_EQ(32931u, m_frame->m_dlgPictureEdit.m_nTool);
    EXPECT_EQ(1, m_frame->m_nWorkMode);
    EXPECT_TRUE(Visible(m_frame->m_wndPicturePane));
    // The mode commands keep their own rules.
    Command(34100);
    EXPECT_EQ(0, m_frame->m_nWorkMode);
    EXPECT_EQ(0, Update(34102).enabled);
}

// After Compose, Refine hides the page: no road (the layers pane's keys and clicks, the menus, the
// browser's double-click) changes it, selects on it or walks its history, and nothing composes a new
// page only to look at it. Shown again, the same keys act on it.
TEST_F(PageCommandRouting, FromRefiningNoRoadReachesTheHiddenPage)
{
    EnterMode(2);
    ASSERT_EQ(1, Objects());
    Command(ID_EDIT_SELECT_ALL);
    ASSERT_EQ(1, Selected());
    CListCtrl& list = LayersList();
    ASSERT_TRUE(Visible(m_frame->m_wndLayersPane));
    // The list as the page's next paint leaves it.
    m_frame->m_dlgLayers.m_bDirty = TRUE;
    m_frame->m_dlgLayers.Refresh();
    ASSERT_EQ(1, list.GetItemCount());
    Command(CMainFrame::ID_MODE_REFINE);
    Idle();
    ASSERT_EQ(1, m_frame->m_nWorkMode);
    ASSERT_FALSE(m_frame->IsPageShown());
    EXPECT_TRUE(Visible(m_frame->m_wndLayersPane)) << "the pane stays, as its View item says";
    const int undo = Doc()->GetUndoCount();
    const std::string photo = m_dir + "/photo.bmp";
    {
        apptest::ModalScript script; // any question would be recorded here
        struct Key {
            int key;
            bool ctrl;
            const char* what;
        };
        for (const Key& k : {Key{Qt::Key_Delete, false, "Delete"}, Key{Qt::Key_X, true, "Ctrl+X"},
                             Key{Qt::Key_Z, true, "Ctrl+Z"}, Key{Qt::Key_Y, true, "Ctrl+Y"},
                             Key{Qt::Key_A, true, "Ctrl+A"}}) {
            SCOPED_TRACE(k.what);
            KeyOn(list, k.key, k.ctrl);
            EXPECT_EQ(1, Objects());
            EXPECT_EQ(1, Selected());
            EXPECT_EQ(undo, Doc()->GetUndoCount());
            EXPECT_EQ(1, m_frame->m_nWorkMode);
        }
        // A click on the list selects nothing on the hidden page.
        Command(ID_EDIT_SELECT_ALL);
        EXPECT_EQ(1, Selected());
        list.SetItemState(0, 0, LVIS_SELECTED);
        m_frame->m_dlgLayers.ApplySelectionToView();
        EXPECT_EQ(1, Selected());
        EXPECT_NE(0u, list.GetItemState(0, LVIS_SELECTED)) << "the list shows the page's selection again";
        // The menus: looking at, selecting or changing the page is greyed and does nothing.
        const float zoom = View()->GetZoom();
        for (UINT id : {ID_ZOOM_IN, ID_EDIT_SELECT_ALL, ID_EDIT_CLEAR, ID_EDIT_UNDO, CPalDoc::ID_PAPER_SHOW}) {
            EXPECT_EQ(0, Update(id).enabled) << id;
            Command(id);
        }
        EXPECT_EQ(zoom, View()->GetZoom());
        EXPECT_EQ(1, Objects());
        EXPECT_EQ(undo, Doc()->GetUndoCount());
        EXPECT_EQ(1, m_frame->m_nWorkMode);
        EXPECT_TRUE(script.m_asked.empty()) << "a question: " << script.m_asked[0].text.GetString();
    }
    // The object toolbar's zoom picker zooms the page: greyed; the cut-out pane's picker is not.
    auto pickersEnabled = [&] {
        m_frame->m_wndObjectToolBar.OnUpdateCmdUI(m_frame, TRUE);
        m_frame->m_wndImageToolBar.OnUpdateCmdUI(m_frame, TRUE);
        return std::pair<bool, bool>(m_frame->m_wndObjectToolBar.m_wndZoom.IsWindowEnabled(),
                                     m_frame->m_wndImageToolBar.m_wndZoom.IsWindowEnabled());
    };
    EXPECT_EQ(std::make_pair(false, true), pickersEnabled());
    // Marking: the browser's double-click adds nothing to the hidden page.
    Command(CMainFrame::ID_MODE_MARK);
    ASSERT_EQ(0, m_frame->m_nWorkMode);
    m_frame->m_dlgBrowserBar.InsertImageFile(photo.c_str());
    EXPECT_EQ(1, Objects());
    EXPECT_EQ(0, m_frame->m_nWorkMode);
    // Refining: it adds, as Insert > Picture does, to a page composed first.
    Command(CMainFrame::ID_MODE_REFINE);
    {
        apptest::ModalScript script;
        script.Answer(IDNO); // the composed page is not saved
        m_frame->m_dlgBrowserBar.InsertImageFile(photo.c_str());
        EXPECT_EQ(1u, script.m_asked.size());
    }
    EXPECT_EQ(2, m_frame->m_nWorkMode);
    EXPECT_EQ(2, Objects()) << "the composed picture and the one double-clicked";
    EXPECT_TRUE(pickersEnabled().first) << "the page's zoom picker, the page shown";
    // The page shown: the same key in the layers pane acts on it.
    Command(ID_EDIT_SELECT_ALL);
    KeyOn(LayersList(), Qt::Key_Delete, false);
    EXPECT_EQ(0, Objects());
}

// Export Page exports the paper: with the paper hidden it is greyed whatever the mode; with the
// paper shown, only where the page is.
TEST_F(PageCommandRouting, ExportPageIsGreyedWithThePaperHiddenInEveryMode)
{
    for (int mode : {-1, 0, 1, 2}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        TearDown();
        SetUp();
        EnterMode(mode);
        for (BOOL paper : {FALSE, TRUE}) {
            Doc()->m_pageType.m_bShowPaper = paper;
            // Before any picture the command brings the page forward first.
            const bool reachable = m_frame->IsPageShown() || mode == -1;
            EXPECT_EQ(paper && reachable, Update(ID_EXPORT_PAGE).enabled == 1) << "paper " << paper;
        }
        Doc()->m_pageType.m_bShowPaper = FALSE;
        apptest::ModalScript script;
        Command(ID_EXPORT_PAGE);
        EXPECT_TRUE(script.m_asked.empty()) << "no export dialog";
        EXPECT_EQ(mode, m_frame->m_nWorkMode);
    }
}

// Every View item with a check shows whether its bar or pane is on the screen, in each mode, and
// every toolbar on the screen has its ticked item.
TEST_F(PageCommandRouting, TheViewMenusChecksShowTheBarsOnTheScreen)
{
    CMenu* view = nullptr;
    for (int i = 0; CMenu* bar = m_frame->GetMenu(); ++i) {
        if (i >= static_cast<int>(bar->GetMenuItemCount()))
            break;
        CString text;
        bar->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        if (text == "&View")
            view = bar->GetSubMenu(i);
    }
    ASSERT_NE(nullptr, view);
    const std::vector<std::pair<UINT, CWnd*>> items = {
        {CMainFrame::ID_VIEW_MAIN_TOOLBAR, &m_frame->m_wndMainToolBar},
        {CMainFrame::ID_VIEW_STANDARD_TOOLBAR, &m_frame->m_wndStandardToolBar},
        {CMainFrame::ID_VIEW_OBJECT_TOOLBAR, &m_frame->m_wndObjectToolBar},
        {CMainFrame::IDW_MODE_BAR, &m_frame->m_wndModeToolBar},
        {CMainFrame::IDW_IMAGE_BAR, &m_frame->m_wndImageToolBar},
        {CMainFrame::IDW_MARKER_BAR, &m_frame->m_wndMarkerToolBar},
        {CMainFrame::IDW_PICTURE_BAR, &m_frame->m_wndPictureToolBar},
        {59393, &m_frame->m_wndStatusBar},
        {10100, &m_frame->m_wndFoldersPane},
        {32961, &m_frame->m_wndBrowserPane},
        {31000, &m_frame->m_wndLayersPane},
        {32981, &m_frame->m_wndNavigatorPane},
        {ID_VIEW_RULERS, &m_frame->m_wndRuler},
    };
    auto check = [&](const std::string& state) {
        SCOPED_TRACE(state);
        m_frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(view->m_hMenu), 2);
        for (const auto& [id, wnd] : items) {
            const UINT menuState = view->GetMenuState(id, MF_BYCOMMAND);
            ASSERT_NE(static_cast<UINT>(-1), menuState) << "View has no item " << id;
            EXPECT_EQ(Visible(*wnd), (menuState & MF_CHECKED) != 0) << "item " << id;
        }
        // Every toolbar shown is one of them.
        for (CComboToolBar* bar : {&m_frame->m_wndMainToolBar, &m_frame->m_wndStandardToolBar,
                                   &m_frame->m_wndObjectToolBar, &m_frame->m_wndPictureToolBar,
                                   &m_frame->m_wndModeToolBar, &m_frame->m_wndImageToolBar,
                                   &m_frame->m_wndMarkerToolBar})
            EXPECT_TRUE(!Visible(*bar) || std::any_of(items.begin(), items.end(),
                                                      [bar](const auto& item) { return item.second == bar; }));
    };
    check("no picture");
    EnterMode(0);
    check("marking");
    Command(CMainFrame::ID_MODE_REFINE);
    check("refining");
    Command(CMainFrame::ID_MODE_COMPOSE);
    Command(ID_EDIT_SELECT_ALL);
    Command(ID_VIEW_RULERS);
    check("composing, the picture selected, the rulers on");
    EXPECT_TRUE(Visible(m_frame->m_wndPictureToolBar)) << "the selected picture's toolbar";
    // Refining again: the page's rulers and the selected picture's toolbar are not on the screen.
    Command(CMainFrame::ID_MODE_REFINE);
    check("refining after composing");
    EXPECT_FALSE(Visible(m_frame->m_wndPictureToolBar));
}

} // namespace pagecommandroutingtest
