// The main window's commands on the page's selection: line style and line ends with one undo
// record, in-place editing of the selected control, the effect gallery, the bars that follow
// the selection, and the folder tree's commands handed on.
#include "frame/MainFrm.h"

#include "browser/FolderTreeCtrl.h"
#include "browser/ImageBrowserDlg.h"
#include "dialogs/EffectGalleryDlg.h"
#include "dialogs/ViewerPane.h"
#include "document/PalDoc.h"
#include "document/PalItem.h"
#include "document/PalMatrix.h"
#include "document/PalObj.h"
#include "document/PalOleObj.h"
#include "document/PalUndo.h"
#include "frame/ToolPane.h"
#include "imagectl/ImageCommands.h"
#include "view/PalView.h"

namespace frameobjects {
namespace {
constexpr UINT kFirstStyle = CMainFrame::ID_LINE_STYLE_FIRST;
constexpr UINT kFirstArrow = CMainFrame::ID_LINE_ENDS_FIRST;
constexpr int kStyleIndexes[] = {0, 1, 2, 3, 4, 6, 7, 9};
constexpr int kArrowValues[] = {0, 1, 2, 3, 4, 5};
constexpr UINT kTopDockBar = 59419;
constexpr int kOffScreen = -1000;
constexpr int kRowGap = 10;
constexpr int kOverlap = 5;
constexpr int kToolBoxMargin = 15;
constexpr int kToolBoxTop = 10;

CPalObj* OnlySelected(CPalView* view)
{
    return view && view->m_selection.GetCount() == 1 ? static_cast<CPalObj*>(view->m_selection.GetHead()) : nullptr;
}
} // namespace

// Every object's appearance has a pen: the style goes there, whatever the object's kind.
void SetPenStyleIndex(CEffect& effect, int index)
{
    UINT style = PS_SOLID;
    int width = 1;
    PalGeo::LineStyleFromIndex(index, &style, &width);
    effect.m_logPen.lopnStyle = style;
    effect.m_logPen.lopnWidth.x = width;
    if (index > PS_DASHDOTDOT)
        effect.m_logPen.lopnWidth.y = width;
}

// The line ends of value v (0 none, 1/2 end open/filled, 3 no change, 4/5 start open/filled);
// FALSE when the object is left alone.
BOOL SetLineEnds(CEffect& effect, int v)
{
    if (v == 0 && effect.m_nLineStart == 0 && effect.m_nLineEnd == 0)
        return FALSE;
    if (v == 0) {
        effect.m_nLineStart = effect.m_nLineEnd = effect.m_nLineFlag = 0;
    } else if (v == 1 || v == 2) {
        effect.m_nLineEnd = v;
        effect.m_nLineFlag = 1;
    } else if (v == 4 || v == 5) {
        effect.m_nLineStart = v;
        effect.m_nLineFlag = 1;
    }
    return TRUE;
}
} // namespace frameobjects

// ---- line style and line ends ------------------------------------------------------------------------

void CMainFrame::OnLineStyle(UINT nID)
{
    CPalView* view = GetPalView();
    CPalDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc)
        return;
    const BOOL style = nID < frameobjects::kFirstArrow;
    auto* undo = new CPalUndo(UNDO_STYLE);
    undo->SetPageOf(doc);
    // A snapshot per changed object, in the order of the changed objects: undo pairs them so.
    undo->m_pSnapshots = new CObList;
    for (POSITION pos = view->m_selection.GetHeadPosition(); pos;) {
        auto* obj = static_cast<CPalObj*>(view->m_selection.GetNext(pos));
        CPalObj* snapshot = doc->SnapshotOf(obj);
        if (style) {
            frameobjects::SetPenStyleIndex(obj->m_effect, frameobjects::kStyleIndexes[nID - frameobjects::kFirstStyle]);
        } else {
            const int v = frameobjects::kArrowValues[nID - frameobjects::kFirstArrow];
            if (v == 0 && (obj->m_effect.m_nLineStart != 0 || obj->m_effect.m_nLineEnd != 0))
                view->InvalidatePalObj(obj, TRUE, FALSE); // where the old heads were
            if (!frameobjects::SetLineEnds(obj->m_effect, v)) {
                delete snapshot;
                continue;
            }
        }
        view->InvalidatePalObj(obj, TRUE, FALSE);
        undo->m_pSnapshots->AddTail(snapshot);
        undo->m_objects.AddTail(obj);
    }
    // A style step is recorded even with nothing selected; line ends only when something changed.
    if (style || !undo->m_objects.IsEmpty())
        doc->RecordUndo(undo);
    else
        delete undo;
}

// ---- in-place editing of the selected control --------------------------------------------------------

void CMainFrame::OnOutputArea()
{
    CToolPane::Run();
}

void CMainFrame::OnEditPictureObject()
{
    CPalView* view = GetPalView();
    CPalDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc)
        return;
    if (doc->GetInPlaceActiveItem(view)) {
        view->DeactivateInPlaceItem(TRUE);
        return;
    }
    if (view->m_selection.IsEmpty())
        return;
    view->OpenHostedObject(static_cast<CPalObj*>(view->m_selection.GetHead()));
}

void CMainFrame::OnUpdateEditPictureObject(CCmdUI* pCmdUI)
{
    CPalView* view = GetPalView();
    CPalDoc* doc = view ? view->GetDocument() : nullptr;
    if (!doc)
        return;
    const BOOL active = doc->GetInPlaceActiveItem(view) != nullptr;
    CPalObj* only = m_bBrowseMode ? nullptr : frameobjects::OnlySelected(view);
    const int kind = only ? only->GetKind() : -1;
    pCmdUI->Enable(active || kind == CPalObj::kKindImage || kind == CPalObj::kKindText);
    pCmdUI->SetCheck(active);
}

// ---- the gallery's source ----------------------------------------------------------------------------

BOOL CMainFrame::IsBrowserListFocused()
{
    CImageBrowserDlg* browser = m_dlgBrowserBar.GetBrowser();
    CWnd* focus = CWnd::GetFocus();
    CListCtrl* list = browser ? browser->GetActiveList() : nullptr;
    return list && focus && list->GetSafeHwnd() && focus->m_hWnd == list->GetSafeHwnd();
}

void CMainFrame::OnEffectGallery()
{
    CEffectGalleryDlg dlg;
    if (IsBrowserListFocused() || m_bBrowseMode) {
        if (CImageBrowserDlg* browser = m_dlgBrowserBar.GetBrowser()) {
            browser->StopSlideShow();
            dlg.m_strPicture = browser->GetSelectedPath();
        }
        dlg.m_nResultMode = 1;
    } else if (CPalObj* only = IsPageShown() ? frameobjects::OnlySelected(GetPalView()) : nullptr) {
        auto* hosted = dynamic_cast<CPalOleObj*>(only);
        if (CPalItem* item = hosted ? hosted->GetItem() : nullptr) {
            dlg.m_strPicture = item->GetImageFile();
            dlg.m_bFrame = item->CallMenuCom(imagectl::CMD_IS_PLAIN_FRAME, 0, 0, 0) != 0;
        }
        dlg.m_nResultMode = 0;
    }
    // In browse mode the preview's overview is out of the way while the gallery runs.
    CViewerPane* viewer = m_bBrowseMode && m_dlgPreviewPane.m_wndViewer.m_hWnd ? &m_dlgPreviewPane.m_wndViewer : nullptr;
    const BOOL overview = viewer && viewer->m_bShowOverview;
    if (overview) {
        viewer->m_bShowOverview = FALSE;
        viewer->ShowOverview();
    }
    dlg.DoModal();
    if (overview) {
        viewer->m_bShowOverview = TRUE;
        viewer->ShowOverview();
    }
}

void CMainFrame::OnUpdateEffectGallery(CCmdUI* pCmdUI)
{
    if (IsBrowserListFocused() || m_bBrowseMode) {
        CImageBrowserDlg* browser = m_dlgBrowserBar.GetBrowser();
        pCmdUI->Enable(browser && !browser->GetSelectedPath().IsEmpty());
        return;
    }
    // A picture of the page, only while the page is shown.
    CPalObj* only = IsPageShown() ? frameobjects::OnlySelected(GetPalView()) : nullptr;
    pCmdUI->Enable(only && only->GetKind() == CPalObj::kKindImage);
}

void CMainFrame::OnUpdateNotInBrowseMode(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_bBrowseMode);
}

// ---- bars that follow the selection --------------------------------------------------------------------

void CMainFrame::FollowSelectionBars()
{
    CPalView* view = GetPalView();
    if (!view || !view->m_hWnd)
        return;
    // The bars of a selection on a hidden page would give commands on what the user cannot see.
    if (!IsPageShown()) {
        ShowBar(m_wndPictureToolBar, FALSE);
        ShowBar(m_wndToolBoxBar, FALSE);
        return;
    }
    CRect client;
    view->GetClientRect(&client);
    if (client.Width() < 1 || client.Height() < 1)
        return;
    BOOL wantPicture = FALSE, wantToolBox = FALSE;
    if (CPalObj* only = frameobjects::OnlySelected(view); only && only->GetKind() == CPalObj::kKindImage) {
        wantPicture = TRUE;
        CPalDoc* doc = view->GetDocument();
        wantToolBox = doc && doc->GetInPlaceActiveItem(view) != nullptr;
    }
    ShowBar(m_wndPictureToolBar, wantPicture);
    ShowBar(m_wndToolBoxBar, wantToolBox);

    if (!m_wndMainToolBar.GetSafeHwnd())
        return;
    CRect main;
    m_wndMainToolBar.GetWindowRect(&main);
    if (main.left < frameobjects::kOffScreen || main.top < frameobjects::kOffScreen)
        return;
    using namespace frameobjects;
    if (wantPicture && m_wndPictureToolBar.GetSafeHwnd()) {
        CRect bar;
        m_wndPictureToolBar.GetWindowRect(&bar);
        const BOOL initial = bar.left < 0 && bar.top < 0;
        const BOOL farInRow = bar.top == main.top && bar.left - main.right > kRowGap;
        if (initial || farInRow) {
            CRect place(CPoint(main.right - kOverlap, main.top), bar.Size());
            DockControlBar(&m_wndPictureToolBar, kTopDockBar, &place);
        }
    }
    if (wantToolBox && m_wndToolBoxBar.GetSafeHwnd()) {
        CRect bar;
        m_wndToolBoxBar.GetWindowRect(&bar);
        if (bar.left < 0 && bar.top < 0) {
            CRect area;
            view->GetWindowRect(&area);
            FloatControlBar(&m_wndToolBoxBar,
                            CPoint(area.right - bar.Width() - kToolBoxMargin, area.top + kToolBoxTop), CBRS_ALIGN_TOP);
        }
    }
}

// ---- the folder tree's commands ----------------------------------------------------------------------

void CMainFrame::OnFolderTreeCommand(UINT nID)
{
    if (m_dlgFolderPane.GetSafeHwnd() && m_dlgFolderPane.m_dlgFolder.m_tree.GetSafeHwnd())
        m_dlgFolderPane.m_dlgFolder.m_tree.SendMessage(WM_COMMAND, nID, 0);
}

void CMainFrame::OnUpdateHideFolder(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(AfxGetApp()->GetProfileInt("Desktop", "Hide Folder", 0) != 0);
}
