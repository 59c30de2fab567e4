// The free-angle button of the frame and blend dialogs: the shared rotation dialog opened from the
// editor's own resource library, its preview and starting angle, and what OK and Cancel leave.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "dialogs/BlendDlg.h"
#include "dialogs/FrameDlg.h"
#include "dibcore/DibFile.h"
#include "imagectl/RotateAngleDlg.h"
#include "tests/picdialogs/PicDialogFixture.h"

namespace {

using namespace picdlgtest;

// Answers the rotation dialog once its modal loop runs: notes what it showed, types the angle and
// presses OK or Cancel.
struct RotateAnswer {
    // Runs as a timer callback without a window, so the message loop of whichever dialog is modal
    // delivers it. Until the active window is a rotation dialog that already has its edit box, a
    // tick returns and leaves the timer running; the first tick that finds one kills the timer, so
    // one arming answers one dialog.
    static void Answer(HWND, UINT, UINT_PTR id, DWORD)
    {
        auto* dlg = dynamic_cast<CRotateAngleDlg*>(CWnd::GetActiveWindow());
        if (!dlg || !dlg->GetDlgItem(CRotateAngleDlg::kAngleEdit))
            return;
        ::KillTimer(nullptr, id);
        ++s_opened;
        // Read before the typed text goes in below, so this holds the starting angle the dialog
        // chose itself.
        dlg->GetDlgItemText(CRotateAngleDlg::kAngleEdit, s_shown);
        // What the dialog drew: its knob at the starting angle and the dial from the library.
        dlg->Invalidate();
        // Paints at once instead of waiting for the loop, because the pixels are read back right
        // after.
        dlg->UpdateWindow();
        {
            CClientDC dc(dlg);
            // Zero degrees points up and angles grow clockwise round the centre 130.5 at radius
            // 94. For "-90" the sine is -1 and the cosine about 0, which gives the pixel (36, 130)
            // at the left.
            const double rad = std::atoi(s_shown.GetString()) * 3.14159265 / 180;
            s_knob = dc.GetPixel(static_cast<int>(94 * std::sin(rad) + 130.5),
                                 static_cast<int>(130.5 - 94 * std::cos(rad)));
            // Lies 30 pixels right of and below the bitmap's own pixel (100, 3), which is the one
            // the frame test compares it with.
            s_dialTop = dc.GetPixel(130, 33);
        }
        // Cleared first, so a dialog without a preview reports 0 x 0 and not the size left by an
        // earlier one.
        s_preview = CSize(0, 0);
        s_previewDib.Free();
        if (dlg->m_pPreview) {
            s_preview = CSize(dlg->m_pPreview->GetImgWidth(), dlg->m_pPreview->GetImgHeight());
            // A copy, because the tests look at the pixels after the dialog has closed.
            s_previewDib.CopyDib(dlg->m_pPreview);
        }
        dlg->GetDlgItem(CRotateAngleDlg::kAngleEdit)->SetWindowText(s_typed);
        // Posted and not sent, so this callback returns before the dialog handles the button, by
        // which time the edit box holds the typed angle.
        dlg->PostMessage(WM_COMMAND, s_button, 0);
    }
    // Arms the answer for the next rotation dialog.
    static void Arm(const char* typed, int button)
    {
        // Keeps the pointer alone, so the text must outlive the timer; the tests pass string
        // literals.
        s_typed = typed;
        s_button = button;
        // Counts per arming. The other recorded values stay from the last answered dialog, so a
        // test checks this count before it relies on them.
        s_opened = 0;
        // With no window the system picks the timer's number itself, and Disarm needs that number
        // to stop it.
        s_timer = ::SetTimer(nullptr, 0, 10, &RotateAnswer::Answer);
    }
    static void Disarm() { ::KillTimer(nullptr, s_timer); }
    static const char* s_typed;
    static int s_button;
    static int s_opened;
    static UINT_PTR s_timer;
    static CString s_shown;
    static CSize s_preview;
    static CDib s_previewDib;
    static COLORREF s_knob;
    static COLORREF s_dialTop;
};
const char* RotateAnswer::s_typed = "";
int RotateAnswer::s_button = IDOK;
int RotateAnswer::s_opened = 0;
UINT_PTR RotateAnswer::s_timer = 0;
CString RotateAnswer::s_shown;
CSize RotateAnswer::s_preview;
CDib RotateAnswer::s_previewDib;
COLORREF RotateAnswer::s_knob = 0;
COLORREF RotateAnswer::s_dialTop = 0;

// Sent, so it returns after the handler has finished, including a modal loop the handler runs; the
// checks that follow can read the outcome straight away.
void Command(CWnd& w, UINT id)
{
    w.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// The frame's top-left ornament, seen in a 100 x 75 thumbnail.
const CPoint kOrnament(8, 8);
// The picture as a 100 x 100 thumbnail after the flips, as the dial should show it.
COLORREF ExpectedThumbnailPixel(const CString& file, bool flipH, CPoint p)
{
    CDib thumb;
    // The order matters: load, mirror if asked, then shrink. The first step that fails ends the
    // chain and yields CLR_INVALID.
    if (thumb.InitDibData(file) != 1 || (flipH && !thumb.Mirror(0)) || !thumb.CreateThumbail(SIZE{100, 100}))
        return CLR_INVALID;
    return thumb.GetPointColor(p.x, p.y);
}

// A pixel of the dial bitmap in the editor's resource library.
COLORREF DialPixel(int x, int y)
{
    CBitmap dial;
    if (!dial.LoadBitmap(CRotateAngleDlg::kDialBitmap))
        return CLR_INVALID;
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap* old = mem.SelectObject(&dial);
    const COLORREF c = mem.GetPixel(x, y);
    // Puts the former bitmap back, so the dial is no longer selected into the context when both
    // objects are destroyed.
    mem.SelectObject(old);
    return c;
}

// Gives the tests a plain 400 x 300 picture and the paths of one frame and one blend mask under
// the install folder, where the two libraries are linked first.
class RotateAngleCommand : public PicDialogFixture {
protected:
    void SetUp() override
    {
        PicDialogFixture::SetUp();
        LinkStagedLibrary("frames");
        LinkStagedLibrary("blend");
        m_picture.InitDibData(24, 400, 300, 90);
        m_frame = (m_install + "/frames/Classic/Classic-wide.png").c_str();
        m_mask = (m_install + "/blend/Soft/vignette.bmp").c_str();
    }
    void TearDown() override
    {
        // A failed assertion can leave a test with the timer still running; stopping it here keeps
        // it from answering a dialog of the next test.
        RotateAnswer::Disarm();
        PicDialogFixture::TearDown();
    }
    CDib m_picture;
    CString m_frame;
    CString m_mask;
};

TEST_F(RotateAngleCommand, TheEditorsLibraryCarriesTheDialAndItsCursor)
{
    CBitmap dial;
    ASSERT_TRUE(dial.LoadBitmap(CRotateAngleDlg::kDialBitmap));
    BITMAP info{};
    ASSERT_NE(dial.GetObject(sizeof(info), &info), 0);
    // The odd side gives the dial a middle pixel, number 100. Placed 30 pixels into the dialog,
    // its middle is 30 + 100.5 = 130.5, the centre used in Answer.
    EXPECT_EQ(info.bmWidth, 201);
    EXPECT_EQ(info.bmHeight, 201);
    EXPECT_NE(LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(CRotateAngleDlg::kDialCursor)), nullptr);
}

TEST_F(RotateAngleCommand, ATypedAngleTurnsTheFrameFromTheMirroredPreview)
{
    using FrameTestDlg = Scripted<CFrameDlg>;
    CString merged90Pixels;
    FrameTestDlg dlg([&](FrameTestDlg& d) {
        // Without a frame the button does nothing.
        RotateAnswer::Arm("30", IDOK);
        // The answer is armed although no dialog is expected: if one did open, it would be counted
        // and closed instead of holding up the test.
        Command(d, CPicturePlacement::ID_ROTATE_ANGLE);
        EXPECT_EQ(RotateAnswer::s_opened, 0);
        EXPECT_EQ(d.m_nAngle, 0);
        // No dialog used up this timer, so it has to be stopped before the next arming overwrites
        // its number.
        RotateAnswer::Disarm();

        d.SetFrameFile(m_frame);
        Command(d, CPicturePlacement::ID_FLIP_H);
        for (int i = 0; i < 3; ++i)
            Command(d, CPicturePlacement::ID_ROTATE_RIGHT);
        ASSERT_EQ(d.m_nAngle, 270);
        RotateAnswer::Arm("30", IDOK);
        Command(d, CPicturePlacement::ID_ROTATE_ANGLE);
        EXPECT_EQ(RotateAnswer::s_opened, 1);
        EXPECT_EQ(RotateAnswer::s_shown, "-90");            // 270 brought into -179..180
        // Wide although the frame stands at 270 degrees, so the preview shows the frame flipped
        // but not turned; a turned one would be 75 x 100.
        EXPECT_EQ(RotateAnswer::s_preview, CSize(100, 75)); // 800 x 600 fitted into 100 x 100
        EXPECT_EQ(RotateAnswer::s_knob, RGB(255, 255, 0));  // the knob's centre, at the left
        EXPECT_EQ(RotateAnswer::s_dialTop, DialPixel(100, 3));
        // Mirrored: the ornament shows at the top right.
        const CPoint mirrored(99 - kOrnament.x, kOrnament.y);
        // The two corners must differ clearly first, or the mirrored comparisons below would pass
        // on an unmirrored preview too.
        ASSERT_FALSE(Near(ExpectedThumbnailPixel(m_frame, false, kOrnament),
                          ExpectedThumbnailPixel(m_frame, true, kOrnament), 30));
        EXPECT_TRUE(Near(RotateAnswer::s_previewDib.GetPointColor(kOrnament.x, kOrnament.y),
                         ExpectedThumbnailPixel(m_frame, true, kOrnament), 2));
        EXPECT_TRUE(Near(RotateAnswer::s_previewDib.GetPointColor(mirrored.x, mirrored.y),
                         ExpectedThumbnailPixel(m_frame, false, kOrnament), 12));
        // The typed angle replaces the 270 degrees and is not added to them, which would have
        // given 300.
        EXPECT_EQ(d.m_nAngle, 30);
        EXPECT_TRUE(d.m_bFlipH); // the flips stay
        d.Press(IDOK);
    });
    dlg.m_pPicture = &m_picture;
    dlg.m_rectPictureRect = CRect(0, 0, 400, 300);
    ASSERT_EQ(dlg.DoModal(), IDOK);

    const CString written = dlg.GetFrameFile();
    ASSERT_FALSE(written.IsEmpty());
    CDib expected;
    CDib* expectedAlpha = nullptr;
    ASSERT_NE(expected.InitFrameDib(expectedAlpha, m_frame), 0);
    std::unique_ptr<CDib> ea(expectedAlpha);
    // Taken before the mirroring, which would move column 400 of 800 to column 399.
    const COLORREF centre = expected.GetPointColor(400, 300);
    // The weights add up to 100, so the result stays within a byte: a centre of RGB(100, 100, 100)
    // gives 100. It fills the colour area the turn uncovers, while the alpha is filled with 0.
    const BYTE grey =
        static_cast<BYTE>((GetRValue(centre) * 30 + GetGValue(centre) * 59 + GetBValue(centre) * 11) / 100);
    // Mirrors first and turns second. The other order would amount to a turn of -30 degrees after
    // the mirroring.
    ASSERT_TRUE(expected.Mirror(0) && expectedAlpha->Mirror(0));
    ASSERT_TRUE(expected.Rotate(30 * 3.1415927 / 180, grey) &&
                expectedAlpha->Rotate(30 * 3.1415927 / 180, 0));
    CDib got, gotAlpha;
    ASSERT_EQ(got.InitDibData(written), 1);
    ASSERT_NE(gotAlpha.InitRgnDib(ConAphpaFileName(written)), 0);
    // 800 x 600 turned by 30 degrees needs about 993 x 920.
    ASSERT_EQ(got.GetImgWidth(), expected.GetImgWidth());
    ASSERT_EQ(got.GetImgHeight(), expected.GetImgHeight());
    // Width 800 * cos 30 + 600 * sin 30 = 692.8 + 300, height 800 * sin 30 + 600 * cos 30 = 400 +
    // 519.6.
    EXPECT_NEAR(got.GetImgWidth(), 993, 2);
    EXPECT_NEAR(got.GetImgHeight(), 920, 2);
    const int w = got.GetImgWidth(), h = got.GetImgHeight();
    for (const CPoint p : {CPoint(w / 2, h / 2), CPoint(w / 2, 40), CPoint(3, 3), CPoint(w - 60, h / 2)}) {
        EXPECT_TRUE(Near(got.GetPointColor(p.x, p.y), expected.GetPointColor(p.x, p.y), 2))
            << p.x << "," << p.y;
        EXPECT_TRUE(Near(gotAlpha.GetPointColor(p.x, p.y), expectedAlpha->GetPointColor(p.x, p.y), 2))
            << p.x << "," << p.y;
    }
    // The corner the turn uncovers is transparent, the middle (the window) too, the border opaque.
    EXPECT_EQ(GetRValue(gotAlpha.GetPointColor(3, 3)), 0);
    EXPECT_EQ(GetRValue(gotAlpha.GetPointColor(w / 2, h / 2)), 0);
}

TEST_F(RotateAngleCommand, CancelLeavesTheFrameAndItsPreviewAsTheyWere)
{
    using FrameTestDlg = Scripted<CFrameDlg>;
    FrameTestDlg dlg([&](FrameTestDlg& d) {
        d.SetFrameFile(m_frame);
        Command(d, CPicturePlacement::ID_ROTATE_RIGHT);
        Command(d, CPicturePlacement::ID_FLIP_V);
        d.UpdatePreview();
        ASSERT_NE(d.GetMergedPreview(), nullptr);
        CDib before;
        // A copy of the pixels, since the preview is updated again after the cancelled dialog and
        // the two states are compared.
        ASSERT_TRUE(before.CopyDib(d.GetMergedPreview()));
        RotateAnswer::Arm("45", IDCANCEL);
        Command(d, CPicturePlacement::ID_ROTATE_ANGLE);
        EXPECT_EQ(RotateAnswer::s_opened, 1);
        EXPECT_EQ(RotateAnswer::s_shown, "90");
        EXPECT_EQ(d.m_nAngle, 90);
        EXPECT_FALSE(d.m_bFlipV); // flip vertical after a quarter turn mirrors the frame's width
        EXPECT_TRUE(d.m_bFlipH);
        // Builds the preview anew from the dialog's present state, so an angle or flip changed by
        // the cancelled dialog would show up here.
        d.UpdatePreview();
        const CDib* after = d.GetMergedPreview();
        ASSERT_NE(after, nullptr);
        ASSERT_EQ(after->GetImgWidth(), before.GetImgWidth());
        ASSERT_EQ(after->GetImgHeight(), before.GetImgHeight());
        // Samples every seventh pixel in both directions, which covers the whole preview at about
        // a 49th of the comparisons.
        for (int y = 0; y < before.GetImgHeight(); y += 7)
            for (int x = 0; x < before.GetImgWidth(); x += 7)
                ASSERT_EQ(after->GetPointColor(x, y), before.GetPointColor(x, y)) << x << "," << y;
    });
    dlg.m_pPicture = &m_picture;
    dlg.m_rectPictureRect = CRect(0, 0, 400, 300);
    dlg.DoModal();
}

TEST_F(RotateAngleCommand, TheBlendMaskTurnsByTheConfirmedAngleOnly)
{
    using BlendTestDlg = Scripted<CBlendDlg>;
    BlendTestDlg dlg([&](BlendTestDlg& d) {
        d.SetMaskFile(m_mask);
        RotateAnswer::Arm("-45", IDCANCEL);
        Command(d, CPicturePlacement::ID_ROTATE_ANGLE);
        EXPECT_EQ(RotateAnswer::s_opened, 1);
        EXPECT_EQ(RotateAnswer::s_shown, "0");
        EXPECT_EQ(RotateAnswer::s_preview, CSize(100, 75)); // 640 x 480
        EXPECT_EQ(d.m_nAngle, 0);

        RotateAnswer::Arm("-45", IDOK);
        // The same typed angle as before, now confirmed, so the button is all that differs between
        // the two runs.
        Command(d, CPicturePlacement::ID_ROTATE_ANGLE);
        EXPECT_EQ(RotateAnswer::s_opened, 1);
        EXPECT_EQ(d.m_nAngle, -45);
        // The pointer owns the mask that LoadMask returns, which is expected to be turned by the
        // confirmed angle already.
        std::unique_ptr<CDib> mask(d.LoadMask());
        ASSERT_NE(mask, nullptr);
        CDib expected;
        ASSERT_EQ(expected.InitDibData(m_mask), 1);
        ASSERT_TRUE(expected.Rotate(-45 * 3.1415927 / 180, 0));
        ASSERT_EQ(mask->GetImgWidth(), expected.GetImgWidth());
        ASSERT_EQ(mask->GetImgHeight(), expected.GetImgHeight());
        EXPECT_NEAR(mask->GetImgWidth(), 792, 2); // (640 + 480) / sqrt(2)
        const int w = mask->GetImgWidth(), h = mask->GetImgHeight();
        for (const CPoint p : {CPoint(w / 2, h / 2), CPoint(2, 2), CPoint(w / 2, h / 4)})
            EXPECT_TRUE(Near(mask->GetPointColor(p.x, p.y), expected.GetPointColor(p.x, p.y), 2))
                << p.x << "," << p.y;
        EXPECT_GT(GetRValue(mask->GetPointColor(w / 2, h / 2)), 200); // the vignette's open middle
        EXPECT_EQ(GetRValue(mask->GetPointColor(2, 2)), 0);           // a corner the turn uncovered
    });
    dlg.m_pPicture = &m_picture;
    dlg.m_rectObject = CRect(100, 100, 500, 400);
    dlg.m_sizePicture = CSize(400, 300);
    dlg.m_background.InitDibData(24, 400, 300, 128);
    dlg.DoModal();
}

} // namespace
