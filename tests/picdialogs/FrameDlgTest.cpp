// The frame dialog on its real template with a staged frame: the merged preview read back from
// the window, mirroring after a turn, handle drags, the temporary files and the picture rectangle.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <memory>

#include "dialogs/FrameDlg.h"
#include "dibcore/DibFile.h"
#include "tests/common/TestSupport.h"
#include "tests/picdialogs/PicDialogFixture.h"

namespace {

using namespace picdlgtest;
using FrameTestDlg = Scripted<CFrameDlg>;

// Gives each test a single-colour picture, so a pixel of another colour shows that something was
// drawn over it, and the path of a staged frame. A test puts its steps in a lambda that runs
// inside DoModal, and calls Prepare first.
class FrameDialog : public PicDialogFixture {
protected:
    void SetUp() override
    {
        PicDialogFixture::SetUp();
        LinkStagedLibrary("frames");
        m_picture.InitDibData(24, 400, 300, 0);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                // Three bytes per pixel, blue first: 220, 40, 20 is RGB(20, 40, 220), the
                // kPictureBlue the pixel checks compare with.
                BYTE* p = m_picture.RowBits(y) + x * 3;
                p[0] = 220;
                p[1] = 40;
                p[2] = 20;
            }
        m_frame = (m_install + "/frames/Classic/Classic-wide.png").c_str();
    }
    // Must run before DoModal. The dialog gets a pointer to the fixture's own picture, and the
    // rectangle spans all of it, so results of GetPictureRect can be read as plain picture pixels.
    void Prepare(FrameTestDlg& dlg)
    {
        dlg.m_pPicture = &m_picture;
        dlg.m_rectPictureRect = CRect(0, 0, 400, 300);
    }
    // Takes client coordinates, and reads what has really been painted, so the window must be
    // shown and updated first.
    static COLORREF WindowPixel(CWnd& w, CPoint p)
    {
        CClientDC dc(&w);
        return dc.GetPixel(p.x, p.y);
    }
    // The key state names the buttons held after the event, hence 0 on release. SendMessage
    // returns once the message is handled, so the dialog's state can be checked on the next line.
    static void Mouse(CWnd& w, UINT msg, CPoint p)
    {
        w.SendMessage(msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(p.x, p.y));
    }
    static void Command(CWnd& w, UINT id) { w.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    CDib m_picture;
    CString m_frame;
};

const COLORREF kPictureBlue = RGB(20, 40, 220);

TEST_F(FrameDialog, TheWindowShowsThePictureInsideAndTheFrameAround)
{
    FrameTestDlg dlg([&](FrameTestDlg& d) {
        // Without a frame: the picture alone, and the mirror and turn buttons are off.
        d.UpdatePreview();
        // Taken before a frame is set and still used afterwards, so the pixel checks also rely on
        // the picture staying in place when the frame arrives.
        const CRect pic = d.m_place.m_rectPicture;
        ASSERT_FALSE(pic.IsRectEmpty());
        EXPECT_GE(pic.left - d.m_place.m_rectArea.left, CPicturePlacement::kInset);
        // The toolbar sits at the preview frame's top-left, above the area.
        CRect bar;
        d.m_toolbar.GetWindowRect(&bar);
        d.ScreenToClient(&bar);
        EXPECT_TRUE((d.m_toolbar.GetStyle() & WS_VISIBLE) != 0);
        EXPECT_EQ(bar.TopLeft(), d.m_rectPreviewFrame.TopLeft());
        EXPECT_GE(bar.Height(), 15);
        EXPECT_LE(bar.bottom, d.m_place.m_rectArea.top);
        EXPECT_EQ(d.m_toolbar.GetCount(), 5);
        d.SetFrameFile(m_frame);
        d.ShowWindow(SW_SHOW);
        // Paints at once instead of waiting for the message loop, which the pixel reads below
        // depend on.
        d.UpdateWindow();
        const CPoint centre = pic.CenterPoint();
        EXPECT_TRUE(Near(WindowPixel(d, centre), kPictureBlue));
        // The border of the frame covers the picture's edge.
        EXPECT_FALSE(Near(WindowPixel(d, CPoint(pic.left + 3, centre.y)), kPictureBlue, 40));
        EXPECT_FALSE(Near(WindowPixel(d, CPoint(centre.x, pic.bottom - 4)), kPictureBlue, 40));
        // The handles are drawn in red on the frame rectangle's corner.
        EXPECT_EQ(WindowPixel(d, CPoint(d.m_place.m_rectPlaced.right + 1, d.m_place.m_rectPlaced.bottom + 1)),
                  RGB(255, 0, 0));
        d.Press(IDOK);
    });
    Prepare(dlg);
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(FrameDialog, MirroringAfterAQuarterTurnFlipsTheOtherWay)
{
    FrameTestDlg dlg([&](FrameTestDlg& d) {
        Command(d, CPicturePlacement::ID_FLIP_H); // no frame: nothing
        EXPECT_FALSE(d.m_bFlipH);
        d.SetFrameFile(m_frame);
        Command(d, CPicturePlacement::ID_ROTATE_RIGHT);
        EXPECT_EQ(d.m_nAngle, 90);
        // The flags describe the frame before its turn. At 90 degrees a left-right flip on screen
        // is a top-bottom flip of the unturned frame, so this sets m_bFlipV.
        Command(d, CPicturePlacement::ID_FLIP_H);
        EXPECT_TRUE(d.m_bFlipV);
        EXPECT_FALSE(d.m_bFlipH);
        Command(d, CPicturePlacement::ID_FLIP_V);
        EXPECT_TRUE(d.m_bFlipH);
        // Back upright the buttons act directly; the angle accumulates.
        Command(d, CPicturePlacement::ID_ROTATE_LEFT);
        // 90 - 90 - 90 gives -90: the angle keeps its sign and is not brought round to 270.
        Command(d, CPicturePlacement::ID_ROTATE_LEFT);
        EXPECT_EQ(d.m_nAngle, -90);
        // Another frame starts unmirrored and upright.
        d.SetFrameFile(m_frame);
        EXPECT_FALSE(d.m_bFlipH || d.m_bFlipV || d.m_nAngle);
    });
    Prepare(dlg);
    dlg.DoModal();
}

TEST_F(FrameDialog, DraggingTheCornerStopsAtTheAreaAndMapsToPicturePixels)
{
    FrameTestDlg dlg([&](FrameTestDlg& d) {
        d.SetFrameFile(m_frame);
        d.UpdatePreview();
        const CRect pic = d.m_place.m_rectPicture;
        EXPECT_EQ(d.m_place.m_rectPlaced, pic);
        CRect inPicture;
        d.GetPictureRect(inPicture);
        EXPECT_EQ(inPicture, CRect(0, 0, 400, 300)); // the whole picture

        const CRect area = d.m_place.m_rectArea;
        // The hit code decides what a drag does: 5 is the bottom-right corner, 8 the left side and
        // 9 the inside. The drags below start on the corner to resize and at the centre to move.
        EXPECT_EQ(d.m_place.HitTest(pic.BottomRight()), 5);
        EXPECT_EQ(d.m_place.HitTest(pic.CenterPoint()), 9);
        EXPECT_EQ(d.m_place.HitTest(CPoint(pic.left, (pic.top + pic.bottom) / 2)), 8);
        Mouse(d, WM_LBUTTONDOWN, pic.BottomRight());
        // The target lies 50 and 60 pixels outside the area, so the corner has to be held at the
        // area's own corner.
        Mouse(d, WM_MOUSEMOVE, CPoint(area.right + 50, area.bottom + 60));
        Mouse(d, WM_LBUTTONUP, CPoint(area.right + 50, area.bottom + 60));
        EXPECT_EQ(d.m_place.m_rectPlaced.BottomRight(), area.BottomRight());
        // Moved as a whole, the rectangle stays inside the area.
        const CPoint inside = d.m_place.m_rectPlaced.CenterPoint();
        Mouse(d, WM_LBUTTONDOWN, inside);
        Mouse(d, WM_MOUSEMOVE, CPoint(inside.x - 500, inside.y));
        Mouse(d, WM_LBUTTONUP, CPoint(inside.x - 500, inside.y));
        EXPECT_EQ(d.m_place.m_rectPlaced.left, area.left);
        // Half the preview picture maps to half the picture.
        d.m_place.m_rectPlaced = CRect(pic.left, pic.top, pic.left + pic.Width() / 2, pic.bottom);
        d.GetPictureRect(inPicture);
        // The tolerance covers halving in whole preview pixels. With a preview 301 wide, for
        // example, half is 150, and 150 * 400 / 301 is about 199 rather than 200.
        EXPECT_NEAR(inPicture.right, 200, 2);
        EXPECT_EQ(inPicture.bottom, 300);
        // 24750 below 40 pixels does nothing.
        d.m_place.m_rectPicture = CRect(pic.left, pic.top, pic.left + 39, pic.top + 100);
        Command(d, CPicturePlacement::ID_SHRINK);
        EXPECT_EQ(d.m_place.m_rectPicture.Width(), 39);
    });
    Prepare(dlg);
    dlg.DoModal();
}

TEST_F(FrameDialog, TheFrameFileHoldsTheTransformedFrameAndItsAlpha)
{
    CString written;
    FrameTestDlg dlg([&](FrameTestDlg& d) {
        d.SetFrameFile(m_frame);
        Command(d, CPicturePlacement::ID_FLIP_H);
        Command(d, CPicturePlacement::ID_ROTATE_RIGHT);
        d.Press(IDOK);
    });
    Prepare(dlg);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Called after DoModal has returned, so the file is made from the dialog's stored fields and
    // not from its window.
    written = dlg.GetFrameFile();
    ASSERT_FALSE(written.IsEmpty());
    EXPECT_EQ(std::filesystem::path(written.GetString()).filename(), "imgframe.bmp");

    CDib expected;
    CDib* expectedAlpha = nullptr;
    ASSERT_NE(expected.InitFrameDib(expectedAlpha, m_frame), 0);
    // InitFrameDib hands the alpha picture back through its pointer argument; this takes ownership
    // of it.
    std::unique_ptr<CDib> ea(expectedAlpha);
    // Mirror first, then turn, the order in which the script gave the commands. Swapping them
    // would flip the result along the other axis.
    ASSERT_TRUE(expected.Mirror(0) && expectedAlpha->Mirror(0));
    ASSERT_TRUE(expected.Rotate(90 * 3.1415927 / 180, 128) && expectedAlpha->Rotate(90 * 3.1415927 / 180, 0));
    CDib got;
    ASSERT_EQ(got.InitDibData(written), 1);
    CDib gotAlpha;
    // The alpha is a picture file of its own, with a name derived from the frame's path.
    ASSERT_NE(gotAlpha.InitRgnDib(ConAphpaFileName(written)), 0);
    ASSERT_EQ(got.GetImgWidth(), 600); // a quarter turn of 800 x 600
    ASSERT_EQ(got.GetImgHeight(), 800);
    ASSERT_EQ(gotAlpha.GetImgWidth(), 600);
    for (const CPoint p : {CPoint(5, 5), CPoint(300, 400), CPoint(590, 20), CPoint(20, 790)}) {
        EXPECT_TRUE(Near(got.GetPointColor(p.x, p.y), expected.GetPointColor(p.x, p.y), 2));
        EXPECT_TRUE(Near(gotAlpha.GetPointColor(p.x, p.y), expectedAlpha->GetPointColor(p.x, p.y), 2));
    }
    // The window stays transparent, the border opaque.
    EXPECT_EQ(GetRValue(gotAlpha.GetPointColor(300, 400)), 0);
    EXPECT_EQ(GetRValue(gotAlpha.GetPointColor(300, 3)), 255);
}

TEST_F(FrameDialog, PageFrameModeWritesFrameBmpAndIgnoresTheMouse)
{
    FrameTestDlg dlg([&](FrameTestDlg& d) {
        d.SetFrameFile(m_frame);
        d.UpdatePreview();
        const CRect placed = d.m_place.m_rectPlaced;
        // The same grab of the corner that resizes the rectangle in the ordinary mode.
        Mouse(d, WM_LBUTTONDOWN, placed.BottomRight());
        Mouse(d, WM_MOUSEMOVE, placed.CenterPoint());
        Mouse(d, WM_LBUTTONUP, placed.CenterPoint());
        EXPECT_EQ(d.m_place.m_rectPlaced, placed);
        Canvas canvas(900, 600);
        d.DrawPreview(canvas.DC());
        // In the ordinary mode this spot just outside the corner is red.
        EXPECT_NE(canvas.Pixel(placed.right + 1, placed.bottom + 1), RGB(255, 0, 0)); // no handles
        EXPECT_TRUE((d.GetDlgItem(CFrameDlg::IDC_NO_FRAME)->GetStyle() & WS_VISIBLE) != 0);
    });
    dlg.m_bPageFrame = TRUE;
    dlg.m_strTitle = "Page frame";
    Prepare(dlg);
    dlg.DoModal();
    const CString path = dlg.GetFrameFile();
    EXPECT_EQ(std::filesystem::path(path.GetString()).filename(), "frame.bmp");
}

TEST_F(FrameDialog, ASaveCutShortGivesNoPath)
{
    // The run only leaves the frame's path in the dialog; the calls to GetFrameFile below do the
    // saving.
    FrameTestDlg dlg([&](FrameTestDlg& d) { d.SetFrameFile(m_frame); });
    Prepare(dlg);
    dlg.DoModal();
    // A file-size limit far below the frame's size: the save fails, no path comes back and no
    // partial frame is left.
    const int status = mvtest::RunInChild([&] {
        // 65,536 bytes, while 800 x 600 pixels need 480,000 even at one byte each. The limit is
        // set in the child, so the other tests can still write their files.
        rlimit lim{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &lim);
        // By default this signal ends the process. Ignored, it lets the write return an error,
        // which is the path under test.
        signal(SIGXFSZ, SIG_IGN);
        const CString path = dlg.GetFrameFile();
        char temp[MAX_PATH] = {};
        GetTempPath(MAX_PATH, temp);
        const bool leftover = std::filesystem::exists(std::string(temp) + "imgframe.bmp");
        return path.IsEmpty() && !leftover ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    // A frame that cannot be read gives no path either.
    dlg.m_strFrameFile = (m_install + "/bin/vantrel.dll").c_str();
    // GetFrameFile reads m_strFrameFile anew on each call, so changing the field is enough without
    // running the dialog again.
    EXPECT_TRUE(dlg.GetFrameFile().IsEmpty());
}

} // namespace

namespace {

// Uses the general Rotate as the reference for QuarterTurn. The 7 x 4 size shows whether width and
// height are swapped, and its 7-byte and 21-byte rows need padding to a multiple of four, so row
// addressing is tested too.
TEST(QuarterTurn, MatchesTheGeneralTurnPixelForPixel)
{
    for (const int bits : {8, 24, 32}) {
        // -1 should match a turn by 3, and 4 should bring the picture back to its start.
        for (const int quarters : {1, 2, 3, -1, 4}) {
            CDib pic;
            ASSERT_TRUE(pic.InitDibData(bits, 7, 4, 0));
            // Fills bytes, not pixels. The largest value, 3 * 40 + 27 * 3 + 1 = 202, fits a byte,
            // and no two bytes of a picture are equal, so a misplaced one differs from what
            // belongs there.
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 7 * bits / 8; ++x)
                    pic.RowBits(y)[x] = static_cast<BYTE>(y * 40 + x * 3 + 1);
            // Copied before the turn, because QuarterTurn changes the picture it is given.
            CDib expected;
            ASSERT_TRUE(expected.CopyDib(&pic));
            ASSERT_TRUE(expected.Rotate(quarters * 90 * 3.1415927 / 180, 0));
            ASSERT_TRUE(CPicturePlacement::QuarterTurn(pic, quarters));
            // A size mismatch stops the test here, before the loops read expected with the bounds
            // of pic.
            ASSERT_EQ(pic.GetImgWidth(), expected.GetImgWidth()) << bits << " " << quarters;
            ASSERT_EQ(pic.GetImgHeight(), expected.GetImgHeight());
            for (int y = 0; y < pic.GetImgHeight(); ++y)
                for (int x = 0; x < pic.GetImgWidth(); ++x)
                    EXPECT_EQ(pic.GetPointColor(x, y), expected.GetPointColor(x, y))
                        << bits << " bits, " << quarters << " quarters at " << x << "," << y;
        }
    }
}

} // namespace
