// The outline thread of an active control wakes only while there is a border to animate: with
// nothing selected it sleeps until a paint brings one, so an idle editor costs no wake-ups. The
// layer counts every return of a thread from its waits and sleeps.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "dibcore/DibRegion.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "tests/common/TestSupport.h"
#include "tests/imagectl/FrameSite.h"
#include "tests/imagectl/ImageTestSupport.h"

namespace imageoutlinewake {

constexpr int kW = 120;
constexpr int kH = 90;
// Long enough for the old thread's 75 ms round to have woken several times.
constexpr auto kWatch = std::chrono::milliseconds(600);
// Time for a round in hand (or one a paint started) to end.
constexpr auto kRoundEnds = std::chrono::milliseconds(200);

class OutlineWake : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = mvtest::MakeTempDir("wake") + "/p.bmp";
        ASSERT_TRUE(imagetest::WritePicture(path, kW, kH, 24, [](int, int) { return RGB(40, 160, 90); }));
        ASSERT_TRUE(m_top.CreateEx(0, nullptr, "container", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200,
                                   nullptr, nullptr));
        m_ctl = new CImageCtrl;
        m_site = std::make_unique<imagetest::FrameSite>(&m_top, CRect(0, 0, kW, kH));
        ASSERT_TRUE(m_ctl->InitImageOcx(path.c_str(), FALSE, FALSE));
        ASSERT_EQ(S_OK, m_site->Activate(m_ctl, true)); // the outline thread starts
    }
    void TearDown() override
    {
        m_ctl->Close(OLECLOSE_NOSAVE);
        m_ctl->SetClientSite(nullptr);
        m_ctl->Release();
        m_top.DestroyWindow();
    }
    void Repaint()
    {
        m_ctl->InvalidateAll();
        m_ctl->UpdateWindow();
    }
    // The wake-ups while the thread is left alone (this thread's own wait is not the layer's).
    static long long WakeUpsWhileWatching()
    {
        const long long before = MvThreadWakeUps();
        std::this_thread::sleep_for(kWatch);
        return MvThreadWakeUps() - before;
    }
    // Waits until threads have woken n times since the count was before; FALSE when they do not
    // within seconds.
    static bool WokeSince(long long before, long long n)
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (MvThreadWakeUps() - before < n) {
            if (std::chrono::steady_clock::now() > give_up)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    CWnd m_top;
    CImageCtrl* m_ctl = nullptr;
    std::unique_ptr<imagetest::FrameSite> m_site;
};

TEST_F(OutlineWake, TheThreadSleepsWithoutABorderAndAnimatesOneOnlyWhileItIsThere)
{
    ASSERT_NE(nullptr, m_ctl->m_pDoc);
    // Painted with nothing selected: one look, then sleep.
    Repaint();
    std::this_thread::sleep_for(kRoundEnds);
    EXPECT_EQ(0, WakeUpsWhileWatching()) << "nothing to animate";

    // A selection: the paint that shows it starts the animation, one wake-up a round.
    CDibRegion sel;
    ASSERT_TRUE(sel.InitRegion(kW, kH));
    ASSERT_TRUE(sel.AddSelect(CRect(10, 10, 60, 50), RGN_SHAPE_RECT));
    const int phase = m_ctl->m_pDoc->m_nBorderPhase;
    const long long beforeSelection = MvThreadWakeUps();
    m_ctl->m_pDoc->SetSelection(&sel);
    Repaint();
    EXPECT_TRUE(WokeSince(beforeSelection, 4)) << "the border is animated";
    EXPECT_NE(phase, m_ctl->m_pDoc->m_nBorderPhase) << "each round draws the border";

    // Selection gone: the next paint puts the thread to sleep again.
    m_ctl->m_pDoc->Deselect();
    Repaint();
    std::this_thread::sleep_for(kRoundEnds);
    EXPECT_EQ(0, WakeUpsWhileWatching()) << "nothing to animate once the selection is gone";

    // Stopping a sleeping thread does not wait for a round that never comes.
    m_ctl->StopOutlineThread();
    EXPECT_EQ(1, m_ctl->m_nOutlineStopped.load());
}

} // namespace imageoutlinewake
