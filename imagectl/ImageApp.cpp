/*
 * Runs the control module: an application object built on first use, a class factory, a list of
 * resource libraries shared by the controls, and the exported registration calls. Code that works
 * with the module's resource handle or registration first switches to the module's state. Each
 * successful acquire adds one entry to the list and a release takes one out, so controls must pair
 * the two calls.
 */
#include "imagectl/ImageApp.h"

#include <map>
#include <mutex>
#include <vector>

#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "platform/base/Folders.h"
#include "platform/base/Profile.h"
#include "platform/ole/ClassRegistry.h"
#include "platform/ole/Module.h"

namespace imageapp {

constexpr HRESULT kSelfRegTypeLib = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT kSelfRegClass = static_cast<HRESULT>(0x80040201u);
constexpr UINT kToolboxBitmap = 1;

struct SharedLibraries {
    std::mutex lock;
    std::vector<HINSTANCE> held; // one entry per holding control, oldest first
};
// Built on the first call, so it is ready whenever a control first asks for it.
SharedLibraries& Libraries()
{
    static SharedLibraries s;
    return s;
}

// The module's one class factory: registers Image as a control.
class CImageCtrlFactory : public COleObjectFactory {
public:
    CImageCtrlFactory()
        : COleObjectFactory(imagectl::CLSID_Image, RUNTIME_CLASS(CImageCtrl), FALSE, imagectl::kImageProgID)
    {
    }
    BOOL UpdateRegistry(BOOL bRegister) override
    {
        if (!bRegister)
            return AfxOleUnregisterClass(m_clsid, m_strProgID);
        return AfxOleRegisterControlClass(GetModule(), m_clsid, m_strProgID, CImageCtrl::kUserTypeNameId,
                                          kToolboxBitmap, afxRegInsertable | afxRegApartmentThreading,
                                          CImageCtrl::kMiscStatus, imagectl::LIBID_IMAGELib,
                                          imagectl::kImageLibMajor, imagectl::kImageLibMinor);
    }
};

CImageCtrlFactory g_factory;

} // namespace imageapp

CImageApp::CImageApp() = default;

BOOL CImageApp::InitInstance()
{
    m_strAppName = kAppName;
    // Points into m_strAppName, so changing that string later would leave this pointer stale.
    m_pszAppName = m_strAppName;
    return TRUE;
}

int CImageApp::ExitInstance()
{
    return 0;
}

CImageApp& ImageApp()
{
    // The initializer runs once, even when several threads make the first call. InitInstance must
    // not call ImageApp() itself, as that would re-enter the unfinished initialization.
    static CImageApp* app = [] {
        static CImageApp theApp;
        theApp.InitInstance();
        return &theApp;
    }();
    return *app;
}

AFX_MODULE_STATE* ImageModuleState()
{
    return &ImageApp().m_moduleState;
}

CString ImageProfilePath()
{
    return CProfile::DefaultPath(ImageApp().m_pszAppName);
}

CString ImageModuleFolder()
{
    // The function's own address tells which loaded module contains this code.
    CString path =
        AfxOleGetModulePath(AfxOleModuleFromAddress(reinterpret_cast<const void*>(&ImageModuleFolder)));
    if (path.IsEmpty() || path == MvGetExecutablePath())
        return MvGetExecutableFolder();
    int slash = path.ReverseFind('/');
    // Keeps the slash: "/a/b.so" has its last slash at 2, so Left(3) gives "/a/". A path without a
    // slash gives an empty string.
    return slash < 0 ? CString() : path.Left(slash + 1);
}

HINSTANCE ImageAcquireResourceLibrary(const CString& path)
{
    AFX_MANAGE_STATE(ImageModuleState());
    HINSTANCE h = LoadLibrary(path);
    if (!h)
        return nullptr;
    auto& libs = imageapp::Libraries();
    std::lock_guard<std::mutex> guard(libs.lock);
    // The same handle may be listed several times, one entry for each reference LoadLibrary added.
    libs.held.push_back(h);
    AfxSetResourceHandle(h);
    return h;
}

void ImageReleaseResourceLibrary(HINSTANCE hLibrary)
{
    if (!hLibrary)
        return;
    AFX_MANAGE_STATE(ImageModuleState());
    auto& libs = imageapp::Libraries();
    std::lock_guard<std::mutex> guard(libs.lock);
    // Takes out one entry only, since equal ones belong to other controls.
    for (auto it = libs.held.begin(); it != libs.held.end(); ++it) {
        if (*it == hLibrary) {
            libs.held.erase(it);
            break;
        }
    }
    // The module's handle must never name a library that no control holds any more.
    if (AfxGetResourceHandle() == hLibrary) {
        // With A and B held and B current, releasing B makes A current. With B, A, B held, one B
        // remains, so the handle stays.
        bool stillHeld = false;
        for (HINSTANCE h : libs.held)
            stillHeld = stillHeld || h == hLibrary;
        if (!stillHeld)
            AfxSetResourceHandle(libs.held.empty() ? nullptr : libs.held.back());
    }
    // Comes after the handle has moved on, so the module never points at an unloaded library. It
    // drops one reference.
    FreeLibrary(hLibrary);
}

IMPLEMENT_OLE_MODULE_ENTRY_POINTS()

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    AFX_MANAGE_STATE(ImageModuleState());
    // The type library goes first; if it fails, the class registration is not attempted.
    if (!AfxOleRegisterTypeLib(imageapp::g_factory.GetModule(), imagectl::LIBID_IMAGELib,
                               imagectl::kImageLibMajor, imagectl::kImageLibMinor))
        return imageapp::kSelfRegTypeLib;
    if (!COleObjectFactory::UpdateRegistryAll(TRUE))
        return imageapp::kSelfRegClass;
    return S_OK;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    AFX_MANAGE_STATE(ImageModuleState());
    if (!AfxOleUnregisterTypeLib(imagectl::LIBID_IMAGELib, imagectl::kImageLibMajor, imagectl::kImageLibMinor,
                                 0))
        return imageapp::kSelfRegTypeLib;
    if (!COleObjectFactory::UpdateRegistryAll(FALSE))
        return imageapp::kSelfRegClass;
    return S_OK;
}

// The installer's entry: three arguments, ignored.
extern "C" __attribute__((visibility("default"))) HRESULT SetupRegister(LONG_PTR, LONG_PTR, LONG_PTR)
{
    return DllRegisterServer();
}
