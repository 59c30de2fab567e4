// The module object of a control module: one static instance per module, started when the
// class loader loads the module and ended before it unloads it. It is not the program's
// application object (AfxGetApp stays the program's); it carries the module's name, handle and
// default profile.
#pragma once

#include "platform/base/String.h"
#include "platform/window/CmdTarget.h"

class COleControlModule : public CCmdTarget {
    DECLARE_DYNAMIC(COleControlModule)
public:
    COleControlModule();
    ~COleControlModule() override;

    // Run once after the module is loaded / before it is unloaded. The base names the module
    // after its file when no name is set.
    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // The module's default profile: <name>.ini in the system folder.
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);

    // A heap copy (malloc): the module may free it and put another heap copy in its place; the
    // object frees what it holds at the end.
    LPCTSTR m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
};

// Control hosting needs no switching on here; kept for the modules and programs that ask.
void AfxEnableControlContainer();
// The layer starts what it needs on demand; TRUE.
BOOL AfxOleInit();
