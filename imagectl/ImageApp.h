// The control module: its application object, its module state (the resource library in force
// for the module's code), the resource libraries its controls share, and its registration.
#pragma once

#include "platform/base/Resource.h"
#include "platform/base/String.h"

class CImageApp {
public:
    static constexpr const char* kAppName = "Zorb Component";

    CImageApp();
    // Sets up the module once: the application name names the module's default profile.
    BOOL InitInstance();
    int ExitInstance();

    LPCTSTR m_pszAppName = nullptr;
    // The state the module's code runs under.
    AFX_MODULE_STATE m_moduleState;

private:
    CString m_strAppName;
};

CImageApp& ImageApp();
AFX_MODULE_STATE* ImageModuleState();
// The module's default profile (settings of "Zorb Component").
CString ImageProfilePath();

// Resource libraries held by the module's controls. Each control holds at most one; the library
// acquired last is the module's resource handle. Releasing a library frees it only for that control:
// while other controls hold it, it stays loaded, and the module's resource handle moves to a library
// still held (or none) when its own goes.
HINSTANCE ImageAcquireResourceLibrary(const CString& path);
void ImageReleaseResourceLibrary(HINSTANCE hLibrary);

// The folder of the module file (with its trailing '/'), or of the program when the control's
// code is part of the program itself.
CString ImageModuleFolder();
