#include "app/PalApp.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "app/AboutDlg.h"
#include "app/Aid.h"
#include "app/DiskSpaceDlg.h"
#include "dialogs/PreviewFolders.h"
#include "dibcore/DibFile.h"
#include "document/PalDoc.h"
#include "frame/MainFrm.h"
#include "imagectl/ImageCommands.h"
#include "platform/base/Folders.h"
#include "platform/ole/ClassRegistry.h"
#include "platform/ole/Module.h"
#include "platform/shell/ShellExec.h"
#include "textctl/TextCommands.h"
#include "view/PalView.h"

IMPLEMENT_DYNAMIC(CPalApp, CWinApp)

namespace palapp_impl {

constexpr const char* kAppName = "Mirovel";
constexpr const char* kCompanyKey = "KORVEN";
constexpr const char* kResourceModule = "vantrel.dll";
constexpr const char* kImageResourceModule = "image.dll";
constexpr const char* kHelpFile = "vantrel.chm";
constexpr UINT IDP_HELP_NOT_SHOWN = 26323; // names the folder of the help pages
constexpr UINT IDP_PAPER_IS_THE_PAGES = 26397;
constexpr const char* kSamplesFolder = "samples";
constexpr const char* kImageControlModule = "image.so";
constexpr const char* kTextControlModule = "textctl.so";
constexpr UINT IDS_FILE_MISSING = 26320;
constexpr const char* kOleInitFailed =
    "OLE initialization failed.Make sure that the OLE libraries are the correct version.";

bool SameFile(const CString& a, const CString& b)
{
    std::error_code ec;
    return std::filesystem::equivalent(a.GetString(), b.GetString(), ec) && !ec;
}

} // namespace palapp_impl

CTime CPalApp::InitialDiskCheckTime(const CTime& now)
{
    const int sec = now.GetSecond();
    const int moved = sec >= 11 ? sec - 10 : sec + 10;
    return CTime(now.GetTime() + (moved - sec));
}

CPalApp* PalGetApp()
{
    return dynamic_cast<CPalApp*>(AfxGetApp());
}

BEGIN_MESSAGE_MAP(CPalApp, CWinApp)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, &CPalApp::OnOpenRecentFile)
ON_COMMAND(ID_APP_ABOUT, &CPalApp::OnAppAbout)
ON_COMMAND(ID_HELP_FINDER, &CPalApp::OnHelpFinder)
ON_COMMAND(ID_FILE_PRINT_SETUP, &CPalApp::OnFilePrintSetup)
END_MESSAGE_MAP()

CPalApp::CPalApp() : CWinApp(nullptr)
{
    m_strings.emplace_back(palapp_impl::kAppName);
    m_pszAppName = m_strings.back().GetString();
    m_bDiskWarningOff = FALSE;
    m_timeLastDiskCheck = InitialDiskCheckTime(CTime::GetCurrentTime());
    m_strPictureExts = "bmp;dib;gif;jpg;jif;jpeg;pcx;tga";
    m_strTextDocExts = "doc;rtf;txt";
    m_strDocExt = "orv";
    m_bStatusRefreshPending = TRUE;
    m_bFirstRun = FALSE;
    m_bKeepRecentEntry = FALSE;
}

CPalApp::~CPalApp()
{
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;)
        delete GetNextDocTemplate(pos);
    m_templates.clear();
    if (m_hResource) {
        if (AfxGetResourceHandle() == m_hResource)
            AfxSetResourceHandle(nullptr);
        FreeLibrary(m_hResource);
    }
}

// ---- start-up ---------------------------------------------------------------------------------------

CString CPalApp::FindExecutableFolder()
{
    return CAid::GetModuleFolder();
}

BOOL CPalApp::LoadResourceLibrary()
{
    const CString path = m_strExeFolder + palapp_impl::kResourceModule;
    HINSTANCE h = GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES ? nullptr : LoadLibrary(path);
    if (!h)
        return FALSE;
    m_hResource = h;
    m_strImageResPath = m_strExeFolder + palapp_impl::kImageResourceModule;
    m_strHelpPath = m_strExeFolder + palapp_impl::kHelpFile;
    m_pszHelpFilePath = m_strHelpPath.GetString();
    AfxSetResourceHandle(h);
    return TRUE;
}

void CPalApp::DetectFirstRun()
{
    if (GetProfileInt("Desktop", "1.00", 1) != 1)
        return;
    m_bFirstRun = TRUE;
    WriteProfileInt("Desktop", "1.00", 0);
    WriteProfileString("LastPaths", "Image Path", GetSamplesFolder());
}

CString CPalApp::GetSamplesFolder() const
{
    return MvInstallFolderOf(m_strExeFolder) + palapp_impl::kSamplesFolder;
}

void CPalApp::RegisterOwnControls()
{
    // The controls shipped beside the program serve it, whatever this user's class registry says:
    // a fresh configuration has no entry, and another build may have registered its own copy.
    const std::pair<const CLSID*, const char*> controls[] = {
        {&imagectl::CLSID_Image, palapp_impl::kImageControlModule},
        {&textctl::CLSID_TextCtrl, palapp_impl::kTextControlModule},
    };
    for (const auto& [clsid, name] : controls) {
        const CString module = m_strExeFolder + name;
        if (GetFileAttributes(module) == INVALID_FILE_ATTRIBUTES)
            continue;
        COleClassRegistration reg;
        if (AfxOleGetClassRegistration(*clsid, &reg) && palapp_impl::SameFile(reg.strModulePath, module))
            continue;
        // A registry that cannot be written leaves the controls missing; creating them says so later.
        AfxOleRegisterServerModule(module, TRUE);
    }
}

BOOL CPalApp::InitInstance()
{
    if (!AfxOleInit()) {
        AfxMessageBox(palapp_impl::kOleInitFailed);
        return FALSE;
    }
    m_strExeFolder = FindExecutableFolder();
    if (!LoadResourceLibrary()) {
        AfxMessageBox("Can't load resouce DLL!");
        return FALSE;
    }
    AfxEnableControlContainer();
    RegisterOwnControls();

    SetRegistryKey(palapp_impl::kCompanyKey);
    LoadStdProfileSettings(kRecentFiles);
    DetectFirstRun();
    // What a run that was killed left in the temporary folder goes before this run adds its own.
    MvRemoveGoneEditorsPreviewFolders();

    auto* pTemplate = new CSingleDocTemplate(IDR_PALTYPE, RUNTIME_CLASS(CPalDoc), RUNTIME_CLASS(CMainFrame),
                                             RUNTIME_CLASS(CPalView));
    pTemplate->SetContainerInfo(IDR_INPLACE_CONTAINER);
    AddDocTemplate(pTemplate);

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    m_nCmdShow = SW_HIDE;
    // A file to open waits until the window with its empty page is up and drawn: one that cannot
    // be opened then says so over that window and leaves the editor running, as File > Open does.
    const BOOL bOpenFile = cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen;
    CCommandLineInfo newPage;
    m_pCmdInfo = &cmdInfo;
    const BOOL bProcessed = ProcessShellCommand(bOpenFile ? newPage : cmdInfo);
    m_pCmdInfo = nullptr;
    if (!bProcessed)
        return FALSE;
    ShowMainWindow();
    if (bOpenFile)
        m_strStartFile = cmdInfo.m_strFileName;
    // One document a window: each further file opens in a run of its own, as the first does here.
    for (const CString& more : cmdInfo.m_moreFileNames)
        MvStartProgram(MvGetExecutablePath(), more);
    return TRUE;
}

BOOL CPalApp::OpenStartFile()
{
    if (m_strStartFile.IsEmpty())
        return FALSE;
    // Taken first: the open's own messages run idle passes of their own.
    const CString path = m_strStartFile;
    m_strStartFile.Empty();
    OpenDocumentFile(path);
    return TRUE;
}

void CPalApp::ShowMainWindow()
{
    auto* pFrame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    if (pFrame && pFrame->m_bPlacementLoaded)
        m_pMainWnd->SetWindowPlacement(&pFrame->m_wp);
    else
        m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
    // The panes are laid out for the frame's size; without a window manager to maximize it no
    // size change comes after creation.
    if (pFrame)
        pFrame->LayoutPanes();
    m_pMainWnd->UpdateWindow();
}

BOOL CPalApp::PreTranslateMessage(MSG* pMsg)
{
    return CWinApp::PreTranslateMessage(pMsg);
}

int CPalApp::ExitInstance()
{
    return CWinApp::ExitInstance();
}

// ---- idle work --------------------------------------------------------------------------------------

CTime CPalApp::GetNow()
{
    return CTime::GetCurrentTime();
}

BOOL CPalApp::GetSystemDriveFreeBytes(double& freeBytes)
{
    ULONGLONG totalFree = 0;
    const CString folder = MvGetWindowsFolder();
    if (folder.IsEmpty() || !GetDiskFreeSpaceEx(folder, nullptr, nullptr, &totalFree))
        return FALSE;
    freeBytes = static_cast<double>(totalFree);
    return TRUE;
}

BOOL CPalApp::RunDiskSpaceDialog(int nFreeKB, int nLimitKB)
{
    CDiskSpaceDlg dlg(nullptr);
    dlg.m_nFreeKB = nFreeKB;
    dlg.m_nLimitKB = nLimitKB;
    dlg.DoModal();
    return dlg.m_bDoNotShow;
}

void CPalApp::CheckDiskSpace()
{
    if (m_bDiskWarningOff)
        return;
    const CTime now = GetNow();
    // Only the minute and the seconds take part, so the check runs at most every ten seconds.
    const int elapsed = now.GetMinute() == m_timeLastDiskCheck.GetMinute()
                            ? now.GetSecond() - m_timeLastDiskCheck.GetSecond()
                            : now.GetSecond() + 60 - m_timeLastDiskCheck.GetSecond();
    if (elapsed <= kDiskCheckSeconds)
        return;
    double freeBytes = 0;
    // A drive that cannot be asked is not warned about.
    if (GetSystemDriveFreeBytes(freeBytes) && freeBytes < kLowDiskBytes) {
        const int freeKB = static_cast<int>(freeBytes / 1024);
        if (RunDiskSpaceDialog(freeKB, kLowDiskLimitKB))
            m_bDiskWarningOff = TRUE;
    }
    m_timeLastDiskCheck = now;
}

BOOL CPalApp::OnIdle(LONG lCount)
{
    if (!m_pMainWnd)
        return CWinApp::OnIdle(lCount);
    RefreshStatus();
    // A fitted page whose objects changed says so before the bars take their state; the status
    // bar tells the selection as it is now, whatever changed it.
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
        if (auto* pView = dynamic_cast<CPalView*>(pFrame->GetActiveView())) {
            pView->FollowFit();
            if (pView->m_hWnd) {
                pView->FollowSelectionStatus();
                pView->FollowToolPrompt();
            }
        }
    // The picture toolbar and the toolbox follow the selection and its editing in place, whichever
    // toolbars are on the screen for the idle updates to reach.
    if (auto* pMain = dynamic_cast<CMainFrame*>(m_pMainWnd); pMain && !pMain->m_bBrowseMode)
        pMain->FollowSelectionBars();
    CheckDiskSpace();
    const BOOL more = CWinApp::OnIdle(lCount);
    if (!more) {
        // The bars catch up with what the opened file changed, before the state is told.
        if (OpenStartFile())
            CWinApp::OnIdle(0);
        ReportState(); // once the idle updates have set the bars
    }
    return more;
}

void CPalApp::RefreshStatus()
{
    auto* pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    auto* pView = pFrame ? dynamic_cast<CPalView*>(pFrame->GetActiveView()) : nullptr;
    if (!pView || !pView->m_hWnd || !m_bStatusRefreshPending)
        return;
    CPoint pt;
    ::GetCursorPos(&pt);
    pView->ScreenToClient(&pt);
    CRect client;
    pView->GetClientRect(&client);
    if (client.PtInRect(pt))
        pView->UpdateStatusInfo(pt, TRUE);
    m_bStatusRefreshPending = FALSE;
}

// ---- services ---------------------------------------------------------------------------------------

BOOL CPalApp::IsSupportedImageFile(LPCTSTR lpszPath)
{
    return lpszPath ? ThIsPictureFile(lpszPath) : FALSE;
}

int CPalApp::ShowFileError(LPCTSTR lpszPath, int nKind, int /*nSubKind*/, LPCTSTR /*lpszExtra*/)
{
    static const UINT icons[] = {MB_ICONINFORMATION, MB_ICONEXCLAMATION, MB_ICONEXCLAMATION};
    if (nKind < 0 || nKind > kFileUnreadable)
        nKind = kFileUnreadable;
    // A picture that cannot be read because it is gone (moved, renamed or deleted since it was
    // listed) is reported as gone.
    if (nKind == kFileUnreadable && lpszPath && _access(lpszPath, 0) != 0)
        nKind = kFileMissing;
    CString kindText;
    kindText.LoadString(palapp_impl::IDS_FILE_MISSING + static_cast<UINT>(nKind));
    CString text = CString(lpszPath ? lpszPath : "") + " : " + kindText;
    // Which it is: no picture, a picture of a type this system cannot read, or a damaged one.
    if (nKind != kFileMissing && lpszPath && _access(lpszPath, 0) == 0)
        text += " The file " + ThWhyUnreadable(lpszPath) + ".";
    HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    return ::MessageBox(owner, text, kindText, MB_OK | icons[nKind]);
}

void CPalApp::PumpPaintMessages(CWnd* pWnd)
{
    CWnd* pMain = m_pMainWnd;
    if (CWnd* target = pWnd ? pWnd : pMain; target && target->m_hWnd)
        target->UpdateWindow();
    if (!pMain || !pMain->m_hWnd)
        return;
    MSG msg;
    while (PeekMessage(&msg, pMain->m_hWnd, WM_PAINT, WM_PAINT, PM_REMOVE))
        DispatchMessage(&msg);
}

BOOL CPalApp::OnOpenRecentFile(UINT nID)
{
    if (!m_pRecentFileList)
        return TRUE;
    const int index = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    const CString path = (*m_pRecentFileList)[index];
    if (path.IsEmpty())
        return TRUE;
    if (GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES) {
        m_bKeepRecentEntry = TRUE;
        if (!OpenDocumentFile(path) && m_bKeepRecentEntry)
            m_pRecentFileList->Remove(index);
    } else {
        ShowFileError(path, kFileMissing);
        m_pRecentFileList->Remove(index);
    }
    return TRUE;
}

void CPalApp::OnAppAbout()
{
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}

void CPalApp::OnHelpFinder()
{
    // An opener that fails later tells the main window, which comes back to ShowHelpNotShown.
    if (!::HtmlHelp(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr, m_pszHelpFilePath, HH_DISPLAY_TOPIC, 0))
        ShowHelpNotShown();
}

void CPalApp::ShowHelpNotShown()
{
    CString message;
    AfxFormatString1(message, palapp_impl::IDP_HELP_NOT_SHOWN, m_pszHelpFilePath ? m_pszHelpFilePath : "");
    AfxMessageBox(message, MB_OK | MB_ICONINFORMATION);
}

namespace palapp_impl {

// The application's printer's device mode; with a page view, first given the page's paper, which
// is what its next print goes out on; with a mode to put back, that one.
DEVMODE AppSheet(CPalView* pView, const DEVMODE* pPutBack = nullptr)
{
    DEVMODE sheet{};
    PRINTDLG app{};
    if (!MvAppGetPrinterDeviceDefaults(&app) || !app.hDevMode || GlobalSize(app.hDevMode) < sizeof(DEVMODE))
        return sheet;
    auto* dm = static_cast<DEVMODE*>(GlobalLock(app.hDevMode));
    if (pPutBack)
        *dm = *pPutBack;
    else if (pView)
        pView->SetUpPrinterDevMode(dm);
    sheet = *dm;
    GlobalUnlock(app.hDevMode);
    return sheet;
}

} // namespace palapp_impl

void CPalApp::OnFilePrintSetup()
{
    using namespace palapp_impl;
    auto* pFrame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    auto* pView = pFrame ? dynamic_cast<CPalView*>(pFrame->GetActiveView()) : nullptr;
    // The dialog opens on the printer and paper the next print uses; the printer chosen there is
    // kept. A cancelled dialog leaves the printer's settings as they were.
    // A printer no longer there, or none chosen yet, gives way to the one a print starts on.
    CPrintDialog start(TRUE);
    if (CPalView::GetPrinterDefaults(start)) {
        if (start.GetDeviceName() != MvAppPrinterName()) {
            MvAppSelectPrinter(start.m_pd.hDevNames, start.m_pd.hDevMode, TRUE);
        } else {
            GlobalFree(start.m_pd.hDevNames);
            GlobalFree(start.m_pd.hDevMode);
        }
    }
    const DEVMODE before = AppSheet(nullptr);
    const DEVMODE shown = AppSheet(pView);
    CPrintDialog pd(TRUE);
    if (MvAppDoPrintDialog(&pd) != IDOK) {
        AppSheet(nullptr, &before);
        return;
    }
    if (!pView)
        return;
    // A print goes out on the page's paper: another one chosen here is not kept, and the user is
    // told where the paper is set.
    if (!MvSameSheet(shown, AppSheet(nullptr))) {
        AppSheet(pView);
        AfxMessageBox(IDP_PAPER_IS_THE_PAGES, MB_OK | MB_ICONINFORMATION);
    }
}
