// The document's page-settings commands: Show Paper, page setup, and what fills the paper (a plain
// colour, a colour effect or a picture). Each writes the settings at once and records no undo step.
#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "app/PalApp.h"
#include "dialogs/BackgroundDlg.h"
#include "dialogs/ColorEffectDlg.h"
#include "dialogs/PaperSetupDlg.h"
#include "dibcore/Dib.h"
#include "dibcore/FillEffect.h"
#include "document/PalDoc.h"
#include "document/PalPaper.h"
#include "frame/MainFrm.h"
#include "platform/window/CommonDlg.h"
#include "view/PalView.h"

namespace paldoc_page_impl {

// The paper setup dialog's lengths are thousandths of an inch; page units are hundredths.
constexpr int kThousandthsPerUnit = 10;
constexpr double kUnitsPerInch = 100.0;

CMainFrame* MainFrame()
{
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

} // namespace paldoc_page_impl

void CPalDoc::GrowTableToPaper()
{
    CPageType& pt = m_pageType;
    pt.m_nDesktopWidth = std::max(pt.m_nDesktopWidth, pt.m_nPaperWidth + kTableMargin);
    pt.m_nDesktopHeight = std::max(pt.m_nDesktopHeight, pt.m_nPaperHeight + kTableMargin);
}

void CPalDoc::ApplyPageSettings()
{
    m_pageType.SaveProfile(FALSE);
    if (CPalView* pView = MvActivePalView())
        pView->Invalidate(TRUE);
    if (CMainFrame* pFrame = paldoc_page_impl::MainFrame())
        pFrame->m_dlgNavigator.UpdateMap();
    SetModifiedFlag();
}

BOOL CPalDoc::CopyBackgroundPicture(LPCTSTR lpszPath, LPCTSTR lpszName, CString& strCopy)
{
    CPalApp* pApp = PalGetApp();
    CDib picture;
    if (picture.InitDibData(lpszPath) == -1) {
        if (pApp)
            pApp->ShowFileError(lpszPath, CPalApp::kFileUnreadable);
        return FALSE;
    }
    // The copy replaces the earlier one in one step: a failed write leaves it as it was.
    const CString copy = CPalView::TempFilePath(lpszName);
    errno = 0;
    if (!picture.SaveDibData(copy)) {
        const int err = errno != 0 ? errno : EIO;
        CFileException(CFileException::OsErrorToException(err), err, copy).ReportError();
        return FALSE;
    }
    strCopy = copy;
    return TRUE;
}

CRect CPalDoc::PreviewRectAt100(CSize size)
{
    CPalView* pView = MvActivePalView();
    if (!pView)
        return CRect(0, 0, size.cx, size.cy);
    pView->SaveViewGeometry();
    pView->SetZoomValue(100.0f);
    pView->PageToClient(size);
    pView->RestoreViewGeometry();
    return CRect(0, 0, std::abs(size.cx), std::abs(size.cy));
}

void CPalDoc::OnPaperShow()
{
    m_pageType.m_bShowPaper = !m_pageType.m_bShowPaper;
    if (m_pageType.m_bShowPaper)
        GrowTableToPaper();
    m_pageType.SaveProfile();
    SetModifiedFlag();
    if (CPalView* pView = MvActivePalView()) {
        if (pView->IsFitted())
            pView->ZoomToFit();
        else
            pView->Invalidate(TRUE);
    }
}

void CPalDoc::OnUpdatePaperShow(CCmdUI* pCmdUI)
{
    CMainFrame* pFrame = paldoc_page_impl::MainFrame();
    pCmdUI->Enable(!(pFrame && pFrame->m_bBrowseMode));
    pCmdUI->SetCheck(m_pageType.m_bShowPaper ? 1 : 0);
}

void CPalDoc::OnFilePageSetup()
{
    using namespace paldoc_page_impl;
    CPageType& pt = m_pageType;
    CPaperSetupDlg dlg;
    dlg.m_nOrientation = pt.m_nOrientation - 1;
    dlg.m_nGivenCode = pt.m_nPaperType;
    dlg.m_sizeGiven = CSize(pt.m_nPaperWidth * kThousandthsPerUnit, pt.m_nPaperHeight * kThousandthsPerUnit);
    dlg.m_dLeft = pt.m_nMarginLeft / kUnitsPerInch;
    dlg.m_dTop = pt.m_nMarginTop / kUnitsPerInch;
    dlg.m_dRight = pt.m_nMarginRight / kUnitsPerInch;
    dlg.m_dBottom = pt.m_nMarginBottom / kUnitsPerInch;
    // OK with nothing changed leaves the page, its print and the document as they were: the
    // dialog may show the page's lie differently from the orientation the page keeps.
    if (dlg.DoModal() != IDOK || !dlg.IsChanged())
        return;

    const CSize size = dlg.GetPaperSize();
    const int width = size.cx / kThousandthsPerUnit, height = size.cy / kThousandthsPerUnit;
    // The objects scale from the size the document still holds.
    for (POSITION pos = m_pages.GetHeadPosition(); pos;)
        static_cast<CPalPaper*>(m_pages.GetNext(pos))->ScaleObjects(width, height);
    RECT margins;
    dlg.GetMargins(&margins);
    pt.m_nPaperWidth = width;
    pt.m_nPaperHeight = height;
    pt.m_nMarginLeft = static_cast<short>(margins.left / kThousandthsPerUnit);
    pt.m_nMarginTop = static_cast<short>(margins.top / kThousandthsPerUnit);
    pt.m_nMarginRight = static_cast<short>(margins.right / kThousandthsPerUnit);
    pt.m_nMarginBottom = static_cast<short>(margins.bottom / kThousandthsPerUnit);
    pt.m_nPaperType = dlg.GetPaperCode();
    pt.m_nOrientation = static_cast<short>(dlg.m_nOrientation + 1);
    if (pt.m_bShowPaper)
        GrowTableToPaper();
    pt.SaveProfile();
    SetModifiedFlag();
    UpdateAllViews(nullptr, HINT_PAGE_LAYOUT);
}

void CPalDoc::OnPaperColor()
{
    CColorDialog dlg(m_pageType.m_crPaper);
    if (dlg.DoModal() != IDOK)
        return;
    m_pageType.m_crPaper = dlg.GetColor();
    m_pageType.m_nPaperContent = kPaperColour;
    ApplyPageSettings();
}

void CPalDoc::OnUpdatePaperColor(CCmdUI* pCmdUI)
{
    pCmdUI->SetRadio(m_pageType.m_nPaperContent == kPaperColour);
}

void CPalDoc::OnPaperPicture()
{
    CPageType& pt = m_pageType;
    CBackgroundDlg dlg;
    dlg.m_nStretchMode = pt.m_nPaperStretch;
    if (pt.m_nPaperContent == kPaperPicture)
        dlg.m_strPicture = pt.m_strPaperImage;
    dlg.m_rectPage = PreviewRectAt100(GetPaperSize());
    dlg.m_strCaption.LoadString(CBackgroundDlg::IDS_PAPER_CAPTION);
    if (dlg.DoModal() != IDOK)
        return;
    // A picture that does not load, or a copy that cannot be written, changes no setting.
    CString copy;
    if (!dlg.m_strPicture.IsEmpty() && !CopyBackgroundPicture(dlg.m_strPicture, kPaperCopyName, copy))
        return;
    pt.m_nPaperStretch = dlg.m_nStretchMode;
    if (!copy.IsEmpty()) {
        pt.m_strPaperImage = copy;
        pt.m_nPaperContent = kPaperPicture;
    }
    pt.FreeCache();
    ApplyPageSettings();
}

void CPalDoc::OnUpdatePaperPicture(CCmdUI* pCmdUI)
{
    pCmdUI->SetRadio(m_pageType.m_nPaperContent == kPaperPicture);
}

void CPalDoc::OnPaperFillEffect()
{
    CPageType& pt = m_pageType;
    const _FillEffect& fill = pt.m_paperEffect;
    CColorEffectDlg dlg;
    dlg.SetFillEffect(fill.crBegin, fill.crEnd, fill.nFillMode, fill.nFillOrientation, fill.nFillStyle);
    dlg.m_rectPicture = PreviewRectAt100(GetPaperSize());
    if (dlg.DoModal() != IDOK)
        return;
    dlg.GetFillEffect(&pt.m_paperEffect);
    pt.m_nPaperContent = kPaperEffect;
    ApplyPageSettings();
}

void CPalDoc::OnUpdatePaperFillEffect(CCmdUI* pCmdUI)
{
    pCmdUI->SetRadio(m_pageType.m_nPaperContent == kPaperEffect);
}
