// The ruler bars of the main window around the editor's own page view: their tick table, what they
// paint read back from their window pictures, the cursor mark, the unit switch and what the view
// tells them; the frame's drag ending on deactivation, bars hiding while an item is in place and the
// status values reaching the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frame/MainFrm.h"
#include "tests/view/ViewTestSupport.h"
#include "view/RulerBar.h"

namespace {

using viewtest::ViewFixture;

class Rulers : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_pFrame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
        ASSERT_NE(m_pFrame, nullptr);
        SetClient(640, 420);
        Command(ID_VIEW_RULERS);
        ASSERT_TRUE(View().m_bShowRulers);
    }
    CRulerBar& Top() { return m_pFrame->m_wndRuler; }
    CVertRulerBar& Left() { return m_pFrame->m_wndVertRuler; }
    static void PaintBar(CWnd& bar)
    {
        bar.Invalidate(FALSE);
        bar.UpdateWindow();
    }
    static COLORREF At(CWnd& bar, int x, int y)
    {
        CClientDC dc(&bar);
        return dc.GetPixel(x, y);
    }
    // A page of 400 x 300 pixels starting 20 pixels in, nothing selected, at a zoom.
    static void Place(CRulerBar& ruler, float zoom)
    {
        ruler.m_ptOrigin = CPoint(20, 20);
        ruler.m_sizeExtent = CSize(400, 300);
        ruler.m_rcMargins.SetRect(0, 0, 0, 0);
        ruler.m_bSelection = FALSE;
        ruler.m_fRulerZoom = zoom;
        PaintBar(ruler);
    }
    // The length of the tick drawn across the top ruler at x: the run of text-coloured pixels
    // ending at y 16.
    int TopTickAt(int x)
    {
        int length = 0;
        for (int y = 16; y >= 3 && At(Top(), x, y) == GetSysColor(COLOR_WINDOWTEXT); --y)
            ++length;
        return length;
    }
    int LeftTickAt(int y)
    {
        int length = 0;
        for (int x = 16; x >= 3 && At(Left(), x, y) == GetSysColor(COLOR_WINDOWTEXT); --x)
            ++length;
        return length;
    }

    CMainFrame* m_pFrame = nullptr;
};

TEST(RulerTicks, LengthsAndLabelsFollowTheUnitAndZoom)
{
    constexpr double kCm = 96 / 2.54;
    struct Case {
        int units;
        double pixels;
        float zoom;
        int interval;
        std::vector<std::pair<int, int>> ticks; // index, length
    } cases[] = {
        // 96 ppi at 100 %: 4.8 px a step, a label each inch, half inches 6, tenths 5, twentieths 4.
        {RULER_INCHES, 96, 100, 1, {{20, 14}, {40, 14}, {10, 6}, {2, 5}, {1, 4}, {3, 4}}},
        // At 10 % labels come every 5 inches, 8 at the other inches, 6 at the halves, nothing shorter.
        {RULER_INCHES, 96, 10, 5, {{100, 14}, {20, 8}, {60, 8}, {10, 6}, {2, 0}, {5, 0}, {1, 0}}},
        {RULER_INCHES, 96, 40, 2, {{2, 5}, {1, 0}, {20, 8}}},
        {RULER_INCHES, 96, 20, 3, {{5, 4}, {2, 0}}},
        {RULER_INCHES, 96, 15, 3, {{5, 0}}},
        // 37.8 px a centimetre.
        {RULER_CENTIMETRES, kCm, 100, 1, {{20, 14}, {10, 6}, {5, 4}, {2, 0}, {1, 0}}},
        {RULER_CENTIMETRES, kCm, 20, 5, {{10, 0}, {5, 0}, {20, 8}, {100, 14}}},
        {RULER_CENTIMETRES, kCm, 25, 4, {{10, 6}, {5, 0}}},
        {RULER_CENTIMETRES, kCm, 150, 1, {{2, 5}, {1, 0}}},
        {RULER_CENTIMETRES, kCm, 400, 1, {{1, 4}, {2, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "units " << c.units << " zoom " << c.zoom);
        const double step = CRulerBar::TickStep(c.pixels, c.zoom);
        const int n = CRulerBar::LabelInterval(step, c.units);
        EXPECT_EQ(n, c.interval);
        for (auto [d, length] : c.ticks) {
            BOOL label = FALSE;
            EXPECT_EQ(CRulerBar::TickLength(d, n, c.zoom, c.units, &label), length) << d;
            EXPECT_EQ(label, length == 14) << d;
        }
    }
}

TEST_F(Rulers, TheTopRulerDrawsItsTicksFromTheMiddleOfThePage)
{
    ASSERT_TRUE(Top().IsVisible());
    ASSERT_TRUE(Left().IsVisible());
    CRect rc;
    Top().GetClientRect(&rc);
    ASSERT_GE(rc.Width(), 470);
    EXPECT_EQ(rc.Height(), CRulerBar::kThickness);
    Place(Top(), 100);
    ASSERT_EQ(Top().m_dPixelsX, 96);
    EXPECT_EQ(Top().m_nBandStart, 22);
    EXPECT_EQ(Top().m_nBandEnd, 422);
    // Zero in the middle: 22 + 200. Offsets truncate d x 4.8.
    const int z = 222;
    EXPECT_EQ(TopTickAt(z), 14);
    for (auto [offset, length] : {std::pair{4, 4}, {9, 5}, {14, 4}, {19, 5}, {48, 6}, {96, 14}, {2, 0}}) {
        EXPECT_EQ(TopTickAt(z - offset), length) << -offset;
        EXPECT_EQ(TopTickAt(z + offset), length) << offset;
    }
    // The band is white between its ends and the face colour outside.
    EXPECT_EQ(At(Top(), 25, 6), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(At(Top(), 430, 6), GetSysColor(COLOR_BTNFACE));
}

TEST_F(Rulers, ASelectionMovesTheZeroToItsEdgeAndNarrowsTheWhiteBand)
{
    Top().m_ptOrigin = CPoint(20, 20);
    Top().m_sizeExtent = CSize(400, 300);
    Top().m_rcMargins.SetRect(100, 0, 150, 0);
    Top().m_bSelection = TRUE;
    Top().m_fRulerZoom = 100;
    PaintBar(Top());
    EXPECT_EQ(Top().m_nSelStart, 122);
    EXPECT_EQ(Top().m_nSelEnd, 272);
    EXPECT_EQ(TopTickAt(122), 14);
    EXPECT_EQ(TopTickAt(122 + 48), 6);
    EXPECT_EQ(TopTickAt(122 - 48), 6) << "ticks go on outside the selection";
    EXPECT_EQ(At(Top(), 110, 6), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(At(Top(), 130, 6), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(At(Top(), 280, 6), GetSysColor(COLOR_BTNFACE));
}

// Each centimetre's mark stands where that centimetre is on the screen, however far from zero:
// 37.8 pixels a centimetre at 100 %, 28.35 at 75 %, at 96 pixels an inch.
TEST_F(Rulers, CentimetreMarksStandWhereTheCentimetresAre)
{
    SetClient(1100, 420);
    Command(ID_RULER_UNITS_B);
    struct Case {
        float zoom;
        int cm;
        int length; // 14 with a label, 8 at the other whole centimetres
    } const cases[] = {
        {100, 1, 14}, {100, 5, 14}, {100, 10, 14}, {100, 25, 14},
        {75, 1, 8},   {75, 10, 14}, {75, 24, 14},  {75, 25, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cm << " cm at " << c.zoom << " %");
        // Zero at the page's left edge: a selection starting there.
        Top().m_ptOrigin = CPoint(20, 20);
        Top().m_sizeExtent = CSize(1000, 300);
        Top().m_rcMargins.SetRect(0, 0, 0, 0);
        Top().m_bSelection = TRUE;
        Top().m_fRulerZoom = c.zoom;
        PaintBar(Top());
        ASSERT_EQ(Top().m_nSelStart, 22);
        const int x = 22 + static_cast<int>(std::floor(c.cm * 96 / 2.54 * c.zoom / 100));
        EXPECT_EQ(TopTickAt(x), c.length) << x;
        EXPECT_LT(TopTickAt(x - 1), c.length);
        EXPECT_LT(TopTickAt(x + 1), c.length);
        // A labelled mark has its number just right of it, on the window-coloured band above the
        // shorter ticks; the others have none.
        bool inked = false;
        for (int dx = 2; dx < 12 && !inked; ++dx)
            for (int y = 4; y < 11 && !inked; ++y)
                inked = At(Top(), x + dx, y) != GetSysColor(COLOR_WINDOW);
        EXPECT_EQ(inked, c.length == 14) << "the label at " << x;
    }
}

TEST_F(Rulers, TheLeftRulerKeepsItsCornerForTheUnitBox)
{
    CRect rc;
    Left().GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), CRulerBar::kThickness);
    Place(Left(), 100);
    EXPECT_EQ(Left().m_nBandStart, 40);
    // Zero at 40 + 150.
    EXPECT_EQ(LeftTickAt(190), 14);
    EXPECT_EQ(LeftTickAt(190 + 48), 6);
    EXPECT_EQ(LeftTickAt(190 - 9), 5);
    // The unit box: a raised frame at (2, 2, 18, 18) over the inch picture.
    EXPECT_EQ(At(Left(), 2, 10), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(At(Left(), 17, 10), GetSysColor(COLOR_BTNSHADOW));
}

TEST_F(Rulers, WithoutAZoomNothingIsTickedAndThePaintEnds)
{
    // The view has no zoom before its first size: the step is 0, and a tiny one ticks nothing either.
    for (float zoom : {0.0f, -5.0f, 1e-9f}) {
        for (CRulerBar* ruler : {static_cast<CRulerBar*>(&Top()), static_cast<CRulerBar*>(&Left())}) {
            Place(*ruler, zoom);
            EXPECT_EQ(ruler->m_fRulerZoom, zoom);
        }
        for (int x = 23; x < 421; ++x)
            ASSERT_EQ(TopTickAt(x), 0) << x;
        for (int y = 41; y < 339; ++y)
            ASSERT_EQ(LeftTickAt(y), 0) << y;
    }
    // The view's own zero reaches the rulers the same way.
    View().SetZoomValue(0);
    View().UpdateRulers();
    PaintBar(Top());
    PaintBar(Left());
    EXPECT_EQ(Top().m_fRulerZoom, 0.0f);
}

TEST_F(Rulers, TheMarkInvertsAndDrawingItAgainGivesThePixelsBack)
{
    Place(Top(), 100);
    Place(Left(), 100);
    auto column = [&](CWnd& bar, int pos, bool vert) {
        std::vector<COLORREF> v;
        for (int i = 0; i < CRulerBar::kThickness; ++i)
            v.push_back(vert ? At(bar, i, pos) : At(bar, pos, i));
        return v;
    };
    const auto topBefore = column(Top(), 150, false);
    const auto leftBefore = column(Left(), 100, true);
    Top().SetMark(150, 0);
    Left().SetMark(0, 100);
    EXPECT_NE(column(Top(), 150, false), topBefore);
    EXPECT_NE(column(Left(), 100, true), leftBefore);
    EXPECT_EQ(At(Top(), 150, 8), RGB(0, 0, 0)) << "white inverted";
    // Moving on erases the old line.
    Top().SetMark(160, 0);
    Left().SetMark(0, 110);
    EXPECT_EQ(column(Top(), 150, false), topBefore);
    EXPECT_EQ(column(Left(), 100, true), leftBefore);
    // Outside the band the mark is gone, inside it is back; a repaint keeps it.
    const auto at160 = column(Top(), 160, false);
    Top().SetMark(10, 0);
    EXPECT_NE(column(Top(), 160, false), at160);
    Top().SetMark(160, 0);
    EXPECT_EQ(column(Top(), 160, false), at160);
    PaintBar(Top());
    EXPECT_EQ(column(Top(), 160, false), at160);
    // The left ruler never marks its corner.
    const auto corner = column(Left(), 10, true);
    Left().m_nBandStart = 0;
    Left().SetMark(0, 10);
    EXPECT_EQ(column(Left(), 10, true), corner);
}

TEST_F(Rulers, MouseMovesInTheViewMoveBothMarks)
{
    Mouse(WM_MOUSEMOVE, 0, CPoint(120, 90));
    EXPECT_EQ(Top().m_ptMark, CPoint(122, 90));
    EXPECT_EQ(Left().m_ptMark, CPoint(122, 110));
    // Hidden rulers are left alone.
    Command(ID_VIEW_RULERS);
    EXPECT_FALSE(Top().IsVisible());
    EXPECT_FALSE(Left().IsVisible());
    Mouse(WM_MOUSEMOVE, 0, CPoint(50, 60));
    EXPECT_EQ(Top().m_ptMark, CPoint(122, 90));
}

TEST_F(Rulers, TheRulersFollowTheViewsPageZoomAndSelection)
{
    Doc().m_pageType.m_bShowPaper = TRUE;
    Command(ID_ZOOM_100);
    Paint();
    CPoint origin;
    CSize extent;
    View().GetPageOrigin(origin);
    View().GetPageExtent(extent);
    EXPECT_EQ(extent, View().m_sizePaperPx);
    EXPECT_EQ(Top().m_fRulerZoom, 100.0f);
    EXPECT_EQ(Top().m_ptOrigin, origin);
    EXPECT_EQ(Left().m_sizeExtent, extent);
    EXPECT_FALSE(Top().m_bSelection);
    // Selecting an object hands its edges to the rulers after the paint.
    CPalObj* obj = AddRect(100, 100, 300, 200);
    View().SelectPalObj(obj, FALSE, TRUE);
    Paint();
    EXPECT_TRUE(Top().m_bSelection);
    const CPoint tl = ToClient(CPoint(100, 100));
    EXPECT_EQ(Top().m_rcMargins.left, tl.x - origin.x);
    EXPECT_EQ(Left().m_rcMargins.top, tl.y - origin.y);
    // Without the paper the whole drawing area is the page.
    Doc().m_pageType.m_bShowPaper = FALSE;
    View().GetPageExtent(extent);
    EXPECT_EQ(extent, View().m_sizeCanvasPx);
    CPoint area;
    View().GetPageOrigin(area);
    CSize off((Doc().GetCanvasSize().cx - Doc().GetPaperSize().cx) / 2,
              (Doc().GetCanvasSize().cy - Doc().GetPaperSize().cy) / 2);
    View().PageToClient(off);
    EXPECT_EQ(area, origin - off);
}

TEST_F(Rulers, SelectionMarginsAreClippedToThePage)
{
    Doc().m_pageType.m_bShowPaper = TRUE;
    View().m_ptPageOrigin = CPoint(10, 20);
    View().m_sizePaperPx = CSize(200, 100);
    struct Case {
        BOOL selected;
        CPoint sel;
        CSize size;
        CRect margins;
    } cases[] = {
        {FALSE, {50, 50}, {10, 10}, {0, 0, 0, 0}},
        {TRUE, {50, 40}, {20, 30}, {40, 20, 140, 50}},
        // Sticking out on the left and top: 0 there.
        {TRUE, {0, 0}, {40, 40}, {0, 0, 170, 80}},
        // Sticking out on the right and bottom.
        {TRUE, {150, 100}, {200, 200}, {140, 80, 0, 0}},
        // Wholly past the far edges: the margin is at most the extent.
        {TRUE, {500, 500}, {10, 10}, {200, 100, 0, 0}},
        {TRUE, {-500, -500}, {10, 10}, {0, 0, 200, 100}},
    };
    for (const Case& c : cases) {
        View().m_bHasSelection = c.selected;
        View().m_ptSelPx = c.sel;
        View().m_sizeSelPx = c.size;
        CRect m;
        View().GetSelectionMargins(m);
        EXPECT_EQ(m, c.margins) << c.sel.x << "," << c.sel.y;
    }
}

TEST_F(Rulers, UnitsSwitchByCommandAndByTheUnitBox)
{
    CString tip;
    Left().m_toolTip.GetText(tip, &Left(), 1);
    EXPECT_EQ(tip, CString("Ruler units: inches"));
    auto checked = [&](UINT id) {
        struct Probe : CCmdUI {
            int check = -1;
            void SetCheck(int n) override { check = n; }
        } probe;
        probe.m_nID = id;
        probe.DoUpdate(&View(), FALSE);
        return probe.check;
    };
    EXPECT_EQ(checked(ID_RULER_UNITS_A), 1);
    EXPECT_EQ(checked(ID_RULER_UNITS_B), 0);
    EXPECT_EQ(checked(ID_VIEW_RULERS), 1);

    Command(ID_RULER_UNITS_B);
    EXPECT_EQ(View().m_nRulerUnits, RULER_CENTIMETRES);
    EXPECT_EQ(Top().m_nUnits, RULER_CENTIMETRES);
    EXPECT_EQ(Left().m_nUnits, RULER_CENTIMETRES);
    EXPECT_EQ(checked(ID_RULER_UNITS_B), 1);
    Left().m_toolTip.GetText(tip, &Left(), 1);
    EXPECT_EQ(tip, CString("Ruler units: centimetres"));
    Place(Top(), 100);
    EXPECT_DOUBLE_EQ(Top().m_dPixelsX, 96 / 2.54) << "not rounded to whole pixels";
    // Already centimetres: nothing changes.
    Command(ID_RULER_UNITS_B);
    EXPECT_EQ(View().m_nRulerUnits, RULER_CENTIMETRES);
    Command(ID_RULER_UNITS_A);
    EXPECT_EQ(View().m_nRulerUnits, RULER_INCHES);

    // Two clicks on the unit box come back to inches everywhere.
    Left().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));
    EXPECT_EQ(View().m_nRulerUnits, RULER_CENTIMETRES);
    EXPECT_EQ(Top().m_nUnits, RULER_CENTIMETRES);
    Left().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 8));
    EXPECT_EQ(View().m_nRulerUnits, RULER_INCHES);
    EXPECT_EQ(Top().m_nUnits, RULER_INCHES);
    EXPECT_EQ(Left().m_nUnits, RULER_INCHES);
    // A press below the box changes nothing.
    Left().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 60));
    EXPECT_EQ(View().m_nRulerUnits, RULER_INCHES);
}

TEST_F(Rulers, LosingActivationEndsTheViewsDragWhichAHeldButtonStartsAgain)
{
    Command(ID_TOOL_HAND);
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, CPoint(100, 100));
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, CPoint(110, 100));
    ASSERT_TRUE(View().m_bPanning);
    m_pFrame->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(View().m_bPanning);
    EXPECT_FALSE(View().m_bLButtonDown);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_TRUE(m_pFrame->m_bDragInterrupted);
    // Activation coming back does nothing of its own.
    m_pFrame->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_TRUE(m_pFrame->m_bDragInterrupted);
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, CPoint(120, 100));
    EXPECT_FALSE(m_pFrame->m_bDragInterrupted);
    EXPECT_TRUE(View().m_bPanning);
    EXPECT_TRUE(View().m_bLButtonDown);
    Mouse(WM_LBUTTONUP, 0, CPoint(120, 100));
    // Without a held button the mark is only cleared; no drag is left behind either.
    m_pFrame->m_bDragInterrupted = TRUE;
    Mouse(WM_MOUSEMOVE, 0, CPoint(130, 100));
    EXPECT_FALSE(m_pFrame->m_bDragInterrupted);
    EXPECT_FALSE(View().m_bPanning);
    m_pFrame->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(m_pFrame->m_bDragInterrupted);
}

// An item of the page in place in the view.
class InPlaceItem : public COleClientItem {
public:
    InPlaceItem(COleDocument* pDoc, CView* pView) : COleClientItem(pDoc) { m_pView = pView; }
};

TEST_F(Rulers, BarsHideWhileAnItemIsActiveInPlaceAndReturn)
{
    CControlBar* hiding[] = {&Top(), &Left(), &m_pFrame->m_wndStatusBar};
    for (CControlBar* bar : hiding)
        ASSERT_TRUE(bar->IsVisible());
    ASSERT_TRUE(m_pFrame->m_wndModeToolBar.IsVisible());
    const CRect before = Client();
    auto* item = new InPlaceItem(&Doc(), &View());
    item->OnActivateUI();
    for (CControlBar* bar : hiding)
        EXPECT_FALSE(bar->IsVisible()) << bar->GetDlgCtrlID();
    EXPECT_TRUE(m_pFrame->m_wndModeToolBar.IsVisible()) << "a bar without the style stays";
    EXPECT_GT(Client().Height(), before.Height()) << "the view takes the room";
    item->OnDeactivateUI(FALSE);
    for (CControlBar* bar : hiding)
        EXPECT_TRUE(bar->IsVisible()) << bar->GetDlgCtrlID();
    EXPECT_EQ(Client(), before);
    // Asked to show meanwhile (the view does so on every resize) they stay hidden; hidden
    // meanwhile, they do not come back.
    item->OnActivateUI();
    m_pFrame->ShowRulers(TRUE);
    EXPECT_FALSE(Top().IsVisible());
    Command(ID_VIEW_RULERS);
    item->OnDeactivateUI(FALSE);
    EXPECT_TRUE(m_pFrame->m_wndStatusBar.IsVisible());
    EXPECT_FALSE(Top().IsVisible());
    EXPECT_FALSE(Left().IsVisible());
    item->OnActivateUI();
    Command(ID_VIEW_RULERS);
    EXPECT_FALSE(Top().IsVisible());
    item->OnDeactivateUI(FALSE);
    EXPECT_TRUE(Top().IsVisible());
    EXPECT_TRUE(Left().IsVisible());
    item->OnDeactivate();
    delete item;
}

TEST_F(Rulers, TheViewsStatusReachesTheFramesPanes)
{
    CPalObj* obj = AddRect(100, 150, 400, 350);
    View().SelectPalObj(obj, FALSE, TRUE);
    const CPoint at = ToClient(CPoint(200, 250));
    Mouse(WM_MOUSEMOVE, 0, at);
    const CMainFrame::StatusValues& s = m_pFrame->GetStatusValues();
    EXPECT_EQ(s.x, 100);
    EXPECT_EQ(s.y, 150);
    EXPECT_EQ(s.width, 300);
    EXPECT_EQ(s.height, 200);
    EXPECT_TRUE(s.bShowObject);
    EXPECT_FALSE(s.bHidePixel);
    EXPECT_NEAR(s.px, 200, 1);
    EXPECT_NEAR(s.py, 250, 1);
    // Outside the client area the point is marked as such; with no single object, no object.
    View().DeselectAllBut(nullptr, TRUE);
    Mouse(WM_MOUSEMOVE, 0, CPoint(-5, 10));
    EXPECT_TRUE(m_pFrame->GetStatusValues().bHidePixel);
    EXPECT_FALSE(m_pFrame->GetStatusValues().bShowObject);
}

} // namespace

namespace {

TEST_F(Rulers, AResizeMakesTheViewTheObjectToolbarsZoomTarget)
{
    CZoomCombo& picker = m_pFrame->m_wndObjectToolBar.m_wndZoom;
    ASSERT_NE(picker.GetSafeHwnd(), nullptr);
    picker.SetTargetWnd(nullptr);
    Command(ID_ZOOM_200);
    SetClient(600, 400);
    EXPECT_EQ(picker.m_pTarget, &View());
    EXPECT_EQ(picker.m_nPercent, 200);
}

} // namespace
