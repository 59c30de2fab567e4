#include "view/PalDropTarget.h"

#include <vector>

#include "app/Aid.h"
#include "app/PalApp.h"
#include "document/PalDoc.h"
#include "platform/ole/ClientItem.h"
#include "platform/ole/DataObject.h"
#include "platform/ole/DragDrop.h"
#include "platform/shell/FileOp.h"
#include "view/PalView.h"

// Registered before the program's entry, the same numbers for the whole run.
const CLIPFORMAT cfObjectDescriptor = static_cast<CLIPFORMAT>(RegisterClipboardFormat("Object Descriptor"));
const CLIPFORMAT cfStringList = static_cast<CLIPFORMAT>(RegisterClipboardFormat("String List"));
const CLIPFORMAT cfRichText = static_cast<CLIPFORMAT>(RegisterClipboardFormat("Rich Text Format"));

namespace PalDropImpl {

constexpr UINT kArchiveBuffer = 4096;
constexpr int kPictureStep = 10;
constexpr int kTextStep = 30;
constexpr int kHimetricPerInch = 2540;

BOOL OffersFileOrText(COleDataObject* pData)
{
    return pData->IsDataAvailable(CF_HDROP) || pData->IsDataAvailable(CF_TEXT) ||
           pData->IsDataAvailable(cfRichText) || pData->IsDataAvailable(cfStringList);
}

// A HIMETRIC extent in pixels of the screen.
CSize HimetricToPixels(CDC& dc, SIZE himetric)
{
    return CSize(MulDiv(himetric.cx, dc.GetDeviceCaps(LOGPIXELSX), kHimetricPerInch),
                 MulDiv(himetric.cy, dc.GetDeviceCaps(LOGPIXELSY), kHimetricPerInch));
}

// The strings of a "String List": a count, then the strings. Every read is checked against the
// bytes left, so a damaged list throws the archive error.
void ReadStringList(CArchive& ar, CStringList& list)
{
    const DWORD_PTR count = ar.ReadCount();
    for (DWORD_PTR i = 0; i < count; ++i) {
        CString s;
        ar >> s;
        list.AddTail(s);
    }
}

} // namespace PalDropImpl

// ---- target --------------------------------------------------------------------------------------
DROPEFFECT CPalDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    using namespace PalDropImpl;
    // The view's own drag-out came back: its source turns it into a move again.
    if (m_bOwnDragPending) {
        m_bOwnDragPending = FALSE;
        m_bOwnDragBack = TRUE;
        OnDragLeave(pWnd);
        return DROPEFFECT_NONE;
    }
    m_ptLast = point;
    m_bAcceptable = TRUE;
    m_nLastEffect = DROPEFFECT_NONE;
    if (!OffersFileOrText(pDataObject) && !pDataObject->IsDataAvailable(cfPalObjects)) {
        if (COleClientItem::CanCreateFromData(pDataObject)) {
            m_sizeDescriptor = CSize(0, 0);
            m_ptDescriptorOffset = CPoint(0, 0);
            HGLOBAL h = pDataObject->GetGlobalData(cfObjectDescriptor);
            const auto* od = static_cast<const OBJECTDESCRIPTOR*>(h ? GlobalLock(h) : nullptr);
            if (od && GlobalSize(h) >= sizeof(OBJECTDESCRIPTOR)) {
                CClientDC dc(nullptr);
                m_sizeDescriptor = HimetricToPixels(dc, od->sizel);
                const CSize offset = HimetricToPixels(dc, SIZE{od->pointl.x, od->pointl.y});
                m_ptDescriptorOffset = CPoint(offset.cx, offset.cy);
            }
            if (h) {
                GlobalUnlock(h);
                GlobalFree(h);
            }
        } else {
            m_bAcceptable = FALSE;
        }
    }
    return OnDragOver(pWnd, pDataObject, dwKeyState, point);
}

DROPEFFECT CPalDropTarget::OnDragOver(CWnd*, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    using namespace PalDropImpl;
    CPoint screen = point;
    if (m_pView)
        m_pView->ClientToScreen(&screen);
    CImageList::DragMove(screen);
    if (!m_bAcceptable)
        return DROPEFFECT_NONE;
    DROPEFFECT effect = DROPEFFECT_MOVE;
    if ((dwKeyState & MK_CONTROL) && (dwKeyState & MK_SHIFT))
        effect = DROPEFFECT_NONE;
    else if (dwKeyState & MK_CONTROL)
        effect = DROPEFFECT_COPY;
    if (OffersFileOrText(pDataObject)) {
        effect = DROPEFFECT_COPY;
    } else if (!pDataObject->IsDataAvailable(cfPalObjects) && COleClientItem::CanCreateFromData(pDataObject)) {
        // The old outline is erased by drawing it again, then the new one is drawn.
        if (m_nLastEffect != DROPEFFECT_NONE)
            DrawFeedback(m_ptLast);
        if (effect != DROPEFFECT_NONE)
            DrawFeedback(point);
        else
            effect = DROPEFFECT_NONE;
    }
    m_nLastEffect = effect;
    m_ptLast = point;
    return effect;
}

void CPalDropTarget::DrawFeedback(CPoint point)
{
    if (!m_pView)
        return;
    CDC* pDC = m_pView->GetPreparedDC();
    if (!pDC)
        return;
    CPoint corner = point - m_ptDescriptorOffset;
    m_pView->ClientToPage(corner);
    CSize size = m_sizeDescriptor;
    m_pView->ClientToPage(size);
    const int oldRop = pDC->SetROP2(R2_NOT);
    CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
    pDC->Rectangle(corner.x, corner.y, corner.x + size.cx, corner.y + size.cy);
    pDC->SelectObject(oldBrush);
    pDC->SetROP2(oldRop);
    m_pView->ReleasePreparedDC(pDC);
}

BOOL CPalDropTarget::OnDrop(CWnd*, COleDataObject* pDataObject, DROPEFFECT, CPoint point)
{
    if (!m_pView)
        return FALSE;
    m_pView->SetFocus();
    if (!m_bAcceptable)
        return FALSE;
    if (pDataObject->IsDataAvailable(CF_HDROP))
        return DropFiles(pDataObject, point);
    // The program's own objects are offered only by its own drags, which move them in the view.
    if (pDataObject->IsDataAvailable(cfPalObjects))
        return TRUE;
    if (COleClientItem::CanCreateFromData(pDataObject)) {
        CPalDoc* pDoc = m_pView->GetDocument();
        if (pDoc)
            pDoc->UpdateAllViews(m_pView, HINT_SELECTION_HANDLES);
        if (!m_bOwnDragPending) {
            m_pView->m_selection.RemoveAll();
            CPoint corner = point;
            m_pView->ClientToPage(corner);
            CPoint offset = m_ptDescriptorOffset;
            m_pView->ClientToPage(offset);
            corner -= offset;
            m_pView->PageToClient(corner);
            m_pView->CreateFromDataObject(pDataObject, corner);
        }
        if (pDoc) {
            pDoc->SetModifiedFlag(TRUE);
            pDoc->UpdateAllViews(m_pView, HINT_PAGE_LAYOUT);
        }
        return TRUE;
    }
    if (pDataObject->IsDataAvailable(cfStringList))
        return DropPathList(pDataObject, point);
    return FALSE;
}

void CPalDropTarget::OnDragLeave(CWnd*)
{
    m_bAcceptable = FALSE;
}

DROPEFFECT CPalDropTarget::OnDragScroll(CWnd*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

BOOL CPalDropTarget::PlaceDroppedPath(const CString& path, CPoint& point)
{
    using namespace PalDropImpl;
    CPalApp* pApp = PalGetApp();
    if (!pApp || !m_pView)
        return FALSE;
    // Every type the picture library opens is placed, not only those of the older list.
    if (CAid::MatchExtList(path, pApp->m_strPictureExts) || CPalApp::IsSupportedImageFile(path)) {
        CPoint page = point;
        m_pView->ClientToPage(page);
        m_pView->InsertImageFile(path, FALSE, FALSE, page.x, page.y, TRUE, TRUE);
        point.Offset(kPictureStep, kPictureStep);
        return TRUE;
    }
    if (CAid::MatchExtList(path, pApp->m_strTextDocExts)) {
        point.Offset(kTextStep, kTextStep);
        return TRUE;
    }
    return FALSE;
}

BOOL CPalDropTarget::DropFiles(COleDataObject* pDataObject, CPoint point)
{
    HGLOBAL list = pDataObject->GetGlobalData(CF_HDROP);
    if (!list)
        return FALSE;
    auto hDrop = reinterpret_cast<HDROP>(list);
    CPalApp* pApp = PalGetApp();
    const UINT count = DragQueryFile(hDrop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The buffer is sized to the path, so a long one is not cut.
        std::vector<char> buffer(DragQueryFile(hDrop, i, nullptr, 0) + 1, '\0');
        DragQueryFile(hDrop, i, buffer.data(), static_cast<UINT>(buffer.size()));
        const CString path(buffer.data());
        // A saved page is known by its content as well as by its name.
        if (pApp && CPalDoc::IsPageDocument(path))
            pApp->OpenDocumentFile(path);
        else if (PlaceDroppedPath(path, point))
            continue;
        else if (pApp)
            pApp->ShowFileError(path, CPalApp::kFileUnknownType);
    }
    DragFinish(hDrop);
    return TRUE;
}

BOOL CPalDropTarget::DropPathList(COleDataObject* pDataObject, CPoint point)
{
    using namespace PalDropImpl;
    CFile* pFile = pDataObject->GetFileData(cfStringList);
    if (!pFile)
        return FALSE;
    CStringList paths;
    CArchive ar(pFile, CArchive::load, kArchiveBuffer);
    try {
        ReadStringList(ar, paths);
        ar.Close();
    } catch (CException*) {
        ar.Abort();
        delete pFile;
        throw;
    }
    delete pFile;
    // Nothing is inserted before the whole list has been read.
    for (POSITION pos = paths.GetHeadPosition(); pos;)
        PlaceDroppedPath(paths.GetNext(pos), point);
    return TRUE;
}

// ---- source --------------------------------------------------------------------------------------
SCODE CPalDropSource::QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState)
{
    if (m_pView && m_pView->m_dropTarget.m_bOwnDragBack) {
        m_bCancelled = TRUE;
        return DRAGDROP_S_CANCEL;
    }
    const SCODE result = COleDropSource::QueryContinueDrag(bEscapePressed, dwKeyState);
    if (result != DRAGDROP_S_DROP)
        return result;
    // The file is written now that the drop happens, before the receiver reads it; one that
    // cannot be written drops nothing.
    BeginWaitCursor();
    const BOOL written = m_pView && m_pView->OnDragOutRender(m_pObj, m_strFile, m_nFormat);
    EndWaitCursor();
    return written ? result : DRAGDROP_S_CANCEL;
}
