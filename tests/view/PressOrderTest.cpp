// Which handler gets the view's input first: a left press over the overlay ruler with each tool, a
// right-button release over the ruler (its menu against the measuring tape and a right drag of
// the page), and Ctrl+V through the message loop with nothing on the clipboard the page can take.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/view/ViewTestSupport.h"
#include "tests/window/ClipboardTestSupport.h"
#include "view/MeasureTool.h"
#include "view/OverlayRuler.h"

namespace {

using viewtest::ObjectsOf;
using viewtest::ViewFixture;

class PressOrder : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(ShowOverlayRuler());
        // Popup menus and messages are noted by what they are and answered with nothing chosen.
        MvSetModalHook([this](MvModalQuestion& q) {
            if (q.kind != MV_MODAL_POPUPMENU)
                m_asked.push_back("message " + std::string(q.text.GetString()));
            else if (::GetMenuState(q.menu, ID_VIEW_OVERLAY_TOOL, MF_BYCOMMAND) != static_cast<UINT>(-1))
                m_asked.push_back("ruler menu");
            else if (::GetMenuItemID(q.menu, 0) == ID_DRAG_MOVE_HERE)
                m_asked.push_back("drag menu");
            else
                m_asked.push_back("other menu");
            return 0;
        });
    }
    void TearDown() override
    {
        MvSetModalHook(nullptr);
        ViewFixture::TearDown();
    }
    COverlayRuler& Ruler() { return View().m_overlayRuler; }
    // A point on the ruler's strip, away from its grips and its rotate zone.
    CPoint OnStrip() { return Ruler().m_ptPivot + CPoint(30, 7); }

    std::vector<std::string> m_asked;
};

TEST_F(PressOrder, TheHandAndZoomToolsWorkOverTheRulerWhichTakesOnlyThePointersPress)
{
    const struct {
        UINT command;
        int tool;
        BOOL rulerDrags;
        CSize scrolled; // by the drag below
        float zoom;     // after it
    } cases[] = {
        // Dragging up and left moves the page with the mouse: the view scrolls down and right.
        {ID_TOOL_HAND, TOOL_HAND, FALSE, CSize(80, 60), 100},
        // An 80 x 60 marquee in a 640 x 420 window zooms by the height, up to the most there is.
        {ID_TOOL_ZOOM, TOOL_ZOOM, FALSE, CSize(0, 0), 400},
        {ID_TOOL_POINTER, TOOL_POINTER, TRUE, CSize(0, 0), 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        View().SetPointerTool();
        Command(ID_ZOOM_100);
        View().ScrollToPosition(CPoint(0, 0)); // room to scroll down and right
        Command(ID_OVERLAY_RESET);
        Paint();
        Command(c.command);
        ASSERT_EQ(View().m_nTool, c.tool);
        const CPoint from = OnStrip();
        const CRect band = Ruler().m_rcBand;
        const CPoint scroll = View().GetDeviceScrollPosition();

        Mouse(WM_LBUTTONDOWN, MK_LBUTTON, from);
        EXPECT_EQ(Ruler().m_bMoving, c.rulerDrags);
        EXPECT_EQ(View().m_bPanning, c.tool == TOOL_HAND);
        EXPECT_EQ(View().m_bZoomMarquee, c.tool == TOOL_ZOOM);
        Paint(); // a ruler drag draws its first outline here
        for (int i = 1; i <= 4; ++i)
            Mouse(WM_MOUSEMOVE, MK_LBUTTON, from - CPoint(20 * i, 15 * i));
        Mouse(WM_LBUTTONUP, 0, from - CPoint(80, 60));

        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        EXPECT_FALSE(Ruler().m_bMoving);
        EXPECT_EQ(View().m_fZoom, c.zoom);
        if (c.tool != TOOL_ZOOM) {
            EXPECT_EQ(View().GetDeviceScrollPosition() - scroll, c.scrolled);
        }
        if (c.rulerDrags) {
            EXPECT_EQ(Ruler().m_rcBand, band - CPoint(80, 60));
        }
    }
}

TEST_F(PressOrder, ARightReleaseOverTheRulerOpensItsMenuOnlyWhenNothingElseHoldsTheMouse)
{
    // A rectangle well away from the ruler, pressed on its outline for a right drag.
    CPalObj* pRect = AddRect(100, 100, 200, 200);
    const CPoint outline = ToClient(CPoint(100, 150));
    const struct {
        const char* what;
        std::function<void()> before;
        std::vector<std::string> asked;
        BOOL measuring; // after the release
    } cases[] = {
        {"a right click on the ruler", [] {}, {"ruler menu"}, FALSE},
        {"a right click on the ruler while measuring", [this] { Command(ID_VIEW_MEASURE); }, {}, FALSE},
        {"a right drag of the rectangle ending on the ruler",
         [&] {
             Mouse(WM_RBUTTONDOWN, MK_RBUTTON, outline);
             Mouse(WM_MOUSEMOVE, MK_RBUTTON, outline);
             Mouse(WM_MOUSEMOVE, MK_RBUTTON, OnStrip());
         },
         {"drag menu"},
         FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_asked.clear();
        c.before();
        // The right press on the ruler is the click's; a drag already holds its own press.
        if (CWnd::GetCapture() != &View())
            Mouse(WM_RBUTTONDOWN, MK_RBUTTON, OnStrip());
        Mouse(WM_RBUTTONUP, 0, OnStrip());
        EXPECT_EQ(m_asked, c.asked);
        EXPECT_EQ(View().m_bMeasure, c.measuring);
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        EXPECT_EQ(Paper().m_nDragMode, CPalPaper::kDragIdle);
        EXPECT_EQ(pRect->m_rect, CRect(100, 100, 200, 200)) << "nothing chosen moves nothing";
    }
}

TEST_F(PressOrder, CtrlVWithNothingThePageCanTakeChangesNothing)
{
    CPalObj* pRect = AddRect(100, 100, 200, 150);
    View().SelectPalObj(pRect, FALSE, FALSE);
    const auto put = [](std::vector<std::pair<UINT, std::vector<BYTE>>> blocks) {
        ASSERT_TRUE(::OpenClipboard(nullptr));
        ASSERT_TRUE(::EmptyClipboard());
        for (const auto& [format, bytes] : blocks)
            ASSERT_NE(nullptr, ::SetClipboardData(format, cliptest::ToBlock(bytes)));
        ASSERT_TRUE(::CloseClipboard());
    };
    const struct {
        const char* what;
        std::function<void()> fill;
        BOOL pastes;
    } cases[] = {
        {"an empty clipboard", [&] { put({}); }, FALSE},
        {"text only", [&] { put({{CF_TEXT, {'p', 'a', 'g', 'e', 0}}}); }, FALSE},
        // The same keys do paste what the page can take.
        {"the page's objects, copied with Ctrl+C", [this] { CtrlKey('C'); }, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.fill();
        const std::vector<CPalObj*> objects = ObjectsOf(Paper());
        const int undoCount = Doc().GetUndoCount();
        const int undoPos = Doc().m_nUndoPos;
        const BOOL modified = Doc().IsModified();
        m_asked.clear();

        CtrlKey('V');

        EXPECT_TRUE(m_asked.empty());
        if (c.pastes) {
            EXPECT_EQ(ObjectsOf(Paper()).size(), objects.size() + 1);
            EXPECT_EQ(Doc().GetUndoCount(), undoCount + 1);
            continue;
        }
        EXPECT_EQ(ObjectsOf(Paper()), objects);
        EXPECT_EQ(Doc().GetUndoCount(), undoCount);
        EXPECT_EQ(Doc().m_nUndoPos, undoPos);
        EXPECT_EQ(Doc().IsModified(), modified);
        ASSERT_EQ(View().m_selection.GetCount(), 1);
        EXPECT_EQ(View().m_selection.GetHead(), pRect);
        EXPECT_EQ(pRect->m_rect, CRect(100, 100, 200, 150));
    }
}

} // namespace
