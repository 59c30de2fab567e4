// Exporting a rectangle of the page at a chosen zoom to a JPEG, BMP, PNG, PCX or TGA file: the
// save dialog with its zoom strip, the band renderer writing a bottom-up BMP band by band, and the
// conversion to the target's type, with an alpha channel for a transparent desktop.
#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "app/Aid.h"
#include "app/PalApp.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/ImageCodec.h"
#include "document/PalDoc.h"
#include "document/PalObj.h"
#include "document/PalPaper.h"
#include "platform/base/ReplaceFile.h"
#include "platform/window/ProgressDlg.h"
#include "view/PalView.h"

namespace PalViewExportImpl {

constexpr int kContentColour = 0;
constexpr int kContentTransparent = 3;
constexpr std::int64_t kBandBytes = 4194304;
constexpr int kProgressFromBands = 4; // more than three bands show the progress window
constexpr UINT kMinExportZoom = 10;
constexpr UINT kMaxExportZoom = 1000;
constexpr int kScreenDpi = 96;
// What BMP and the picture library hold.
constexpr std::int64_t kMaxSide = 30000;
constexpr std::int64_t kMaxPixels = 400000000;
constexpr const char* kFilter =
    "Jpg Files (*.jpg)|*.jpg|Bmp Files (*.bmp)|*.bmp|Png Files (*.png)|*.png|Pcx Files (*.pcx)|*.pcx|Tga Files "
    "(*.tga)|*.tga|";
constexpr DWORD kPngFilterIndex = 3;
// Types written where the installed library writes them, after the older ones: a WebP also
// lossless (its own entry), a JPEG XL at the quality of a JPEG.
constexpr DWORD kFirstAddedIndex = 6;
struct AddedType {
    int type;
    bool lossless;
    const char* entry;
};
constexpr AddedType kAddedTypes[] = {
    {DIB_TYPE_WEBP, false, "WebP Files (*.webp)|*.webp|"},
    {DIB_TYPE_WEBP, true, "WebP Lossless Files (*.webp)|*.webp|"},
    {DIB_TYPE_JXL, false, "JPEG XL Files (*.jxl)|*.jxl|"},
};
CString ExportFilter()
{
    CString filter = kFilter;
    for (const AddedType& t : kAddedTypes)
        if (ThCanWriteType(t.type))
            filter += t.entry;
    return filter + "|";
}
// Whether the chosen entry of ExportFilter asks for a lossless file.
bool LosslessEntry(DWORD index)
{
    DWORD at = kFirstAddedIndex;
    for (const AddedType& t : kAddedTypes) {
        if (!ThCanWriteType(t.type))
            continue;
        if (at++ == index)
            return t.lossless;
    }
    return false;
}
// The quality of lossy exports; a lossless entry asks for the top one, which is lossless for WebP.
constexpr BYTE kLosslessQuality = 100;
bool g_bExportLossless = false;
constexpr const char* kLastPaths = "LastPaths";
constexpr const char* kExportPath = "Export Path";

// The export zoom of the dialog, and the rectangle in page units it exports.
UINT g_nExportZoom = 100;
CRect g_rcExport;
// What a rendering shows beyond the desktop, where the page has nothing: the sheet's white, or
// black in the pass an alpha channel is derived from.
COLORREF g_crBeyondDesktop = RGB(255, 255, 255);
// The type chosen in the last export of this run (0 before the first).
DWORD g_nLastFilterIndex = 0;

void FillPixelFields(HWND hdlg)
{
    // The size the file will have; nothing while the field holds no zoom.
    const CSize px = g_nExportZoom == 0 ? CSize(0, 0)
                                        : CPalView::ExportPixelRect(g_rcExport, static_cast<float>(g_nExportZoom)).Size();
    ::SetDlgItemInt(hdlg, CPalView::IDC_EXPORT_WIDTH, static_cast<UINT>(px.cx), FALSE);
    ::SetDlgItemInt(hdlg, CPalView::IDC_EXPORT_HEIGHT, static_cast<UINT>(px.cy), FALSE);
}

// The export's size in pixels, estimated in 64 bits, and whether BMP and the picture library hold
// it; a size they do not hold is told with the size it would have.
BOOL SizeRefused(CRect rect, float fZoom)
{
    rect.NormalizeRect();
    const double scale = double(fZoom) * kScreenDpi / 10000.0;
    const auto wEst = static_cast<std::int64_t>(double(rect.Width()) * scale);
    const auto hEst = static_cast<std::int64_t>(double(rect.Height()) * scale);
    if (wEst <= kMaxSide && hEst <= kMaxSide && wEst * hEst <= kMaxPixels && wEst >= 1 && hEst >= 1)
        return FALSE;
    CString what, text;
    what.LoadString(IDP_EXPORT_SIZE);
    text.Format("%s\n\n%lld x %lld", what.GetString(), static_cast<long long>(wEst), static_cast<long long>(hEst));
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
}

// The path with everything from its last "." replaced by an extension (appended without a dot).
CString WithExtension(const CString& path, LPCTSTR ext)
{
    const int dot = path.ReverseFind('.');
    const int slash = path.ReverseFind('/');
    return (dot > slash ? path.Left(dot) : path) + ext;
}

BOOL EndsWith(const CString& path, LPCTSTR ext)
{
    return path.Right(4).CompareNoCase(ext) == 0;
}

// The 14-byte file header and 40-byte info header of a bottom-up 24-bit BMP of w x h pixels.
void BmpHeaders(BYTE out[54], int w, int h)
{
    const std::uint32_t stride = (24u * static_cast<std::uint32_t>(w) + 31u) / 32u * 4u;
    const std::uint32_t image = stride * static_cast<std::uint32_t>(h);
    auto put16 = [&](int at, std::uint32_t v) {
        out[at] = static_cast<BYTE>(v);
        out[at + 1] = static_cast<BYTE>(v >> 8);
    };
    auto put32 = [&](int at, std::uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    for (int i = 0; i < 54; ++i)
        out[i] = 0;
    out[0] = 'B';
    out[1] = 'M';
    put32(2, 54 + image);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));
    put16(26, 1);
    put16(28, 24);
    put32(34, image);
}

// One pass of the export written band by band: its own replacement file, committed when whole.
struct PassFile {
    CReplaceFile file;
    BOOL bHeaders = FALSE;
    BOOL Write(const CDib& band, int w, int h)
    {
        try {
            if (!bHeaders) {
                BYTE headers[54];
                BmpHeaders(headers, w, h);
                file.Write(headers, sizeof headers);
                bHeaders = TRUE;
            }
            file.Write(band.m_pBits, static_cast<UINT>(band.GetLineBytes()) * band.GetImgHeight());
        } catch (CFileException* e) {
            e->Delete();
            return FALSE;
        }
        return TRUE;
    }
};

// Puts the desktop's mode and colour back, and the view's geometry, however the export ends.
struct ExportState {
    CPalView* pView;
    CPageType& pt;
    int nMode;
    COLORREF crDesktop;
    ExportState(CPalView* v, CPageType& p) : pView(v), pt(p), nMode(p.m_nDesktopContent), crDesktop(p.m_crDesktop)
    {
        pView->SaveViewGeometry();
    }
    ~ExportState()
    {
        const BOOL changed = pt.m_nDesktopContent != nMode || pt.m_crDesktop != crDesktop;
        pt.m_nDesktopContent = nMode;
        pt.m_crDesktop = crDesktop;
        if (changed)
            pt.SaveProfile(FALSE);
        pView->RestoreViewGeometry();
    }
};

} // namespace PalViewExportImpl

CString CPalView::TempFilePath(LPCTSTR lpszName)
{
    char buf[4096];
    const DWORD n = ::GetTempPath(sizeof buf, buf);
    CString folder = n > 0 && n < sizeof buf ? CString(buf) : CString("/tmp/");
    if (folder.Right(1) != "/")
        folder += "/";
    return folder + lpszName;
}

UINT CPalView::GetExportZoom()
{
    return PalViewExportImpl::g_nExportZoom;
}

UINT_PTR CPalView::ExportDlgHook(HWND hdlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    using namespace PalViewExportImpl;
    switch (message) {
    case WM_INITDIALOG:
        g_nExportZoom = 100;
        ::SetDlgItemInt(hdlg, IDC_EXPORT_ZOOM, g_nExportZoom, FALSE);
        FillPixelFields(hdlg);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_EXPORT_ZOOM && HIWORD(wParam) == EN_CHANGE) {
            g_nExportZoom = ::GetDlgItemInt(hdlg, IDC_EXPORT_ZOOM, nullptr, FALSE);
            FillPixelFields(hdlg);
        }
        return 0;
    case WM_NOTIFY: {
        const auto* pNotify = reinterpret_cast<const OFNOTIFY*>(lParam);
        if (!pNotify)
            return 0;
        if (pNotify->hdr.code == CDN_INITDONE) {
            if (CWnd* pFrame = CWnd::FromHandle(::GetParent(hdlg)))
                pFrame->CenterWindow();
        } else if (pNotify->hdr.code == CDN_FILEOK) {
            g_nExportZoom = ::GetDlgItemInt(hdlg, IDC_EXPORT_ZOOM, nullptr, FALSE);
            if (g_nExportZoom < kMinExportZoom || g_nExportZoom > kMaxExportZoom) {
                // The refused zoom selected, so that the next one typed replaces it.
                if (CWnd* pEdit = CWnd::FromHandle(hdlg)->GetDlgItem(IDC_EXPORT_ZOOM)) {
                    pEdit->SetFocus();
                    pEdit->SendMessage(EM_SETSEL, 0, -1);
                }
                AfxMessageBox(IDP_EXPORT_ZOOM_RANGE);
                return 1;
            }
            // A size no type can be written at is told here, before any question about the type.
            if (SizeRefused(g_rcExport, static_cast<float>(g_nExportZoom))) {
                if (CWnd* pEdit = CWnd::FromHandle(hdlg)->GetDlgItem(IDC_EXPORT_ZOOM)) {
                    pEdit->SetFocus();
                    pEdit->SendMessage(EM_SETSEL, 0, -1);
                }
                return 1;
            }
        }
        return 0;
    }
    default:
        return 0;
    }
}

void CPalView::ExportWithDialog(CRect rect, CWnd* pParent)
{
    using namespace PalViewExportImpl;
    CPalDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    g_rcExport = rect;
    const BOOL bTransparent = pDoc->m_pageType.m_nDesktopContent == kContentTransparent;

    const CString filter = ExportFilter();
    // The document's own name, as Save As offers it.
    const CString own = pDoc->GetPathName();
    const CString offered = own.IsEmpty() ? CString("untitled")
                                          : CString(std::filesystem::path(own.GetString()).stem().c_str());
    CFileDialog dlg(FALSE, "jpg", offered, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, filter, pParent);
    dlg.m_ofn.Flags |= OFN_EXPLORER | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK;
    dlg.m_ofn.lpTemplateName = MAKEINTRESOURCE(IDD_EXPORT_STRIP);
    dlg.m_ofn.hInstance = AfxGetResourceHandle();
    dlg.m_ofn.lpfnHook = &CPalView::ExportDlgHook;
    dlg.m_ofn.lpstrTitle = "Export";
    // Where the last export went, as Save As starts where the last page was saved.
    CWinApp* pApp = AfxGetApp();
    const CString folder = pApp ? CAid::GetFolder(pApp->GetProfileString(kLastPaths, kExportPath)) : CString();
    dlg.m_ofn.lpstrInitialDir = folder;
    if (bTransparent)
        dlg.m_ofn.nFilterIndex = kPngFilterIndex;
    else if (g_nLastFilterIndex)
        dlg.m_ofn.nFilterIndex = g_nLastFilterIndex;
    if (dlg.DoModal() != IDOK)
        return;
    g_nLastFilterIndex = dlg.m_ofn.nFilterIndex;

    CString path = dlg.GetPathName();
    if (pApp)
        pApp->WriteProfileString(kLastPaths, kExportPath, path);
    // A name the program chose in place of the one typed is asked about as the dialog asked.
    auto mayReplace = [](const CString& chosen) -> bool {
        std::error_code ec;
        if (!std::filesystem::exists(chosen.GetString(), ec))
            return TRUE;
        CString text;
        text.Format(LoadText(IDP_EXPORT_REPLACE).GetString(),
                    std::filesystem::path(chosen.GetString()).filename().c_str());
        return AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
    };
    // The questions below offer only what can then be written.
    if (SizeRefused(rect, static_cast<float>(g_nExportZoom)))
        return;
    if (bTransparent && !EndsWith(path, ".png") && !EndsWith(path, ".tga")) {
        if (AfxMessageBox(IDP_EXPORT_ONLY_PNG_CLEAR, MB_YESNO) == IDYES) {
            path = WithExtension(path, ".png");
            if (!mayReplace(path))
                return;
        }
    } else if (!EndsWith(path, ".bmp") && g_nExportZoom > 100) {
        const double e = double(rect.Width()) * double(rect.Height()) * (g_nExportZoom / 100.0) / 1048576.0;
        if (static_cast<std::int64_t>(e) > 2) {
            if (AfxMessageBox(IDP_EXPORT_VERY_LARGE, MB_YESNO) != IDYES)
                return;
            path = WithExtension(path, ".bmp");
            if (!mayReplace(path))
                return;
        }
    }

    if (CPalApp* pPalApp = PalGetApp()) {
        pPalApp->PumpPaintMessages();
        pPalApp->PumpPaintMessages(pParent);
    }
    pDoc->m_pageType.FreeCache();
    g_bExportLossless = LosslessEntry(dlg.m_ofn.nFilterIndex);
    ExportPageToFile(path, static_cast<float>(g_nExportZoom), rect, nullptr);
    g_bExportLossless = false;
    pDoc->m_pageType.FreeCache();
}

CRect CPalView::ExportPixelRect(CRect rect, float fZoom)
{
    // The export draws with the page's origin at the picture's corner (0, 0). The size is
    // converted as a size: where the rectangle lies must not add or lose a row or a column.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    PrepareMapping(&dc, fZoom, CPoint(0, 0));
    rect.NormalizeRect();
    CPoint corner = rect.TopLeft();
    CSize size = rect.Size();
    dc.LPtoDP(&corner);
    dc.LPtoDP(&size);
    return CRect(corner, CSize(std::abs(size.cx), std::abs(size.cy)));
}

CDib* CPalView::RenderPageToDib(CRect band, CPalObj* pObj)
{
    CPalPaper* pPaper = GetPaper();
    const int w = band.Width(), h = band.Height();
    if (!pPaper || w < 1 || h < 1)
        return nullptr;
    CClientDC screen(this);
    CBitmap bitmap;
    if (!bitmap.CreateCompatibleBitmap(&screen, w, h))
        return nullptr;
    CDC mem;
    if (!mem.CreateCompatibleDC(&screen))
        return nullptr;
    CBitmap* pOld = mem.SelectObject(&bitmap);
    mem.SetMapMode(MM_TEXT);
    mem.SetViewportOrg(0, 0);
    const BOOL bWasRendering = m_bRenderingPicture;
    m_bRenderingPicture = TRUE;
    PaintPageInto(&mem, this, CRect(0, 0, w, h), pObj, TRUE);
    // Beyond the desktop the screen shows its grey and objects sticking out; a rendering holds
    // only the page.
    if (CPalDoc* pDoc = GetDocument()) {
        CRect desk = pDoc->GetDesktopRect();
        PageToClient(desk);
        const CRect all(0, 0, w, h);
        const CRect beyond[] = {CRect(0, 0, w, std::min(desk.top, h)), CRect(0, std::max(desk.bottom, 0), w, h),
                                CRect(0, desk.top, std::min(desk.left, w), desk.bottom),
                                CRect(std::max(desk.right, 0), desk.top, w, desk.bottom)};
        for (CRect part : beyond)
            if (part.IntersectRect(&part, &all))
                mem.FillSolidRect(&part, PalViewExportImpl::g_crBeyondDesktop);
    }
    m_bRenderingPicture = bWasRendering;
    mem.SelectObject(pOld);

    auto* pDib = new CDib;
    if (!pDib->InitDibData(24, w, h, 0) ||
        ::GetDIBits(mem.GetSafeHdc(), bitmap, 0, static_cast<UINT>(h), pDib->m_pBits, pDib->m_pBMI, DIB_RGB_COLORS) ==
            0) {
        delete pDib;
        return nullptr;
    }
    return pDib;
}

BOOL CPalView::ExportPageToFile(CString strPath, float fZoom, CRect rect, CPalObj* pObj)
{
    using namespace PalViewExportImpl;
    CPalDoc* pDoc = GetDocument();
    if (!pDoc || !GetPaper())
        return FALSE;
    CPageType& pt = pDoc->m_pageType;

    // The size is checked in 64 bits before anything is touched.
    rect.NormalizeRect();
    if (SizeRefused(rect, fZoom))
        return FALSE;

    ExportState state(this, pt);
    m_fZoom = fZoom;
    m_ptPageOrigin = CPoint(0, 0);
    const CRect px = ExportPixelRect(rect, fZoom);
    const int w = px.Width(), h = px.Height();
    if (w < 1 || h < 1) {
        AfxMessageBox(IDP_EXPORT_SIZE, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }

    const BOOL bTargetIsMain = EndsWith(strPath, ".bmp");
    const int nTargetType = ThFindType(strPath);
    if (!bTargetIsMain && nTargetType != DIB_TYPE_UNKNOWN && !ThCanWriteType(nTargetType)) {
        AfxMessageBox(strPath + " : " + ThTypeLabel(nTargetType) + " pictures are read but not written by this system.",
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!bTargetIsMain && nTargetType == DIB_TYPE_UNKNOWN) {
        CPalApp* pApp = PalGetApp();
        if (pApp)
            pApp->ShowFileError(strPath, CPalApp::kFileUnknownType);
        return FALSE;
    }
    if (!bTargetIsMain) {
        // A folder that cannot take the target is told before anything is rendered.
        CReplaceFile probe;
        CFileException probeError;
        if (!probe.OpenReplacement(strPath, &probeError, FALSE)) {
            probeError.m_strFileName = strPath;
            probeError.ReportError();
            return FALSE;
        }
        probe.Abort();
    }
    const BOOL bTransparent = pt.m_nDesktopContent == kContentTransparent;
    // Beyond the desktop the page has nothing. Only PNG and TGA carry alpha, for a transparent
    // desktop and for what lies beyond the desktop; the others are the page on white.
    const CRect desk = pDoc->GetDesktopRect();
    CRect inDesk;
    const BOOL bBeyond = !inDesk.IntersectRect(&rect, &desk) || inDesk != rect;
    const BOOL bAlpha = (bTransparent || bBeyond) && !bTargetIsMain &&
                        (nTargetType == DIB_TYPE_PNG || nTargetType == DIB_TYPE_TGA);
    const int nPasses = bAlpha ? 2 : 1;

    // The main file takes the target's name only when it is whole: a BMP target keeps its old
    // bytes through a cancel or a full disk, and no temporary file stays behind.
    PassFile files[2];
    const CString mainPath = bTargetIsMain ? strPath : CPalView::TempFilePath("saveasbmp.bmp");
    const CString alphaPath = CPalView::TempFilePath("saveasalpha.bmp");
    CFileException fe;
    if (!files[0].file.OpenReplacement(mainPath, &fe, bTargetIsMain)) {
        fe.m_strFileName = mainPath;
        fe.ReportError();
        return FALSE;
    }
    if (nPasses == 2 && !files[1].file.OpenReplacement(alphaPath, &fe, FALSE)) {
        fe.m_strFileName = alphaPath;
        fe.ReportError();
        return FALSE;
    }

    const std::int64_t total = std::int64_t(w) * h * 3;
    const int n = static_cast<int>(total / kBandBytes + 1);
    const int b = h / n;
    CProgressDlg progress;
    const BOOL bProgress = n >= kProgressFromBands;
    if (bProgress)
        progress.Start(LoadText(IDS_EXPORT_PROGRESS), this);
    if (bTransparent)
        pt.m_nDesktopContent = kContentColour;

    BOOL bWritten = TRUE;
    for (int i = n - 1; i >= 0 && bWritten; --i) {
        if (bProgress) {
            progress.SetPos((n - i) * 100 / n);
            if (progress.PumpMessages()) {
                bWritten = FALSE;
                break;
            }
        }
        CRect band = px;
        band.top = px.top + b * i;
        band.bottom = i == n - 1 ? px.bottom : band.top + b;
        m_ptPageOrigin = CPoint(-band.left, -band.top);
        band.OffsetRect(-band.left, -band.top);
        for (int pass = 0; pass < nPasses && bWritten; ++pass) {
            if (bTransparent)
                pt.m_crDesktop = pass == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0);
            g_crBeyondDesktop = pass == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0);
            CDib* pBand = RenderPageToDib(band, pObj);
            bWritten = pBand && files[pass].Write(*pBand, w, h);
            delete pBand;
        }
    }
    g_crBeyondDesktop = RGB(255, 255, 255);
    if (bProgress)
        progress.Finish();
    for (int pass = 0; pass < nPasses && bWritten; ++pass)
        bWritten = files[pass].file.Commit();
    for (PassFile& f : files)
        f.file.Abort();
    if (!bWritten) {
        if (bTransparent || nPasses == 2)
            ::DeleteFile(alphaPath);
        if (!bTargetIsMain)
            ::DeleteFile(mainPath);
        AfxMessageBox(LoadText(IDP_EXPORT_FAILED) + "\n" + strPath, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (bTargetIsMain)
        return TRUE;

    BeginWaitCursor();
    BOOL bConverted = FALSE;
    {
        CImageCodec picture(mainPath, DIB_TYPE_BMP);
        if (picture.IsValid()) {
            BOOL bReady = TRUE;
            if (bAlpha) {
                CImageCodec black(alphaPath, DIB_TYPE_BMP);
                bReady = black.IsValid() && picture.AlphaFromPasses(black);
            }
            if (g_bExportLossless)
                picture.SetJpegQuality(kLosslessQuality);
            bConverted = bReady && picture.Save(strPath, nTargetType);
        }
    }
    ::DeleteFile(mainPath);
    ::DeleteFile(alphaPath);
    EndWaitCursor();
    if (!bConverted) {
        AfxMessageBox(LoadText(IDP_EXPORT_FAILED) + "\n" + strPath, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

CString CPalView::LoadText(UINT nID)
{
    CString s;
    s.LoadString(nID);
    return s;
}

void CPalView::OnExportPage()
{
    CPalDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    const CSize paper = pDoc->GetPaperSize();
    ExportWithDialog(CRect(0, 0, paper.cx, paper.cy), this);
}

void CPalView::OnExportSheet()
{
    CPalDoc* pDoc = GetDocument();
    if (!pDoc)
        return;
    const CSize canvas = pDoc->GetCanvasSize();
    const CSize paper = pDoc->GetPaperSize();
    CRect rect(0, 0, canvas.cx, canvas.cy);
    rect.OffsetRect(-(canvas.cx - paper.cx) / 2, -(canvas.cy - paper.cy) / 2);
    ExportWithDialog(rect, this);
}

void CPalView::OnExportSelection()
{
    CPalPaper* pPaper = GetPaper();
    if (!pPaper || m_selection.IsEmpty())
        return;
    CRect rect;
    pPaper->GetListBounds(rect, m_selection);
    rect.NormalizeRect();
    ExportWithDialog(rect, this);
}

void CPalView::OnUpdateExportPage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetDocument() && GetDocument()->m_pageType.m_bShowPaper);
}

void CPalView::OnUpdateExportSelection(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_selection.IsEmpty());
}
