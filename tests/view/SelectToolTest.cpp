// The pointer, drawing, zoom and hand tools driven by mouse and key messages on the editor's own
// view: one undo step per drag, Shift and Ctrl, the rubber band, the right-button move, Tab,
// zoom clicks and marquees, panning, key presses through the message loop and automatic
// scrolling that leaves other windows' messages alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <chrono>
#include <functional>
#include <thread>

#include "document/PalUndo.h"
#include "platform/window/MessageBox.h"
#include "platform/window/WndImpl.h"
#include "tests/view/ViewTestSupport.h"

namespace {

using viewtest::ObjectsOf;
using viewtest::ViewFixture;

class SelectTool : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        SetClient(640, 480);
        View().m_fFitZoom = 1;
        View().m_ptZoomCentre = CPoint(320, 240);
        View().SetZoom(100, TRUE, CRect(-1, -1, -1, -1));
    }
    // Runs the application's message loop until done() or a generous limit.
    bool Pump(const std::function<bool()>& done)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < limit) {
            MSG msg;
            while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE))
                m_app->PumpMessage();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Lets what is queued run: a few rounds of the loop.
    void Settle()
    {
        for (int i = 0; i < 40; ++i) {
            MSG msg;
            while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE))
                m_app->PumpMessage();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // A real key press on the view's window, as the toolkit reports it.
    void PressKey(int qtKey, Qt::KeyboardModifiers mods)
    {
        auto rec = mvwin::FindWnd(View().m_hWnd);
        ASSERT_TRUE(rec && rec->client);
        QKeyEvent down(QEvent::KeyPress, qtKey, mods);
        QApplication::sendEvent(rec->client, &down);
        QKeyEvent up(QEvent::KeyRelease, qtKey, mods);
        QApplication::sendEvent(rec->client, &up);
    }
    int Count() { return static_cast<int>(Paper().m_objects.GetCount()); }
};

TEST_F(SelectTool, ARectangleToolClickAddsADefaultRectangleAndOneCtrlZTakesOneStep)
{
    for (CPoint at : {CPoint(100, 100), CPoint(300, 200)}) {
        Command(ID_TOOL_RECTANGLE);
        EXPECT_EQ(View().m_nTool, TOOL_RECTANGLE);
        Click(ToClient(at));
        EXPECT_EQ(View().m_nTool, TOOL_POINTER);
    }
    ASSERT_EQ(Count(), 2);
    CPalObj* second = ObjectsOf(Paper())[1];
    EXPECT_EQ(second->m_rect, CRect(300, 200, 400, 300));
    EXPECT_TRUE(View().IsSelected(second));
    EXPECT_EQ(Doc().GetUndoCount(), 2);

    // Ctrl+Z through the message loop: the frame's accelerators and the view's shortcut together
    // must still make one step.
    View().SetFocus();
    PressKey(Qt::Key_Control, Qt::ControlModifier);
    PressKey(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(Pump([&] { return Doc().m_nUndoPos >= 1; }));
    Settle();
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Doc().m_nUndoPos, 1);
    PressKey(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_TRUE(Pump([&] { return Doc().m_nUndoPos == 0; }));
    EXPECT_EQ(Count(), 2);
}

TEST_F(SelectTool, EllipseAndLineToolsDrawByDragging)
{
    Command(ID_TOOL_ELLIPSE);
    Drag(ToClient(CPoint(100, 100)), ToClient(CPoint(250, 180)));
    Command(ID_TOOL_LINE);
    Drag(ToClient(CPoint(300, 300)), ToClient(CPoint(400, 350)));
    ASSERT_EQ(Count(), 2);
    const auto objs = ObjectsOf(Paper());
    EXPECT_EQ(objs[0]->GetKind(), CPalObj::kKindEllipse);
    EXPECT_NEAR(objs[0]->m_rect.right, 250, 2);
    EXPECT_NEAR(objs[0]->m_rect.bottom, 180, 2);
    EXPECT_EQ(objs[1]->GetKind(), CPalObj::kKindLine);
    EXPECT_EQ(Doc().GetUndoCount(), 2);
}

TEST_F(SelectTool, ResizeAndRotateDragsRecordOneStepEach)
{
    CPalObj* r = AddRect(100, 100, 200, 160);
    View().SelectPalObj(r, FALSE, TRUE);
    struct Case {
        const char* what;
        UINT flags;
        CRect want;
    } cases[] = {
        // Handle 5 (bottom right) from (200, 160) to (260, 200).
        {"plain", 0, CRect(100, 100, 260, 200)},
        // Ctrl resizes about the centre (150, 130).
        {"ctrl", MK_CONTROL, CRect(40, 60, 260, 200)},
    };
    for (const Case& c : cases) {
        Drag(ToClient(CPoint(200, 160)), ToClient(CPoint(260, 200)), c.flags);
        // One new record each time (the undone one before it is dropped).
        EXPECT_EQ(Doc().GetUndoCount(), 1) << c.what;
        EXPECT_EQ(Doc().m_nUndoPos, 0) << c.what;
        EXPECT_EQ(Doc().GetUndoRecord(0)->m_nKind, UNDO_RESIZE) << c.what;
        EXPECT_NEAR(r->m_rect.left, c.want.left, 2) << c.what;
        EXPECT_NEAR(r->m_rect.top, c.want.top, 2) << c.what;
        EXPECT_NEAR(r->m_rect.right, c.want.right, 2) << c.what;
        EXPECT_NEAR(r->m_rect.bottom, c.want.bottom, 2) << c.what;
        Doc().OnEditUndo();
        EXPECT_EQ(r->m_rect, CRect(100, 100, 200, 160)) << c.what;
    }
    // Shift keeps a corner's proportions (5 : 3).
    Drag(ToClient(CPoint(200, 160)), ToClient(CPoint(300, 170)), MK_SHIFT);
    EXPECT_NEAR(r->m_rect.Width() * 3, r->m_rect.Height() * 5, 12);
    Doc().OnEditUndo();

    // Free rotation: a handle drag turns the object, one step.
    View().m_bFreeRotate = TRUE;
    Mouse(WM_MOUSEMOVE, 0, ToClient(CPoint(250, 250)));
    Drag(ToClient(CPoint(200, 160)), ToClient(CPoint(150, 230)));
    EXPECT_EQ(Doc().GetUndoCount(), 1);
    EXPECT_EQ(Doc().m_nUndoPos, 0);
    EXPECT_EQ(Doc().GetUndoRecord(0)->m_nKind, UNDO_ROTATE);
    EXPECT_NE(r->m_dAngle, 0.0);
    Doc().OnEditUndo();
    EXPECT_EQ(r->m_dAngle, 0.0);
}

TEST_F(SelectTool, ShiftClickDeselectsOnReleaseAndAddsAnUnselectedObject)
{
    CPalObj* a = AddRect(100, 100, 200, 200);
    CPalObj* b = AddRect(300, 100, 400, 200);
    Click(ToClient(CPoint(100, 150)));
    EXPECT_TRUE(View().IsSelected(a));
    Click(ToClient(CPoint(300, 150)), MK_SHIFT);
    EXPECT_TRUE(View().IsSelected(a));
    EXPECT_TRUE(View().IsSelected(b));
    // Pressed with Shift on a selected object: it stays selected until the release.
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, ToClient(CPoint(100, 150)));
    EXPECT_TRUE(View().IsSelected(a));
    Mouse(WM_LBUTTONUP, MK_SHIFT, ToClient(CPoint(100, 150)));
    EXPECT_FALSE(View().IsSelected(a));
    EXPECT_TRUE(View().IsSelected(b));
    EXPECT_EQ(Doc().GetUndoCount(), 0);
}

TEST_F(SelectTool, ACtrlReleaseCopiesAndUndoRemovesOnlyTheCopies)
{
    CPalObj* a = AddRect(100, 100, 200, 200);
    // On the outline between two handles (the middle of an edge is a sizing handle).
    Click(ToClient(CPoint(100, 125)));
    Drag(ToClient(CPoint(100, 125)), ToClient(CPoint(150, 155)), MK_CONTROL);
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(a->m_rect, CRect(100, 100, 200, 200));
    CPalObj* copy = ObjectsOf(Paper())[1];
    EXPECT_NEAR(copy->m_rect.left, 150, 2);
    EXPECT_NEAR(copy->m_rect.top, 130, 2);
    EXPECT_TRUE(View().IsSelected(a));
    EXPECT_TRUE(View().IsSelected(copy));
    EXPECT_EQ(Doc().GetUndoRecord(0)->m_nKind, UNDO_PASTE);
    Doc().OnEditUndo();
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(ObjectsOf(Paper())[0], a);
}

TEST_F(SelectTool, TheRubberBandSelectsWhatItEnclosesAndAnEmptyBandClears)
{
    CPalObj* a = AddRect(100, 100, 150, 150);
    CPalObj* b = AddRect(200, 100, 250, 150);
    CPalObj* c = AddRect(400, 300, 450, 350);
    Drag(ToClient(CPoint(80, 80)), ToClient(CPoint(270, 170)));
    EXPECT_TRUE(View().IsSelected(a));
    EXPECT_TRUE(View().IsSelected(b));
    EXPECT_FALSE(View().IsSelected(c));
    // A click on empty page leaves the selection alone.
    Click(ToClient(CPoint(350, 50)));
    EXPECT_EQ(View().m_selection.GetCount(), 2);
    Drag(ToClient(CPoint(300, 20)), ToClient(CPoint(380, 60)));
    EXPECT_TRUE(View().m_selection.IsEmpty());
}

TEST_F(SelectTool, ARightButtonMoveStaysOnTheDesktop)
{
    CPalObj* a = AddRect(100, 100, 200, 200);
    const CRect desk = Doc().GetDesktopRect();
    // The desktop reaches beyond the paper, where objects may lie as well.
    ASSERT_LT(desk.left, 0);
    ASSERT_GT(desk.right, Doc().GetPaperSize().cx);
    const CPoint press = ToClient(CPoint(100, 150));
    Mouse(WM_RBUTTONDOWN, MK_RBUTTON, press);
    EXPECT_TRUE(View().m_bHitObject);
    Mouse(WM_MOUSEMOVE, MK_RBUTTON, press); // the first move moves nothing
    Mouse(WM_MOUSEMOVE, MK_RBUTTON, ToClient(desk.TopLeft() - CSize(300, 300)));
    // The selection's bounds are kept on the desktop: its top-left at the desktop's.
    EXPECT_EQ(a->m_rectTrack.TopLeft(), desk.TopLeft());
    const CPoint far = desk.BottomRight() + CSize(300, 300);
    Mouse(WM_MOUSEMOVE, MK_RBUTTON, ToClient(far));
    EXPECT_EQ(a->m_rectTrack.BottomRight(), desk.BottomRight());
    // The outline stays until the release menu's command settles the move.
    CRect rectAsked;
    MvSetModalHook([&](MvModalQuestion&) {
        rectAsked = a->m_rect;
        return static_cast<int>(ID_DRAG_MOVE_HERE);
    });
    Mouse(WM_RBUTTONUP, 0, ToClient(far));
    MvSetModalHook(nullptr);
    EXPECT_EQ(rectAsked, CRect(100, 100, 200, 200));
    EXPECT_EQ(a->m_rect, CRect(desk.right - 100, desk.bottom - 100, desk.right, desk.bottom));
    EXPECT_EQ(Doc().GetUndoRecord(0)->m_nKind, UNDO_MOVE);
    Doc().OnEditUndo();
    EXPECT_EQ(a->m_rect, CRect(100, 100, 200, 200));
}

// A right-button drag ends where the pointer is released, as a left drag does: anchored at the
// press, whatever the first move, and wherever on the desktop the objects lie (off the paper too).
TEST_F(SelectTool, ARightButtonMoveEndsWhereItIsReleased)
{
    struct Case {
        const char* what;
        CRect object;     // page units
        CSize firstMove;  // from the press
        CSize drag;       // from the press to the release
        UINT command;
    } cases[] = {
        {"up and left, moved here", {300, 250, 400, 320}, {-30, -15}, {-200, -100}, ID_DRAG_MOVE_HERE},
        {"straight down, moved here", {300, 150, 400, 220}, {0, 20}, {0, 200}, ID_DRAG_MOVE_HERE},
        {"left of the paper, moved here", {-150, 100, -60, 170}, {10, 10}, {0, 200}, ID_DRAG_MOVE_HERE},
        {"below the paper, copied here", {200, 520, 280, 580}, {-20, -10}, {-200, -100}, ID_DRAG_COPY_HERE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        View().DeselectAllBut(nullptr, TRUE);
        CPalObj* a = AddRect(c.object.left, c.object.top, c.object.right, c.object.bottom);
        const int before = Count();
        // On its outline: an unfilled rectangle is hit there.
        const CPoint press(c.object.left, c.object.CenterPoint().y);
        Mouse(WM_RBUTTONDOWN, MK_RBUTTON, ToClient(press));
        ASSERT_TRUE(View().IsSelected(a));
        Mouse(WM_MOUSEMOVE, MK_RBUTTON, ToClient(press + c.firstMove));
        for (int step = 1; step <= 4; ++step)
            Mouse(WM_MOUSEMOVE, MK_RBUTTON, ToClient(press + CSize(c.drag.cx * step / 4, c.drag.cy * step / 4)));
        MvSetModalHook([&](MvModalQuestion&) { return static_cast<int>(c.command); });
        Mouse(WM_RBUTTONUP, 0, ToClient(press + c.drag));
        MvSetModalHook(nullptr);
        const CRect there = c.object + CPoint(c.drag.cx, c.drag.cy);
        if (c.command == ID_DRAG_COPY_HERE) {
            ASSERT_EQ(Count(), before + 1);
            EXPECT_EQ(a->m_rect, c.object);
            EXPECT_EQ(ObjectsOf(Paper()).back()->m_rect, there);
        } else {
            EXPECT_EQ(Count(), before);
            EXPECT_EQ(a->m_rect, there);
        }
    }
}

// A busy program gets a quick drag's motions merged: the one move it sees is the drag's end, and
// the objects go there as after many moves, with either button.
TEST_F(SelectTool, ADragWhoseOnlyMoveIsItsEndMovesTheObjects)
{
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "right button" : "left button");
        View().DeselectAllBut(nullptr, TRUE);
        CPalObj* a = AddRect(300, 250, 400, 320);
        const CPoint press(300, 285), end(150, 200);
        const UINT down = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, held = right ? MK_RBUTTON : MK_LBUTTON;
        Mouse(down, held, ToClient(press));
        Mouse(WM_MOUSEMOVE, held, ToClient(end));
        MvSetModalHook([](MvModalQuestion&) { return static_cast<int>(ID_DRAG_MOVE_HERE); });
        Mouse(right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, ToClient(end));
        MvSetModalHook(nullptr);
        EXPECT_EQ(a->m_rect, CRect(150, 165, 250, 235));
        EXPECT_EQ(Doc().GetUndoRecord(0)->m_nKind, UNDO_MOVE);
        Doc().OnEditUndo();
        EXPECT_EQ(a->m_rect, CRect(300, 250, 400, 320));
    }
}

TEST_F(SelectTool, ACancelledRightButtonMovePutsTheObjectsBack)
{
    CPalObj* a = AddRect(100, 100, 200, 200);
    CPalObj* b = AddRect(300, 100, 400, 200);
    View().SelectPalObj(a, FALSE, TRUE);
    View().SelectPalObj(b, TRUE, TRUE);
    const CPoint press = ToClient(CPoint(100, 125));
    Mouse(WM_RBUTTONDOWN, MK_RBUTTON, press);
    Mouse(WM_MOUSEMOVE, MK_RBUTTON, press);
    Mouse(WM_MOUSEMOVE, MK_RBUTTON, ToClient(CPoint(150, 175)));
    CRect trackAsked;
    MvSetModalHook([&](MvModalQuestion&) {
        trackAsked = b->m_rectTrack;
        return static_cast<int>(ID_DRAG_CANCEL);
    });
    Mouse(WM_RBUTTONUP, 0, ToClient(CPoint(150, 175)));
    EXPECT_EQ(trackAsked, CRect(350, 150, 450, 250));
    EXPECT_EQ(a->m_rectTrack, CRect(100, 100, 200, 200));
    EXPECT_EQ(b->m_rectTrack, CRect(300, 100, 400, 200));
    EXPECT_EQ(Doc().GetUndoCount(), 0);
    // Copy here: the copies at the dragged place, one paste step.
    Mouse(WM_RBUTTONDOWN, MK_RBUTTON, press);
    Mouse(WM_MOUSEMOVE, MK_RBUTTON, press);
    Mouse(WM_MOUSEMOVE, MK_RBUTTON, ToClient(CPoint(150, 175)));
    MvSetModalHook([](MvModalQuestion&) { return static_cast<int>(ID_DRAG_COPY_HERE); });
    Mouse(WM_RBUTTONUP, 0, ToClient(CPoint(150, 175)));
    MvSetModalHook(nullptr);
    ASSERT_EQ(Count(), 4);
    EXPECT_EQ(ObjectsOf(Paper())[2]->m_rect, CRect(150, 150, 250, 250));
    EXPECT_EQ(ObjectsOf(Paper())[3]->m_rect, CRect(350, 150, 450, 250));
    EXPECT_EQ(a->m_rect, CRect(100, 100, 200, 200));
    EXPECT_EQ(Doc().GetUndoRecord(0)->m_nKind, UNDO_PASTE);
}

TEST_F(SelectTool, TabWrapsAndArrowsMoveTheSelection)
{
    CPalObj* a = AddRect(100, 100, 150, 150);
    CPalObj* b = AddRect(200, 100, 250, 150);
    Key(WM_KEYDOWN, VK_TAB);
    EXPECT_TRUE(View().IsSelected(a));
    Key(WM_KEYDOWN, VK_TAB);
    EXPECT_TRUE(View().IsSelected(b));
    Key(WM_KEYDOWN, VK_TAB);
    EXPECT_TRUE(View().IsSelected(a));
    EXPECT_FALSE(View().IsSelected(b));
    Key(WM_KEYDOWN, VK_RIGHT);
    Key(WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(a->m_rect, CRect(101, 101, 151, 151));
    EXPECT_EQ(Doc().GetUndoCount(), 2);
    View().m_bGrid = TRUE;
    Key(WM_KEYDOWN, VK_LEFT);
    EXPECT_EQ(a->m_rect, CRect(91, 101, 141, 151));
    // The grid rounds halves up and negatives toward zero.
    struct Snap {
        int c, want;
    } snaps[] = {{14, 10}, {27, 30}, {-7, 0}, {-3, 0}, {5, 10}, {-15, -10}};
    for (const Snap& s : snaps)
        EXPECT_EQ(CPalPaper::SnapToGrid(s.c), s.want) << s.c;
}

TEST_F(SelectTool, ZoomToolClicksStepThroughPresetsAndMarqueesZoomIn)
{
    Command(ID_TOOL_ZOOM);
    struct Case {
        float from, to;
    } clicks[] = {{100, 150}, {150, 200}, {300, 400}, {350, 400}};
    for (const Case& c : clicks) {
        View().SetZoom(c.from, FALSE, CRect(-1, -1, -1, -1));
        Click(CPoint(200, 150));
        EXPECT_FLOAT_EQ(View().m_fZoom, c.to) << c.from;
    }
    // At 400 % the tool does nothing.
    Click(CPoint(200, 150));
    EXPECT_FLOAT_EQ(View().m_fZoom, 400);

    // 8 x 8 is a click, 9 x 9 a marquee.
    View().SetZoom(100, FALSE, CRect(-1, -1, -1, -1));
    Drag(CPoint(100, 100), CPoint(108, 108));
    EXPECT_FLOAT_EQ(View().m_fZoom, 150);
    View().SetZoom(100, FALSE, CRect(-1, -1, -1, -1));
    Drag(CPoint(100, 100), CPoint(109, 109));
    EXPECT_FLOAT_EQ(View().m_fZoom, 400);
    // A marquee twice as wide as the window's proportions zooms by the width.
    View().SetZoom(20, FALSE, CRect(-1, -1, -1, -1));
    const CRect client = Client();
    Drag(CPoint(100, 100), CPoint(100 + client.Width() / 2, 100 + client.Height() / 8));
    EXPECT_NEAR(View().m_fZoom, 40, 0.5);
}

TEST_F(SelectTool, TheZoomMarqueeIsDrawnOnTheScreenOverTheView)
{
    Command(ID_TOOL_ZOOM);
    Paint();
    const COLORREF before = Pixel(150, 100);
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, CPoint(100, 100));
    ASSERT_NE(View().m_hScreenDC, nullptr);
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, CPoint(200, 180));
    // The dotted outline inverts pixels along its top edge.
    int changed = 0;
    for (int x = 101; x < 199; ++x)
        changed += Pixel(x, 100) != Pixel(x, 140);
    EXPECT_GT(changed, 20);
    EXPECT_EQ(Pixel(150, 140), Pixel(150, 141));
    Mouse(WM_RBUTTONDOWN, MK_RBUTTON | MK_LBUTTON, CPoint(200, 180)); // cancels and erases
    EXPECT_FALSE(View().m_bZoomMarquee);
    EXPECT_EQ(View().m_hScreenDC, nullptr);
    EXPECT_EQ(Pixel(150, 100), before);
}

TEST_F(SelectTool, TheHandToolPansWithTheMouseAndARightClickLeavesIt)
{
    View().SetZoom(300, FALSE, CRect(-1, -1, -1, -1));
    View().ScrollByDelta(400, 300);
    const CPoint start = View().GetDeviceScrollPosition();
    Command(ID_TOOL_HAND);
    EXPECT_EQ(View().m_nTool, TOOL_HAND);
    // Dragging right and down moves the page with the mouse: the scroll goes left and up.
    Drag(CPoint(100, 100), CPoint(160, 130));
    EXPECT_EQ(View().GetDeviceScrollPosition(), CPoint(start.x - 60, start.y - 30));
    Mouse(WM_RBUTTONDOWN, MK_RBUTTON, CPoint(10, 10));
    EXPECT_EQ(View().m_nTool, TOOL_POINTER);
}

TEST_F(SelectTool, CursorsComeInTheirOrderAndFromTheResourceLibrary)
{
    for (UINT id : {IDC_PAL_HAND, IDC_PAL_MEASURE, IDC_PAL_ZOOM, IDC_PAL_MOVE, IDC_PAL_FREE_ROTATE, IDC_PAL_ROTATE,
                    IDC_PAL_COPY, IDC_PAL_OPEN_HAND})
        EXPECT_NE(::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(id)), nullptr) << id;
    const auto system = [](LPCTSTR id) { return static_cast<UINT>(reinterpret_cast<UINT_PTR>(id)); };
    CPalObj* a = AddRect(100, 100, 200, 200);
    EXPECT_EQ(View().GetWantedCursor(), system(IDC_ARROW));
    // Hovering: over an object, with Ctrl the copy cursor.
    Mouse(WM_MOUSEMOVE, 0, ToClient(CPoint(100, 125)));
    EXPECT_EQ(View().GetWantedCursor(), IDC_PAL_MOVE);
    Mouse(WM_MOUSEMOVE, MK_CONTROL, ToClient(CPoint(100, 125)));
    EXPECT_EQ(View().GetWantedCursor(), IDC_PAL_COPY);
    // Over a handle of the selected object: the sizing cursor the handle names.
    View().SelectPalObj(a, FALSE, TRUE);
    Mouse(WM_MOUSEMOVE, 0, ToClient(CPoint(200, 200)));
    EXPECT_EQ(View().GetWantedCursor(), system(IDC_SIZENWSE));
    View().m_bFreeRotate = TRUE;
    Mouse(WM_MOUSEMOVE, 0, ToClient(CPoint(200, 200)));
    EXPECT_EQ(View().GetWantedCursor(), IDC_PAL_ROTATE);
    Mouse(WM_MOUSEMOVE, 0, ToClient(CPoint(400, 400)));
    EXPECT_EQ(View().GetWantedCursor(), IDC_PAL_FREE_ROTATE);
    View().m_bMeasure = TRUE;
    EXPECT_EQ(View().GetWantedCursor(), IDC_PAL_MEASURE);
    Command(ID_TOOL_LINE);
    EXPECT_EQ(View().GetWantedCursor(), system(IDC_CROSS));
}

TEST_F(SelectTool, TheStatusShowsTheSingleObjectAndTheCursorsPagePoint)
{
    CPalObj* a = AddRect(100, 100, 200, 160);
    a->SetAngle(0.5);
    Click(ToClient(CPoint(100, 130)));
    ASSERT_TRUE(View().IsSelected(a));
    Mouse(WM_MOUSEMOVE, 0, ToClient(CPoint(300, 250)));
    const CPalView::StatusInfo& s = View().m_status;
    EXPECT_TRUE(s.bSingleObject);
    EXPECT_EQ(s.rectObject, CRect(100, 100, 200, 160));
    EXPECT_EQ(s.nAngle, 29); // 0.5 rad (28.6 degrees), to the nearest whole degree
    EXPECT_FALSE(s.bOutside);
    EXPECT_NEAR(s.ptCursor.x, 300, 1);
    EXPECT_NEAR(s.ptCursor.y, 250, 1);
    // The idle pass picks the colour under the cursor.
    EXPECT_TRUE(m_app->m_bStatusRefreshPending);
    Paint();
    CPoint screen = ToClient(CPoint(300, 250));
    View().ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    m_app->OnIdle(0);
    EXPECT_FALSE(m_app->m_bStatusRefreshPending);
    const CPoint at = ToClient(CPoint(300, 250));
    EXPECT_EQ(View().m_crPicked, Pixel(at.x, at.y));
}

TEST_F(SelectTool, ArrowsMoveTheMouseWhenNothingCanMove)
{
    CPoint inside(200, 200);
    View().ClientToScreen(&inside);
    ::SetCursorPos(inside.x, inside.y);
    Key(WM_KEYDOWN, VK_RIGHT);
    Key(WM_KEYDOWN, VK_DOWN);
    CPoint now;
    ::GetCursorPos(&now);
    EXPECT_EQ(now, CPoint(inside.x + 1, inside.y + 1));
    View().m_bGrid = TRUE;
    Key(WM_KEYDOWN, VK_LEFT);
    ::GetCursorPos(&now);
    EXPECT_EQ(now, CPoint(inside.x - 9, inside.y + 1));
    EXPECT_EQ(Doc().GetUndoCount(), 0);
}

TEST_F(SelectTool, ShiftDuringAMoveConstrainsItAtOnce)
{
    CPalObj* a = AddRect(100, 100, 200, 200);
    const CPoint from = ToClient(CPoint(100, 125));
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, from);
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, from);
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, ToClient(CPoint(160, 145)));
    EXPECT_EQ(a->m_rectTrack.TopLeft(), CPoint(160, 120));
    // Shift goes down while the mouse rests: the move keeps to the larger axis.
    Key(WM_KEYDOWN, VK_SHIFT);
    EXPECT_EQ(a->m_rectTrack.TopLeft(), CPoint(160, 100));
    Key(WM_KEYUP, VK_SHIFT);
    EXPECT_EQ(a->m_rectTrack.TopLeft(), CPoint(160, 120));
    Mouse(WM_LBUTTONUP, 0, ToClient(CPoint(160, 145)));
    EXPECT_EQ(a->m_rect, CRect(160, 120, 260, 220));
}

TEST_F(SelectTool, FileNewEmptiesTheSelectionAndFitsTheNewPage)
{
    CPalObj* a = AddRect(100, 100, 200, 200);
    View().SelectPalObj(a, FALSE, TRUE);
    Command(ID_FILE_NEW);
    EXPECT_TRUE(View().m_selection.IsEmpty());
    EXPECT_TRUE(View().m_selectionOrder.IsEmpty());
    EXPECT_TRUE(Paper().m_objects.IsEmpty());
    EXPECT_FLOAT_EQ(View().m_fZoom, View().m_fFitZoom);
}

// A window that counts the messages it is sent.
class CountingWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP + 7)
            ++m_nReceived;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int m_nReceived = 0;
};

TEST_F(SelectTool, AutomaticScrollingGoesOnByItselfAndOtherWindowsGetTheirMessages)
{
    View().SetZoom(300, FALSE, CRect(-1, -1, -1, -1));
    View().ScrollByDelta(-100000, -100000);
    CountingWnd other;
    ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_OVERLAPPED, CRect(0, 0, 50, 50), nullptr, 0));

    // A rubber band dragged to the right edge, inside the window: the page scrolls while the
    // mouse rests there.
    const CRect client = Client();
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, CPoint(100, 100));
    const CPoint edge(client.right - 2, client.bottom - 2);
    CPoint screen = edge;
    View().ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, edge);
    const CPoint first = View().GetDeviceScrollPosition();
    EXPECT_GT(first.x, 0);
    other.PostMessage(WM_APP + 7, 0, 0);
    other.PostMessage(WM_APP + 7, 0, 0);
    ASSERT_TRUE(Pump([&] { return View().GetDeviceScrollPosition().x > first.x + 2 * View().m_sizeLine.cx; }));
    Pump([&] { return other.m_nReceived == 2; });
    EXPECT_EQ(other.m_nReceived, 2);
    // The release ends it.
    Mouse(WM_LBUTTONUP, 0, edge);
    const CPoint stopped = View().GetDeviceScrollPosition();
    Settle();
    EXPECT_EQ(View().GetDeviceScrollPosition(), stopped);
    other.DestroyWindow();
}

} // namespace
