// A picture or text object dragged out of the page view as a file, written only when it is dropped.
#include <vector>

#include "app/PalApp.h"
#include "document/PalDoc.h"
#include "document/PalItem.h"
#include "document/PalObj.h"
#include "document/PalOleObj.h"
#include "document/PalPaper.h"
#include "frame/MainFrm.h"
#include "platform/ole/DataObject.h"
#include "platform/ole/DragDrop.h"
#include "platform/shell/FileOp.h"
#include "textctl/TextCommands.h"
#include "view/PalView.h"

namespace PalViewDragImpl {

constexpr int kInvalidateInflate = 2;

// The cursor is over a floating browser or folders pane that is shown.
BOOL OverFloatingPane(CPoint ptScreen)
{
    auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!pFrame)
        return FALSE;
    for (CControlBar* pBar : {static_cast<CControlBar*>(&pFrame->m_wndBrowserPane),
                              static_cast<CControlBar*>(&pFrame->m_wndFoldersPane)}) {
        if (!pBar->GetSafeHwnd() || !pBar->IsFloating() || !pBar->IsWindowVisible())
            continue;
        CRect rc;
        pBar->GetWindowRect(&rc);
        if (rc.PtInRect(ptScreen))
            return TRUE;
    }
    return FALSE;
}

// An object's name as a file name in the temporary folder: a separator in it would lead elsewhere.
CString FileNameOf(const CPalObj* pObj, int nKind)
{
    CString name = pObj->GetName();
    if (name.IsEmpty())
        name = nKind == CPalObj::kKindImage ? "image" : "text";
    name.Replace('/', '_');
    if (name == "." || name == "..")
        name.Replace('.', '_');
    return name;
}

} // namespace PalViewDragImpl

BOOL CPalView::BeginDragOut(UINT nFlags, CPoint point, CPoint ptPage)
{
    using namespace PalViewDragImpl;
    CPalPaper* pPaper = GetPaper();
    if (!pPaper || pPaper->m_nDragMode != CPalPaper::kDragMove || m_selection.GetCount() != 1 ||
        !(nFlags & MK_LBUTTON) || !m_bLButtonDown)
        return FALSE;
    auto* pObj = static_cast<CPalObj*>(m_selection.GetHead());
    const int kind = pObj->GetKind();
    if (kind != CPalObj::kKindImage && kind != CPalObj::kKindText)
        return FALSE;
    CRect client;
    GetClientRect(&client);
    CPoint screen = point;
    ClientToScreen(&screen);
    if (client.PtInRect(point) && !OverFloatingPane(screen))
        return FALSE;

    if (!m_strDragFile.IsEmpty() && ::GetFileAttributes(m_strDragFile) != INVALID_FILE_ATTRIBUTES)
        ::DeleteFile(m_strDragFile);
    // A text goes out as plain text, which its control can write.
    const int format = kind == CPalObj::kKindImage ? kDragPicture : kDragPlainText;
    m_strDragFile = TempFilePath(FileNameOf(pObj, kind) + (format == kDragPicture ? ".bmp" : ".txt"));
    // The list is sized from the path, so a long one is neither cut nor overrun.
    HGLOBAL list = MvMakeDropFiles(std::vector<CString>{m_strDragFile});
    if (!list)
        return FALSE;
    COleDataSource source;
    source.CacheGlobalData(CF_HDROP, list);

    m_dropTarget.m_bOwnDragPending = TRUE;
    m_dropTarget.m_bOwnDragBack = FALSE;
    CPalDropSource dropSource(this, pObj, m_strDragFile, format);
    m_bDraggingOut = TRUE;
    source.DoDragDrop(DROPEFFECT_COPY, nullptr, &dropSource);
    m_bDraggingOut = FALSE;

    if (dropSource.m_bCancelled) {
        // Back over the view: the move goes on from here.
        SetCapture();
        pPaper->OnMouseMove(nFlags, ptPage.x, ptPage.y, this);
    } else {
        // Dropped elsewhere or cancelled: the object stays where it was and the move ends.
        CRect rc = pObj->m_rectTrack;
        PageToClient(rc);
        rc.InflateRect(kInvalidateInflate, kInvalidateInflate);
        InvalidateRect(&rc, FALSE);
        pObj->m_rectTrack = pObj->m_rect;
        InvalidatePalObj(pObj, FALSE, TRUE);
        m_bLButtonDown = FALSE;
        pPaper->CancelDrag();
    }
    m_dropTarget.m_bOwnDragPending = FALSE;
    return TRUE;
}

BOOL CPalView::OnDragOutRender(CPalObj* pObj, const CString& strPath, int nFormat)
{
    auto* pHosted = dynamic_cast<CPalOleObj*>(pObj);
    CPalItem* pItem = pHosted ? pHosted->GetItem() : nullptr;
    if (!pItem)
        return FALSE;
    if (nFormat == kDragPicture)
        return pItem->ExploreFile(strPath);
    if (nFormat != kDragPlainText || pObj->GetKind() != CPalObj::kKindText)
        return FALSE;
    // The text control writes its own content; a refusal cancels the drop.
    try {
        return pItem->TextCommand(textctl::TXT_WRITE_FILE, reinterpret_cast<LONG_PTR>(strPath.GetString()),
                                  textctl::TXT_FORMAT_PLAIN) != 0;
    } catch (COleException* e) {
        e->Delete();
    } catch (COleDispatchException* e) {
        e->Delete();
    }
    return FALSE;
}
