// A small control module for the tests: one class registered by DllRegisterServer, with a
// dispatch interface covering every argument type, events through a connection point, type
// information naming its default source interface, and persistence into a storage.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ole/Ole.h"
#include "tests/olemodule/TestCtlIds.h"

namespace testctl {

// The module object: renames itself as control modules do, and counts its starts and ends.
class CTestModule : public COleControlModule {
public:
    // The base class starts first; the name and the start counter are touched only if it succeeds.
    BOOL InitInstance() override
    {
        BOOL ok = COleControlModule::InitInstance();
        if (ok) {
            // The old name is released with free and the new one comes from strdup, so the pointer
            // must hold malloc memory whenever this runs.
            std::free(const_cast<char*>(m_pszAppName));
            m_pszAppName = strdup(kAppName);
            // A missing entry reads as 0, so the first start stores 1.
            WriteProfileInt(kStatsSection, kStartsEntry, GetProfileInt(kStatsSection, kStartsEntry, 0) + 1);
        }
        return ok;
    }
    int ExitInstance() override
    {
        WriteProfileInt(kStatsSection, kExitsEntry, GetProfileInt(kStatsSection, kExitsEntry, 0) + 1);
        return COleControlModule::ExitInstance();
    }
};

// Defined ahead of g_factory, so it is constructed first within this source file. AppName and
// CountCalls use it directly by name.
CTestModule theModule;

// Calls come in through Invoke, which finds the protected methods in the dispatch map; events go
// out through m_events. Each interface base brings its own IUnknown, and all of them share the one
// reference count kept by COleObjectRoot.
class CTestCtl : public CObject,
                 public COleObjectRoot,
                 public IDispatch,
                 public IConnectionPointContainer,
                 public IProvideClassInfo,
                 public IPersistStorage {
    DECLARE_DYNCREATE(CTestCtl)
public:
    CTestCtl() : m_events(this, this, IID_DTestCtlEvents)
    {
        // Fills the buffer with 11, 22, 33, 44, so SumAt over GetBuffer's address and a count of 4
        // gives 110.
        for (int i = 0; i < kBufferLength; ++i)
            m_buffer[i] = (i + 1) * 11;
    }

    HRESULT InternalQueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // Each interface has its own vtable pointer inside the object, so every branch must cast
        // to the exact base before storing into the void pointer. IUnknown is always answered with
        // the IDispatch base, because COM compares that pointer to decide whether two interfaces
        // belong to one object.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_DTestCtl)
            *ppv = static_cast<IDispatch*>(this);
        else if (riid == IID_IConnectionPointContainer)
            *ppv = static_cast<IConnectionPointContainer*>(this);
        else if (riid == IID_IProvideClassInfo)
            *ppv = static_cast<IProvideClassInfo*>(this);
        else if (riid == IID_IPersistStorage)
            *ppv = static_cast<IPersistStorage*>(this);
        else
            return E_NOINTERFACE;
        // Reached only when an interface was found; the caller owns this reference.
        InternalAddRef();
        return S_OK;
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return InternalQueryInterface(riid, ppv); }
    ULONG AddRef() override { return InternalAddRef(); }
    ULONG Release() override { return InternalRelease(); }

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* pctinfo) override
    {
        *pctinfo = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Names are not resolved, so callers have to pass the DISPID numbers straight to Invoke.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                   UINT* argErr) override
    {
        return InvokeFromMap(id, flags, params, result, info, argErr);
    }

    // IConnectionPointContainer
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override
    {
        if (!ppCP)
            return E_POINTER;
        *ppCP = nullptr;
        // There is one source interface; for another IID the caller gets the error with *ppCP
        // already null.
        if (riid != IID_DTestCtlEvents)
            return CONNECT_E_NOCONNECTION;
        *ppCP = &m_events;
        // The connection point is a member of the control, not an object of its own, yet the
        // caller still receives a counted reference to release.
        m_events.AddRef();
        return S_OK;
    }

    // IProvideClassInfo: the dispatch interface is the default, the events the default source.
    HRESULT GetClassInfo(ITypeInfo** ppTI) override
    {
        // The entry flagged both default and source tells a container which IID to pass to
        // FindConnectionPoint.
        return AfxOleCreateCoclassTypeInfo(
            CLSID_TestCtl,
            {{IID_DTestCtl, IMPLTYPEFLAG_FDEFAULT},
             {IID_DTestCtlEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}},
            ppTI);
    }

    // IPersistStorage: the state is the text and the value, in the stream "Contents".
    HRESULT GetClassID(CLSID* pClassID) override
    {
        *pClassID = CLSID_TestCtl;
        return S_OK;
    }
    // Both answers are success codes, so a caller must compare with S_OK; SUCCEEDED would hold for
    // a clean object too.
    HRESULT IsDirty() override { return m_dirty ? S_OK : S_FALSE; }
    HRESULT InitNew(IStorage*) override { return S_OK; }
    // Reads the layout Save writes: the value, the text length, then the text bytes. Members are
    // assigned only after all reads have checked out, so a failed load leaves the control's state
    // as it was.
    HRESULT Load(IStorage* stg) override
    {
        IStream* s = nullptr;
        HRESULT hr = stg->OpenStream("Contents", STGM_READ, &s);
        if (FAILED(hr))
            return hr;
        LONG value = 0, len = 0;
        ULONG got = 0;
        s->Read(&value, sizeof value, &got);
        bool ok = got == sizeof value;
        s->Read(&len, sizeof len, &got);
        // The length is checked before memory is reserved for it. The bound is the whole stream,
        // not the rest of it: with 4-byte LONGs and a 5-byte text the stream has 13 bytes, so a
        // length of 13 passes here but is refused below, where only 5 bytes can be read.
        ok = ok && got == sizeof len && len >= 0 && static_cast<ULONGLONG>(len) <= s->GetSize();
        std::string text(ok ? static_cast<size_t>(len) : 0, '\0');
        // A zero length skips the read and loads as an empty text.
        if (ok && len) {
            s->Read(text.data(), static_cast<ULONG>(len), &got);
            ok = got == static_cast<ULONG>(len);
        }
        s->Release();
        if (!ok)
            return STG_E_READFAULT;
        m_value = value;
        m_text = CString(text);
        m_dirty = false;
        return S_OK;
    }
    HRESULT Save(IStorage* stg, BOOL) override
    {
        IStream* s = nullptr;
        // STGM_CREATE replaces a "Contents" stream left by an earlier save.
        HRESULT hr = stg->CreateStream("Contents", STGM_CREATE | STGM_READWRITE, &s);
        if (FAILED(hr))
            return hr;
        // No terminator is stored, so this length is all that tells Load where the text ends.
        LONG len = m_text.GetLength();
        s->Write(&m_value, sizeof m_value, nullptr);
        s->Write(&len, sizeof len, nullptr);
        s->Write(m_text.GetString(), static_cast<ULONG>(len), nullptr);
        s->Release();
        // Marks the storage with the class, so that a loader can tell which object to create for
        // it.
        stg->SetClass(CLSID_TestCtl);
        return S_OK;
    }
    HRESULT SaveCompleted(IStorage*) override
    {
        // The flag is cleared here and not in Save, so IsDirty keeps answering S_OK until the
        // container confirms the save.
        m_dirty = false;
        return S_OK;
    }

protected:
    // Combine(2, 3, 4, 5) gives 2000 + 3 + 20 = 2023; the uneven weights reveal most mix-ups in
    // argument order, though not a swap of p2 and p3.
    LONG Combine(LONG code, LONG p1, LONG p2, LONG p3) { return code * 1000 + p1 + p2 * p3; }
    CString GetText() { return m_text; }
    BOOL SetText(LPCTSTR text)
    {
        m_text = text;
        m_dirty = true;
        return m_text.IsEmpty() ? FALSE : TRUE;
    }
    double Mix(SHORT i2, float r4, double r8, BOOL flag)
    {
        // Mix(2, 1.5, 0.25, TRUE) gives -(3 + 0.25) = -3.25.
        double v = i2 * static_cast<double>(r4) + r8;
        return flag ? -v : v;
    }
    void GetSize(LONG* cx, LONG* cy)
    {
        *cx = 640;
        *cy = 480;
    }
    // The address travels as an integer and means something only inside this process and while the
    // control lives.
    LONG_PTR GetBuffer() { return reinterpret_cast<LONG_PTR>(m_buffer); }
    LONG SumAt(LONG_PTR address, LONG count)
    {
        // The caller must supply an address with at least count readable LONGs behind it. A count
        // of zero or less returns 0 without reading.
        const LONG* p = reinterpret_cast<const LONG*>(address);
        LONG sum = 0;
        for (LONG i = 0; i < count; ++i)
            sum += p[i];
        return sum;
    }
    LONG Touch(LONG value)
    {
        // State and counter are updated before the event, so a sink that calls GetValue from its
        // handler already sees the new value.
        m_value = value;
        m_dirty = true;
        ++m_changedCount;
        CString text;
        text.Format("value %d", value);
        // The VTS_ macros are string literals that join into one byte per parameter. FireEvent has
        // only this list to interpret its variable arguments, so both must agree in number, order
        // and type.
        static const BYTE params[] = VTS_I4 VTS_BSTR;
        m_events.FireEvent(DISPID_Changed, params, value, text.GetString());
        return m_changedCount;
    }
    // Leaves by exception. The code is cut to 16 bits, so 65537 arrives as 1.
    void Fail(LONG code) { AfxThrowOleDispatchException(static_cast<WORD>(code), kFailDescription); }
    LONG GetValue() { return m_value; }
    LONG_PTR Echo(LONG_PTR v) { return v; }
    // The product is computed as int and then cut to 16 bits: 20000 becomes 40000 and returns as
    // -25536.
    SHORT Short(SHORT v) { return static_cast<SHORT>(v * 2); }
    void Pulse()
    {
        m_events.FireEvent(DISPID_ResetViewStatus, reinterpret_cast<const BYTE*>(VTS_NONE));
        m_events.FireEvent(DISPID_Operation, reinterpret_cast<const BYTE*>(VTS_NONE));
    }
    CString AppName() { return CString(theModule.m_pszAppName); }
    LONG CountCalls()
    {
        // The count lives in the profile, so it is shared by all controls and carries on after the
        // module is reloaded, unlike m_changedCount, which belongs to one object.
        LONG n = static_cast<LONG>(theModule.GetProfileInt(kStatsSection, kCallsEntry, 0)) + 1;
        theModule.WriteProfileInt(kStatsSection, kCallsEntry, n);
        return n;
    }
    float GetZoom() { return m_zoom; }
    void SetZoom(float z) { m_zoom = z; }
    LONG GetMasked() { return m_masked; }
    void SetMasked(LONG b) { m_masked = b; }

    DECLARE_DISPATCH_MAP()

private:
    CConnectionPoint m_events;
    LONG m_buffer[kBufferLength];
    CString m_text;
    LONG m_value = 0;
    LONG m_changedCount = 0;
    float m_zoom = 1.0f;
    BOOL m_masked = FALSE;
    bool m_dirty = false;
};

IMPLEMENT_DYNCREATE(CTestCtl, CObject)

BEGIN_DISPATCH_MAP(CTestCtl, COleObjectRoot)
DISP_FUNCTION_ID(CTestCtl, "Combine", DISPID_Combine, Combine, VT_I4, VTS_I4 VTS_I4 VTS_I4 VTS_I4)
DISP_FUNCTION_ID(CTestCtl, "GetText", DISPID_GetText, GetText, VT_BSTR, VTS_NONE)
DISP_FUNCTION_ID(CTestCtl, "SetText", DISPID_SetText, SetText, VT_BOOL, VTS_BSTR)
DISP_FUNCTION_ID(CTestCtl, "Mix", DISPID_Mix, Mix, VT_R8, VTS_I2 VTS_R4 VTS_R8 VTS_BOOL)
DISP_FUNCTION_ID(CTestCtl, "GetSize", DISPID_GetSize, GetSize, VT_EMPTY, VTS_PI4 VTS_PI4)
DISP_FUNCTION_ID(CTestCtl, "GetBuffer", DISPID_GetBuffer, GetBuffer, VT_I8, VTS_NONE)
DISP_FUNCTION_ID(CTestCtl, "SumAt", DISPID_SumAt, SumAt, VT_I4, VTS_PTR VTS_I4)
DISP_FUNCTION_ID(CTestCtl, "Touch", DISPID_Touch, Touch, VT_I4, VTS_I4)
DISP_FUNCTION_ID(CTestCtl, "Fail", DISPID_Fail, Fail, VT_EMPTY, VTS_I4)
DISP_FUNCTION_ID(CTestCtl, "GetValue", DISPID_GetValue, GetValue, VT_I4, VTS_NONE)
DISP_FUNCTION_ID(CTestCtl, "Echo", DISPID_Echo, Echo, VT_I8, VTS_PTR)
DISP_FUNCTION_ID(CTestCtl, "Short", DISPID_Short, Short, VT_I2, VTS_I2)
DISP_FUNCTION_ID(CTestCtl, "Pulse", DISPID_Pulse, Pulse, VT_EMPTY, VTS_NONE)
DISP_FUNCTION_ID(CTestCtl, "AppName", DISPID_AppName, AppName, VT_BSTR, VTS_NONE)
DISP_FUNCTION_ID(CTestCtl, "CountCalls", DISPID_CountCalls, CountCalls, VT_I4, VTS_NONE)
DISP_PROPERTY_EX_ID(CTestCtl, "Zoom", DISPID_Zoom, GetZoom, SetZoom, VT_R4)
DISP_PROPERTY_EX_ID(CTestCtl, "Masked", DISPID_Masked, GetMasked, SetMasked, VT_BOOL)
END_DISPATCH_MAP()

// Registers the class as a control, as control modules do.
class CTestCtlFactory : public COleObjectFactory {
public:
    // RUNTIME_CLASS lets the factory create the control dynamically, which is why the class needs
    // DECLARE_DYNCREATE.
    CTestCtlFactory() : COleObjectFactory(CLSID_TestCtl, RUNTIME_CLASS(CTestCtl), FALSE, kProgID) {}
    BOOL UpdateRegistry(BOOL bRegister) override
    {
        if (!bRegister)
            return AfxOleUnregisterClass(m_clsid, m_strProgID);
        return AfxOleRegisterControlClass(GetModule(), m_clsid, m_strProgID, 1, 1,
                                          afxRegInsertable | afxRegApartmentThreading, kMiscStatus,
                                          LIBID_TestCtl, 1, 0);
    }
};

// Constructing this global enters the factory in the module's list, which UpdateRegistryAll walks.
CTestCtlFactory g_factory;

} // namespace testctl

IMPLEMENT_OLE_MODULE_ENTRY_POINTS()

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    // The type library goes first; if it fails, no class is registered.
    if (!AfxOleRegisterTypeLib(testctl::g_factory.GetModule(), testctl::LIBID_TestCtl))
        return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(TRUE))
        return SELFREG_E_CLASS;
    return S_OK;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    // The version 1, 0 has to match the one UpdateRegistry gives when registering the class.
    if (!AfxOleUnregisterTypeLib(testctl::LIBID_TestCtl, 1, 0, 0))
        return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(FALSE))
        return SELFREG_E_CLASS;
    return S_OK;
}
