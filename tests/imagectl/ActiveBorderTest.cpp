// The hatched border of a UI-active control: where it lies, what it answers to a hit test, and a
// press and drag on it with the toolkit's own mouse events moving the control's frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "imagectl/ImageCtrl.h"
#include "imagectl/UndoRecord.h"
#include "platform/window/Messages.h"
#include "platform/window/WndImpl.h"
#include "tests/common/TestSupport.h"
#include "tests/imagectl/FrameSite.h"
#include "tests/imagectl/ImageTestSupport.h"

namespace imageactiveborder {

class ActiveBorder : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = mvtest::MakeTempDir("border") + "/p.bmp";
        ASSERT_TRUE(imagetest::WritePicture(path, 160, 100, 24, [](int, int) { return RGB(30, 160, 60); }));
        ASSERT_TRUE(m_top.CreateEx(0, nullptr, "container", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                                   nullptr));
        m_ctl = new CImageCtrl;
        m_site = std::make_unique<imagetest::FrameSite>(&m_top, CRect(100, 50, 260, 150));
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
    CRect WindowInContainer()
    {
        CRect rc;
        m_ctl->GetWindowRect(&rc);
        m_top.ScreenToClient(&rc);
        return rc;
    }
    QPoint Global(CPoint inContainer)
    {
        m_top.ClientToScreen(&inContainer);
        return QPoint(inContainer.x, inContainer.y);
    }
    // A toolkit mouse event on the frame of the control's window, at a point of the container.
    void Send(QEvent::Type type, CPoint inContainer, Qt::MouseButton button, Qt::MouseButtons held)
    {
        auto rec = mvwin::FindWnd(m_ctl->m_hWnd);
        ASSERT_TRUE(rec && rec->outer);
        const QPoint g = Global(inContainer);
        QMouseEvent e(type, QPointF(rec->outer->mapFromGlobal(g)), QPointF(g), button, held, Qt::NoModifier);
        QApplication::sendEvent(rec->outer, &e);
    }
    // Runs the steps once the control's drag holds the mouse, from inside its loop.
    void WhileDragging(std::function<void()> steps)
    {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [this, poll, steps] {
            if (::GetCapture() != m_ctl->m_hWnd)
                return;
            poll->stop();
            poll->deleteLater();
            steps();
        });
        poll->start(0);
    }
    // Runs what is queued for the thread.
    void Drain()
    {
        MSG msg;
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                ::DispatchMessage(&msg);
        }
    }

    CWnd m_top;
    CImageCtrl* m_ctl = nullptr;
    std::unique_ptr<imagetest::FrameSite> m_site;
};

TEST_F(ActiveBorder, LiesOutsideThePlaceAndGoesWithTheUserInterface)
{
    CRect place;
    ASSERT_TRUE(m_ctl->GetRectInContainer(&place));
    EXPECT_EQ(CRect(100, 50, 260, 150), place);
    EXPECT_EQ(CRect(95, 45, 265, 155), WindowInContainer());
    CRect client;
    m_ctl->GetClientRect(&client);
    EXPECT_EQ(CSize(160, 100), client.Size());

    struct Case {
        CPoint at;
        LRESULT hit;
    };
    for (const Case& c : {Case{{97, 100}, HTBORDER},
                          Case{{262, 152}, HTBORDER},
                          Case{{100, 50}, HTCLIENT},
                          Case{{180, 100}, HTCLIENT},
                          Case{{300, 100}, HTNOWHERE}}) {
        const QPoint g = Global(c.at);
        EXPECT_EQ(c.hit, ::SendMessage(m_ctl->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(g.x(), g.y())))
            << c.at.x << "," << c.at.y;
    }

    // The border is hatched: both black and light pixels on its top strip.
    auto rec = mvwin::FindWnd(m_ctl->m_hWnd);
    ASSERT_TRUE(rec && rec->outer);
    const QImage shot = rec->outer->grab().toImage();
    int dark = 0, light = 0;
    for (int x = 10; x < 60; ++x)
        (qGray(shot.pixel(x, 2)) < 64 ? dark : light)++;
    EXPECT_GT(dark, 5);
    EXPECT_GT(light, 5);

    // Moved by its container, the border follows.
    CRect moved(40, 30, 200, 130);
    m_ctl->SetObjectRects(&moved, &moved);
    EXPECT_EQ(CRect(35, 25, 205, 135), WindowInContainer());
    ASSERT_TRUE(m_ctl->GetRectInContainer(&place));
    EXPECT_EQ(moved, place);

    m_ctl->UIDeactivate();
    EXPECT_EQ(0, MvGetFrameBorder(m_ctl->m_hWnd));
    EXPECT_EQ(moved, WindowInContainer());
    ASSERT_TRUE(m_ctl->GetRectInContainer(&place));
    EXPECT_EQ(moved, place);
}

TEST_F(ActiveBorder, APressOnTheBorderAndAMoveDragTheFrame)
{
    // The drag loop reads the move and the release once it holds the mouse.
    WhileDragging([this] {
        Send(QEvent::MouseMove, CPoint(180, 67), Qt::NoButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, CPoint(180, 67), Qt::LeftButton, Qt::NoButton);
    });
    // The top border, away from its handle: the tracker's middle.
    Send(QEvent::MouseButtonPress, CPoint(150, 47), Qt::LeftButton, Qt::LeftButton);
    Drain();
    EXPECT_EQ(CRect(130, 70, 290, 170), m_site->Place());
    ASSERT_FALSE(m_ctl->m_undo.empty());
    EXPECT_EQ(IMGUNDO_FRAME, m_ctl->m_undo.back()->m_nKind);
    EXPECT_EQ(nullptr, CWnd::GetCapture());
    EXPECT_EQ(CRect(125, 65, 295, 175), WindowInContainer());
}

TEST_F(ActiveBorder, TheBottomRightHandleResizesAndARightPressPutsTheFrameBack)
{
    WhileDragging([this] {
        Send(QEvent::MouseMove, CPoint(300, 177), Qt::NoButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, CPoint(302, 177), Qt::LeftButton, Qt::NoButton);
    });
    Send(QEvent::MouseButtonPress, CPoint(262, 152), Qt::LeftButton, Qt::LeftButton);
    Drain();
    EXPECT_EQ(CRect(100, 50, 300, 175), m_site->Place());

    const size_t records = m_ctl->m_undo.size();
    WhileDragging([this] {
        Send(QEvent::MouseMove, CPoint(230, 120), Qt::NoButton, Qt::LeftButton);
        Send(QEvent::MouseButtonPress, CPoint(230, 120), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    });
    Send(QEvent::MouseButtonPress, CPoint(200, 47), Qt::LeftButton, Qt::LeftButton);
    Drain();
    EXPECT_EQ(CRect(100, 50, 300, 175), m_site->Place());
    // The cancelled drag still records its step, with the frame as it was.
    ASSERT_EQ(records + 1, m_ctl->m_undo.size());
    EXPECT_EQ(m_ctl->m_undo.back()->GetFrame()->before, m_ctl->m_undo.back()->GetFrame()->after);
    EXPECT_EQ(nullptr, CWnd::GetCapture());
}

} // namespace imageactiveborder
