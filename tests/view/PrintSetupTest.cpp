// The view's print set-up and print geometry: the device mode a print asks for, the rectangle a
// selection prints (never without width or height), the bands and the fitted, centred place on
// the sheet.
#include <gtest/gtest.h>

#include "platform/print/PrintDlg.h"
#include "tests/view/ViewTestSupport.h"

namespace {

using viewtest::ViewFixture;

TEST(PrintLayout, BandsHoldAtMostFourMebibytesOfPixels)
{
    struct Case {
        CSize rect;
        int bands;
    };
    for (const Case& k : {Case{CSize(5000, 3000), 11}, Case{CSize(1000, 1000), 1}, Case{CSize(1, 1), 1},
                          Case{CSize(1024, 1365), 1}, Case{CSize(1024, 1366), 2}})
        EXPECT_EQ(CPalView::LayOutPrint(k.rect, 2480, 3508).nBands, k.bands) << k.rect.cx << 'x' << k.rect.cy;
}

TEST(PrintLayout, TheDestinationIsFittedAndCentred)
{
    struct Case {
        CSize rect;
        CRect dest;
    };
    for (const Case& k : {Case{CSize(2000, 1000), CRect(0, 1134, 2480, 2374)},
                          Case{CSize(1000, 4000), CRect(801, 0, 1678, 3508)},
                          Case{CSize(2480, 3508), CRect(0, 0, 2480, 3508)}}) {
        const CRect d = CPalView::LayOutPrint(k.rect, 2480, 3508).rectDest;
        EXPECT_EQ(d, k.dest) << k.rect.cx << 'x' << k.rect.cy;
        // Equal margins on the free axis, within a pixel.
        EXPECT_LE(std::abs(d.left - (2480 - d.right)), 1);
        EXPECT_LE(std::abs(d.top - (3508 - d.bottom)), 1);
    }
}

TEST(PrintLayout, ARectangleWithoutWidthOrHeightStillPrints)
{
    struct Case {
        CRect in, out;
    };
    for (const Case& k : {Case{CRect(100, 50, 300, 50), CRect(100, 50, 300, 51)},
                          Case{CRect(100, 50, 100, 90), CRect(100, 50, 101, 90)},
                          Case{CRect(7, 7, 7, 7), CRect(7, 7, 8, 8)},
                          Case{CRect(300, 90, 100, 50), CRect(100, 50, 300, 90)}}) {
        const CRect r = CPalView::PrintableRect(k.in);
        EXPECT_EQ(r, k.out);
        // The layout of the smallest rectangle divides by nothing.
        EXPECT_GE(CPalView::LayOutPrint(r.Size(), 2480, 3508).rectDest.Width(), 1);
    }
}

class PrintSetup : public ViewFixture {};

TEST_F(PrintSetup, TheDeviceModeFollowsThePaperOrThePrintedRectangle)
{
    DEVMODE dm{};
    dm.dmPaperSize = DMPAPER_A4;
    CPageType& page = Doc().m_pageType;
    page.m_nPaperWidth = 640;
    page.m_nPaperHeight = 480;
    page.m_nOrientation = DMORIENT_LANDSCAPE;
    page.m_nPaperType = DMPAPER_USER;
    View().m_rectPrint = CRect(-1, -1, -1, -1);
    View().SetUpPrinterDevMode(&dm);
    EXPECT_EQ(dm.dmPaperWidth, 1625);
    EXPECT_EQ(dm.dmPaperLength, 1219);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_USER);
    EXPECT_EQ(dm.dmPrintQuality, DMRES_HIGH);
    EXPECT_EQ(dm.dmColor, DMCOLOR_COLOR);

    // A selection taller than wide prints upright; the paper fields stay as they were.
    DEVMODE sel{};
    sel.dmPaperSize = DMPAPER_A4;
    View().m_rectPrint = CRect(0, 0, 100, 300);
    View().SetUpPrinterDevMode(&sel);
    EXPECT_EQ(sel.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(sel.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(sel.dmPaperWidth, 0);
    View().m_rectPrint = CRect(0, 0, 300, 0); // a horizontal line
    View().SetUpPrinterDevMode(&sel);
    EXPECT_EQ(sel.dmOrientation, DMORIENT_LANDSCAPE);
    View().m_rectPrint = CRect(-1, -1, -1, -1);
}

} // namespace
