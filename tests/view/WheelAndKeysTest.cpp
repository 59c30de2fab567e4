// The page view's wheel (scrolling down and across, Ctrl zooming about the pointer), the zoom steps
// of the menus and keys, Escape leaving a tool or a drag, and Fit after the window changed.
#include <gtest/gtest.h>

#include "document/PalObj.h"
#include "document/PalPaper.h"
#include "tests/view/ViewTestSupport.h"
#include "view/PalView.h"

namespace viewtest {

class WheelAndKeys : public ViewFixture {
protected:
    void Wheel(UINT keys, short delta, CPoint client)
    {
        View().ClientToScreen(&client);
        View().SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(delta)), MAKELPARAM(client.x, client.y));
    }
    BOOL Escape()
    {
        MSG m{View().m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1, 0, {}};
        return View().HandleShortcutKeys(&m);
    }
};

TEST_F(WheelAndKeys, CtrlWheelZoomsOneStepKeepingThePagePointUnderThePointer)
{
    SetClient(600, 400);
    Command(ID_ZOOM_100);
    const CPoint pointer(420, 260);
    CPoint page = pointer;
    View().ClientToPage(page);
    Wheel(MK_CONTROL, WHEEL_DELTA, pointer);
    EXPECT_FLOAT_EQ(View().GetZoom(), 150);
    EXPECT_LE(std::abs(ToClient(page).x - pointer.x), 2);
    EXPECT_LE(std::abs(ToClient(page).y - pointer.y), 2);
    Wheel(MK_CONTROL, -WHEEL_DELTA, pointer);
    EXPECT_FLOAT_EQ(View().GetZoom(), 100);
    EXPECT_LE(std::abs(ToClient(page).x - pointer.x), 2);
}

TEST_F(WheelAndKeys, TheWheelScrollsDownAndWithShiftAcross)
{
    SetClient(300, 200);
    Command(ID_ZOOM_200); // the desktop is larger than the window both ways
    View().ScrollByDelta(-100000, -100000);
    const CPoint start = View().GetDeviceScrollPosition();
    Wheel(0, -WHEEL_DELTA, CPoint(100, 100));
    const CPoint down = View().GetDeviceScrollPosition();
    EXPECT_GT(down.y, start.y);
    EXPECT_EQ(down.x, start.x);
    Wheel(MK_SHIFT, -WHEEL_DELTA, CPoint(100, 100));
    const CPoint across = View().GetDeviceScrollPosition();
    EXPECT_GT(across.x, down.x);
    EXPECT_EQ(across.y, down.y);
}

TEST_F(WheelAndKeys, ZoomInAndOutStepThroughThePickersZoomsWithinTheLimits)
{
    SetClient(600, 400);
    struct Step {
        float from;
        UINT command;
        float to;
    };
    const Step steps[] = {{100, ID_ZOOM_IN, 150}, {150, ID_ZOOM_OUT, 100}, {100, ID_ZOOM_OUT, 75},
                          {80, ID_ZOOM_IN, 100},  {80, ID_ZOOM_OUT, 75},   {25, ID_ZOOM_OUT, 10},
                          {10, ID_ZOOM_OUT, 10},  {300, ID_ZOOM_IN, 400},  {400, ID_ZOOM_IN, 400}};
    for (const Step& s : steps) {
        View().SetZoom(s.from, FALSE, CRect(-1, -1, -1, -1));
        Command(s.command);
        EXPECT_FLOAT_EQ(View().GetZoom(), s.to) << s.from << " " << s.command;
    }
}

TEST_F(WheelAndKeys, EscapeDropsADrawingDragAndLeavesATool)
{
    SetClient(600, 400);
    Command(ID_TOOL_RECTANGLE);
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, CPoint(100, 100));
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, CPoint(150, 130));
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, CPoint(200, 160));
    EXPECT_TRUE(Escape());
    EXPECT_EQ(Paper().m_nDragMode, CPalPaper::kDragIdle);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    Mouse(WM_LBUTTONUP, 0, CPoint(200, 160));
    EXPECT_TRUE(Paper().m_objects.IsEmpty()) << "nothing is drawn";
    EXPECT_EQ(View().m_nTool, TOOL_POINTER);

    // A moved object goes back where it was, with nothing to undo.
    CPalObj* obj = AddRect(100, 100, 200, 160);
    const CRect before = obj->m_rect;
    const CPoint grab = ToClient(CPoint(150, 130));
    Click(grab);
    const int undo = Doc().GetUndoCount();
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, grab);
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, grab + CPoint(20, 10));
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, grab + CPoint(60, 40));
    EXPECT_TRUE(Escape());
    Mouse(WM_LBUTTONUP, 0, grab + CPoint(60, 40));
    EXPECT_EQ(obj->m_rect, before);
    EXPECT_EQ(Doc().GetUndoCount(), undo);

    // Without a drag a tool goes back to the pointer; with the pointer Escape is not taken.
    Command(ID_TOOL_ELLIPSE);
    EXPECT_TRUE(Escape());
    EXPECT_EQ(View().m_nTool, TOOL_POINTER);
    EXPECT_FALSE(Escape());
}

TEST_F(WheelAndKeys, FitShowsTheWholeObjectsAgainAfterTheWindowShrank)
{
    Doc().m_pageType.m_bShowPaper = FALSE;
    SetClient(600, 400);
    CPalObj* obj = AddRect(100, 100, 700, 500); // on the paper
    Command(ID_ZOOM_FIT);
    auto inside = [&] {
        CRect r = obj->m_rect;
        View().PageToClient(r);
        const CRect client = Client();
        return r.left >= client.left && r.top >= client.top && r.right <= client.right && r.bottom <= client.bottom;
    };
    EXPECT_TRUE(inside());
    // The window loses height (a toolbar shown above it) while the zoom stays the last fit.
    SetClient(600, 300);
    View().SetZoom(View().m_fFitZoom, FALSE, CRect(-1, -1, -1, -1));
    Command(ID_ZOOM_FIT);
    EXPECT_TRUE(inside());
}

} // namespace viewtest
