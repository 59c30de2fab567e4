// The editor's application object: start-up, idle work (status refresh, low-disk warning), the
// settings under "KORVEN"/"Mirovel", the recent files and the services other parts call.
#pragma once

#include <string>

#include "platform/Afx.h"
#include "platform/base/Time.h"

class CPalApp : public CWinApp {
    DECLARE_DYNAMIC(CPalApp)
public:
    static constexpr int kRecentFiles = 6;
    static constexpr UINT IDR_PALTYPE = 2128;
    static constexpr UINT IDR_INPLACE_CONTAINER = 6;
    static constexpr UINT IDD_DISKSPACE = 397;
    static constexpr double kLowDiskBytes = 10485760.0; // 10 MiB
    static constexpr int kLowDiskLimitKB = 10240;
    static constexpr int kDiskCheckSeconds = 10;
    // Kinds of ShowFileError.
    static constexpr int kFileMissing = 0;
    static constexpr int kFileUnknownType = 1;
    static constexpr int kFileUnreadable = 2;

    CPalApp();
    ~CPalApp() override;

    BOOL InitInstance() override;
    BOOL OnIdle(LONG lCount) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    int ExitInstance() override;

    // A picture type the image library knows, other than its own companion files.
    static BOOL IsSupportedImageFile(LPCTSTR lpszPath);
    int ShowFileError(LPCTSTR lpszPath, int nKind, int nSubKind = 0, LPCTSTR lpszExtra = nullptr);
    void PumpPaintMessages(CWnd* pWnd = nullptr);
    BOOL OnOpenRecentFile(UINT nID);
    void OnAppAbout();
    void OnHelpFinder();
    // Nothing could show the help pages: a message names their folder, to open them by hand.
    void ShowHelpNotShown();
    // The application's printer keeps what the setup dialog chose.
    void OnFilePrintSetup();
    // One line of what the editor shows, appended to MIROVEL_STATE_FILE when it changed (StateProbe.cpp).
    void ReportState();
    std::string m_strLastState;

    // Start-up steps, callable on their own.
    BOOL LoadResourceLibrary();
    void RegisterOwnControls();
    void DetectFirstRun();
    // The main window with its saved placement, or maximised.
    void ShowMainWindow();
    // Opens the file named on the command line, once, when the first idle pass is done; TRUE
    // when it tried.
    BOOL OpenStartFile();
    // The sample pictures beside the installed program.
    CString GetSamplesFolder() const;
    // The low-disk check of one idle pass.
    void CheckDiskSpace();
    // The first "last check": now with its seconds moved by 10 within the same minute.
    static CTime InitialDiskCheckTime(const CTime& now);

public:
    BOOL m_bStatusRefreshPending;
    // The idle pass's status refresh through the active page view.
    void RefreshStatus();
    CString m_strExeFolder;
    CString m_strImageResPath;
    BOOL m_bDiskWarningOff;
    CTime m_timeLastDiskCheck;
    CString m_strPictureExts;
    CString m_strTextDocExts;
    CString m_strDocExt;
    BOOL m_bKeepRecentEntry;
    // The command line while start-up carries it out; a print-to names its printer here.
    CCommandLineInfo* m_pCmdInfo = nullptr;
    // The file named on the command line until it is opened.
    CString m_strStartFile;
    BOOL m_bFirstRun;
    HINSTANCE m_hResource = nullptr;

protected:
    // Where the program and its resource library are; the running program's folder.
    virtual CString FindExecutableFolder();
    virtual CTime GetNow();
    // Free bytes of the file system holding the Windows folder; FALSE when it cannot be asked.
    virtual BOOL GetSystemDriveFreeBytes(double& freeBytes);
    // The low-disk warning; returns TRUE when the user asked not to be warned again.
    virtual BOOL RunDiskSpaceDialog(int nFreeKB, int nLimitKB);

private:
    CString m_strHelpPath;

    DECLARE_MESSAGE_MAP()
};

// The application object, or null when the running one is not the editor's.
CPalApp* PalGetApp();
