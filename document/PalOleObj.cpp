#include "document/PalOleObj.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "dibcore/DibRegion.h"
#include "document/PalArchive.h"
#include "document/PalDoc.h"
#include "document/PalItem.h"
#include "document/PalPaper.h"
#include "platform/window/ImageList.h"
#include "platform/window/Tracker.h"
#include "textctl/TextCommands.h"
#include "view/PalView.h"

IMPLEMENT_SERIAL(CPalOleObj, CPalObj, 0)

namespace paloleobj_impl {

namespace tc = textctl;

// Least shadow margin, in each direction, of a text object's drawing.
constexpr int kMinMargin = 10;
// A rendered text's mask counts as ink from this level up.
constexpr int kInkThreshold = 250;
constexpr float kRenderZoom = 100.0f;
// Most bytes of the surface a text is drawn through, and the fewest rows of a band.
constexpr long long kBandBytes = 2LL << 20;
constexpr int kBandLead = 128;
// Side of a lock mark, and the step of the object's size that earns another mark.
constexpr int kLockSide = 32;
constexpr int kLockInset = 16;
constexpr COLORREF kLockTransparent = RGB(255, 0, 255);

// The lock mark as an icon, made once from the resource library.
HICON LockIcon()
{
    static HICON icon = [] {
        CImageList list;
        if (!list.Create(CPalOleObj::IDI_LOCK_MARK, kLockSide, 0, kLockTransparent))
            return static_cast<HICON>(nullptr);
        return list.ExtractIcon(0);
    }();
    return icon;
}

// Turned corners of a rectangle and their bounding box.
CRect TurnedBounds(const CRect& r, POINT centre, double dAngle)
{
    POINT pts[4];
    RECT bounds;
    CPalObj::GetRotatedCorners(r, centre, dAngle, pts, &bounds);
    return CRect(bounds);
}

// Page units to whole pixels of the view (sizes only, no scroll or origin).
CSize ToPixels(CPalView* pView, CSize s)
{
    const bool nx = s.cx < 0, ny = s.cy < 0;
    CSize a(std::abs(s.cx), std::abs(s.cy));
    pView->PageToClient(a);
    return CSize(nx ? -a.cx : a.cx, ny ? -a.cy : a.cy);
}

CRect ToPixels(CPalView* pView, const CRect& r)
{
    const CSize tl = ToPixels(pView, CSize(r.left, r.top));
    const CSize br = ToPixels(pView, CSize(r.right, r.bottom));
    return CRect(tl.cx, tl.cy, br.cx, br.cy);
}

// A picture scaled to a rectangle's proportions; a rectangle without extent leaves it alone.
void ScaleToProportions(CDib* pDib, const CRect& r)
{
    const int rw = r.Width(), rh = r.Height();
    if (!pDib || rw <= 0 || rh <= 0)
        return;
    int w = pDib->GetImgWidth(), h = pDib->GetImgHeight();
    if (w > h)
        h = std::max(1, static_cast<int>(static_cast<long long>(w) * rh / rw));
    else
        w = std::max(1, static_cast<int>(static_cast<long long>(h) * rw / rh));
    if (w != pDib->GetImgWidth() || h != pDib->GetImgHeight())
        pDib->Scale(w, h);
}

// An 8-bit picture whose colour table is the grey ramp: its bytes are its levels.
bool IsGreyLevels(const CDib* pDib)
{
    if (!pDib || !pDib->IsValid() || pDib->GetBitCount() != 8 || pDib->GetColorCount() != 256)
        return false;
    const RGBQUAD* table = pDib->m_pBMI->bmiColors;
    for (int i = 0; i < 256; ++i)
        if (table[i].rgbRed != i || table[i].rgbGreen != i || table[i].rgbBlue != i)
            return false;
    return true;
}

// The box of the levels above 0 of a grey mask, in its own coordinates (rows from the top);
// empty when it has none.
CRect InkBounds(const CDib& mask)
{
    const int w = mask.GetImgWidth(), h = mask.GetImgHeight();
    const std::size_t stride = static_cast<std::size_t>(mask.GetLineBytes());
    CRect box(w, h, 0, 0);
    for (int y = 0; y < h; ++y) {
        const BYTE* row = mask.m_pBits + stride * static_cast<std::size_t>(h - 1 - y);
        int x0 = 0;
        while (x0 < w && !row[x0])
            ++x0;
        if (x0 == w)
            continue;
        int x1 = w - 1;
        while (!row[x1])
            --x1;
        box = CRect(std::min<int>(box.left, x0), std::min<int>(box.top, y), std::max<int>(box.right, x1 + 1), y + 1);
    }
    return box.IsRectEmpty() ? CRect(0, 0, 0, 0) : box;
}

// s over d at level a, rounded as the picture library blends.
inline BYTE Blend(int s, int d, int a)
{
    return static_cast<BYTE>((s * a + d * (255 - a) + 127) / 255);
}

// A 24-bit picture through its grey mask (same size, ink: the box of its levels above 0) over
// what an MM_TEXT context shows at corner, the mask moved by offset laid first in the shadow
// colour: the bytes CDib::PaintAlpha gives at the picture's own size, worked on this thread and
// only where ink or shadow falls. A page paints many small texts, and handing each to worker
// threads costs more than the blend. FALSE, nothing painted, when the context cannot be read back.
bool PaintThroughMask(CDC* pDC, CPoint corner, const CDib& picture, const CDib& mask, const CRect& ink,
                      CPoint offset, COLORREF crShadow)
{
    const int pw = picture.GetImgWidth(), ph = picture.GetImgHeight();
    // The window the library would blend: the picture's place within the clip box. Shadow is
    // taken from inside it only.
    CRect window(corner, CSize(pw, ph));
    CRect clip;
    if (pDC->GetClipBox(&clip) != ERROR && !clip.IsRectNull() && !window.IntersectRect(&window, &clip))
        return true;
    // Elsewhere every level is 0: the pixels stay as they are.
    CRect touched = ink + corner;
    if (offset != CPoint(0, 0))
        touched.UnionRect(&touched, CRect(ink + corner + offset));
    CRect area;
    if (ink.IsRectEmpty() || !area.IntersectRect(&window, &touched))
        return true;
    const int w = area.Width(), h = area.Height();
    CDib back;
    CDC mem;
    CBitmap bitmap;
    if (!back.InitDibData(24, w, h, 255) || !mem.CreateCompatibleDC(pDC) || !bitmap.CreateCompatibleBitmap(pDC, w, h))
        return false;
    CBitmap* pOld = mem.SelectObject(&bitmap);
    const bool read = mem.BitBlt(0, 0, w, h, pDC, area.left, area.top, SRCCOPY) &&
                      ::GetDIBits(mem.GetSafeHdc(), bitmap, 0, static_cast<UINT>(h), back.m_pBits, back.m_pBMI,
                                  DIB_RGB_COLORS) == h;
    mem.SelectObject(pOld);
    if (!read)
        return false;
    // Rows from the top, in the picture's coordinates (px, py) for the area's (x, y).
    const std::size_t picStride = static_cast<std::size_t>(picture.GetLineBytes());
    const std::size_t maskStride = static_cast<std::size_t>(mask.GetLineBytes());
    const std::size_t backStride = static_cast<std::size_t>(back.GetLineBytes());
    const auto maskRow = [&](int py) { return mask.m_pBits + maskStride * static_cast<std::size_t>(ph - 1 - py); };
    const CRect inWindow = window - corner;
    const CPoint from = area.TopLeft() - corner;
    const BYTE shade[3] = {GetBValue(crShadow), GetGValue(crShadow), GetRValue(crShadow)};
    const bool shadow = offset != CPoint(0, 0);
    for (int y = 0; y < h; ++y) {
        const int py = from.y + y;
        BYTE* d = back.m_pBits + backStride * static_cast<std::size_t>(h - 1 - y);
        const BYTE* s = picture.m_pBits + picStride * static_cast<std::size_t>(ph - 1 - py) + 3 * from.x;
        const BYTE* m = maskRow(py) + from.x;
        const int sy = py - offset.y;
        const BYTE* ms = shadow && sy >= inWindow.top && sy < inWindow.bottom ? maskRow(sy) : nullptr;
        for (int x = 0; x < w; ++x, d += 3, s += 3) {
            if (shadow) {
                const int sx = from.x + x - offset.x;
                const int a = ms && sx >= inWindow.left && sx < inWindow.right ? ms[sx] : 0;
                for (int c = 0; c < 3; ++c)
                    d[c] = Blend(shade[c], d[c], a);
            }
            const int a = m[x];
            for (int c = 0; c < 3; ++c)
                d[c] = Blend(s[c], d[c], a);
        }
    }
    ::SetDIBitsToDevice(pDC->GetSafeHdc(), area.left, area.top, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0,
                        static_cast<UINT>(h), back.m_pBits, back.m_pBMI, DIB_RGB_COLORS);
    return true;
}

} // namespace paloleobj_impl

CPalOleObj::CPalOleObj() : CPalOleObj(CRect(0, 0, 0, 0), nullptr) {}

CPalOleObj::CPalOleObj(const CRect& rect, CPalPaper* pPaper)
    : CPalObj(rect.left, rect.top, pPaper), m_pItem(nullptr), m_sizeExtent(0, 0), m_nKind(kKindEmbedded),
      m_pPicture(nullptr), m_pMask(nullptr)
{
    m_rectTrack = m_rect = rect;
    m_effect.m_nFlags = 0;
    m_strName = "Ole";
}

CPalOleObj::~CPalOleObj()
{
    FreeCache();
    CPalDoc* pDoc = GetDocSite();
    // A geometric record's snapshots share the item of the live object: it is not theirs.
    if (m_pItem && !(pDoc && pDoc->m_bGeometricRelease)) {
        m_pItem->SetOwner(nullptr);
        m_pItem->Delete();
    }
    m_pItem = nullptr;
}

void CPalOleObj::SetKind(int nKind)
{
    m_nKind = nKind;
    if (m_pItem)
        m_pItem->m_nKind = nKind;
}

void CPalOleObj::SetItem(CPalItem* pItem)
{
    m_pItem = pItem;
    if (m_pItem) {
        m_pItem->SetOwner(this);
        m_pItem->m_nKind = m_nKind;
    }
}

void CPalOleObj::Serialize(CArchive& ar)
{
    using namespace PalArchive;
    CPalObj::Serialize(ar);
    if (!m_bFullArchive)
        return;
    if (ar.IsStoring()) {
        ar << static_cast<WORD>(m_nKind);
        PutInt(ar, m_sizeExtent.cx);
        PutInt(ar, m_sizeExtent.cy);
        ar.WriteObject(m_pItem);
        return;
    }
    WORD kind = 0;
    ar >> kind;
    if (kind != kKindText && kind != kKindImage && kind != kKindEmbedded)
        Refuse();
    const int cx = GetInt(ar);
    const int cy = GetInt(ar);
    if (CPalDoc* pDoc = DocSiteOf(ar))
        pDoc->m_nLastLoadedKind = kind;
    CObject* pRead = ar.ReadObject(RUNTIME_CLASS(CPalItem));
    if (pRead && !ar.LastObjectWasNew())
        Refuse();
    FreeCache();
    if (m_pItem) {
        m_pItem->SetOwner(nullptr);
        m_pItem->Delete();
    }
    m_nKind = kind;
    m_sizeExtent = CSize(cx, cy);
    m_pItem = static_cast<CPalItem*>(pRead);
    SetItem(m_pItem);
}

// ---- activation -------------------------------------------------------------------------------------

BOOL CPalOleObj::ActivateItem(CPalView* pView)
{
    if (!m_pItem)
        return TRUE;
    BOOL result = FALSE;
    if (pView)
        pView->BeginWaitCursor();
    result = m_pItem->DoVerb(0, pView);
    if (pView)
        pView->EndWaitCursor();
    CPalDoc* pDoc = GetDocSite();
    if (pDoc && (m_nKind == kKindImage || m_nKind == kKindText)) {
        auto* pUndo = new CPalUndo(m_nKind == kKindImage ? UNDO_EDIT_IMAGE : UNDO_EDIT_TEXT);
        pUndo->SetPageOf(pDoc);
        pUndo->m_pObject = this;
        // What is typed in place is not a step of its own: the text as it was before comes back
        // by this record.
        if (m_nKind == kKindText)
            SaveState(pUndo->m_stateOther);
        pDoc->RecordUndo(pUndo);
    }
    return result;
}

BOOL CPalOleObj::IsItemInPlaceActive(CPalView* pView)
{
    return m_pItem && m_pItem->IsInPlaceActive() && (!pView || m_pItem->GetActiveView() == pView);
}

void CPalOleObj::DoPrimaryVerb(CPalView* pView)
{
    if (m_pItem)
        m_pItem->DoVerb(0, pView);
}

void CPalOleObj::CloseWithoutSaving()
{
    if (m_pItem)
        m_pItem->Close(OLECLOSE_NOSAVE);
}

void CPalOleObj::CallMenuCom(int nCode)
{
    if (m_pItem)
        m_pItem->CallMenuCom(nCode, 0, 0, 0);
}

void CPalOleObj::DropCachedRendering()
{
    FreeLayerPicture();
    FreeCache();
}

BOOL CPalOleObj::SaveState(CPalControlState& state)
{
    if (!m_pItem || FAILED(m_pItem->SaveObjectState(state.bytes)))
        return FALSE;
    state.rect = m_rect;
    state.extent = m_sizeExtent;
    return TRUE;
}

BOOL CPalOleObj::RestoreState(const CPalControlState& state)
{
    if (!m_pItem || !m_pItem->LoadObjectState(state.bytes))
        return FALSE;
    m_pItem->NoteViewChanged();
    DropCachedRendering();
    m_sizeExtent = state.extent;
    SetRect(state.rect.left, state.rect.top, state.rect.right, state.rect.bottom);
    return TRUE;
}

void CPalOleObj::FreeCache()
{
    delete m_pPicture;
    delete m_pMask;
    m_pPicture = nullptr;
    m_pMask = nullptr;
    m_textHeight = TextHeight{};
}

void CPalOleObj::NotifyChanged()
{
    if (m_pPaper)
        m_pPaper->UpdateObject(this);
}

// ---- overrides of the page object ---------------------------------------------------------------------

void CPalOleObj::GetHitRgn(CRgn& rgn)
{
    CRect r = PalGeo::Normalised(m_rectTrack);
    r.InflateRect(m_effect.m_logPen.lopnWidth.x / 2 + 1, m_effect.m_logPen.lopnWidth.y / 2 + 1);
    rgn.DeleteObject();
    rgn.CreateRectRgnIndirect(&r);
}

void CPalOleObj::Flip(BOOL bH, BOOL bV)
{
    CPalObj::Flip(bH, bV);
    FreeCache();
}

void CPalOleObj::MoveBy(int dx, int dy, CPalView* pView)
{
    CPalObj::MoveBy(dx, dy, pView);
    if (m_pItem && m_pItem->IsInPlaceActive())
        m_pItem->SetItemRects();
}

BOOL CPalOleObj::IsOpaqueContent() const
{
    if (!m_pItem || m_nKind != kKindImage)
        return FALSE;
    return !m_pItem->IsTransparent() && !m_pItem->HasOutLine();
}

BOOL CPalOleObj::IsInPlaceActive() const
{
    return m_pItem && m_pItem->IsInPlaceActive();
}

// ---- drawing ---------------------------------------------------------------------------------------

int CPalOleObj::TextHeightInPage(CPalView* pView)
{
    if (!m_pItem || !pView)
        return 0;
    // The control answers in pixels at its zoom: set the zoom first, then compare in page units.
    m_pItem->SetTextZoom(pView->m_fZoom);
    CSize h(0, m_pItem->TextCommand(textctl::TXT_CONTENT_HEIGHT));
    if (h.cy <= 0)
        return 0;
    pView->ClientToPage(h);
    return h.cy;
}

CSize CPalOleObj::ShadowMargin(float fZoom) const
{
    if (!(m_effect.m_nFlags & CEffect::kFlagShadow))
        return CSize(0, 0);
    return CSize(static_cast<int>(m_effect.m_sizeShadow.cx * fZoom / 100.0f),
                 static_cast<int>(m_effect.m_sizeShadow.cy * fZoom / 100.0f));
}

void CPalOleObj::DrawShape(CDC* pDC, const CRect& rect)
{
    if (m_bOutlining) {
        CPalObj::DrawShape(pDC, rect);
        return;
    }
    if (!m_pItem)
        return;
    CRect r = rect;
    double dAngle = m_dAngle;
    if (m_bByCorners) {
        r = GetCornerFrame();
        dAngle = m_dEdgeAngle;
    }
    const UINT state = m_pItem->GetItemState();
    const BOOL bDirect = state == COleClientItem::activeUIState ||
                         (GetRightAngle(dAngle) == 0 && !m_bFlipH && !m_bFlipV && m_nKind != kKindText);
    if (bDirect) {
        if (m_nKind == kKindImage) {
            m_pItem->SetRotateAngle(0.0);
            m_pItem->SetSrcRectSize(r.Width(), r.Height());
            CPoint corner = r.TopLeft();
            CSize size = r.Size();
            pDC->LPtoDP(&corner);
            pDC->LPtoDP(&size);
            const int saved = pDC->SaveDC();
            pDC->SetMapMode(MM_TEXT);
            pDC->SetViewportOrg(0, 0);
            const CRect device(corner, size);
            m_pItem->DrawItem(pDC, &device, static_cast<DVASPECT>(-1));
            pDC->RestoreDC(saved);
        } else {
            m_pItem->DrawItem(pDC, &r, static_cast<DVASPECT>(-1));
        }
    } else if (m_nKind == kKindImage) {
        CRect device = r;
        pDC->LPtoDP(&device);
        // The control turns its own picture into the box of the turned rectangle.
        const CRect box = paloleobj_impl::TurnedBounds(device, CentreOf(device), dAngle);
        const int saved = pDC->SaveDC();
        pDC->SetMapMode(MM_TEXT);
        pDC->SetViewportOrg(0, 0);
        m_pItem->SetRotateAngle(-dAngle);
        m_pItem->SetSrcRectSize(r.Width(), r.Height());
        m_pItem->DrawItem(pDC, &box, static_cast<DVASPECT>(-1));
        pDC->RestoreDC(saved);
    } else {
        DrawRendered(pDC, r, dAngle);
    }
    if (m_nLock)
        DrawLockMarks(pDC);
    const CPalView* pShowing = PalActiveView();
    if (!pDC->IsPrinting() && !(pShowing && pShowing->m_bRenderingPicture) &&
        (state == COleClientItem::openState || state == COleClientItem::activeUIState)) {
        CRect device = r;
        pDC->LPtoDP(&device);
        const int saved = pDC->SaveDC();
        pDC->SetMapMode(MM_TEXT);
        pDC->SetViewportOrg(0, 0);
        pDC->SetWindowOrg(0, 0);
        const CRect box = PalGeo::Normalised(device);
        CRectTracker tracker(&box, CRectTracker::hatchInside);
        tracker.Draw(pDC);
        pDC->RestoreDC(saved);
    }
}

bool CPalOleObj::TextRenderKey::operator==(const TextRenderKey& o) const
{
    return revision == o.revision && zoom == o.zoom && layout == o.layout && part == o.part && angle == o.angle &&
           flipH == o.flipH && flipV == o.flipV && fill == o.fill && fillType == o.fillType &&
           crFill == o.crFill && gradient.crBegin == o.gradient.crBegin && gradient.crEnd == o.gradient.crEnd &&
           gradient.nFillMode == o.gradient.nFillMode && gradient.nFillOrientation == o.gradient.nFillOrientation &&
           gradient.nFillStyle == o.gradient.nFillStyle;
}

BOOL CPalOleObj::IsRenderingKept() const
{
    // While the control is open or edited in place its text changes without telling.
    return m_pItem && !m_pItem->IsInPlaceActive() && m_pItem->GetItemState() != COleClientItem::openState;
}

void CPalOleObj::DrawRendered(CDC* pDC, CRect r, double dAngle)
{
    using namespace paloleobj_impl;
    CPalView* pView = PalActiveView();
    if (!pView)
        return;
    if (!IsRenderingKept())
        FreeCache();
    const CRect whole = r;
    const CPoint centre = CentreOf(whole);
    CSize margin = ShadowMargin(pView->m_fZoom);
    margin.cx = std::max(std::abs(margin.cx), kMinMargin);
    margin.cy = std::max(std::abs(margin.cy), kMinMargin);
    CRect clip;
    pDC->GetClipBox(&clip);
    clip = PalGeo::Normalised(clip);
    clip.InflateRect(margin);

    // The control measures a text by the width of its last drawing: the first drawing at a new
    // width or zoom is measured again after it, and made once more when the height moved.
    for (int pass = 0; pass < 2; ++pass) {
        const bool measured = m_textHeight.valid && m_textHeight.revision == m_pItem->GetViewRevision() &&
                              m_textHeight.zoom == pView->m_fZoom && m_textHeight.width == whole.Width();
        if (!measured && pass == 0)
            LayTextOut(pView, whole);
        const int height = measured ? m_textHeight.height : TextHeightInPage(pView);
        r = whole;
        if (height > 0 && height + margin.cy + kTextMargin < r.Height()) {
            if (m_bFlipV)
                r.top = r.bottom - (height + margin.cy + kTextMargin);
            else
                r.bottom = r.top + height + margin.cy + kTextMargin;
        }

        // The part of the rectangle that can meet the clip box, found through the turned shape.
        POINT turned[4];
        GetRotatedCorners(r, centre, dAngle, turned, nullptr);
        CRgn shape, clipRgn;
        shape.CreatePolygonRgn(turned, 4, WINDING);
        clipRgn.CreateRectRgnIndirect(&clip);
        shape.CombineRgn(&shape, &clipRgn, RGN_AND);
        CRect seen;
        if (shape.GetRgnBox(&seen) == NULLREGION || seen.IsRectEmpty())
            return;
        CRect part = TurnedBounds(seen, centre, -dAngle);
        if (!part.IntersectRect(&part, &r))
            return;

        // Relative to the object, mirrored as the object is.
        CRect rel = part - r.TopLeft();
        if (m_bFlipH)
            rel = CRect(r.Width() - rel.right, rel.top, r.Width() - rel.left, rel.bottom);
        if (m_bFlipV)
            rel = CRect(rel.left, r.Height() - rel.bottom, rel.right, r.Height() - rel.top);
        TextRenderKey key;
        key.zoom = pView->m_fZoom;
        key.layout = r.Size();
        key.part = rel;
        key.angle = dAngle;
        key.flipH = m_bFlipH;
        key.flipV = m_bFlipV;
        key.fill = (m_effect.m_nFlags & CEffect::kFlagFill) != 0;
        key.fillType = key.fill ? m_effect.m_nFillType : 0;
        key.crFill = key.fill ? m_effect.m_crFill : 0;
        key.gradient = key.fill ? m_effect.m_fillGradient : _FillEffect{};
        key.revision = m_pItem->GetViewRevision();
        if (!(m_pPicture && m_pMask && key == m_renderKey)) {
            if (!RenderPart(pDC, r, rel, dAngle)) {
                FreeCache();
                return;
            }
            key.revision = m_pItem->GetViewRevision();
            m_renderKey = key;
            if (!measured) {
                const int settled = TextHeightInPage(pView);
                m_textHeight = TextHeight{true, m_pItem->GetViewRevision(), pView->m_fZoom, whole.Width(), settled};
                if (settled != height)
                    continue;
            }
        }
        PaintRendered(pDC, pView, part, centre, dAngle);
        return;
    }
}

void CPalOleObj::LayTextOut(CPalView* pView, const CRect& r)
{
    using namespace paloleobj_impl;
    // A drawing of no part: the control lays the text out at the rectangle's width and zoom, as
    // a rendering would, and paints nothing.
    CDC mem;
    CBitmap bitmap;
    if (!mem.CreateCompatibleDC(nullptr) || !bitmap.CreateCompatibleBitmap(&mem, 1, 1))
        return;
    CBitmap* pOld = mem.SelectObject(&bitmap);
    const CSize size = ToPixels(pView, r.Size());
    CRect layout(0, 0, size.cx, size.cy), nothing(0, 0, 0, 0);
    const CRect bounds(0, 0, 1, 1);
    const CRect objectRect = m_rect;
    m_rect = r;
    m_pItem->TextCommand(textctl::TXT_LAYOUT_RECT, reinterpret_cast<LONG_PTR>(&layout));
    m_pItem->TextCommand(textctl::TXT_LAYOUT_PART, reinterpret_cast<LONG_PTR>(&nothing));
    m_pItem->DrawItem(&mem, &bounds, static_cast<DVASPECT>(-1));
    m_rect = objectRect;
    mem.SelectObject(pOld);
}

BOOL CPalOleObj::RenderPart(CDC* pDC, const CRect& r, const CRect& rel, double dAngle)
{
    const CRect objectRect = m_rect;
    m_rect = r; // the layout of the (shortened) rectangle
    const BOOL rendered = RenderItem(rel, m_pPicture, FALSE) && RenderItem(rel, m_pMask, TRUE);
    m_rect = objectRect;
    if (!rendered)
        return FALSE;
    m_pMask->NegateAlpha();
    if (m_bFlipH) {
        m_pPicture->Mirror(DIB_MIRROR_HORZ);
        m_pMask->Mirror(DIB_MIRROR_HORZ);
    }
    if (m_bFlipV) {
        m_pPicture->Mirror(DIB_MIRROR_VERT);
        m_pMask->Mirror(DIB_MIRROR_VERT);
    }
    if (m_effect.m_nFlags & CEffect::kFlagFill)
        FillPicture(pDC, m_pPicture);
    if (dAngle != 0.0) {
        m_pPicture->Rotate(-dAngle, 255);
        m_pMask->Rotate(-dAngle, 0);
    }
    m_rectInk = paloleobj_impl::IsGreyLevels(m_pMask) ? paloleobj_impl::InkBounds(*m_pMask) : CRect(0, 0, 0, 0);
    return TRUE;
}

void CPalOleObj::PaintRendered(CDC* pDC, CPalView* pView, const CRect& part, CPoint centre, double dAngle)
{
    using namespace paloleobj_impl;
    CRect box = TurnedBounds(part, centre, dAngle);
    pDC->LPtoDP(&box);
    box = PalGeo::Normalised(box);
    // Painted at its own size (no resampling at every paint): at the box's corner when upright,
    // about its centre when turned.
    const CSize picture(m_pPicture->GetImgWidth(), m_pPicture->GetImgHeight());
    const CPoint at = dAngle == 0.0 ? box.TopLeft() : box.CenterPoint() - CSize(picture.cx / 2, picture.cy / 2);
    const CRect target(at, picture);
    CPoint offset(0, 0);
    if (m_effect.m_nFlags & CEffect::kFlagShadow) {
        const CSize s = ShadowMargin(pView->m_fZoom);
        offset = CPoint(m_bFlipH ? -s.cx : s.cx, m_bFlipV ? -s.cy : s.cy);
        offset = RotatePoint(offset, dAngle, CPoint(0, 0));
    }
    const int saved = pDC->SaveDC();
    pDC->SetMapMode(MM_TEXT);
    pDC->SetWindowOrg(0, 0);
    pDC->SetViewportOrg(0, 0);
    // On the screen and its memory pictures the kept rendering is blended here; printers and
    // recordings go through the library.
    const bool painted = pDC->GetDeviceCaps(TECHNOLOGY) == DT_RASDISPLAY && !pDC->IsPrinting() &&
                         m_pPicture->GetBitCount() == 24 && IsGreyLevels(m_pMask) &&
                         m_pMask->GetImgWidth() == picture.cx && m_pMask->GetImgHeight() == picture.cy &&
                         PaintThroughMask(pDC, at, *m_pPicture, *m_pMask, m_rectInk, offset, m_effect.m_crShadow);
    if (!painted) {
        const CRect src(0, 0, picture.cx, picture.cy);
        m_pPicture->PaintAlpha(pDC, &target, &src, m_pMask, offset, m_effect.m_crShadow);
    }
    pDC->RestoreDC(saved);
}

int CPalOleObj::TextHeightAt(CPalView* pView, float fZoom)
{
    pView->SaveViewGeometry();
    pView->SetZoomValue(fZoom);
    const int height = TextHeightInPage(pView);
    pView->RestoreViewGeometry();
    return height;
}

BOOL CPalOleObj::RenderText(CPalView* pView, float fZoom, const CRect& part, CDib*& pPicture, CDib*& pMask)
{
    pPicture = pMask = nullptr;
    if (part.Width() <= 0 || part.Height() <= 0)
        return FALSE;
    pView->SaveViewGeometry();
    pView->SetZoomValue(fZoom);
    const CRect objectRect = m_rect;
    m_rect = CRect(CRect(PalGeo::Normalised(m_rectTrack)).TopLeft(), part.Size());
    const BOOL rendered = RenderItem(part, pPicture, FALSE) && RenderItem(part, pMask, TRUE);
    m_rect = objectRect;
    pView->RestoreViewGeometry();
    if (!rendered) {
        delete pPicture;
        delete pMask;
        pPicture = pMask = nullptr;
        return FALSE;
    }
    pMask->NegateAlpha();
    if (m_bFlipH) {
        pPicture->Mirror(DIB_MIRROR_HORZ);
        pMask->Mirror(DIB_MIRROR_HORZ);
    }
    if (m_bFlipV) {
        pPicture->Mirror(DIB_MIRROR_VERT);
        pMask->Mirror(DIB_MIRROR_VERT);
    }
    return TRUE;
}

BOOL CPalOleObj::BurnInEffects(CDC* pDC, CDib* pPicture, CDib* pMask, const CSize* pShadowOffset)
{
    // The shadow goes into the mask too: the text's own shape is kept aside for it.
    CDib shape;
    if (pShadowOffset && !shape.CopyDib(pMask))
        return FALSE;
    const CDib* pShape = pShadowOffset ? &shape : pMask;
    if (m_effect.m_nFlags & CEffect::kFlagFill)
        FillPicture(pDC, pPicture);
    const POINT offset = pShadowOffset ? POINT{pShadowOffset->cx, pShadowOffset->cy} : POINT{0, 0};
    if (!pPicture->FlattenOnWhite(pShape, pShadowOffset ? &offset : nullptr, m_effect.m_crShadow))
        return FALSE;
    if (!pShadowOffset)
        return TRUE;
    // The text's shape moved by the offset, in white: one merge of a single pixel spread over the
    // moved rectangle through the shape, far quicker on large pictures than visiting the mask
    // pixel by pixel.
    const CRect all(0, 0, pMask->GetImgWidth(), pMask->GetImgHeight());
    CDib white;
    return white.InitDibData(24, 1, 1, 255) && pMask->Merge(&white, nullptr, all, all + CPoint(offset), pShape);
}

void CPalOleObj::FillPicture(CDC* pDC, CDib* pPicture)
{
    const CRect all(0, 0, 0, 0);
    if (m_effect.m_nFillType == CEffect::kFillGradient) {
        pPicture->FillGradient(pDC, &m_effect.m_fillGradient, all);
    } else if (m_effect.m_nFillType == CEffect::kFillColour) {
        _FillEffect single{};
        single.crBegin = single.crEnd = m_effect.m_crFill;
        pPicture->FillGradient(pDC, &single, all);
    }
}

BOOL CPalOleObj::RenderItem(const CRect& part, CDib*& pPicture, BOOL bMask)
{
    using namespace paloleobj_impl;
    CPalView* pView = PalActiveView();
    if (!m_pItem || !pView)
        return FALSE;
    // The control lays text out in pixels at its zoom: the drawing is made in pixels too.
    const CRect px = ToPixels(pView, part);
    const CSize size = ToPixels(pView, m_rect.Size());
    const int w = px.Width(), h = px.Height();
    auto fail = [&pPicture] {
        delete pPicture;
        pPicture = nullptr;
        return FALSE;
    };
    if (w <= 0 || h <= 0)
        return fail();
    // The text is drawn a band of rows at a time through one small surface, whose rows go
    // straight into the picture: a large text at a high zoom needs no screen bitmap of its size.
    // The toolkit's rasteriser draws a curve more finely once the shape reaches 120 pixels from
    // its surface's corner: every band after the first is drawn kBandLead rows down, below rows
    // that are not kept, so each letter is drawn exactly as in one drawing of the whole.
    const int band = static_cast<int>(std::min<long long>(h, std::max<long long>(kBandLead, kBandBytes / (4LL * w))));
    const int lead = band < h ? kBandLead : 0;
    auto dib = std::make_unique<CDib>();
    // A memory context of the screen: no window surface is needed for an off-screen drawing.
    CDC mem;
    CBitmap bitmap;
    if (!dib->InitDibData(24, w, h, 255) || !mem.CreateCompatibleDC(nullptr) ||
        !bitmap.CreateCompatibleBitmap(&mem, w, lead + band))
        return fail();
    CBitmap* pOld = mem.SelectObject(&bitmap);
    mem.SetMapMode(MM_TEXT);
    mem.SetWindowOrg(0, 0);
    mem.SetViewportOrg(0, 0);
    // The control is told a new size before the layout of the drawing: telling it makes it
    // record itself, which would use up that layout.
    m_pItem->SyncTextExtent();
    m_pItem->SetTextMaskDraw(bMask);
    // The rows are read as a 24-bit picture of the surface's size would hold them; the header is
    // a copy, since reading fills it in.
    BITMAPINFO info = *dib->m_pBMI;
    const std::size_t stride = dib->GetLineBytes();
    BOOL done = TRUE;
    for (int top = 0; done && top < h; top += band) {
        const int rows = std::min(band, h - top);
        const int down = top == 0 ? 0 : lead; // where the band's first row is drawn
        mem.FillSolidRect(0, 0, w, lead + band, RGB(255, 255, 255));
        CRect layout(-px.left, down - px.top - top, size.cx - px.left, down + size.cy - px.top - top);
        CRect shown(px.left, px.top + top, px.right, px.top + top + rows);
        m_pItem->TextCommand(textctl::TXT_LAYOUT_RECT, reinterpret_cast<LONG_PTR>(&layout));
        m_pItem->TextCommand(textctl::TXT_LAYOUT_PART, reinterpret_cast<LONG_PTR>(&shown));
        const CRect bounds(0, 0, w, lead + band);
        // Storage rows run bottom-up: the band's last row is the lowest stored.
        BYTE* pRows = dib->m_pBits + stride * static_cast<std::size_t>(h - top - rows);
        done = m_pItem->DrawItem(&mem, &bounds, static_cast<DVASPECT>(-1)) &&
               ::GetDIBits(mem.GetSafeHdc(), bitmap, static_cast<UINT>(lead + band - down - rows),
                           static_cast<UINT>(rows), pRows, &info, DIB_RGB_COLORS) == rows;
    }
    mem.SelectObject(pOld);
    if (!done || (bMask && !dib->ConvertToGray(1)))
        return fail();
    delete pPicture;
    pPicture = dib.release();
    return TRUE;
}

void CPalOleObj::RenderToDib(CDib*& pPicture)
{
    using namespace paloleobj_impl;
    pPicture = nullptr;
    if (!m_pItem)
        return;
    const CRect track = PalGeo::Normalised(m_rectTrack);
    if (m_nKind == kKindImage) {
        const CDib* pOwn = m_pItem->GetDibPointer();
        if (!pOwn || !pOwn->IsValid())
            return;
        auto copy = std::make_unique<CDib>();
        if (!copy->CopyDib(pOwn))
            return;
        ScaleToProportions(copy.get(), track);
        pPicture = copy.release();
        return;
    }
    CPalView* pView = PalActiveView();
    if (!pView)
        return;
    const BOOL bShadow = (m_effect.m_nFlags & CEffect::kFlagShadow) != 0;
    const int margin = bShadow ? std::abs(m_effect.m_sizeShadow.cy) : 0;
    CRect r(0, 0, track.Width(), track.Height());
    const int height = TextHeightAt(pView, kRenderZoom);
    if (height > 0 && height + margin + kTextMargin < r.Height())
        r.bottom = r.top + height + margin + kTextMargin;
    CDib* pPic = nullptr;
    CDib* pMask = nullptr;
    const BOOL rendered = RenderText(pView, kRenderZoom, r, pPic, pMask);
    std::unique_ptr<CDib> pic(pPic), mask(pMask);
    FreeCache();
    if (!rendered)
        return;
    const CSize offset = m_effect.m_sizeShadow;
    {
        CClientDC dc(pView);
        if (!BurnInEffects(&dc, pic.get(), mask.get(), bShadow ? &offset : nullptr))
            return;
    }
    std::unique_ptr<CDib> canvas = std::move(pic);
    CDibRegion ink;
    if (ink.InitRgnData(mask.get(), kInkThreshold)) {
        const CRect bounds = ink.GetBouder(1);
        if (!bounds.IsRectEmpty())
            canvas->Crop(bounds);
    }
    ScaleToProportions(canvas.get(), track);
    pPicture = canvas.release();
}

void CPalOleObj::DrawLockMarks(CDC* pDC)
{
    using namespace paloleobj_impl;
    if (pDC->IsPrinting())
        return;
    HICON icon = LockIcon();
    if (!icon)
        return;
    const CRect track = m_rectTrack;
    const int nx = track.Width() / kLockSide, ny = track.Height() / kLockSide;
    CRect r = track;
    r.DeflateRect(kLockInset, kLockInset);
    r.OffsetRect(-kLockInset, -kLockInset);
    POINT corners[4];
    GetRotatedCorners(r, CentreOf(r), m_dAngle, corners, nullptr);
    const bool show[4] = {nx >= 1 && ny >= 1, nx >= 2 && ny >= 1, nx >= 1 && ny >= 2, nx >= 2 && ny >= 2};
    for (int i = 0; i < 4; ++i)
        if (show[i])
            pDC->DrawIcon(corners[i], icon);
}
