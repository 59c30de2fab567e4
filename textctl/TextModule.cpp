// The text control module: its class factory and registration.
#include "platform/ole/ClassRegistry.h"
#include "platform/ole/Module.h"
#include "textctl/TextCommands.h"
#include "textctl/TextCtrl.h"

namespace textctl_module {

// Two separate codes tell the registering program whether the type library or the class failed.
constexpr HRESULT kSelfRegTypeLib = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT kSelfRegClass = static_cast<HRESULT>(0x80040201u);
constexpr UINT kToolboxBitmap = 1;

class CTextCtrlFactory : public COleObjectFactory {
public:
    // FALSE lets one loaded module create many controls.
    CTextCtrlFactory()
        : COleObjectFactory(textctl::CLSID_TextCtrl, RUNTIME_CLASS(CTextCtrl), FALSE, textctl::kTextProgID)
    {
    }
    BOOL UpdateRegistry(BOOL bRegister) override
    {
        // Removal needs only the class id and the ProgID; registering also records type name,
        // bitmap, status flags and type library.
        if (!bRegister)
            return AfxOleUnregisterClass(m_clsid, m_strProgID);
        return AfxOleRegisterControlClass(GetModule(), m_clsid, m_strProgID, CTextCtrl::kUserTypeNameId,
                                          kToolboxBitmap, afxRegInsertable | afxRegApartmentThreading,
                                          CTextCtrl::kMiscStatus, textctl::LIBID_TextCtrlLib,
                                          textctl::kTextLibMajor, textctl::kTextLibMinor);
    }
};

// Must be a static object: constructing it at load time enters it in the list of factories that
// UpdateRegistryAll walks.
CTextCtrlFactory g_factory;

} // namespace textctl_module

IMPLEMENT_OLE_MODULE_ENTRY_POINTS()

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    // The type library comes first, and a failure returns before any class is registered. The
    // factory supplies the module handle.
    if (!AfxOleRegisterTypeLib(textctl_module::g_factory.GetModule(), textctl::LIBID_TextCtrlLib,
                               textctl::kTextLibMajor, textctl::kTextLibMinor))
        return textctl_module::kSelfRegTypeLib;
    if (!COleObjectFactory::UpdateRegistryAll(TRUE))
        return textctl_module::kSelfRegClass;
    return S_OK;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    // Same order as registering: if the type library cannot be removed, the call ends with its
    // code and the class entries stay.
    if (!AfxOleUnregisterTypeLib(textctl::LIBID_TextCtrlLib, textctl::kTextLibMajor, textctl::kTextLibMinor, 0))
        return textctl_module::kSelfRegTypeLib;
    if (!COleObjectFactory::UpdateRegistryAll(FALSE))
        return textctl_module::kSelfRegClass;
    return S_OK;
}
