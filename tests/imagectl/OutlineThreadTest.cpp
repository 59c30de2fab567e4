// The outline thread of a UI-active control: what one redraw paints on the window's backing image,
// when it paints nothing, and how the thread starts and stops.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "dibcore/DibRegion.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/window/WindowDC.h"
#include "tests/common/TestSupport.h"
#include "tests/imagectl/FrameSite.h"
#include "tests/imagectl/ImageTestSupport.h"

namespace imageoutline {

namespace ic = imagectl;

class OutlineThread : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string dir = mvtest::MakeTempDir("outline");
        const std::string path = dir + "/p.bmp";
        ASSERT_TRUE(imagetest::WritePicture(path, 160, 100, 24, [](int x, int y) { return RGB(x, y, 120); }));
        ASSERT_TRUE(m_top.CreateEx(0, nullptr, "container", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                   nullptr));
        m_ctl = new CImageCtrl;
        m_site = std::make_unique<imagetest::FrameSite>(&m_top, CRect(20, 20, 180, 120));
        ASSERT_TRUE(m_ctl->InitImageOcx(path.c_str(), FALSE, FALSE));
        ASSERT_EQ(S_OK, m_site->Activate(m_ctl, true));
        ASSERT_TRUE(m_ctl->m_bCtrlUIActive);
        auto sel = std::make_unique<CDibRegion>();
        sel->InitRegion(160, 100, 255);
        sel->AddSelect(RECT{10, 10, 90, 60}, RGN_SHAPE_RECT);
        m_ctl->m_pDoc->SetSelection(sel.get());
        m_ctl->UpdateWindow(); // the picture is painted, so the borders may be drawn over it
    }
    void TearDown() override
    {
        m_ctl->Close(OLECLOSE_NOSAVE);
        m_ctl->SetClientSite(nullptr);
        m_ctl->Release();
        m_top.DestroyWindow();
    }
    // The top edge of the selection's border on the backing image.
    std::vector<COLORREF> TopEdge()
    {
        CClientDC dc(m_ctl);
        std::vector<COLORREF> px;
        for (int x = 10; x < 90; ++x)
            px.push_back(dc.GetPixel(x, 10));
        return px;
    }
    // One redraw with the thread stopped; whether it painted (the phase moved).
    bool Redraw()
    {
        const int phase = m_ctl->m_pDoc->m_nBorderPhase;
        m_ctl->DrawOutline();
        return m_ctl->m_pDoc->m_nBorderPhase != phase;
    }

    CWnd m_top;
    CImageCtrl* m_ctl = nullptr;
    std::unique_ptr<imagetest::FrameSite> m_site;
};

TEST_F(OutlineThread, EachRedrawMovesTheBorderOnTheBackingImage)
{
    m_ctl->StopOutlineThread();
    ASSERT_EQ(1, m_ctl->m_nOutlineValid);
    ASSERT_TRUE(Redraw());
    const std::vector<COLORREF> first = TopEdge();
    ASSERT_TRUE(Redraw());
    const std::vector<COLORREF> second = TopEdge();
    EXPECT_NE(first, second);
    // Black and white dashes, not the picture.
    int dashes = 0;
    for (COLORREF c : first)
        dashes += c == RGB(0, 0, 0) || c == RGB(255, 255, 255) ? 1 : 0;
    EXPECT_EQ(static_cast<int>(first.size()), dashes);
}

TEST_F(OutlineThread, NothingIsDrawnWhenOffBeforeTheNextPaintOrBeforeAnyPaint)
{
    m_ctl->StopOutlineThread();
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_OUTLINE_OFF, 0, 0, 0));
    m_ctl->UpdateWindow();
    EXPECT_FALSE(Redraw());
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_OUTLINE_ON, 0, 0, 0));
    m_ctl->UpdateWindow();
    EXPECT_TRUE(Redraw());

    // A new selection: nothing until the picture under it is painted again.
    m_ctl->CallMenuCom(ic::CMD_SELECT_ALL, 0, 0, 0);
    EXPECT_FALSE(Redraw());
    m_ctl->UpdateWindow();
    EXPECT_TRUE(Redraw());

    m_ctl->m_rectLastDrawn.SetRectEmpty();
    EXPECT_FALSE(Redraw());
}

// Hidden with its window (the cut-out pane while the page is composed), the control draws no border,
// and takes it up again once shown.
TEST_F(OutlineThread, AHiddenControlDrawsNoBorder)
{
    m_ctl->StopOutlineThread();
    ASSERT_TRUE(Redraw());
    m_top.ShowWindow(SW_HIDE);
    EXPECT_FALSE(Redraw());
    m_top.ShowWindow(SW_SHOW);
    m_ctl->UpdateWindow();
    EXPECT_TRUE(Redraw());
}

TEST_F(OutlineThread, TheThreadAnimatesWhileActiveAndHasStoppedWhenDeactivationReturns)
{
    const int phase = m_ctl->m_pDoc->m_nBorderPhase;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_ctl->m_pDoc->m_nBorderPhase == phase && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_NE(phase, m_ctl->m_pDoc->m_nBorderPhase);
    // Restarting stops the running thread first; activations in a row leave one thread.
    for (int i = 0; i < 3; ++i)
        m_ctl->StartOutlineThread();
    EXPECT_EQ(0, m_ctl->m_nOutlineStopped);
    ASSERT_EQ(S_OK, m_ctl->UIDeactivate());
    // The thread notes its end itself, after its last redraw: once deactivation returns, it has
    // left its loop, and a redraw of the deactivated control paints nothing.
    EXPECT_EQ(1, m_ctl->m_nOutlineStopped);
    EXPECT_EQ(1, m_ctl->m_nOutlineStop);
    EXPECT_FALSE(m_ctl->m_bCtrlUIActive);
    EXPECT_FALSE(Redraw());
}

TEST_F(OutlineThread, ANewPictureWhileActiveIsNeverPaintedHalfReplaced)
{
    // The worker keeps drawing while the host hands over new pictures.
    const std::string dir = mvtest::MakeTempDir("outline2");
    const std::string path = dir + "/q.bmp";
    ASSERT_TRUE(imagetest::WriteSolid(path, 120, 80, RGB(9, 9, 9)));
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(m_ctl->InitImageOcx(path.c_str(), FALSE, FALSE));
        m_ctl->CallMenuCom(ic::CMD_SELECT_ALL, 0, 0, 0);
        m_ctl->UpdateWindow();
    }
    m_ctl->StopOutlineThread();
    EXPECT_TRUE(Redraw());
}

} // namespace imageoutline
