#include "imagectl/ImageDropTarget.h"

#include "imagectl/ImageCtrl.h"
#include "platform/shell/FileOp.h"

namespace imagedrop {
constexpr UINT kDropPathChars = 260;
} // namespace imagedrop

SCODE CImageDropSource::QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState)
{
    if (!m_pDoc)
        return DRAGDROP_S_CANCEL;
    BeginWaitCursor();
    SCODE result = COleDropSource::QueryContinueDrag(bEscapePressed, dwKeyState);
    // The part is written only now that it is dropped somewhere, before the receiver reads it.
    if (result == DRAGDROP_S_DROP && m_bEffectShown) {
        // The part's displayed size goes to the process-wide drag size with it.
        if (!m_pCtrl || !m_pCtrl->WriteDragFile(m_strFile.GetString()))
            result = DRAGDROP_S_CANCEL;
    }
    EndWaitCursor();
    return result;
}

SCODE CImageDropSource::GiveFeedback(DROPEFFECT dropEffect)
{
    m_bEffectShown = dropEffect != DROPEFFECT_NONE;
    return COleDropSource::GiveFeedback(dropEffect);
}

// Nothing sets the acceptance, so the control refuses every drag; the handlers say what it would
// do with one.
DROPEFFECT CImageDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject*, DWORD, CPoint)
{
    OnDragLeave(pWnd);
    return DROPEFFECT_NONE;
}

DROPEFFECT CImageDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD dwKeyState, CPoint)
{
    if (!m_bAccept)
        return DROPEFFECT_NONE;
    if ((dwKeyState & MK_SHIFT) && (dwKeyState & MK_CONTROL))
        return DROPEFFECT_NONE;
    return (dwKeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

BOOL CImageDropTarget::OnDrop(CWnd*, COleDataObject* pDataObject, DROPEFFECT, CPoint)
{
    if (!m_bAccept || m_bDraggingFromSelf || !m_pOwner || !pDataObject)
        return FALSE;
    HGLOBAL list = pDataObject->GetGlobalData(CF_HDROP);
    if (!list)
        return FALSE;
    char path[imagedrop::kDropPathChars] = {};
    const UINT n = DragQueryFile(reinterpret_cast<HDROP>(list), 0, path, imagedrop::kDropPathChars);
    if (n > 0)
        m_pOwner->LoadDroppedFile(path);
    // The list is freed once, whichever way it is named.
    DragFinish(reinterpret_cast<HDROP>(list));
    return TRUE;
}

void CImageDropTarget::OnDragLeave(CWnd*)
{
    m_bAccept = FALSE;
}
