/*
 * Carries calls by DISPID both ways between typed C++ values and VARIANTs. For incoming calls,
 * InvokeFromMap finds the entry in the object's chain of dispatch maps, has ConvertArgs fit the
 * arguments to the declared types, runs the entry's thunk and turns exceptions into an EXCEPINFO.
 * For outgoing calls, COleDispatchDriver packs a variable argument list with VarArgs, calls
 * Invoke, and either throws through ThrowInvokeFailure or stores the converted result. Both
 * directions describe arguments by a zero-ended string with one type byte each, and both reverse
 * the order, since DISPPARAMS holds the last argument first.
 */
#include "platform/ole/Dispatch.h"

#include <strings.h>

#include <cstring>
#include <memory>
#include <new>

#include "platform/ole/ClassRegistry.h"
#include "platform/ole/Module.h"

// ---- exceptions -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(COleException, CException)
IMPLEMENT_DYNAMIC(COleDispatchException, CException)

CString COleException::GetMessageText() const
{
    CString text;
    text.Format("OLE error 0x%08X", static_cast<unsigned>(m_sc));
    return text;
}

// COleDispatchException is not a COleException and would come out as E_UNEXPECTED here, which is
// why InvokeFromMap catches it separately.
SCODE COleException::Process(const CException* pAnyException)
{
    if (!pAnyException)
        return E_UNEXPECTED;
    if (auto* ole = dynamic_cast<const COleException*>(pAnyException))
        return ole->m_sc;
    if (dynamic_cast<const CMemoryException*>(pAnyException))
        return E_OUTOFMEMORY;
    if (dynamic_cast<const CNotSupportedException*>(pAnyException))
        return E_NOTIMPL;
    return E_UNEXPECTED;
}

// Either m_wCode or m_scError says what went wrong, not both: a code of 0 sets E_UNEXPECTED, any
// other leaves m_scError at 0.
COleDispatchException::COleDispatchException(LPCTSTR lpszDescription, UINT nHelpID, WORD wCode)
    : m_wCode(wCode), m_scError(wCode ? 0 : E_UNEXPECTED), m_strDescription(lpszDescription),
      m_dwHelpContext(nHelpID)
{
}

CString COleDispatchException::GetMessageText() const
{
    return m_strDescription;
}

void AfxThrowOleException(SCODE sc)
{
    throw new COleException(sc);
}

void AfxThrowOleDispatchException(WORD wCode, LPCTSTR lpszDescription, UINT nHelpID)
{
    throw new COleDispatchException(lpszDescription, nHelpID, wCode);
}

// ---- dispatch maps --------------------------------------------------------------------------

namespace mvole_dispatch {

const AFX_DISPMAP_ENTRY g_rootEntries[] = {{nullptr, DISPID_UNKNOWN, nullptr, VT_EMPTY, nullptr, nullptr}};

void FillException(EXCEPINFO* info, WORD wCode, SCODE scode, const CString& description,
                   const CString& source, DWORD helpContext)
{
    if (!info)
        return;
    std::memset(info, 0, sizeof(EXCEPINFO));
    info->wCode = wCode;
    // A wCode of 5 gives scode 0; a wCode and scode of 0 give E_UNEXPECTED, so one of the two
    // fields is set.
    info->scode = wCode ? 0 : (scode ? scode : E_UNEXPECTED);
    info->bstrDescription = description.IsEmpty() ? nullptr : AfxAllocSysString(description);
    info->bstrSource = source.IsEmpty() ? nullptr : AfxAllocSysString(source);
    info->dwHelpContext = helpContext;
}

} // namespace mvole_dispatch

mvole::ConvertedArgs::ConvertedArgs(size_t n) : args(n)
{
    for (auto& v : args)
        VariantInit(&v);
}

mvole::ConvertedArgs::~ConvertedArgs()
{
    // By-reference and VT_VARIANT elements point at the caller's data; just the values converted
    // here are cleared.
    for (auto& v : args)
        if (!(v.vt & VT_BYREF) && v.vt != VT_VARIANT)
            VariantClear(&v);
}

// The caller must have checked that params has cArgs codes and made out just as large; nothing
// here tests it.
HRESULT mvole::ConvertArgs(const DISPPARAMS* dp, LPCSTR params, ConvertedArgs& out, UINT* puArgErr)
{
    const UINT n = dp->cArgs;
    if (n && !dp->rgvarg)
        return E_INVALIDARG;
    for (UINT i = 0; i < n; ++i) {
        // rgvarg runs backwards: with three arguments, declared argument 0 is read from rgvarg[2].
        const UINT src = n - 1 - i;
        VARIANT& from = dp->rgvarg[src];
        const BYTE code = static_cast<BYTE>(params[i]);
        VARIANT& to = out.args[i];
        HRESULT hr = S_OK;
        if (code & VTS_BYREF_BIT) {
            // A by-reference argument must be exactly that: the callee writes through it.
            const VARTYPE want = static_cast<VARTYPE>((code & ~VTS_BYREF_BIT) | VT_BYREF);
            // A code of VT_I4 with the by-reference bit accepts VT_I4 | VT_BYREF and nothing else,
            // as converting would hand the callee the address of a temporary.
            if (from.vt != want || !from.byref)
                hr = DISP_E_TYPEMISMATCH;
            else
                to = from;
        } else if (code == VT_VARIANT) {
            // Passed unconverted, as a pointer to the caller's own VARIANT, which has to live
            // until the called member returns.
            to.vt = VT_VARIANT;
            to.pvarVal = &from;
        } else if (code == VT_DISPATCH) {
            if (from.vt != VT_DISPATCH && from.vt != VT_EMPTY)
                hr = DISP_E_TYPEMISMATCH;
            else {
                to.vt = VT_DISPATCH | VT_BYREF; // borrowed: not released by ConvertedArgs
                to.pdispVal = from.vt == VT_DISPATCH ? from.pdispVal : nullptr;
            }
        } else {
            // Makes a separate value, for instance VT_I4 7 from VT_I2 7, which ConvertedArgs
            // clears later.
            hr = VariantChangeType(&to, &from, 0, code);
        }
        if (FAILED(hr)) {
            // Reported as the index in rgvarg, not the declared position: a bad first argument of
            // three yields 2.
            if (puArgErr)
                *puArgErr = src;
            return hr;
        }
    }
    return S_OK;
}

const AFX_DISPMAP COleObjectRoot::dispatchMap = {nullptr, &mvole_dispatch::g_rootEntries[0]};

const AFX_DISPMAP* COleObjectRoot::GetDispatchMap() const
{
    return &COleObjectRoot::dispatchMap;
}

const AFX_DISPMAP_ENTRY* COleObjectRoot::FindDispEntry(DISPID dispid) const
{
    for (const AFX_DISPMAP* map = GetDispatchMap(); map; map = map->pBaseMap)
        for (const AFX_DISPMAP_ENTRY* e = map->lpEntries; e && e->lpszName; ++e)
            if (e->lDispID == dispid)
                return e;
    return nullptr;
}

// Walks from the most derived map to the root, as FindDispEntry does; a search that takes the
// first match therefore finds a derived entry before the base entry it replaces.
std::vector<const AFX_DISPMAP_ENTRY*> COleObjectRoot::DispEntries() const
{
    std::vector<const AFX_DISPMAP_ENTRY*> entries;
    for (const AFX_DISPMAP* map = GetDispatchMap(); map; map = map->pBaseMap)
        for (const AFX_DISPMAP_ENTRY* e = map->lpEntries; e && e->lpszName; ++e)
            entries.push_back(e);
    return entries;
}

HRESULT COleObjectRoot::IDsOfNamesFromMap(LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId) const
{
    if (!rgszNames || !rgDispId)
        return E_POINTER;
    if (cNames == 0)
        return S_OK;
    for (UINT i = 0; i < cNames; ++i)
        rgDispId[i] = DISPID_UNKNOWN;
    if (rgszNames[0])
        for (const AFX_DISPMAP_ENTRY* e : DispEntries())
            if (strcasecmp(e->lpszName, rgszNames[0]) == 0) {
                rgDispId[0] = e->lDispID;
                break;
            }
    // Argument names are not supported: with cNames of 2 a known member's DISPID is still filled
    // in, the second slot stays DISPID_UNKNOWN and the call reports DISP_E_UNKNOWNNAME.
    return rgDispId[0] != DISPID_UNKNOWN && cNames == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT COleObjectRoot::InvokeFromMap(DISPID dispid, WORD wFlags, DISPPARAMS* pDispParams,
                                      VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    using namespace mvole_dispatch;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    DISPPARAMS* dp = pDispParams ? pDispParams : &none;
    if (dp->cArgs && !dp->rgvarg)
        return E_INVALIDARG;
    const AFX_DISPMAP_ENTRY* e = FindDispEntry(dispid);
    if (!e)
        return DISP_E_MEMBERNOTFOUND;
    if (pVarResult)
        VariantInit(pVarResult);

    mvole::DispThunk fn = nullptr;
    VARTYPE vtResult = e->vt;
    char putCode[2] = {0, 0};
    LPCSTR params = nullptr;
    if (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        // A null lpszParams marks a property; a method without arguments has an empty string
        // instead.
        if (e->lpszParams || !e->pfnSet)
            return DISP_E_MEMBERNOTFOUND;
        if (dp->cArgs != 1)
            return DISP_E_BADPARAMCOUNT;
        if (dp->cNamedArgs != 1 || !dp->rgdispidNamedArgs || dp->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTFOUND;
        fn = e->pfnSet;
        // The property's type serves as a one-code parameter list, so the new value is converted
        // like a method argument.
        putCode[0] = static_cast<char>(e->vt);
        params = putCode;
        vtResult = VT_EMPTY;
        pVarResult = nullptr;
    } else if (e->lpszParams && (wFlags & DISPATCH_METHOD)) {
        // When the flags allow both a method call and a property get, the entry's parameter list
        // decides which it is.
        fn = e->pfn;
        params = e->lpszParams;
    } else if (!e->lpszParams && (wFlags & DISPATCH_PROPERTYGET)) {
        if (!e->pfn)
            return DISP_E_MEMBERNOTFOUND;
        fn = e->pfn;
        params = "";
    } else {
        return DISP_E_MEMBERNOTFOUND;
    }
    if (params != putCode && dp->cNamedArgs)
        return DISP_E_NONAMEDARGS;
    if (dp->cArgs != std::strlen(params))
        return DISP_E_BADPARAMCOUNT;

    mvole::ConvertedArgs args(dp->cArgs);
    HRESULT hr = mvole::ConvertArgs(dp, params, args, puArgErr);
    if (FAILED(hr))
        return hr;
    // Gives the thunk a place for its result when the caller wants none; cleared at the end.
    VARIANT scratch;
    VariantInit(&scratch);
    // The exceptions caught below reach the caller as DISP_E_EXCEPTION plus an EXCEPINFO. The more
    // derived types come first, or the CException and std::exception handlers would take them and
    // lose their detail.
    try {
        fn(this, args.args.data(), vtResult, pVarResult ? pVarResult : &scratch);
    } catch (COleDispatchException* ex) {
        FillException(pExcepInfo, ex->m_wCode, ex->m_scError, ex->m_strDescription, ex->m_strSource,
                      ex->m_dwHelpContext);
        ex->Delete();
        return DISP_E_EXCEPTION;
    } catch (CException* ex) {
        SCODE sc = COleException::Process(ex);
        FillException(pExcepInfo, 0, sc, ex->GetMessageText(), CString(), 0);
        ex->Delete();
        return DISP_E_EXCEPTION;
    } catch (const std::bad_alloc&) {
        // Empty strings keep FillException from allocating a description while memory is short.
        FillException(pExcepInfo, 0, E_OUTOFMEMORY, CString(), CString(), 0);
        return DISP_E_EXCEPTION;
    } catch (const std::exception& ex) {
        FillException(pExcepInfo, 0, E_UNEXPECTED, CString(ex.what()), CString(), 0);
        return DISP_E_EXCEPTION;
    }
    VariantClear(&scratch);
    return S_OK;
}

namespace mvole {

template <> void StoreResult<SHORT>(SHORT value, VARTYPE, VARIANT* result)
{
    result->vt = VT_I2;
    result->iVal = value;
}
// The declared type tells a BOOL member from a LONG one: 5 is stored as VARIANT_TRUE under VT_BOOL
// and as 5 otherwise.
template <> void StoreResult<LONG>(LONG value, VARTYPE vt, VARIANT* result)
{
    if (vt == VT_BOOL) {
        result->vt = VT_BOOL;
        result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        result->vt = VT_I4;
        result->lVal = value;
    }
}
template <> void StoreResult<LONG_PTR>(LONG_PTR value, VARTYPE, VARIANT* result)
{
    result->vt = VT_I8;
    result->llVal = value;
}
template <> void StoreResult<float>(float value, VARTYPE, VARIANT* result)
{
    result->vt = VT_R4;
    result->fltVal = value;
}
template <> void StoreResult<double>(double value, VARTYPE, VARIANT* result)
{
    result->vt = VT_R8;
    result->dblVal = value;
}
// The result takes over the string as it is; the member gives up ownership by returning it.
template <> void StoreResult<BSTR>(BSTR value, VARTYPE, VARIANT* result)
{
    result->vt = VT_BSTR;
    result->bstrVal = value;
}
template <> void StoreResult<CString>(CString value, VARTYPE, VARIANT* result)
{
    result->vt = VT_BSTR;
    result->bstrVal = AfxAllocSysString(value);
}
// No AddRef: the member must return a reference that the receiver of the result may release.
template <> void StoreResult<IDispatch*>(IDispatch* value, VARTYPE, VARIANT* result)
{
    result->vt = VT_DISPATCH;
    result->pdispVal = value;
}

// ---- building calls -------------------------------------------------------------------------

VarArgs::VarArgs(const BYTE* pbParamInfo, va_list argList)
{
    size_t n = pbParamInfo ? std::strlen(reinterpret_cast<const char*>(pbParamInfo)) : 0;
    m_args.resize(n);
    for (auto& v : m_args)
        VariantInit(&v);
    // Reading goes through a copy, so the caller's list is not advanced here.
    va_list args;
    va_copy(args, argList);
    // The destructor does not run for an object whose constructor throws, so the strings made so
    // far are freed in the handler.
    try {
        // Read in call order, store last first.
        for (size_t i = 0; i < n; ++i)
            Read(pbParamInfo[i], &args, m_args[n - 1 - i]);
    } catch (...) {
        va_end(args);
        FreeOwned();
        throw;
    }
    va_end(args);
    // Points into m_args, which must not be resized from here on.
    m_params.rgvarg = m_args.empty() ? nullptr : m_args.data();
    m_params.cArgs = static_cast<UINT>(m_args.size());
}

void VarArgs::Read(BYTE code, va_list* pArgs, VARIANT& v)
{
    switch (code) {
    case VT_I2:
        v.vt = VT_I2;
        // C++ promotes a SHORT to int and a float to double in a variable argument list, so those
        // are the types to read.
        v.iVal = static_cast<SHORT>(va_arg(*pArgs, int));
        break;
    case VT_I4:
        v.vt = VT_I4;
        v.lVal = static_cast<LONG>(va_arg(*pArgs, int));
        break;
    case VT_BOOL:
        v.vt = VT_BOOL;
        v.boolVal = va_arg(*pArgs, int) ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_R4:
        v.vt = VT_R4;
        v.fltVal = static_cast<float>(va_arg(*pArgs, double));
        break;
    case VT_R8:
        v.vt = VT_R8;
        v.dblVal = va_arg(*pArgs, double);
        break;
    case VT_I8:
        v.vt = VT_I8;
        v.llVal = va_arg(*pArgs, LONG_PTR);
        break;
    case VT_BSTR: {
        const char* s = va_arg(*pArgs, const char*);
        // A null string travels as an empty one; the copy goes into m_owned, the list of what
        // VarArgs itself frees.
        v.bstrVal = SysAllocString(s ? s : "");
        if (!v.bstrVal)
            throw std::bad_alloc();
        v.vt = VT_BSTR;
        m_owned.push_back(v.bstrVal);
        break;
    }
    case VT_DISPATCH:
        v.vt = VT_DISPATCH;
        v.pdispVal = va_arg(*pArgs, IDispatch*);
        break;
    case VT_VARIANT: {
        // Shallow: the caller keeps ownership of what the variant holds.
        const VARIANT* src = va_arg(*pArgs, const VARIANT*);
        if (src)
            v = *src;
        break;
    }
    case VT_I2 | VTS_BYREF_BIT:
        v.vt = VT_I2 | VT_BYREF;
        v.piVal = va_arg(*pArgs, SHORT*);
        break;
    case VT_I4 | VTS_BYREF_BIT:
        v.vt = VT_I4 | VT_BYREF;
        v.plVal = va_arg(*pArgs, LONG*);
        break;
    default:
        // The size of an unknown type is unknown too, so the arguments after it could not be read.
        AfxThrowOleException(DISP_E_BADVARTYPE);
    }
}

// Frees by list instead of calling VariantClear on each argument, since dispatch pointers and the
// contents of passed VARIANTs belong to the caller.
void VarArgs::FreeOwned()
{
    for (BSTR b : m_owned)
        SysFreeString(b);
    m_owned.clear();
}

VarArgs::~VarArgs()
{
    FreeOwned();
}

void VarArgs::MakePropertyPut()
{
    // Points at a member, so the parameters are valid only as long as this VarArgs. InvokeFromMap
    // refuses a put without a named argument.
    m_params.rgdispidNamedArgs = &m_putId;
    m_params.cNamedArgs = 1;
}

// Takes over the strings in info and does not return. DISP_E_EXCEPTION becomes a
// COleDispatchException filled from info; any other status becomes a COleException that carries
// the status alone.
void ThrowInvokeFailure(HRESULT hr, EXCEPINFO& info)
{
    if (hr != DISP_E_EXCEPTION) {
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
        AfxThrowOleException(hr);
    }
    // The callee may put off filling in the details; this has to run before the fields are read.
    if (info.pfnDeferredFillIn)
        info.pfnDeferredFillIn(&info);
    auto* ex = new COleDispatchException(nullptr, info.dwHelpContext, info.wCode);
    ex->m_scError = info.wCode ? 0 : info.scode;
    ex->m_strDescription = AfxStringFromBSTR(info.bstrDescription);
    ex->m_strSource = AfxStringFromBSTR(info.bstrSource);
    ex->m_strHelpFile = AfxStringFromBSTR(info.bstrHelpFile);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    throw ex;
}

} // namespace mvole

// ---- COleDispatchDriver -----------------------------------------------------------------------

COleDispatchDriver::COleDispatchDriver(LPDISPATCH lpDispatch, BOOL bAutoRelease)
    : m_lpDispatch(lpDispatch), m_bAutoRelease(bAutoRelease)
{
}

COleDispatchDriver::COleDispatchDriver(const COleDispatchDriver& other)
    : m_lpDispatch(other.m_lpDispatch), m_bAutoRelease(TRUE)
{
    if (m_lpDispatch)
        m_lpDispatch->AddRef();
}

COleDispatchDriver& COleDispatchDriver::operator=(const COleDispatchDriver& other)
{
    if (this != &other) {
        LPDISPATCH p = other.m_lpDispatch;
        // Taken before the old pointer is released: both may be the same object, which could
        // otherwise lose its last reference.
        if (p)
            p->AddRef();
        ReleaseDispatch();
        m_lpDispatch = p;
        m_bAutoRelease = TRUE;
    }
    return *this;
}

COleDispatchDriver::~COleDispatchDriver()
{
    ReleaseDispatch();
}

BOOL COleDispatchDriver::CreateDispatch(REFCLSID clsid, COleException* pError)
{
    LPDISPATCH p = nullptr;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&p));
    if (FAILED(hr)) {
        if (pError)
            pError->m_sc = hr;
        return FALSE;
    }
    AttachDispatch(p, TRUE);
    return TRUE;
}

BOOL COleDispatchDriver::CreateDispatch(LPCTSTR lpszProgID, COleException* pError)
{
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(lpszProgID, &clsid);
    if (FAILED(hr)) {
        if (pError)
            pError->m_sc = hr;
        return FALSE;
    }
    return CreateDispatch(clsid, pError);
}

// No AddRef: TRUE hands the caller's reference over, FALSE leaves it with the caller.
void COleDispatchDriver::AttachDispatch(LPDISPATCH lpDispatch, BOOL bAutoRelease)
{
    ReleaseDispatch();
    m_lpDispatch = lpDispatch;
    m_bAutoRelease = bAutoRelease;
}

LPDISPATCH COleDispatchDriver::DetachDispatch()
{
    LPDISPATCH p = m_lpDispatch;
    m_lpDispatch = nullptr;
    return p;
}

void COleDispatchDriver::ReleaseDispatch()
{
    if (m_lpDispatch) {
        LPDISPATCH p = m_lpDispatch;
        // Cleared before Release, so that code run by the release does not find the dying object
        // here.
        m_lpDispatch = nullptr;
        if (m_bAutoRelease)
            p->Release();
    }
}

void COleDispatchDriver::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                      const BYTE* pbParamInfo, ...)
{
    va_list ap;
    va_start(ap, pbParamInfo);
    MvArgListEnd end{ap};
    InvokeHelperV(dwDispID, wFlags, vtRet, pvRet, pbParamInfo, ap);
}

namespace mvole_dispatch {

// Stores a call's result where the caller asked, converted to vtRet.
void StoreForCaller(VARIANT& result, VARTYPE vtRet, void* pvRet)
{
    if (vtRet == VT_EMPTY || !pvRet)
        return;
    if (vtRet == VT_VARIANT) {
        VARIANT* out = static_cast<VARIANT*>(pvRet);
        // The caller's VARIANT must be initialised, because its old value is cleared first.
        VariantClear(out);
        *out = result;
        // The contents have moved to the caller; an emptied result keeps InvokeHelperV from
        // freeing them.
        VariantInit(&result);
        return;
    }
    if (vtRet == VT_DISPATCH) {
        if (result.vt != VT_DISPATCH && result.vt != VT_EMPTY)
            AfxThrowOleException(DISP_E_TYPEMISMATCH);
        *static_cast<LPDISPATCH*>(pvRet) = result.vt == VT_DISPATCH ? result.pdispVal : nullptr;
        VariantInit(&result);
        return;
    }
    // Converts in place, so a member answering VT_I2 7 satisfies a caller asking for VT_I4. The
    // type behind pvRet cannot be checked and has to match vtRet.
    HRESULT hr = VariantChangeType(&result, &result, 0, vtRet);
    if (FAILED(hr))
        AfxThrowOleException(hr);
    switch (vtRet) {
    case VT_I2:
        *static_cast<SHORT*>(pvRet) = result.iVal;
        break;
    case VT_I4:
        *static_cast<LONG*>(pvRet) = result.lVal;
        break;
    case VT_BOOL:
        *static_cast<BOOL*>(pvRet) = result.boolVal ? TRUE : FALSE;
        break;
    case VT_R4:
        *static_cast<float*>(pvRet) = result.fltVal;
        break;
    case VT_R8:
        *static_cast<double*>(pvRet) = result.dblVal;
        break;
    case VT_I8:
        *static_cast<LONG_PTR*>(pvRet) = static_cast<LONG_PTR>(result.llVal);
        break;
    case VT_BSTR:
        *static_cast<CString*>(pvRet) = AfxStringFromBSTR(result.bstrVal);
        break;
    default:
        AfxThrowOleException(DISP_E_BADVARTYPE);
    }
}

} // namespace mvole_dispatch

void COleDispatchDriver::InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                       const BYTE* pbParamInfo, va_list argList)
{
    if (!m_lpDispatch)
        AfxThrowOleException(E_UNEXPECTED);
    mvole::VarArgs args(pbParamInfo, argList);
    if (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
        args.MakePropertyPut();
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO info;
    std::memset(&info, 0, sizeof info);
    UINT argErr = 0;
    HRESULT hr = m_lpDispatch->Invoke(dwDispID, IID_NULL, LOCALE_USER_DEFAULT, wFlags, args.Params(),
                                      vtRet == VT_EMPTY ? nullptr : &result, &info, &argErr);
    if (FAILED(hr)) {
        VariantClear(&result);
        mvole::ThrowInvokeFailure(hr, info);
    }
    // A VARIANT has no destructor, so the result is cleared by hand on each way out.
    try {
        mvole_dispatch::StoreForCaller(result, vtRet, pvRet);
    } catch (...) {
        VariantClear(&result);
        throw;
    }
    VariantClear(&result);
}

void COleDispatchDriver::SetProperty(DISPID dwDispID, VARTYPE vtProp, ...)
{
    const BYTE params[2] = {static_cast<BYTE>(vtProp), 0};
    va_list ap;
    va_start(ap, vtProp);
    MvArgListEnd end{ap};
    InvokeHelperV(dwDispID, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, ap);
}

void COleDispatchDriver::GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const
{
    // InvokeHelper is not const, although it leaves the driver's own members alone.
    const_cast<COleDispatchDriver*>(this)->InvokeHelper(dwDispID, DISPATCH_PROPERTYGET, vtProp, pvProp,
                                                        nullptr);
}
