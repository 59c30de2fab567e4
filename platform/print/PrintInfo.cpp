// The print job's set-up shared by every view that prints: the dialog unless the print is
// direct, then the chosen printer's context.
#include "platform/print/PrintInfo.h"

#include "platform/base/Resource.h"
#include "platform/print/PrintPreview.h"

namespace mvprintinfo {
constexpr UINT kFailedToStart = 61702;
constexpr const char* kPdfDriver = "pdf";
} // namespace mvprintinfo

void MvReportPrintFailed(const PRINTDLG& pd)
{
    const MvPrinterOf printer(pd);
    // An empty device name, the PDF driver or a printer that still exists falls through to the
    // general message, as there is no vanished printer to name.
    if (!printer.device.IsEmpty() && !MvIsPdfDriver(printer.driver) && !MvPrinterExists(printer.device)) {
        CString text;
        AfxFormatString1(text, MV_IDP_PRINTER_GONE, printer.device);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    AfxMessageBox(mvprintinfo::kFailedToStart);
}

CPrintInfo::CPrintInfo()
    : m_pPD(std::make_unique<CPrintDialog>(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION))
{
    // The setters write through m_pPD, so the dialog must exist first; the initializer list sees
    // to that. 0xFFFF is the largest page number the WORD fields hold, so the range stays open at
    // its end until a caller narrows it.
    SetMinPage(1);
    SetMaxPage(0xFFFF);
    m_pPD->m_pd.nFromPage = 1;
    m_pPD->m_pd.nToPage = 0xFFFF;
}

CPrintInfo::~CPrintInfo() = default;

BOOL MvIsPdfDriver(LPCTSTR driver)
{
    // A null driver compares as an empty string, so it is not the PDF printer's.
    return CString(driver ? driver : "") == mvprintinfo::kPdfDriver;
}

MvPrinterOf::MvPrinterOf(const PRINTDLG& pd) : m_hDevMode(pd.hDevMode)
{
    CPrintDialog probe(TRUE);
    probe.m_pd.hDevNames = pd.hDevNames;
    probe.m_pd.hDevMode = pd.hDevMode;
    driver = probe.GetDriverName();
    device = probe.GetDeviceName();
    port = probe.GetPortName();
    // The blocks belong to pd.
    probe.m_pd.hDevNames = probe.m_pd.hDevMode = nullptr;
    // A block smaller than a DEVMODE is not read as one: devMode then stays null and callers take
    // that as no device mode.
    if (m_hDevMode && GlobalSize(m_hDevMode) >= sizeof(DEVMODE))
        devMode = static_cast<const DEVMODE*>(GlobalLock(m_hDevMode));
}

MvPrinterOf::~MvPrinterOf()
{
    // devMode is set only by a successful lock, so this unlocks exactly what the constructor
    // locked; pd's handle must stay valid until then.
    if (devMode)
        GlobalUnlock(m_hDevMode);
}

BOOL MvIsPdfPrinter(const PRINTDLG& pd)
{
    return MvIsPdfDriver(MvPrinterOf(pd).driver);
}

BOOL MvCreatePrinterDC(const PRINTDLG& pd, CDC& dc)
{
    // This must live through CreateDC, since printer.devMode points into memory that is locked
    // only as long as it does.
    const MvPrinterOf printer(pd);
    if (printer.device.IsEmpty())
        return FALSE;
    MvInstallPrinterContexts();
    // The job takes the chosen paper, orientation, copies and resolution.
    return dc.CreateDC(printer.driver, printer.device, printer.port, printer.devMode);
}

BOOL MvDoPreparePrinting(CPrintInfo* pInfo)
{
    CPrintDialog& dlg = *pInfo->m_pPD;
    // A preview asks nothing: it shows the application's printer's pages.
    if (pInfo->m_bDirect || pInfo->m_bPreview) {
        // A context made by an earlier step is kept, and the printer in the dialog is left as it
        // was.
        if (pInfo->m_dcPrinter.GetSafeHdc())
            return TRUE;
        PRINTDLG app{};
        if (!MvAppGetPrinterDeviceDefaults(&app)) {
            AfxMessageBox(mvprintinfo::kFailedToStart);
            return FALSE;
        }
        // Both branches leave the printer to use in dlg.m_pd, so making the context and reporting
        // a failure need not know whether a dialog was shown. A cancelled dialog returns without a
        // message.
        dlg.m_pd.hDevMode = app.hDevMode;
        dlg.m_pd.hDevNames = app.hDevNames;
    } else if (MvAppDoPrintDialog(&dlg) != IDOK) {
        return FALSE;
    }
    const BOOL made = pInfo->m_bPreview ? MvCreatePreviewDC(dlg.m_pd, pInfo->m_dcPrinter)
                                        : MvCreatePrinterDC(dlg.m_pd, pInfo->m_dcPrinter);
    if (!made) {
        MvReportPrintFailed(dlg.m_pd);
        return FALSE;
    }
    return TRUE;
}
