// The print and print-setup dialog, the printer settings it works on (device mode and device
// names in global memory blocks) and the application's printer that the setup command changes.
#pragma once

#include <vector>

#include "platform/base/Memory.h"
#include "platform/window/Dialog.h"
#include "platform/window/MessageBox.h"

constexpr int CCHDEVICENAME = 32;

// Device mode fields (dmFields).
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_COLOR = 0x00000800;
constexpr DWORD DM_COLLATE = 0x00008000;

constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
// Paper codes: the usual numbers (1 letter, 5 legal, 8 A3, 9 A4, 11 A5 …); DMPAPER_USER takes
// dmPaperWidth and dmPaperLength.
constexpr short DMPAPER_LETTER = 1;
constexpr short DMPAPER_LEGAL = 5;
constexpr short DMPAPER_A3 = 8;
constexpr short DMPAPER_A4 = 9;
constexpr short DMPAPER_A5 = 11;
constexpr short DMPAPER_USER = 256;
constexpr short DMRES_HIGH = -4;
constexpr short DMCOLOR_MONOCHROME = 1;
constexpr short DMCOLOR_COLOR = 2;

struct DEVMODE {
    char dmDeviceName[CCHDEVICENAME]; // cut to fit; DEVNAMES holds the whole name
    WORD dmSize;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength; // tenths of a millimetre
    short dmPaperWidth;
    short dmCopies;
    short dmPrintQuality;
    short dmColor;
    short dmCollate;
};
using LPDEVMODE = DEVMODE*;

// Followed by the driver, device and output texts; the offsets count characters from the start.
struct DEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};
constexpr WORD DN_DEFAULTPRN = 0x0001;

constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_COLLATE = 0x00000010;
constexpr DWORD PD_PRINTTOFILE = 0x00000020;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;
constexpr DWORD PD_DISABLEPRINTTOFILE = 0x00080000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;

struct PRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;  // DEVMODE
    HGLOBAL hDevNames; // DEVNAMES
    HDC hDC;           // printer device contexts come with printing; stays null here
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
};
using LPPRINTDLG = PRINTDLG*;

// The question the dialog asks the modal hook; a question of kind MV_MODAL_PRINTDIALOG is one of
// these. The hook changes the fields it chooses and answers IDOK or IDCANCEL.
constexpr int MV_MODAL_PRINTDIALOG = 203;
struct MvPrintDialogQuestion : MvModalQuestion {
    BOOL setupOnly = FALSE;
    DWORD flags = 0; // PD_ flags, in and out (range, collate, print to file)
    CString deviceName;
    short orientation = DMORIENT_PORTRAIT;
    short paperSize = DMPAPER_A4;
    short paperWidth = 0; // tenths of a millimetre
    short paperLength = 0;
    WORD copies = 1;
    WORD fromPage = 0;
    WORD toPage = 0;
    WORD minPage = 0;
    WORD maxPage = 0;
    // What can be chosen as deviceName: the system's printers, its default first, and the PDF
    // printer ("PDF File", first when the system has no printer).
    std::vector<CString> printers;
    // With PD_PRINTTOFILE, the file the dialog itself named (empty: asked afterwards).
    CString outputPath;
};
MvPrintDialogQuestion* MvAsPrintDialog(MvModalQuestion& question);

class CPrintDialog : public CDialog {
    DECLARE_DYNAMIC(CPrintDialog)
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS |
                                          PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    // Shows the setup or print dialog on the printer of m_pd (the default printer when it has
    // none); after IDOK m_pd holds the choice, after IDCANCEL it is as it was.
    INT_PTR DoModal() override;
    // The default printer's settings into m_pd without a dialog; FALSE when there is no printer.
    BOOL GetDefaults();
    // The same for the named printer; FALSE when the system has no such printer now.
    BOOL MvGetDefaultsOf(LPCTSTR device);

    // The settings of m_pd (the device mode stays locked, as its user reads it).
    LPDEVMODE GetDevMode() const;
    CString GetDriverName() const;
    CString GetDeviceName() const;
    CString GetPortName() const;
    int GetCopies() const;
    int GetFromPage() const;
    int GetToPage() const;
    BOOL PrintToFile() const { return (m_pd.Flags & PD_PRINTTOFILE) != 0; }
    // The file a print to file goes to when the dialog named it; empty otherwise.
    CString MvGetOutputPath() const { return PrintToFile() ? m_strOutputPath : CString(); }

    PRINTDLG m_pd{};
    CString m_strOutputPath;
};

// The application's printer: the device mode and names that print setup and printing start from
// and keep their choices in (the default printer's until one is chosen).
// Puts the application's own handles into pd (not copies); FALSE when there is no printer.
BOOL MvAppGetPrinterDeviceDefaults(PRINTDLG* pd);
// The device name of the application's printer; empty while it has none.
CString MvAppPrinterName();
// Whether the system has the printer now (the PDF printer it always has).
BOOL MvPrinterExists(LPCTSTR device);
// Makes these the application's printer; the old handles are freed when bFreeOld.
void MvAppSelectPrinter(HGLOBAL hDevNames, HGLOBAL hDevMode, BOOL bFreeOld = TRUE);
// Runs the dialog on the application's printer and keeps what it returns there.
INT_PTR MvAppDoPrintDialog(CPrintDialog* pPD);

// Makes CDC::CreateDC answer for the layer's own printer ("PDF File"): a context of the device
// mode's paper (the application's printer's without one) at 300 pixels per inch whose document
// (StartDoc with an output path ... EndDoc) becomes a PDF file at that path; AbortDoc leaves no
// file. Every printer the system offers answers too, with its own sheet, printable part and
// resolution: its document becomes a job in its queue (a PDF file when StartDoc names one).
void MvInstallPrinterContexts();
// Whether two device modes give the same sheet: its size, by code or measures, and orientation.
BOOL MvSameSheet(const DEVMODE& a, const DEVMODE& b);
// The printers the print dialog offers, in its order (see MvPrintDialogQuestion::printers).
std::vector<CString> MvListPrinters();
