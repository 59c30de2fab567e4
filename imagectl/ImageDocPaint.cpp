// The painters of the image document: the plain paint through a display copy, the transformed
// render (rotated, with alpha and blend) through its cached copies, and the region borders.
#include <algorithm>
#include <cmath>

#include "dibcore/Blend.h"
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/gdi/Dc.h"

namespace imagedoc_paint {

constexpr BYTE kOpaque = 255;
constexpr BYTE kTransparent = 0;
constexpr BYTE kWhite = 255;
constexpr int kBorderPhases = 8;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhiteColour = 0xFFFFFF;
constexpr COLORREF kForegroundBorder = 0x0000FF;
constexpr COLORREF kBackgroundBorder = 0x00FF00;

long long Area(int w, int h)
{
    return static_cast<long long>(w) * h;
}

// Rotates (x, y) about (cx, cy) by a.
void Turn(double a, double cx, double cy, double& x, double& y)
{
    const double dx = x - cx, dy = y - cy;
    x = cx + dx * std::cos(a) + dy * std::sin(a);
    y = cy + dy * std::cos(a) - dx * std::sin(a);
}

// The bounding box of a rectangle's four corners turned by a about (cx, cy).
CRect TurnedBounds(const CRect& r, double a, double cx, double cy)
{
    const double xs[4] = {double(r.left), double(r.right), double(r.right), double(r.left)};
    const double ys[4] = {double(r.top), double(r.top), double(r.bottom), double(r.bottom)};
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        double x = xs[i], y = ys[i];
        Turn(a, cx, cy, x, y);
        if (i == 0 || x < minX)
            minX = x;
        if (i == 0 || x > maxX)
            maxX = x;
        if (i == 0 || y < minY)
            minY = y;
        if (i == 0 || y > maxY)
            maxY = y;
    }
    return CRect(static_cast<int>(minX), static_cast<int>(minY), static_cast<int>(maxX),
                 static_cast<int>(maxY));
}

CRect Normalised(const RECT& r)
{
    return CRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom));
}

} // namespace imagedoc_paint

// ---- plain paint --------------------------------------------------------------------------------

void CImageDoc::PaintPicture(CDC* pDC, CDib* pPicture, const CRect& dest, const CBlend* pBlend)
{
    if (m_pOwner->m_bFeatherView) {
        // The selection has the image's size; a scaled copy feathers with a selection of its own size.
        CDibRegion scaled;
        const CDibRegion* sel = m_pSelection;
        if (sel && (sel->m_nWidth != pPicture->GetImgWidth() || sel->m_nHeight != pPicture->GetImgHeight())) {
            const RECT all = {-1, -1, -1, -1};
            sel = sel->ScaleCrop(&scaled, pPicture->GetImgWidth(), pPicture->GetImgHeight(), all) ? &scaled
                                                                                                  : nullptr;
        }
        pPicture->PaintCropFuzzy(pDC, sel, dest, m_pOwner->m_nFeatherWidth, m_pOwner->m_nFeatherMode);
        return;
    }
    // A picture already at the destination's size is put as it is: scaling at 1:1 would only
    // copy it, and a page paints many such pictures.
    if (!pBlend && pPicture->GetBitCount() == 24 && pDC->GetDeviceCaps(TECHNOLOGY) == DT_RASDISPLAY &&
        !pDC->IsPrinting() && pDC->GetMapMode() == MM_TEXT &&
        pDC->GetWindowOrg() == CPoint(0, 0) && pDC->GetViewportOrg() == CPoint(0, 0)) {
        const CRect d = imagedoc_paint::Normalised(dest);
        if (d.Width() == pPicture->GetImgWidth() && d.Height() == pPicture->GetImgHeight()) {
            ::SetDIBitsToDevice(pDC->GetSafeHdc(), d.left, d.top, static_cast<DWORD>(d.Width()),
                                static_cast<DWORD>(d.Height()), 0, 0, 0, static_cast<UINT>(d.Height()),
                                pPicture->m_pBits, pPicture->m_pBMI, DIB_RGB_COLORS);
            return;
        }
    }
    pPicture->PaintCrop(pDC, nullptr, pBlend, dest, m_pOwner->m_crDisplay, FALSE);
}

void CImageDoc::Paint(CDC* pDC, CRect dest)
{
    using imagedoc_paint::Area;
    if (!HasImage())
        return;
    const CBlend* blend = m_pOwner->m_bCtrlUIActive ? nullptr : m_pBlend;
    if (2 * Area(dest.Width(), dest.Height()) > Area(m_pImage->GetImgWidth(), m_pImage->GetImgHeight()))
        PaintPicture(pDC, m_pImage, dest, blend);
    else
        PaintScaled(pDC, dest);
}

void CImageDoc::PaintScaled(CDC* pDC, CRect dest)
{
    // The copy is made at the destination's size and kept while that size stays: a picture shown
    // at a zoom is the one scaled for that zoom, never a copy made for another one scaled again.
    const bool reuse = m_pDisplayCopy && m_pDisplayCopy->IsValid() && !m_bDisplayDirty &&
                       m_pDisplayCopy->GetImgWidth() == dest.Width() &&
                       m_pDisplayCopy->GetImgHeight() == dest.Height();
    if (!reuse) {
        m_bDisplayDirty = FALSE;
        delete m_pDisplayCopy;
        m_pDisplayCopy = new CDib;
        const RECT all = {-1, -1, -1, -1};
        if (!m_pImage->ScaleCrop(m_pDisplayCopy, dest.Width(), dest.Height(), all)) {
            DibNotePaintFailure();
            return;
        }
    }
    PaintPicture(pDC, m_pDisplayCopy, dest, m_pOwner->m_bCtrlUIActive ? nullptr : m_pBlend);
}

// ---- transformed render -------------------------------------------------------------------------

CSize CImageDoc::RenderSize(CRect dest, double angle, int srcWidth, int srcHeight) const
{
    if (!HasImage() || dest.Width() < 1 || dest.Height() < 1)
        return CSize(0, 0);
    if (srcWidth <= 0 || srcHeight <= 0) {
        // Without a frame size the picture's own proportions stand in for it.
        srcWidth = m_pImage->GetImgWidth();
        srcHeight = m_pImage->GetImgHeight();
    }
    const double s = std::fabs(std::sin(angle)), c = std::fabs(std::cos(angle));
    const double span = srcWidth * c + srcHeight * s;
    if (!(span > 0))
        return CSize(0, 0);
    const double scale = dest.Width() / span;
    double W = std::trunc(srcWidth * scale), H = std::trunc(srcHeight * scale);
    const int special = ThIsSpecialAngle(angle);
    if (special == 0 || special == 180) {
        W = dest.Width();
        H = dest.Height();
    }
    // A small picture renders at the destination's size, but never past the working limit: a
    // printer's scale would ask for more pixels than any picture may have.
    const long long area = imagedoc_paint::Area(m_pImage->GetImgWidth(), m_pImage->GetImgHeight());
    const double P =
        static_cast<double>(area > kSmallPicturePixels ? std::min(area, kMaxRenderPixels) : kMaxRenderPixels);
    if (W * H >= P) {
        const double f = std::sqrt(W * H / P);
        W = std::trunc(W / f);
        H = std::trunc(H / f);
    }
    if (W < 1 || H < 1 || W > INT_MAX || H > INT_MAX)
        return CSize(0, 0);
    return CSize(static_cast<int>(W), static_cast<int>(H));
}

BOOL CImageDoc::RebuildRender(int W, int H, double angle, double scale, int srcWidth, int srcHeight)
{
    using namespace imagedoc_paint;
    if (!m_pRenderCopy->CopyDib(m_pImage))
        return FALSE;
    if (!m_pRenderCopy->Scale(W, H, DIB_SCALE_FAST))
        return FALSE;
    if (m_pRenderCopy->GetBitCount() != 1)
        m_pRenderCopy->ConvertTo24Bit();
    delete m_pRenderAlpha;
    m_pRenderAlpha = nullptr;
    if (m_pAlpha || !m_bFrame) {
        m_pRenderAlpha = new CDib;
        BOOL ok = m_pAlpha
                      ? m_pRenderAlpha->CopyDib(m_pAlpha) && m_pRenderAlpha->Scale(W, H, DIB_SCALE_SMOOTH)
                      : m_pRenderAlpha->InitDibData(8, W, H, kOpaque);
        if (!ok) {
            delete m_pRenderAlpha;
            m_pRenderAlpha = nullptr;
            return FALSE;
        }
        // A softened edge, so the turned cut-out shows no stairs.
        m_pRenderAlpha->DoFilter(1, 1);
        // Upright, turning would only copy the pixels.
        if (ThIsSpecialAngle(angle) != 0) {
            m_pRenderAlpha->Rotate(angle, kTransparent);
            m_pRenderCopy->Rotate(angle, kWhite);
        }
    } else {
        const COLORREF centre =
            m_pRenderCopy->GetPointColor(m_pRenderCopy->GetImgWidth() / 2, m_pRenderCopy->GetImgHeight() / 2);
        const int grey = (30 * GetRValue(centre) + 59 * GetGValue(centre) + 11 * GetBValue(centre)) / 100;
        m_pRenderCopy->Rotate(angle, static_cast<BYTE>(grey));
    }
    if (m_pBlend && m_pBlend->m_pMask && m_pRenderBlend) {
        if (!m_pRenderBlend->m_pMask->CopyDib(m_pBlend->m_pMask))
            return FALSE;
        m_pRenderBlend->m_nMode = m_pBlend->m_nMode;
        m_pRenderBlend->m_nAlpha = m_pBlend->m_nAlpha;
        // A record without a reference size refers to the frame's own size.
        const LONG baseW = m_pBlend->m_nWidth > 0 ? m_pBlend->m_nWidth : srcWidth;
        const LONG baseH = m_pBlend->m_nHeight > 0 ? m_pBlend->m_nHeight : srcHeight;
        const float fx = static_cast<float>(srcWidth) / baseW;
        const float fy = static_cast<float>(srcHeight) / baseH;
        const double sx = scale * fx, sy = scale * fy;
        const int refW = static_cast<int>(baseW * sx);
        const int refH = static_cast<int>(baseH * sy);
        CRect rc(static_cast<int>(m_pBlend->m_rect.left * sx), static_cast<int>(m_pBlend->m_rect.top * sy),
                 static_cast<int>(m_pBlend->m_rect.right * sx),
                 static_cast<int>(m_pBlend->m_rect.bottom * sy));
        const int mw = rc.Width(), mh = rc.Height();
        const double cx = refW / 2.0, cy = refH / 2.0;
        rc = TurnedBounds(rc, -angle, cx, cy);
        const CRect box = TurnedBounds(CRect(0, 0, refW, refH), -angle, cx, cy);
        rc.OffsetRect(-box.left, -box.top);
        m_pRenderBlend->m_rect = rc;
        m_pRenderBlend->m_nWidth = box.Width();
        m_pRenderBlend->m_nHeight = box.Height();
        if (mw > 0 && mh > 0)
            m_pRenderBlend->m_pMask->Scale(mw, mh, DIB_SCALE_FAST);
        m_pRenderBlend->m_pMask->Rotate(angle, kTransparent);
    }
    return TRUE;
}

void CImageDoc::PaintTransformed(CDC* pDC, CRect dest, double angle, int srcWidth, int srcHeight)
{
    if (!HasImage())
        return;
    const CSize size = RenderSize(dest, angle, srcWidth, srcHeight);
    const int W = size.cx, H = size.cy;
    if (W < 1 || H < 1)
        return;
    if (srcWidth <= 0 || srcHeight <= 0) {
        srcWidth = m_pImage->GetImgWidth();
        srcHeight = m_pImage->GetImgHeight();
    }
    const double span = srcWidth * std::fabs(std::cos(angle)) + srcHeight * std::fabs(std::sin(angle));
    const double scale = dest.Width() / span;

    // Made again for any other size: the turned picture shown at a zoom is the one made for it.
    bool rebuild = !(m_dRenderAngle == angle && !m_bRenderDirty && m_nRenderWidth == W && m_nRenderHeight == H);
    if (!m_pRenderCopy) {
        m_pRenderCopy = new CDib;
        rebuild = true;
    }
    if (!m_pBlend) {
        delete m_pRenderBlend;
        m_pRenderBlend = nullptr;
    } else if (!m_pRenderBlend) {
        m_pRenderBlend = new CBlend;
        m_pRenderBlend->m_pMask = new CDib;
        rebuild = true;
    }
    m_bRenderDirty = FALSE;
    m_dRenderAngle = angle;
    m_nRenderWidth = W;
    m_nRenderHeight = H;
    if (rebuild && !RebuildRender(W, H, angle, scale, srcWidth, srcHeight)) {
        // Nothing usable was built: the next paint tries again.
        m_bRenderDirty = TRUE;
        DibNotePaintFailure();
        return;
    }
    const CImageCtrl& owner = *m_pOwner;
    if (owner.m_bFlatRender && m_pRenderAlpha)
        m_pRenderAlpha->PaintCrop(pDC, nullptr, nullptr, dest, owner.m_crDisplay, m_bFrame);
    else if (!owner.m_bAlphaRender)
        m_pRenderCopy->PaintCrop(pDC, nullptr, m_pRenderBlend, dest, owner.m_crDisplay, m_bFrame);
    else {
        m_pRenderCopy->SetBlurEdge(owner.m_bEdgeBlur);
        m_pRenderCopy->PaintCropRgn(pDC, m_pRenderAlpha, m_pRenderBlend, dest, m_bFrame);
    }
}

// ---- borders ------------------------------------------------------------------------------------

void CImageDoc::PaintRegionBorder(CDC* pDC, const CDibRegion* pRegion, CDibRegion*& pBorder,
                                  const CRect& bounds, const CRect& clip, BOOL bRescale, COLORREF crFirst,
                                  COLORREF crSecond, int nPhase, bool bCover)
{
    if (!pRegion) {
        delete pBorder;
        pBorder = nullptr;
        return;
    }
    if (bRescale) {
        delete pBorder;
        pBorder = nullptr;
    }
    if (!pBorder) {
        pBorder = new CDibRegion;
        // The clip box in the coordinates of the scaled region.
        CRect part(clip);
        part.OffsetRect(-bounds.left, -bounds.top);
        const BOOL scaled = bCover ? pRegion->ScaleCropCover(pBorder, bounds.Width(), bounds.Height(), part)
                                   : pRegion->ScaleCrop(pBorder, bounds.Width(), bounds.Height(), part);
        if (!scaled) {
            delete pBorder;
            pBorder = nullptr;
            return;
        }
        pBorder->CreateBord(clip.left == bounds.left, clip.top == bounds.top, clip.right == bounds.right,
                            clip.bottom == bounds.bottom);
    }
    pBorder->PaintBorder(pDC, clip, crFirst, crSecond, nPhase);
}

void CImageDoc::PaintBorders(CDC* pDC, CRect bounds, BOOL bRescale)
{
    using namespace imagedoc_paint;
    HWND hWnd = WindowFromDC(pDC->GetSafeHdc());
    if (!hWnd)
        return;
    CRect clip;
    pDC->GetClipBox(&clip);
    m_nBorderPhase = m_nBorderPhase - 1 < 0 ? kBorderPhases - 1 : m_nBorderPhase - 1;
    PaintRegionBorder(pDC, m_pSelection, m_pSelectionBorder, bounds, clip, bRescale, kBlack, kWhiteColour,
                      m_nBorderPhase);
    if (m_nRegionMode == 0) {
        // Not shown in selection mode; kept for the clip box they were made for, they would be
        // drawn at the old places once shown again.
        if (bRescale) {
            delete m_pForegroundBorder;
            m_pForegroundBorder = nullptr;
            delete m_pBackgroundBorder;
            m_pBackgroundBorder = nullptr;
        }
        return;
    }
    // Marker strokes are a few pixels wide: shrunk by nearest samples they would fall apart.
    PaintRegionBorder(pDC, m_pForeground, m_pForegroundBorder, bounds, clip, bRescale, kForegroundBorder,
                      kForegroundBorder, 0, true);
    PaintRegionBorder(pDC, m_pBackground, m_pBackgroundBorder, bounds, clip, bRescale, kBackgroundBorder,
                      kBackgroundBorder, 0, true);
}
