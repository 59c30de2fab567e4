// Docking panes: their layout answers, the splitter band, and moving and sizing them in the tracking
// loop with real mouse and key messages queued before the loop starts.
#include <gtest/gtest.h>

#include "frame/SizingDialogBar.h"
#include "tests/frame/FrameTestSupport.h"

namespace {

// Second panes in the tests take the id after this one, 17107, so that one must stay free as well.
constexpr UINT kPaneId = 17106;
constexpr int kBreadth = 160;

// Each test starts with a new frame and one pane docked at the left, holding one child window. The
// tests of the tracking loop queue the moves, keys and release first and send the button press
// last, because the press runs the loop and returns when the loop ends. A press that starts a loop
// with no release or quit message queued would leave the test waiting.
class SizingDialogBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources.Loaded());
        frame = frametest::MakeDockFrame();
        ASSERT_NE(frame, nullptr);
        pane = new CSizingDialogBar;
        ASSERT_TRUE(pane->Create("Folders", frame,
                                 WS_CHILD | WS_VISIBLE | CBRS_LEFT | CBRS_SIZE_DYNAMIC | CBRS_HIDE_INPLACE,
                                 kPaneId, FALSE));
        child = new CWnd;
        ASSERT_TRUE(
            child->CreateEx(0, nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), pane, 1));
        // The child is attached before the layout below, so that layout can already place it.
        pane->m_pChildDlg = child;
        // Sides and sizes are set before docking, so the first layout already works with kBreadth
        // and the full length.
        Prepare(*pane, CSize(240, 300));
        frame->DockControlBar(pane, AFX_IDW_DOCKBAR_LEFT);
        frame->RecalcLayout();
        frametest::DrainMessages();
    }
    void TearDown() override
    {
        // Capture is thread state rather than part of the fixture, so it is given back before the
        // windows go.
        if (::GetCapture())
            ::ReleaseCapture();
        if (frame->m_hWnd)
            frame->DestroyWindow();
        // The C++ objects are deleted after the frame has taken their windows down with it.
        delete child;
        delete pane;
        // The message queue outlives the fixture, so leftovers are removed here or the next test's
        // loop would read them.
        frametest::DrainMessages();
    }
    // Docks at the left or right, as long as the frame's client area and kBreadth wide there.
    void Prepare(CSizingDialogBar& bar, CSize floating) const
    {
        bar.EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
        CRect client;
        frame->GetClientRect(&client);
        // The first number is the length along the top or bottom, the second the length along the
        // left or right. SetDockBreadth is split the other way: its first number is the width at a
        // side, its second the height at the top or bottom.
        bar.SetFullLength(client.Width(), client.Height());
        bar.SetDockBreadth(kBreadth, 100);
        bar.SetFloatSize(floating.cx, floating.cy);
    }
    CRect PaneRect() const
    {
        CRect r;
        pane->GetWindowRect(&r);
        return r;
    }
    CRect DockRect(UINT id) const
    {
        CRect r;
        frame->GetControlBar(id)->GetWindowRect(&r);
        return r;
    }
    CMiniFrameWnd* MiniFrame() const
    {
        // A floating pane sits in a dock bar of its own whose parent is the floating frame. When
        // docked, the result is null.
        return pane->IsFloating() ? static_cast<CMiniFrameWnd*>(pane->m_pDockBar->GetParent()) : nullptr;
    }
    // Queues a move to a screen point and a key, as the capture window (the pane) gets them.
    void PostMove(CPoint screen)
    {
        // The point is converted with the pane's position at this call, not when the loop reads
        // the message, so call this once the pane stands where the drag will start.
        pane->ScreenToClient(&screen);
        // The casts keep the low 16 bits of a negative coordinate: -300 becomes 0xFED4, which
        // reads back as -300 when taken as a signed short.
        pane->PostMessage(WM_MOUSEMOVE, MK_LBUTTON,
                          MAKELPARAM(static_cast<WORD>(static_cast<short>(screen.x)),
                                     static_cast<WORD>(static_cast<short>(screen.y))));
    }
    // The release carries the point 0,0, yet the tests expect the pane where the last move put it,
    // so a drop position has to be queued with PostMove.
    void PostUp() { pane->PostMessage(WM_LBUTTONUP, 0, 0); }
    void PostKey(int vk, bool down)
    {
        pane->PostMessage(down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk), 1);
    }
    // Presses the floating frame's caption: the drag runs the queued messages and returns.
    void PressCaption()
    {
        CMiniFrameWnd* mini = MiniFrame();
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_NE(mini, nullptr);
        // The point lies 20 px from the left and 5 px below the top border, so it hits the caption
        // and not a sizing edge.
        mini->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, CMiniFrameWnd::kBorder + 5));
    }
    void Float()
    {
        frame->FloatControlBar(pane, CPoint(450, 250), CBRS_ALIGN_TOP);
        ASSERT_TRUE(pane->IsFloating());
    }
    CPoint OverLeftSide() const
    {
        // The point is measured from the side's left edge because the side shrinks to width 0 when
        // no bar shows in it.
        CRect left = DockRect(AFX_IDW_DOCKBAR_LEFT);
        return CPoint(left.left + 2, left.top + 300);
    }

    frametest::EditorResources resources;
    CFrameWnd* frame = nullptr;
    CSizingDialogBar* pane = nullptr;
    CWnd* child = nullptr;
};

TEST_F(SizingDialogBarTest, CreationTakesTheTemplateSizeAndTheTitle)
{
    CSizingDialogBar other;
    ASSERT_TRUE(other.Create("Layers", frame, WS_CHILD | CBRS_RIGHT | CBRS_SIZE_DYNAMIC, 17107, TRUE));
    EXPECT_FALSE(other.IsWindowVisible());
    // No fixed size is expected: it has to be positive, and the docked, floating and default sizes
    // must all start from that same value.
    EXPECT_GT(other.m_szBreadth.cx, 0);
    EXPECT_EQ(other.m_szBreadth, other.m_szFloat);
    EXPECT_EQ(other.m_szBreadth, other.m_sizeDefault);
    CString text;
    other.GetWindowText(text);
    EXPECT_EQ(text, CString("Layers"));
    // The style was not passed to Create, so the bar adds it itself.
    EXPECT_TRUE(other.GetStyle() & WS_CLIPCHILDREN);
}

TEST_F(SizingDialogBarTest, LayoutQueriesAnswerByModeInOrder)
{
    // The six numbers all differ, so each answer shows which setter it came from.
    pane->SetFullLength(600, 400);
    pane->SetDockBreadth(150, 60);
    pane->SetFloatSize(300, 200);
    struct Case {
        int length;
        DWORD mode;
        CSize expected;
    } docked[] = {
        {0, LM_VERTDOCK | LM_HORZDOCK, {150, 400}}, // vertical dock is asked first
        {0, LM_HORZ | LM_HORZDOCK, {600, 60}},
        {0, LM_HORZ | LM_MRUWIDTH, {300, 200}},
        {0, LM_HORZ | LM_COMMIT, {0, 0}},
        {77, LM_HORZ | LM_LENGTHY, {150, 77}},
        {88, LM_HORZ, {88, 400}},
    };
    // The order matters because the last two cases store what they are asked. The LM_LENGTHY case
    // replaces the height 60 with 77, and the last replaces the width 150 with 88, which gives the
    // 88 by 77 checked below.
    for (const Case& c : docked)
        EXPECT_EQ(pane->CalcDynamicLayout(c.length, c.mode), c.expected) << c.mode;
    EXPECT_EQ(pane->m_szBreadth, CSize(88, 77));
    Float();
    // Floating, the same two questions write to the floating size instead: 300 by 200 becomes 300
    // by 99, then 111 by 99.
    EXPECT_EQ(pane->CalcDynamicLayout(99, LM_HORZ | LM_LENGTHY), CSize(300, 99));
    EXPECT_EQ(pane->CalcDynamicLayout(111, LM_HORZ), CSize(111, 99));
    EXPECT_EQ(pane->m_szBreadth, CSize(88, 77)) << "floating sizes leave the docked ones";
}

TEST_F(SizingDialogBarTest, DockedLeftTheChildAndTheSplitterTakeTheirPlaces)
{
    CRect client;
    pane->GetClientRect(&client);
    EXPECT_EQ(client.Width(), kBreadth);
    CRect inner;
    child->GetWindowRect(&inner);
    pane->ScreenToClient(&inner);
    // With a width of 160 the child ends at x = 153, which leaves 7 px at the right: 5 for the
    // splitter band and 2 beyond it.
    EXPECT_EQ(inner, CRect(2, 2, client.Width() - 7, client.Height() - 2));
    // Painting is forced now because the checks below read pixels back from the screen.
    pane->Invalidate();
    pane->UpdateWindow();
    CClientDC dc(pane);
    // The band covers x = 153 to 157, so these are its first column, light, and its last, dark.
    EXPECT_EQ(dc.GetPixel(client.Width() - 7, 40), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(dc.GetPixel(client.Width() - 3, 40), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(pane->m_rcSplitter, CRect(client.Width() - 7, 0, client.Width() - 2, client.Height()));
    // Floating, the child fills the pane and no edge is a band.
    Float();
    pane->GetClientRect(&client);
    child->GetWindowRect(&inner);
    pane->ScreenToClient(&inner);
    EXPECT_EQ(inner, CRect(2, 2, client.Width() - 1, client.Height() - 1));
    for (CPoint pt : {CPoint(1, 1), CPoint(client.Width() - 2, 50), CPoint(50, client.Height() - 2)})
        EXPECT_EQ(pane->HitTestEdge(pt), -1);
}

TEST_F(SizingDialogBarTest, SevenPixelsFromTheInnerEdgeStartAResizeEightDoNot)
{
    int w = kBreadth;
    // At width 160 this is x = 159, and the next check is x = 153. Both lie in the 7 px grip zone,
    // while x = 152 falls just outside it.
    EXPECT_EQ(pane->HitTestEdge(CPoint(w - 1, 50)), HTRIGHT);
    EXPECT_EQ(pane->HitTestEdge(CPoint(w - 7, 50)), HTRIGHT);
    EXPECT_EQ(pane->HitTestEdge(CPoint(w - 8, 50)), -1);
    // A press 8 px away starts nothing, even with a release queued.
    PostMove(CPoint(10, 10));
    PostUp();
    pane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(w - 8, 50));
    EXPECT_EQ(PaneRect().Width(), kBreadth);
    // The press started no loop, so the move and the release are still queued. Left there, that
    // old release would end the next drag before its own move was read.
    frametest::DrainMessages();
    // 7 px away: the drag to the right widens the pane by as much.
    CRect r = PaneRect();
    // The target is 40 px right of the press point rather than of the pane's edge, so the width
    // grows from 160 to 200.
    PostMove(CPoint(r.right - 7 + 40, r.top + 50));
    PostUp();
    pane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(w - 7, 50));
    EXPECT_EQ(pane->m_szBreadth.cx, kBreadth + 40);
    EXPECT_EQ(PaneRect().Width(), kBreadth + 40);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(SizingDialogBarTest, DraggingTheSplitterPastTheLeftEdgeLeavesFifteenPixels)
{
    CRect r = PaneRect();
    PostMove(CPoint(r.left - 300, r.top + 50));
    PostUp();
    pane->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kBreadth - 3, 50));
    // The pointer goes from x = 157 to x = -300, which taken literally would give a width of 160 -
    // 457 = -297. The minimum length takes over instead.
    EXPECT_EQ(pane->m_szBreadth.cx, CSizingDialogBar::kMinLength);
    EXPECT_EQ(PaneRect().Width(), 15);
}

TEST_F(SizingDialogBarTest, AFloatingPaneDroppedOverTheLeftSideDocksAtItsTop)
{
    Float();
    PostMove(OverLeftSide());
    PostUp();
    PressCaption();
    ASSERT_FALSE(pane->IsFloating());
    EXPECT_EQ(pane->m_pDockBar, frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT));
    // The drop point is 300 px down the side, but a pane alone there fills its length and so
    // starts at the top.
    EXPECT_EQ(PaneRect().top, DockRect(AFX_IDW_DOCKBAR_LEFT).top);
    EXPECT_EQ(PaneRect().left, DockRect(AFX_IDW_DOCKBAR_LEFT).left);
}

// A second pane as long as the side, dropped onto the side the first fills: the two share it, the
// one dropped at the top, both whole on the side and neither over the other; alone again, the
// first takes the whole side back.
TEST_F(SizingDialogBarTest, APaneDroppedOntoAFullSideSharesIt)
{
    // The fixture does not know this pane, so the test destroys and deletes it itself.
    auto* other = new CSizingDialogBar;
    ASSERT_TRUE(other->Create("Navigator", frame, WS_CHILD | WS_VISIBLE | CBRS_LEFT | CBRS_SIZE_DYNAMIC,
                              kPaneId + 1, FALSE));
    Prepare(*other, CSize(200, 150));
    frame->FloatControlBar(other, CPoint(450, 250), CBRS_ALIGN_TOP);
    auto* mini = static_cast<CMiniFrameWnd*>(other->m_pDockBar->GetParent());
    // Over the middle of the first pane.
    CPoint over = OverLeftSide() + CPoint(kBreadth / 2, 0);
    // PostMove and PostUp write to the fixture's pane, but in this drag the second pane holds the
    // capture, so its messages are posted to it directly.
    other->ScreenToClient(&over);
    other->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(over.x, over.y));
    other->PostMessage(WM_LBUTTONUP, 0, 0);
    mini->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, CMiniFrameWnd::kBorder + 5));
    frametest::DrainMessages();
    ASSERT_FALSE(other->IsFloating());
    const CRect side = DockRect(AFX_IDW_DOCKBAR_LEFT);
    CRect dropped;
    other->GetWindowRect(&dropped);
    const CRect first = PaneRect();
    const ::testing::Message places = ::testing::Message()
                                      << "side " << side.top << ".." << side.bottom << ", dropped "
                                      << dropped.left << "," << dropped.top << ".." << dropped.bottom
                                      << ", first " << first.left << "," << first.top << ".." << first.bottom;
    SCOPED_TRACE(places);
    EXPECT_EQ(dropped.top, side.top);
    for (const CRect& r : {dropped, first}) {
        EXPECT_GE(r.top, side.top);
        EXPECT_LE(r.bottom, side.bottom);
        // Sharing need not be even, but a pane squeezed to a quarter of the side or less counts as
        // a failure.
        EXPECT_GT(r.Height(), side.Height() / 4);
    }
    CRect both;
    EXPECT_FALSE(both.IntersectRect(&dropped, &first)) << "one pane lies over the other";
    // Hiding is enough to free the space: the first pane must have the full side back before the
    // second is destroyed.
    frame->ShowControlBar(other, FALSE, FALSE);
    EXPECT_EQ(PaneRect().top, side.top);
    EXPECT_EQ(PaneRect().bottom, side.bottom);
    other->DestroyWindow();
    delete other;
}

TEST_F(SizingDialogBarTest, CtrlKeepsItFloatingWhileEscapeAndTheRightButtonCancelNothing)
{
    Float();
    CRect before = PaneRect();
    // The key is queued ahead of the move, so the loop already knows Ctrl is down when the pointer
    // reaches the side. No key release follows; the button's release ends the drag.
    PostKey(VK_CONTROL, true);
    PostMove(OverLeftSide());
    PostUp();
    PressCaption();
    ASSERT_TRUE(pane->IsFloating()) << "Ctrl never docks";
    EXPECT_NE(PaneRect().TopLeft(), before.TopLeft()) << "it floats where it was dropped";

    // Both come before the move. If either cancelled the drag, the pane would still float
    // afterwards. Docking also shows that the Ctrl of the first drag does not carry over into this
    // one.
    PostKey(VK_ESCAPE, true);
    pane->PostMessage(WM_RBUTTONDOWN, MK_RBUTTON, 0);
    PostMove(OverLeftSide());
    PostUp();
    PressCaption();
    EXPECT_FALSE(pane->IsFloating()) << "the drag ends only at the left button's release";
}

TEST_F(SizingDialogBarTest, ALoopDoesNotStartWhileAnotherWindowHoldsTheCapture)
{
    Float();
    CRect before = PaneRect();
    frame->SetCapture();
    // Nothing is queued here, so the press has to return at once; a loop that started would wait
    // for a release that never comes.
    PressCaption();
    EXPECT_TRUE(pane->IsFloating());
    EXPECT_EQ(PaneRect(), before);
    EXPECT_EQ(::GetCapture(), frame->m_hWnd);
    ::ReleaseCapture();
}

TEST_F(SizingDialogBarTest, AQuitMessageEndsTheLoopAndIsPostedAgain)
{
    Float();
    CRect before = PaneRect();
    // The quit comes when nothing else waits: after the move, before any release.
    PostMove(OverLeftSide());
    PostQuitMessage(3);
    PressCaption();
    EXPECT_TRUE(pane->IsFloating());
    // Ending by quit is not a drop: although the move over the side was read, the pane stays where
    // it was.
    EXPECT_EQ(PaneRect(), before);
    EXPECT_EQ(::GetCapture(), nullptr);
    MSG msg;
    bool quit = false;
    // The tracking loop took the first WM_QUIT, so finding one here means it was posted again.
    // Removing it also keeps it from later tests.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        quit = quit || msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

TEST_F(SizingDialogBarTest, TheFloatingFrameMovesAndResizesTheFloatingPane)
{
    Float();
    CMiniFrameWnd* mini = MiniFrame();
    CRect frameRect;
    mini->GetWindowRect(&frameRect);
    // The right border widens the pane by the distance moved.
    CPoint grip(frameRect.Width() - 2, frameRect.Height() / 2);
    // The grip is 2 px inside the right edge at half height, clear of the corners, so the drag
    // changes the width alone: 240 + 50 = 290, with the height still 300.
    CPoint screen = grip;
    mini->ClientToScreen(&screen);
    PostMove(CPoint(screen.x + 50, screen.y));
    PostUp();
    // The press goes to the floating frame, but the queued move and release went to the pane,
    // which holds the capture during sizing as well.
    mini->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grip.x, grip.y));
    EXPECT_EQ(pane->m_szFloat, CSize(290, 300));
    EXPECT_EQ(PaneRect().Size(), CSize(290, 300));
    EXPECT_TRUE(pane->IsFloating());
}

TEST_F(SizingDialogBarTest, FullScreenFloatsAtTheCornerAndTheSecondToggleDocksBack)
{
    CRect docked = PaneRect();
    pane->ToggleFullScreen();
    ASSERT_TRUE(pane->IsFloating());
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    // The pane is smaller than the screen by 3 px across and 20 px down. On a 1920 by 1080 screen
    // that makes 1917 by 1060.
    EXPECT_EQ(pane->m_szFloat, CSize(cx - 3, cy - 20));
    CRect mini;
    MiniFrame()->GetWindowRect(&mini);
    EXPECT_EQ(mini.TopLeft(), CPoint(0, 0));
    EXPECT_EQ(PaneRect().Size(), CSize(cx - 3, cy - 20));
    pane->ToggleFullScreen();
    ASSERT_FALSE(pane->IsFloating());
    EXPECT_EQ(pane->m_pDockBar, frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT));
    // Comparing the whole rectangle shows that the docked width came through the full-screen size
    // unchanged.
    EXPECT_EQ(PaneRect(), docked);
}

TEST_F(SizingDialogBarTest, BarsWithTheInPlaceStyleHideAndReturn)
{
    // The pane was created with CBRS_HIDE_INPLACE, the style that this call picks bars by.
    frame->MvHideInPlaceBars(TRUE);
    EXPECT_FALSE(pane->IsVisible());
    EXPECT_EQ(DockRect(AFX_IDW_DOCKBAR_LEFT).Width(), 0);
    frame->MvHideInPlaceBars(FALSE);
    EXPECT_TRUE(pane->IsVisible());
    // The docked width outlasts hiding, even though the side itself had shrunk to 0.
    EXPECT_EQ(PaneRect().Width(), kBreadth);
}

} // namespace
