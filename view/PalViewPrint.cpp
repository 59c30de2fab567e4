// The page view's print set-up and print geometry: the printer's device mode for what is printed,
// the fitted and centred place on the sheet and the bands the page is rendered in.
#include "document/PalDoc.h"
#include "document/PageType.h"
#include "view/PalView.h"

namespace PalViewPrintImpl {

constexpr long long kBandBytes = 4194304; // 4 MiB of 24-bit pixels per band
constexpr double kTenthsMmPerPageUnit = 2.54;

} // namespace PalViewPrintImpl

CPalView::PrintLayout CPalView::LayOutPrint(CSize sizeRectPx, int nSheetWidth, int nSheetHeight)
{
    PrintLayout layout{1, CRect(0, 0, nSheetWidth, nSheetHeight)};
    const int cx = sizeRectPx.cx > 0 ? sizeRectPx.cx : 1;
    const int cy = sizeRectPx.cy > 0 ? sizeRectPx.cy : 1;
    layout.nBands =
        static_cast<int>(static_cast<long long>(cx) * cy * 3 / PalViewPrintImpl::kBandBytes + 1);
    const float sx = static_cast<float>(nSheetWidth) / static_cast<float>(cx);
    const float sy = static_cast<float>(nSheetHeight) / static_cast<float>(cy);
    if (sx < sy) {
        const int t = static_cast<int>((static_cast<float>(nSheetHeight) - static_cast<float>(cy) * sx) / 2);
        layout.rectDest = CRect(0, t, nSheetWidth, static_cast<int>(static_cast<float>(cy) * sx) + t);
    } else {
        const int l = static_cast<int>((static_cast<float>(nSheetWidth) - static_cast<float>(cx) * sy) / 2);
        layout.rectDest = CRect(l, 0, static_cast<int>(static_cast<float>(cx) * sy) + l, nSheetHeight);
    }
    return layout;
}

CRect CPalView::PrintableRect(CRect rect)
{
    rect.NormalizeRect();
    // A lone horizontal or vertical line still prints.
    if (rect.Width() == 0)
        rect.right = rect.left + 1;
    if (rect.Height() == 0)
        rect.bottom = rect.top + 1;
    return rect;
}

short CPalView::PageUnitsToTenthsMm(int n)
{
    return static_cast<short>(n * PalViewPrintImpl::kTenthsMmPerPageUnit);
}

void CPalView::SetUpPrinterDevMode(DEVMODE* pDevMode)
{
    if (!pDevMode)
        return;
    if (m_rectPrint != CRect(-1, -1, -1, -1)) {
        const CRect r = PrintableRect(m_rectPrint);
        pDevMode->dmOrientation = r.Width() > r.Height() ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    } else if (CPalDoc* pDoc = GetDocument()) {
        const CPageType& page = pDoc->m_pageType;
        pDevMode->dmOrientation = page.m_nOrientation;
        pDevMode->dmPaperSize = page.m_nPaperType;
        pDevMode->dmPaperWidth = PageUnitsToTenthsMm(page.m_nPaperWidth);
        pDevMode->dmPaperLength = PageUnitsToTenthsMm(page.m_nPaperHeight);
    }
    pDevMode->dmPrintQuality = DMRES_HIGH;
    pDevMode->dmColor = DMCOLOR_COLOR;
}
