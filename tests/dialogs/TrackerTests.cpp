// The rectangle tracker: handles, hit codes, drawing and tracking with the mouse.
#include <gtest/gtest.h>

#include "tests/dialogs/DialogTestSupport.h"

namespace trackertest {

TEST(TrackerTest, HitCodesFollowTheHandles)
{
    // With handles of size 5 outside this rectangle, the top-left handle covers 15 to 20 in both
    // directions, which is why (17, 17) hits it.
    CRect r(20, 20, 80, 60);
    CRectTracker outside(&r, CRectTracker::resizeOutside | CRectTracker::hatchedBorder);
    outside.m_nHandleSize = 5;
    CRectTracker inside(&r, CRectTracker::resizeInside);
    // The same point can differ between trackers: (17, 17) is a handle for the outer one and
    // nothing for the inner one. (30, 17) lies on the outer border between two handles and counts
    // as the middle.
    struct Case {
        const CRectTracker* tracker;
        CPoint pt;
        int hit;
    };
    const Case cases[] = {
        {&outside, CPoint(17, 17), CRectTracker::hitTopLeft},
        {&outside, CPoint(82, 17), CRectTracker::hitTopRight},
        {&outside, CPoint(82, 62), CRectTracker::hitBottomRight},
        {&outside, CPoint(17, 62), CRectTracker::hitBottomLeft},
        {&outside, CPoint(50, 17), CRectTracker::hitTop},
        {&outside, CPoint(82, 40), CRectTracker::hitRight},
        {&outside, CPoint(50, 62), CRectTracker::hitBottom},
        {&outside, CPoint(17, 40), CRectTracker::hitLeft},
        {&outside, CPoint(50, 40), CRectTracker::hitMiddle},
        {&outside, CPoint(30, 17), CRectTracker::hitMiddle},
        {&outside, CPoint(5, 5), CRectTracker::hitNothing},
        {&inside, CPoint(21, 21), CRectTracker::hitTopLeft},
        {&inside, CPoint(78, 58), CRectTracker::hitBottomRight},
        {&inside, CPoint(17, 17), CRectTracker::hitNothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.tracker->HitTest(c.pt), c.hit) << c.pt.x << "," << c.pt.y;
    // The true rectangle includes the outer handles: each side moves out by 5, so 20, 20, 80, 60
    // becomes 15, 15, 85, 65.
    CRect t;
    outside.GetTrueRect(&t);
    EXPECT_EQ(t, CRect(15, 15, 85, 65));
}

TEST(TrackerTest, DrawsHandlesAndHatchOverThePicture)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateBitmap(100, 80, 1, 32, nullptr));
    // The former bitmap is kept so it can be selected back at the end, before the local bitmap is
    // destroyed.
    CBitmap* old = dc.SelectObject(&bmp);
    // A plain white ground, so that each pixel with another colour was drawn by the tracker.
    dc.FillSolidRect(0, 0, 100, 80, RGB(255, 255, 255));
    CRect r(20, 20, 80, 60);
    CRectTracker tracker(&r,
                         CRectTracker::resizeOutside | CRectTracker::hatchInside | CRectTracker::solidLine);
    tracker.Draw(&dc);
    EXPECT_EQ(dc.GetPixel(17, 17), RGB(0, 0, 0)); // a handle
    EXPECT_EQ(dc.GetPixel(20, 40), RGB(0, 0, 0)); // the border line
    // The loops stay 5 pixels inside the rectangle, clear of the border line, and look at 50 by 30
    // = 1500 pixels.
    int dark = 0, light = 0;
    for (int y = 25; y < 55; ++y)
        for (int x = 25; x < 75; ++x)
            (dc.GetPixel(x, y) == RGB(255, 255, 255) ? light : dark)++;
    // A hatch: lines over the picture, the picture between them.
    EXPECT_GT(dark, 0);
    // More than half of the pixels must stay untouched, or the hatch would hide the picture.
    EXPECT_GT(light, dark);
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(255, 255, 255));
    dc.SelectObject(old);
}

TEST(TrackerTest, TrackResizesMovesAndCancels)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                              nullptr));
    // Messages are queued before Track is called, because Track runs its own loop and does not
    // return until the drag ends.
    auto post = [&](UINT msg, int x, int y) { host.PostMessage(msg, 0, MAKELPARAM(x, y)); };
    CRect r(20, 20, 80, 60);
    CRectTracker tracker(&r, CRectTracker::resizeInside);
    // Dragging the bottom-right handle grows the rectangle.
    post(WM_MOUSEMOVE, 100, 90);
    post(WM_LBUTTONUP, 110, 95);
    // The drag goes from (78, 58) to the release at (110, 95), a change of 32 and 37: 80 + 32 =
    // 112 and 60 + 37 = 97. The release point counts, not the earlier move.
    EXPECT_TRUE(tracker.Track(&host, CPoint(78, 58)));
    EXPECT_EQ(tracker.m_rect, CRect(20, 20, 112, 97));
    // Dragging the middle moves it.
    post(WM_LBUTTONUP, 60, 50);
    // The same tracker goes on from the result of the first drag; moving by 10 and 10 shifts all
    // four edges and keeps the size.
    EXPECT_TRUE(tracker.Track(&host, CPoint(50, 40)));
    EXPECT_EQ(tracker.m_rect, CRect(30, 30, 122, 107));
    // A side handle does not pass the minimum size.
    CRectTracker small(&r, CRectTracker::resizeInside);
    // Dragging from x = 78 to 0 would put the right edge at 2, left of the left edge. It stops at
    // 24 instead, which leaves a width of 4.
    post(WM_LBUTTONUP, 0, 40);
    EXPECT_TRUE(small.Track(&host, CPoint(78, 40)));
    EXPECT_EQ(small.m_rect, CRect(20, 20, 24, 60));
    // Esc puts the rectangle back.
    CRectTracker cancel(&r, CRectTracker::resizeInside);
    post(WM_MOUSEMOVE, 150, 150);
    // The move before Esc has already changed the drag, so the check below proves that the old
    // rectangle comes back.
    host.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(cancel.Track(&host, CPoint(78, 58)));
    EXPECT_EQ(cancel.m_rect, r);
    // A cancelled drag must release the mouse capture too.
    EXPECT_EQ(::GetCapture(), nullptr);
    // Outside the tracker nothing is tracked.
    EXPECT_FALSE(cancel.Track(&host, CPoint(200, 150)));
    host.DestroyWindow();
}

} // namespace trackertest
