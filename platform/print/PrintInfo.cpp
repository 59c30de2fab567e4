// The print job's set-up shared by every view that prints: the dialog unless the print is
// direct, then the chosen printer's context.
#include "platform/print/PrintInfo.h"

#include "platform/print/PrintPreview.h"

namespace mvprintinfo {
constexpr UINT kFailedToStart = 61702;
constexpr const char* kPdfDriver = "pdf";
} // namespace mvprintinfo

CPrintInfo::CPrintInfo()
    : m_pPD(std::make_unique<CPrintDialog>(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION))
{
    SetMinPage(1);
    SetMaxPage(0xFFFF);
    m_pPD->m_pd.nFromPage = 1;
    m_pPD->m_pd.nToPage = 0xFFFF;
}

CPrintInfo::~CPrintInfo() = default;

BOOL MvIsPdfDriver(LPCTSTR driver)
{
    return CString(driver ? driver : "") == mvprintinfo::kPdfDriver;
}

BOOL MvIsPdfPrinter(const PRINTDLG& pd)
{
    CPrintDialog probe(TRUE);
    probe.m_pd.hDevNames = pd.hDevNames;
    probe.m_pd.hDevMode = pd.hDevMode;
    const BOOL pdf = MvIsPdfDriver(probe.GetDriverName());
    // The blocks belong to pd.
    probe.m_pd.hDevNames = probe.m_pd.hDevMode = nullptr;
    return pdf;
}

BOOL MvCreatePrinterDC(const PRINTDLG& pd, CDC& dc)
{
    CPrintDialog probe(TRUE);
    probe.m_pd.hDevNames = pd.hDevNames;
    probe.m_pd.hDevMode = pd.hDevMode;
    const CString driver = probe.GetDriverName();
    const CString device = probe.GetDeviceName();
    const CString port = probe.GetPortName();
    probe.m_pd.hDevNames = probe.m_pd.hDevMode = nullptr;
    if (device.IsEmpty())
        return FALSE;
    MvInstallPrinterContexts();
    // The job takes the chosen paper, orientation, copies and resolution.
    const DEVMODE* dm = nullptr;
    if (pd.hDevMode && GlobalSize(pd.hDevMode) >= sizeof(DEVMODE))
        dm = static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode));
    const BOOL made = dc.CreateDC(driver, device, port, dm);
    if (dm)
        GlobalUnlock(pd.hDevMode);
    return made;
}

BOOL MvDoPreparePrinting(CPrintInfo* pInfo)
{
    CPrintDialog& dlg = *pInfo->m_pPD;
    // A preview asks nothing: it shows the application's printer's pages.
    if (pInfo->m_bDirect || pInfo->m_bPreview) {
        if (pInfo->m_dcPrinter.GetSafeHdc())
            return TRUE;
        PRINTDLG app{};
        if (!MvAppGetPrinterDeviceDefaults(&app)) {
            AfxMessageBox(mvprintinfo::kFailedToStart);
            return FALSE;
        }
        dlg.m_pd.hDevMode = app.hDevMode;
        dlg.m_pd.hDevNames = app.hDevNames;
    } else if (MvAppDoPrintDialog(&dlg) != IDOK) {
        return FALSE;
    }
    const BOOL made = pInfo->m_bPreview ? MvCreatePreviewDC(pInfo->m_dcPrinter)
                                        : MvCreatePrinterDC(dlg.m_pd, pInfo->m_dcPrinter);
    if (!made) {
        AfxMessageBox(mvprintinfo::kFailedToStart);
        return FALSE;
    }
    return TRUE;
}
