// Painting into the backing image: invalid areas, WM_PAINT, drawing outside it and from other
// threads, and scrolling views.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QWidget>

#include "platform/window/WndImpl.h"
#include "tests/window/WindowTestSupport.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Fills whatever it is asked to paint with its current colour.
class CFillWnd : public CWnd {
public:
    COLORREF color = kRed;
    int paints = 0;
    CRect lastPaint;

protected:
    void OnPaint()
    {
        CPaintDC dc(this);
        ++paints;
        lastPaint = dc.m_ps.rcPaint;
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, color); // the paint context clips to the invalid area
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFillWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

std::vector<COLORREF> Snapshot(CWnd* w)
{
    CRect rc;
    w->GetClientRect(&rc);
    CClientDC dc(w);
    std::vector<COLORREF> px;
    for (int y = 0; y < rc.Height(); y += 3)
        for (int x = 0; x < rc.Width(); x += 3)
            px.push_back(dc.GetPixel(x, y));
    return px;
}

} // namespace

TEST(Paint, OnlyTheInvalidAreaIsRepainted)
{
    CFillWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "fill", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 120, 90, nullptr, nullptr));
    w.UpdateWindow();
    EXPECT_EQ(w.paints, 1);
    EXPECT_EQ(wintest::PixelOf(&w, 60, 45), kRed);
    w.color = kBlue;
    CRect part(10, 20, 40, 50);
    w.InvalidateRect(&part, FALSE);
    w.UpdateWindow();
    EXPECT_EQ(w.paints, 2);
    EXPECT_EQ(w.lastPaint, part);
    struct Probe {
        int x, y;
        COLORREF expected;
    } probes[] = {{10, 20, kBlue}, {39, 49, kBlue}, {25, 35, kBlue}, {9, 20, kRed},
                  {40, 20, kRed},  {10, 50, kRed},  {100, 80, kRed}};
    for (auto& p : probes)
        EXPECT_EQ(wintest::PixelOf(&w, p.x, p.y), p.expected) << p.x << "," << p.y;
    // Painting validated everything: no further WM_PAINT waits.
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, w.m_hWnd, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    // Two separate areas paint together, and nothing between them.
    w.color = kWhite;
    CRect a(0, 0, 5, 5), b(100, 70, 110, 80);
    w.InvalidateRect(&a, FALSE);
    w.InvalidateRect(&b, FALSE);
    w.UpdateWindow();
    EXPECT_EQ(w.paints, 3);
    EXPECT_EQ(wintest::PixelOf(&w, 2, 2), kWhite);
    EXPECT_EQ(wintest::PixelOf(&w, 105, 75), kWhite);
    EXPECT_EQ(wintest::PixelOf(&w, 50, 40), kRed);
}

TEST(Paint, HiddenWindowsWaitAndValidatedAreasAreNotPainted)
{
    CFillWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "fill", WS_OVERLAPPED, 0, 0, 60, 40, nullptr, nullptr));
    wintest::DrainMessages();
    EXPECT_EQ(w.paints, 0) << "not visible yet";
    w.ValidateRect(nullptr);
    w.ShowWindow(SW_SHOW);
    wintest::DrainMessages();
    EXPECT_EQ(w.paints, 0) << "everything was validated";
    w.Invalidate(FALSE);
    wintest::DrainMessages();
    EXPECT_EQ(w.paints, 1);
}

TEST(Paint, RubberBandDrawnTwiceOutsidePaintLeavesThePixels)
{
    CFillWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "band", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 160, 120, nullptr, nullptr));
    w.UpdateWindow();
    {
        // Some content with more than one colour under the band.
        CClientDC dc(&w);
        dc.FillSolidRect(30, 30, 50, 40, kBlue);
        dc.FillSolidRect(90, 10, 20, 90, RGB(10, 200, 30));
    }
    auto before = Snapshot(&w);
    auto drawBand = [&](int mode, CRect r) {
        CClientDC dc(&w);
        // XOR needs a pen that is not black to change anything.
        CPen pen(PS_DOT, 1, mode == R2_XORPEN ? RGB(255, 255, 255) : RGB(0, 0, 0));
        CPen* old = dc.SelectObject(&pen);
        dc.SetROP2(mode);
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(&r);
        dc.SelectObject(old);
    };
    for (int mode : {R2_NOT, R2_XORPEN}) {
        CRect band(20, 15, 120, 95);
        drawBand(mode, band);
        EXPECT_NE(Snapshot(&w), before) << "the band shows";
        drawBand(mode, band);
        EXPECT_EQ(Snapshot(&w), before) << "drawn again, it is gone (mode " << mode << ")";
    }
    // No paint was needed for any of this.
    EXPECT_EQ(w.paints, 1);
}

TEST(Paint, ClientContextsDrawFromAnotherThread)
{
    CFillWnd w;
    ASSERT_TRUE(
        w.CreateEx(0, nullptr, "thread", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    w.UpdateWindow();
    std::thread painter([&] {
        for (int i = 0; i < 50; ++i) {
            CClientDC dc(&w);
            dc.FillSolidRect(i, i, 2, 2, kBlue);
        }
    });
    // The window's thread keeps handling messages (and resizes, which replace the image) meanwhile.
    for (int i = 0; i < 20; ++i) {
        wintest::DrainMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    painter.join();
    EXPECT_EQ(wintest::PixelOf(&w, 0, 0), kBlue);
    EXPECT_EQ(wintest::PixelOf(&w, 49, 49), kBlue);
    EXPECT_EQ(wintest::PixelOf(&w, 60, 40), kRed);
}

namespace {

// A scroll view with a large drawing: a blue square at logical (300, 200) on white.
class CShapesView : public CScrollView {
public:
    int draws = 0;
    void OnInitialUpdate() override { SetScrollSizes(MM_TEXT, CSize(1000, 800)); }
    void OnDraw(CDC* pDC) override
    {
        ++draws;
        pDC->FillSolidRect(0, 0, 1000, 800, kWhite);
        pDC->FillSolidRect(300, 200, 40, 30, kBlue);
        pDC->FillSolidRect(0, 0, 10, 10, kRed);
    }
};

class CShapesFrame : public CFrameWnd {};

} // namespace

TEST(ScrollView, DrawsShiftedByTheScrollPosition)
{
    auto* frame = new CShapesFrame;
    ASSERT_TRUE(frame->Create(nullptr, "scroll", WS_OVERLAPPEDWINDOW, CRect(0, 0, 320, 260)));
    auto* view = new CShapesView;
    ASSERT_TRUE(
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), frame, AFX_IDW_PANE_FIRST));
    frame->SetActiveView(view);
    frame->RecalcLayout();
    frame->ShowWindow(SW_SHOW);
    view->SendMessage(WM_INITIALUPDATE);
    view->UpdateWindow();
    // Both bars are needed for a 1000 × 800 drawing in a small window.
    EXPECT_TRUE(view->GetStyle() & WS_HSCROLL);
    EXPECT_TRUE(view->GetStyle() & WS_VSCROLL);
    EXPECT_EQ(wintest::PixelOf(view, 5, 5), kRed);

    view->ScrollToPosition(CPoint(280, 190));
    view->UpdateWindow();
    EXPECT_EQ(view->GetScrollPosition(), CPoint(280, 190));
    EXPECT_EQ(wintest::PixelOf(view, 20, 10), kBlue) << "logical (300, 200) is now at (20, 10)";
    EXPECT_EQ(wintest::PixelOf(view, 19, 10), kWhite);
    EXPECT_EQ(wintest::PixelOf(view, 5, 5), kWhite) << "the red corner scrolled away";

    // What scrolling moved and repainted equals a full repaint at that position.
    auto scrolled = Snapshot(view);
    view->Invalidate();
    view->UpdateWindow();
    EXPECT_EQ(Snapshot(view), scrolled);

    // The bar's own messages scroll by a line and clamp at the ends.
    int mode;
    CSize total, page, line;
    view->GetDeviceScrollSizes(mode, total, page, line);
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(view->GetScrollPosition().y, 190 + line.cy);
    view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    CRect client;
    view->GetClientRect(&client);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 800 - client.Height()));
    view->UpdateWindow();
    EXPECT_EQ(wintest::PixelOf(view, 5, 5), kWhite);
    view->ScrollToPosition(CPoint(0, 0));
    view->UpdateWindow();
    EXPECT_EQ(wintest::PixelOf(view, 5, 5), kRed);

    // A window larger than the drawing needs no bars and cannot scroll.
    frame->MoveWindow(0, 0, 1200, 1000);
    EXPECT_FALSE(view->GetStyle() & WS_HSCROLL);
    EXPECT_FALSE(view->GetStyle() & WS_VSCROLL);
    EXPECT_FALSE(view->OnScrollBy(CSize(0, 50)));
    frame->DestroyWindow(); // deletes frame and view
}

TEST(Paint, AWindowDestroyedWhileAnotherThreadDrawsIsNoHarm)
{
    auto* w = new CFillWnd;
    ASSERT_TRUE(w->CreateEx(0, nullptr, "gone", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
    std::atomic<int> stage{0};
    std::thread painter([&] {
        CClientDC dc(w);
        dc.FillSolidRect(0, 0, 10, 10, kBlue);
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
        // The window is gone; the context still draws into the image it had.
        dc.FillSolidRect(0, 0, 20, 20, kRed);
        EXPECT_EQ(dc.GetPixel(5, 5), kRed);
    });
    while (stage.load() != 1)
        std::this_thread::yield();
    w->DestroyWindow();
    delete w;
    stage = 2;
    painter.join();
    wintest::DrainMessages();
}

namespace {

// Paints stripes 1000 px wide, red and blue by turns, in its own client coordinates.
class CStripeWnd : public CWnd {
protected:
    void OnPaint()
    {
        CPaintDC dc(this);
        const CRect& area = dc.m_ps.rcPaint;
        for (int x = area.left / 1000 * 1000; x < area.right; x += 1000)
            dc.FillSolidRect(x, area.top, 1000, area.Height(), (x / 1000) % 2 ? kBlue : kRed);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CStripeWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

} // namespace

// A child far wider than its parent keeps an image of its visible part only, while its client
// coordinates stay those of the whole window; scrolling it right paints what comes into view.
TEST(Paint, AChildLargerThanItsParentKeepsAnImageOfItsVisiblePartOnly)
{
    wintest::CTestWnd top;
    ASSERT_TRUE(top.CreateTop(340, 260));
    CRect parent;
    top.GetClientRect(&parent);
    CStripeWnd child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, "wide", WS_CHILD | WS_VISIBLE, CRect(0, 0, 30000, 20000), &top, 1));
    CRect client;
    child.GetClientRect(&client);
    EXPECT_EQ(CRect(0, 0, 30000, 20000), client);
    auto rec = mvwin::FindWnd(child.m_hWnd);
    ASSERT_TRUE(rec);
    for (int left : {0, -5000, -17321, -29000, -30000 + parent.Width()}) {
        SCOPED_TRACE(left);
        child.MoveWindow(left, -100, 30000, 20000);
        child.UpdateWindow();
        {
            std::lock_guard<std::recursive_mutex> g(rec->lock);
            EXPECT_LE(rec->image.width(), parent.Width());
            EXPECT_LE(rec->image.height(), parent.Height());
            EXPECT_EQ(QPoint(-left, 100), rec->imageOrigin);
        }
        child.GetClientRect(&client);
        EXPECT_EQ(CRect(0, 0, 30000, 20000), client);
        // Client points of the visible part show the stripe of their own place.
        for (int dx : {0, 1, parent.Width() / 2, parent.Width() - 1}) {
            const int x = -left + dx;
            EXPECT_EQ((x / 1000) % 2 ? kBlue : kRed, wintest::PixelOf(&child, x, 150)) << x;
        }
    }
    // Scrolling the contents copies within the visible part: the blue from 3000 lands at 2800.
    child.MoveWindow(-2700, 0, 30000, 20000);
    child.UpdateWindow();
    ASSERT_EQ(kRed, wintest::PixelOf(&child, 2800, 50));
    child.ScrollWindow(-200, 0);
    EXPECT_EQ(kBlue, wintest::PixelOf(&child, 2800, 50));
    EXPECT_EQ(kRed, wintest::PixelOf(&child, 2790, 50));
    child.DestroyWindow();
    top.DestroyWindow();
}

namespace {

// The areas the toolkit is asked to show of a widget, in its own coordinates.
class CPaintRecorder : public QObject {
public:
    QRegion painted;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        return QObject::eventFilter(o, e);
    }
};

// A stripe child of 3000 x 2000 on a 340 x 260 window, scrolled so that its client point
// (1200, 700) lies at the parent's corner, and painted.
::testing::AssertionResult ScrolledLargeChild(wintest::CTestWnd& top, CStripeWnd& child)
{
    if (!top.CreateTop(340, 260) ||
        !child.CreateEx(0, nullptr, "wide", WS_CHILD | WS_VISIBLE, CRect(0, 0, 3000, 2000), &top, 1))
        return ::testing::AssertionFailure() << "the windows were not made";
    child.MoveWindow(-1200, -700, 3000, 2000);
    child.UpdateWindow();
    return ::testing::AssertionSuccess();
}

} // namespace

// What is drawn outside WM_PAINT on a child scrolled off its parent's corner reaches the screen at
// its own client place, not at its place in the backing image.
TEST(Paint, DrawingOnAScrolledLargeChildIsShownWhereItWasDrawn)
{
    wintest::CTestWnd top;
    CStripeWnd child;
    ASSERT_TRUE(ScrolledLargeChild(top, child));
    wintest::DrainMessages();
    auto rec = mvwin::FindWnd(child.m_hWnd);
    ASSERT_TRUE(rec && rec->client);
    CPaintRecorder recorder;
    rec->client->installEventFilter(&recorder);
    {
        CClientDC dc(&child);
        dc.FillSolidRect(1300, 760, 20, 10, RGB(0, 255, 0));
    }
    wintest::DrainMessages();
    rec->client->removeEventFilter(&recorder);
    EXPECT_TRUE(recorder.painted.contains(QRect(1300, 760, 20, 10))) << recorder.painted.boundingRect().x() << ","
                                                                     << recorder.painted.boundingRect().y();
    EXPECT_EQ(RGB(0, 255, 0), wintest::PixelOf(&child, 1310, 765));
    child.DestroyWindow();
    top.DestroyWindow();
}

// A context made on a large child before the child moves (an outline drawn from another thread
// while the pane lays out) draws at its client places after the move, not where the image's
// pixels lay before it.
TEST(Paint, AContextMadeBeforeALargeChildMovedDrawsAtItsClientPlaces)
{
    wintest::CTestWnd top;
    CStripeWnd child;
    ASSERT_TRUE(ScrolledLargeChild(top, child));
    constexpr COLORREF kGreen = RGB(0, 255, 0);
    {
        CClientDC dc(&child);
        // The visible part moves 300 across and 28 down while the context is held.
        child.MoveWindow(-1500, -728, 3000, 2000);
        child.UpdateWindow();
        dc.FillSolidRect(1510, 800, 20, 10, kGreen);
    }
    wintest::DrainMessages();
    EXPECT_EQ(kGreen, wintest::PixelOf(&child, 1520, 805)) << "not drawn at its client place";
    // Client (1510, 800) was image pixel (310, 100) before the move, which shows client
    // (1810, 828) now.
    EXPECT_NE(kGreen, wintest::PixelOf(&child, 1820, 833)) << "drawn where the image's pixels lay";
    child.DestroyWindow();
    top.DestroyWindow();
}
