// Commands on the page act only where the page is shown: from marking they are greyed, from
// refining they compose first, before any picture they bring the empty page forward, and the mode
// bar, the bars and the pane shown agree afterwards. Commands of the cut-out pane and the mode
// commands are routed as before.
#include <functional>
#include <string>

#include "document/PalDoc.h"
#include "document/PalObj.h"
#include "document/PalPaper.h"
#include "frame/MainFrm.h"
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
        // the page's history is not carried into a composed page
        {ID_EDIT_UNDO, 1, FALSE, Route::Greyed},
        {ID_EDIT_REDO, 1, FALSE, Route::Greyed},
        {ID_EDIT_UNDO, -1, FALSE, Route::ShowPageFirst},
        {ID_EDIT_UNDO, 2, TRUE, Route::Acts},
        // the rest of Edit, the tools and zooms, Object and Page
        {ID_EDIT_PASTE, 1, FALSE, Route::ComposeFirst},
        {ID_EDIT_SELECT_ALL, 0, FALSE, Route::Greyed},
        {ID_EDIT_CLEAR, 0, FALSE, Route::Greyed},
        {ID_TOOL_RECTANGLE, 0, FALSE, Route::Greyed},
        {ID_TOOL_HAND, 1, FALSE, Route::ComposeFirst},
        {ID_ZOOM_100, 0, FALSE, Route::Greyed},
        {ID_ZOOM_OUT, 1, FALSE, Route::ComposeFirst},
        {ID_OBJECT_GROUP, 0, FALSE, Route::Greyed},
        {24049, 1, FALSE, Route::ComposeFirst},   // a line width
        {ID_NUDGE_DOWN, 0, FALSE, Route::Greyed}, // the last of align, size and nudge
        {CPalDoc::ID_PAPER_SHOW, 0, FALSE, Route::Greyed},
        {ID_PAGE_SIZE, 1, FALSE, Route::ComposeFirst},
        {ID_AREA_DIALOG_2, 0, FALSE, Route::Greyed},
        {ID_WALLPAPER_CENTER, 0, FALSE, Route::Greyed},
        {ID_PICTURE_BLEND, 1, FALSE, Route::ComposeFirst},
        {ID_TEXT_TO_PICTURE, 0, FALSE, Route::Greyed},
        // exporting and printing the page, and the selected object's verbs
        {ID_EXPORT_SHEET, 0, FALSE, Route::Greyed},
        {ID_EXPORT_SHEET, 1, FALSE, Route::ComposeFirst},
        {ID_EXPORT_SHEET, -1, FALSE, Route::ShowPageFirst},
        {ID_FILE_PRINT, 0, FALSE, Route::Greyed},
        {ID_FILE_PRINT_PREVIEW, 1, FALSE, Route::ComposeFirst},
        {ID_OLE_VERB_FIRST, 0, FALSE, Route::Greyed},
        {ID_OLE_VERB_FIRST + 1, 1, FALSE, Route::ComposeFirst},
        // not the page's: the cut-out pane's commands, the mode bar, the zoom picker, files, restoring
        // the wallpaper
        {32897, 0, FALSE, Route::Acts},
        {32960, 1, FALSE, Route::Acts},
        {33050, 0, FALSE, Route::Acts},
        {33053, 1, FALSE, Route::Acts},
        {34102, 1, FALSE, Route::Acts},
        {ID_ZOOM_COMBO, 0, FALSE, Route::Acts},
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
        {1, &showPaper, true, true, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.effect->id) + " from mode " + std::to_string(c.mode));
        TearDown();
        SetUp();
        EnterMode(c.mode);
        // The paper starts hidden so that showing it is the command's doing.
        Doc()->m_pageType.m_bShowPaper = FALSE;
        const int before = Objects();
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

} // namespace pagecommandroutingtest
