// The page view's print set-up and print geometry: the printer's device mode for what is printed,
// the fitted and centred place on the sheet and the bands the page is rendered in.
#include <algorithm>
#include <memory>

#include "app/PalApp.h"
#include "dialogs/PaperSetupDlg.h"
#include "dibcore/Dib.h"
#include "document/PalDoc.h"
#include "document/PageType.h"
#include "document/PalPaper.h"
#include "frame/MainFrm.h"
#include "frame/ToolPane.h"
#include "platform/window/ProgressDlg.h"
#include "view/PalView.h"

namespace PalViewPrintImpl {

constexpr long long kBandBytes = 4194304; // 4 MiB of 24-bit pixels per band
constexpr double kTenthsMmPerPageUnit = 2.54;
constexpr int kThousandthsPerUnit = 10;

} // namespace PalViewPrintImpl

CPalView::PrintLayout CPalView::LayOutPrint(CSize sizeRectPx, int nSheetWidth, int nSheetHeight)
{
    PrintLayout layout{1, CRect(0, 0, nSheetWidth, nSheetHeight)};
    const int cx = sizeRectPx.cx > 0 ? sizeRectPx.cx : 1;
    const int cy = sizeRectPx.cy > 0 ? sizeRectPx.cy : 1;
    layout.nBands =
        static_cast<int>(static_cast<long long>(cx) * cy * 3 / PalViewPrintImpl::kBandBytes + 1);
    const float sx = static_cast<float>(nSheetWidth) / static_cast<float>(cx);
    const float sy = static_cast<float>(nSheetHeight) / static_cast<float>(cy);
    if (sx < sy) {
        const int t = static_cast<int>((static_cast<float>(nSheetHeight) - static_cast<float>(cy) * sx) / 2);
        layout.rectDest = CRect(0, t, nSheetWidth, static_cast<int>(static_cast<float>(cy) * sx) + t);
    } else {
        const int l = static_cast<int>((static_cast<float>(nSheetWidth) - static_cast<float>(cx) * sy) / 2);
        layout.rectDest = CRect(l, 0, static_cast<int>(static_cast<float>(cx) * sy) + l, nSheetHeight);
    }
    return layout;
}

CRect CPalView::PrintableRect(CRect rect)
{
    rect.NormalizeRect();
    // A lone horizontal or vertical line still prints.
    if (rect.Width() == 0)
        rect.right = rect.left + 1;
    if (rect.Height() == 0)
        rect.bottom = rect.top + 1;
    return rect;
}

short CPalView::PageUnitsToTenthsMm(int n)
{
    return static_cast<short>(n * PalViewPrintImpl::kTenthsMmPerPageUnit);
}

void CPalView::SetUpPrinterDevMode(DEVMODE* pDevMode)
{
    if (!pDevMode)
        return;
    if (m_rectPrint != CRect(-1, -1, -1, -1)) {
        const CRect r = PrintableRect(m_rectPrint);
        pDevMode->dmOrientation = r.Width() > r.Height() ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    } else if (CPalDoc* pDoc = GetDocument()) {
        // The paper and orientation Page Setup shows for the page: a code whose paper is not the
        // page's size goes out as the page's own size, lying as the page lies.
        const CPageType& page = pDoc->m_pageType;
        const CPaperSetupDlg::Shown shown = CPaperSetupDlg::PaperShown(
            page.m_nPaperType,
            CSize(page.m_nPaperWidth * PalViewPrintImpl::kThousandthsPerUnit,
                  page.m_nPaperHeight * PalViewPrintImpl::kThousandthsPerUnit),
            page.m_nOrientation == DMORIENT_LANDSCAPE ? 1 : 0);
        pDevMode->dmOrientation = shown.orientation == 1 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        pDevMode->dmPaperSize = shown.entry == CPaperSetupDlg::kCustom || shown.entry == CPaperSetupDlg::kScreenShow
                                    ? DMPAPER_USER
                                    : shown.code;
        pDevMode->dmPaperWidth = PageUnitsToTenthsMm(page.m_nPaperWidth);
        pDevMode->dmPaperLength = PageUnitsToTenthsMm(page.m_nPaperHeight);
    }
    pDevMode->dmPrintQuality = DMRES_HIGH;
    pDevMode->dmColor = DMCOLOR_COLOR;
}

namespace PalViewPrintImpl {

constexpr UINT kFailedToStart = 61702;
constexpr UINT kPrintDefaultExt = 61509;
constexpr UINT kPrintDefaultName = 61510;
constexpr UINT kPrintFilter = 61511;
constexpr UINT kPrintCaption = 61512;
constexpr int kTitleBytes = 31;
constexpr const char* kPrinterSection = "Settings";
constexpr const char* kPrinterEntry = "Printer";
constexpr DWORD kDefaultsFlags = PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE;

// The first nBytes of a UTF-8 title, never ending inside a character.
CString CutTitle(const CString& title, int nBytes)
{
    if (title.GetLength() <= nBytes)
        return title;
    int n = nBytes;
    const char* s = title.GetString();
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return title.Left(n);
}

CString LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

constexpr int kDesktopColour = 0;
constexpr int kDesktopTransparent = 3;
constexpr COLORREF kSheetWhite = RGB(255, 255, 255);

// The transparency pattern is a screen aid: while a page prints, a transparent desktop is the
// sheet's own white, as in an export without alpha. The screen gets its pattern back afterwards.
struct TransparentAsSheet {
    CPageType& pt;
    const int nMode;
    const COLORREF crDesktop;
    explicit TransparentAsSheet(CPageType& p) : pt(p), nMode(p.m_nDesktopContent), crDesktop(p.m_crDesktop)
    {
        if (nMode == kDesktopTransparent) {
            pt.m_nDesktopContent = kDesktopColour;
            pt.m_crDesktop = kSheetWhite;
        }
    }
    ~TransparentAsSheet()
    {
        if (pt.m_nDesktopContent == nMode && pt.m_crDesktop == crDesktop)
            return;
        pt.m_nDesktopContent = nMode;
        pt.m_crDesktop = crDesktop;
        pt.FreeCache();
    }
};

// Puts the view's print rectangle back to "the printable part of the paper", however a print ends.
struct PrintRectReset {
    CRect& rect;
    ~PrintRectReset() { rect = CRect(-1, -1, -1, -1); }
};

} // namespace PalViewPrintImpl

CProgressDlg* (*CPalView::s_pfnNewPrintProgress)() = nullptr;

CString CPalView::CutPrintTitle(const CString& title)
{
    return PalViewPrintImpl::CutTitle(title, PalViewPrintImpl::kTitleBytes);
}

void CPalView::DoFilePrint(CWnd* pParent, BOOL bDirect, BOOL bPreview)
{
    using namespace PalViewPrintImpl;
    PrintRectReset reset{m_rectPrint};
    if (!pParent)
        pParent = AfxGetMainWnd();
    if (auto* pPalApp = dynamic_cast<CPalApp*>(AfxGetApp()))
        pPalApp->PumpPaintMessages(pParent);

    CPrintInfo info;
    info.m_lpUserData = pParent;
    info.m_bDirect = bDirect;
    info.m_bPreview = bPreview;
    // The shell's print-to names the printer on the command line.
    BOOL bPdfNamed = FALSE;
    auto* pApp = dynamic_cast<CPalApp*>(AfxGetApp());
    if (bDirect && pApp && pApp->m_pCmdInfo && pApp->m_pCmdInfo->m_nShellCommand == CCommandLineInfo::FilePrintTo) {
        const CCommandLineInfo& cmd = *pApp->m_pCmdInfo;
        MvInstallPrinterContexts();
        if (!info.m_dcPrinter.CreateDC(cmd.m_strDriverName, cmd.m_strPrinterName, cmd.m_strPortName, nullptr)) {
            AfxMessageBox(kFailedToStart);
            return;
        }
        bPdfNamed = MvIsPdfDriver(cmd.m_strDriverName);
    }
    if (!OnPreparePrinting(&info))
        return;
    // A range asked for that holds none of the document's pages prints nothing, rather than
    // another page.
    if ((info.m_pPD->m_pd.Flags & PD_PAGENUMS) &&
        (std::max(info.GetFromPage(), info.GetToPage()) < info.GetMinPage() ||
         std::min(info.GetFromPage(), info.GetToPage()) > info.GetMaxPage())) {
        AfxMessageBox(IDP_PRINT_NO_PAGE_IN_RANGE);
        return;
    }

    // The PDF printer prints to files only; other printers when the dialog asked for a file. A
    // file the print dialog named already is not asked for again.
    CString output = bPreview ? CString() : info.m_pPD->MvGetOutputPath();
    if (!bPreview && output.IsEmpty() &&
        (info.m_pPD->PrintToFile() || bPdfNamed || MvIsPdfPrinter(info.m_pPD->m_pd))) {
        CFileDialog dlg(FALSE, LoadText(kPrintDefaultExt), LoadText(kPrintDefaultName),
                        OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LoadText(kPrintFilter), pParent);
        const CString caption = LoadText(kPrintCaption);
        if (!caption.IsEmpty())
            dlg.m_ofn.lpstrTitle = caption;
        if (dlg.DoModal() != IDOK)
            return;
        output = dlg.GetPathName();
    }

    CString title;
    if (CDocument* pDoc = GetDocument())
        title = pDoc->GetTitle();
    else if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->GetWindowText(title);
    title = CutTitle(title, kTitleBytes);
    DOCINFO di{};
    di.cbSize = sizeof di;
    di.lpszDocName = title;
    di.lpszOutput = output.IsEmpty() ? nullptr : output.GetString();

    CDC& dc = info.m_dcPrinter;
    auto finish = [&] {
        if (pParent && pParent->GetSafeHwnd())
            pParent->EnableWindow(TRUE);
    };
    if (pApp)
        pApp->PumpPaintMessages(pParent);
    // No memory for the sheet's picture: nothing is sent or shown, and the user is told.
    auto sayNoMemory = [bPreview] { AfxMessageBox(bPreview ? IDP_PREVIEW_NO_MEMORY : IDP_PRINT_NO_MEMORY); };
    if (const int started = dc.StartDoc(&di); started <= 0) {
        finish();
        dc.DeleteDC();
        if (started == SP_OUTOFMEMORY)
            sayNoMemory();
        else
            MvReportPrintFailed(info.m_pPD->m_pd);
        return;
    }
    if (pParent && pParent->GetSafeHwnd())
        pParent->EnableWindow(FALSE);

    const UINT nMin = info.GetMinPage();
    const UINT nMax = info.GetMaxPage();
    const UINT nFrom = std::clamp(info.GetFromPage(), nMin, nMax);
    const UINT nTo = std::clamp(info.GetToPage(), nMin, nMax);
    const int nStep = nTo >= nFrom ? 1 : -1;
    const UINT nEnd = nTo == 0xFFFF ? 0xFFFF : nTo + nStep;

    BOOL bError = FALSE;
    BOOL bAborted = FALSE;
    int nPageResult = 1;
    for (info.m_nCurPage = nFrom; info.m_nCurPage != nEnd; info.m_nCurPage += nStep) {
        OnPrepareDC(&dc, &info);
        if (!info.m_bContinuePrinting)
            break;
        info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        dc.DPtoLP(&info.m_rectDraw);
        if ((nPageResult = dc.StartPage()) <= 0) {
            bError = TRUE;
            break;
        }
        if (!OnPrint(&dc, &info)) {
            // OnPrint aborted the document: nothing more goes to the printer.
            bAborted = TRUE;
            break;
        }
        if ((nPageResult = dc.EndPage()) <= 0) {
            bError = TRUE;
            break;
        }
        // The page view prints its current page once.
        break;
    }
    BOOL bPrintFromPreview = FALSE;
    if (!bAborted) {
        if (bError) {
            dc.AbortDoc();
            if (nPageResult == SP_OUTOFMEMORY)
                sayNoMemory();
        } else if (dc.EndDoc() <= 0) {
            MvReportPrintFailed(info.m_pPD->m_pd);
        } else if (bPreview) {
            bPrintFromPreview = MvShowPrintPreview(dc, title, pParent) == IDOK;
        } else if (pApp) {
            // The printer printed on is offered first by the next run too, while it exists.
            pApp->WriteProfileString(kPrinterSection, kPrinterEntry, info.m_pPD->GetDeviceName());
        }
    }
    finish();
    dc.DeleteDC();
    // The preview's Print runs the print command once the preview has gone.
    if (bPrintFromPreview)
        PostMessage(WM_COMMAND, ID_FILE_PRINT, 0);
}

BOOL CPalView::GetPrinterDefaults(CPrintDialog& defaults)
{
    using namespace PalViewPrintImpl;
    // The printer last printed on stays chosen for the run, and the next run starts on it, while
    // the system has it; otherwise the default printer.
    CString chosen = MvAppPrinterName();
    if (chosen.IsEmpty())
        if (CWinApp* pApp = AfxGetApp())
            chosen = pApp->GetProfileString(kPrinterSection, kPrinterEntry);
    return (!chosen.IsEmpty() && defaults.MvGetDefaultsOf(chosen)) || defaults.GetDefaults();
}

BOOL CPalView::OnPreparePrinting(CPrintInfo* pInfo)
{
    CPrintDialog defaults(FALSE, PalViewPrintImpl::kDefaultsFlags);
    if (!GetPrinterDefaults(defaults)) {
        AfxMessageBox(IDP_NO_DEFAULT_PRINTER);
        return FALSE;
    }
    if (LPDEVMODE dm = defaults.GetDevMode()) {
        SetUpPrinterDevMode(dm);
        GlobalUnlock(defaults.m_pd.hDevMode);
    }
    defaults.m_pd.hDC = nullptr;
    MvAppSelectPrinter(defaults.m_pd.hDevNames, defaults.m_pd.hDevMode, TRUE);
    if (CPalDoc* pDoc = GetDocument())
        pInfo->SetMaxPage(std::max<UINT>(1, static_cast<UINT>(pDoc->m_pages.GetCount())));
    return MvDoPreparePrinting(pInfo);
}

BOOL CPalView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    CPalDoc* pDoc = GetDocument();
    if (!pDoc)
        return FALSE;
    CPageType& page = pDoc->m_pageType;
    SaveViewGeometry();
    const PalViewPrintImpl::TransparentAsSheet sheet(page);
    page.FreeCache();

    if (m_rectPrint == CRect(-1, -1, -1, -1)) {
        const CRect m = page.GetPrintableArea(pDC);
        m_rectPrint = CRect(m.left, m.top, page.m_nPaperWidth - m.right, page.m_nPaperHeight - m.bottom);
    }
    m_rectPrint = PrintableRect(m_rectPrint);
    const int W = pDC->GetDeviceCaps(HORZRES);
    const int H = pDC->GetDeviceCaps(VERTRES);
    const int pw = m_rectPrint.Width();
    const int ph = m_rectPrint.Height();
    m_fZoom = W / pw < H / ph ? 100.0f * static_cast<float>(W) / static_cast<float>(pw)
                              : 100.0f * static_cast<float>(H) / static_cast<float>(ph);
    m_ptPageOrigin = CPoint(0, 0);
    CRect rect = m_rectPrint;
    PageToClient(rect);
    rect = PrintableRect(rect);

    const PrintLayout layout = LayOutPrint(rect.Size(), W, H);
    const int n = layout.nBands;
    std::unique_ptr<CProgressDlg> pProgress(s_pfnNewPrintProgress ? s_pfnNewPrintProgress() : new CProgressDlg);
    CProgressDlg& progress = *pProgress;
    progress.Start(PalViewPrintImpl::LoadText(IDS_PRINT_PROGRESS), this);
    BOOL bCancelled = FALSE;
    BOOL bNotDrawn = FALSE;
    const unsigned nFailuresBefore = DibPaintFailures();
    for (int i = 0; i < n && !bCancelled; ++i) {
        progress.SetPos((i + 1) * 100 / n);
        if (progress.PumpMessages()) {
            bCancelled = TRUE;
            break;
        }
        const int top = rect.top + rect.Height() / n * i;
        const int bottom = i == n - 1 ? rect.bottom : top + rect.Height() / n;
        const int dTop = layout.rectDest.top + layout.rectDest.Height() / n * i;
        const int dBottom = i == n - 1 ? layout.rectDest.bottom : dTop + layout.rectDest.Height() / n;
        m_ptPageOrigin = CPoint(-rect.left, -top);
        CDib* pBand = RenderPageToDib(CRect(0, 0, rect.Width(), bottom - top), nullptr);
        // A picture missing from a band would leave a sheet without it: nothing prints instead.
        if (!pBand || DibPaintFailures() != nFailuresBefore) {
            delete pBand;
            bNotDrawn = bCancelled = TRUE;
            break;
        }
        const CRect dest(layout.rectDest.left, dTop, layout.rectDest.right, dBottom);
        const CRect whole(0, 0, 0, 0);
        pBand->Paint(pDC, &dest, &whole);
        delete pBand;
    }
    progress.Finish();
    m_rectPrint = CRect(-1, -1, -1, -1);
    page.FreeCache();
    RestoreViewGeometry();
    if (bCancelled)
        pDC->AbortDoc();
    if (auto* pParent = static_cast<CWnd*>(pInfo->m_lpUserData); pParent && pParent->GetSafeHwnd())
        pParent->EnableWindow(TRUE);
    if (bNotDrawn)
        AfxMessageBox(IDP_PRINT_NOT_DRAWN);
    return !bCancelled;
}

void CPalView::OnFilePrint()
{
    DoFilePrint(nullptr);
}

void CPalView::OnFilePrintDirect()
{
    DoFilePrint(nullptr, TRUE);
}

void CPalView::OnFilePrintPreview()
{
    m_bShowRulers = FALSE;
    if (auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        pFrame->ShowRulers(FALSE);
    DoFilePrint(nullptr, FALSE, TRUE);
}

void CPalView::OnPrintSheet()
{
    CPalDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    const CSize canvas = pDoc->GetCanvasSize();
    const CSize paper = pDoc->GetPaperSize();
    m_rectPrint = CRect(0, 0, canvas.cx, canvas.cy);
    m_rectPrint.OffsetRect(-(canvas.cx - paper.cx) / 2, -(canvas.cy - paper.cy) / 2);
    DoFilePrint(nullptr);
}

void CPalView::OnAreaDialog()
{
    CToolPane::Run();
}

void CPalView::OnUpdateAreaDialog(CCmdUI* pCmdUI)
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    // Composing (work mode 2) only.
    pCmdUI->Enable(frame && frame->m_nWorkMode == 2);
}

void CPalView::OnPrintSelection()
{
    CPalPaper* pPaper = GetPaper();
    if (!pPaper || m_selection.IsEmpty())
        return;
    pPaper->GetListBounds(m_rectPrint, m_selection);
    m_rectPrint.NormalizeRect();
    DoFilePrint(nullptr);
}

void CPalView::OnUpdateFilePrint(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetDocument() && GetDocument()->m_pageType.m_bShowPaper);
}

// The sheet and the selection print what the view shows: only while it shows the page, composing
// and not browsing; before that there is no page to print and the sheet would come out blank.
BOOL CPalView::ShowsPage() const
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return frame && frame->m_nWorkMode == 2 && !frame->m_bBrowseMode;
}

void CPalView::OnUpdatePrintSheet(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(ShowsPage());
}

void CPalView::OnUpdatePrintSelection(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(ShowsPage() && !m_selection.IsEmpty());
}
