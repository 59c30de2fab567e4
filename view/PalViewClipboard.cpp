// Copy, cut and paste of the page's objects through the clipboard in the program's own format,
// and pasting a picture from any other program as a new picture object.
#include "app/PalApp.h"
#include "dibcore/Dib.h"
#include "document/PalDoc.h"
#include "document/PalItem.h"
#include "document/PalLine.h"
#include "document/PalOleObj.h"
#include "document/PalPaper.h"
#include "document/PalUndo.h"
#include "imagectl/ImageCommands.h"
#include "textctl/TextCommands.h"
#include "platform/ole/DataObject.h"
#include "view/PalView.h"

// Registered before the program's entry, the same number for the whole run.
const CLIPFORMAT cfPalObjects = static_cast<CLIPFORMAT>(RegisterClipboardFormat("Mirovel"));

namespace PalViewClipboardImpl {

constexpr UINT kArchiveBuffer = 4096;
// Pixels or page units added per paste in a series, multiplied by the running count in
// OnEditPaste.
constexpr int kPasteStep = 20;
constexpr int kListBlockSize = 10;

// The page object of the in-place active item, with its kind; null when none is active.
CPalOleObj* ActiveHosted(CPalView* pView)
{
    // The cast also gives null when the active item is of some other class, so a null result does
    // not prove that nothing is active. OnUpdateEditCopy therefore asks the document first.
    CPalDoc* pDoc = pView->GetDocument();
    COleClientItem* pItem = pDoc ? pDoc->GetInPlaceActiveItem(pView) : nullptr;
    auto* pPalItem = dynamic_cast<CPalItem*>(pItem);
    return pPalItem ? pPalItem->GetOwner() : nullptr;
}

CString NextPasteFile()
{
    // Numbering starts at 1 on each call and stops at the first name with no file: with paste1.bmp
    // and paste2.bmp present, the result is paste3.bmp. Nothing is created here, so the name is
    // reserved only once the caller saves to it.
    for (int i = 1;; ++i) {
        CString name;
        name.Format("paste%d.bmp", i);
        const CString path = CPalView::TempFilePath(name);
        if (::GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES)
            return path;
    }
}

} // namespace PalViewClipboardImpl

void CPalView::OnEditCopy()
{
    using namespace PalViewClipboardImpl;
    if (m_selection.IsEmpty())
        return;
    // While a control is edited in place, the command belongs to it and not to the page selection.
    // An image control gets the call; for the other kinds nothing is copied, and the paste count
    // stays as it was.
    if (CPalOleObj* pActive = ActiveHosted(this)) {
        if (pActive->GetKind() == CPalObj::kKindImage)
            pActive->GetItem()->CallMenuCom(imagectl::CMD_COPY, 0, 0, 0);
        return;
    }
    CopySelection();
    // New clipboard content starts a new series, so its first paste is shifted by a single step
    // again.
    m_nPasteCount = 0;
}

void CPalView::CopySelection()
{
    using namespace PalViewClipboardImpl;
    CPalDoc* pDoc = GetDocument();
    // The data source is freed here only on the exception path. Once SetClipboard succeeds, the
    // clipboard's reference keeps it alive and it must not be deleted.
    auto* pSource = new COleDataSource;
    try {
        CSharedFile file(GMEM_MOVEABLE | GMEM_DDESHARE, kArchiveBuffer);
        {
            // The archive buffers its output, so it has to be closed before the memory is
            // detached, or the tail of the data would be lacking. PasteObjects reads the stream
            // back with CObList::Serialize, so both sides must keep the same layout.
            CArchive ar(&file, CArchive::store, kArchiveBuffer);
            ar.m_pDocument = pDoc;
            m_selection.Serialize(ar);
            ar.Close();
        }
        // Detach takes the block away from the file, whose destructor would otherwise free it.
        // CacheGlobalData then passes it on to the data source.
        HGLOBAL hData = file.Detach();
        if (!hData)
            AfxThrowMemoryException();
        pSource->CacheGlobalData(cfPalObjects, hData);
        // One hosted object also travels as the embedded object it holds.
        if (m_selection.GetCount() == 1)
            if (auto* pHosted = dynamic_cast<CPalOleObj*>(static_cast<CObject*>(m_selection.GetHead())))
                if (pHosted->GetItem())
                    pHosted->GetItem()->GetClipboardData(pSource, FALSE, nullptr, nullptr);
        pSource->SetClipboard();
    } catch (CException* e) {
        delete pSource;
        e->ReportError();
        e->Delete();
    }
}

void CPalView::OnEditCut()
{
    using namespace PalViewClipboardImpl;
    if (m_selection.IsEmpty())
        return;
    if (CPalOleObj* pActive = ActiveHosted(this)) {
        if (pActive->GetKind() == CPalObj::kKindImage)
            pActive->GetItem()->CallMenuCom(imagectl::CMD_CUT, 0, 0, 0);
        return;
    }
    CopySelection();
    // SendMessage returns only after the command has been handled, and the objects were serialized
    // before it, so clearing them cannot affect the clipboard data.
    SendMessage(WM_COMMAND, ID_EDIT_CLEAR);
    m_nPasteCount = 0;
}

void CPalView::OnUpdateEditCopy(CCmdUI* pCmdUI)
{
    using namespace PalViewClipboardImpl;
    CPalDoc* pDoc = GetDocument();
    // With any item active in place, the page selection no longer counts: the command is enabled
    // only for an image control that reports a selection of its own.
    if (pDoc && pDoc->GetInPlaceActiveItem(this)) {
        CPalOleObj* pActive = ActiveHosted(this);
        pCmdUI->Enable(pActive && pActive->GetKind() == CPalObj::kKindImage &&
                       pActive->GetItem()->CallMenuCom(imagectl::CMD_HAS_SELECTION, 0, 0, 0) != 0);
        return;
    }
    pCmdUI->Enable(!m_selection.IsEmpty());
}

BOOL CPalView::ClipboardOffersPaste()
{
    // Windows synthesizes CF_BITMAP and CF_DIB from each other, so testing for CF_DIB here agrees
    // with OnEditPaste, which looks for CF_BITMAP.
    return ::IsClipboardFormatAvailable(cfPalObjects) || ::IsClipboardFormatAvailable(CF_DIB);
}

void CPalView::OnUpdateEditPaste(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(ClipboardOffersPaste());
}

void CPalView::OnEditPaste()
{
    using namespace PalViewClipboardImpl;
    CPalDoc* pDoc = GetDocument();
    CPalPaper* pPaper = GetPaper();
    COleDataObject data;
    // Nothing to take: the control edited in place stays open and nothing is recorded.
    if (!pDoc || !pPaper || !ClipboardOffersPaste() || !data.AttachClipboard())
        return;
    DeactivateInPlaceItem(TRUE);
    OnUpdate(nullptr, HINT_SELECTION_HANDLES, nullptr);
    SelectionChanged(0);

    const BOOL bPrivate = data.IsDataAvailable(cfPalObjects);
    BOOL bAdded = FALSE;
    try {
        if (data.IsDataAvailable(CF_BITMAP))
            bAdded = PasteBitmap();
        else if (bPrivate)
            bAdded = PasteObjects(&data);
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
        return;
    }
    // A paste that added nothing changes and records nothing.
    if (!bAdded)
        return;

    if (bPrivate) {
        // The clipboard keeps the original coordinates, so the shift grows with each paste to keep
        // copies from covering one another. An object copied at left 100 lands at 120, then at
        // 140.
        ++m_nPasteCount;
        const int d = kPasteStep * m_nPasteCount;
        for (POSITION pos = m_selection.GetHeadPosition(); pos;) {
            auto* pObj = static_cast<CPalObj*>(m_selection.GetNext(pos));
            // A group keeps a group rectangle besides its own, and both must move together. Its
            // children are laid out again in the later loop, once the frame is final.
            if (pObj->IsGroup()) {
                CRect frame = pObj->GetGroupRect();
                frame.OffsetRect(d, d);
                pObj->SetGroupRect(frame.left, frame.top, frame.right, frame.bottom);
                pObj->SetRect(frame.left, frame.top, frame.right, frame.bottom);
            } else {
                const CRect r = pObj->m_rect + CPoint(d, d);
                pObj->SetRect(r.left, r.top, r.right, r.bottom);
                // The first point of a line is stored apart from the rectangle and needs the same
                // shift, or the line would change direction.
                if (pObj->GetKind() == CPalObj::kKindLine)
                    static_cast<CPalLine*>(pObj)->m_ptFirst += CPoint(d, d);
            }
        }
        OnUpdate(nullptr, HINT_SELECTION_HANDLES, nullptr);
    }

    pDoc->SetModifiedFlag(TRUE);
    auto* pUndo = new CPalUndo(UNDO_PASTE);
    pUndo->SetPageOf(pDoc);
    // The two undo lists run in parallel: the index at a given place belongs to the object at the
    // same place. It is the zero-based position in the page's list, so the third object gets 2.
    for (POSITION pos = m_selection.GetHeadPosition(); pos;) {
        auto* pObj = static_cast<CPalObj*>(m_selection.GetNext(pos));
        if (pObj->IsGroup())
            pObj->RelayoutChildren();
        InvalidatePalObj(pObj, TRUE, FALSE);
        pUndo->m_objects.AddTail(pObj);
        POSITION at = pPaper->m_objects.Find(pObj);
        int index = 0;
        for (POSITION p = pPaper->m_objects.GetHeadPosition(); p && p != at; pPaper->m_objects.GetNext(p))
            ++index;
        pUndo->m_indexes.push_back(index);
    }
    pDoc->RecordUndo(pUndo);
}

BOOL CPalView::PasteObjects(COleDataObject* pData)
{
    using namespace PalViewClipboardImpl;
    CPalPaper* pPaper = GetPaper();
    // GetFileData returns a file that the caller owns, which is why each way out below deletes it.
    // The archive lives inside the try block so that it is destroyed before the file it refers to.
    CFile* pFile = pData ? pData->GetFileData(cfPalObjects) : nullptr;
    if (!pFile || !pPaper) {
        delete pFile;
        return FALSE;
    }
    CObList list(kListBlockSize);
    try {
        CArchive ar(pFile, CArchive::load, kArchiveBuffer);
        ar.m_pDocument = GetDocument();
        // A damaged block frees what it read before it failed: the page stays as it was.
        list.Serialize(ar);
        ar.Close();
    } catch (CException*) {
        delete pFile;
        throw;
    }
    delete pFile;
    if (list.IsEmpty())
        return FALSE;

    // The page receives the pointers, and the local list later frees only its nodes, not the
    // objects.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        pPaper->AddObject(static_cast<CPalObj*>(list.GetNext(pos)), FALSE);
    // The flags live in the objects, so they are cleared while the list can still reach them.
    // Afterwards the selection is rebuilt from the pasted objects alone, which is what OnEditPaste
    // then shifts and records.
    for (POSITION pos = m_selection.GetHeadPosition(); pos;) {
        auto* pObj = static_cast<CPalObj*>(m_selection.GetNext(pos));
        pObj->m_bSelected = pObj->m_bSecondary = FALSE;
    }
    m_selection.RemoveAll();
    m_selectionOrder.RemoveAll();
    SelectionChanged(0);
    for (POSITION pos = list.GetHeadPosition(); pos;)
        SelectPalObj(static_cast<CPalObj*>(list.GetNext(pos)), TRUE, FALSE);
    return TRUE;
}

BOOL CPalView::PasteBitmap()
{
    using namespace PalViewClipboardImpl;
    if (!::OpenClipboard(m_hWnd))
        return FALSE;
    // The handle belongs to the clipboard: it must not be deleted, and it is used only until
    // CloseClipboard. The pixels are therefore copied into the DIB first, and the slower file work
    // waits until the clipboard is released.
    auto hBitmap = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
    BITMAP bm{};
    const BOOL bDescribed = hBitmap && ::GetObject(hBitmap, sizeof bm, &bm) != 0;
    CDib dib;
    BOOL bRead = FALSE;
    if (bDescribed && bm.bmWidth > 0 && bm.bmHeight > 0 && dib.InitDibData(24, bm.bmWidth, bm.bmHeight, 0)) {
        CClientDC screen(nullptr);
        CDC mem;
        if (mem.CreateCompatibleDC(&screen))
            bRead = ::GetDIBits(mem.GetSafeHdc(), hBitmap, 0, static_cast<UINT>(bm.bmHeight), dib.m_pBits,
                                dib.m_pBMI, DIB_RGB_COLORS) != 0;
    }
    ::CloseClipboard();
    if (!bRead)
        return FALSE;
    const CString path = NextPasteFile();
    if (!dib.SaveDibData(path))
        return FALSE;
    CRect client;
    GetClientRect(&client);
    CPoint centre = client.CenterPoint();
    ClientToPage(centre);
    // The picture is placed at the middle of the visible window, converted to page coordinates. If
    // insertion fails, the temporary file is removed; on success it stays, so the next paste takes
    // another number.
    if (!InsertImageFile(path, TRUE, FALSE, centre.x, centre.y, FALSE, TRUE)) {
        ::DeleteFile(path);
        return FALSE;
    }
    return TRUE;
}

void CPalView::CreateFromDataObject(COleDataObject* pData, CPoint point)
{
    using namespace PalViewClipboardImpl;
    CPalDoc* pDoc = GetDocument();
    CPalPaper* pPaper = GetPaper();
    if (!pDoc || !pPaper)
        return;
    BeginWaitCursor();
    CRect rect;
    GetDefaultObjectRect(&rect);
    // Object and item are tied to each other before any data is read, but the object joins the
    // page only after creation succeeds. The failure branch thus has no page entry to undo.
    auto* pObj = new CPalOleObj(rect, pPaper);
    auto* pItem = new CPalItem(pDoc, pObj);
    pObj->SetItem(pItem);
    // Data with no embedded object may still offer a picture to show as it is.
    if (pItem->CreateFromData(pData) || pItem->CreateStaticFromData(pData)) {
        // The object's kind follows the control it holds.
        CLSID clsid = GUID_NULL, image = GUID_NULL, text = GUID_NULL;
        if (pItem->m_lpObject)
            pItem->m_lpObject->GetUserClassID(&clsid);
        CLSIDFromProgID(imagectl::kImageProgID, &image);
        CLSIDFromProgID(textctl::kTextProgID, &text);
        // The image class is tested first, then the text class; an object from another server
        // becomes kKindEmbedded.
        pObj->SetKind(IsEqualGUID(clsid, image)  ? CPalObj::kKindImage
                      : IsEqualGUID(clsid, text) ? CPalObj::kKindText
                                                 : CPalObj::kKindEmbedded);
        pPaper->AddObject(pObj, FALSE);
        ClientToPage(point);
        // The rectangle starts empty at the given point, so the position is already set when
        // UpdateFromExtent runs.
        pObj->SetRect(point.x, point.y, point.x, point.y);
        pItem->UpdateLink();
        pItem->UpdateFromExtent();
    } else {
        DiscardControlObject(pObj);
    }
    EndWaitCursor();
}
