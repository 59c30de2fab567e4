// The ruler bars. The label interval and tick lengths follow the zoom so that the ruler never
// crowds; positions along the ruler are recomputed by every paint from what Update stored.
#include "view/RulerBar.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "frame/MainFrm.h"
#include "view/PalView.h"

namespace RulerBarImpl {

constexpr int kBandTop = 2;
constexpr int kBandBottom = 16;
constexpr int kBandBreadth = 16; // the sunken frame across the ruler
// Ticks end here and grow towards lower coordinates, so a length of 14 starts at 3, where the
// cursor mark starts too.
constexpr int kTickBase = 17;
constexpr int kMarkFrom = 3;
constexpr int kLabelFont = 70; // tenths of a point
constexpr int kLabelTick = 14;

CFrameWnd* FrameOf(CWnd* pWnd)
{
    // The bar need not be a direct child of the frame, so the parents are climbed; null comes back
    // when none of them is a frame. IsKindOf has checked the class, which makes the static_cast
    // valid.
    CWnd* parent = pWnd->GetParent();
    while (parent && !parent->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        parent = parent->GetParent();
    return static_cast<CFrameWnd*>(parent);
}

} // namespace RulerBarImpl

IMPLEMENT_DYNAMIC(CRulerBar, CControlBar)
IMPLEMENT_DYNAMIC(CVertRulerBar, CRulerBar)

BEGIN_MESSAGE_MAP(CRulerBar, CControlBar)
ON_WM_ERASEBKGND()
ON_WM_SYSCOLORCHANGE()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CRulerBar::CRulerBar()
    : m_fRulerZoom(100.0f), m_nUnits(RULER_INCHES), m_bSelection(FALSE), m_ptOrigin(0, 0), m_sizeExtent(0, 0),
      m_rcMargins(0, 0, 0, 0), m_ptMark(0, 0), m_dPixelsX(0), m_dPixelsY(0), m_nScrollX(0), m_nScrollY(0),
      m_nBandStart(0), m_nSelStart(0), m_nSelEnd(0), m_nBandEnd(0)
{
    CreateTools();
}

CRulerBar::~CRulerBar() = default;

void CRulerBar::CreateTools()
{
    // This also runs after a change of the system colours, and a GDI object must be deleted before
    // it can be created again.
    m_penHighlight.DeleteObject();
    m_penShadow.DeleteObject();
    m_penText.DeleteObject();
    m_brushWindow.DeleteObject();
    m_penHighlight.CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNHIGHLIGHT));
    m_penShadow.CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNSHADOW));
    m_penText.CreatePen(PS_SOLID, 0, GetSysColor(COLOR_WINDOWTEXT));
    m_brushWindow.CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    // The font does not depend on the colours and is kept once made.
    if (!m_fontLabel.GetSafeHandle() && !m_fontLabel.CreatePointFont(RulerBarImpl::kLabelFont, "Arial"))
        m_fontLabel.CreatePointFont(RulerBarImpl::kLabelFont, "");
}

BOOL CRulerBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_BTNFACE));
    m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
    return CreateBar(cls, nullptr, dwStyle | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), pParentWnd, nID);
}

CSize CRulerBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
    size.cy = kThickness;
    return size;
}

void CRulerBar::OnUpdateCmdUI(CCmdTarget* pTarget, BOOL)
{
    // MFC calls this during idle time, so the ruler follows the active view without being told of
    // changes.
    auto* pFrame = dynamic_cast<CFrameWnd*>(pTarget);
    if (!pFrame)
        pFrame = RulerBarImpl::FrameOf(this);
    if (pFrame)
        if (auto* pView = dynamic_cast<CPalView*>(pFrame->GetActiveView()))
            Update(pView);
}

void CRulerBar::Update(CPalView* pView)
{
    if (!pView || !pView->GetSafeHwnd())
        return;
    CPoint origin;
    CSize extent;
    CRect margins;
    pView->GetPageOrigin(origin);
    pView->GetPageExtent(extent);
    pView->GetSelectionMargins(margins);
    const float zoom = pView->GetZoom();
    const BOOL selection = pView->HasSelection();
    // Compared first because this runs again and again: invalidating without a change would keep
    // the bar repainting.
    if (origin != m_ptOrigin || extent != m_sizeExtent || margins != m_rcMargins || zoom != m_fRulerZoom ||
        selection != m_bSelection) {
        m_ptOrigin = origin;
        m_sizeExtent = extent;
        m_rcMargins = margins;
        m_fRulerZoom = zoom;
        m_bSelection = selection;
        if (m_hWnd)
            Invalidate();
    }
    const CPoint scroll = pView->GetDeviceScrollPosition();
    if (scroll.x != m_nScrollX || scroll.y != m_nScrollY) {
        m_nScrollX = scroll.x;
        m_nScrollY = scroll.y;
        if (m_hWnd)
            Invalidate();
    }
}

void CRulerBar::SetUnits(int nUnits)
{
    m_nUnits = nUnits;
    // Zero marks the scale as unmeasured, so the next paint works it out for the new units. It
    // stands for m_dPixelsY as well, because MeasurePixels sets both and tests only this one.
    m_dPixelsX = 0;
    if (m_hWnd)
        Invalidate();
}

BOOL CRulerBar::OnEraseBkgnd(CDC*)
{
    // The paint covers the bar.
    return TRUE;
}

void CRulerBar::OnSysColorChange()
{
    CreateTools();
}

void CRulerBar::OnMouseMove(UINT, CPoint point)
{
    SetMark(point.x, point.y);
}

// ---- painting -------------------------------------------------------------------------------------------

void CRulerBar::MeasurePixels(CDC* pDC)
{
    if (m_dPixelsX != 0)
        return;
    // Both axes use the vertical resolution, so a unit is equally long on both rulers.
    m_dPixelsX = m_dPixelsY = PixelsPerUnit(pDC->GetDeviceCaps(LOGPIXELSY), m_nUnits);
}

void CRulerBar::FillBackground(CDC* pDC)
{
    // Leaves the border lines the bar has drawn on the sides its style names.
    CRect rc;
    GetClientRect(&rc);
    if (m_dwStyle & CBRS_BORDER_TOP)
        ++rc.top;
    if (m_dwStyle & CBRS_BORDER_BOTTOM)
        --rc.bottom;
    if (m_dwStyle & CBRS_BORDER_LEFT)
        ++rc.left;
    if (m_dwStyle & CBRS_BORDER_RIGHT)
        --rc.right;
    pDC->FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
}

void CRulerBar::DoPaint(CDC* pDC)
{
    FillBackground(pDC);
    MeasurePixels(pDC);
    // The layout has to come first: band, ticks and labels read the positions it stores.
    const int z = LayOutBand(m_ptOrigin.x + 2, m_sizeExtent.cx, m_rcMargins.left, m_rcMargins.right);
    DrawBand(pDC, m_nBandStart, m_nSelStart, m_nSelEnd, m_nBandEnd);
    DrawTicks(pDC, z);
    // Drawn last. The fill has wiped the old line, and the next move inverts at this position
    // expecting one to be there; without it that move would leave a stray line.
    if (MarkShows(m_ptMark.x))
        InvertMark(pDC, m_ptMark.x);
}

int CRulerBar::LayOutBand(int nStart, int nExtent, int nMarginStart, int nMarginEnd)
{
    // With start 10, extent 600 and margins 50 and 70 the selection runs from 60 to 540 and the
    // band ends at 610. The ruler's zero is then 60 with a selection and 300, the middle, without
    // one.
    m_nBandStart = nStart;
    m_nSelStart = m_nBandStart + nMarginStart;
    m_nSelEnd = m_nSelStart + (nExtent - nMarginStart - nMarginEnd);
    m_nBandEnd = m_nSelEnd + nMarginEnd;
    return m_bSelection ? m_nSelStart : (m_nSelStart + m_nSelEnd) / 2;
}

void CRulerBar::DrawBand(CDC* pDC, int nStart, int nSelStart, int nSelEnd, int nEnd)
{
    using namespace RulerBarImpl;
    // Only the copies are clamped; the members keep the true positions that the ticks are measured
    // against.
    nStart = std::max(nStart, 0);
    nSelStart = std::max(nSelStart, 0);
    nSelEnd = std::max(nSelEnd, 0);
    nEnd = std::max(nEnd, 0);
    CRect sel(nSelStart, 4, nSelEnd, kBandBottom);
    pDC->FillRect(&sel, &m_brushWindow);
    pDC->Draw3dRect(nStart, kBandTop, nEnd - nStart, kBandBreadth, GetSysColor(COLOR_BTNSHADOW),
                    GetSysColor(COLOR_BTNHIGHLIGHT));
}

int CRulerBar::LabelInterval(double dStep, int nUnits)
{
    // Gives n so that labels stand 20 * n steps apart, which is more than 40 pixels for inches and
    // 36 for centimetres. A step of 0.5 in inches gives 2 / 0.5 + 1 = 5, thus a label every 100
    // steps or 50 pixels.
    const double n = (nUnits == RULER_CENTIMETRES ? 1.8 : 2.0) / dStep + 1;
    // A step this small draws nothing; the bound keeps the conversion defined.
    return n < 1e6 ? static_cast<int>(n) : 1000000;
}

int CRulerBar::TickLength(int d, int n, float fZoom, int nUnits, BOOL* pbLabel)
{
    *pbLabel = FALSE;
    // 20 steps make one unit. The tests run from the coarsest mark down, since a multiple of 20 is
    // one of 10, 5 and 2 too. With n = 2 in inches, step 40 gets a label, step 20 a length of 8
    // and step 10 a length of 6.
    if (d % (20 * n) == 0) {
        *pbLabel = TRUE;
        return 14;
    }
    if (d % 20 == 0)
        return 8;
    const BOOL inches = nUnits != RULER_CENTIMETRES;
    if (d % 10 == 0 && (inches || fZoom >= 25))
        return 6;
    // Below the half unit either tenths or quarters are marked: in inches at zoom 30 step 5 gets 4
    // and step 2 nothing, at zoom 50 step 2 gets 5 and step 5 nothing. Above 70 the odd steps
    // appear as well.
    const BOOL fine = inches ? fZoom > 39 : fZoom >= 150;
    if (fine) {
        if (d % 2 == 0)
            return 5;
        return (inches ? fZoom > 70 : fZoom >= 400) ? 4 : 0;
    }
    if (d % 5 == 0)
        return (inches ? fZoom > 15 : fZoom >= 50) ? 4 : 0;
    return 0;
}

void CRulerBar::DrawTicks(CDC* pDC, int z)
{
    DrawTickRun(pDC, z, m_dPixelsX, FALSE);
}

void CRulerBar::DrawTickRun(CDC* pDC, int z, double dPixels, BOOL bVert)
{
    using namespace RulerBarImpl;
    const double s = TickStep(dPixels, m_fRulerZoom);
    // Before the view has a zoom the step is 0: no ticks rather than a loop without end.
    if (!(s > kMinStep) || !std::isfinite(s))
        return;
    const int n = LabelInterval(s, m_nUnits);
    const int saved = pDC->SaveDC();
    pDC->SelectObject(&m_penText);
    pDC->SelectObject(&m_fontLabel);
    pDC->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    pDC->SetBkMode(TRANSPARENT);
    // LineTo leaves out its end point, so a tick of length 5 covers 12 to 16.
    auto line = [&](int pos, int length) {
        if (bVert) {
            pDC->MoveTo(kTickBase - length, pos);
            pDC->LineTo(kTickBase, pos);
        } else {
            pDC->MoveTo(pos, kTickBase - length);
            pDC->LineTo(pos, kTickBase);
        }
    };
    auto label = [&](int pos, int value) {
        if (bVert)
            DrawLabel(pDC, 3, pos + 2, value);
        else
            DrawLabel(pDC, pos + 2, 2, value);
    };
    label(z, 0);
    line(z, kTickBase - kMarkFrom);
    // The left ruler leaves its top corner to the unit box.
    const int floor = bVert ? kThickness : INT_MIN;
    const int stopEnd = bVert ? m_nBandEnd : m_nBandEnd - 1;
    // Walks outwards from zero, one step to both sides at a time, and ends when both have left the
    // band.
    for (long long d = 1;; ++d) {
        // Multiplied anew for each step so that rounding does not add up: a step of 3.3 gives 3,
        // 6, 9, 13.
        const long long offset = static_cast<long long>(static_cast<double>(d) * s);
        const long long a = z - offset, b = z + offset;
        if (a < m_nBandStart && b > stopEnd)
            break;
        BOOL bLabel = FALSE;
        const int length = TickLength(static_cast<int>(d), n, m_fRulerZoom, m_nUnits, &bLabel);
        if (length == 0)
            continue;
        // The same number serves both sides, so labels count upwards from zero in either direction
        // and none is negative.
        const int value = static_cast<int>(d / 20);
        // The strict comparisons here and below keep ticks off the two lines of the band's frame,
        // at m_nBandStart and m_nBandEnd - 1.
        if (a > m_nBandStart && a > floor) {
            line(static_cast<int>(a), length);
            if (bLabel)
                label(static_cast<int>(a), value);
        }
        if (b < m_nBandEnd - 1 && b > floor) {
            line(static_cast<int>(b), length);
            if (bLabel)
                label(static_cast<int>(b), value);
        }
    }
    pDC->RestoreDC(saved);
}

void CRulerBar::DrawLabel(CDC* pDC, int x, int y, int nValue)
{
    // A label near the end of the band is cut off there instead of running past it.
    DrawClippedLabel(pDC, x, y, nValue,
                     CRect(m_nBandStart, RulerBarImpl::kBandTop, m_nBandEnd, RulerBarImpl::kBandBottom));
}

void CRulerBar::DrawClippedLabel(CDC* pDC, int x, int y, int nValue, const CRect& clip)
{
    const int saved = pDC->SaveDC();
    pDC->IntersectClipRect(&clip);
    CString text;
    text.Format("%d", nValue);
    pDC->TextOut(x, y, text);
    pDC->RestoreDC(saved);
}

// ---- the cursor mark ----------------------------------------------------------------------------------

void CRulerBar::InvertMark(CDC* pDC, int pos)
{
    InvertLine(pDC, CPoint(pos, RulerBarImpl::kMarkFrom), CPoint(pos, RulerBarImpl::kTickBase));
}

void CRulerBar::InvertLine(CDC* pDC, CPoint from, CPoint to)
{
    // R2_NOT flips the pixels whatever the pen, so the same line drawn twice leaves no trace.
    const int old = pDC->SetROP2(R2_NOT);
    pDC->MoveTo(from);
    pDC->LineTo(to);
    pDC->SetROP2(old);
}

void CRulerBar::SetMark(int x, int y)
{
    // The old position is needed to take the old line away, so it is replaced only afterwards.
    MoveMark(m_ptMark.x, x);
    m_ptMark = CPoint(x, y);
}

void CRulerBar::MoveMark(int oldPos, int newPos)
{
    if (!m_hWnd)
        return;
    // Inverting the old line again gives back the pixels under it.
    CClientDC dc(this);
    // MarkShows must answer alike for a position when its line is drawn and when it is taken away,
    // or a line would be left behind.
    if (MarkShows(oldPos))
        InvertMark(&dc, oldPos);
    if (MarkShows(newPos))
        InvertMark(&dc, newPos);
}

// ---- the left ruler -------------------------------------------------------------------------------------

CVertRulerBar::CVertRulerBar() : m_rcUnitBox(2, 2, 18, 18) {}

BOOL CVertRulerBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    if (!CRulerBar::Create(pParentWnd, dwStyle, nID))
        return FALSE;
    // The unit box's tip shows also while the window is inactive.
    const UINT text = m_nUnits == RULER_CENTIMETRES ? IDS_RULER_CENTIMETRES : IDS_RULER_INCHES;
    // The tool covers only the unit box and has the id 1, by which SetUnitsAndTip reaches it
    // again. If the tip cannot be made, the window is destroyed so that no half made bar remains.
    if (!m_toolTip.Create(this, TTS_ALWAYSTIP) || !m_toolTip.AddTool(this, text, &m_rcUnitBox, 1)) {
        DestroyWindow();
        return FALSE;
    }
    m_toolTip.Activate(TRUE);
    return TRUE;
}

CSize CVertRulerBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // Calls CControlBar directly, because CRulerBar's version would fix the height.
    CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
    size.cx = kThickness;
    return size;
}

void CVertRulerBar::SetUnitsAndTip(int nUnits)
{
    SetUnits(nUnits);
    // Before Create there is no tip window; Create then picks the text from m_nUnits.
    if (m_toolTip.GetSafeHwnd()) {
        CString text;
        text.LoadString(nUnits == RULER_CENTIMETRES ? IDS_RULER_CENTIMETRES : IDS_RULER_INCHES);
        m_toolTip.UpdateTipText(text, this, 1);
    }
}

void CVertRulerBar::DoPaint(CDC* pDC)
{
    FillBackground(pDC);
    MeasurePixels(pDC);
    const int z = LayOutBand(m_ptOrigin.y + 20, m_sizeExtent.cy, m_rcMargins.top, m_rcMargins.bottom);
    DrawBand(pDC, m_nBandStart, m_nSelStart, m_nSelEnd, m_nBandEnd);
    DrawTicks(pDC, z);
    DrawUnitBox(pDC);
    if (MarkShows(m_ptMark.y))
        InvertMark(pDC, m_ptMark.y);
}

void CVertRulerBar::DrawBand(CDC* pDC, int nStart, int nSelStart, int nSelEnd, int nEnd)
{
    using namespace RulerBarImpl;
    // Clamped to kThickness instead of 0, which keeps the band out of the corner with the unit
    // box.
    nStart = std::max(nStart, kThickness);
    nSelStart = std::max(nSelStart, kThickness);
    nSelEnd = std::max(nSelEnd, kThickness);
    nEnd = std::max(nEnd, kThickness);
    CRect client;
    GetClientRect(&client);
    CPen* old = pDC->SelectObject(&m_penShadow);
    pDC->MoveTo(0, 0);
    pDC->LineTo(0, client.bottom - 1);
    pDC->SelectObject(&m_penHighlight);
    pDC->MoveTo(1, 1);
    pDC->LineTo(1, client.bottom - 1);
    pDC->SelectObject(old);
    CRect sel(4, nSelStart, kBandBottom, nSelEnd);
    pDC->FillRect(&sel, &m_brushWindow);
    pDC->Draw3dRect(kBandTop, nStart, kBandBreadth, nEnd - nStart, GetSysColor(COLOR_BTNSHADOW),
                    GetSysColor(COLOR_BTNHIGHLIGHT));
}

void CVertRulerBar::DrawTicks(CDC* pDC, int z)
{
    DrawTickRun(pDC, z, m_dPixelsY, TRUE);
}

void CVertRulerBar::DrawLabel(CDC* pDC, int x, int y, int nValue)
{
    DrawClippedLabel(pDC, x, y, nValue,
                     CRect(RulerBarImpl::kBandTop, kThickness, RulerBarImpl::kBandBottom, m_nBandEnd));
}

void CVertRulerBar::DrawUnitBox(CDC* pDC)
{
    CBitmap bitmap;
    // Loaded at each paint, as LoadMappedBitmap maps the button colours to the system colours then
    // in force.
    if (bitmap.LoadMappedBitmap(IDB_RULER_UNITS)) {
        CDC mem;
        mem.CreateCompatibleDC(pDC);
        CBitmap* old = mem.SelectObject(&bitmap);
        // The bitmap holds two pictures of 16 pixels side by side, inches first and centimetres
        // from 16 on.
        pDC->BitBlt(2, 2, 16, 16, &mem, m_nUnits == RULER_CENTIMETRES ? 16 : 0, 0, SRCCOPY);
        mem.SelectObject(old);
    }
    pDC->Draw3dRect(&m_rcUnitBox, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

void CVertRulerBar::InvertMark(CDC* pDC, int pos)
{
    InvertLine(pDC, CPoint(RulerBarImpl::kMarkFrom, pos), CPoint(RulerBarImpl::kTickBase, pos));
}

void CVertRulerBar::SetMark(int x, int y)
{
    MoveMark(m_ptMark.y, y);
    m_ptMark = CPoint(x, y);
}

LRESULT CVertRulerBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The tip window goes with the ruler, not later with the ruler's object.
    if (message == WM_DESTROY && m_toolTip.GetSafeHwnd())
        m_toolTip.DestroyWindow();
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
        message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_MBUTTONDOWN ||
        message == WM_MBUTTONUP) {
        // The tip control learns of the mouse only through relayed messages, so a MSG is put
        // together from the arguments.
        if (m_toolTip.GetSafeHwnd()) {
            MSG msg{};
            msg.hwnd = m_hWnd;
            msg.message = message;
            msg.wParam = wParam;
            msg.lParam = lParam;
            m_toolTip.RelayEvent(&msg);
        }
    }
    if (message == WM_LBUTTONDOWN) {
        const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (m_rcUnitBox.PtInRect(point)) {
            const int units = m_nUnits == RULER_INCHES ? RULER_CENTIMETRES : RULER_INCHES;
            SetUnitsAndTip(units);
            // The top ruler and the view are told too, so that all three work in the same units.
            if (CFrameWnd* pFrame = RulerBarImpl::FrameOf(this)) {
                if (auto* pMain = dynamic_cast<CMainFrame*>(pFrame))
                    if (CRulerBar* pTop = pMain->GetHorzRuler())
                        pTop->SetUnits(units);
                if (auto* pView = dynamic_cast<CPalView*>(pFrame->GetActiveView()))
                    pView->SetRulerUnits(units);
            }
            // The click is used up here; clicks elsewhere on the ruler go on to the base class.
            return 0;
        }
    }
    return CRulerBar::WindowProc(message, wParam, lParam);
}
