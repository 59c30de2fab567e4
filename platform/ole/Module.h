// Modules that serve classes: loading a module file by path, its class factories, the entry
// points the loader calls (DllGetClassObject, DllCanUnloadNow, DllRegisterServer,
// DllUnregisterServer) and object creation by class id.
#pragma once

#include <vector>

#include "platform/base/Object.h"
#include "platform/ole/ClassRegistry.h"
#include "platform/ole/Dispatch.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_ALL = 0x17;

class COleControlModule;
namespace mvole {
// Module objects announce themselves (from their constructors) so the loader can start and end
// them with their module.
void RegisterModuleObject(COleControlModule* pModule);
void UnregisterModuleObject(COleControlModule* pModule);
} // namespace mvole

// Entry points a module exports, looked up by these names.
using LPFNGETCLASSOBJECT = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using LPFNCANUNLOADNOW = HRESULT (*)();
using LPFNREGISTERSERVER = HRESULT (*)();

// The module handle of the code at an address (a function or static object of the module).
HINSTANCE AfxOleModuleFromAddress(const void* address);
// The file of a module handle; empty when the handle is not a loaded module.
CString AfxOleGetModulePath(HINSTANCE hModule);

// Creates an object of a registered class: the class registry names the module file, which is
// loaded on first use and asked for its class factory.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* pvReserved, REFIID riid, LPVOID* ppv);
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
// Unloads the modules loaded here whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();
// Whether a module file is loaded by the class loader.
BOOL AfxOleIsModuleLoaded(LPCTSTR lpszModulePath);

// Loads a module file and calls its DllRegisterServer (or DllUnregisterServer): what the build
// step does for the staged modules. CO_E_DLLNOTFOUND when the file does not load,
// CO_E_ERRORINDLL when it lacks the entry point, else the entry point's result.
HRESULT AfxOleRegisterServerModule(LPCTSTR lpszModulePath, BOOL bRegister = TRUE);
// The registration command of the build: "[-u] module..." registers (with -u unregisters) each
// module; 0 when all succeeded, else 1 after one message per failure on stderr.
int AfxOleRegisterServerCommand(int argc, char** argv);

// A class factory of a module: a static object of the module, one per class. It creates the
// object from its run-time class (which must derive from COleObjectRoot) or from an override of
// OnCreateObject, and keeps the module loaded while the object lives.
class COleObjectFactory : public IClassFactory {
public:
    COleObjectFactory(REFCLSID clsid, CRuntimeClass* pRuntimeClass, BOOL bMultiInstance, LPCTSTR lpszProgID);
    virtual ~COleObjectFactory();
    COleObjectFactory(const COleObjectFactory&) = delete;
    COleObjectFactory& operator=(const COleObjectFactory&) = delete;

    REFCLSID GetClassID() const { return m_clsid; }
    LPCTSTR GetProgID() const { return m_strProgID; }
    HINSTANCE GetModule() const;

    // A new object with one reference held by the caller, or null.
    virtual COleObjectRoot* OnCreateObject();
    // Writes or removes the class's registration; the base records the class id, the ProgID and
    // the module file. Control factories override it (AfxOleRegisterControlClass).
    virtual BOOL UpdateRegistry(BOOL bRegister);
    // Every factory of the calling module.
    static BOOL UpdateRegistryAll(BOOL bRegister = TRUE);

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
    HRESULT LockServer(BOOL fLock) override;

    // The entry points' work, for the module that holds `anchor` (any address in the module).
    static HRESULT DllGetClassObjectFor(const void* anchor, REFCLSID rclsid, REFIID riid, LPVOID* ppv);
    static HRESULT DllCanUnloadNowFor(const void* anchor);
    static BOOL UpdateRegistryAllFor(const void* anchor, BOOL bRegister);

protected:
    CLSID m_clsid;
    CRuntimeClass* m_pRuntimeClass;
    BOOL m_bMultiInstance;
    CString m_strProgID;

private:
    mvole::OleModule* m_pModule;
};

// Expanded once in every module that serves classes through COleObjectFactory: the module's
// own DllGetClassObject and DllCanUnloadNow, which the loader finds by name.
#define IMPLEMENT_OLE_MODULE_ENTRY_POINTS()                                                                  \
    extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid,             \
                                                                                REFIID riid, LPVOID* ppv)    \
    {                                                                                                        \
        return COleObjectFactory::DllGetClassObjectFor(reinterpret_cast<const void*>(&DllGetClassObject),    \
                                                       rclsid, riid, ppv);                                   \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()                              \
    {                                                                                                        \
        return COleObjectFactory::DllCanUnloadNowFor(reinterpret_cast<const void*>(&DllCanUnloadNow));       \
    }
