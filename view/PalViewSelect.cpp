// The page view's selection, its tool commands and the cursor it shows.
#include "dialogs/LayersDlg.h"
#include "document/PalDoc.h"
#include "document/PalItem.h"
#include "document/PalObj.h"
#include "document/PalPaper.h"
#include "frame/MainFrm.h"
#include "view/PalView.h"

// ---- selection ----------------------------------------------------------------------------------------

void CPalView::InsertInZOrder(CPalObj* pObj)
{
    // m_selection runs in page order, bottom first, and this relies on it being so already. With
    // A, B, C, D on the page and A, D selected, adding C passes A, moves on to D, then meets C and
    // puts it before D. An object above the whole selection, or not in the page's list, goes to
    // the tail.
    CPalPaper* pPaper = GetPaper();
    if (pPaper) {
        // Walk the page from the bottom in step with the selection.
        POSITION sel = m_selection.GetHeadPosition();
        for (POSITION pos = pPaper->m_objects.GetHeadPosition(); pos && sel;) {
            CObject* p = pPaper->m_objects.GetNext(pos);
            if (p == pObj) {
                m_selection.InsertBefore(sel, pObj);
                return;
            }
            if (p == m_selection.GetAt(sel))
                m_selection.GetNext(sel);
        }
    }
    m_selection.AddTail(pObj);
}

void CPalView::SyncLayersPane()
{
    if (auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        pFrame->m_dlgLayers.SyncSelectionFromView();
}

// Keeps two lists of the same objects: m_selection in page order and m_selectionOrder in the order
// they were picked. A null or already selected object changes nothing, and adding to an empty
// selection counts as a fresh one.
void CPalView::SelectPalObj(CPalObj* pObj, BOOL bAdd, BOOL bFullRedraw)
{
    if (!pObj || IsSelected(pObj))
        return;
    if (m_selection.IsEmpty())
        bAdd = FALSE;
    if (bAdd) {
        for (POSITION pos = m_selection.GetHeadPosition(); pos;)
            static_cast<CPalObj*>(m_selection.GetNext(pos))->m_bSecondary = TRUE;
        if (m_selection.GetCount() == 1)
            InvalidatePalObj(static_cast<CPalObj*>(m_selection.GetHead()), TRUE, TRUE);
        InsertInZOrder(pObj);
        m_selectionOrder.AddTail(pObj);
    } else {
        // Runs while m_selection still holds the old objects and their flags are still set; after
        // RemoveAll there would be nothing left to find them by.
        OnUpdate(nullptr, HINT_SELECTION_HANDLES, nullptr);
        for (POSITION pos = m_selection.GetHeadPosition(); pos;) {
            auto* p = static_cast<CPalObj*>(m_selection.GetNext(pos));
            // The flags live in the objects, so emptying the lists alone would leave them marked
            // as selected.
            p->m_bSelected = p->m_bSecondary = FALSE;
        }
        m_selection.RemoveAll();
        m_selectionOrder.RemoveAll();
        m_selection.AddTail(pObj);
        m_selectionOrder.AddTail(pObj);
    }
    // The object just added is the key object: the others show grey handles, it keeps black ones.
    pObj->m_bSelected = TRUE;
    pObj->m_bSecondary = FALSE;
    InvalidatePalObj(pObj, TRUE, !bFullRedraw);
}

void CPalView::DeselectPalObj(CPalObj* pObj, BOOL bFullRedraw)
{
    if (!pObj)
        return;
    if (POSITION pos = m_selection.Find(pObj)) {
        InvalidatePalObj(pObj, TRUE, !bFullRedraw);
        pObj->m_bSelected = pObj->m_bSecondary = FALSE;
        m_selection.RemoveAt(pos);
        // A lone survivor becomes the key object again, so its secondary flag goes and it is
        // redrawn.
        if (m_selection.GetCount() == 1) {
            auto* pLast = static_cast<CPalObj*>(m_selection.GetHead());
            pLast->m_bSecondary = FALSE;
            InvalidatePalObj(pLast, FALSE, TRUE);
        }
    }
    // Looked up separately, so the object leaves this list even if m_selection did not hold it.
    if (POSITION pos = m_selectionOrder.Find(pObj))
        m_selectionOrder.RemoveAt(pos);
}

void CPalView::DeselectAllBut(CPalObj* pKeep, BOOL bFullRedraw)
{
    // DeselectPalObj removes nodes from m_selection, which would invalidate a position held in it,
    // so the walk goes over a copy. A null pKeep clears everything; a pKeep that was not selected
    // does not become so.
    CObList copy;
    copy.AddTail(&m_selection);
    for (POSITION pos = copy.GetHeadPosition(); pos;) {
        auto* p = static_cast<CPalObj*>(copy.GetNext(pos));
        if (p != pKeep)
            DeselectPalObj(p, bFullRedraw);
    }
    if (!m_selection.IsEmpty())
        static_cast<CPalObj*>(m_selection.GetHead())->m_bSecondary = FALSE;
}

// Only compares pointers and unlinks: the object's flags are not reset and nothing is redrawn,
// unlike DeselectPalObj.
void CPalView::RemoveFromSelection(CObject* pObj)
{
    if (POSITION pos = m_selection.Find(pObj))
        m_selection.RemoveAt(pos);
    if (POSITION pos = m_selectionOrder.Find(pObj))
        m_selectionOrder.RemoveAt(pos);
}

void CPalView::InvalidateObjList(CObList* pList)
{
    if (!pList)
        return;
    for (POSITION pos = pList->GetHeadPosition(); pos;) {
        auto* p = static_cast<CPalObj*>(pList->GetNext(pos));
        // A group lays out its children before its area is invalidated.
        if (p->IsGroup())
            p->RelayoutChildren();
        InvalidatePalObj(p, TRUE, FALSE);
    }
}

// ---- tools --------------------------------------------------------------------------------------------

void CPalView::SetPointerTool()
{
    OnToolPointer();
}

void CPalView::OnToolPointer()
{
    // Free rotation has to end too, since OnUpdateToolPointer shows the pointer as chosen only
    // without it.
    m_nTool = TOOL_POINTER;
    m_bFreeRotate = FALSE;
    SetActivePictureViewStatus(TOOL_POINTER);
}

void CPalView::OnToolHand()
{
    // Choosing the hand a second time returns to the pointer.
    m_nTool = m_nTool != TOOL_HAND ? TOOL_HAND : TOOL_POINTER;
    SetActivePictureViewStatus(m_nTool);
}

void CPalView::OnToolZoom()
{
    m_nTool = m_nTool != TOOL_ZOOM ? TOOL_ZOOM : TOOL_POINTER;
    // A picture control knows one status for both tools that pass its mouse to the view.
    SetActivePictureViewStatus(m_nTool == TOOL_ZOOM ? kViewStatusToView : m_nTool);
}

void CPalView::SetActivePictureViewStatus(LONG nStatus)
{
    CPalItem* pItem = GetInPlaceItem();
    CPalObj* pObj = GetActiveItemObject();
    // An in-place item of another kind is left alone.
    if (pItem && pObj && pObj->GetKind() == CPalObj::kKindImage)
        pItem->SetViewStatus(nStatus);
}

void CPalView::SetToolCommand(int nTool)
{
    // Unlike the hand and zoom commands this does not toggle, and it closes the in-place item
    // instead of passing it a status.
    m_nTool = nTool;
    m_bFreeRotate = FALSE;
    DeactivateInPlaceItem(TRUE);
}

void CPalView::OnUpdateToolPointer(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_nTool == TOOL_POINTER && !m_bFreeRotate);
}

void CPalView::OnUpdateToolHand(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_nTool == TOOL_HAND);
}

void CPalView::OnUpdateToolZoom(CCmdUI* pCmdUI)
{
    // This update handler also changes state: while a text control is active the command is
    // disabled and a zoom tool in use falls back to the pointer.
    if (IsTextControlActive()) {
        pCmdUI->Enable(FALSE);
        if (m_nTool == TOOL_ZOOM)
            SetPointerTool();
        return;
    }
    pCmdUI->SetCheck(m_nTool == TOOL_ZOOM);
}

void CPalView::OnUpdateToolRectangle(CCmdUI* pCmdUI)
{
    pCmdUI->SetRadio(m_nTool == TOOL_RECTANGLE);
}

void CPalView::OnUpdateToolLine(CCmdUI* pCmdUI)
{
    pCmdUI->SetRadio(m_nTool == TOOL_LINE);
}

void CPalView::OnUpdateToolEllipse(CCmdUI* pCmdUI)
{
    pCmdUI->SetRadio(m_nTool == TOOL_ELLIPSE);
}

// ---- cursor -------------------------------------------------------------------------------------------

void CPalView::SetHoverCursor(int nKind, BOOL bStandardCursor, BOOL bRotateHandle, LPCTSTR lpszCursor)
{
    // Each call replaces the whole hover state; a kind other than 1 or 2 clears both object flags.
    m_bOverObject = nKind == 1;
    m_bOverObjectCtrl = nKind == 2;
    m_bStandardCursor = bStandardCursor;
    m_bOverRotateHandle = bRotateHandle;
    m_lpszHoverCursor = lpszCursor;
}

UINT CPalView::GetWantedCursor() const
{
    // System cursor names are small integers carried in a pointer, so the cast gets the number
    // back: IDC_ARROW gives 32512. The hover cursor must be such a name, not a string.
    const auto system = [](LPCTSTR id) { return static_cast<UINT>(reinterpret_cast<UINT_PTR>(id)); };
    // The order of the tests is the priority: a drawing tool beats measuring, which beats free
    // rotation, and hover states come after those.
    if (IsDrawingTool())
        return system(IDC_CROSS);
    if (m_bMeasure)
        return IDC_PAL_MEASURE;
    if (m_bFreeRotate && !m_bOverRotateHandle)
        return IDC_PAL_FREE_ROTATE;
    if (m_bOverObject)
        return IDC_PAL_MOVE;
    if (m_bStandardCursor && m_lpszHoverCursor)
        return system(m_lpszHoverCursor);
    if (m_bOverObjectCtrl)
        return IDC_PAL_COPY;
    if (m_bOverRotateHandle)
        return IDC_PAL_ROTATE;
    return system(IDC_ARROW);
}

namespace PalViewImpl {

// A cursor by number: the resource library's, or the system's for the IDC_ range.
HCURSOR LoadPalCursor(UINT nID)
{
    // System cursors start at IDC_ARROW, 32512, so the program's own cursor numbers must stay
    // below that. IDC_CROSS, 32515, comes from the system.
    constexpr UINT kFirstSystemCursor = 32512;
    if (nID >= kFirstSystemCursor)
        return ::LoadCursor(nullptr, MAKEINTRESOURCE(nID));
    // Cursors from LoadCursor are shared and must not be destroyed. If the resource is not found,
    // the arrow stands in.
    HCURSOR h = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nID));
    return h ? h : ::LoadCursor(nullptr, IDC_ARROW);
}

} // namespace PalViewImpl

BOOL CPalView::OnSetCursor(CWnd* /*pWnd*/, UINT nHitTest, UINT /*message*/)
{
    if (nHitTest != HTCLIENT)
        return static_cast<BOOL>(Default());
    // The mouse handlers set the cursor while they drag and for the hand and zoom tools.
    if (GetCapture() == this || m_nTool == TOOL_HAND || m_nTool == TOOL_ZOOM)
        return TRUE;
    ::SetCursor(PalViewImpl::LoadPalCursor(GetWantedCursor()));
    return TRUE;
}

// ---- shape tools by keyboard --------------------------------------------------------------------------

UINT CPalView::ToolPrompt() const
{
    constexpr UINT kPromptRectangle = 24251;
    constexpr UINT kPromptEllipse = 24252;
    constexpr UINT kPromptLine = 24253;
    switch (m_nTool) {
    case TOOL_RECTANGLE:
        return kPromptRectangle;
    case TOOL_ELLIPSE:
        return kPromptEllipse;
    case TOOL_LINE:
        return kPromptLine;
    default:
        return 0;
    }
}

void CPalView::FollowToolPrompt()
{
    // Sends only on a change: picking the rectangle gives 24251 and one message, repeated calls
    // send none, and going back to the pointer gives 0 and one more.
    const UINT prompt = ToolPrompt();
    if (prompt == m_nToolPromptShown)
        return;
    m_nToolPromptShown = prompt;
    // The frame asks for its idle text again and gets the prompt in its place.
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
}

BOOL CPalView::InsertToolShape()
{
    CPalPaper* pPaper = GetPaper();
    CPalDoc* pDoc = GetDocument();
    if (!pPaper || !pDoc || !IsDrawingTool())
        return FALSE;
    CRect client;
    GetClientRect(&client);
    CPoint c = client.CenterPoint();
    ClientToPage(c);
    // Placed twice: first at the centre, so that its size can be read from m_rect, then moved back
    // by half that size. A 100 by 60 shape centred on (400, 300) starts at (350, 270).
    CPalObj* pObj = pPaper->CreateToolObject(m_nTool, c);
    pObj->SetStartRect(c.x, c.y);
    const CSize half(pObj->m_rect.Width() / 2, pObj->m_rect.Height() / 2);
    pObj->SetStartRect(c.x - half.cx, c.y - half.cy);
    pPaper->AddObject(pObj, TRUE);
    SelectPalObj(pObj, FALSE, TRUE);
    pObj->InvalidateChange(this);
    // With the pointer back, another call returns FALSE until a drawing tool is chosen again.
    m_nTool = TOOL_POINTER;
    pDoc->SetModifiedFlag(TRUE);
    return TRUE;
}
