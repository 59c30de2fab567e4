/*
 * Keeps the module-wide object of a control library: it registers itself for its lifetime, derives
 * an application name from the module's file name and reads and writes settings in the profile
 * that name selects. InitInstance fills in the name unless one is already set, so it belongs
 * before the settings calls.
 */
#include "platform/ole/ControlModule.h"

#include <cstdlib>
#include <cstring>

#include "platform/base/Profile.h"
#include "platform/ole/Module.h"

IMPLEMENT_DYNAMIC(COleControlModule, CCmdTarget)

COleControlModule::COleControlModule() : m_hInstance(AfxOleModuleFromAddress(this))
{
    mvole::RegisterModuleObject(this);
}

COleControlModule::~COleControlModule()
{
    mvole::UnregisterModuleObject(this);
    // Released with free, so a name set elsewhere must come from malloc or strdup too.
    std::free(const_cast<char*>(m_pszAppName));
    m_pszAppName = nullptr;
}

BOOL COleControlModule::InitInstance()
{
    if (!m_pszAppName) {
        CString path = AfxOleGetModulePath(m_hInstance);
        // Without a slash this is -1, and Mid(0) keeps the whole path.
        int slash = path.ReverseFind('/');
        CString title = path.Mid(slash + 1);
        int dot = title.Find('.');
        // Cuts at the first dot: clock.so.1 becomes clock. A name that starts with a dot is kept
        // whole rather than cut to nothing.
        if (dot > 0)
            title = title.Left(dot);
        m_pszAppName = strdup(title.GetString());
    }
    return m_pszAppName != nullptr;
}

int COleControlModule::ExitInstance()
{
    return 0;
}

UINT COleControlModule::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    return CProfile(CProfile::DefaultPath(m_pszAppName)).GetInt(lpszSection, lpszEntry, nDefault);
}

BOOL COleControlModule::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    return CProfile(CProfile::DefaultPath(m_pszAppName)).WriteInt(lpszSection, lpszEntry, nValue);
}

CString COleControlModule::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    return CProfile(CProfile::DefaultPath(m_pszAppName)).GetString(lpszSection, lpszEntry, lpszDefault);
}

BOOL COleControlModule::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    return CProfile(CProfile::DefaultPath(m_pszAppName)).WriteString(lpszSection, lpszEntry, lpszValue);
}

void AfxEnableControlContainer() {}

BOOL AfxOleInit()
{
    return TRUE;
}
