// Windows on a screen of twice the scale: the layer draws a status bar's text, a static text and a
// window's own text and lines at the screen's resolution, not the scale-1 picture doubled, while
// contexts keep working in points (pixels read back, drawing by inversion twice restoring all).
// The outer test runs the inner one at scale 1 and at scale 2 and compares what each showed.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Afx.h"
#include "platform/window/QtWindow.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/PictureDiff.h"
#include "tests/common/TestSupport.h"
#include "tests/window/WindowTestSupport.h"

namespace scaledpainttest {

// Where the inner run keeps its pictures; unset outside it.
const char* ShotsDir()
{
    return std::getenv("MIROVEL_SCALE_SHOTS");
}

// A window's client area as it shows on its screen, at the screen's scale.
QImage Shown(HWND hwnd)
{
    QWidget* w = MvWindowClientWidget(hwnd);
    if (!w)
        return {};
    const qreal scale = w->devicePixelRatioF();
    QImage image((QSizeF(w->size()) * scale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::magenta);
    w->render(&image);
    image.setDevicePixelRatio(1.0);
    return image;
}

// The parts compared, by the names their pictures are kept under.
const char* const kParts[] = {"status", "static", "view"};

// The window's own drawing: text and a slanted line, through a paint context.
void PaintView(CWnd& wnd)
{
    CPaintDC dc(&wnd);
    CRect r;
    wnd.GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.TextOut(10, 8, "Sharp text at any scale");
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(10, 40);
    dc.LineTo(200, 70);
    dc.SelectObject(old);
}

class CShotFrame : public CFrameWnd {};

TEST(ScaledPaintAtScale, TextAndLinesAreDrawnAtTheScreensScaleAndContextsKeepPoints)
{
    if (!ShotsDir())
        GTEST_SKIP() << "runs at a chosen scale (ScaledPaint starts it)";
    auto* frame = new CShotFrame;
    ASSERT_TRUE(frame->Create(nullptr, "scaled", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 420, 200)));
    CStatusBar status;
    ASSERT_TRUE(status.Create(frame));
    const UINT panes[] = {ID_SEPARATOR};
    status.SetIndicators(panes, 1);
    frame->RecalcLayout();
    status.SetPaneText(0, "Ready to draw the page");
    CStatic label;
    ASSERT_TRUE(label.Create("Brightness and contrast", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, 10, 220, 30), frame, 100));
    wintest::CTestWnd view;
    view.onMessage = [&view](UINT message, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (message != WM_PAINT)
            return 0;
        PaintView(view);
        handled = true;
        return 0;
    };
    ASSERT_TRUE(view.CreateTop(240, 90, WS_POPUP | WS_VISIBLE));
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    view.UpdateWindow();
    wintest::DrainMessages();

    const HWND parts[] = {status.GetSafeHwnd(), label.GetSafeHwnd(), view.GetSafeHwnd()};
    for (size_t i = 0; i < std::size(parts); ++i)
        ASSERT_TRUE(Shown(parts[i]).save(QString::fromStdString(std::string(ShotsDir()) + "/" + kParts[i] + ".png")));

    // A context reads back in points what it wrote there, at any scale.
    {
        CClientDC dc(&view);
        EXPECT_EQ(RGB(0, 0, 0), dc.GetPixel(10, 40)) << "the line's first point";
        dc.SetPixel(230, 80, RGB(200, 30, 40));
        EXPECT_EQ(RGB(200, 30, 40), dc.GetPixel(230, 80));
    }
    const QImage marked = Shown(view.GetSafeHwnd());
    const int scale = marked.width() / 240;
    for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
            EXPECT_EQ(qRgb(200, 30, 40), marked.pixel(230 * scale + dx, 80 * scale + dy)) << "the whole point is set";

    // An outline drawn by inversion over the text and drawn again leaves every pixel as it was.
    {
        CClientDC dc(&view);
        dc.SetROP2(R2_NOT);
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(5, 5, 120, 30);
        EXPECT_GT(mvtest::Differing(Shown(view.GetSafeHwnd()), marked), 0.0) << "the outline showed";
        dc.Rectangle(5, 5, 120, 30);
        CBrush turn(RGB(255, 255, 255));
        CBrush* old = dc.SelectObject(&turn);
        dc.PatBlt(20, 10, 60, 12, PATINVERT);
        dc.PatBlt(20, 10, 60, 12, PATINVERT);
        dc.SelectObject(old);
    }
    EXPECT_TRUE(Shown(view.GetSafeHwnd()) == marked) << "inverting twice lost pixels";

    view.DestroyWindow();
    frame->DestroyWindow();
    wintest::DrainMessages();
}

// The bounding box of what a person tells from the picture's corner colour (its background),
// grown a little.
QRect Ink(const QImage& image)
{
    QImage ground(1, 1, QImage::Format_RGB32);
    ground.setPixel(0, 0, image.pixel(image.width() - 1, 0));
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (mvtest::Differing(image.copy(x, y, 1, 1), ground) > 0.0)
                box |= QRect(x, y, 1, 1);
    return box.adjusted(-2, -2, 2, 2).intersected(image.rect());
}

TEST(ScaledPaint, AtTwiceTheScaleTextIsDrawnAfreshNotDoubled)
{
    if (ShotsDir())
        GTEST_SKIP() << "this is the run at a chosen scale";
    const std::string dir = mvtest::MakeTempDir("scaled");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    for (int scale : {1, 2}) {
        const std::string shots = dir + "/" + std::to_string(scale);
        std::filesystem::create_directories(shots);
        int status = -1;
        const std::string out = mvtest::CommandOutput(mvtest::ChildEnvironment() + " QT_SCALE_FACTOR=" +
                                                          std::to_string(scale) + " MIROVEL_SCALE_SHOTS='" + shots +
                                                          "' '" + self + "' --gtest_filter='ScaledPaintAtScale.*' 2>&1",
                                                      &status);
        ASSERT_EQ(0, status) << "at scale " << scale << ":\n" << out;
        ASSERT_NE(std::string::npos, out.find("[  PASSED  ] 1 test.")) << out;
    }
    for (const char* part : kParts) {
        SCOPED_TRACE(part);
        const QImage one(QString::fromStdString(dir + "/1/" + part + ".png"));
        const QImage two(QString::fromStdString(dir + "/2/" + part + ".png"));
        ASSERT_FALSE(one.isNull());
        ASSERT_EQ(one.size() * 2, two.size());
        const QRect ink = Ink(one);
        ASSERT_GT(ink.width(), 20) << "no text drawn";
        const QImage picture = one.copy(ink);
        const QImage sharp = two.copy(QRect(ink.topLeft() * 2, ink.size() * 2));
        const QImage doubled = picture.scaled(ink.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        EXPECT_GT(mvtest::Differing(sharp, doubled), 0.03) << "the scale-1 picture doubled";
        // The same text, drawn finer: brought down to scale 1 it is much the scale-1 picture.
        EXPECT_LT(mvtest::Differing(sharp.scaled(ink.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation), picture),
                  0.45);
    }
}

} // namespace scaledpainttest
