// Frame drags of a UI-active control in its container, driven by the messages its drag loop reads:
// moves, corner and edge resizes, flips, cancels and turns, and the geometry they rest on.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/UndoRecord.h"
#include "platform/window/Messages.h"
#include "tests/common/TestSupport.h"
#include "tests/imagectl/FrameSite.h"
#include "tests/imagectl/ImageTestSupport.h"

namespace imageframetrack {

namespace ic = imagectl;

TEST(FrameGeometry, PointAnglesRunClockwiseFromTheRightWithTheYAxisDown)
{
    struct Case {
        int x, y, degrees;
    };
    for (const Case& c : std::vector<Case>{{10, 0, 0},
                                           {0, 10, 90},
                                           {-10, 0, 180},
                                           {0, -10, 270},
                                           {10, 10, 45},
                                           {-10, 10, 135},
                                           {-10, -10, 225},
                                           {10, -10, 315},
                                           {0, 0, 270}})
        EXPECT_EQ(c.degrees, CImageCtrl::PointAngle(50, 50, 50 + c.x, 50 + c.y)) << c.x << "," << c.y;
}

TEST(FrameGeometry, TurnedCornersKeepTheirDistanceFromTheCentre)
{
    POINT out[4];
    CImageCtrl::RotateCorners(out, CRect(0, 0, 100, 50), 0.0);
    EXPECT_EQ(0, out[0].x);
    EXPECT_EQ(100, out[2].x);
    EXPECT_EQ(50, out[2].y);
    CImageCtrl::RotateCorners(out, CRect(0, 0, 100, 50), M_PI / 2);
    // A quarter turn clockwise on screen: the top-left corner goes to the top right.
    EXPECT_NEAR(75, out[0].x, 1);
    EXPECT_NEAR(-25, out[0].y, 1);
    EXPECT_NEAR(25, out[2].x, 1);
    EXPECT_NEAR(75, out[2].y, 1);
}

class FrameTrack : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string dir = mvtest::MakeTempDir("track");
        const std::string path = dir + "/p.bmp";
        ASSERT_TRUE(imagetest::WritePicture(path, 160, 100, 24,
                                            [](int x, int) { return x < 80 ? RGB(200, 0, 0) : RGB(0, 0, 200); }));
        ASSERT_TRUE(m_top.CreateEx(0, nullptr, "container", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                                   nullptr));
        m_ctl = new CImageCtrl;
        m_events = imagetest::CountEvents(m_ctl);
        m_site = std::make_unique<imagetest::FrameSite>(&m_top, CRect(100, 50, 260, 150));
        ASSERT_TRUE(m_ctl->InitImageOcx(path.c_str(), FALSE, FALSE));
        ASSERT_EQ(S_OK, m_site->Activate(m_ctl, true));
        m_ctl->StopOutlineThread();
        m_keyDown = CImageCtrl::s_keyDown;
    }
    void TearDown() override
    {
        CImageCtrl::s_keyDown = m_keyDown;
        m_ctl->Close(OLECLOSE_NOSAVE);
        m_ctl->SetClientSite(nullptr);
        m_ctl->Release();
        m_top.DestroyWindow();
    }
    // Queues a message of the drag at a point of the control's client area.
    void Post(UINT message, CPoint client, WPARAM wParam = 0)
    {
        ::PostMessage(m_ctl->m_hWnd, message, wParam, MAKELPARAM(client.x, client.y));
    }
    // Presses the border at a point of the container's client area; the queued messages follow.
    void Press(CPoint inContainer)
    {
        m_top.ClientToScreen(&inContainer);
        m_ctl->OnNcLButtonDown(HTBORDER, inContainer);
    }
    UndoRecord* Last() { return m_ctl->m_undo.empty() ? nullptr : m_ctl->m_undo.back(); }
    CRect Screen(CRect rc)
    {
        m_top.ClientToScreen(&rc);
        return rc;
    }

    CWnd m_top;
    CImageCtrl* m_ctl = nullptr;
    imagetest::EventCounter* m_events = nullptr;
    std::unique_ptr<imagetest::FrameSite> m_site;
    std::function<bool(int)> m_keyDown;
};

TEST_F(FrameTrack, AMoveOfTheMiddlePlacesTheFrameAndRecordsIt)
{
    // The press lies in the control's client area (62, 50): the middle.
    Post(WM_MOUSEMOVE, CPoint(72, 55));
    Post(WM_LBUTTONUP, CPoint(92, 70));
    Press(CPoint(162, 100));
    EXPECT_EQ(CRect(130, 70, 290, 170), m_site->Place());
    ASSERT_NE(nullptr, Last());
    ASSERT_EQ(IMGUNDO_FRAME, Last()->m_nKind);
    EXPECT_EQ(Screen(CRect(100, 50, 260, 150)), Last()->GetFrame()->before);
    EXPECT_EQ(Screen(CRect(130, 70, 290, 170)), Last()->GetFrame()->after);
    EXPECT_EQ(nullptr, CWnd::GetCapture());
}

TEST_F(FrameTrack, ACornerKeepsTheAspectAndAnEdgeMovesOneSide)
{
    // The bottom-right handle lies outside the frame.
    Post(WM_MOUSEMOVE, CPoint(200, 110));
    Post(WM_LBUTTONUP, CPoint(202, 112));
    Press(CPoint(262, 152));
    EXPECT_EQ(CRect(100, 50, 300, 175), m_site->Place());

    Post(WM_MOUSEMOVE, CPoint(100, 30));
    Post(WM_LBUTTONUP, CPoint(100, 25));
    // The bottom edge's handle, at the middle of the new frame's width: client (100, 127).
    Press(CPoint(200, 177));
    EXPECT_EQ(CRect(100, 50, 300, 73), m_site->Place());
}

TEST_F(FrameTrack, TheRightEdgeDraggedPastTheLeftFlipsThePictureAndKeepsTenPixels)
{
    const COLORREF leftBefore = m_ctl->m_pDoc->m_pImage->GetPointColor(5, 50);
    Post(WM_MOUSEMOVE, CPoint(50, 50));
    Post(WM_LBUTTONUP, CPoint(-3, 50));
    Press(CPoint(262, 100)); // client (162, 50): dx = -165
    EXPECT_EQ(CRect(95, 50, 105, 150), m_site->Place());
    EXPECT_NE(leftBefore, m_ctl->m_pDoc->m_pImage->GetPointColor(5, 50));
    ASSERT_EQ(2u, m_ctl->m_undo.size());
    EXPECT_EQ(IMGUNDO_IMAGE, m_ctl->m_undo[0]->m_nKind);
    EXPECT_EQ(IMGUNDO_FRAME, m_ctl->m_undo[1]->m_nKind);
}

TEST_F(FrameTrack, EscapeOrARightClickPutsTheFrameBackYetRecordsAStep)
{
    for (UINT cancel : {UINT(WM_KEYDOWN), UINT(WM_RBUTTONDOWN)}) {
        const int before = m_events->counts[ic::DISPID_Operation];
        Post(WM_MOUSEMOVE, CPoint(90, 90));
        if (cancel == WM_KEYDOWN)
            ::PostMessage(m_ctl->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
        else
            Post(WM_RBUTTONDOWN, CPoint(90, 90));
        Post(WM_LBUTTONUP, CPoint(120, 90)); // read after the drag, by the control itself
        Press(CPoint(162, 100));
        EXPECT_EQ(CRect(100, 50, 260, 150), m_site->Place()) << cancel;
        ASSERT_NE(nullptr, Last());
        EXPECT_EQ(Last()->GetFrame()->before, Last()->GetFrame()->after) << cancel;
        EXPECT_EQ(before + 1, m_events->counts[ic::DISPID_Operation]) << cancel;
        MSG msg;
        while (::PeekMessage(&msg, m_ctl->m_hWnd, 0, 0, PM_REMOVE)) {
        }
    }
}

TEST_F(FrameTrack, WithAltHeldThePictureTurnsByTheAngleShown)
{
    bool alt = true;
    CImageCtrl::s_keyDown = [&alt](int vk) { return vk == VK_MENU && alt; };
    // From the right of the centre (angle 0) to straight below it (90).
    Post(WM_MOUSEMOVE, CPoint(100, 80));
    Post(WM_LBUTTONUP, CPoint(80, 100));
    Press(CPoint(260, 100));
    EXPECT_EQ(CSize(100, 160), m_ctl->m_pDoc->GetImageSize());
    ASSERT_NE(nullptr, Last());
    EXPECT_EQ(IMGUNDO_FRAME_IMAGE, Last()->m_nKind);
    EXPECT_EQ(CRect(130, 20, 230, 180), m_site->Place());

    // Alt let go before the button: no turn, no step.
    const std::size_t steps = m_ctl->m_undo.size();
    // Held for the cursor and the press, up by the release.
    int asked = 0;
    CImageCtrl::s_keyDown = [&asked](int vk) { return vk == VK_MENU && ++asked <= 2; };
    Post(WM_LBUTTONUP, CPoint(0, 0));
    Press(CPoint(230, 100));
    EXPECT_EQ(CSize(100, 160), m_ctl->m_pDoc->GetImageSize());
    EXPECT_EQ(steps, m_ctl->m_undo.size());
}

CImageCtrl* g_closing = nullptr;
void CloseDuringDrag(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    if (g_closing)
        g_closing->InPlaceDeactivate(); // the host closes the control while the drag runs
}

TEST_F(FrameTrack, AControlClosedDuringItsDragEndsItWithoutAChange)
{
    Post(WM_MOUSEMOVE, CPoint(90, 90));
    g_closing = m_ctl;
    ::SetTimer(nullptr, 0, 1, &CloseDuringDrag);
    Press(CPoint(162, 100));
    g_closing = nullptr;
    EXPECT_EQ(nullptr, m_ctl->m_hWnd);
    EXPECT_TRUE(m_ctl->m_undo.empty());
    EXPECT_EQ(CSize(160, 100), m_ctl->m_pDoc->GetImageSize());
}

TEST_F(FrameTrack, NoDragWhileInactiveOrAnotherWindowHoldsTheCapture)
{
    CWnd other;
    ASSERT_TRUE(other.Create(nullptr, "other", WS_CHILD, CRect(0, 0, 10, 10), &m_top, 7));
    other.SetCapture();
    Press(CPoint(162, 100));
    ::ReleaseCapture();
    ASSERT_EQ(S_OK, m_ctl->UIDeactivate());
    Press(CPoint(162, 100));
    EXPECT_TRUE(m_ctl->m_undo.empty());
    other.DestroyWindow();
}

} // namespace imageframetrack
