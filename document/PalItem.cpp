/*
 * Ties an OLE control, an image or a text box, to the page object that owns it. Changes in the
 * control arrive through OnChange, OnChangeItemPosition and OnControlEvent and become a new
 * rectangle, a repaint or an undo step of the owner; calls the other way go through the control's
 * dispatch interface. The owner's m_rect is in page units and its m_sizeExtent in HIMETRIC, and
 * comparing the recorded extent with the control's shows whether a resize is due. OwnerKind picks
 * the image or the text path.
 */
#include "document/PalItem.h"

#include <cstdlib>

#include "app/PalApp.h"

#include "document/Image.h"
#include "document/PalDoc.h"
#include "document/PalOleObj.h"
#include "document/PalPaper.h"
#include "textctl/TextCommands.h"
#include "view/PalView.h"

IMPLEMENT_SERIAL(CPalItem, CControlItem, 0)

CPalView* PalActiveView()
{
    // Both casts give null for a missing or different window, so callers have to allow for having
    // no view.
    auto* pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    return pFrame ? dynamic_cast<CPalView*>(pFrame->GetActiveView()) : nullptr;
}

namespace palitem_impl {

namespace tc = textctl;

// A text object grows by more than this before its control's placement is corrected.
constexpr int kTextGrowth = 2;
// The client pixel at which the text control puts a rectangle it could not place itself.
constexpr int kTextAnchor = 3;

// One call into the image control; none when the item has no dispatch interface.
template <class R, class F> R OnImage(CPalItem* pItem, R none, F call)
{
    LPUNKNOWN p = pItem->GetControlDispatch(IID_IDispatch);
    if (!p)
        return none;
    CImageDispatch driver(static_cast<LPDISPATCH>(p));
    return call(driver);
}

// The same, dropping the framework's OLE exception (the caller's value stands).
template <class R, class F> R OnImageCaught(CPalItem* pItem, R none, F call)
{
    // Framework exceptions are caught by pointer and must be deleted here. COleDispatchException
    // does not derive from COleException, so an error the control itself raises through dispatch
    // still reaches the caller.
    try {
        return OnImage(pItem, none, call);
    } catch (COleException* e) {
        e->Delete();
        return none;
    }
}

// One call into the text control through a plain driver.
template <class R, class F> R OnText(CPalItem* pItem, R none, F call)
{
    LPUNKNOWN p = pItem->GetControlDispatch(IID_IDispatch);
    if (!p)
        return none;
    // The driver takes over the reference that GetControlDispatch counted and releases it when it
    // goes out of scope, so there is no Release here.
    COleDispatchDriver driver(static_cast<LPDISPATCH>(p));
    return call(driver);
}

// Text commands that only ask or set up the next drawing: the text stays as it was.
bool IsTextQuery(LONG code)
{
    switch (code) {
    case tc::TXT_IS_BOLD:
    case tc::TXT_IS_ITALIC:
    case tc::TXT_GET_ALIGN:
    case tc::TXT_LAYOUT_RECT:
    case tc::TXT_LAYOUT_PART:
    case tc::TXT_CONTENT_HEIGHT:
    case tc::TXT_WRITE_FILE:
        return true;
    // A code not listed counts as a change, so a new command that merely asks needs its own case
    // above, or TextCommand will note a view change for it.
    default:
        return false;
    }
}

} // namespace palitem_impl

CPalItem::CPalItem(CPalDoc* pContainer, CPalOleObj* pOwner)
    : CControlItem(pContainer), m_pOwner(pOwner), m_sizeTextExtent(0, 0)
{
}

CPalItem::~CPalItem() = default;

CPalDoc* CPalItem::GetDocument() const
{
    // The cast holds because the constructor accepts no other document class; a null document
    // stays null.
    return static_cast<CPalDoc*>(COleClientItem::GetDocument());
}

CPalObj* CPalItem::GetPalObj() const
{
    return m_pOwner;
}

// An item without an owner answers with its own m_nKind, which Serialize takes from the document
// while loading.
int CPalItem::OwnerKind() const
{
    return m_pOwner ? m_pOwner->m_nKind : m_nKind;
}

void CPalItem::RepaintOwner()
{
    if (m_pOwner)
        m_pOwner->NotifyChanged();
}

// ---- framework overrides ------------------------------------------------------------------------

void CPalItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        if (OwnerKind() == kKindImage) {
            CPalDoc* pDoc = GetDocument();
            // Set before the base class writes the control, so the mode is in force for that
            // write. Mode 0 needs a document with compression switched off; with no document the
            // mode is 1.
            SetCompressMode(pDoc && !pDoc->m_bCompressPictures ? 0 : 1);
        }
    } else if (CPalDoc* pDoc = dynamic_cast<CPalDoc*>(ar.m_pDocument)) {
        // The record names the class this kind accepts; anything else is an archive error.
        m_nKind = pDoc->m_nLastLoadedKind;
    }
    CControlItem::Serialize(ar);
    if (!ar.IsStoring())
        NoteViewChanged();
}

// Handles a notice from the control in two steps: first the document is marked or the base class
// told, then the owner is resized or repainted. While SyncTextExtent is setting the extent, the
// notice is dropped altogether, otherwise the page's own resize would come back as a change made
// by the control.
void CPalItem::OnChange(OLE_NOTIFICATION nCode, DWORD dwParam)
{
    // The extent the object itself gave its text: nothing changed that the page does not know.
    if (m_bSyncingExtent)
        return;
    NoteViewChanged();
    if (nCode != OLE_CHANGED) {
        CControlItem::OnChange(nCode, dwParam);
    } else if (CPalDoc* pDoc = GetDocument()) {
        // The framework would lay the whole page out again; only the object has changed.
        pDoc->SetModifiedFlag(TRUE);
    }
    if (nCode == OLE_CHANGED) {
        CSize extent;
        // Equal extents mean new content at the old size, so a repaint is enough; the same goes
        // for a control with no cached extent.
        if (GetCachedExtent(&extent) && m_pOwner && extent != m_pOwner->m_sizeExtent)
            ApplyExtentChange(extent.cx, extent.cy);
        else
            RepaintOwner();
    } else if (nCode == OLE_CHANGED_STATE || nCode == OLE_CHANGED_ASPECT) {
        RepaintOwner();
    }
}

// Takes over an extent, in HIMETRIC, that the control reports. An idle image is resized from its
// top left corner: 2540 by 1270 is 1 by 0.5 inch, or 100 by 50 page units. Text keeps its
// rectangle and just records the extent.
void CPalItem::ApplyExtentChange(int cx, int cy)
{
    if (!m_pOwner || m_pOwner->m_sizeExtent == CSize(cx, cy))
        return;
    CRect r = m_pOwner->m_rect;
    CSize record(cx, cy);
    if (m_pOwner->m_sizeExtent == CSize(0, 0) || !IsInPlaceActive()) {
        if (OwnerKind() == kKindImage)
            r = CRect(r.TopLeft(), CSize(HimetricToPage(cx), HimetricToPage(cy)));
    } else {
        // An active control follows the object, not the other way round.
        record = CSize(PageToHimetric(r.Width()), PageToHimetric(r.Height()));
    }
    // Repainting before and after the move covers both the old rectangle and the new one.
    RepaintOwner();
    m_pOwner->m_sizeExtent = record;
    m_pOwner->SetRect(r.left, r.top, r.right, r.bottom);
    RepaintOwner();
}

// Brings the owner into line with the control's cached extent and returns TRUE if the two
// differed. Unlike ApplyExtentChange it scales the present rectangle, so an object that was
// stretched on the page keeps its stretch.
BOOL CPalItem::UpdateFromExtent()
{
    CSize cached;
    if (!m_pOwner || !GetCachedExtent(&cached) || cached == m_pOwner->m_sizeExtent)
        return FALSE;
    CRect r = m_pOwner->m_rect;
    const CSize recorded = m_pOwner->m_sizeExtent;
    if (recorded.cx == 0 || recorded.cy == 0) {
        // Nothing to scale by: the object takes the control's extent.
        r = CRect(r.TopLeft(), CSize(HimetricToPage(cached.cx), HimetricToPage(cached.cy)));
    } else if (!IsInPlaceActive()) {
        // With a width of 200, a recorded extent of 5080 and a cached one of 2540, the new width
        // is 100. MulDiv multiplies in 64 bits and rounds, and the zero test above keeps the
        // divisor valid.
        r.right = r.left + MulDiv(r.Width(), cached.cx, recorded.cx);
        r.bottom = r.top + MulDiv(r.Height(), cached.cy, recorded.cy);
    }
    m_pOwner->SetRect(r.left, r.top, r.right, r.bottom);
    // Recorded even when an active control left the rectangle alone, so the same extent is not
    // handled twice.
    m_pOwner->m_sizeExtent = cached;
    RepaintOwner();
    return TRUE;
}

void CPalItem::OnGetItemPosition(CRect& rPosition)
{
    if (!m_pOwner) {
        CControlItem::OnGetItemPosition(rPosition);
        return;
    }
    // An object with no size yet takes one from its control first, so this query can change the
    // owner's rectangle.
    if (m_pOwner->m_rect.IsRectEmpty())
        UpdateFromExtent();
    const CRect r = m_pOwner->m_rect;
    auto* pView = dynamic_cast<CPalView*>(GetActiveView());
    if (!pView)
        pView = PalActiveView();
    // With no view there is no mapping to apply, and the caller gets page units instead of client
    // pixels.
    if (!pView) {
        rPosition = r;
        return;
    }
    if (OwnerKind() == kKindImage) {
        // Corner and size apart: the size stays positive whatever the mapping does.
        CPoint corner = r.TopLeft();
        CSize size = r.Size();
        pView->PageToClient(corner);
        pView->PageToClient(size);
        rPosition = CRect(corner, size);
    } else {
        rPosition = r;
        pView->PageToClient(rPosition);
    }
}

// Answers a control that asks for a new place, given in client pixels. The owner's rectangle
// follows the request in page units, and the base class then receives the request, corrected where
// needed. Without an owner or an active view the request goes straight to the base class.
BOOL CPalItem::OnChangeItemPosition(const CRect& rectPos)
{
    using namespace palitem_impl;
    CRect requested = rectPos;
    auto* pView = dynamic_cast<CPalView*>(GetActiveView());
    // The place the item was given, asked for again, is no move: pixels do not round back to the
    // page units they came from.
    CRect given;
    if (m_pOwner && pView) {
        OnGetItemPosition(given);
        if (given == requested)
            return CControlItem::OnChangeItemPosition(requested);
    }
    if (m_pOwner && pView) {
        CRect page = requested;
        pView->ClientToPage(page);
        const CRect own = m_pOwner->m_rect;
        if (page != own) {
            // The tolerance is in page units: a box going from 100 to 102 high is taken as asked,
            // one going to 103 has its corner checked.
            if (OwnerKind() == kKindText && (std::abs(page.Width() - own.Width()) > kTextGrowth ||
                                             std::abs(page.Height() - own.Height()) > kTextGrowth)) {
                // A control that could not place its taller box puts it at the client corner:
                // it grows from the object's own edge instead.
                CRect current = own;
                pView->PageToClient(current);
                // With the object's left edge at pixel 120, a request at 3 moves right by 117; the
                // size is untouched. Left and top are tested apart, as one may be right while the
                // other is not.
                if (requested.left == kTextAnchor)
                    requested.OffsetRect(current.left - requested.left, 0);
                if (requested.top == kTextAnchor)
                    requested.OffsetRect(0, current.top - requested.top);
                // The page rectangle came from the uncorrected request, so it is worked out again.
                page = requested;
                pView->ClientToPage(page);
            }
            RepaintOwner();
            m_pOwner->SetRect(page.left, page.top, page.right, page.bottom);
            CSize extent;
            // Recording the extent now lets a later change notice with the same extent end in a
            // plain repaint. If the call fails, the old record stands.
            if (GetExtent(&extent))
                m_pOwner->m_sizeExtent = extent;
            RepaintOwner();
            if (CPalDoc* pDoc = GetDocument())
                pDoc->SetModifiedFlag(TRUE);
        }
    }
    return CControlItem::OnChangeItemPosition(requested);
}

void CPalItem::OnActivate()
{
    auto* pView = dynamic_cast<CPalView*>(GetActiveView());
    if (CPalDoc* pDoc = GetDocument()) {
        // Another item active in this view is closed before this one activates, so the two are not
        // active there together.
        COleClientItem* pOther = pDoc->GetInPlaceActiveItem(pView);
        if (pOther && pOther != this)
            pOther->Close(OLECLOSE_NOSAVE);
    }
    NoteViewChanged();
    if (pView)
        pView->SetPointerTool();
    // The image control gets its resource path and transform message before the base class
    // activates it, so both are in place by then.
    if (OwnerKind() == kKindImage) {
        if (auto* pApp = dynamic_cast<CPalApp*>(AfxGetApp()))
            SetLanguageDllName(pApp->m_strImageResPath);
        SetTransformID();
    }
    CControlItem::OnActivate();
}

void CPalItem::OnDeactivateUI(BOOL bUndoable)
{
    CControlItem::OnDeactivateUI(bUndoable);
    NoteViewChanged();
    DWORD misc = 0;
    // An inside-out object may stay active and visible in place after losing its user interface,
    // so it is hidden explicitly.
    if (m_lpObject && SUCCEEDED(m_lpObject->GetMiscStatus(DVASPECT_CONTENT, &misc)) && (misc & OLEMISC_INSIDEOUT))
        DoVerb(OLEIVERB_HIDE, nullptr);
    // A control never stays active without its user interface.
    Deactivate();
}

// The same dispid means different things to the two controls, so the owner's kind is tested first.
void CPalItem::OnControlEvent(LONG dispid, DISPPARAMS*)
{
    if (!m_pOwner)
        return;
    const int kind = OwnerKind();
    if (kind == kKindText) {
        if (dispid == textctl::DISPID_ScrollRequest) {
            // Zeroed first, because GetTextScrollDelta leaves the pair alone when the control has
            // no dispatch interface; the view then scrolls by nothing.
            LONG pair[2] = {0, 0};
            GetTextScrollDelta(pair);
            if (CPalView* pView = PalActiveView())
                pView->ScrollByDelta(pair[0], pair[1]);
        } else if (dispid == textctl::DISPID_FillLost) {
            // The flag and the fill type change together, so that they agree on there being no
            // fill.
            m_pOwner->m_effect.m_nFlags &= ~CEffect::kFlagFill;
            m_pOwner->m_effect.m_nFillType = CEffect::kNoFill;
        }
    } else if (kind == kKindImage) {
        if (dispid == 1) {
            if (CPalView* pView = PalActiveView())
                pView->SetPointerTool();
        } else if (dispid == 2) {
            CPalDoc* pDoc = GetDocument();
            if (!pDoc)
                return;
            // Made before the control appends its own step, so the two lists stay in step.
            auto* pUndo = new CPalUndo(UNDO_IMAGE_OPERATION);
            pUndo->SetPageOf(pDoc);
            pUndo->m_pObject = m_pOwner;
            pDoc->RecordUndo(pUndo);
        }
    }
}

// ---- calls into the control ---------------------------------------------------------------------

LPUNKNOWN CPalItem::GetControlDispatch(REFIID iid)
{
    if (!m_lpObject)
        return nullptr;
    // Both ways out hand over a counted reference, here by AddRef and below by QueryInterface, so
    // the caller has to release it or give it to a driver.
    if (iid == IID_IUnknown) {
        m_lpObject->AddRef();
        return m_lpObject;
    }
    void* p = nullptr;
    if (FAILED(m_lpObject->QueryInterface(iid, &p)))
        return nullptr;
    return static_cast<LPUNKNOWN>(p);
}

// Passes the owner's size to the text control, but not when it matches the last size the control
// accepted, nor when either side is zero or negative.
void CPalItem::SyncTextExtent()
{
    if (!m_pOwner || !m_lpObject)
        return;
    const CSize want(PageToHimetric(m_pOwner->m_rect.Width()), PageToHimetric(m_pOwner->m_rect.Height()));
    if (want == m_sizeTextExtent || want.cx <= 0 || want.cy <= 0)
        return;
    SIZEL s{want.cx, want.cy};
    // SetExtent can call back into OnChange before it returns. The flag covers just this call and
    // must be cleared whatever the result, or later changes would be ignored.
    m_bSyncingExtent = TRUE;
    const HRESULT hr = m_lpObject->SetExtent(DVASPECT_CONTENT, &s);
    m_bSyncingExtent = FALSE;
    // A refused size is not recorded, so the next draw tries it again.
    if (SUCCEEDED(hr)) {
        m_sizeTextExtent = want;
        m_pOwner->m_sizeExtent = want;
    }
}

// Brings the control up to date with the page before drawing it, since zoom and object size may
// have changed since the last draw.
BOOL CPalItem::DrawItem(CDC* pDC, LPCRECT lpRect, DVASPECT nAspect)
{
    CPalView* pView = PalActiveView();
    const float zoom = pView ? pView->m_fZoom : 100.0f;
    if (OwnerKind() == kKindImage) {
        // The image control takes a factor and the text control a percentage: at 150 percent they
        // get 1.5 and 150.
        SetZoomRate(zoom / 100.0f);
        try {
            SetDrawDCType("");
        } catch (COleException* e) {
            // The error is dropped so that the item is still drawn.
            e->Delete();
        }
    } else if (OwnerKind() == kKindText) {
        // The extent goes first, so the control already has the object's present size when it
        // draws.
        SyncTextExtent();
        SetTextZoom(zoom);
    }
    // The framework's aspect -1 means the item's own: the content.
    const DVASPECT aspect = static_cast<int>(nAspect) == -1 ? DVASPECT_CONTENT : nAspect;
    return Draw(pDC, lpRect, aspect);
}

LONG_PTR CPalItem::CallMenuCom(LONG code, LONG p1, LONG p2, LONG p3)
{
    NoteViewChanged();
    return palitem_impl::OnImage(this, LONG_PTR(0), [&](CImageDispatch& d) { return d.CallMenuCom(code, p1, p2, p3); });
}
CString CPalItem::GetImageFile()
{
    return palitem_impl::OnImage(this, CString(), [&](CImageDispatch& d) { return d.GetImageFile(); });
}
CDib* CPalItem::GetDibPointer()
{
    // The pointer crosses the dispatch interface as a number, so it has meaning only if the
    // control runs in this process.
    return palitem_impl::OnImage(this, static_cast<CDib*>(nullptr),
                                 [&](CImageDispatch& d) { return reinterpret_cast<CDib*>(d.GetDibPointer()); });
}
BOOL CPalItem::ExploreFile(LPCTSTR lpszPath)
{
    NoteViewChanged();
    return palitem_impl::OnImage(this, BOOL(FALSE), [&](CImageDispatch& d) { return d.ExploreFile(lpszPath); });
}
void CPalItem::SetRotateAngle(double dRadians)
{
    // The control's method gives no value to pass on, so the comma expression supplies the 0 that
    // the helper's return type needs. The other setters do the same.
    palitem_impl::OnImage(this, 0, [&](CImageDispatch& d) { return d.SetRotateAngle(dRadians), 0; });
}
void CPalItem::SetZoomRate(float fZoom)
{
    palitem_impl::OnImage(this, 0, [&](CImageDispatch& d) { return d.SetZoomRate(fZoom), 0; });
}
LONG_PTR CPalItem::GetCRgnPointer(LPRECT pRect)
{
    // The rectangle's address travels as a number, so pRect must stay valid until the call
    // returns.
    return palitem_impl::OnImage(this, LONG_PTR(0), [&](CImageDispatch& d) {
        return d.GetCRgnPointer(reinterpret_cast<LONG_PTR>(pRect));
    });
}
void CPalItem::SetSrcRectSize(LONG cx, LONG cy)
{
    palitem_impl::OnImage(this, 0, [&](CImageDispatch& d) { return d.SetSrcRectSize(cx, cy), 0; });
}
BOOL CPalItem::SetLanguageDllName(LPCTSTR lpszPath)
{
    return palitem_impl::OnImage(this, BOOL(FALSE),
                                 [&](CImageDispatch& d) { return d.SetLanguageDllName(lpszPath); });
}
BOOL CPalItem::IsTransparent()
{
    return palitem_impl::OnImage(this, BOOL(FALSE), [&](CImageDispatch& d) { return d.IsTransparent(); });
}
BOOL CPalItem::InitImageOcx(LPCTSTR lpszPath, BOOL bDeleteInside, BOOL bFrame)
{
    NoteViewChanged();
    return palitem_impl::OnImage(this, BOOL(FALSE), [&](CImageDispatch& d) {
        return d.InitImageOcx(lpszPath, bDeleteInside, bFrame);
    });
}
void CPalItem::SetCompressMode(LONG nMode)
{
    palitem_impl::OnImage(this, 0, [&](CImageDispatch& d) { return d.SetCompressMode(nMode), 0; });
}
void CPalItem::SetDrawDCType(LPCTSTR lpszType)
{
    palitem_impl::OnImage(this, 0, [&](CImageDispatch& d) { return d.SetDrawDCType(lpszType), 0; });
}
void CPalItem::SetViewStatus(LONG nStatus)
{
    NoteViewChanged();
    palitem_impl::OnImageCaught(this, 0, [&](CImageDispatch& d) { return d.SetViewStatus(nStatus), 0; });
}
void CPalItem::SetTransformID()
{
    palitem_impl::OnImageCaught(this, 0, [&](CImageDispatch& d) { return d.SetTransformID(kMapRectMessage), 0; });
}
void CPalItem::GetImageSize(LONG* pWidth, LONG* pHeight)
{
    palitem_impl::OnImageCaught(this, 0, [&](CImageDispatch& d) {
        // Outputs stay as the caller set them unless the call completes.
        LONG w = *pWidth, h = *pHeight;
        d.GetImageSize(&w, &h);
        *pWidth = w;
        *pHeight = h;
        return 0;
    });
}
void CPalItem::ChangeImage(LPCTSTR lpszPath)
{
    NoteViewChanged();
    LPUNKNOWN p = GetControlDispatch(IID_IDispatch);
    if (!p)
        return;
    CImageDispatch driver(static_cast<LPDISPATCH>(p));
    try {
        // The control is activated for the change if it was not active already, and closed again
        // afterwards; one that was active stays active.
        const BOOL bOpened = !IsInPlaceActive();
        if (bOpened)
            DoVerb(0, PalActiveView());
        driver.ChangeImage(lpszPath);
        // The layer picture belongs to the old image, so it is dropped once the change has gone
        // through; an exception skips this step and keeps it.
        if (m_pOwner) {
            delete m_pOwner->m_pLayerPicture;
            m_pOwner->m_pLayerPicture = nullptr;
        }
        if (bOpened)
            Close(OLECLOSE_NOSAVE);
    } catch (COleException* e) {
        e->Delete();
    }
}
void CPalItem::SetBlendFile(LONG_PTR pMaskDib, LONG_PTR pBlend)
{
    NoteViewChanged();
    palitem_impl::OnImageCaught(this, 0, [&](CImageDispatch& d) { return d.SetBlendFile(pMaskDib, pBlend), 0; });
}
BOOL CPalItem::HasOutLine()
{
    return palitem_impl::OnImageCaught(this, BOOL(FALSE), [&](CImageDispatch& d) { return d.HasOutLine(); });
}
LONG_PTR CPalItem::GetBlend()
{
    return palitem_impl::OnImage(this, LONG_PTR(0), [&](CImageDispatch& d) { return d.GetBlend(); });
}

BOOL CPalItem::SetTextZoom(float fPercent)
{
    return palitem_impl::OnText(this, BOOL(FALSE), [&](COleDispatchDriver& d) {
        // SetProperty takes a variable argument list, where a VT_R4 value is read as a double.
        // TRUE means the control was reached and the property set; a failure arrives as an
        // exception.
        d.SetProperty(textctl::DISPID_TextZoom, VT_R4, static_cast<double>(fPercent));
        return BOOL(TRUE);
    });
}
BOOL CPalItem::SetTextMaskDraw(BOOL bMask)
{
    return palitem_impl::OnText(this, BOOL(FALSE), [&](COleDispatchDriver& d) {
        d.SetProperty(textctl::DISPID_TextMaskDraw, VT_BOOL, static_cast<int>(bMask));
        return BOOL(TRUE);
    });
}
void CPalItem::GetTextScrollDelta(LONG pair[2])
{
    palitem_impl::OnText(this, 0, [&](COleDispatchDriver& d) {
        static const BYTE params[] = VTS_PTR;
        // The control writes two LONGs through this pointer and returns nothing, so the array must
        // hold at least two.
        d.InvokeHelper(textctl::DISPID_GetScrollDelta, DISPATCH_METHOD, VT_EMPTY, nullptr, params,
                       reinterpret_cast<LONG_PTR>(pair));
        return 0;
    });
}
LONG CPalItem::TextCommand(LONG code, LONG_PTR p1, LONG_PTR p2, LONG_PTR p3, LONG_PTR p4)
{
    if (!palitem_impl::IsTextQuery(code))
        NoteViewChanged();
    return palitem_impl::OnText(this, LONG(0), [&](COleDispatchDriver& d) {
        // The literals join into one string with a type entry for each argument, in order. The
        // call reads its arguments by this list, so a change to either must be matched in the
        // other.
        static const BYTE params[] = VTS_I4 VTS_PTR VTS_PTR VTS_PTR VTS_PTR;
        LONG result = 0;
        d.InvokeHelper(textctl::DISPID_TextCommand, DISPATCH_METHOD, VT_I4, &result, params, static_cast<int>(code),
                       p1, p2, p3, p4);
        return result;
    });
}
