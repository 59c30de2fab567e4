// The page view's paint: desktop, paper, objects, page frame and handles, off-screen, then one
// block transfer to the screen.
#include <cstdint>

#include "app/PalApp.h"
#include "dialogs/LayersDlg.h"
#include "dibcore/Dib.h"
#include "dibcore/FillEffect.h"
#include "document/PalDoc.h"
#include "document/PalObj.h"
#include "document/PalPaper.h"
#include "frame/MainFrm.h"
#include "view/PalView.h"

namespace PalViewDrawImpl {

constexpr int kMinDesktopPx = 10; // a desktop smaller than this is not painted
constexpr int kModeTile = 0;
constexpr int kModeStretch = 1;
constexpr int kModeCentre = 2;
constexpr int kModeFit = 3;
// Colour and picture share their numbers between desktop and paper. The pattern value is tested
// for the desktop only, since DrawPaper takes every value other than 0 and 1 as a fill effect.
constexpr int kContentColour = 0;
constexpr int kContentPicture = 1;
constexpr int kContentPattern = 3;
constexpr const char* kPatternFile = "transparent.bmp";

// Division in C++ cuts towards zero, so one is taken off when a remainder is left and the signs
// differ: -5 / 4 gives -1 and becomes -2. PaintTiles needs this for a clip that starts left of or
// above its anchor.
int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Rounds up by flooring the negated value: for 5 and 4, FloorDiv(-5, 4) is -2 and the result is 2.
int64_t CeilDiv(int64_t a, int64_t b)
{
    return -FloorDiv(-a, b);
}

// Paints the part of a picture shown at place (the whole picture stretched there) that meets
// clip. Only the visible source pixels are stretched, so memory follows the clip, not the place;
// the destination is widened to whole source pixels so that neighbouring parts meet exactly.
void PaintPart(CDC* pDC, CDib* pDib, const CRect& place, const CRect& clip)
{
    CRect v;
    if (!v.IntersectRect(&place, &clip) || place.Width() <= 0 || place.Height() <= 0)
        return;
    // The 64-bit sizes make the products below 64-bit too, so a large picture at a high zoom does
    // not overflow them.
    const int64_t w = pDib->GetImgWidth(), h = pDib->GetImgHeight();
    const int64_t pw = place.Width(), ph = place.Height();
    // The source edges round outwards. With a 10-pixel picture placed at 0 to 100 and a visible
    // part from 15 to 25, the source is 1 to 3 and the destination becomes 10 to 30. The
    // destination therefore covers the visible part and can stick out of it, and the context's own
    // clip region trims the excess.
    CRect src(static_cast<int>(FloorDiv((v.left - place.left) * w, pw)),
              static_cast<int>(FloorDiv((v.top - place.top) * h, ph)),
              static_cast<int>(CeilDiv((v.right - place.left) * w, pw)),
              static_cast<int>(CeilDiv((v.bottom - place.top) * h, ph)));
    const CRect dest(static_cast<int>(place.left + src.left * pw / w), static_cast<int>(place.top + src.top * ph / h),
                     static_cast<int>(place.left + src.right * pw / w),
                     static_cast<int>(place.top + src.bottom * ph / h));
    if (src.IsRectEmpty() || dest.IsRectEmpty())
        return;
    pDib->Paint(pDC, &dest, &src);
}

// Tiles of the picture at the zoom, the grid anchored at anchor, over clip.
void PaintTiles(CDC* pDC, CDib* pDib, float fZoom, CPoint anchor, const CRect& clip)
{
    // The zoom is a percentage, so a 64-pixel picture at 50 gives tiles of 32.
    const int tw = static_cast<int>(pDib->GetImgWidth() * fZoom / 100);
    const int th = static_cast<int>(pDib->GetImgHeight() * fZoom / 100);
    // A one-pixel picture below 100 percent comes out as 0 here, which would divide by zero below
    // and leave the loops without a step.
    if (tw <= 0 || th <= 0)
        return;
    // The first tile starts at or before the clip's edge. With an anchor at 10, tiles of 32 and a
    // clip from 0, FloorDiv(-10, 32) is -1 and x0 is -22. Because the grid hangs on the anchor,
    // the tiles move with the page when it scrolls.
    const int64_t x0 = anchor.x + FloorDiv(clip.left - anchor.x, tw) * tw;
    const int64_t y0 = anchor.y + FloorDiv(clip.top - anchor.y, th) * th;
    for (int64_t y = y0; y < clip.bottom; y += th)
        for (int64_t x = x0; x < clip.right; x += tw)
            PaintPart(pDC, pDib, CRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + tw),
                                       static_cast<int>(y + th)),
                      clip);
}

// The largest rectangle of the picture's proportions centred in rect.
CRect FitRect(CRect rect, CDib* pDib)
{
    // The smaller of the two scales decides, and the other direction gets equal borders. A 100 x
    // 100 picture in a 200 x 100 rectangle has sx 2 and sy 1, so 50 comes off the left and the
    // right. A small picture is enlarged, and the zoom plays no part.
    const float sx = static_cast<float>(rect.Width()) / static_cast<float>(pDib->GetImgWidth());
    const float sy = static_cast<float>(rect.Height()) / static_cast<float>(pDib->GetImgHeight());
    if (sx >= sy) {
        const int d = static_cast<int>((rect.Width() - pDib->GetImgWidth() * sy) / 2);
        rect.left += d;
        rect.right -= d;
    } else {
        const int d = static_cast<int>((rect.Height() - pDib->GetImgHeight() * sx) / 2);
        rect.top += d;
        rect.bottom -= d;
    }
    return rect;
}

// One picture laid out in rect by stretch mode; tiles are anchored at anchor.
void PaintLayout(CDC* pDC, CDib* pDib, int nMode, float fZoom, const CRect& rect, CPoint anchor,
                 const CRect& clip)
{
    switch (nMode) {
    case kModeTile:
        PaintTiles(pDC, pDib, fZoom, anchor, clip);
        break;
    case kModeCentre: {
        const int w = static_cast<int>(pDib->GetImgWidth() * fZoom / 100);
        const int h = static_cast<int>(pDib->GetImgHeight() * fZoom / 100);
        const CPoint c = rect.CenterPoint();
        // The far edges are the near ones plus the full size, so an odd size loses no pixel to the
        // halving: a width of 5 runs from c.x - 2 to c.x + 3.
        const CRect place(c.x - w / 2, c.y - h / 2, c.x - w / 2 + w, c.y - h / 2 + h);
        CRect v;
        if (v.IntersectRect(&rect, &clip))
            PaintPart(pDC, pDib, place, v);
        break;
    }
    case kModeStretch:
        PaintPart(pDC, pDib, rect, clip);
        break;
    // Fit lands here, and so does any mode number not listed above.
    default: {
        CRect v;
        if (v.IntersectRect(&rect, &clip))
            PaintPart(pDC, pDib, FitRect(rect, pDib), v);
        break;
    }
    }
}

// Loads a picture file into a new picture; NULL when it cannot be read.
CDib* LoadPicture(const CString& path)
{
    if (path.IsEmpty())
        return nullptr;
    auto* pDib = new CDib;
    // PaintPart and FitRect divide by the picture's size, so a picture without width or height is
    // refused here. The caller owns the one that is returned.
    if (pDib->InitDibData(path) != 1 || pDib->GetImgWidth() <= 0 || pDib->GetImgHeight() <= 0) {
        delete pDib;
        return nullptr;
    }
    return pDib;
}

// Clips the context to rect, within what it clips to already.
void IntersectClip(CDC* pDC, const CRect& rect)
{
    CRgn rgn;
    // Clip regions are in device units, so rect has to be in pixels already. The context keeps its
    // own copy of the region, and the narrowing lasts until the caller's RestoreDC.
    rgn.CreateRectRgnIndirect(&rect);
    pDC->SelectClipRgn(&rgn, RGN_AND);
}

} // namespace PalViewDrawImpl

// Hands out the addresses of the picture pointers rather than the pictures, so that a drawing
// method can load into an empty slot and find the picture there at the next paint.
CPalView::DibCache CPalView::CacheFor(CWnd* pWnd)
{
    // The navigator keeps caches of its own; every other window draws with the page settings'.
    if (auto* pMap = dynamic_cast<CMapview*>(pWnd))
        return {&pMap->m_pPaperDib, &pMap->m_pFrameDib, &pMap->m_pFrameAlpha, &pMap->m_pDesktopDib};
    CPalDoc* pDoc = GetDocument();
    CPageType& pt = pDoc->m_pageType;
    return {&pt.m_pPaperDib, &pt.m_pFrameDib, &pt.m_pFrameAlpha, &pt.m_pDesktopDib};
}

// Shared by the screen path in PaintOffscreen and by RenderPageToDib for exports. The layers go
// down in order: background, objects, page frame. With pStop set the frame is left out. Without a
// paper it returns FALSE, with the background already painted.
BOOL CPalView::PaintPageInto(CDC* pMem, CWnd* pWnd, const CRect& area, CPalObj* pStop, BOOL bClip)
{
    DrawBackground(pMem, pWnd, area);
    CPalPaper* pPaper = GetPaper();
    if (!pPaper)
        return FALSE;
    if (bClip) {
        CRgn clip;
        clip.CreateRectRgn(0, 0, area.Width(), area.Height());
        pMem->SelectClipRgn(&clip, RGN_COPY);
    }
    OnPrepareDC(pMem);
    pPaper->Draw(pMem, this, pStop, CRect(0, 0, 0, 0));

    // The objects were drawn under the mapping set by OnPrepareDC. The frame is placed in client
    // pixels, so the context goes back to one unit per pixel first.
    pMem->SetMapMode(MM_TEXT);
    pMem->SetViewportOrg(0, 0);
    pMem->SetWindowOrg(0, 0);
    if (!pStop)
        DrawPageFrame(pMem, pWnd, area);
    return TRUE;
}

// Composes the page in a bitmap as large as the window's client area and copies it over in one
// step, so no half-drawn state shows. FALSE means that nothing was copied: the client area is
// empty or there is no page.
BOOL CPalView::PaintOffscreen(CDC* pDC, CWnd* pWnd, BOOL bView)
{
    CRect client;
    pWnd->GetClientRect(&client);
    if (client.IsRectEmpty())
        return FALSE;
    CDC mem;
    mem.CreateCompatibleDC(pDC);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(pDC, client.Width(), client.Height());
    CBitmap* pOld = mem.SelectObject(&bitmap);

    if (!PaintPageInto(&mem, pWnd, CRect(0, 0, client.Width(), client.Height()), nullptr, bView)) {
        // Without a page nothing reaches the window.
        mem.SelectObject(pOld);
        return FALSE;
    }

    // Handles are added here and not in PaintPageInto, which keeps them out of exported pictures
    // and out of other windows.
    if (bView) {
        OnPrepareDC(&mem);
        DrawSelectionHandles(&mem);
        mem.SetMapMode(MM_TEXT);
        mem.SetViewportOrg(0, 0);
        mem.SetWindowOrg(0, 0);
    }
    // The view's context arrives with the page mapping set; the bitmap has to go across pixel for
    // pixel.
    pDC->SetMapMode(MM_TEXT);
    pDC->SetViewportOrg(0, 0);
    pDC->SetWindowOrg(0, 0);
    pDC->SetStretchBltMode(COLORONCOLOR);
    pDC->BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    // GDI does not delete a bitmap that is still selected, so the old one goes back before the
    // locals are destroyed.
    mem.SelectObject(pOld);
    return TRUE;
}

void CPalView::OnDraw(CDC* pDC)
{
    if (!AfxGetMainWnd() || !GetDocument())
        return;
    if (!PaintOffscreen(pDC, this, TRUE))
        return;
    UpdateItemRects();
    m_bHasSelection = !m_selection.IsEmpty();
    if (m_bShowRulers)
        RefreshRulerSelection(m_bHasSelection);
    // Drawn straight to the window after the transfer, which would otherwise cover it.
    if (m_bShowOverlay)
        m_overlayRuler.Draw(pDC, TRUE);
    // Shown and marked since its last rebuild, the layers pane follows the page just drawn.
    if (auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        pFrame->m_dlgLayers.Refresh();
}

// Shows the page in another window through the same off-screen path, without selection handles or
// the extra clip.
void CPalView::DrawPageToWnd(CDC* pDC, CWnd* pWnd)
{
    pDC->SetMapMode(MM_TEXT);
    pDC->SetViewportOrg(0, 0);
    if (pWnd && GetDocument())
        PaintOffscreen(pDC, pWnd, FALSE);
}

void CPalView::RefreshRulerSelection(BOOL bHasSelection)
{
    CPalPaper* pPaper = GetPaper();
    // Without a selection the last position and size stay as they were, but the rulers are still
    // updated.
    if (bHasSelection && pPaper) {
        CRect bounds;
        pPaper->GetListBounds(bounds, m_selection);
        PageToClient(bounds);
        m_ptSelPx = bounds.TopLeft();
        m_sizeSelPx = bounds.Size();
    }
    UpdateRulers();
}

CRect CPalView::InnerRect()
{
    CPalDoc* pDoc = GetDocument();
    const CPageType& pt = pDoc->m_pageType;
    const CSize paper = pDoc->GetPaperSize();
    // The margins come off in page units before the conversion, so they scale with the zoom.
    CRect inner(pt.m_nMarginLeft, pt.m_nMarginTop, paper.cx - pt.m_nMarginRight, paper.cy - pt.m_nMarginBottom);
    PageToClient(inner);
    return inner;
}

void CPalView::DrawBackground(CDC* pDC, CWnd* pWnd, CRect rectClip)
{
    // An all-zero rectangle stands for the whole client area, here and in the three drawing
    // methods below.
    if (rectClip.IsRectNull())
        pWnd->GetClientRect(&rectClip);
    // FillSolidRect changes the context's background colour, which the save and restore undo.
    const int saved = pDC->SaveDC();
    pDC->FillSolidRect(&rectClip, ::GetSysColor(COLOR_BTNSHADOW));
    pDC->RestoreDC(saved);
    DrawDesktop(pDC, pWnd, rectClip);
    if (GetDocument()->m_pageType.m_bShowPaper)
        DrawPaper(pDC, pWnd, rectClip);
}

void CPalView::DrawDesktop(CDC* pDC, CWnd* pWnd, CRect rectClip)
{
    using namespace PalViewDrawImpl;
    CPalDoc* pDoc = GetDocument();
    CPageType& pt = pDoc->m_pageType;
    const CSize canvas = pDoc->GetCanvasSize();
    const CSize off = PaperOffset();
    // Page coordinates start at the paper's corner, so the desktop begins at minus the paper's
    // offset: a canvas 3000 wide with an offset of 450 runs from -450 to 2550.
    CRect desk(-off.cx, -off.cy, canvas.cx - off.cx, canvas.cy - off.cy);
    PageToClient(desk);
    if (desk.Width() < kMinDesktopPx || desk.Height() < kMinDesktopPx)
        return;
    if (rectClip.IsRectNull())
        pWnd->GetClientRect(&rectClip);

    const int saved = pDC->SaveDC();
    IntersectClip(pDC, desk);
    const DibCache cache = CacheFor(pWnd);
    // Loaded at the first paint that needs it. A failed load leaves the slot null, and the code
    // below then falls back to the plain colour.
    if (pt.m_nDesktopContent == kContentPicture && *cache.ppDesktop == nullptr)
        *cache.ppDesktop = LoadPicture(pt.m_strDesktopImage);

    if (pt.m_nDesktopContent == kContentPicture && *cache.ppDesktop) {
        PaintLayout(pDC, *cache.ppDesktop, pt.m_nDesktopStretch, m_fZoom, desk, desk.TopLeft(), rectClip);
    } else {
        CDib* pPattern = nullptr;
        if (pt.m_nDesktopContent == kContentPattern) {
            CPalApp* pApp = PalGetApp();
            // The pattern has no cache slot: it is read for each paint and deleted after use.
            pPattern = LoadPicture((pApp ? pApp->m_strExeFolder : CString()) + kPatternFile);
        }
        if (pPattern) {
            PaintTiles(pDC, pPattern, m_fZoom, desk.TopLeft(), rectClip);
            delete pPattern;
        } else {
            // The stored setting follows what is shown; it is written only when it changes.
            if (pt.m_nDesktopContent != kContentColour) {
                pt.m_nDesktopContent = kContentColour;
                pt.SaveProfile(FALSE);
            }
            // The fill covers rectClip, but the clip region holds it to the desktop. A transparent
            // export relies on this branch: it sets the content to colour and m_crDesktop to
            // white, then black, for its two passes.
            pDC->FillSolidRect(&rectClip, pt.m_crDesktop);
        }
    }
    pDC->RestoreDC(saved);
}

void CPalView::DrawPaper(CDC* pDC, CWnd* pWnd, CRect rectClip)
{
    using namespace PalViewDrawImpl;
    CPalDoc* pDoc = GetDocument();
    CPageType& pt = pDoc->m_pageType;
    const CSize paper = pDoc->GetPaperSize();
    CRect page(0, 0, paper.cx, paper.cy);
    PageToClient(page);
    const CRect inner = InnerRect();
    if (rectClip.IsRectNull())
        pWnd->GetClientRect(&rectClip);

    const int saved = pDC->SaveDC();
    CBrush white;
    if (!white.CreateSolidBrush(RGB(255, 255, 255))) {
        pDC->RestoreDC(saved);
        return;
    }
    // The whole sheet is filled before the clip narrows to the inner rectangle, which is why the
    // margins stay white whatever the content.
    pDC->FillRect(&page, &white);
    // Everything below shows inside the margins only.
    IntersectClip(pDC, inner);

    const DibCache cache = CacheFor(pWnd);
    if (pt.m_nPaperContent == kContentPicture && *cache.ppPaper == nullptr)
        *cache.ppPaper = LoadPicture(pt.m_strPaperImage);

    if (pt.m_nPaperContent == kContentPicture && *cache.ppPaper) {
        // Tiles hang on the sheet's corner, not the inner one, so a changed margin crops the
        // pattern without shifting it. The other modes lay the picture out within the margins.
        PaintLayout(pDC, *cache.ppPaper, pt.m_nPaperStretch, m_fZoom, inner, page.TopLeft(), rectClip);
    } else if (pt.m_nPaperContent != kContentColour && pt.m_nPaperContent != kContentPicture) {
        DrawFillEffect(pDC, rectClip, page, &pt.m_paperEffect);
    } else {
        // With a picture as content, this point is reached only when its file could not be loaded.
        if (pt.m_nPaperContent != kContentColour) {
            pt.m_nPaperContent = kContentColour;
            pt.SaveProfile(FALSE);
        }
        pDC->FillSolidRect(&rectClip, pt.m_crPaper);
    }
    pDC->RestoreDC(saved);
}

void CPalView::DrawPageFrame(CDC* pDC, CWnd* pWnd, CRect rectClip)
{
    CPalDoc* pDoc = GetDocument();
    CPageType& pt = pDoc->m_pageType;
    if (!pt.m_bShowPaper || !pt.m_bShowPaperFrame)
        return;
    if (rectClip.IsRectNull())
        pWnd->GetClientRect(&rectClip);
    const CRect f = InnerRect();
    CRect v;
    if (!v.IntersectRect(&f, &rectClip) || v.Width() < 1 || v.Height() < 1)
        return;

    const int saved = pDC->SaveDC();
    const DibCache cache = CacheFor(pWnd);
    if (*cache.ppFrame == nullptr) {
        auto* pDib = new CDib;
        if (pt.m_strPaperFrame.IsEmpty() || !pDib->InitFrameDib(*cache.ppFrameAlpha, pt.m_strPaperFrame)) {
            delete pDib;
            pDC->RestoreDC(saved);
            return;
        }
        *cache.ppFrame = pDib;
        // A frame larger than the inner page is reduced once, when loaded, and its alpha picture
        // to the same size. A smaller one is stretched through the source rectangle below.
        if (pDib->GetImgWidth() > f.Width() || pDib->GetImgHeight() > f.Height()) {
            pDib->Scale(f.Width(), f.Height());
            if (*cache.ppFrameAlpha)
                (*cache.ppFrameAlpha)->Scale(f.Width(), f.Height());
        }
    }
    CDib* pFrame = *cache.ppFrame;
    // Turns the visible part into frame picture pixels. With the inner page at 100 to 500, a
    // picture 200 wide and 300 to 500 visible, the offset gives 200 to 400 and the scaling 100 to
    // 200. The widths cannot be zero, since v is not empty and lies within f.
    CRect src = v;
    src.OffsetRect(-f.left, -f.top);
    src.left = src.left * pFrame->GetImgWidth() / f.Width();
    src.right = src.right * pFrame->GetImgWidth() / f.Width();
    src.top = src.top * pFrame->GetImgHeight() / f.Height();
    src.bottom = src.bottom * pFrame->GetImgHeight() / f.Height();
    pFrame->ConvertTo24Bit();
    pFrame->PaintAlpha(pDC, &v, &src, *cache.ppFrameAlpha, CPoint(0, 0), 0);
    pDC->RestoreDC(saved);
}

// Expects the page mapping on the context, which PaintOffscreen sets just before the call. The
// handles follow the order of m_selectionOrder, so a later object's handles lie over an earlier
// one's.
void CPalView::DrawSelectionHandles(CDC* pDC)
{
    for (POSITION pos = m_selectionOrder.GetHeadPosition(); pos;)
        static_cast<CPalObj*>(m_selectionOrder.GetNext(pos))->DrawHandles(pDC, this);
}
