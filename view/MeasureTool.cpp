// The measuring tape. The tick rows are the ruler bars' with one length for all ticks.
#include "view/MeasureTool.h"

#include <cmath>

#include "view/RulerBar.h"

namespace MeasureToolImpl {

// This is pi rounded to single precision, a hair above the true value. Dividing by it gives
// 179.99999 for a half turn, which the one decimal in TipText still prints as 180.0.
constexpr double kPi = 3.1415927410125732;
constexpr int kTipFont = 80; // tenths of a point

int RoundHalfUp(double v)
{
    return static_cast<int>(v + 0.5);
}

} // namespace MeasureToolImpl

CMeasureTool::CMeasureTool()
    : m_bActive(FALSE), m_nUnitMode(RULER_INCHES), m_ptTapeStart(0, 0), m_ptTapeEnd(0, 0), m_dPixelLength(0),
      m_fTapeZoom(100.0f), m_dPixelsX(0), m_dPixelsY(0), m_sizeTipBackground(0, 0)
{
    if (!m_fontTip.CreatePointFont(MeasureToolImpl::kTipFont, "Arial"))
        m_fontTip.CreatePointFont(MeasureToolImpl::kTipFont, "");
}

CMeasureTool::~CMeasureTool() = default;

// The zoom and the pixels per unit are fixed here for the whole drag. Both axes take the vertical
// resolution, so the tick step is the same in every direction. DrawTape comes before ShowTip
// because it also sets m_dPixelLength, which the tip's text reads; at the press it is 0.
void CMeasureTool::OnLButtonDown(CDC* pDC, int x, int y, float fZoom)
{
    m_fTapeZoom = fZoom;
    m_bActive = TRUE;
    m_ptTapeStart = m_ptTapeEnd = CPoint(x, y);
    m_dPixelsX = m_dPixelsY = CRulerBar::PixelsPerUnit(pDC->GetDeviceCaps(LOGPIXELSY), m_nUnitMode);
    DrawTape(pDC);
    ShowTip(pDC, m_ptTapeEnd.x, m_ptTapeEnd.y, TRUE);
}

void CMeasureTool::OnMouseMove(CDC* pDC, int x, int y)
{
    if (!m_bActive || CPoint(x, y) == m_ptTapeEnd)
        return;
    // The tip goes first, so that the area it keeps holds the line's pixels.
    ShowTip(pDC, m_ptTapeEnd.x, m_ptTapeEnd.y, FALSE);
    // Inverting the same line a second time removes it, so m_ptTapeEnd must still hold the old end
    // here and may change only afterwards.
    DrawTape(pDC);
    m_ptTapeEnd = CPoint(x, y);
    DrawTape(pDC);
    ShowTip(pDC, m_ptTapeEnd.x, m_ptTapeEnd.y, TRUE);
}

// The release position is ignored: the tip and the line are removed at m_ptTapeEnd, where they
// were last drawn. The tip goes first, as in OnMouseMove.
void CMeasureTool::OnLButtonUp(CDC* pDC, int, int)
{
    if (!m_bActive)
        return;
    m_bActive = FALSE;
    ShowTip(pDC, m_ptTapeEnd.x, m_ptTapeEnd.y, FALSE);
    DrawTape(pDC);
    ::ReleaseCapture();
}

// Only whether the ruler bar gives this tick a length counts. The length itself and the label flag
// are dropped, since the tape draws each tick with kTickLength.
BOOL CMeasureTool::TickDrawn(int k, float fZoom, int nUnits)
{
    BOOL bLabel = FALSE;
    return CRulerBar::TickLength(k, 1, fZoom, nUnits, &bLabel) != 0;
}

void CMeasureTool::DrawTape(CDC* pDC)
{
    using namespace MeasureToolImpl;
    const int dx = m_ptTapeEnd.x - m_ptTapeStart.x, dy = m_ptTapeEnd.y - m_ptTapeStart.y;
    // The casts come before the products, so large distances cannot overflow an int. With dx 300
    // and dy 400 the length is 500.
    m_dPixelLength = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    if (m_dPixelLength == 0)
        return;
    const double cosA = dx / m_dPixelLength, sinA = dy / m_dPixelLength;
    // 2000 is 100 percent times 20 ticks per unit. With 96 pixels per unit at zoom 100 the step is
    // 4.8 pixels, so 20 ticks span 96.
    const double sx = m_dPixelsX * static_cast<double>(m_fTapeZoom) / 2000.0;
    const double sy = m_dPixelsY * static_cast<double>(m_fTapeZoom) / 2000.0;
    // The normal pointing down the screen: the ticks hang below the line.
    const double nx = cosA >= 0 ? -sinA : sinA, ny = cosA >= 0 ? cosA : -cosA;
    const int saved = pDC->SaveDC();
    // R2_NOT depends only on the pixel already there, which is what lets a second identical call
    // erase the tape.
    pDC->SetROP2(R2_NOT);
    pDC->MoveTo(m_ptTapeStart);
    pDC->LineTo(m_ptTapeEnd);
    // Without a step no tick can be placed.
    if (sx > 0 && sy > 0) {
        for (int k = 0;; ++k) {
            const double tx = m_ptTapeStart.x + std::trunc(k * sx * cosA);
            const double ty = m_ptTapeStart.y + std::trunc(k * sy * sinA);
            // The loop ends at the first tick past the end point on either axis. On a level line
            // of 48 pixels with step 4.8, tick 10 at 48 is still drawn and tick 11 at 52 stops it.
            if (std::fabs(tx - m_ptTapeStart.x) > std::abs(dx) ||
                std::fabs(ty - m_ptTapeStart.y) > std::abs(dy))
                break;
            if (!TickDrawn(k, m_fTapeZoom, m_nUnitMode))
                continue;
            // The tick starts one pixel off the line; starting on it would invert a line pixel
            // back and leave a gap.
            pDC->MoveTo(RoundHalfUp(tx + nx), RoundHalfUp(ty + ny));
            pDC->LineTo(RoundHalfUp(tx + kTickLength * nx), RoundHalfUp(ty + kTickLength * ny));
        }
    }
    pDC->SetROP2(R2_COPYPEN);
    pDC->RestoreDC(saved);
}

// The tip's font must already be selected into pDC, because the angle part is measured with it.
// m_dPixelLength must belong to the present end points, as DrawTape leaves it.
CString CMeasureTool::TipText(CDC* pDC, int* pAngleWidth) const
{
    using namespace MeasureToolImpl;
    CString unit;
    unit.LoadString(m_nUnitMode == RULER_CENTIMETRES ? IDS_UNIT_CENTIMETRES : IDS_UNIT_INCHES);
    // Zoom and resolution are divided out: 192 pixels at zoom 200 with 96 pixels per unit give
    // 1.00.
    const double trueLength =
        m_dPixelsX > 0 && m_fTapeZoom > 0 ? m_dPixelLength * 100 / m_fTapeZoom / m_dPixelsX : 0.0;
    CString length;
    length.Format(" %-.2f ", trueLength);
    length += unit + " ";
    double angle = 0;
    // A zero length has no direction, so the angle stays 0 and the division is skipped.
    if (m_dPixelLength != 0)
        angle = std::acos((m_ptTapeEnd.x - m_ptTapeStart.x) / m_dPixelLength) * 180 / kPi;
    // acos gives only 0 to 180, so the side comes from y. Upward lines are negative: 100 right and
    // 100 up shows -45.0.
    if (m_ptTapeEnd.y < m_ptTapeStart.y)
        angle = -angle;
    CString caption, value;
    caption.LoadString(IDS_ANGLE_CAPTION);
    value.Format(" %+-.1f ", angle);
    const CString angleText = caption + value;
    if (pAngleWidth)
        *pAngleWidth = pDC->GetTextExtent(angleText).cx;
    return angleText + ";" + length;
}

// Hiding copies the saved pixels to the place worked out from x and y, so they must be the values
// the tip was shown with. An empty m_pTipBackground means there is nothing to put back.
void CMeasureTool::ShowTip(CDC* pDC, int x, int y, BOOL bShow)
{
    const CPoint p(x, y + kTipOffset);
    CDC mem;
    mem.CreateCompatibleDC(pDC);
    if (!bShow) {
        if (m_pTipBackground) {
            CBitmap* old = mem.SelectObject(m_pTipBackground.get());
            pDC->BitBlt(p.x, p.y, m_sizeTipBackground.cx, m_sizeTipBackground.cy, &mem, 0, 0, SRCCOPY);
            // A bitmap cannot be deleted while it is selected into a device context, so the old
            // one goes back in before the reset.
            mem.SelectObject(old);
            m_pTipBackground.reset();
        }
        return;
    }
    const int saved = pDC->SaveDC();
    CPen pen(PS_SOLID, 0, GetSysColor(COLOR_INFOTEXT));
    CBrush brush(GetSysColor(COLOR_INFOBK));
    pDC->SelectObject(&pen);
    pDC->SelectObject(&brush);
    pDC->SelectObject(&m_fontTip);
    pDC->SetTextColor(GetSysColor(COLOR_INFOTEXT));
    pDC->SetBkMode(TRANSPARENT);
    int angleWidth = 0;
    const CString text = TipText(pDC, &angleWidth);
    const CSize extent = pDC->GetTextExtent(text);
    // A tip wider or taller than the usual area keeps all it covers, so its release leaves nothing.
    m_sizeTipBackground = CSize(std::max(kTipSaveWidth, extent.cx), std::max(kTipSaveHeight, extent.cy + 4));
    m_pTipBackground = std::make_unique<CBitmap>();
    if (m_pTipBackground->CreateCompatibleBitmap(pDC, m_sizeTipBackground.cx, m_sizeTipBackground.cy)) {
        CBitmap* old = mem.SelectObject(m_pTipBackground.get());
        // The copy has to happen before the box is drawn, or the tip itself would be saved as
        // background.
        mem.BitBlt(0, 0, m_sizeTipBackground.cx, m_sizeTipBackground.cy, pDC, p.x, p.y, SRCCOPY);
        mem.SelectObject(old);
    } else {
        m_pTipBackground.reset();
    }
    pDC->Rectangle(p.x, p.y, p.x + extent.cx, p.y + extent.cy + 4);
    pDC->TextOut(p.x, p.y + 2, text);
    // The degree sign: a small circle over the space that ends the angle.
    pDC->Ellipse(p.x + angleWidth - 4, p.y + 3, p.x + angleWidth, p.y + 7);
    // This also takes the local pen and brush out of pDC before their destructors delete them.
    pDC->RestoreDC(saved);
}
