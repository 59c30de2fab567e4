// What one print job carries from its set-up through its page loop: the dialog with the printer
// chosen, the page range, the drawing rectangle and the printer context made for it.
#pragma once

#include <memory>

#include "platform/gdi/Dc.h"
#include "platform/print/PrintDlg.h"

struct CPrintInfo {
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = static_cast<WORD>(nMinPage); }
    void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = static_cast<WORD>(nMaxPage); }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    UINT GetFromPage() const { return m_pPD->m_pd.nFromPage; }
    UINT GetToPage() const { return m_pPD->m_pd.nToPage; }

    std::unique_ptr<CPrintDialog> m_pPD;
    BOOL m_bDirect = FALSE;          // no print dialog
    BOOL m_bPreview = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    void* m_lpUserData = nullptr;
    CRect m_rectDraw;
    // The printer context of the job: made by the direct-print step or by MvDoPreparePrinting.
    CDC m_dcPrinter;
};

// The framework's message of a print that went to a printer the system no longer has; %1 is the
// printer.
constexpr UINT MV_IDP_PRINTER_GONE = 61710;
// Tells that the print on the printer pd names could not be made: message 61702, or
// MV_IDP_PRINTER_GONE naming the printer when the system no longer has it.
void MvReportPrintFailed(const PRINTDLG& pd);
// Shows the print dialog on the application's printer unless the print is direct, keeps the
// choice as the application's printer and makes the chosen printer's context; FALSE when the
// dialog was cancelled or no context could be made (message 61702 for the latter).
BOOL MvDoPreparePrinting(CPrintInfo* pInfo);
// The printer pd names and its device mode (locked while this lives; null without one).
struct MvPrinterOf {
    explicit MvPrinterOf(const PRINTDLG& pd);
    ~MvPrinterOf();
    MvPrinterOf(const MvPrinterOf&) = delete;
    MvPrinterOf& operator=(const MvPrinterOf&) = delete;
    CString driver, device, port;
    const DEVMODE* devMode = nullptr;

private:
    HGLOBAL m_hDevMode;
};
// The context of the printer pd names, made with its device mode; FALSE when there is none.
BOOL MvCreatePrinterDC(const PRINTDLG& pd, CDC& dc);
// Whether pd names the layer's PDF printer (which prints to files only).
BOOL MvIsPdfPrinter(const PRINTDLG& pd);
// Whether a printer's driver name is the PDF printer's.
BOOL MvIsPdfDriver(LPCTSTR driver);
