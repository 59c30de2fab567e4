// The main window's commands on the page's selection, on the real editor: line styles and line
// ends with their one undo record, in-place editing of the selected control, the bars that follow
// a lone picture object, the gallery's enabling and the folder tree's check mark.
#include <vector>

#include "document/PalDoc.h"
#include "document/PalLine.h"
#include "document/PalOleObj.h"
#include "document/PalPaper.h"
#include "document/PalRect.h"
#include "document/PalUndo.h"
#include "tests/app/AppTestSupport.h"
#include "tests/modes/ModesTestSupport.h"
#include "view/PalView.h"

namespace framecommandstest {

using modestest::RecordingCmdUI;

class FrameCommands : public modestest::EditorTest {
protected:
    void SetUp() override
    {
        modestest::EditorTest::SetUp();
        m_view = dynamic_cast<CPalView*>(m_frame->GetActiveView());
        ASSERT_NE(nullptr, m_view);
        m_doc = m_view->GetDocument();
        ASSERT_NE(nullptr, m_doc);
        // The page is worked on in composing mode, where the picture pane leaves the view its room.
        m_frame->ShowControlBar(&m_frame->m_wndPicturePane, FALSE, FALSE);
    }
    template <class T>
    T* Add(int x, int y)
    {
        auto* obj = new T(x, y, m_view->GetPaper());
        obj->SetRect(x, y, x + 200, y + 100);
        m_view->GetPaper()->AddObject(obj, FALSE);
        return obj;
    }
    CPalLine* AddLine(int x, int y)
    {
        CPalLine* line = Add<CPalLine>(x, y);
        line->m_ptFirst = CPoint(x, y);
        line->m_rectSeg = CRect(x, y, x + 200, y + 100);
        return line;
    }
    void Select(std::initializer_list<CPalObj*> objects)
    {
        m_view->DeselectAllBut(nullptr, FALSE);
        for (CPalObj* obj : objects)
            m_view->SelectPalObj(obj, TRUE, FALSE);
    }
    CPalOleObj* AddPicture()
    {
        const std::string path = modestest::WritePicture(m_dir + "/pic.bmp", 120, 90);
        EXPECT_TRUE(m_view->InsertImageFile(path.c_str(), FALSE, FALSE, 100, 100, TRUE, TRUE));
        return dynamic_cast<CPalOleObj*>(static_cast<CObject*>(m_view->GetPaper()->m_objects.GetTail()));
    }
    RecordingCmdUI Update(UINT id)
    {
        RecordingCmdUI ui(id);
        ui.DoUpdate(m_frame, FALSE);
        return ui;
    }
    void Command(UINT id) { m_frame->SendMessage(WM_COMMAND, id, 0); }
    bool Visible(CControlBar& bar) { return bar.GetSafeHwnd() && bar.IsWindowVisible(); }

    CPalView* m_view = nullptr;
    CPalDoc* m_doc = nullptr;
};

TEST_F(FrameCommands, ALineStyleGoesOnEveryPenWithOneUndoStep)
{
    CPalRect* rect = Add<CPalRect>(0, 0);
    CPalLine* line = AddLine(300, 0);
    Select({rect, line});
    struct Case {
        UINT id;
        UINT style;
        int width;
    };
    for (const Case& c : {Case{24044, PS_DOT, 1}, Case{24047, PS_SOLID, 2}, Case{24049, PS_SOLID, 8}}) {
        SCOPED_TRACE(c.id);
        const int before = m_doc->GetUndoCount();
        Command(c.id);
        for (CPalObj* obj : {static_cast<CPalObj*>(rect), static_cast<CPalObj*>(line)}) {
            EXPECT_EQ(c.style, obj->m_effect.m_logPen.lopnStyle);
            EXPECT_EQ(c.width, obj->m_effect.m_logPen.lopnWidth.x);
        }
        ASSERT_EQ(before + 1, m_doc->GetUndoCount());
        EXPECT_EQ(UNDO_STYLE, m_doc->GetUndoRecord(0)->m_nKind);
    }
    EXPECT_EQ(CPalObj::kKindRect, rect->GetKind());
    // Undo gives back the pens the step found.
    m_doc->OnEditUndo();
    EXPECT_EQ(2, rect->m_effect.m_logPen.lopnWidth.x);
    EXPECT_EQ(2, line->m_effect.m_logPen.lopnWidth.x);

    // With nothing selected the style step is still recorded, empty (the undone step goes first).
    Select({});
    CPalUndo* newest = m_doc->GetUndoRecord(0);
    Command(24042);
    ASSERT_NE(newest, m_doc->GetUndoRecord(0));
    EXPECT_EQ(UNDO_STYLE, m_doc->GetUndoRecord(0)->m_nKind);
    EXPECT_TRUE(m_doc->GetUndoRecord(0)->m_objects.IsEmpty());
}

TEST_F(FrameCommands, RemovingLineEndsRecordsOnlyTheLinesThatHadThem)
{
    CPalLine* plain = AddLine(0, 0);
    CPalLine* arrowed = AddLine(0, 200);
    arrowed->m_effect.m_nLineEnd = 2;
    arrowed->m_effect.m_nLineFlag = 1;
    Select({plain, arrowed});
    Command(24050);
    EXPECT_EQ(0, arrowed->m_effect.m_nLineEnd);
    EXPECT_EQ(0, arrowed->m_effect.m_nLineFlag);
    ASSERT_EQ(1, m_doc->GetUndoCount());
    CPalUndo* undo = m_doc->GetUndoRecord(0);
    EXPECT_EQ(UNDO_STYLE, undo->m_nKind);
    ASSERT_EQ(1, undo->m_objects.GetCount());
    EXPECT_EQ(arrowed, undo->m_objects.GetHead());
    // Undo gives the arrow head back to the line that had it, and to no other.
    m_doc->OnEditUndo();
    EXPECT_EQ(2, arrowed->m_effect.m_nLineEnd);
    EXPECT_EQ(1, arrowed->m_effect.m_nLineFlag);
    EXPECT_EQ(0, plain->m_effect.m_nLineEnd);

    // Nothing to take off anywhere: no step.
    Select({plain});
    const int count = m_doc->GetUndoCount();
    Command(24050);
    EXPECT_EQ(count, m_doc->GetUndoCount());
}

TEST_F(FrameCommands, LineEndsSetTheirSideAndNoChangeStillRecords)
{
    CPalLine* line = AddLine(0, 0);
    Select({line});
    struct Case {
        UINT id;
        int start, end;
    };
    for (const Case& c : {Case{24051, 0, 1}, Case{24055, 5, 1}, Case{24052, 5, 2}, Case{24054, 4, 2}, Case{24053, 4, 2}}) {
        SCOPED_TRACE(c.id);
        const int before = m_doc->GetUndoCount();
        Command(c.id);
        EXPECT_EQ(c.start, line->m_effect.m_nLineStart);
        EXPECT_EQ(c.end, line->m_effect.m_nLineEnd);
        EXPECT_EQ(1, line->m_effect.m_nLineFlag);
        EXPECT_EQ(before + 1, m_doc->GetUndoCount());
    }
}

TEST_F(FrameCommands, EditPictureObjectOpensAndClosesTheSelectedControl)
{
    CPalRect* rect = Add<CPalRect>(0, 0);
    Select({});
    EXPECT_EQ(0, Update(32962).enabled);
    Select({rect});
    EXPECT_EQ(0, Update(32962).enabled);
    EXPECT_EQ(0, Update(32963).enabled);
    CPalOleObj* picture = AddPicture();
    ASSERT_NE(nullptr, picture);
    Select({picture});
    RecordingCmdUI ui = Update(32962);
    EXPECT_EQ(1, ui.enabled);
    EXPECT_EQ(0, ui.checked);
    EXPECT_EQ(1, Update(32963).enabled);
    EXPECT_EQ(1, Update(32965).enabled);
    // In browse mode the gallery works on the browser's selected file, not on the page: none yet.
    m_frame->m_bBrowseMode = TRUE;
    EXPECT_EQ(0, Update(32966).enabled);
    EXPECT_EQ(0, Update(32962).enabled);
    m_frame->m_bBrowseMode = FALSE;

    const int before = m_doc->GetUndoCount();
    Command(32962);
    EXPECT_NE(nullptr, m_doc->GetInPlaceActiveItem(m_view));
    EXPECT_EQ(1, Update(32962).checked);
    Command(32962);
    EXPECT_EQ(nullptr, m_doc->GetInPlaceActiveItem(m_view));
    EXPECT_EQ(0, Update(32962).checked);
    EXPECT_EQ(before + 2, m_doc->GetUndoCount()); // opened, closed
}

// A double-click with the pointer on a hosted control opens it as Edit Picture or Text does, with
// its undo step, and leaves it selected alone; anything else it lands on opens nothing.
TEST_F(FrameCommands, ADoubleClickOpensTheHostedControlUnderIt)
{
    CPalRect* rect = Add<CPalRect>(400, 100);
    CPalOleObj* picture = AddPicture();
    ASSERT_NE(nullptr, picture);
    struct Case {
        const char* what;
        std::vector<CPalObj*> selected;
        CPalObj* clicked;
        int tool;
        bool opens;
    };
    const Case cases[] = {
        {"the selected picture", {picture}, picture, TOOL_POINTER, true},
        {"the picture among other selected objects", {rect, picture}, picture, TOOL_POINTER, true},
        {"a selected shape", {rect}, rect, TOOL_POINTER, false},
        {"a picture the first press left unselected", {}, picture, TOOL_POINTER, false},
        {"the selected picture with the hand tool", {picture}, picture, TOOL_HAND, false},
        {"the selected picture with a drawing tool", {picture}, picture, TOOL_RECTANGLE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_view->DeselectAllBut(nullptr, FALSE);
        for (CPalObj* obj : c.selected)
            m_view->SelectPalObj(obj, TRUE, FALSE);
        m_view->m_nTool = c.tool;
        CRect r = c.clicked->m_rect;
        m_view->PageToClient(r);
        const CPoint at = r.CenterPoint();
        const int before = m_doc->GetUndoCount();
        m_view->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        COleClientItem* active = m_doc->GetInPlaceActiveItem(m_view);
        m_view->m_nTool = TOOL_POINTER;
        if (!c.opens) {
            EXPECT_EQ(nullptr, active);
            EXPECT_EQ(before, m_doc->GetUndoCount());
            EXPECT_EQ(static_cast<INT_PTR>(c.selected.size()), m_view->m_selection.GetCount());
            continue;
        }
        ASSERT_NE(nullptr, active);
        EXPECT_EQ(static_cast<CPalObj*>(picture), m_view->GetActiveItemObject());
        EXPECT_EQ(before + 1, m_doc->GetUndoCount());
        ASSERT_EQ(1, m_view->m_selection.GetCount());
        EXPECT_EQ(picture, m_view->m_selection.GetHead());
        Command(32962); // closed again for the next case
        EXPECT_EQ(nullptr, m_doc->GetInPlaceActiveItem(m_view));
    }
}

TEST_F(FrameCommands, ThePictureToolbarAndToolboxFollowALonePictureObject)
{
    CPalOleObj* picture = AddPicture();
    ASSERT_NE(nullptr, picture);
    Select({});
    Update(32980);
    EXPECT_FALSE(Visible(m_frame->m_wndPictureToolBar));

    Select({picture});
    Update(32980);
    ASSERT_TRUE(Visible(m_frame->m_wndPictureToolBar));
    EXPECT_FALSE(Visible(m_frame->m_wndToolBoxBar));
    // Docked the first time in the main toolbar's row, overlapping its end a little.
    CRect main, bar;
    m_frame->m_wndMainToolBar.GetWindowRect(&main);
    m_frame->m_wndPictureToolBar.GetWindowRect(&bar);
    EXPECT_FALSE(m_frame->m_wndPictureToolBar.IsFloating());
    EXPECT_EQ(main.top, bar.top);
    EXPECT_LE(bar.left, main.right);
    // Put elsewhere by the user, it stays there.
    m_frame->FloatControlBar(&m_frame->m_wndPictureToolBar, CPoint(300, 400), CBRS_ALIGN_TOP);
    Update(32980);
    EXPECT_TRUE(m_frame->m_wndPictureToolBar.IsFloating());
    EXPECT_TRUE(Visible(m_frame->m_wndPictureToolBar));

    // Open for editing: the toolbox floats over the view's top right.
    Command(32962);
    Update(32980);
    ASSERT_TRUE(Visible(m_frame->m_wndToolBoxBar));
    EXPECT_TRUE(m_frame->m_wndToolBoxBar.IsFloating());
    CRect box, view;
    m_frame->m_wndToolBoxBar.GetWindowRect(&box);
    m_view->GetWindowRect(&view);
    EXPECT_GE(box.left, view.left);
    EXPECT_LE(box.right, view.right);
    Command(32962);

    // A second object selected: both go.
    CPalRect* rect = Add<CPalRect>(0, 0);
    Select({picture, rect});
    ASSERT_EQ(2, m_view->m_selection.GetCount());
    Update(32980);
    EXPECT_FALSE(Visible(m_frame->m_wndPictureToolBar));
    EXPECT_FALSE(Visible(m_frame->m_wndToolBoxBar));
}

// The toolbox comes and goes with the editing of a picture in place at the next idle pass, whichever
// toolbars are on the screen (the standard toolbar, hidden by default, holds no button of theirs).
TEST_F(FrameCommands, TheToolboxLeavesWithTheEditingInPlace)
{
    CPalOleObj* picture = AddPicture();
    ASSERT_NE(nullptr, picture);
    m_frame->m_bStandardToolBar = FALSE;
    m_frame->ShowControlBar(&m_frame->m_wndStandardToolBar, FALSE, FALSE);
    Select({picture});
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        Command(32962); // Edit Picture opens it in place
        ASSERT_NE(nullptr, m_doc->GetInPlaceActiveItem(m_view));
        m_app->OnIdle(0);
        EXPECT_TRUE(Visible(m_frame->m_wndToolBoxBar)) << "no toolbox with the editing";
        Command(32962); // and closes it
        ASSERT_EQ(nullptr, m_doc->GetInPlaceActiveItem(m_view));
        m_app->OnIdle(0);
        EXPECT_FALSE(Visible(m_frame->m_wndToolBoxBar)) << "the toolbox stayed after the editing";
        EXPECT_TRUE(Visible(m_frame->m_wndPictureToolBar)) << "the picture is still selected alone";
    }
}

// The status bar tells the selection's place, size and angle after whatever changed them, the
// pointer resting off the page: a menu's rotate step, its undo, the arrow keys.
TEST_F(FrameCommands, TheStatusBarFollowsTheSelectionAfterCommandsUndoAndKeys)
{
    CPalRect* rect = Add<CPalRect>(100, 100);
    Select({rect});
    auto tells = [&](const char* step) {
        m_app->OnIdle(0);
        const CMainFrame::StatusValues& v = m_frame->GetStatusValues();
        const CRect r = rect->m_rect;
        const long angle = (360 - CPalView::DialogDegrees(rect->m_dAngle)) % 360;
        EXPECT_TRUE(v.bShowObject) << step;
        EXPECT_EQ(CPoint(v.x, v.y), r.TopLeft()) << step;
        EXPECT_EQ(CSize(v.width, v.height), r.Size()) << step;
        EXPECT_EQ(v.angle, angle) << step;
        return CMainFrame::StatusTexts(v.x, v.y, v.width, v.height, v.angle, v.px, v.py, v.bShowObject,
                                       v.bHidePixel, v.colour);
    };
    const CString unturned = tells("selected")[3];
    Command(ID_ROTATE_PLUS_1);
    const CString turned = tells("Object > Rotate +1")[3];
    EXPECT_NE(turned, unturned);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(tells("Edit > Undo")[3], unturned);
    const CString place = tells("before the keys")[1];
    for (int i = 0; i < 10; ++i)
        m_view->SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_NE(tells("Right ten times")[1], place);
    // Nothing selected: the object's panes are empty.
    Select({});
    m_app->OnIdle(0);
    EXPECT_FALSE(m_frame->GetStatusValues().bShowObject);
}

TEST_F(FrameCommands, HideFolderIsCheckedFromTheProfile)
{
    EXPECT_EQ(0, Update(33066).checked);
    AfxGetApp()->WriteProfileInt("Desktop", "Hide Folder", 1);
    EXPECT_EQ(1, Update(33066).checked);
    // The drop-down buttons are off in browse mode only.
    EXPECT_EQ(1, Update(32964).enabled);
    m_frame->m_bBrowseMode = TRUE;
    EXPECT_EQ(0, Update(32968).enabled);
    m_frame->m_bBrowseMode = FALSE;
}

} // namespace framecommandstest
