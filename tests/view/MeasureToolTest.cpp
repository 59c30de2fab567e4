// The measuring tape on the editor's own view, driven by its mouse messages and read back from the
// view's window picture: ticks, tip texts, and the pixels given back after the release.
#include <gtest/gtest.h>

#include <vector>

#include "tests/view/ViewTestSupport.h"
#include "view/MeasureTool.h"
#include "view/RulerBar.h"

namespace {

using viewtest::ViewFixture;

// Mouse messages drive the tape on a view of fixed size and zoom, and screen pixels are compared
// with a copy taken before the press. The command switches measuring on, the press takes the
// capture and shows the tip, moves redraw the tape, and the release restores the pixels and ends
// measuring. Snapshots therefore have to be taken before the press. The angle and length texts are
// tested apart from the view, on a CMeasureTool whose fields are set directly.
class Tape : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the code below would go on with a half-built view.
        if (HasFatalFailure())
            return;
        SetClient(640, 420);
        Command(ID_ZOOM_100);
        // Painted now so that the first snapshot holds the finished picture.
        Paint();
        ASSERT_EQ(View().m_fZoom, 100.0f);
    }
    // The pixels of a rectangle of the view's window picture.
    std::vector<COLORREF> Area(const CRect& r)
    {
        CClientDC dc(&View());
        std::vector<COLORREF> v;
        // Row by row, right and bottom edges excluded: pixel (x, y) is at (y - top) * width + (x -
        // left).
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                v.push_back(dc.GetPixel(x, y));
        return v;
    }
    void Measure() { Command(ID_VIEW_MEASURE); }
};

TEST_F(Tape, TicksHangBelowAHorizontalLineEveryTwentiethOfAnInch)
{
    const std::vector<COLORREF> before = Area(CRect(90, 95, 240, 115));
    Measure();
    ASSERT_TRUE(View().m_bMeasure);
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, CPoint(100, 100));
    EXPECT_EQ(CWnd::GetCapture(), &View());
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, CPoint(200, 100));
    EXPECT_EQ(View().m_measureTool.m_dPixelsX, 96);
    // 150 is the width of the saved area. Pixel (104, 107) is compared with entry 12 * 150 + 14 =
    // 1814. Points outside the area must not be passed.
    auto changed = [&](int x, int y) { return Pixel(x, y) != before[(y - 95) * 150 + (x - 90)]; };
    // A twentieth of an inch is 4.8 pixels, and places are truncated: 4.8 gives 4, 9.6 gives 9,
    // 28.8 gives 28. Rows 100 to 107 make up the 8 pixels.
    for (int offset : {0, 4, 9, 14, 19, 24, 28, 33, 96}) {
        EXPECT_TRUE(changed(100 + offset, 101)) << offset;
        EXPECT_TRUE(changed(100 + offset, 107)) << offset;
        EXPECT_FALSE(changed(100 + offset, 108)) << offset << ": 8 pixels long";
        EXPECT_FALSE(changed(100 + offset, 99)) << offset << ": below the line only";
    }
    for (int offset : {2, 6, 11, 30})
        EXPECT_FALSE(changed(100 + offset, 104)) << offset;
    EXPECT_TRUE(changed(150, 100)) << "the line itself";
    Mouse(WM_LBUTTONUP, 0, CPoint(200, 100));
    EXPECT_FALSE(View().m_bMeasure);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(Area(CRect(90, 95, 240, 115)), before);
}

TEST_F(Tape, InCentimetresOnlyEveryFifthPlaceGetsATickAndUnitsChangeAtThePress)
{
    Command(ID_RULER_UNITS_B);
    EXPECT_EQ(View().m_measureTool.m_nUnitMode, RULER_CENTIMETRES);
    const std::vector<COLORREF> before = Area(CRect(90, 95, 240, 115));
    auto changed = [&](int x, int y) { return Pixel(x, y) != before[(y - 95) * 150 + (x - 90)]; };
    Measure();
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, CPoint(100, 100));
    // The unit mode changed with the command, but the scale is checked only after the press: 96 /
    // 2.54 is about 37.8 pixels per centimetre.
    EXPECT_DOUBLE_EQ(View().m_measureTool.m_dPixelsX, 96 / 2.54);
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, CPoint(200, 100));
    // k x 1.8898 truncated: 9, 18, 28, 37 for k = 5, 10, 15, 20.
    for (int offset : {0, 9, 18, 28, 37})
        EXPECT_TRUE(changed(100 + offset, 104)) << offset;
    // 1, 3, 5 and 7 are the places for k = 1 to 4, which get no tick; 12 and 27 lie between
    // places.
    for (int offset : {1, 3, 5, 7, 12, 27})
        EXPECT_FALSE(changed(100 + offset, 104)) << offset;
    Mouse(WM_LBUTTONUP, 0, CPoint(200, 100));
    EXPECT_EQ(Area(CRect(90, 95, 240, 115)), before);
}

TEST_F(Tape, AnglesTurnClockwiseAndLengthsAreTheTrueSize)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    // End is relative to the start, with y growing downwards, so an end below gives +90. For (50,
    // -50) the length is 70.7 pixels, and 70.7 / 96 rounds to 0.74. Zoom scales the divisor: at
    // 75, 142 / (37.8 * 0.75) gives 5.01.
    struct Case {
        int units;
        double pixels;
        float zoom;
        CPoint end;
        const char* angle;
        const char* length;
    } cases[] = {
        {RULER_INCHES, 96, 100, {96, 0}, "+0.0", "1.00"},
        {RULER_INCHES, 96, 100, {0, 96}, "+90.0", "1.00"},
        {RULER_INCHES, 96, 100, {-96, 0}, "+180.0", "1.00"},
        {RULER_INCHES, 96, 100, {0, -96}, "-90.0", "1.00"},
        {RULER_INCHES, 96, 100, {50, -50}, "-45.0", "0.74"},
        {RULER_INCHES, 96, 100, {-50, 50}, "+135.0", "0.74"},
        {RULER_INCHES, 96, 200, {192, 0}, "+0.0", "1.00"},
        // 96 pixels an inch: five centimetres are 189 pixels.
        {RULER_CENTIMETRES, 96 / 2.54, 100, {189, 0}, "+0.0", "5.00"},
        {RULER_CENTIMETRES, 96 / 2.54, 75, {142, 0}, "+0.0", "5.01"},
        // A press and release without moving.
        {RULER_INCHES, 96, 100, {0, 0}, "+0.0", "0.00"},
    };
    for (const Case& c : cases) {
        CMeasureTool tool;
        tool.m_nUnitMode = c.units;
        tool.m_dPixelsX = tool.m_dPixelsY = c.pixels;
        tool.m_fTapeZoom = c.zoom;
        tool.m_ptTapeStart = CPoint(300, 300);
        tool.m_ptTapeEnd = CPoint(300, 300) + c.end;
        tool.DrawTape(&dc);
        int angleWidth = 0;
        const CString text = tool.TipText(&dc, &angleWidth);
        const CString unit = c.units == RULER_INCHES ? "in" : "cm";
        EXPECT_EQ(text, CString("Angle: ") + c.angle + " ; " + c.length + " " + unit + " ")
            << c.end.x << "," << c.end.y;
        EXPECT_GT(angleWidth, 0);
    }
}

TEST_F(Tape, APressAndReleaseWithoutMovingShowsOnlyTheTipAndGivesThePixelsBack)
{
    const CRect around(80, 80, 300, 150);
    const std::vector<COLORREF> before = Area(around);
    Measure();
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, CPoint(100, 100));
    EXPECT_NE(Area(around), before) << "the tip shows";
    // 220 is the width of this area, so the start point is entry 20 * 220 + 20.
    EXPECT_EQ(Pixel(100, 100), before[(100 - 80) * 220 + (100 - 80)]) << "no line";
    // A move to the same point redraws nothing.
    const std::vector<COLORREF> shown = Area(around);
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, CPoint(100, 100));
    EXPECT_EQ(Area(around), shown);
    Mouse(WM_LBUTTONUP, 0, CPoint(100, 100));
    EXPECT_EQ(Area(around), before);
    // Moves and releases while idle do nothing.
    CMeasureTool& tool = View().m_measureTool;
    CClientDC dc(&View());
    // Called directly on the tool, past the view's own handling. The end point staying at (100,
    // 100) shows that both calls were ignored.
    tool.OnMouseMove(&dc, 150, 150);
    tool.OnLButtonUp(&dc, 150, 150);
    EXPECT_EQ(tool.m_ptTapeEnd, CPoint(100, 100));
    EXPECT_EQ(Area(around), before);
}

TEST_F(Tape, ATipWiderAndTallerThanTheSavedAreaLeavesNothingBehind)
{
    CMeasureTool& tool = View().m_measureTool;
    // The old font must be released first, because a CFont that still holds a handle cannot take a
    // new one. The size is in tenths of a point, so 360 is 36 points.
    tool.m_fontTip.DeleteObject();
    ASSERT_TRUE(tool.m_fontTip.CreatePointFont(360, ""));
    const CRect around(40, 40, 640, 240);
    const std::vector<COLORREF> before = Area(around);
    Measure();
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, CPoint(60, 60));
    // The tape goes out and then partly back, so successive tips overlap, and each must be taken
    // away before the next is saved and drawn.
    for (CPoint p : {CPoint(90, 70), CPoint(140, 90), CPoint(120, 100)})
        Mouse(WM_MOUSEMOVE, MK_LBUTTON, p);
    // Proves the tip really outgrew the default save size; otherwise the final comparison would
    // not test that case.
    EXPECT_GT(tool.m_sizeTipBackground.cx, CMeasureTool::kTipSaveWidth);
    EXPECT_GT(tool.m_sizeTipBackground.cy, CMeasureTool::kTipSaveHeight);
    Mouse(WM_LBUTTONUP, 0, CPoint(120, 100));
    EXPECT_EQ(Area(around), before);
}

TEST_F(Tape, TheCommandTogglesMeasuringAndAnotherToolEndsIt)
{
    // Records the check state without a menu or button; -1 would mean that no handler set it.
    struct Probe : CCmdUI {
        int check = -1;
        void SetCheck(int n) override { check = n; }
    };
    Probe probe;
    probe.m_nID = ID_VIEW_MEASURE;
    probe.DoUpdate(&View(), FALSE);
    EXPECT_EQ(probe.check, 0);
    Measure();
    probe.DoUpdate(&View(), FALSE);
    EXPECT_EQ(probe.check, 1);
    Measure();
    EXPECT_FALSE(View().m_bMeasure);
    Measure();
    Command(ID_TOOL_HAND);
    // Measuring is checked only after this press, which must go to the hand tool and start no
    // tape.
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, CPoint(100, 100));
    EXPECT_FALSE(View().m_bMeasure);
    EXPECT_FALSE(View().m_measureTool.m_bActive);
    // Completes the click, so the hand tool is not left in the middle of a drag.
    Mouse(WM_LBUTTONUP, 0, CPoint(100, 100));
}

} // namespace
