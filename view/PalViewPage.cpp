// The page view's desktop and page commands (transparent, colour or picture desktop, desktop
// size, page frame) and the decorations of the one selected picture object (a frame merged into
// it, a blend mask over the page, clearing its alpha). Page settings record no undo step; the
// picture's own control records its steps.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

#include "app/Aid.h"
#include "app/PalApp.h"
#include "browser/ImageBrowserDlg.h"
#include "dialogs/BackgroundDlg.h"
#include "dialogs/BlendDlg.h"
#include "dialogs/FrameDlg.h"
#include "dialogs/ImageEditDlg.h"
#include "dialogs/PageSizeDlg.h"
#include "dialogs/ViewerPane.h"
#include "dibcore/Blend.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibRegion.h"
#include "document/Image.h"
#include "document/PalDoc.h"
#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "frame/MainFrm.h"
#include "imagectl/ImageCommands.h"
#include "platform/window/CommonDlg.h"
#include "view/PalView.h"

namespace PalViewPageImpl {

constexpr const char* kDesktopCopyName = "desktopbk.bmp";
// Shared by OnPageFrame and OnPictureBlend. Each renders the page to it again and loads it only
// when that render succeeded, so an older picture is not picked up.
constexpr const char* kPaperRender = "paper.bmp";
constexpr const char* kBlendMask = "blend.bmp";
constexpr const char* kMergeFile = "merge.bmp";
constexpr float kRenderZoom = 100.0f;
// Page units in one inch. OnPageSize divides by it to fill the dialog, so a desktop 850 units wide
// is shown as 8.5.
constexpr double kInchUnits = 100.0;
constexpr int kWorkModeCompose = 2;

// Gives null when the main window is missing or of another class, so callers test the result
// before using it.
CMainFrame* MainFrame()
{
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

BOOL IsBrowseMode()
{
    CMainFrame* pFrame = MainFrame();
    return pFrame && pFrame->m_bBrowseMode;
}

// The result can be null even while the program runs normally, so callers check it before asking
// for a list or a path.
CImageBrowserDlg* Browser()
{
    CMainFrame* pFrame = MainFrame();
    return pFrame ? pFrame->m_dlgBrowserBar.GetBrowser() : nullptr;
}

// FitToPage is for a page whose size has changed; with FALSE the map is merely updated. Without a
// main frame nothing happens.
void RefreshNavigator(BOOL bFit)
{
    if (CMainFrame* pFrame = MainFrame()) {
        if (bFit)
            pFrame->m_dlgNavigator.FitToPage();
        else
            pFrame->m_dlgNavigator.UpdateMap();
    }
}

// The file error of a write that failed, naming the file and the system's reason.
void ReportWriteFailure(const CString& path)
{
    // Callers set errno to 0 just before the write, so a value left by an earlier call is not
    // blamed. If the write fails without setting it, the zero is replaced by EIO and the user
    // still gets an error.
    const int err = errno != 0 ? errno : EIO;
    CFileException(CFileException::OsErrorToException(err), err, path).ReportError();
}

// Page units of a length the page size dialog gives in inches: truncated twice.
int InchesToUnits(double inches)
{
    // 8.5 inches gives 85000, then 850 units. 8.275 inches gives about 82750, and the integer
    // division drops the rest to leave 827: sizes are cut, not rounded.
    return static_cast<int>(static_cast<long long>(inches * 10000.0) / 100);
}

} // namespace PalViewPageImpl

// ---- rules ------------------------------------------------------------------------------------------

CPalOleObj* CPalView::GetSelectedPicture() const
{
    // Exactly one object must be selected, and never in browse mode. With several pictures
    // selected the answer is null, not the first of them.
    if (PalViewPageImpl::IsBrowseMode() || m_selection.GetCount() != 1)
        return nullptr;
    auto* pObj = dynamic_cast<CPalOleObj*>(static_cast<CObject*>(m_selection.GetHead()));
    // The item is part of the test, so the blend and alpha commands can use GetItem() on the
    // result without checking it again.
    return pObj && pObj->GetKind() == CPalObj::kKindImage && pObj->GetItem() ? pObj : nullptr;
}

// Decides whether the frame merge works on a file in the browser or on a picture on the page.
// Browse mode settles it at once; otherwise the browser's active list must hold the keyboard
// focus. The update handler and the command both ask here, so they agree on the target.
BOOL CPalView::IsBrowserTarget()
{
    if (PalViewPageImpl::IsBrowseMode())
        return TRUE;
    CImageBrowserDlg* pBrowser = PalViewPageImpl::Browser();
    CListCtrl* pList = pBrowser ? pBrowser->GetActiveList() : nullptr;
    CWnd* pFocus = CWnd::GetFocus();
    return pList && pFocus && pFocus->m_hWnd == pList->m_hWnd;
}

void CPalView::OnUpdatePictureRule(CCmdUI* pCmdUI)
{
    // This is the same test that the blend and alpha commands repeat when they run, so an enabled
    // command finds its picture.
    pCmdUI->Enable(GetSelectedPicture() != nullptr);
}

void CPalView::OnUpdatePictureFrameMerge(CCmdUI* pCmdUI)
{
    if (IsBrowserTarget()) {
        CImageBrowserDlg* pBrowser = PalViewPageImpl::Browser();
        pCmdUI->Enable(pBrowser && !pBrowser->GetSelectedPath().IsEmpty());
        return;
    }
    // Just the kind of the object is looked at here. OnPictureFrameMerge checks the item and its
    // bitmap itself and returns quietly when either is missing.
    BOOL bPicture = FALSE;
    if (m_selection.GetCount() == 1)
        bPicture = static_cast<CPalObj*>(m_selection.GetHead())->GetKind() == CPalObj::kKindImage;
    pCmdUI->Enable(bPicture);
}

void CPalView::OnUpdateReserved32975(CCmdUI* pCmdUI)
{
    CMainFrame* pFrame = PalViewPageImpl::MainFrame();
    pCmdUI->Enable(pFrame && pFrame->m_nWorkMode == PalViewPageImpl::kWorkModeCompose);
}

// ---- desktop ----------------------------------------------------------------------------------------

void CPalView::ApplyDesktopSettings()
{
    // Common end of the three desktop commands. They change m_pageType first, because this saves
    // the settings as they stand and then repaints from them.
    GetDocument()->m_pageType.SaveProfile(FALSE);
    Invalidate(TRUE);
    // Marking the page changed redraws the navigator's map too.
    GetDocument()->SetModifiedFlag();
}

void CPalView::OnBackgroundTransparent()
{
    // Only the kind of desktop changes. The stored colour and picture name stay as they were, so
    // the colour dialog still opens with the last colour.
    GetDocument()->m_pageType.m_nDesktopContent = kDesktopTransparent;
    ApplyDesktopSettings();
}

void CPalView::OnBackgroundColor()
{
    CPageType& pt = GetDocument()->m_pageType;
    CColorDialog dlg(pt.m_crDesktop);
    if (dlg.DoModal() != IDOK)
        return;
    pt.m_crDesktop = dlg.GetColor();
    pt.m_nDesktopContent = kDesktopColour;
    ApplyDesktopSettings();
}

void CPalView::OnBackgroundPicture()
{
    CPalDoc* pDoc = GetDocument();
    CPageType& pt = pDoc->m_pageType;
    CBackgroundDlg dlg;
    // The dialog starts from the settings in force, but the picture's name is handed over only
    // while a picture is really shown.
    dlg.m_nStretchMode = pt.m_nDesktopStretch;
    if (pt.m_nDesktopContent == kDesktopPicture)
        dlg.m_strPicture = pt.m_strDesktopImage;
    dlg.m_rectPage = CPalDoc::PreviewRectAt100(pDoc->GetCanvasSize());
    if (dlg.DoModal() != IDOK)
        return;
    // A picture that does not load, or a copy that cannot be written, changes no setting.
    CString copy;
    if (!dlg.m_strPicture.IsEmpty() &&
        !CPalDoc::CopyBackgroundPicture(dlg.m_strPicture, PalViewPageImpl::kDesktopCopyName, copy))
        return;
    // From here nothing can fail. With no picture named, the copy is empty and just the stretch
    // mode is taken: the kind of desktop and its picture stay.
    pt.m_nDesktopStretch = dlg.m_nStretchMode;
    if (!copy.IsEmpty()) {
        pt.m_strDesktopImage = copy;
        pt.m_nDesktopContent = kDesktopPicture;
    }
    // The loaded bitmap belongs to the old settings. It is freed before ApplyDesktopSettings
    // repaints, and the pointer is cleared so that it is neither drawn nor deleted again.
    delete pt.m_pDesktopDib;
    pt.m_pDesktopDib = nullptr;
    ApplyDesktopSettings();
}

void CPalView::OnUpdateBackgroundTransparent(CCmdUI* pCmdUI)
{
    // The three radio handlers compare the same field with different values, so at most one of
    // them is marked.
    pCmdUI->SetRadio(GetDocument()->m_pageType.m_nDesktopContent == kDesktopTransparent);
}

void CPalView::OnUpdateBackgroundColor(CCmdUI* pCmdUI)
{
    pCmdUI->SetRadio(GetDocument()->m_pageType.m_nDesktopContent == kDesktopColour);
}

void CPalView::OnUpdateBackgroundPicture(CCmdUI* pCmdUI)
{
    pCmdUI->SetRadio(GetDocument()->m_pageType.m_nDesktopContent == kDesktopPicture);
}

void CPalView::OnPageSize()
{
    using namespace PalViewPageImpl;
    CPalDoc* pDoc = GetDocument();
    CPageType& pt = pDoc->m_pageType;
    CPageSizeDlg dlg(nullptr, this);
    dlg.m_dWidth = pt.m_nDesktopWidth / kInchUnits;
    dlg.m_dHeight = pt.m_nDesktopHeight / kInchUnits;
    if (dlg.DoModal() != IDOK)
        return;
    // Both sizes come back from inches to page units before anything is saved or laid out, since
    // the steps below read them from m_pageType.
    pt.m_nDesktopWidth = InchesToUnits(dlg.m_dWidth);
    pt.m_nDesktopHeight = InchesToUnits(dlg.m_dHeight);
    if (pt.m_bShowPaper)
        pDoc->GrowTableToPaper();
    pt.SaveProfile();
    // A fitted view needs a new zoom for the new size. Any other view keeps its zoom, and setting
    // the same value again lays the page out anew.
    if (!IsFitted())
        SetZoom(m_fZoom, TRUE, CRect(-1, -1, -1, -1));
    else
        ZoomToFit();
    RefreshNavigator(TRUE);
    pDoc->SetModifiedFlag();
}

// ---- page frame -------------------------------------------------------------------------------------

void CPalView::OnPageFrame()
{
    using namespace PalViewPageImpl;
    CPalDoc* pDoc = GetDocument();
    CPageType& pt = pDoc->m_pageType;
    CFrameDlg dlg;

    // The page is rendered without its frame as the dialog's background.
    pt.FreeCache();
    // The frame's name is taken away only for the export. It must be put back before the failure
    // return below, or a failed render would lose the page's frame.
    const CString strFrame = pt.m_strPaperFrame;
    pt.m_strPaperFrame.Empty();
    const CRect area(pt.m_nMarginLeft, pt.m_nMarginTop, pt.m_nPaperWidth - pt.m_nMarginRight - pt.m_nMarginLeft,
                     pt.m_nPaperHeight - pt.m_nMarginBottom - pt.m_nMarginTop);
    const CString strPaper = TempFilePath(kPaperRender);
    const BOOL bRendered = ExportPageToFile(strPaper, kRenderZoom, area, nullptr);
    pt.m_strPaperFrame = strFrame;
    CDib paper;
    // The render has to be both written and read back. On failure the cache is dropped, because it
    // may have been built while the frame was missing.
    if (!bRendered || paper.InitDibData(strPaper) != 1) {
        pt.FreeCache();
        return;
    }
    // The dialog borrows this local bitmap, so it must live until DoModal has returned.
    dlg.m_pPicture = &paper;
    dlg.m_rectPictureRect = CRect(0, 0, paper.GetImgWidth(), paper.GetImgHeight());
    if (pt.m_bShowPaperFrame)
        dlg.m_strFrameFile = pt.m_strPaperFrame;
    dlg.m_bPageFrame = TRUE;
    dlg.m_strTitle = LoadText(IDS_PAGE_FRAME_TITLE);

    const BOOL bOK = dlg.DoModal() == IDOK;
    // Done whatever the answer, so that a cancelled dialog also leaves no cached page without its
    // frame.
    pt.FreeCache();
    if (!bOK || dlg.m_strFrameFile.IsEmpty())
        return;
    const CString strWritten = dlg.GetFrameFile();
    // A frame that could not be written keeps the one in force.
    if (strWritten.IsEmpty() && !dlg.m_bNoFrame)
        return;
    // When no frame was chosen the written name may be empty; it is stored all the same and the
    // frame is switched off.
    pt.m_strPaperFrame = strWritten;
    pt.m_bShowPaperFrame = !dlg.m_bNoFrame;
    pt.SaveProfile(FALSE);
    pDoc->SetModifiedFlag();
    // The cached page still shows the former frame, so it has to go before the window repaints.
    pt.FreeCache();
    Invalidate(TRUE);
}

void CPalView::OnPageFrameToggle()
{
    CPalDoc* pDoc = GetDocument();
    CPageType& pt = pDoc->m_pageType;
    // Only the visibility flips. The frame's file name is kept, so a second toggle brings the same
    // frame back.
    pt.m_bShowPaperFrame = !pt.m_bShowPaperFrame;
    pt.SaveProfile(FALSE);
    pDoc->SetModifiedFlag();
    pt.FreeCache();
    Invalidate(TRUE);
}

void CPalView::OnUpdatePageFrameToggle(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(GetDocument()->m_pageType.m_bShowPaperFrame ? 1 : 0);
}

// ---- frame merged into a picture --------------------------------------------------------------------

BOOL CPalView::WriteFramedPicture(CFrameDlg& dlg, const CDib* pPicture, const CDibRegion* pRegion,
                                  CString& strMerged)
{
    using namespace PalViewPageImpl;
    // The merge is done on copies of the picture and its region, scaled to the dialog's picture
    // rectangle, because the originals may belong to an item on the page. FALSE means no usable
    // result; only failed writes are reported here.
    const int w = dlg.m_rectPictureRect.Width(), h = dlg.m_rectPictureRect.Height();
    CDib result;
    if (!result.CopyDib(pPicture) || !result.Scale(w, h) || !result.ConvertTo24Bit())
        return FALSE;
    // Stays null when the picture has no region, and Merge is then given null. The copy is also
    // needed because the selection is inverted further down.
    std::unique_ptr<CDibRegion> region;
    if (pRegion) {
        region = std::make_unique<CDibRegion>();
        if (!region->CopyRegion(pRegion) || !region->Scale(w, h))
            return FALSE;
    }

    // InitFrameDib hands back a separate alpha bitmap that the caller must free. It is deleted by
    // hand on failure and owned by a unique_ptr after success.
    CDib frame;
    CDib* pAlpha = nullptr;
    if (frame.InitFrameDib(pAlpha, dlg.GetFrameFile()) == 0) {
        delete pAlpha;
        return FALSE;
    }
    std::unique_ptr<CDib> alpha(pAlpha);
    CRect area;
    dlg.GetPictureRect(area);
    // The frame and its alpha are brought to the size of the area they are merged into. An empty
    // area is refused before it reaches Scale.
    if (area.Width() <= 0 || area.Height() <= 0 || !frame.ConvertTo24Bit() ||
        !frame.Scale(area.Width(), area.Height()) || (alpha && !alpha->Scale(area.Width(), area.Height())))
        return FALSE;
    const CRect all(0, 0, w, h);
    if (!result.Merge(&frame, region.get(), all, area, alpha.get()))
        return FALSE;

    strMerged = TempFilePath(kMergeFile);
    const CString strRegion = ConRgnFileName(strMerged);
    errno = 0;
    if (!result.SaveDibData(strMerged)) {
        ReportWriteFailure(strMerged);
        return FALSE;
    }
    // The region's file name is derived from the picture's. One left by an earlier merge under
    // this name would pass for the selection of this picture, so it is deleted.
    if (!region) {
        ::DeleteFile(strRegion);
        return TRUE;
    }
    // The picture's selection, where the picture lies in the result; nothing selected elsewhere.
    CDibRegion kept;
    // An area starting left of or above the picture pushes the picture in by that much. With an
    // area at (-20, -30) and a 100 by 80 picture, placed is (20, 30, 120, 110); a positive left or
    // top gives no shift.
    const CRect placed = all + CPoint(std::max<LONG>(0, -area.left), std::max<LONG>(0, -area.top));
    // Both masks are inverted before the picture's is stuck in, and the result is inverted back.
    // Outside the placed rectangle the two inversions cancel out.
    if (!kept.InitRegion(w, h, 255) || !kept.InvertSelect() || !region->InvertSelect() ||
        !kept.Stick(region.get(), all, placed) || !kept.InvertSelect())
        return FALSE;
    errno = 0;
    if (!kept.SaveRgnData(strRegion)) {
        ReportWriteFailure(strRegion);
        return FALSE;
    }
    return TRUE;
}

void CPalView::OnPictureFrameMerge()
{
    using namespace PalViewPageImpl;
    CFrameDlg dlg;
    CDib browsed;
    CString strFile;
    CPalItem* pItem = nullptr;
    // Asked once and kept. The answer depends on the keyboard focus, which the dialog takes, so
    // asking again later could name another target.
    const BOOL bBrowser = IsBrowserTarget();
    CImageBrowserDlg* pBrowser = bBrowser ? Browser() : nullptr;
    if (bBrowser) {
        if (!pBrowser)
            return;
        pBrowser->StopSlideShow();
        strFile = pBrowser->GetSelectedPath();
        if (strFile.IsEmpty())
            return;
        // A file that does not load leaves nothing to frame.
        if (browsed.InitDibData(strFile) != 1) {
            if (CPalApp* pApp = PalGetApp())
                pApp->ShowFileError(strFile, CPalApp::kFileUnreadable);
            return;
        }
        dlg.m_pPicture = &browsed;
    } else {
        if (m_selection.IsEmpty())
            return;
        auto* pObj = dynamic_cast<CPalOleObj*>(static_cast<CObject*>(m_selection.GetHead()));
        // Each step yields null if the one before it did, so the single test below covers a wrong
        // class, a wrong kind, a missing item and a missing bitmap.
        pItem = pObj && pObj->GetKind() == CPalObj::kKindImage ? pObj->GetItem() : nullptr;
        CDib* pPicture = pItem ? pItem->GetDibPointer() : nullptr;
        if (!pPicture || !pPicture->IsValid())
            return;
        // The bitmap and the region are borrowed from the item and must not be freed or changed
        // here.
        dlg.m_pPicture = pPicture;
        dlg.m_pPictureRegion = reinterpret_cast<CDibRegion*>(pItem->GetCRgnPointer(nullptr));
    }
    dlg.m_rectPictureRect = CRect(0, 0, dlg.m_pPicture->GetImgWidth(), dlg.m_pPicture->GetImgHeight());

    CMainFrame* pFrame = MainFrame();
    const BOOL bHideOverview = bBrowser && pFrame && pFrame->m_bBrowseMode;
    CViewerPane* pViewer = bHideOverview ? &pFrame->m_dlgPreviewPane.m_wndViewer : nullptr;
    // Remembers whether the overview was on, so that one the user had switched off is not switched
    // on after the dialog.
    const BOOL bOverview = pViewer && pViewer->m_bShowOverview;
    if (bOverview) {
        pViewer->m_bShowOverview = FALSE;
        pViewer->ShowOverview();
    }
    const BOOL bOK = dlg.DoModal() == IDOK;
    // Restored before the answer is looked at, so a cancelled dialog brings the overview back too.
    if (bOverview) {
        pViewer->m_bShowOverview = TRUE;
        pViewer->ShowOverview();
    }
    if (!bOK || dlg.m_strFrameFile.IsEmpty() || dlg.m_bNoFrame)
        return;

    if (CPalApp* pApp = PalGetApp())
        pApp->PumpPaintMessages();
    BeginWaitCursor();
    CString strMerged;
    if (!WriteFramedPicture(dlg, dlg.m_pPicture, dlg.m_pPictureRegion, strMerged)) {
        EndWaitCursor();
        return;
    }
    // A picture on the page takes the merged file through its own control. The rest of the method
    // is for a file in the browser.
    if (!bBrowser) {
        pItem->ChangeImage(strMerged);
        EndWaitCursor();
        return;
    }
    // The path written to may differ from the file chosen. An empty path ends the command with the
    // chosen file untouched.
    const CString strTarget = CAid::GetWritablePath(strFile);
    if (strTarget.IsEmpty()) {
        EndWaitCursor();
        return;
    }
    // A child window of no size serves as the converter: it loads the merged picture and writes it
    // to the target. If creating it or loading fails, nothing is written and the same error report
    // follows.
    CImageWnd wnd;
    BOOL bWritten = FALSE;
    errno = 0;
    if (wnd.Create(nullptr, WS_CHILD, CRect(0, 0, 0, 0), this, IDC_MERGE_IMAGE_WND)) {
        bWritten = wnd.InitImageOcx(strMerged, FALSE, FALSE) && wnd.ExploreFile(strTarget);
        wnd.DestroyWindow();
    }
    EndWaitCursor();
    if (!bWritten) {
        ReportWriteFailure(strTarget);
        return;
    }
    // The thumbnail is refreshed only when the browsed file itself was replaced. A result written
    // elsewhere leaves it as it was.
    if (strTarget.CompareNoCase(strFile) == 0 && pBrowser)
        pBrowser->RefreshThumbnail(pBrowser->m_nCurrentItem);
}

// ---- blend and alpha --------------------------------------------------------------------------------

void CPalView::OnPictureBlend()
{
    using namespace PalViewPageImpl;
    CPalOleObj* pObj = GetSelectedPicture();
    if (!pObj)
        return;
    CPalItem* pItem = pObj->GetItem();
    CPalDoc* pDoc = GetDocument();
    CPageType& pt = pDoc->m_pageType;
    // A tracked rectangle can have its edges swapped: (300, 200, 100, 50) becomes (100, 50, 300,
    // 200), which the export and the dialog then share.
    CRect rect = pObj->m_rectTrack;
    rect.NormalizeRect();

    // The page under the object, its background in the dialog.
    pt.FreeCache();
    const CString strPaper = TempFilePath(kPaperRender);
    const BOOL bRendered = ExportPageToFile(strPaper, kRenderZoom, rect, pObj);
    pt.FreeCache();

    CBlendDlg dlg;
    LONG w = 0, h = 0;
    pItem->GetImageSize(&w, &h);
    dlg.m_sizePicture = CSize(w, h);
    dlg.m_pPicture = pItem->GetDibPointer();
    dlg.m_pPictureRegion = reinterpret_cast<CDibRegion*>(pItem->GetCRgnPointer(nullptr));
    dlg.m_rectObject = rect;
    if (bRendered)
        dlg.m_background.InitDibData(strPaper);
    // A blend already on the picture fills the dialog. Its mask travels as a file; if that cannot
    // be written, the opacity and the rectangle are still taken over.
    if (const auto* pBlend = reinterpret_cast<const CBlend*>(pItem->GetBlend())) {
        const CString strMask = TempFilePath(kBlendMask);
        if (pBlend->m_pMask && pBlend->m_pMask->SaveDibData(strMask))
            dlg.m_strMaskFile = strMask;
        dlg.m_nOpacity = static_cast<int>(pBlend->m_nAlpha);
        dlg.SetBlendRect(pBlend->m_rect.left, pBlend->m_rect.top, pBlend->m_rect.right, pBlend->m_rect.bottom);
    }
    if (dlg.DoModal() != IDOK)
        return;

    if (CPalApp* pApp = PalGetApp())
        pApp->PumpPaintMessages();
    BeginWaitCursor();
    CBlend blend;
    dlg.GetBlendRect(blend.m_rect);
    blend.m_nAlpha = dlg.m_nOpacity;
    blend.m_nWidth = w;
    blend.m_nHeight = h;
    // The loaded mask is owned here and may be null, in which case SetBlendFile gets 0, just as
    // when the alpha is cleared.
    std::unique_ptr<CDib> mask(dlg.LoadMask());
    // Both pointers are passed as integers and are good only during the call: the mask is freed
    // right after it and the blend is a local.
    pItem->SetBlendFile(reinterpret_cast<LONG_PTR>(mask.get()), reinterpret_cast<LONG_PTR>(&blend));
    mask.reset();
    EndWaitCursor();
    Invalidate(TRUE);
    pDoc->SetModifiedFlag();
}

void CPalView::OnPictureAlphaEdit()
{
    CPalOleObj* pObj = GetSelectedPicture();
    if (!pObj)
        return;
    CPalItem* pItem = pObj->GetItem();
    CImageEditDlg dlg;
    dlg.m_strPicture = pItem->GetImageFile();
    dlg.m_bFrame = pItem->CallMenuCom(imagectl::CMD_IS_PLAIN_FRAME, 0, 0, 0) != 0;
    const INT_PTR answer = dlg.DoModal();
    // The mask is ours from here, whatever the answer.
    std::unique_ptr<CDib> mask(dlg.m_pResult);
    // Cleared so that the dialog no longer holds a bitmap that the unique_ptr will delete.
    dlg.m_pResult = nullptr;
    if (answer != IDOK || !mask)
        return;

    if (CPalApp* pApp = PalGetApp())
        pApp->PumpPaintMessages();
    BeginWaitCursor();
    LONG w = 0, h = 0;
    pItem->GetImageSize(&w, &h);
    // The mask covers the whole picture at full opacity: for 640 by 480 the rectangle is (0, 0,
    // 640, 480), and only the mask decides what shows.
    CBlend blend;
    blend.m_rect = CRect(0, 0, w, h);
    blend.m_nAlpha = 255;
    blend.m_nWidth = w;
    blend.m_nHeight = h;
    // The conversion changes the mask in place, so it has to come before the pointer is handed
    // over.
    mask->ConvertToGray(1);
    pItem->SetBlendFile(reinterpret_cast<LONG_PTR>(mask.get()), reinterpret_cast<LONG_PTR>(&blend));
    mask.reset();
    EndWaitCursor();
    Invalidate(TRUE);
    GetDocument()->SetModifiedFlag();
}

void CPalView::OnPictureAlphaClear()
{
    CPalOleObj* pObj = GetSelectedPicture();
    if (!pObj)
        return;
    CPalItem* pItem = pObj->GetItem();
    BeginWaitCursor();
    LONG w = 0, h = 0;
    pItem->GetImageSize(&w, &h);
    CBlend blend;
    blend.m_rect = CRect(0, 0, w, h);
    blend.m_nAlpha = 255;
    blend.m_nWidth = w;
    blend.m_nHeight = h;
    // Zero stands for no mask. With the full rectangle and an opacity of 255, an earlier mask,
    // partial rectangle or lower opacity is replaced as well.
    pItem->SetBlendFile(0, reinterpret_cast<LONG_PTR>(&blend));
    EndWaitCursor();
    Invalidate(TRUE);
    GetDocument()->SetModifiedFlag();
}
