// Blend records from the host, and what the control draws: nothing without a picture, the
// picture through its painter, and the moving selection border in a window.
#include <gtest/gtest.h>

#include "dibcore/Blend.h"
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/Afx.h"
#include "tests/common/TestSupport.h"
#include "tests/imagectl/ImageTestSupport.h"

namespace imageblend {

namespace ic = imagectl;

// Hands blend records and masks to an image control as pointers cast to integers, reads back the
// record the control holds, and checks painted pixels in a window. The control starts without a
// document; Load gives it a solid picture, and the tests then reach into the document that
// results. A modal hook answers IDOK to message boxes and stores their text, so a refusal can be
// counted and no test waits for a user. The drawing fixture adds a window, because the border
// painter ignores contexts that belong to none.
class ImageBlend : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = mvtest::MakeTempDir("blend");
        m_ctl = new CImageCtrl;
        MvSetModalHook([this](MvModalQuestion& q) {
            m_messages.push_back(q.text.GetString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The hook's lambda captures this fixture, so it has to go before the fixture does.
        MvSetModalHook(nullptr);
        m_ctl->Release();
    }
    // A failed assertion in here returns from Load alone; the calling test carries on.
    void Load(int w = 40, int h = 30, COLORREF c = RGB(0, 150, 0))
    {
        const std::string pic = m_dir + "/p.bmp";
        ASSERT_TRUE(imagetest::WriteSolid(pic, w, h, c));
        ASSERT_TRUE(m_ctl->InitImageOcx(pic.c_str(), FALSE, FALSE));
    }
    CImageCtrl* m_ctl = nullptr;
    std::string m_dir;
    std::vector<std::string> m_messages;
};

TEST_F(ImageBlend, TheControlKeepsItsOwnGreyCopyOfTheMaskAndTheRecordsFields)
{
    m_ctl->SetBlendFile(0, 0); // no document: nothing happens
    EXPECT_EQ(0, m_ctl->GetBlend());
    Load();
    CDib mask;
    ASSERT_TRUE(mask.InitDibData(24, 30, 20, 200));
    CBlend given;
    given.m_nMode = 3;
    given.m_rect = CRect(2, 3, 22, 13);
    given.m_nWidth = 40;
    given.m_nHeight = 30;
    given.m_nAlpha = 128;
    // Both flags are cleared after loading, so finding them set further down can be put down to
    // SetBlendFile.
    m_ctl->m_pDoc->m_bRenderDirty = FALSE;
    m_ctl->SetModifiedFlag(FALSE);
    m_ctl->SetBlendFile(reinterpret_cast<LONG_PTR>(&mask), reinterpret_cast<LONG_PTR>(&given));
    auto* held = reinterpret_cast<CBlend*>(m_ctl->GetBlend());
    ASSERT_NE(nullptr, held);
    // The control must hold copies: the record and the mask passed in are locals of this test and
    // die with it.
    EXPECT_NE(&given, held);
    EXPECT_TRUE(m_ctl->HasOutLine());
    ASSERT_NE(nullptr, held->m_pMask);
    EXPECT_NE(&mask, held->m_pMask);
    EXPECT_EQ(8, held->m_pMask->GetBitCount());
    EXPECT_EQ(24, mask.GetBitCount()); // the caller's mask is left alone
    EXPECT_EQ(3, held->m_nMode);
    EXPECT_EQ(CRect(2, 3, 22, 13), held->m_rect);
    EXPECT_EQ(128, held->m_nAlpha);
    EXPECT_TRUE(m_ctl->m_pDoc->m_bRenderDirty);
    EXPECT_TRUE(m_ctl->IsModified());

    // Without a mask: a 200 x 200 opaque one.
    m_ctl->SetBlendFile(0, reinterpret_cast<LONG_PTR>(&given));
    // Fetched again because an accepted call may put another record in place; just the refused
    // call below is shown to leave the same pointer.
    held = reinterpret_cast<CBlend*>(m_ctl->GetBlend());
    ASSERT_NE(nullptr, held->m_pMask);
    EXPECT_EQ(200, held->m_pMask->GetImgWidth());
    EXPECT_EQ(RGB(255, 255, 255), held->m_pMask->GetPointColor(100, 100));

    // A mask that cannot be copied is reported and the blend in place stays.
    CDib empty;
    // A CDib without data cannot be converted, so the call must fail before the current blend is
    // given up.
    m_ctl->SetBlendFile(reinterpret_cast<LONG_PTR>(&empty), reinterpret_cast<LONG_PTR>(&given));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(held), m_ctl->GetBlend());
    ASSERT_EQ(1u, m_messages.size());
    EXPECT_EQ("This is an invalid format file, fail to open it.", m_messages[0]);
}

TEST_F(ImageBlend, TheRecordAndMaskTheControlGaveOutCanBeHandedBack)
{
    Load();
    CBlend given;
    given.m_nMode = 2;
    given.m_rect = CRect(1, 2, 11, 12);
    given.m_nAlpha = 77;
    m_ctl->SetBlendFile(0, reinterpret_cast<LONG_PTR>(&given));
    auto* held = reinterpret_cast<CBlend*>(m_ctl->GetBlend());
    ASSERT_NE(nullptr, held);
    // Both arguments point into the blend that this call replaces. SetBlendFile therefore has to
    // finish copying before it drops the old record, or it would read freed memory.
    m_ctl->SetBlendFile(reinterpret_cast<LONG_PTR>(held->m_pMask), reinterpret_cast<LONG_PTR>(held));
    auto* again = reinterpret_cast<CBlend*>(m_ctl->GetBlend());
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(2, again->m_nMode);
    EXPECT_EQ(CRect(1, 2, 11, 12), again->m_rect);
    EXPECT_EQ(77, again->m_nAlpha);
    ASSERT_NE(nullptr, again->m_pMask);
    // The 200-pixel width is that of the mask the control made for itself in the first call, so it
    // survived the round trip.
    EXPECT_EQ(200, again->m_pMask->GetImgWidth());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ImageBlend, ATurnedRenderScalesTheBlendEvenWithoutAReferenceSize)
{
    Load(60, 40);
    CBlend given; // no reference size, as a host may send
    given.m_rect = CRect(0, 0, 30, 20);
    m_ctl->SetBlendFile(0, reinterpret_cast<LONG_PTR>(&given));
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateBitmap(150, 150, 1, 32, nullptr));
    CBitmap* old = mem.SelectObject(&bmp);
    // Painting with a turn builds a separate blend scaled for the render. Its width must come out
    // above 0 although the record named no size to scale from.
    m_ctl->m_pDoc->PaintTransformed(&mem, CRect(0, 0, 120, 120), 0.4, 0, 0);
    ASSERT_NE(nullptr, m_ctl->m_pDoc->m_pRenderBlend);
    EXPECT_TRUE(m_ctl->m_pDoc->m_pRenderBlend->m_pMask->IsValid());
    EXPECT_GT(m_ctl->m_pDoc->m_pRenderBlend->m_nWidth, 0);
    // bmp is declared after mem and so destroyed first; it must not still be selected then.
    mem.SelectObject(old);
}

// A window for the control's drawing.
class ImageDrawing : public ImageBlend {
protected:
    void SetUp() override
    {
        ImageBlend::SetUp();
        ASSERT_TRUE(
            m_wnd.CreateEx(0, nullptr, "w", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr));
    }
    void TearDown() override
    {
        // The window goes first, while the control still exists, and the base class then releases
        // the control.
        m_wnd.DestroyWindow();
        ImageBlend::TearDown();
    }
    CWnd m_wnd;
};

TEST_F(ImageDrawing, WithoutAPictureNothingIsDrawnAndWithOneThePictureFillsTheBounds)
{
    CClientDC dc(&m_wnd);
    dc.FillSolidRect(0, 0, 200, 150, RGB(255, 255, 255));
    // Even with nothing to paint, the call stores the bounds it was given, as the check on
    // m_rectLastDrawn shows.
    m_ctl->OnDraw(&dc, CRect(10, 10, 110, 90), CRect(10, 10, 110, 90));
    EXPECT_EQ(RGB(255, 255, 255), dc.GetPixel(50, 50));
    EXPECT_EQ(CRect(10, 10, 110, 90), m_ctl->m_rectLastDrawn);
    Load(20, 10, RGB(200, 30, 30));
    m_ctl->m_nOutlineValid = 0;
    m_ctl->OnDraw(&dc, CRect(10, 10, 110, 90), CRect(10, 10, 110, 90));
    // The 20 x 10 picture is stretched over 100 x 80 pixels. Points two pixels inside opposite
    // corners have its colour, while x = 112 lies beyond the right edge at 110.
    EXPECT_EQ(RGB(200, 30, 30), dc.GetPixel(12, 12));
    EXPECT_EQ(RGB(200, 30, 30), dc.GetPixel(108, 88));
    EXPECT_EQ(RGB(255, 255, 255), dc.GetPixel(112, 50));
    EXPECT_EQ(1, m_ctl->m_nOutlineValid);
    // A rotated control draws through the transformed render, inside the same bounds.
    dc.FillSolidRect(0, 0, 200, 150, RGB(255, 255, 255));
    m_ctl->SetRotateAngle(0.3);
    m_ctl->SetSrcRectSize(60, 30);
    m_ctl->OnDraw(&dc, CRect(10, 10, 110, 90), CRect(10, 10, 110, 90));
    // The middle of the bounds is checked because a turned picture still covers it, whereas the
    // corners may be left bare.
    EXPECT_EQ(RGB(200, 30, 30), dc.GetPixel(60, 50));
    EXPECT_EQ(RGB(255, 255, 255), dc.GetPixel(150, 50));
}

TEST_F(ImageDrawing, TheSelectionBorderMovesAndMarkerBordersShowOnlyInMarkerModes)
{
    Load(40, 30);
    CImageDoc* doc = m_ctl->m_pDoc;
    doc->m_pSelection = new CDibRegion;
    ASSERT_TRUE(doc->m_pSelection->InitRegion(40, 30, 255));
    ASSERT_TRUE(doc->m_pSelection->AddSelect(CRect(10, 10, 30, 20), RGN_SHAPE_RECT));
    doc->m_pForeground = new CDibRegion;
    ASSERT_TRUE(doc->m_pForeground->InitRegion(40, 30, 255));
    ASSERT_TRUE(doc->m_pForeground->AddSelect(CRect(0, 0, 8, 8), RGN_SHAPE_RECT));
    CClientDC dc(&m_wnd);
    // Counts exact matches over the 40 x 30 picture area; each comparison adds 0 or 1.
    auto countOf = [&](COLORREF c) {
        int n = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                n += dc.GetPixel(x, y) == c;
        return n;
    };
    // A mid-grey ground holds no black, white or red, so whatever countOf finds was put there by
    // the borders.
    dc.FillSolidRect(0, 0, 200, 150, RGB(128, 128, 128));
    const int phase = doc->m_nBorderPhase;
    doc->PaintBorders(&dc, CRect(0, 0, 40, 30), TRUE);
    // The phase steps back by one within 0..7. Adding 7 avoids a negative remainder: from 0 it
    // goes to 7, from 5 to 4.
    EXPECT_EQ((phase + 7) % 8, doc->m_nBorderPhase);
    EXPECT_GT(countOf(RGB(0, 0, 0)) + countOf(RGB(255, 255, 255)), 20);
    EXPECT_EQ(0, countOf(RGB(255, 0, 0))); // selection mode: no marker border
    doc->m_nRegionMode = ic::REGION_FOREGROUND;
    // The ground is not repainted between the calls. That is harmless for this count, since no red
    // was found after the first one.
    doc->PaintBorders(&dc, CRect(0, 0, 40, 30), FALSE);
    EXPECT_GT(countOf(RGB(255, 0, 0)), 10);
    // A context that belongs to no window gets nothing.
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    const int before = doc->m_nBorderPhase;
    doc->PaintBorders(&mem, CRect(0, 0, 40, 30), FALSE);
    EXPECT_EQ(before, doc->m_nBorderPhase);
}

} // namespace imageblend
