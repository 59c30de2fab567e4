/*
 * Loads shared libraries that serve classes, records the factories and module objects inside them,
 * and creates objects through their exported entry points. Opening a library runs its static
 * constructors, which enter factories and module objects in the record found from their own
 * addresses; the loader then starts the module objects and looks up DllGetClassObject. Live
 * objects, factory references and server locks add to the record's lockCount, and
 * CoFreeUnusedLibraries closes a library once its DllCanUnloadNow answers S_OK. One lock guards
 * the record table and another, recursive, guards the loader's handles.
 */
#include "platform/ole/Module.h"

#include "platform/ole/ControlModule.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace mvole {

// The two lists change under the table's lock and started under the loader's lock; lockCount is
// atomic because references come and go without either.
struct OleModule {
    void* base = nullptr;
    std::atomic<long> lockCount{0}; // live objects, factory references and server locks
    std::vector<COleObjectFactory*> factories;
    std::vector<COleControlModule*> moduleObjects;
    bool started = false;
};

} // namespace mvole

namespace mvole_module {

// Module records outlive everything (objects keep pointers to them, and module factories may be
// destroyed after this library's statics), so the table is never freed.
struct Table {
    std::mutex lock;
    std::map<void*, std::unique_ptr<mvole::OleModule>> modules;
};
Table& Modules()
{
    static Table* table = new Table;
    return *table;
}

// Modules opened by the loader, by canonical path.
struct Loaded {
    // Recursive because Open holds it while InitInstance runs: a module object that creates an
    // object of another module there comes back into Open on the same thread.
    std::recursive_mutex lock;
    std::map<std::string, void*> handles;
};
Loaded& LoadedModules()
{
    static Loaded* loaded = new Loaded;
    return *loaded;
}

// Finds or creates the record of the module whose image holds the anchor, keyed by load base.
// Records stay in the table, so a module loaded again at the same base gets its old one. The
// table's lock is taken here and is not recursive, so callers must not hold it.
mvole::OleModule* RecordFor(const void* anchor)
{
    HINSTANCE h = AfxOleModuleFromAddress(anchor);
    if (!h)
        return nullptr;
    Table& t = Modules();
    std::lock_guard<std::mutex> guard(t.lock);
    auto& slot = t.modules[reinterpret_cast<void*>(h)];
    if (!slot) {
        slot = std::make_unique<mvole::OleModule>();
        slot->base = reinterpret_cast<void*>(h);
    }
    return slot.get();
}

// Returns a copy, so that callers can run factory methods without the lock; a method that reached
// RecordFor with the lock held would deadlock.
std::vector<COleObjectFactory*> FactoriesOf(mvole::OleModule* m)
{
    Table& t = Modules();
    std::lock_guard<std::mutex> guard(t.lock);
    return m->factories;
}

// Resolves links and dots, so that two spellings of one file share one entry in the handles table.
// A path that cannot be resolved is used as given.
std::string CanonicalPath(LPCTSTR path)
{
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(path, ec);
    return ec ? std::string(path) : p.string();
}

// The record of a module opened by the loader, found through one of its entry points.
mvole::OleModule* RecordOfHandle(void* h)
{
    // The dlopen handle is not the load base that keys the records, so the address of an exported
    // symbol leads to the record. One of the three names is enough.
    for (const char* name : {"DllGetClassObject", "DllRegisterServer", "DllCanUnloadNow"})
        if (void* sym = ::dlsym(h, name))
            return RecordFor(sym);
    return nullptr;
}

std::vector<COleControlModule*> ModuleObjectsOf(mvole::OleModule* m)
{
    Table& t = Modules();
    std::lock_guard<std::mutex> guard(t.lock);
    return m->moduleObjects;
}

// Runs the module objects' InitInstance once per load; false when one refuses.
bool StartModuleObjects(void* h)
{
    mvole::OleModule* m = RecordOfHandle(h);
    // A module that exports none of the three names counts as started, without running anything.
    if (!m || m->started)
        return true;
    for (COleControlModule* app : ModuleObjectsOf(m))
        if (!app->InitInstance())
            return false;
    m->started = true;
    return true;
}

// Must run while the library is still mapped, since ExitInstance is code inside it. Clearing
// started lets InitInstance run again when the library is reopened and finds this same record.
void EndModuleObjects(void* h)
{
    mvole::OleModule* m = RecordOfHandle(h);
    if (!m || !m->started)
        return;
    for (COleControlModule* app : ModuleObjectsOf(m))
        app->ExitInstance();
    m->started = false;
}

// The loader's handle of a module file, opening it on first use; null when it does not load.
void* Open(const std::string& path)
{
    // Held through the whole load, so a second thread asking for the same path waits instead of
    // getting a module whose InitInstance is still running.
    Loaded& l = LoadedModules();
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    auto it = l.handles.find(path);
    if (it != l.handles.end())
        return it->second;
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return nullptr;
    if (!StartModuleObjects(h)) {
        ::dlclose(h);
        return nullptr;
    }
    // Entered after the start succeeded, so a refused module leaves no entry and a later call
    // tries again. The entry owns one dlopen reference, which CoFreeUnusedLibraries gives back.
    l.handles[path] = h;
    return h;
}

} // namespace mvole_module

void mvole::RegisterModuleObject(COleControlModule* pModule)
{
    mvole::OleModule* m = mvole_module::RecordFor(pModule);
    if (!m)
        return;
    auto& t = mvole_module::Modules();
    std::lock_guard<std::mutex> guard(t.lock);
    m->moduleObjects.push_back(pModule);
}

void mvole::UnregisterModuleObject(COleControlModule* pModule)
{
    mvole::OleModule* m = mvole_module::RecordFor(pModule);
    if (!m)
        return;
    auto& t = mvole_module::Modules();
    std::lock_guard<std::mutex> guard(t.lock);
    auto& v = m->moduleObjects;
    v.erase(std::remove(v.begin(), v.end(), pModule), v.end());
}

// The handle is the load base reported by dladdr, not the value dlopen returns. An address outside
// the loaded images, such as one on the heap, gives null.
HINSTANCE AfxOleModuleFromAddress(const void* address)
{
    Dl_info info{};
    if (!address || !::dladdr(address, &info) || !info.dli_fbase)
        return nullptr;
    return reinterpret_cast<HINSTANCE>(info.dli_fbase);
}

CString AfxOleGetModulePath(HINSTANCE hModule)
{
    Dl_info info{};
    // dladdr accepts an address anywhere inside an image, so the base is compared too; otherwise a
    // pointer into the middle of a module would pass as its handle.
    if (!hModule || !::dladdr(reinterpret_cast<void*>(hModule), &info) || !info.dli_fname ||
        info.dli_fbase != reinterpret_cast<void*>(hModule))
        return CString();
    return CString(mvole_module::CanonicalPath(info.dli_fname));
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void*, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    COleClassRegistration reg;
    // Only in-process servers are supported: CLSCTX_ALL (0x17) contains the bit 0x1 and passes,
    // while CLSCTX_LOCAL_SERVER (0x4) alone is answered as if the class were not registered.
    if (!(dwClsContext & CLSCTX_INPROC_SERVER) || !AfxOleGetClassRegistration(rclsid, &reg) ||
        reg.strModulePath.IsEmpty())
        return REGDB_E_CLASSNOTREG;
    void* h = mvole_module::Open(mvole_module::CanonicalPath(reg.strModulePath));
    if (!h)
        return CO_E_DLLNOTFOUND;
    auto fn = reinterpret_cast<LPFNGETCLASSOBJECT>(::dlsym(h, "DllGetClassObject"));
    if (!fn)
        return CO_E_ERRORINDLL;
    return fn(rclsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory,
                                  reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    // The factory reference keeps the module loaded until the object holds its own lock. For a
    // COleObjectFactory starting at lockCount 0: the factory reference makes 1, the new object 2,
    // this release 1, and the object's destruction 0 again.
    factory->Release();
    return hr;
}

void CoFreeUnusedLibraries()
{
    auto& l = mvole_module::LoadedModules();
    std::lock_guard<std::recursive_mutex> guard(l.lock);
    for (auto it = l.handles.begin(); it != l.handles.end();) {
        auto canUnload = reinterpret_cast<LPFNCANUNLOADNOW>(::dlsym(it->second, "DllCanUnloadNow"));
        // A library that does not export DllCanUnloadNow stays loaded.
        if (canUnload && canUnload() == S_OK) {
            mvole_module::EndModuleObjects(it->second);
            ::dlclose(it->second);
            it = l.handles.erase(it);
        } else {
            ++it;
        }
    }
}

BOOL AfxOleIsModuleLoaded(LPCTSTR lpszModulePath)
{
    if (!lpszModulePath)
        return FALSE;
    // RTLD_NOLOAD loads nothing and succeeds when the library is already in the process. The
    // dynamic linker is asked, not the handles table, so a library loaded by another route counts
    // too.
    void* h = ::dlopen(mvole_module::CanonicalPath(lpszModulePath).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return FALSE;
    ::dlclose(h); // RTLD_NOLOAD still counts a reference
    return TRUE;
}

HRESULT AfxOleRegisterServerModule(LPCTSTR lpszModulePath, BOOL bRegister)
{
    if (!lpszModulePath)
        return E_INVALIDARG;
    void* h = mvole_module::Open(mvole_module::CanonicalPath(lpszModulePath));
    if (!h)
        return CO_E_DLLNOTFOUND;
    auto fn = reinterpret_cast<LPFNREGISTERSERVER>(
        ::dlsym(h, bRegister ? "DllRegisterServer" : "DllUnregisterServer"));
    if (!fn)
        return CO_E_ERRORINDLL;
    return fn();
}

int AfxOleRegisterServerCommand(int argc, char** argv)
{
    BOOL bRegister = TRUE;
    int modules = 0, failures = 0;
    for (int i = 1; i < argc; ++i) {
        // The switch affects the modules after it: "a -u b" registers a and unregisters b.
        if (std::strcmp(argv[i], "-u") == 0) {
            bRegister = FALSE;
            continue;
        }
        ++modules;
        HRESULT hr = AfxOleRegisterServerModule(argv[i], bRegister);
        if (FAILED(hr)) {
            ++failures;
            std::fprintf(stderr, "%s: %s failed (0x%08X)\n", argv[i],
                         bRegister ? "DllRegisterServer" : "DllUnregisterServer", static_cast<unsigned>(hr));
        }
    }
    if (modules == 0) {
        std::fprintf(stderr, "usage: %s [-u] module...\n", argc > 0 ? argv[0] : "regsvr");
        return 1;
    }
    return failures ? 1 : 0;
}

// ---- objects ----------------------------------------------------------------------------------

COleObjectRoot::~COleObjectRoot()
{
    // The base destructor runs after the derived ones, so the module counts as in use while they
    // execute.
    if (m_pLockedModule)
        --m_pLockedModule->lockCount;
}

ULONG COleObjectRoot::InternalAddRef()
{
    return static_cast<ULONG>(++m_dwRef);
}

ULONG COleObjectRoot::InternalRelease()
{
    // The count is kept in a local because OnFinalRelease normally deletes the object, and no
    // member may be read after that.
    LONG n = --m_dwRef;
    if (n == 0)
        OnFinalRelease();
    return static_cast<ULONG>(n < 0 ? 0 : n);
}

void COleObjectRoot::OnFinalRelease()
{
    delete this;
}

void COleObjectRoot::AttachModuleLock(mvole::OleModule* module)
{
    // One lock per object: a second call is ignored, which keeps the single decrement in the
    // destructor balanced.
    if (m_pLockedModule || !module)
        return;
    m_pLockedModule = module;
    ++module->lockCount;
}

// ---- factories --------------------------------------------------------------------------------

COleObjectFactory::COleObjectFactory(REFCLSID clsid, CRuntimeClass* pRuntimeClass, BOOL bMultiInstance,
                                     LPCTSTR lpszProgID)
    : m_clsid(clsid), m_pRuntimeClass(pRuntimeClass), m_bMultiInstance(bMultiInstance),
      m_strProgID(lpszProgID), m_pModule(mvole_module::RecordFor(this))
{
    if (m_pModule) {
        auto& t = mvole_module::Modules();
        std::lock_guard<std::mutex> guard(t.lock);
        m_pModule->factories.push_back(this);
    }
}

COleObjectFactory::~COleObjectFactory()
{
    // Leaves the list before the object goes away, so that later class lookups do not meet a
    // dangling pointer.
    if (m_pModule) {
        auto& t = mvole_module::Modules();
        std::lock_guard<std::mutex> guard(t.lock);
        auto& f = m_pModule->factories;
        f.erase(std::remove(f.begin(), f.end(), this), f.end());
    }
}

HINSTANCE COleObjectFactory::GetModule() const
{
    return m_pModule ? reinterpret_cast<HINSTANCE>(m_pModule->base) : nullptr;
}

COleObjectRoot* COleObjectFactory::OnCreateObject()
{
    if (!m_pRuntimeClass)
        return nullptr;
    CObject* obj = m_pRuntimeClass->CreateObject();
    // A run-time class that does not derive from COleObjectRoot cannot be counted or locked, so
    // its object is deleted and CreateInstance reports E_OUTOFMEMORY.
    auto* root = dynamic_cast<COleObjectRoot*>(obj);
    if (!root)
        delete obj;
    return root;
}

BOOL COleObjectFactory::UpdateRegistry(BOOL bRegister)
{
    if (!bRegister)
        return AfxOleUnregisterClass(m_clsid, m_strProgID);
    return AfxOleRegisterServerClass(m_clsid, m_strProgID, GetModule(), afxRegApartmentThreading);
}

BOOL COleObjectFactory::UpdateRegistryAllFor(const void* anchor, BOOL bRegister)
{
    mvole::OleModule* m = mvole_module::RecordFor(anchor);
    if (!m)
        return FALSE;
    BOOL ok = TRUE;
    // A failure does not stop the loop; the remaining factories are still updated and the result
    // is FALSE.
    for (COleObjectFactory* f : mvole_module::FactoriesOf(m))
        if (!f->UpdateRegistry(bRegister))
            ok = FALSE;
    return ok;
}

// Inlining would make the return address that of the caller's caller, which may lie in another
// module.
__attribute__((noinline)) BOOL COleObjectFactory::UpdateRegistryAll(BOOL bRegister)
{
    // The caller's code lies in the module whose factories are meant.
    return UpdateRegistryAllFor(__builtin_return_address(0), bRegister);
}

HRESULT COleObjectFactory::DllGetClassObjectFor(const void* anchor, REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    mvole::OleModule* m = mvole_module::RecordFor(anchor);
    if (!m)
        return CLASS_E_CLASSNOTAVAILABLE;
    for (COleObjectFactory* f : mvole_module::FactoriesOf(m))
        if (f->m_clsid == rclsid)
            return f->QueryInterface(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT COleObjectFactory::DllCanUnloadNowFor(const void* anchor)
{
    mvole::OleModule* m = mvole_module::RecordFor(anchor);
    // Without a record nothing is known about use, so the answer is to stay loaded.
    return m && m->lockCount.load() == 0 ? S_OK : S_FALSE;
}

HRESULT COleObjectFactory::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
        *ppvObject = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

// A factory is a static object: its references only keep the module loaded.
ULONG COleObjectFactory::AddRef()
{
    if (m_pModule)
        ++m_pModule->lockCount;
    // A fixed value, not a count. Together with the 1 from Release it keeps callers from seeing a
    // zero that would mean the factory was destroyed.
    return 2;
}

ULONG COleObjectFactory::Release()
{
    if (m_pModule)
        --m_pModule->lockCount;
    return 1;
}

HRESULT COleObjectFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION;
    COleObjectRoot* obj = OnCreateObject();
    if (!obj)
        return E_OUTOFMEMORY;
    obj->AttachModuleLock(m_pModule);
    HRESULT hr = obj->InternalQueryInterface(riid, ppvObject);
    // Drops the creation reference. After a successful query the caller's reference remains (1, 2,
    // then 1); after a failed one the count reaches 0, and the object deletes itself and returns
    // its module lock.
    obj->InternalRelease();
    return hr;
}

HRESULT COleObjectFactory::LockServer(BOOL fLock)
{
    if (!m_pModule)
        return E_UNEXPECTED;
    if (fLock)
        ++m_pModule->lockCount;
    else
        --m_pModule->lockCount;
    return S_OK;
}
