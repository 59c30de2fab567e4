// The overlay ruler: layout that follows the view's zoom and scroll, the turned region it covers,
// the drags that move, turn and lengthen it, its info tips and the page-coloured ticks.
#include "view/OverlayRuler.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "view/MeasureTool.h"
#include "view/PalView.h"
#include "view/RulerBar.h"

namespace OverlayRulerImpl {

// The default sizes fit together: 110 less the pads 10 and 28 leaves a band 72 wide, and 23 less
// twice 2 leaves kBandHeight, 19.
constexpr int kDefaultWidth = 110;
constexpr int kRulerHeight = 23;
constexpr int kBandHeight = 19;
constexpr int kLeftPad = 10, kRightPad = 28, kVertPad = 2;
constexpr int kRegionGrow = 3;
constexpr int kTipFont = 70; // tenths of a point
constexpr int kTipOffset = 20;
// These limits, in radians, make the snapping windows: one degree to each side of 0, of a half
// turn and of both quarter turns.
constexpr double kOneDegree = 0.017453292519444445;
constexpr double kDegree179 = 3.1241393609805557;
constexpr double kDegree89 = 1.5533430342305556;
constexpr double kDegree91 = 1.5882496192694444;
// The ruler is first drawn in key colours. Red stands for the page showing through, green for
// ticks and labels whose final colour is chosen per pixel in Paint.
constexpr COLORREF kKey = RGB(255, 0, 0);
constexpr COLORREF kTick = RGB(0, 255, 0);

// The fraction is dropped toward zero on both sides: 2.9 gives 2 and -2.9 gives -2. Offsets from
// the pivot therefore shrink alike in both directions.
int Trunc(double v)
{
    return static_cast<int>(v);
}

// Sine and cosine drawn for an angle: close to 0, a half turn or a quarter turn they are exact.
void SnappedSinCos(double a, double* s, double* c)
{
    // The angle must already be normalized to a half turn either way, as both callers see to; a
    // full turn would fall into the half turn case and come out reversed.
    const double m = std::fabs(a);
    if (m < kOneDegree) {
        *s = 0, *c = 1.0;
    } else if (m > kDegree179) {
        *s = 0, *c = -1.0;
    } else if (m > kDegree89 && m < kDegree91) {
        *s = a < 0 ? -1.0 : 1.0, *c = 0;
    } else {
        *s = std::sin(a), *c = std::cos(a);
    }
}

// The vector must not be zero, since its length is a divisor; OnMouseMove checks that first. A
// level vector to the left gives minus pi, which is harmless because only differences are used and
// they are normalized.
double DirectionAngle(double x, double y)
{
    const double len = std::sqrt(x * x + y * y);
    const double a = std::acos(x / len);
    return y <= 0 ? -a : a;
}

// The ruler bars' tick rows, with the overlay's longer ticks.
int TickLength(int d, int n, float z, int nUnits, BOOL* pbLabel)
{
    const BOOL inches = nUnits != RULER_CENTIMETRES;
    // Each length of the bar maps to a longer one here, and 0 stays "no tick". The bar's shortest,
    // 4, also depends on the zoom: at zoom 100 it becomes 6 in inches but 8 in centimetres.
    switch (CRulerBar::TickLength(d, n, z, nUnits, pbLabel)) {
    case 14:
        return 17;
    case 8:
        return 12;
    case 6:
        return inches ? 10 : 11;
    case 5:
        return 8;
    case 4:
        return (inches ? z > 39 : z >= 150) ? 6 : 8;
    default:
        return 0;
    }
}

// A bitmap's pixels as colour values, rows top-down; false when it cannot be read.
bool ReadPixels(CDC* pDC, CBitmap& bm, int w, int h, std::vector<COLORREF>& out)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A negative height asks for rows from the top down, so that index y * w + x addresses the
    // pixel at x, y. At 32 bits a row needs no padding.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> raw(static_cast<size_t>(w) * h);
    // The bitmap must not be selected into a device context during this call, which is why Paint
    // takes both of its bitmaps out first. The result is the number of rows read, so anything but
    // h counts as failure.
    if (::GetDIBits(pDC->GetSafeHdc(), static_cast<HBITMAP>(bm.GetSafeHandle()), 0, h, raw.data(), &bi,
                    DIB_RGB_COLORS) != h)
        return false;
    out.resize(raw.size());
    // The bitmap's words hold red in the high colour byte and blue in the low one, while a
    // COLORREF has them the other way round. The word 0x00FF0000 becomes RGB(255, 0, 0), equal to
    // kKey.
    for (size_t i = 0; i < raw.size(); ++i)
        out[i] = RGB((raw[i] >> 16) & 255, (raw[i] >> 8) & 255, raw[i] & 255);
    return true;
}

// The reverse of ReadPixels: px holds w * h colours, rows top-down, and red and blue change places
// again on the way out.
void WritePixels(CDC* pDC, int x, int y, int w, int h, const std::vector<COLORREF>& px)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> raw(px.size());
    for (size_t i = 0; i < px.size(); ++i)
        raw[i] = (static_cast<DWORD>(GetRValue(px[i])) << 16) | (GetGValue(px[i]) << 8) | GetBValue(px[i]);
    ::SetDIBitsToDevice(pDC->GetSafeHdc(), x, y, w, h, 0, 0, 0, h, raw.data(), &bi, DIB_RGB_COLORS);
}

// A plain brightness measure from 0 for black to 765 for white. Paint compares it with its limits
// of 480 and 540.
int Sum(COLORREF c)
{
    return GetRValue(c) + GetGValue(c) + GetBValue(c);
}

} // namespace OverlayRulerImpl

// A zero m_dPixelsPerUnit marks a ruler that has not been laid out; the first Draw with a view
// then gives it its default place. The cosine starts at 1 to match the angle 0.
COverlayRuler::COverlayRuler()
    : m_pView(nullptr), m_sizeTip(0, 0), m_dLength(0), m_dRotateDelta(0), m_dAngle(0), m_dSin(0), m_dCos(1.0),
      m_ptPress(0, 0), m_ptLineStart(0, 0), m_ptLineEnd(0, 0), m_ptRotateStart(0, 0), m_ptPivot(0, 0),
      m_ptLastOrigin(0, 0), m_rcRuler(0, 0, 0, 0), m_rcBand(0, 0, 0, 0), m_rcMoveGrip(0, 0, 0, 0),
      m_rcSizeGrip(0, 0, 0, 0), m_nLengthDelta(0), m_fLastZoom(100.0f), m_dPixelsPerUnit(0),
      m_nLastScrollX(0), m_nLastScrollY(0), m_nUnitMode(RULER_INCHES), m_bMoving(FALSE), m_bRotating(FALSE),
      m_bLinePending(FALSE), m_bOutlinePending(FALSE), m_nTipKind(0)
{
    using namespace OverlayRulerImpl;
    // Labels must stay pure key green to be composed in black or white: no smoothed edges.
    auto create = [this](const char* face) {
        LOGFONT lf{};
        lf.lfHeight = kTipFont;
        lf.lfQuality = NONANTIALIASED_QUALITY;
        // The structure was zeroed and the copy stops one character short of the field, so the
        // name stays terminated even when it is cut.
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        return m_fontTip.CreatePointFontIndirect(&lf);
    };
    if (!create("Arial"))
        create("");
}

COverlayRuler::~COverlayRuler() = default;

// The result lies above -kPi and up to kPi inclusive, so a half turn has a single value. An angle
// of 270 degrees comes out as -90, and -180 as 180.
double COverlayRuler::Normalize(double a)
{
    while (a > kPi)
        a -= kFullTurn;
    while (a <= -kPi)
        a += kFullTurn;
    return a;
}

// The angle itself is replaced, not just its sine and cosine, because Paint compares m_dAngle for
// equality to choose its exact copy. 89.5 degrees becomes kQuarterTurn with sine 1 and cosine 0,
// -179.5 becomes kPi, and 40 stays as it is.
void COverlayRuler::Snap(double a, double* pAngle, double* pSin, double* pCos)
{
    using namespace OverlayRulerImpl;
    a = Normalize(a);
    const double m = std::fabs(a);
    if (m < kOneDegree)
        a = 0;
    else if (m > kDegree179)
        a = kPi;
    else if (m > kDegree89 && m < kDegree91)
        a = a < 0 ? -kQuarterTurn : kQuarterTurn;
    *pAngle = a;
    SnappedSinCos(a, pSin, pCos);
    if (a == kPi)
        *pSin = 0, *pCos = -1.0;
}

// The rectangles are kept as if the ruler were upright, so a screen point is turned back about the
// pivot before it is tested against them. At a quarter turn, a point 10 below the pivot comes out
// 10 to its right. This is the inverse of the turn in RebuildRegion.
CPoint COverlayRuler::ToRuler(CPoint p) const
{
    using namespace OverlayRulerImpl;
    const double dx = p.x - m_ptPivot.x, dy = p.y - m_ptPivot.y;
    return CPoint(m_ptPivot.x + Trunc(dx * m_dCos + dy * m_dSin), m_ptPivot.y + Trunc(dy * m_dCos - dx * m_dSin));
}

// In upright coordinates, like the grips. It begins 19 pixels from the right edge, where Paint
// puts the icon, and so stays clear of the size grip, which ends 21 from it.
CRect COverlayRuler::RotateZone() const
{
    return CRect(m_rcRuler.right - 19, m_rcRuler.top + 5, m_rcRuler.right - 5, m_rcRuler.bottom - 5);
}

// Without a device context a resolution of 96 is assumed.
double COverlayRuler::MeasurePixelsPerUnit(CDC* pDC) const
{
    return CRulerBar::PixelsPerUnit(pDC ? pDC->GetDeviceCaps(LOGPIXELSY) : 96, m_nUnitMode);
}

// A band of 72 pixels at zoom 100 with 96 pixels per unit is 0.75 long. When the zoom or the
// pixels per unit are not positive, the previous length is kept.
void COverlayRuler::RecomputeLength()
{
    const float z = m_pView ? m_pView->GetZoom() : m_fLastZoom;
    if (m_dPixelsPerUnit > 0 && z > 0)
        m_dLength = m_rcBand.Width() * 100.0 / z / m_dPixelsPerUnit;
}

// The band is the master and the ruler's frame is derived from it. The pivot must be set before
// RebuildRegion, which turns the corners about it. The hairline is forgotten, since its end points
// belonged to the old place.
void COverlayRuler::PlaceFromBand()
{
    using namespace OverlayRulerImpl;
    m_rcRuler.SetRect(m_rcBand.left - kLeftPad, m_rcBand.top - kVertPad, m_rcBand.right + kRightPad,
                      m_rcBand.bottom + kVertPad);
    m_ptPivot = m_rcBand.TopLeft();
    m_ptLineStart = m_ptLineEnd = CPoint(0, 0);
    RebuildRegion();
}

// The ruler goes to the lower right corner of the client area, upright. Angle, sine and cosine are
// reset before PlaceFromBand, because the region is built from them.
void COverlayRuler::PlaceDefault(CDC*)
{
    using namespace OverlayRulerImpl;
    CRect client(0, 0, 0, 0);
    if (m_pView && m_pView->GetSafeHwnd())
        m_pView->GetClientRect(&client);
    client.bottom -= 1;
    m_rcRuler.SetRect(client.right - kDefaultWidth, client.bottom - kRulerHeight, client.right, client.bottom);
    m_rcBand.SetRect(m_rcRuler.left + kLeftPad, m_rcRuler.top + kVertPad, m_rcRuler.right - kRightPad,
                     m_rcRuler.bottom - kVertPad);
    m_dAngle = 0, m_dSin = 0, m_dCos = 1.0, m_dRotateDelta = 0, m_nLengthDelta = 0;
    PlaceFromBand();
}

// The region is the ruler's frame, grown by 3 pixels on each side and turned about the pivot, in
// client coordinates. It must be rebuilt whenever the size or the angle changes; a plain shift can
// use OffsetRgn instead.
void COverlayRuler::RebuildRegion()
{
    using namespace OverlayRulerImpl;
    const CRect r(m_rcRuler.left - kRegionGrow, m_rcRuler.top - kRegionGrow, m_rcRuler.right + kRegionGrow,
                  m_rcRuler.bottom + kRegionGrow);
    const CPoint corners[4] = {{r.right, r.bottom}, {r.right, r.top}, {r.left, r.top}, {r.left, r.bottom}};
    POINT pts[4];
    for (int i = 0; i < 4; ++i) {
        const double ax = corners[i].x - m_ptPivot.x, ay = corners[i].y - m_ptPivot.y;
        pts[i].x = m_ptPivot.x + Trunc(ax * m_dCos - ay * m_dSin);
        pts[i].y = m_ptPivot.y + Trunc(ax * m_dSin + ay * m_dCos);
    }
    // The old handle has to go first: a region object that still owns one must not be given
    // another.
    m_rgnArea.DeleteObject();
    m_rgnArea.CreatePolygonRgn(pts, 4, WINDING);
}

// The grips are derived from m_rcRuler and do not follow it by themselves. Draw and KeepInView
// call this after they have placed or shifted the ruler.
void COverlayRuler::UpdateGrips()
{
    m_rcMoveGrip.SetRect(m_rcRuler.left + 2, m_rcRuler.top + 3, m_rcRuler.left + 8, m_rcRuler.bottom - 3);
    m_rcSizeGrip.SetRect(m_rcRuler.right - 26, m_rcRuler.top + 3, m_rcRuler.right - 21, m_rcRuler.bottom - 3);
}

// The ruler keeps its size in pixels. Only the pixels per unit, and with them the ticks and the
// length shown in the tip, change to the new unit.
void COverlayRuler::SetUnits(int nUnits)
{
    m_nUnitMode = nUnits;
    // Not laid out yet: the first layout measures in this unit and takes the default place.
    if (m_dPixelsPerUnit == 0)
        return;
    if (m_pView && m_pView->GetSafeHwnd()) {
        CClientDC dc(m_pView);
        m_dPixelsPerUnit = MeasurePixelsPerUnit(&dc);
    } else {
        m_dPixelsPerUnit = MeasurePixelsPerUnit(nullptr);
    }
    RecomputeLength();
    Invalidate();
}

// Only the region's present place is marked. Code that shifts the ruler must call this before the
// change, to clear the old place, and again after it.
void COverlayRuler::Invalidate()
{
    if (m_pView && m_pView->GetSafeHwnd() && m_rgnArea.GetSafeHandle())
        m_pView->InvalidateRgn(&m_rgnArea, TRUE);
}

void COverlayRuler::LayOut()
{
    if (!m_pView || !m_pView->GetSafeHwnd())
        return;
    CClientDC dc(m_pView);
    // Without painting, Draw only brings the rectangles, region and grips up to date with the
    // zoom, the page origin and the scroll position.
    Draw(&dc, FALSE);
}

void COverlayRuler::KeepInView()
{
    using namespace OverlayRulerImpl;
    // A ruler being dragged is left alone, since its outline on the screen can be erased only
    // while its position is unchanged.
    if (!m_pView || !m_pView->GetSafeHwnd() || m_dPixelsPerUnit == 0 || m_bMoving || m_bRotating)
        return;
    // Where the page's move put it first.
    LayOut();
    CRect client, box;
    m_pView->GetClientRect(&client);
    m_rgnArea.GetRgnBox(&box);
    // The margin that RebuildRegion added is taken off again, so that the ruler and not its margin
    // is held to the view's edge.
    box.DeflateRect(kRegionGrow, kRegionGrow);
    // Past the far edge it comes back in; larger than the view, its start (the move grip) shows.
    auto shift = [](int lo, int hi, int clientLo, int clientHi) {
        // In a view from 0 to 500, a ruler from 450 to 560 is moved by -60. One from 100 to 700
        // would need -200, which puts its start at -100, so it gets -100 and starts at 0.
        int d = hi > clientHi ? clientHi - hi : 0;
        if (lo + d < clientLo)
            d = clientLo - lo;
        return d;
    };
    const CSize d(shift(box.left, box.right, client.left, client.right),
                  shift(box.top, box.bottom, client.top, client.bottom));
    if (d == CSize(0, 0))
        return;
    Invalidate();
    // m_ptLastOrigin is left as it is, so the band's new distance from the page origin is the one
    // later zooms scale.
    OffsetRuler(d);
    UpdateGrips();
    Invalidate();
}

void COverlayRuler::OffsetRuler(CSize d)
{
    m_rcRuler.OffsetRect(d);
    m_rcBand.OffsetRect(d);
    m_rgnArea.OffsetRgn(d.cx, d.cy);
    m_ptPivot += d;
    // Equal end points mean that there is no hairline. They stay at (0, 0), the pair MoveLine
    // works out when the pointer is beside the band.
    if (m_ptLineStart != m_ptLineEnd)
        m_ptLineStart += d, m_ptLineEnd += d;
}

// Zeroing the pixels per unit makes the following Draw measure again and take the default place.
// The region is invalidated first, while it still covers the old one.
void COverlayRuler::Reset(BOOL bPaint)
{
    Invalidate();
    m_dPixelsPerUnit = 0;
    if (m_pView && m_pView->GetSafeHwnd()) {
        CClientDC dc(m_pView);
        Draw(&dc, bPaint);
    }
}

void COverlayRuler::Draw(CDC* pDC, BOOL bPaint)
{
    using namespace OverlayRulerImpl;
    if (!m_pView)
        return;
    // During a drag the ruler's own picture is not painted. The first Draw after the press puts up
    // the outline once; from then on OnMouseMove moves it by erasing and redrawing.
    if (m_bMoving || m_bRotating) {
        if (m_bOutlinePending) {
            m_bOutlinePending = FALSE;
            DrawOutline(pDC);
        }
        return;
    }
    const CPoint scroll = m_pView->GetScrollPosition();
    const float z = m_pView->GetZoom();
    CPoint o;
    m_pView->GetPageOrigin(o);
    // First layout: the zoom and the page origin are stored along with the place, as the base for
    // the next comparison.
    if (m_dPixelsPerUnit == 0) {
        m_dPixelsPerUnit = MeasurePixelsPerUnit(pDC);
        PlaceDefault(pDC);
        m_fLastZoom = z;
        m_dLength = m_rcBand.Width() * 100.0 / z / m_dPixelsPerUnit;
        m_ptLastOrigin = o;
    } else if (z != m_fLastZoom || o != m_ptLastOrigin) {
        // The band is taken relative to the page origin, so it keeps its spot on the page when the
        // origin or the zoom changes.
        int left = m_rcBand.left - m_ptLastOrigin.x, top = m_rcBand.top - m_ptLastOrigin.y, w = m_rcBand.Width();
        m_ptLastOrigin = o;
        if (z != m_fLastZoom) {
            const double lz = m_fLastZoom;
            // This is v * z / lz rounded by adding a half: 72 pixels going from zoom 100 to 150
            // give 108.5, cut to 108. The old zoom is held in lz because m_fLastZoom is
            // overwritten below.
            auto scale = [&](int v) { return Trunc((v * static_cast<double>(z) * 2 + lz) / (lz * 2)); };
            left = scale(left), top = scale(top), w = std::max(scale(w), kMinStrip);
            m_fLastZoom = z;
        }
        left += o.x, top += o.y;
        // Only the width follows the zoom, and not below kMinStrip; the height stays at
        // kBandHeight.
        m_rcBand.SetRect(left, top, left + w, top + kBandHeight);
        PlaceFromBand();
    } else if (scroll.x != m_nLastScrollX || scroll.y != m_nLastScrollY) {
        // The ruler moves against the scroll: going from 0 to 40 shifts it by -40. This branch
        // runs only when zoom and origin are unchanged, so one Draw does not apply both kinds of
        // shift.
        const CSize d(m_nLastScrollX - scroll.x, m_nLastScrollY - scroll.y);
        OffsetRuler(d);
        m_ptLastOrigin += d;
    }
    m_nLastScrollX = scroll.x, m_nLastScrollY = scroll.y;
    UpdateGrips();
    if (!bPaint || !pDC)
        return;
    CRect clip, box;
    pDC->GetClipBox(&clip);
    m_rgnArea.GetRgnBox(&box);
    // Touching the bounding box is enough even where the region itself is missed, because Paint
    // reads and writes the whole box.
    if (!m_rgnArea.RectInRegion(&clip) && !CRect().IntersectRect(&clip, &box))
        return;
    Paint(pDC);
    // The hairline goes on after the picture, which would cover it. It is drawn by inverting, so
    // MoveLine can later take it away the same way.
    if (m_ptLineStart != m_ptLineEnd)
        DrawLine(pDC, m_ptLineStart, m_ptLineEnd);
}

// The work has three stages: an upright picture in key colours is drawn off screen, the pixels now
// on the screen under the region's box are read, and the two are combined in memory and written
// back in one go. Any failure before the write leaves the screen as it was.
void COverlayRuler::Paint(CDC* pDC)
{
    using namespace OverlayRulerImpl;
    const int W = m_rcRuler.Width() + 1, H = m_rcRuler.Height();
    CDC ruler;
    CBitmap bmRuler;
    if (!ruler.CreateCompatibleDC(pDC) || !bmRuler.CreateCompatibleBitmap(pDC, W, H))
        return; // no picture, nothing painted this time
    CBitmap* pOldRuler = ruler.SelectObject(&bmRuler);
    const CRect whole(0, 0, m_rcRuler.Width(), H);
    const CRect band(m_rcBand.left - m_rcRuler.left, m_rcBand.top - m_rcRuler.top, m_rcBand.right - m_rcRuler.left,
                     m_rcBand.bottom - m_rcRuler.top);
    ruler.FillSolidRect(0, 0, W, H, GetSysColor(COLOR_BTNFACE));
    ruler.FillSolidRect(&band, kKey);
    // Two one-pixel frames, the light one a pixel right of and below the dark one, give an
    // engraved edge. The rectangle is first shortened by one so that the second frame stays inside
    // it.
    auto etched = [&](CRect r) {
        r.DeflateRect(0, 0, 1, 1);
        ruler.Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        r.OffsetRect(1, 1);
        ruler.Draw3dRect(&r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT));
    };
    etched(band);
    etched(CRect(3, 3, 8, H - 3));
    etched(CRect(m_rcSizeGrip.left - m_rcRuler.left, 3, m_rcSizeGrip.right - m_rcRuler.left, H - 3));
    etched(whole);
    // The rotate icon: red lets the face through, green darkens it.
    CBitmap icon;
    // If the icon cannot be loaded, the ruler is drawn without it.
    if (icon.LoadBitmap(IDB_OVERLAY_ROTATE)) {
        CDC iconDC;
        iconDC.CreateCompatibleDC(pDC);
        CBitmap* pOldIcon = iconDC.SelectObject(&icon);
        const int ix = whole.right - 12 - 7, iy = 11 - 7;
        for (int y = 0; y < 15; ++y) {
            for (int x = 0; x < 15; ++x) {
                const COLORREF c = iconDC.GetPixel(x, y);
                if (c == kKey)
                    continue;
                if (c == kTick) {
                    const COLORREF b = ruler.GetPixel(ix + x, iy + y);
                    // Each channel falls to about two thirds in whole numbers: 200 gives 66 * 2 =
                    // 132.
                    ruler.SetPixelV(ix + x, iy + y,
                                    RGB(GetRValue(b) / 3 * 2, GetGValue(b) / 3 * 2, GetBValue(b) / 3 * 2));
                } else {
                    ruler.SetPixelV(ix + x, iy + y, c);
                }
            }
        }
        iconDC.SelectObject(pOldIcon);
    }
    // Ticks and labels, green so that the composing picks black or white against the page.
    CPen pen(PS_SOLID, 0, kTick);
    CPen* pOldPen = ruler.SelectObject(&pen);
    CFont* pOldFont = ruler.SelectObject(&m_fontTip);
    ruler.SetBkMode(TRANSPARENT);
    ruler.SetTextColor(kTick);
    const float z = m_pView->GetZoom();
    const double s = CRulerBar::TickStep(m_dPixelsPerUnit, z);
    // Without a positive step there is nothing to space out; the loop below is then skipped and
    // only the "0" is drawn.
    const int n = s > 0 ? CRulerBar::LabelInterval(s, m_nUnitMode) : 1;
    CRect clipBand = band;
    ruler.TextOut(band.left + 2, band.bottom - 12, CString("0"));
    for (int d = 1; s > 0; ++d) {
        // Each position is worked out from d afresh, so truncation does not add up: at step 4.8,
        // tick 1 is at 4 and tick 5 at 24.
        const int x = Trunc(d * s) + band.left;
        if (x >= band.right - 1)
            break;
        BOOL label = FALSE;
        const int len = OverlayRulerImpl::TickLength(d, n, z, m_nUnitMode, &label);
        if (len > 0) {
            ruler.MoveTo(x, band.top + 1);
            ruler.LineTo(x, band.top + 1 + len);
        }
        if (label) {
            CString text;
            // There are 20 ticks to a unit, so tick 10 is labelled 0.5 and tick 20 is labelled 1.
            text.Format("%g", d / 20.0);
            CRect r(x + 2, band.bottom - 12, clipBand.right, clipBand.bottom);
            ruler.DrawText(text, &r, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
        }
    }
    ruler.SelectObject(pOldFont);
    ruler.SelectObject(pOldPen);

    // Compose onto what the screen shows under the region.
    CRect box;
    m_rgnArea.GetRgnBox(&box);
    CDC screen;
    CBitmap bmBox;
    if (!screen.CreateCompatibleDC(pDC) || !bmBox.CreateCompatibleBitmap(pDC, box.Width(), box.Height())) {
        ruler.SelectObject(pOldRuler);
        return;
    }
    CBitmap* pOldBox = screen.SelectObject(&bmBox);
    screen.BitBlt(0, 0, box.Width(), box.Height(), pDC, box.left, box.top, SRCCOPY);
    // Both bitmaps must leave their device contexts before ReadPixels may read them.
    screen.SelectObject(pOldBox);
    ruler.SelectObject(pOldRuler);
    const int BW = box.Width(), BH = box.Height();
    std::vector<COLORREF> src, dst;
    if (!ReadPixels(pDC, bmRuler, W, H, src) || !ReadPixels(pDC, bmBox, BW, BH, dst))
        return;
    auto at = [&](int x, int y) -> COLORREF& { return dst[static_cast<size_t>(y) * BW + x]; };
    // Green becomes black over a light page and white over a dark one.
    auto over = [](COLORREF c, COLORREF page, int blackFrom) {
        if (c == kKey)
            return page;
        if (c == kTick)
            return Sum(page) >= blackFrom ? RGB(0, 0, 0) : RGB(255, 255, 255);
        return c;
    };
    // Exact comparison works here because Snap and PlaceDefault store exactly these values. Such
    // angles allow a pixel for pixel copy; any other angle needs the blending below.
    const BOOL snapped = m_dAngle == 0 || m_dAngle == kPi || m_dAngle == kQuarterTurn || m_dAngle == -kQuarterTurn;
    if (snapped) {
        // At these angles the sine and cosine are 0, 1 or -1, so whole numbers lose nothing.
        const int c = Trunc(m_dCos), sn = Trunc(m_dSin);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                // Turned about the pivot, which is 3 px in from the box's corner when upright.
                const int px = m_ptPivot.x - box.left + (x - kLeftPad) * c - (y - kVertPad) * sn;
                const int py = m_ptPivot.y - box.top + (x - kLeftPad) * sn + (y - kVertPad) * c;
                // Positions outside the box have no entry in dst and must be skipped before at()
                // is used.
                if (px < 0 || py < 0 || px >= BW || py >= BH)
                    continue;
                // The page colour is still in dst at this point, so it serves both as what red
                // shows and as the brightness that decides a green pixel. A white page has 765,
                // which is at least 480, and gives black.
                at(px, py) = over(src[static_cast<size_t>(y) * W + x], at(px, py), 480);
            }
        }
    } else {
        // Here the way is reversed: each pixel of the box looks up its place in the picture, so
        // turning leaves no holes. The centres of box and picture stand for the same point, so the
        // pivot is not needed. dy counts upward, hence the changed signs.
        const double cx = BW / 2.0, cy = BH / 2.0;
        for (int y = 0; y < BH; ++y) {
            BOOL produced = FALSE;
            for (int x = 0; x < BW; ++x) {
                const double dx = x - cx, dy = cy - y;
                const double sx = W / 2.0 + dx * m_dCos - dy * m_dSin;
                const double sy = H / 2.0 - (dx * m_dSin + dy * m_dCos);
                // Positions up to one pixel outside still touch the picture's edge pixels and are
                // blended with the page, which smooths the turned edges.
                if (sx <= -1 || sx >= W || sy <= -1 || sy >= H) {
                    // A row crosses the rectangle in one unbroken run, so once it has been left
                    // the rest of the row can be skipped.
                    if (produced)
                        break;
                    continue;
                }
                produced = TRUE;
                // The page colour is copied before the pixel is overwritten, as all four
                // neighbours are judged against it.
                const COLORREF page = at(x, y);
                const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
                // The fractions are in thousandths, so the four weights add up to 1000000, the
                // divisor below. With fx 250 and fy 0 they are 750000, 250000, 0 and 0.
                const int fx = Trunc((sx - x0) * 1000), fy = Trunc((sy - y0) * 1000);
                long long acc[3] = {0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    const int xx = x0 + (k & 1), yy = y0 + (k >> 1);
                    const int w = ((k & 1) ? fx : 1000 - fx) * ((k >> 1) ? fy : 1000 - fy);
                    COLORREF c = page;
                    // A neighbour outside the picture counts as page colour. Green is resolved to
                    // black or white before the averaging, so no key colour gets mixed into the
                    // result.
                    if (xx >= 0 && yy >= 0 && xx < W && yy < H)
                        c = over(src[static_cast<size_t>(yy) * W + xx], page, 540);
                    acc[0] += GetRValue(c) * w, acc[1] += GetGValue(c) * w, acc[2] += GetBValue(c) * w;
                }
                at(x, y) = RGB(acc[0] / 1000000, acc[1] / 1000000, acc[2] / 1000000);
            }
        }
    }
    WritePixels(pDC, box.left, box.top, BW, BH, dst);
}

int COverlayRuler::TickLengthAt(int d, int n, float fZoom, int nUnits, BOOL* pbLabel)
{
    return OverlayRulerImpl::TickLength(d, n, fZoom, nUnits, pbLabel);
}

// Shows the band, not the whole frame, as it would be with the pending turn and length. The pen
// mode cancels itself, so a second call erases the first, provided that pivot, band and both
// deltas are unchanged in between. The angle is snapped as at the release, so the outline previews
// the final position.
void COverlayRuler::DrawOutline(CDC* pDC)
{
    using namespace OverlayRulerImpl;
    const double w = m_rcBand.Width() + m_nLengthDelta, h = m_rcBand.Height();
    double s = 0, c = 1.0;
    SnappedSinCos(Normalize(m_dAngle + m_dRotateDelta), &s, &c);
    const CPoint p = m_ptPivot;
    const POINT pts[5] = {{p.x + Trunc(w * c - h * s), p.y + Trunc(w * s + h * c)},
                          {p.x + Trunc(w * c), p.y + Trunc(w * s)},
                          {p.x, p.y},
                          {p.x + Trunc(-h * s), p.y + Trunc(h * c)},
                          {p.x + Trunc(w * c - h * s), p.y + Trunc(w * s + h * c)}};
    const int saved = pDC->SaveDC();
    CPen pen(PS_SOLID, 0, GetSysColor(COLOR_WINDOWTEXT));
    pDC->SelectObject(&pen);
    pDC->SetROP2(R2_NOTXORPEN);
    pDC->Polyline(pts, 5);
    pDC->RestoreDC(saved);
}

// Inverting makes the same call both draw and erase the line.
void COverlayRuler::DrawLine(CDC* pDC, CPoint a, CPoint b)
{
    const int saved = pDC->SaveDC();
    pDC->SetROP2(R2_NOT);
    pDC->MoveTo(a);
    pDC->LineTo(b);
    pDC->RestoreDC(saved);
}

// Moves the hairline that crosses the band under the pointer. Only the position along the ruler is
// tested, so it also follows a pointer above or below the band. With the pivot at (100, 200),
// upright, and a pointer at x 130, the line runs from (130, 200) to (130, 218). Beside the band
// both ends stay (0, 0), meaning no line.
void COverlayRuler::MoveLine(CDC* pDC, CPoint point)
{
    using namespace OverlayRulerImpl;
    const CPoint q = ToRuler(point);
    CPoint a(0, 0), b(0, 0);
    if (m_rcBand.left < q.x && q.x < m_rcBand.right) {
        const double x = q.x - m_ptPivot.x, y = m_rcBand.bottom - m_ptPivot.y - 1;
        a = m_ptPivot + CPoint(Trunc(x * m_dCos), Trunc(x * m_dSin));
        b = m_ptPivot + CPoint(Trunc(x * m_dCos - y * m_dSin), Trunc(x * m_dSin + y * m_dCos));
    }
    if (a == m_ptLineStart && b == m_ptLineEnd)
        return;
    // The old line must be inverted away before the new one is drawn and the stored ends are
    // replaced.
    if (m_ptLineStart != m_ptLineEnd)
        DrawLine(pDC, m_ptLineStart, m_ptLineEnd);
    if (a != b)
        DrawLine(pDC, a, b);
    m_ptLineStart = a, m_ptLineEnd = b;
}

BOOL COverlayRuler::OnMouseMove(CPoint point)
{
    using namespace OverlayRulerImpl;
    if (!m_pView || !m_pView->GetSafeHwnd())
        return FALSE;
    CClientDC dc(m_pView);
    if (m_bMoving) {
        // Until Draw has put up the first outline there is none to erase, and a call to
        // DrawOutline would leave a stray one.
        if (!m_bOutlinePending) {
            DrawOutline(&dc);
            const CSize d = point - m_ptPress;
            m_rcRuler.OffsetRect(d);
            m_rcBand.OffsetRect(d);
            // The region is not moved along; OnLButtonUp rebuilds it from the final rectangles.
            m_ptPivot += d;
            m_ptPress = point;
            DrawOutline(&dc);
        }
        return TRUE;
    }
    if (m_bRotating) {
        if (!m_bOutlinePending) {
            DrawOutline(&dc);
            const CPoint c(m_ptPivot.x, m_ptRotateStart.y);
            const CPoint from = m_ptPress - c, to = point - c;
            // A zero vector has no direction and would make DirectionAngle divide by zero, so such
            // a position counts as no turn.
            if ((from.x == 0 && from.y == 0) || (to.x == 0 && to.y == 0))
                m_dRotateDelta = 0;
            else
                m_dRotateDelta = Normalize(DirectionAngle(to.x, to.y) - DirectionAngle(from.x, from.y));
            const CPoint q = ToRuler(point);
            // The change in length is the pointer's distance from c now, less that at the press:
            // 130 against 90 gives 40. The lower limit keeps the ruler at least 60 wide, so one of
            // 110 can lose no more than 50.
            const double now = std::hypot(q.x - c.x, q.y - c.y);
            const double start = std::hypot(m_ptRotateStart.x - c.x, m_ptRotateStart.y - c.y);
            m_nLengthDelta = std::max(Trunc(now - start), 60 - m_rcRuler.Width());
            DrawOutline(&dc);
        }
        return TRUE;
    }
    // The first move after a drag only brings the hairline back; the grips are looked at from the
    // next move on.
    if (m_bLinePending) {
        m_bLinePending = FALSE;
        MoveLine(&dc, point);
        return TRUE;
    }
    const CPoint q = ToRuler(point);
    std::uint8_t kind = 0;
    if (m_rcMoveGrip.PtInRect(q))
        kind = 1;
    else if (m_rcSizeGrip.PtInRect(q))
        kind = 2;
    else if (RotateZone().PtInRect(q))
        kind = 3;
    if (kind == 0) {
        // With no tip showing, a move outside the grips just carries the hairline. If a tip is up,
        // this move is used to remove it.
        if (m_nTipKind == 0) {
            MoveLine(&dc, point);
            return FALSE;
        }
        ShowTip(&dc, 0);
        return TRUE;
    }
    if (kind != m_nTipKind) {
        // The tip must be hidden before m_ptPress changes, because ShowTip works out from
        // m_ptPress where the saved pixels belong.
        ShowTip(&dc, 0);
        m_ptPress = point;
        ShowTip(&dc, kind);
    }
    return TRUE;
}

// What a press does depends on the tip that OnMouseMove last showed: kind 3 starts turning, while
// a press on the ruler with no tip starts a move. In both cases the ruler is invalidated and the
// outline waits for the repaint.
BOOL COverlayRuler::OnLButtonDown(CPoint point)
{
    if (!m_pView || !m_pView->GetSafeHwnd())
        return FALSE;
    if (m_nTipKind == 1 || m_nTipKind == 2)
        return TRUE; // the grips only show their tips
    if (m_nTipKind == 3) {
        CClientDC dc(m_pView);
        // This comes before m_ptPress is overwritten, since the tip is removed at the position
        // held there.
        ShowTip(&dc, 0);
        Invalidate();
        m_bOutlinePending = m_bRotating = TRUE;
        m_ptPress = point;
        m_ptRotateStart = ToRuler(point);
        m_dRotateDelta = 0;
    } else if (m_rcRuler.PtInRect(ToRuler(point))) {
        Invalidate();
        m_bOutlinePending = m_bMoving = TRUE;
        m_ptPress = point;
        m_ptLineStart = m_ptLineEnd = CPoint(0, 0);
    } else {
        return FALSE;
    }
    m_pView->SetCapture();
    return TRUE;
}

BOOL COverlayRuler::OnLButtonUp(CPoint)
{
    if (!m_pView || !m_pView->GetSafeHwnd() || (!m_bRotating && !m_bMoving))
        return FALSE;
    CClientDC dc(m_pView);
    // The last outline is erased before any of the values it was drawn from are changed. If it is
    // still pending, it was not drawn and there is nothing to erase.
    if (!m_bOutlinePending)
        DrawOutline(&dc);
    m_bOutlinePending = FALSE;
    if (m_bRotating) {
        m_bRotating = FALSE;
        // Frame and band grow by the same amount, which keeps the pads. RecomputeLength needs the
        // new band width, so it comes after this.
        m_rcRuler.right += m_nLengthDelta;
        m_rcBand.right += m_nLengthDelta;
        m_nLengthDelta = 0;
        RecomputeLength();
        Snap(m_dAngle + m_dRotateDelta, &m_dAngle, &m_dSin, &m_dCos);
        m_dRotateDelta = 0;
    } else {
        m_bMoving = FALSE;
    }
    m_bLinePending = TRUE;
    RebuildRegion();
    // The drag flags are already cleared here; otherwise Draw would return early without painting
    // the ruler in its new place.
    Draw(&dc, TRUE);
    ::ReleaseCapture();
    return TRUE;
}

BOOL COverlayRuler::HitTest(CPoint point) const
{
    return m_rcRuler.PtInRect(ToRuler(point));
}

// Unlike HitTest this changes the screen: a tip that is showing is removed first, so its saved
// pixels go back before the caller draws anything else there.
BOOL COverlayRuler::HitTestMenu(CPoint point)
{
    if (m_nTipKind != 0 && m_pView && m_pView->GetSafeHwnd()) {
        CClientDC dc(m_pView);
        ShowTip(&dc, 0);
    }
    return HitTest(point);
}

// Kind 0 removes the tip, 1 shows the angle, 2 the length and any other the turning hint. The
// place comes from m_ptPress, which must not change while a tip is up.
void COverlayRuler::ShowTip(CDC* pDC, std::uint8_t nKind)
{
    using namespace OverlayRulerImpl;
    const CPoint p(m_ptPress.x, m_ptPress.y + kTipOffset);
    CDC mem;
    mem.CreateCompatibleDC(pDC);
    if (nKind == 0) {
        if (m_pTipBackground) {
            CBitmap* old = mem.SelectObject(m_pTipBackground.get());
            pDC->BitBlt(p.x, p.y, m_sizeTip.cx, m_sizeTip.cy, &mem, 0, 0, SRCCOPY);
            mem.SelectObject(old);
            m_pTipBackground.reset();
        }
        m_nTipKind = 0;
        return;
    }
    CString text, part;
    if (nKind == 1) {
        part.LoadString(IDS_ANGLE_CAPTION);
        // Screen y grows downward, so a ruler turned clockwise has a positive angle; a quarter
        // turn reads +90.0. The two spaces at the end leave room for the degree circle.
        text.Format(" %+-.1f  ", m_dAngle * 180 / kPi);
        text = part + text;
    } else if (nKind == 2) {
        part.LoadString(m_nUnitMode == RULER_CENTIMETRES ? IDS_UNIT_CENTIMETRES : IDS_UNIT_INCHES);
        text.Format(" %-.2f ", m_dLength);
        text += part + " ";
    } else {
        part.LoadString(IDS_OVERLAY_ROTATE_HINT);
        text = " " + part + " ";
    }
    const int saved = pDC->SaveDC();
    pDC->SelectObject(&m_fontTip);
    const CSize extent = pDC->GetTextExtent(text);
    m_sizeTip = CSize(extent.cx, extent.cy + 4);
    m_pTipBackground = std::make_unique<CBitmap>();
    if (m_pTipBackground->CreateCompatibleBitmap(pDC, m_sizeTip.cx, m_sizeTip.cy)) {
        CBitmap* old = mem.SelectObject(m_pTipBackground.get());
        // The screen is copied before the box is drawn over it, so that kind 0 can put it back.
        mem.BitBlt(0, 0, m_sizeTip.cx, m_sizeTip.cy, pDC, p.x, p.y, SRCCOPY);
        mem.SelectObject(old);
    } else {
        m_pTipBackground.reset();
    }
    CPen pen(PS_SOLID, 0, GetSysColor(COLOR_WINDOWTEXT));
    CBrush brush(GetSysColor(COLOR_INFOBK));
    pDC->SelectObject(&pen);
    pDC->SelectObject(&brush);
    pDC->SetTextColor(GetSysColor(COLOR_INFOTEXT));
    pDC->SetBkMode(TRANSPARENT);
    pDC->Rectangle(p.x, p.y, p.x + m_sizeTip.cx, p.y + m_sizeTip.cy);
    pDC->TextOut(p.x, p.y + 2, text);
    if (nKind == 1)
        pDC->Ellipse(p.x + m_sizeTip.cx - 6, p.y + 3, p.x + m_sizeTip.cx - 2, p.y + 7);
    // The local pen and brush leave pDC here, before they are destroyed at the end of the method.
    pDC->RestoreDC(saved);
    // OnMouseMove reads this to avoid redrawing the same tip, and OnLButtonDown to choose its
    // action.
    m_nTipKind = nKind;
}
