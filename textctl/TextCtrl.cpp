/*
 * Keeps one formatted text, draws it for a container and lets it be edited in place. The text sits
 * in a shared content object: each drawing captures it, and changes to it go through
 * MutableContent, which copies it first when a recorded drawing still holds it. While an editor
 * exists, its document leads, and the content is read back from it on each change, at saving and
 * at deactivation. Commands go to the editor when there is one, otherwise to the whole text. The
 * container sets zoom, mask and the two rectangles before a drawing, and that drawing uses the
 * rectangles up.
 */
#include "textctl/TextCtrl.h"

#include <cmath>
#include <cstddef>

#include <QByteArray>
#include <QString>
#include <QTextDocument>
#include <QTextEdit>

#include "platform/base/Archive.h"
#include "platform/base/ReplaceFile.h"
#include "platform/gdi/QtPainter.h"
#include "platform/window/CommonDlg.h"
#include "platform/window/QtWindow.h"
#include "textctl/TextContent.h"
#include "textctl/TextEditor.h"

IMPLEMENT_DYNCREATE(CTextCtrl, COleControl)

namespace textctl_ctrl {

constexpr float kMinZoom = 1.0f;
constexpr float kMaxZoom = 10000.0f;
// How far past the caret the view scrolls, so that the caret is not at the very edge.
constexpr int kScrollMargin = 8;

// Pointers travel through Command as integers. A zero becomes a null pointer, which the callers
// test, keeping the rectangle they had.
const RECT* RectAt(LONG_PTR p)
{
    return reinterpret_cast<const RECT*>(p);
}

// The scroll that brings [lo, hi) into [viewLo, viewHi): 0 when it is inside.
LONG ScrollToShow(LONG lo, LONG hi, LONG viewLo, LONG viewHi)
{
    // The far edge is tested first, so it wins when the range sticks out on both sides. A caret at
    // 105 to 107 in a view of 0 to 100 gives 107 - 100 + 8 = 15; one at -5 to -3 gives -5 - 0 - 8
    // = -13.
    if (hi > viewHi)
        return hi - viewHi + kScrollMargin;
    if (lo < viewLo)
        return lo - viewLo - kScrollMargin;
    return 0;
}

} // namespace textctl_ctrl

// clang-format off
BEGIN_DISPATCH_MAP(CTextCtrl, COleControl)
    DISP_PROPERTY_EX_ID(CTextCtrl, "Zoom", textctl::DISPID_TextZoom, GetZoom, SetZoom, VT_R4)
    DISP_PROPERTY_EX_ID(CTextCtrl, "MaskDraw", textctl::DISPID_TextMaskDraw, GetMaskDraw, SetMaskDraw, VT_BOOL)
    DISP_FUNCTION_ID(CTextCtrl, "GetScrollDelta", textctl::DISPID_GetScrollDelta, GetScrollDelta, VT_EMPTY, VTS_PTR)
    DISP_FUNCTION_ID(CTextCtrl, "Command", textctl::DISPID_TextCommand, Command, VT_I4, VTS_I4 VTS_PTR VTS_PTR VTS_PTR VTS_PTR)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CTextCtrl, COleControl)
    EVENT_CUSTOM_ID("ScrollRequest", textctl::DISPID_ScrollRequest, FireScrollRequest, VTS_NONE)
    EVENT_CUSTOM_ID("FillLost", textctl::DISPID_FillLost, FireFillLost, VTS_NONE)
END_EVENT_MAP()
// clang-format on

CTextCtrl::CTextCtrl()
{
    MvEnsureToolkit();
    m_pContent = std::make_shared<textctl::TextContent>();
    InitializeIIDs(&textctl::IID_DTextCtrl, &textctl::IID_DTextCtrlEvents);
    SetInitialSize(kDefaultWidthPixels, kDefaultHeightPixels);
}

CTextCtrl::~CTextCtrl()
{
    // The editor holds a plain pointer back to this control, so it must go while the control's
    // members are still whole.
    m_pEditor.reset();
}

HRESULT CTextCtrl::GetClassID(CLSID* pClsid)
{
    if (!pClsid)
        return E_POINTER;
    *pClsid = textctl::CLSID_TextCtrl;
    return S_OK;
}

// ---- dispatch interface ---------------------------------------------------------------------------
// The drawing settings change nothing of the text and report nothing: the container sets them
// before each drawing, and a report would make it paint (and set them) again.

float CTextCtrl::GetZoom()
{
    return m_fZoom;
}

void CTextCtrl::SetZoom(float zoom)
{
    // Written as a negated range test so that NaN is refused too. The exception leaves the old
    // zoom in place, and zero can never get in, which matters because widths are divided by the
    // zoom.
    if (!(zoom >= textctl_ctrl::kMinZoom && zoom <= textctl_ctrl::kMaxZoom))
        AfxThrowOleDispatchException(0, "The zoom must be between 1 and 10000 percent.");
    m_fZoom = zoom;
    if (m_pEditor)
        m_pEditor->SetZoom(zoom);
}

LONG CTextCtrl::GetMaskDraw()
{
    return m_bMask;
}

void CTextCtrl::SetMaskDraw(LONG mask)
{
    m_bMask = mask ? TRUE : FALSE;
}

void CTextCtrl::GetScrollDelta(LONG_PTR pPair)
{
    auto* pair = reinterpret_cast<LONG*>(pPair);
    // The caller provides room for two LONGs, horizontal first. Reading does not clear the delta;
    // it stays until the next caret move replaces it.
    if (!pair)
        return;
    pair[0] = m_scrollDelta.x;
    pair[1] = m_scrollDelta.y;
}

LONG CTextCtrl::Command(LONG code, LONG_PTR p1, LONG_PTR p2, LONG_PTR, LONG_PTR)
{
    using namespace textctl;
    // An editor whose widget has been destroyed counts as none, so the commands then work on the
    // stored content.
    textctl::TextEditor* ed = m_pEditor && m_pEditor->IsValid() ? m_pEditor.get() : nullptr;
    switch (code) {
    case TXT_BOLD:
        // Without an editor the whole text is toggled at once: only a text that is bold throughout
        // loses its bold, a mixed one becomes bold everywhere.
        if (ed)
            ed->ToggleBold();
        else
            MutableContent().ApplyBold(!m_pContent->AllBold());
        ContentChanged();
        return 0;
    case TXT_IS_BOLD:
        return (ed ? ed->IsBold() : m_pContent->AllBold()) ? 1 : 0;
    case TXT_ITALIC:
        if (ed)
            ed->ToggleItalic();
        else
            MutableContent().ApplyItalic(!m_pContent->AllItalic());
        ContentChanged();
        return 0;
    case TXT_IS_ITALIC:
        return (ed ? ed->IsItalic() : m_pContent->AllItalic()) ? 1 : 0;
    case TXT_LARGER:
    case TXT_SMALLER:
        if (ed)
            ed->StepSize(code == TXT_LARGER);
        else
            MutableContent().StepSize(code == TXT_LARGER);
        ContentChanged();
        return 0;
    case TXT_COLOR:
        ChooseColour();
        return 0;
    case TXT_SET_ALIGN:
        // Checked at full width before the cast to int, so that a large value cannot be cut down
        // into a valid alignment.
        if (p1 < TXT_ALIGN_LEFT || p1 > TXT_ALIGN_RIGHT)
            return 0;
        if (ed)
            ed->SetAlignment(static_cast<int>(p1));
        else
            MutableContent().SetAlignment(static_cast<int>(p1));
        ContentChanged();
        return 0;
    case TXT_GET_ALIGN:
        return ed ? ed->Alignment() : m_pContent->Alignment();
    case TXT_LAYOUT_RECT:
        // The rectangle is copied, so the caller's memory need only last for this call. It counts
        // for the next OnDraw alone.
        if (const RECT* r = textctl_ctrl::RectAt(p1)) {
            m_rectLayout = *r;
            m_bLayoutGiven = TRUE;
        }
        return 0;
    case TXT_LAYOUT_PART:
        if (const RECT* r = textctl_ctrl::RectAt(p1)) {
            m_rectPart = *r;
            m_bPartGiven = TRUE;
        }
        return 0;
    case TXT_CONTENT_HEIGHT:
        // The width is kept at 100 percent and scaled here: 240 at a zoom of 150 lays the text out
        // at 360 pixels, and the height returned is in pixels at that zoom too.
        return m_pContent->ContentHeight(m_fZoom, m_dWidth100 * m_fZoom / 100.0);
    case TXT_WRITE_FILE:
        return WriteContentFile(reinterpret_cast<LPCTSTR>(p1), p2) ? 1 : 0;
    default:
        return 0;
    }
}

BOOL CTextCtrl::WriteContentFile(LPCTSTR lpszPath, LONG_PTR nFormat) const
{
    if (!lpszPath || !*lpszPath || nFormat != textctl::TXT_FORMAT_PLAIN)
        return FALSE;
    // An open editor's document is read directly, because this method is const and leaves the
    // stored content alone.
    const QString text = m_pEditor && m_pEditor->IsValid() ? m_pEditor->Widget()->document()->toPlainText()
                                                            : m_pContent->PlainText();
    const QByteArray bytes = text.toUtf8();
    // The length is that of the UTF-8 bytes, which can exceed the number of characters: an
    // accented letter may take two.
    return MvWriteFileReplacing(lpszPath, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Copy on write: a use count above one means that a recorded drawing still holds the text, so the
// control moves to a copy and the recording keeps the old one. Call this for each change and do
// not keep the reference, since a later call may replace the object.
textctl::TextContent& CTextCtrl::MutableContent()
{
    if (m_pContent.use_count() > 1)
        m_pContent = std::make_shared<textctl::TextContent>(*m_pContent);
    return *m_pContent;
}

void CTextCtrl::ChooseColour()
{
    // The dialog opens on the colour at the editor's caret, or else on that of the first run; a
    // text with no runs starts from black.
    const COLORREF current =
        m_pEditor ? m_pEditor->Colour() : (m_pContent->Runs().empty() ? 0 : m_pContent->Runs().front().colour);
    CColorDialog dlg(current, CC_FULLOPEN | CC_RGBINIT, m_hWnd ? this : nullptr);
    // Cancelling leaves text, modified flag and container untouched: neither the change nor the
    // lost fill is reported.
    if (dlg.DoModal() != IDOK)
        return;
    if (m_pEditor)
        m_pEditor->SetColour(dlg.GetColor());
    else
        MutableContent().ApplyColour(dlg.GetColor());
    ContentChanged();
    // A coloured text under a fill of the page would not show.
    FireFillLost();
}

void CTextCtrl::FireScrollRequest()
{
    FireEvent(textctl::DISPID_ScrollRequest, reinterpret_cast<const BYTE*>(VTS_NONE));
}

void CTextCtrl::FireFillLost()
{
    FireEvent(textctl::DISPID_FillLost, reinterpret_cast<const BYTE*>(VTS_NONE));
}

void CTextCtrl::ContentChanged()
{
    SetModifiedFlag(TRUE);
    // An open editor shows the change in its own widget, so only the control's own picture needs
    // repainting.
    if (!m_pEditor)
        InvalidateControl();
}

// ---- drawing --------------------------------------------------------------------------------------

void CTextCtrl::OnDraw(CDC* pDC, const CRect& rcBounds, const CRect&)
{
    // A recording may be played after the text changed or the control went: it draws a copy.
    std::shared_ptr<const textctl::TextContent> content = m_pContent;
    // Zoom and mask are copied for the same reason as the text: the container may set others
    // before a recording is played.
    const double zoom = m_fZoom;
    const bool mask = m_bMask != FALSE;
    CRect layout = rcBounds;
    // The layout rectangle is relative to the bounds and the part to the layout. With bounds at
    // (100, 50), a layout starting at (-20, 0) begins at (80, 50), and a part starting at (20, 0)
    // then begins at (100, 50).
    if (m_bLayoutGiven)
        layout = CRect(m_rectLayout) + rcBounds.TopLeft();
    CRect part = rcBounds;
    if (m_bPartGiven)
        part = CRect(m_rectPart) + layout.TopLeft();
    // Both are used up here, so a drawing without new rectangles falls back to the full bounds.
    m_bLayoutGiven = m_bPartGiven = FALSE;
    // Brings the width back to 100 percent: 360 pixels at a zoom of 150 are stored as 240. An
    // empty layout keeps the last width.
    if (layout.Width() > 0)
        m_dWidth100 = layout.Width() * 100.0 / zoom;
    const QRectF bounds(rcBounds.left, rcBounds.top, rcBounds.Width(), rcBounds.Height());
    const QRectF layoutF(layout.left, layout.top, layout.Width(), layout.Height());
    const QRectF partF(part.left, part.top, part.Width(), part.Height());
    MvPaintOnDC(pDC, [content, zoom, mask, bounds, layoutF, partF](QPainter& p, const QTransform& toDevice) {
        // The mapping to device pixels is known only when the painter runs, so the rectangles are
        // mapped here and not before. Drawing stays inside both the bounds and the part.
        const QRectF clip = toDevice.mapRect(bounds).intersected(toDevice.mapRect(partF));
        content->Draw(p, toDevice.mapRect(layoutF), clip, zoom, mask);
    });
}

// ---- persistence ----------------------------------------------------------------------------------

void CTextCtrl::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        if (m_pEditor)
            MutableContent().ReadFrom(*m_pEditor->Widget()->document());
        // Version, extent, stock properties and text must be written in the order in which loading
        // reads them below.
        SerializeVersion(ar, kStateVersion);
        SerializeExtent(ar);
        SerializeStockProps(ar);
        m_pContent->Write(ar);
        return;
    }
    // Another version is refused before anything further is read.
    if (SerializeVersion(ar, kStateVersion) != kStateVersion)
        AfxThrowArchiveException(CArchiveException::badSchema);
    SerializeExtent(ar);
    SerializeStockProps(ar);
    // Read aside: a refused state leaves the text as it was.
    auto loaded = std::make_shared<textctl::TextContent>();
    loaded->Read(ar);
    m_pContent = std::move(loaded);
    // The extent is in HIMETRIC, 2540 to the inch, and independent of the zoom. At 96 pixels per
    // inch, 6350 units make 240 pixels.
    m_dWidth100 = MulDiv(m_sizeExtent.cx, OLE_PIXELS_PER_INCH, HIMETRIC_PER_INCH);
}

BOOL CTextCtrl::OnSetExtent(LPSIZEL lpSizeL)
{
    if (!COleControl::OnSetExtent(lpSizeL))
        return FALSE;
    m_dWidth100 = MulDiv(lpSizeL->cx, OLE_PIXELS_PER_INCH, HIMETRIC_PER_INCH);
    return TRUE;
}

// ---- in-place editing -----------------------------------------------------------------------------

HRESULT CTextCtrl::OnActivateInPlace(BOOL bUIActivate, MSG* pMsg)
{
    HRESULT hr = COleControl::OnActivateInPlace(bUIActivate, pMsg);
    // The base class runs first because the editor needs the control's window. A repeated
    // activation keeps the editor it finds, with its caret and typing undo.
    if (SUCCEEDED(hr) && m_hWnd && !m_pEditor) {
        m_pEditor = std::make_unique<textctl::TextEditor>(this, m_hWnd);
        CRect rc;
        GetClientRect(&rc);
        m_pEditor->Resize(rc.Width(), rc.Height());
        // A control that is active in place but not UI active leaves the keyboard focus where it
        // is.
        if (m_bUIActive)
            m_pEditor->Focus();
    }
    return hr;
}

void CTextCtrl::OnShowToolBars()
{
    if (m_pEditor)
        m_pEditor->Focus();
}

HRESULT CTextCtrl::InPlaceDeactivate()
{
    // The text is taken back and the editor deleted before the base class ends the in-place state,
    // since the widget lives inside the control's window. If the widget is already gone, the
    // content keeps what the last change gave it.
    if (m_pEditor) {
        if (m_pEditor->IsValid())
            MutableContent().ReadFrom(*m_pEditor->Widget()->document());
        m_pEditor.reset();
    }
    return COleControl::InPlaceDeactivate();
}

HRESULT CTextCtrl::SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect)
{
    HRESULT hr = COleControl::SetObjectRects(lprcPosRect, lprcClipRect);
    if (SUCCEEDED(hr) && m_pEditor && lprcPosRect) {
        const CRect place(*lprcPosRect);
        m_pEditor->Resize(place.Width(), place.Height());
        // The rectangle is in pixels at the current zoom, so it is scaled back as in OnDraw; an
        // empty one keeps the last width.
        if (place.Width() > 0)
            m_dWidth100 = place.Width() * 100.0 / m_fZoom;
    }
    return hr;
}

void CTextCtrl::OnEditorChanged()
{
    if (!m_pEditor || !m_pEditor->IsValid())
        return;
    MutableContent().ReadFrom(*m_pEditor->Widget()->document());
    SetModifiedFlag(TRUE);
    // A text that outgrew its box asks its container for the room it needs.
    const int needed = m_pEditor->ContentHeight();
    CRect place;
    // Only growth is asked for; a text that gets shorter keeps its box. The top stays put: with
    // top 10, height 64 and 80 needed, the bottom moves from 74 to 90.
    if (GetRectInContainer(&place) && needed > place.Height()) {
        place.bottom = place.top + needed;
        SetRectInContainer(&place);
        // The editor kept the caret in sight inside the old box; in the new one it may be outside the view.
        OnCaretMoved();
    }
}

void CTextCtrl::OnCaretMoved()
{
    CWnd* placing = PlacingWindow();
    CWnd* container = placing ? placing->GetParent() : nullptr;
    if (!m_pEditor || !m_hWnd || !container)
        return;
    // The caret comes in this window's client pixels and goes by way of the screen into the
    // container's, where the visible area is measured.
    CRect caret = m_pEditor->CaretRect();
    ClientToScreen(&caret);
    container->ScreenToClient(&caret);
    CRect view;
    container->GetClientRect(&view);
    const LONG dx = textctl_ctrl::ScrollToShow(caret.left, caret.right, view.left, view.right);
    const LONG dy = textctl_ctrl::ScrollToShow(caret.top, caret.bottom, view.top, view.bottom);
    // Stored before the event fires, so that a handler can fetch it with GetScrollDelta. A caret
    // in view stores zeros and fires nothing.
    m_scrollDelta = {dx, dy};
    if (dx != 0 || dy != 0)
        FireScrollRequest();
}
