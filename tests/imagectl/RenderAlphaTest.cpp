// The turned render softens the edge of the picture's alpha before turning it.
#include <gtest/gtest.h>

#include "dibcore/Dib.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/Afx.h"
#include "tests/common/TestSupport.h"
#include "tests/imagectl/ImageTestSupport.h"

#include <cstring>

TEST(ImageRenderAlpha, AHardAlphaEdgeIsSoftenedAndFlatPartsKept)
{
    const std::string dir = mvtest::MakeTempDir("renderalpha");
    const std::string pic = dir + "/p.bmp";
    ASSERT_TRUE(imagetest::WriteSolid(pic, 60, 40, RGB(0, 150, 0)));
    CImageCtrl* ctl = new CImageCtrl;
    ASSERT_TRUE(ctl->InitImageOcx(pic.c_str(), FALSE, FALSE));
    CImageDoc* doc = ctl->m_pDoc;
    // Transparent left half, opaque right half.
    CDib* alpha = new CDib;
    ASSERT_TRUE(alpha->InitDibData(8, 60, 40, 0));
    // Only bytes 30 to 59 of each row are written; the left half relies on starting out as zero.
    for (int y = 0; y < 40; ++y)
        std::memset(alpha->RowBits(y) + 30, 255, 30);
    delete doc->m_pAlpha;
    doc->m_pAlpha = alpha;
    // The alpha was swapped directly in the document, so the render has to be marked dirty for the
    // next paint to build its alpha from the new one.
    doc->m_bRenderDirty = TRUE;
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateBitmap(60, 40, 1, 32, nullptr));
    CBitmap* old = mem.SelectObject(&bmp);
    doc->PaintTransformed(&mem, CRect(0, 0, 60, 40), 0.0, 0, 0);
    mem.SelectObject(old);
    ASSERT_NE(nullptr, doc->m_pRenderAlpha);
    ASSERT_EQ(60, doc->m_pRenderAlpha->GetImgWidth());
    const BYTE* row = doc->m_pRenderAlpha->RowBits(20);
    EXPECT_EQ(0, row[0]);
    EXPECT_EQ(255, row[59]);
    // Columns 29 and 30 sit on either side of the hard step from 0 to 255, so both must move
    // towards each other. Columns 0 and 59 are far from it and keep their exact values.
    EXPECT_GT(row[29], 0);
    EXPECT_LT(row[30], 255);
    ctl->Release();
}
