// Putting new hosted controls on the page: an empty picture control, a text box, and a picture
// control filled from a file, with the commands that insert a text box and a picture.
#include "app/Aid.h"
#include "app/PalApp.h"
#include "dibcore/DibFile.h"
#include "dialogs/InsertPictureDlg.h"
#include "dibcore/ImageCodec.h"
#include "document/PalDoc.h"
#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "document/PalPaper.h"
#include "document/PalUndo.h"
#include "frame/MainFrm.h"
#include "frame/Navigator.h"
#include "imagectl/ImageCommands.h"
#include "textctl/TextCommands.h"
#include "view/PalView.h"

namespace PalViewInsertImpl {

constexpr int kPictureMargin = 200;  // desktop room kept around an inserted picture
constexpr int kInsertOffset = 10;    // a picture's corner is placed this far in from the point
constexpr int kRollbackMargin = 20;  // pixels repainted around a picture taken back
constexpr int kPlacedMargin = 20;    // pixels left free beside a placed picture scrolled into view
constexpr int kMinTextWidth = 250;
constexpr int kMinTextHeight = 100;

BOOL InBrowseMode()
{
    auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return pFrame && pFrame->m_bBrowseMode;
}

} // namespace PalViewInsertImpl

void CPalView::GetDefaultObjectRect(CRect* pRect)
{
    const CSize paper = GetDocument() ? GetDocument()->GetPaperSize() : CSize(0, 0);
    pRect->SetRect(0, 0, paper.cx / 4, paper.cy / 4);
}

void CPalView::DiscardControlObject(CPalOleObj* pObj)
{
    // The selection must not keep an object that is about to go.
    if (IsSelected(pObj))
        DeselectPalObj(pObj, FALSE);
    RemoveFromSelection(pObj);
    if (CPalPaper* pPaper = GetPaper())
        if (POSITION pos = pPaper->m_objects.Find(pObj))
            pPaper->m_objects.RemoveAt(pos);
    if (CPalItem* pItem = pObj->GetItem()) {
        pObj->m_pItem = nullptr;
        pItem->SetOwner(nullptr);
        pItem->Delete(TRUE);
    }
    delete pObj;
    AfxMessageBox(IDP_FAILED_TO_CREATE);
}

CPalOleObj* CPalView::CreateControlObject(const CRect& rect, int nKind, LPCTSTR lpszProgID, BOOL bSelectFirst,
                                          BOOL bUndo)
{
    CPalDoc* pDoc = GetDocument();
    CPalPaper* pPaper = GetPaper();
    if (!pDoc || !pPaper)
        return nullptr;
    auto* pObj = new CPalOleObj(rect, pPaper);
    pObj->SetItem(new CPalItem(pDoc, pObj));
    pObj->SetKind(nKind);
    if (bSelectFirst)
        SelectPalObj(pObj, FALSE, FALSE);

    CLSID clsid = GUID_NULL;
    BOOL bCreated = FALSE;
    try {
        bCreated = SUCCEEDED(CLSIDFromProgID(lpszProgID, &clsid)) && pObj->GetItem()->CreateNewItem(clsid);
    } catch (CException* e) {
        e->Delete();
    }
    if (!bCreated) {
        DiscardControlObject(pObj);
        return nullptr;
    }
    pPaper->AddObject(pObj, bUndo);
    return pObj;
}

BOOL CPalView::InsertImageControl(int x, int y, BOOL bUndo)
{
    BeginWaitCursor();
    DeactivateInPlaceItem(TRUE);
    SetFocus();
    CRect rect;
    GetDefaultObjectRect(&rect);
    rect.OffsetRect(x, y);
    CPalOleObj* pObj = CreateControlObject(rect, CPalObj::kKindImage, imagectl::kImageProgID, TRUE, bUndo);
    if (pObj)
        pObj->SetName("image");
    EndWaitCursor();
    return pObj != nullptr;
}

BOOL CPalView::InsertTextControl(int left, int top, int right, int bottom, BOOL bActivate)
{
    BeginWaitCursor();
    DeactivateInPlaceItem(TRUE);
    SetFocus();
    // A text box is always recorded, whatever the caller wants.
    CPalOleObj* pObj =
        CreateControlObject(CRect(left, top, right, bottom), CPalObj::kKindText, textctl::kTextProgID, FALSE, TRUE);
    if (pObj) {
        pObj->SetName("text");
        if (bActivate)
            pObj->ActivateItem(this);
        SelectPalObj(pObj, FALSE, FALSE);
    }
    EndWaitCursor();
    return pObj != nullptr;
}

BOOL CPalView::InsertImageFile(LPCTSTR lpszPath, BOOL bDelInside, BOOL bFrame, int x, int y, BOOL bUndo,
                               BOOL bGrowPage)
{
    using namespace PalViewInsertImpl;
    CPalDoc* pDoc = GetDocument();
    CPalPaper* pPaper = GetPaper();
    CPalApp* pApp = PalGetApp();
    if (!pDoc || !pPaper)
        return FALSE;
    const int nType = ThFindFileType(lpszPath);
    if (nType == DIB_TYPE_UNKNOWN) {
        // A name of a picture type whose file is gone or holds no such picture cannot be read;
        // anything else is of a type not supported.
        const BOOL named = ThFindType(lpszPath) != DIB_TYPE_UNKNOWN;
        if (pApp)
            pApp->ShowFileError(lpszPath, named ? CPalApp::kFileUnreadable : CPalApp::kFileUnknownType);
        return FALSE;
    }
    CSize picture;
    {
        CImageCodec codec(lpszPath, nType);
        if (!codec.IsValid()) {
            if (pApp)
                pApp->ShowFileError(lpszPath, CPalApp::kFileUnreadable);
            return FALSE;
        }
        picture = CSize(static_cast<int>(codec.GetWidth()), static_cast<int>(codec.GetHeight()));
    }

    const CSize canvasBefore = pDoc->GetCanvasSize();
    if (bGrowPage) {
        // Pixels are compared with page units as they are: the desktop keeps room around the picture.
        CPageType& pt = pDoc->m_pageType;
        const auto wantW = static_cast<unsigned>(picture.cx) + kPictureMargin;
        const auto wantH = static_cast<unsigned>(picture.cy) + kPictureMargin;
        const BOOL growW = static_cast<unsigned>(pt.m_nDesktopWidth) < wantW;
        const BOOL growH = static_cast<unsigned>(pt.m_nDesktopHeight) < wantH;
        if (growW || growH) {
            if (growW)
                pt.m_nDesktopWidth = static_cast<int>(wantW);
            if (growH)
                pt.m_nDesktopHeight = static_cast<int>(wantH);
        }
    }

    if (x == -1 && y == -1) {
        const CPoint corner = pDoc->GetDesktopRect().TopLeft();
        x = corner.x;
        y = corner.y;
    }
    x += kInsertOffset;
    y += kInsertOffset;
    // Where the picture goes on the screen now, before the page around it changes.
    const BOOL bFitted = IsFitted();
    CPoint at(x, y);
    PageToClient(at);
    const BOOL bGrown = pDoc->GetCanvasSize() != canvasBefore;

    if (!InsertImageControl(x, y, bUndo))
        return FALSE;
    auto* pObj = static_cast<CPalOleObj*>(pPaper->m_objects.GetTail());
    if (pObj->GetItem() && pObj->GetItem()->InitImageOcx(lpszPath, bDelInside, bFrame)) {
        SelectPalObj(pObj, FALSE, FALSE);
        pObj->SetName(CAid::GetFileTitle(lpszPath));
        ShowPlacedObject(pObj, bFitted, bGrown, at);
        return TRUE;
    }

    // The control refused the file: the object and its record go; a grown desktop stays.
    CRect rect = pObj->m_rect;
    if (IsSelected(pObj))
        DeselectPalObj(pObj, FALSE);
    RemoveFromSelection(pObj);
    pPaper->RemoveObject(pObj);
    auto* pNewest = bUndo ? pDoc->GetUndoRecord(0) : nullptr;
    if (pNewest && pNewest->m_nKind == UNDO_ADD && pNewest->m_pObject == pObj)
        pDoc->DropNewestUndo(); // deletes the object as an undone addition would
    else
        delete pObj;
    PageToClient(rect);
    rect.InflateRect(kRollbackMargin, kRollbackMargin);
    rect.OffsetRect(0, -kRollbackMargin);
    InvalidateRect(rect, FALSE);
    return FALSE;
}

void CPalView::ShowPlacedObject(CPalObj* pObj, BOOL bFitted, BOOL bGrown, CPoint at)
{
    using namespace PalViewInsertImpl;
    if (!m_hWnd)
        return;
    // A fitted view fits what now lies on the page; otherwise the zoom stays and the page, whose
    // desktop grew around the picture, is laid out again with the picture where it was placed.
    if (bFitted) {
        ZoomToFit();
        return;
    }
    if (bGrown)
        SetZoomKeeping(m_fZoom, at);
    CRect client, shown = pObj->m_rect;
    GetClientRect(&client);
    PageToClient(shown);
    if (!client.IsRectEmpty() && !CRect().IntersectRect(client, shown))
        ScrollByDelta(shown.left - kPlacedMargin, shown.top - kPlacedMargin);
}

void CPalView::OnInsertText()
{
    using namespace PalViewInsertImpl;
    CRect rect;
    GetClientRect(&rect);
    const int dx = rect.Width() * 2 / 5;
    const int dy = rect.Height() * 2 / 5;
    rect.DeflateRect(dx, dy);
    ClientToPage(rect);
    if (rect.Width() < kMinTextWidth)
        rect.right = rect.left + kMinTextWidth;
    if (rect.Height() < kMinTextHeight)
        rect.bottom = rect.top + kMinTextHeight;
    InsertTextControl(rect.left, rect.top, rect.right, rect.bottom, TRUE);
}

void CPalView::OnInsertPicture()
{
    CInsertPictureDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    const CString path = dlg.m_strPath;
    const BOOL bFrame = dlg.m_nTab == 1;
    CFileFind find;
    if (path.IsEmpty() || !find.FindFile(path))
        return;
    find.Close();
    if (CPalApp* pApp = PalGetApp())
        pApp->PumpPaintMessages();
    BeginWaitCursor();
    CPoint corner(0, 0);
    ClientToPage(corner);
    InsertImageFile(path, FALSE, bFrame, corner.x, corner.y, TRUE, TRUE);
    EndWaitCursor();
    if (auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        pFrame->m_dlgNavigator.UpdateMap();
}

void CPalView::OnUpdateInsert(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!PalViewInsertImpl::InBrowseMode());
}
