// A pass of the outline thread over a border of many thousands of pixels: it is drawn on the
// window's backing image in full, leaves the picture between the border's pixels alone, and asks
// the user-interface thread for one repaint however long the border is and however many passes
// come before that thread's next turn.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <memory>
#include <string>
#include <thread>

#include "dibcore/DibRegion.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/window/WindowDC.h"
#include "tests/common/TestSupport.h"
#include "tests/imagectl/FrameSite.h"
#include "tests/imagectl/ImageTestSupport.h"

namespace imageoutlinepass {

constexpr int kW = 400;
constexpr int kH = 300;
const COLORREF kPicture = RGB(40, 160, 90);

// Counts the requests other threads queue for the user-interface thread.
class QueuedCalls : public QObject {
public:
    QueuedCalls() { QCoreApplication::instance()->installEventFilter(this); }
    ~QueuedCalls() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MetaCall)
            ++count;
        return false;
    }
    int count = 0;
};

class OutlinePass : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = mvtest::MakeTempDir("pass") + "/p.bmp";
        ASSERT_TRUE(imagetest::WritePicture(path, kW, kH, 24, [](int, int) { return kPicture; }));
        ASSERT_TRUE(m_top.CreateEx(0, nullptr, "container", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 500, 400,
                                   nullptr, nullptr));
        m_ctl = new CImageCtrl;
        m_site = std::make_unique<imagetest::FrameSite>(&m_top, CRect(0, 0, kW, kH));
        ASSERT_TRUE(m_ctl->InitImageOcx(path.c_str(), FALSE, FALSE));
        ASSERT_EQ(S_OK, m_site->Activate(m_ctl, true));
        m_ctl->StopOutlineThread();
    }
    void TearDown() override
    {
        m_ctl->Close(OLECLOSE_NOSAVE);
        m_ctl->SetClientSite(nullptr);
        m_ctl->Release();
        m_top.DestroyWindow();
    }
    void Select(const CDibRegion& sel)
    {
        m_ctl->m_pDoc->SetSelection(&sel);
        m_ctl->UpdateWindow();
        Drain();
    }
    static void Drain()
    {
        MSG msg;
        for (int quiet = 0; quiet < 2;)
            if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
                quiet = 0;
            } else {
                ++quiet;
            }
    }
    // Passes on a thread of their own, as the outline thread runs them; whether each one painted.
    bool Passes(int n)
    {
        bool painted = true;
        std::thread worker([&] {
            for (int i = 0; i < n; ++i) {
                const int phase = m_ctl->m_pDoc->m_nBorderPhase;
                m_ctl->DrawOutline();
                painted = painted && m_ctl->m_pDoc->m_nBorderPhase != phase;
            }
        });
        worker.join();
        return painted;
    }

    CWnd m_top;
    CImageCtrl* m_ctl = nullptr;
    std::unique_ptr<imagetest::FrameSite> m_site;
};

// A checkerboard of 2-pixel squares: every selected pixel lies on the border.
void Speckles(CDibRegion& sel)
{
    sel.InitRegion(kW, kH, 255);
    for (int y = 0; y < kH; y += 2)
        for (int x = (y / 2 % 2) * 2; x < kW; x += 4)
            sel.AddSelect(RECT{x, y, x + 2, y + 2}, RGN_SHAPE_RECT);
}

TEST_F(OutlinePass, ASpeckledBorderIsDrawnWholeAndAsksForOneRepaintAcrossPasses)
{
    CDibRegion sel;
    Speckles(sel);
    Select(sel);
    QueuedCalls queued;
    ASSERT_TRUE(Passes(5));
    // The whole border in black and white dashes, nothing else changed.
    int border = 0, picture = 0, other = 0;
    {
        CClientDC dc(m_ctl);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const COLORREF c = dc.GetPixel(x, y);
                const bool selected = sel.IsSelectedAt(x, y);
                if (selected && (c == RGB(0, 0, 0) || c == RGB(255, 255, 255)))
                    ++border;
                else if (!selected && c == kPicture)
                    ++picture;
                else
                    ++other;
            }
    }
    EXPECT_EQ(kW * kH / 2, border);
    EXPECT_EQ(kW * kH / 2, picture);
    EXPECT_EQ(0, other);
    // 60,000 border pixels over five passes: the user-interface thread has one request waiting.
    Drain();
    EXPECT_LE(queued.count, 1);
    EXPECT_GE(queued.count, 1) << "what was drawn must be shown";
}

TEST_F(OutlinePass, EachTurnOfTheUserInterfaceThreadShowsTheLatestPassOnce)
{
    CDibRegion sel;
    sel.InitRegion(kW, kH, 255);
    sel.AddSelect(RECT{50, 40, 350, 260}, RGN_SHAPE_ELLIPSE);
    Select(sel);
    QueuedCalls queued;
    for (int turn = 1; turn <= 3; ++turn) {
        ASSERT_TRUE(Passes(2));
        Drain();
        EXPECT_EQ(turn, queued.count);
    }
}

// The markers' borders are not drawn while the selection is edited; the control resized meanwhile,
// they are drawn round the strokes at the new size once the markers are edited again.
TEST_F(OutlinePass, MarkerBordersFollowASizeChangedWhileTheSelectionWasEdited)
{
    m_ctl->CallMenuCom(imagectl::CMD_EDIT_FOREGROUND, 0, 0, 0);
    CDibRegion keep;
    keep.InitRegion(kW, kH, 255);
    keep.AddSelect(RECT{100, 80, 300, 220}, RGN_SHAPE_RECT);
    m_ctl->m_pDoc->SetForegroundMarker(&keep);
    m_ctl->UpdateWindow();
    Drain();
    ASSERT_TRUE(Passes(1));

    m_ctl->CallMenuCom(imagectl::CMD_EDIT_SELECTION, 0, 0, 0);
    m_ctl->MoveWindow(0, 0, kW / 2, kH / 2);
    m_ctl->UpdateWindow();
    Drain();
    Passes(1); // nothing to draw in selection mode without a selection
    m_ctl->CallMenuCom(imagectl::CMD_EDIT_FOREGROUND, 0, 0, 0);
    m_ctl->UpdateWindow();
    Drain();
    ASSERT_TRUE(Passes(1));

    // Red only on the border of the strokes at the new size, give or take a pixel.
    CRect client;
    m_ctl->GetClientRect(&client);
    ASSERT_LT(client.Width(), kW * 2 / 3) << "the control kept its size";
    const CRect strokes(MulDiv(100, client.Width(), kW), MulDiv(80, client.Height(), kH),
                        MulDiv(300, client.Width(), kW), MulDiv(220, client.Height(), kH));
    int onBorder = 0, elsewhere = 0;
    CClientDC dc(m_ctl);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (dc.GetPixel(x, y) != RGB(255, 0, 0))
                continue;
            CRect outer(strokes), inner(strokes);
            outer.InflateRect(2, 2);
            inner.DeflateRect(2, 2);
            (outer.PtInRect(CPoint(x, y)) && !inner.PtInRect(CPoint(x, y)) ? onBorder : elsewhere)++;
        }
    EXPECT_GT(onBorder, 200) << "the strokes' border is not drawn at the new size";
    EXPECT_EQ(0, elsewhere) << "a border drawn where the strokes are not";
}

} // namespace imageoutlinepass
