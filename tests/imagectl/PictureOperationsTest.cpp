// The control's picture operations on a real photograph, with the control active in place in a
// container: what each does to the picture, its alpha and selection, the frame, and the undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/UndoRecord.h"
#include "platform/Afx.h"
#include "platform/window/Clipboard.h"
#include "tests/common/TestSupport.h"
#include "tests/imagectl/FrameSite.h"
#include "tests/imagectl/ImageTestSupport.h"

namespace imageops {

namespace ic = imagectl;
namespace fs = std::filesystem;

// The rectangles and pixel positions in the tests are worked out for 160 x 100 and mostly written
// as literals, so they have to change together with these two.
constexpr int kW = 160, kH = 100;

// The photograph at kW x kH, written once per test folder.
std::string Photo(const std::string& dir)
{
    CDib photo;
    const std::string path = dir + "/garden.bmp";
    // The steps run in order and stop at the first that fails. The empty path returned then makes
    // SetUp's assertion fail, so no test goes on without its picture.
    if (photo.InitDibData((std::string(MIROVEL_TEST_DATA) + "/Garden.jpg").c_str()) != 1 ||
        !photo.Scale(kW, kH, DIB_SCALE_SMOOTH) || !photo.ConvertTo24Bit() || !photo.SaveDibData(path.c_str()))
        return std::string();
    return path;
}

bool IsGrey(COLORREF c)
{
    return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
}

BYTE AlphaAt(const CDib* alpha, int x, int y)
{
    // Rows are stored bottom-up while y counts from the top: with a height of 100, y = 0 reads row
    // 99. The alpha holds one byte a pixel.
    return alpha->RowBits(alpha->GetImgHeight() - 1 - y)[x];
}

std::unique_ptr<CDibRegion> Shape(int w, int h, RECT r, int shape)
{
    auto region = std::make_unique<CDibRegion>();
    // The region must have the size of the picture it will select in; r is in picture pixels.
    region->InitRegion(w, h, 255);
    region->AddSelect(r, shape);
    return region;
}

// SetUp makes the photograph, the container and a control that is neither placed nor loaded. A
// test calls Place first, unless it wants a control without a frame, and then compares the picture
// with m_before.
class PictureOps : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = mvtest::MakeTempDir("ops");
        m_path = Photo(m_dir);
        ASSERT_FALSE(m_path.empty());
        ASSERT_TRUE(m_top.CreateEx(0, nullptr, "container", WS_OVERLAPPED, 0, 0, 600, 400, nullptr, nullptr));
        m_ctl = new CImageCtrl;
        m_events = imagetest::CountEvents(m_ctl);
        // s_freeSpace is static and so shared by every control. It is kept here and put back in
        // TearDown, or a test that reports a full disk would make later tests refuse their steps.
        m_free = CImageCtrl::s_freeSpace;
    }
    void TearDown() override
    {
        CImageCtrl::s_freeSpace = m_free;
        m_ctl->Close(OLECLOSE_NOSAVE);
        m_ctl->SetClientSite(nullptr);
        m_ctl->Release();
        m_top.DestroyWindow();
    }
    // Loads the photograph into a control placed at place in the container.
    void Place(CRect place, BOOL bFrame = FALSE)
    {
        m_site = std::make_unique<imagetest::FrameSite>(&m_top, place);
        ASSERT_EQ(S_OK, m_site->Activate(m_ctl, false));
        ASSERT_TRUE(m_ctl->InitImageOcx(m_path.c_str(), FALSE, bFrame));
        // The document is fetched after the load. Tests that call InitImageOcx again fetch it
        // again before they use m_doc.
        m_doc = m_ctl->m_pDoc;
        // The operations change the document's own picture, so the later pixel comparisons need a
        // separate copy.
        ASSERT_TRUE(m_before.CopyDib(m_doc->m_pImage));
    }
    CRect Screen(CRect rc)
    {
        // The site reports places in the container's client coordinates, but a frame undo record
        // holds screen coordinates. Expected values for the record go through this conversion.
        m_top.ClientToScreen(&rc);
        return rc;
    }
    void Select(RECT r, int shape = RGN_SHAPE_RECT)
    {
        // The size is read at each call, so the region also fits a picture whose size an operation
        // has changed.
        const CSize s = m_doc->GetImageSize();
        m_doc->SetSelection(Shape(s.cx, s.cy, r, shape).get());
    }
    int Operations() { return m_events->counts[ic::DISPID_Operation]; }

    CWnd m_top;
    CDib m_before; // the picture as placed
    CImageCtrl* m_ctl = nullptr;
    CImageDoc* m_doc = nullptr;
    std::unique_ptr<imagetest::FrameSite> m_site;
    imagetest::EventCounter* m_events = nullptr;
    std::string m_dir, m_path;
    imagetest::ShownMessages m_shown;
    // A reference into m_shown, which therefore has to be declared before it: members are
    // initialised in the order of their declaration.
    std::vector<std::string>& m_messages = m_shown.texts;
    std::function<ULONGLONG(const CString&)> m_free;
};

TEST_F(PictureOps, ARotationByZeroDoesNothingAndAQuarterTurnSwapsTheFrameAboutItsCentre)
{
    Place(CRect(100, 50, 260, 150));
    // A turn by zero must leave no trace: no undo step, no history entry and no event to the host.
    m_ctl->RotateImage(0.0);
    EXPECT_TRUE(m_ctl->m_undo.empty());
    EXPECT_TRUE(m_doc->m_history.empty());
    EXPECT_EQ(0, Operations());

    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_ROTATE_90, 0, 0, 0));
    ASSERT_EQ(CSize(kH, kW), m_doc->GetImageSize());
    EXPECT_EQ(nullptr, m_doc->GetAlpha()); // a right angle uncovers nothing
    // The frame turns about its centre (180, 100). The 160 x 100 frame becomes 100 x 160, which
    // reaches 50 to each side and 80 up and down: 130 to 230 and 20 to 180.
    EXPECT_EQ(CRect(130, 20, 230, 180), m_site->Place());
    ASSERT_EQ(1u, m_ctl->m_undo.size());
    UndoRecord* record = m_ctl->m_undo.back();
    ASSERT_EQ(IMGUNDO_FRAME_IMAGE, record->m_nKind);
    // The step holds the frame from before and after the turn beside the picture, so one undo
    // brings back both the place and the pixels.
    EXPECT_EQ(Screen(CRect(100, 50, 260, 150)), record->GetFrame()->before);
    EXPECT_EQ(Screen(CRect(130, 20, 230, 180)), record->GetFrame()->after);
    EXPECT_EQ(1, Operations());

    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    EXPECT_EQ(CRect(100, 50, 260, 150), m_site->Place());
    ASSERT_EQ(CSize(kW, kH), m_doc->GetImageSize());
    EXPECT_EQ(m_before.GetPointColor(3, 7), m_doc->m_pImage->GetPointColor(3, 7));
}

TEST_F(PictureOps, AHalfRadianTurnGrowsTheFrameToTheTurnedBoxAndMakesTheCornersTransparent)
{
    const CRect r(100, 50, 260, 150);
    Place(r);
    m_ctl->RotateImage(0.5);
    const double s = std::sin(0.5), c = std::cos(0.5);
    // FW and FH are the box round the turned frame, bw and bh the box round the turned picture.
    // With the frame at the picture's own size both come to 188 x 164 after truncation.
    const auto FW = static_cast<long long>(100 * s + 160 * c);
    const auto FH = static_cast<long long>(100 * c + 160 * s);
    const auto bw = static_cast<long long>(kW * c + kH * s);
    const auto bh = static_cast<long long>(kW * s + c * kH);
    const CSize now = m_doc->GetImageSize();
    // The new picture may be slightly larger than the truncated box, so the frame is derived from
    // the size it really has.
    EXPECT_GE(now.cx, bw);
    // The new frame keeps the scale at which the picture was shown. A picture of exactly 188 x 164
    // would give the same frame size, so the old frame grows by 14 on the left and right and by 32
    // at the top and bottom, about an unchanged centre.
    const long long NW = now.cx * FW / bw, NH = now.cy * FH / bh;
    CRect expected = r;
    expected.InflateRect(static_cast<int>((NW - 160) / 2), static_cast<int>((NH - 100) / 2));
    EXPECT_EQ(expected, m_site->Place());
    const CDib* alpha = m_doc->GetAlpha();
    ASSERT_NE(nullptr, alpha);
    ASSERT_EQ(now, CSize(alpha->GetImgWidth(), alpha->GetImgHeight()));
    // The corners of the new box lie outside the turned picture and must be transparent, while the
    // centre stays opaque.
    EXPECT_EQ(0, AlphaAt(alpha, 0, 0));
    EXPECT_EQ(0, AlphaAt(alpha, now.cx - 1, now.cy - 1));
    EXPECT_EQ(255, AlphaAt(alpha, now.cx / 2, now.cy / 2));
}

TEST_F(PictureOps, ACropKeepsTheRestsDisplayedSizeAndPlaceAndIsTransparentOutsideTheRegion)
{
    // Shown at twice its size.
    Place(CRect(100, 50, 420, 250));
    Select(RECT{40, 20, 120, 80}, RGN_SHAPE_ELLIPSE);
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_CROP, 0, 0, 0));
    ASSERT_EQ(CSize(80, 60), m_doc->GetImageSize());
    // At twice the size, picture pixel 40 lies 80 from the frame's left edge: 100 + 80 = 180, and
    // the top is 50 + 40 = 90. The 80 x 60 rest is shown as 160 x 120, so it stays where it was on
    // the screen.
    EXPECT_EQ(CRect(180, 90, 340, 210), m_site->Place());
    // The crop moves the origin to (40, 20), so (40, 30) in the result was (80, 50) before, the
    // centre of the ellipse.
    EXPECT_EQ(m_before.GetPointColor(80, 50), m_doc->m_pImage->GetPointColor(40, 30));
    const CDib* alpha = m_doc->GetAlpha();
    ASSERT_NE(nullptr, alpha);
    EXPECT_EQ(0, AlphaAt(alpha, 0, 0));
    EXPECT_EQ(255, AlphaAt(alpha, 40, 30));
    // Outside the ellipse the pixels are made white as well as transparent.
    EXPECT_EQ(RGB(255, 255, 255), m_doc->m_pImage->GetPointColor(0, 0));
    EXPECT_EQ(nullptr, m_doc->GetSelection());
    ASSERT_EQ(IMGUNDO_FRAME_IMAGE, m_ctl->m_undo.back()->m_nKind);
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    // One undo restores frame, picture size and selection together.
    EXPECT_EQ(CRect(100, 50, 420, 250), m_site->Place());
    EXPECT_EQ(CSize(kW, kH), m_doc->GetImageSize());
    ASSERT_NE(nullptr, m_doc->GetSelection());
}

TEST_F(PictureOps, GrayChangesOnlyTheSelectedPixels)
{
    Place(CRect(0, 0, 160, 100));
    Select(RECT{20, 10, 120, 90}, RGN_SHAPE_ELLIPSE);
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_GRAY, 0, 0, 0));
    const CDib* now = m_doc->m_pImage;
    int changedOutside = 0, colourInside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // The selection survives this command, so it can still tell the two groups of pixels
            // apart afterwards. The mismatches are counted, which gives one result for the whole
            // picture instead of a failure for each pixel.
            const bool inside = m_doc->IsPointInSelection(x, y) != FALSE;
            if (inside)
                colourInside += IsGrey(now->GetPointColor(x, y)) ? 0 : 1;
            else
                changedOutside += now->GetPointColor(x, y) != m_before.GetPointColor(x, y) ? 1 : 0;
        }
    EXPECT_EQ(0, colourInside);
    EXPECT_EQ(0, changedOutside);
    // Its bounding rectangle's corner lies outside the ellipse and keeps its colour.
    EXPECT_FALSE(IsGrey(now->GetPointColor(21, 11)));
    ASSERT_EQ(1u, m_ctl->m_undo.size());
    EXPECT_EQ(IMGUNDO_IMAGE, m_ctl->m_undo.back()->m_nKind);
    ASSERT_NE(nullptr, m_doc->GetSelection()); // the selection stays
}

TEST_F(PictureOps, MirrorTurnsPictureAlphaAndSelectionThenDropsTheSelectionWhichUndoBrings)
{
    Place(CRect(0, 0, 160, 100));
    const std::string withAlpha = m_dir + "/halves.bmp";
    ASSERT_TRUE(m_doc->m_pImage->SaveDibData(withAlpha.c_str()));
    // The alpha is loaded from a file named after the picture with ".rgn" added. It hides the ten
    // leftmost columns, which makes it lopsided, so that a mirrored alpha can be told from an
    // untouched one.
    ASSERT_TRUE(imagetest::WriteAlpha(withAlpha + ".rgn", kW, kH, [](int x, int) { return x < 10 ? 0 : 255; }));
    ASSERT_TRUE(m_ctl->InitImageOcx(withAlpha.c_str(), FALSE, FALSE));
    m_doc = m_ctl->m_pDoc;
    ASSERT_NE(nullptr, m_doc->GetAlpha());
    Select(RECT{0, 0, 30, 20});
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_MIRROR_H, 0, 0, 0));
    // Column x goes to kW - 1 - x, so 3 lands on 156. In the same way the hidden column 0 lands on
    // 159 and the opaque column 159 on 0.
    EXPECT_EQ(m_before.GetPointColor(3, 5), m_doc->m_pImage->GetPointColor(kW - 4, 5));
    EXPECT_EQ(0, AlphaAt(m_doc->GetAlpha(), kW - 1, 0));
    EXPECT_EQ(255, AlphaAt(m_doc->GetAlpha(), 0, 0));
    EXPECT_EQ(nullptr, m_doc->GetSelection());
    // The command also drops the selection, so the step has to hold the selection along with the
    // picture.
    ASSERT_EQ(IMGUNDO_SELECTION_IMAGE, m_ctl->m_undo.back()->m_nKind);
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    ASSERT_NE(nullptr, m_doc->GetSelection());
    EXPECT_EQ(CRect(0, 0, 30, 20), m_doc->GetSelection()->GetBouder(1));
    EXPECT_EQ(m_before.GetPointColor(3, 5), m_doc->m_pImage->GetPointColor(3, 5));
}

TEST_F(PictureOps, TransformsThatUncoverThePictureMakeItsAlphaOrUseTheFramesCentreGrey)
{
    Place(CRect(0, 0, 160, 100));
    ASSERT_EQ(nullptr, m_doc->GetAlpha());
    // Loaded with FALSE as its last argument, the picture gets an alpha that hides what the turn
    // uncovers. Loaded with TRUE further down, it gets no alpha, and the uncovered part is filled
    // with grey.
    m_ctl->ApplyRotate3D(60, 10, 0);
    ASSERT_NE(nullptr, m_doc->GetAlpha());
    const CSize s = m_doc->GetImageSize();
    int hidden = 0;
    for (int y = 0; y < s.cy; ++y)
        for (int x = 0; x < s.cx; ++x)
            hidden += AlphaAt(m_doc->GetAlpha(), x, y) == 0 ? 1 : 0;
    EXPECT_GT(hidden, 0);
    EXPECT_EQ(IMGUNDO_FRAME_IMAGE, m_ctl->m_undo.back()->m_nKind);

    ASSERT_TRUE(m_ctl->InitImageOcx(m_path.c_str(), FALSE, TRUE));
    m_doc = m_ctl->m_pDoc;
    // The grey is taken before the transform, which changes the picture it is computed from.
    const BYTE grey = CImageDoc::CentreGrey(*m_doc->m_pImage);
    m_ctl->ApplyRotate3D(60, 10, 0);
    EXPECT_EQ(nullptr, m_doc->GetAlpha());
    int greys = 0;
    const CSize f = m_doc->GetImageSize();
    // The top row is enough to find some of the fill.
    for (int x = 0; x < f.cx; ++x)
        greys += m_doc->m_pImage->GetPointColor(x, 0) == RGB(grey, grey, grey) ? 1 : 0;
    EXPECT_GT(greys, 0);
}

TEST_F(PictureOps, ClearMakesTheRegionWhiteAndTransparentAndDeselects)
{
    Place(CRect(0, 0, 160, 100));
    Select(RECT{10, 10, 50, 40});
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_CLEAR, 0, 0, 0));
    EXPECT_EQ(RGB(255, 255, 255), m_doc->m_pImage->GetPointColor(20, 20));
    // The picture had no alpha. Clearing makes one that is transparent in the region and opaque
    // elsewhere, as at (60, 20), beyond the region's right edge at 50.
    ASSERT_NE(nullptr, m_doc->GetAlpha());
    EXPECT_EQ(0, AlphaAt(m_doc->GetAlpha(), 20, 20));
    EXPECT_EQ(255, AlphaAt(m_doc->GetAlpha(), 60, 20));
    EXPECT_EQ(nullptr, m_doc->GetSelection());
    EXPECT_EQ(IMGUNDO_SELECTION_IMAGE, m_ctl->m_undo.back()->m_nKind);
}

TEST_F(PictureOps, CopyRecordsNothingRepaintsNothingAndPutsTheSelectedPartOnTheClipboard)
{
    Place(CRect(0, 0, 160, 100));
    Select(RECT{10, 10, 50, 40}, RGN_SHAPE_ELLIPSE);
    // A marker value that no paint would leave in place: if it is still there after the command,
    // the control was not repainted.
    m_ctl->m_rectLastOutlineClip = CRect(1, 2, 3, 4); // every repaint of the control clears it
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_COPY, 0, 0, 0));
    EXPECT_TRUE(m_ctl->m_undo.empty());
    EXPECT_TRUE(m_doc->m_history.empty());
    EXPECT_EQ(CRect(1, 2, 3, 4), m_ctl->m_rectLastOutlineClip);
    EXPECT_EQ(0, Operations());

    ASSERT_TRUE(::OpenClipboard(nullptr));
    // The handle stays the clipboard's property, so it is unlocked after use but not freed.
    HANDLE data = ::GetClipboardData(CF_DIB);
    ASSERT_NE(nullptr, data);
    const auto* info = static_cast<const BITMAPINFO*>(::GlobalLock(data));
    // In a packed DIB the pixels follow the header and the colour table, so both sizes are added
    // to find them.
    const BYTE* bits = reinterpret_cast<const BYTE*>(info) + info->bmiHeader.biSize +
                       sizeof(RGBQUAD) * ThCalDibColorCount(&info->bmiHeader);
    CDib copied;
    ASSERT_TRUE(copied.InitDibData(info, bits));
    ::GlobalUnlock(data);
    ::CloseClipboard();
    // The copy has the size of the selection's bounding rectangle, 50 - 10 by 40 - 10. Its pixel
    // (20, 15) is therefore (30, 25) of the picture, the centre of the ellipse.
    EXPECT_EQ(40, copied.GetImgWidth());
    EXPECT_EQ(30, copied.GetImgHeight());
    EXPECT_EQ(RGB(255, 255, 255), copied.GetPointColor(0, 0)); // outside the ellipse
    EXPECT_EQ(m_before.GetPointColor(30, 25), copied.GetPointColor(20, 15));
}

TEST_F(PictureOps, AnUnreadableNewPictureShowsItsMessageAndChangesNothing)
{
    Place(CRect(0, 0, 160, 100));
    const std::string broken = m_dir + "/broken.bmp";
    ASSERT_TRUE(mvtest::WriteFile(broken, "BM this is no picture"));
    // Counted after the broken file is written, so an equal count later shows that the refused
    // picture left no file of its own in the folder.
    const auto files = std::distance(fs::directory_iterator(m_dir), fs::directory_iterator());
    m_ctl->ChangeImage(broken.c_str());
    ASSERT_EQ(1u, m_messages.size());
    EXPECT_EQ("This is an invalid format file, fail to open it.\n\n" + broken +
                  " is a damaged BMP picture.",
              m_messages[0]);
    EXPECT_TRUE(m_doc->m_history.empty());
    EXPECT_TRUE(m_ctl->m_undo.empty());
    EXPECT_EQ(files, std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
    EXPECT_EQ(CSize(kW, kH), m_doc->GetImageSize());

    // A readable one of another size keeps the frame's scale.
    const std::string small = m_dir + "/small.bmp";
    ASSERT_TRUE(imagetest::WriteSolid(small, 80, 100, RGB(1, 2, 3)));
    m_ctl->ChangeImage(small.c_str());
    EXPECT_EQ(CSize(80, 100), m_doc->GetImageSize());
    // The frame showed the old picture one to one, so the 80 x 100 picture gets an 80 x 100 frame
    // about the old centre (80, 50).
    EXPECT_EQ(CRect(40, 0, 120, 100), m_site->Place());
}

TEST_F(PictureOps, NoRoomForTheStepRefusesEveryOperationWithItsMessage)
{
    Place(CRect(0, 0, 160, 100));
    // Zero bytes free for whatever path is asked about, so room for an undo step is never found.
    CImageCtrl::s_freeSpace = [](const CString&) { return ULONGLONG(0); };
    Select(RECT{10, 10, 50, 40});
    for (LONG code : {ic::CMD_GRAY, ic::CMD_MIRROR_V, ic::CMD_ROTATE_180, ic::CMD_CROP, ic::CMD_CLEAR})
        m_ctl->CallMenuCom(code, 0, 0, 0);
    // One message for each of the five commands. The checks that follow show that the refusal
    // comes before anything is changed.
    EXPECT_EQ(5u, m_messages.size());
    EXPECT_TRUE(m_ctl->m_undo.empty());
    EXPECT_TRUE(m_doc->m_history.empty());
    EXPECT_EQ(CSize(kW, kH), m_doc->GetImageSize());
    EXPECT_EQ(CRect(0, 0, 160, 100), m_site->Place());
}

TEST_F(PictureOps, AControlWithoutAFrameTurnsItsPictureAsAPlainStep)
{
    // Never placed: there is no container rectangle to keep in proportion.
    ASSERT_TRUE(m_ctl->InitImageOcx(m_path.c_str(), FALSE, FALSE));
    m_doc = m_ctl->m_pDoc;
    m_ctl->RotateImage(0.5);
    ASSERT_EQ(1u, m_ctl->m_undo.size());
    // Without a frame to restore, the step holds the picture alone, unlike the frame-and-picture
    // step of a placed control.
    EXPECT_EQ(IMGUNDO_IMAGE, m_ctl->m_undo.back()->m_nKind);
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    EXPECT_EQ(CSize(kW, kH), m_doc->GetImageSize());
}

TEST_F(PictureOps, AContainerThatRefusesTheNewFrameGetsAPictureStepOnly)
{
    Place(CRect(0, 0, 160, 100));
    m_site->refuse = true;
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_ROTATE_270, 0, 0, 0));
    ASSERT_EQ(1u, m_site->asked.size());
    // The control asks once for the turned frame, 100 x 160 about (80, 50), which reaches above
    // the container's top edge. After the refusal the turn is recorded without a frame, as undo
    // would have no frame change to take back.
    EXPECT_EQ(CRect(30, -30, 130, 130), m_site->asked[0]);
    EXPECT_EQ(IMGUNDO_IMAGE, m_ctl->m_undo.back()->m_nKind);
}

TEST_F(PictureOps, RegionCommandsInMarkerModeRecordOnTheMarkerListAndRunTheCutout)
{
    Place(CRect(0, 0, 160, 100));
    // The cut-out is prepared before the markers are set. The foreground is a square in the
    // middle, the background a strip along the left edge, and there is no selection yet, so one
    // that appears later comes from the cut-out.
    ASSERT_TRUE(m_doc->PrepareCutout());
    m_doc->SetForegroundMarker(Shape(kW, kH, RECT{70, 40, 90, 60}, RGN_SHAPE_RECT).get());
    m_doc->SetBackgroundMarker(Shape(kW, kH, RECT{0, 0, 10, 100}, RGN_SHAPE_RECT).get());
    ASSERT_EQ(nullptr, m_doc->GetSelection());
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_EDIT_FOREGROUND, 0, 0, 0));
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_REGION_GROW, 0, 0, 0));
    EXPECT_TRUE(m_ctl->m_undo.empty());
    ASSERT_EQ(1u, m_ctl->m_markerUndo.size());
    UndoRecord* record = m_ctl->m_markerUndo.back();
    EXPECT_EQ(IMGUNDO_FG_MARKER, record->m_nKind);
    EXPECT_EQ(CRect(70, 40, 90, 60), record->GetRegions()->GetBefore()->GetBouder(1));
    // Growing moves each side out by one pixel: 70, 40, 90, 60 becomes 69, 39, 91, 61. The step
    // goes on the marker list, and neither the main list nor the host sees it.
    EXPECT_EQ(CRect(69, 39, 91, 61), record->GetRegions()->GetAfter()->GetBouder(1));
    EXPECT_EQ(0, Operations());
    EXPECT_NE(nullptr, m_doc->GetSelection()); // the cut-out ran

    // In selection mode the step is the main list's and the host hears of it.
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_EDIT_SELECTION, 0, 0, 0));
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_SELECT_ALL, 0, 0, 0));
    ASSERT_EQ(1u, m_ctl->m_undo.size());
    EXPECT_EQ(IMGUNDO_SELECTION, m_ctl->m_undo.back()->m_nKind);
    EXPECT_EQ(CRect(0, 0, kW, kH), m_doc->GetSelection()->GetBouder(1));
    // This is the first event of the test, as the marker step sent none.
    EXPECT_EQ(1, Operations());
}

TEST_F(PictureOps, APreviewFitsTheBoxInTheControlsProportion)
{
    Place(CRect(0, 0, 160, 100));
    CDib preview;
    CSize box(100, 100);
    ASSERT_TRUE(m_ctl->MakePreviewDib(&preview, &box, TRUE));
    // The box is passed in as a limit and comes back as the size used. The control's 160 x 100
    // fitted into 100 x 100 takes the full width, and the height is 100 * 100 / 160 = 62.5, cut to
    // 62.
    EXPECT_EQ(CSize(100, 62), box);
    EXPECT_EQ(100, preview.GetImgWidth());
    EXPECT_EQ(62, preview.GetImgHeight());
    EXPECT_EQ(24, preview.GetBitCount());
}

} // namespace imageops
