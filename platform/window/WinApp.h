// The application object: start-up, the message loop with idle processing, documents and the
// recent-file list.
#pragma once

#include <deque>
#include <vector>

#include "platform/base/Collections.h"
#include "platform/base/Profile.h"
#include "platform/window/Wnd.h"

class CDocTemplate;
class CDocument;
class CRecentFileList;
class CCommandLineInfo;

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    // There is one application object; it registers itself when constructed.
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_pszHelpFilePath = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszProfileName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    CWnd* m_pMainWnd = nullptr;
    DWORD m_nThreadID = 0;
    CRecentFileList* m_pRecentFileList = nullptr;
    // The program's arguments (set by the entry point).
    int __argc = 0;
    char** __argv = nullptr;

    virtual BOOL InitInstance();
    // The message loop: idle work while the queue is empty, then messages until WM_QUIT;
    // returns ExitInstance's result.
    virtual int Run();
    // Idle work; TRUE asks for more. Pass 0 updates the main window's bars and commands.
    virtual BOOL OnIdle(LONG lCount);
    // Gives the message to the windows from the target up through its parents, then here.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual int ExitInstance();
    // Takes and dispatches one message; FALSE on WM_QUIT.
    virtual BOOL PumpMessage();
    // Messages after which idle work starts again (not mouse moves to the same place, timers).
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }

    // Document templates and files.
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    virtual void AddToRecentFileList(LPCTSTR lpszPathName);
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    // Asks for a file name with the standard file dialog.
    virtual BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                  CDocTemplate* pTemplate);

    // Settings live under the company key (the registry stand-in) once this is called, else in
    // the application's own settings file.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, BYTE** ppData, UINT* pBytes);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, const BYTE* pData, UINT nBytes);
    // Reads the recent-file list (nMaxMRU entries, none for 0) from the settings.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    CProfile& GetProfile();

    // Standard commands (in the application's message map).
    void OnFileNew();
    void OnFileOpen();
    BOOL OnOpenRecentFile(UINT nID);
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    void OnAppExit();

protected:
    std::vector<CDocTemplate*> m_templates;
    std::deque<CString> m_strings; // keeps texts the LPCTSTR members point at (addresses stay)
    CProfile m_profile;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
void AfxPostQuitMessage(int nExitCode);
// The entry point's work: sets up the application object with the arguments and runs it.
int AfxWinMain(int argc, char** argv);
