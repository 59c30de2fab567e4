// Calls by dispatch id: the IDispatch interface, dispatch maps through which an object of this
// layer answers Invoke, the dispatch exceptions, and COleDispatchDriver, the caller's side.
#pragma once

#include <atomic>
#include <cstdarg>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/String.h"
#include "platform/ole/Unknown.h"
#include "platform/ole/Variant.h"

// Ends an argument list when the scope ends, also when the call that reads it throws.
struct MvArgListEnd {
    va_list& args;
    ~MvArgListEnd() { va_end(args); }
};

static_assert(sizeof(void*) == 8, "in-process pointers travel as VT_I8");

class ITypeInfo;

// Invoke flags.
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_ABOUTBOX = -552;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

class IDispatch : public IUnknown {
public:
    virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                  DISPID* rgDispId) = 0;
    // Arguments arrive last first (DISPPARAMS); a property put names its one argument
    // DISPID_PROPERTYPUT. A failing method reports DISP_E_EXCEPTION and fills *pExcepInfo.
    virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;

protected:
    ~IDispatch() = default;
};
using LPDISPATCH = IDispatch*;

// ---- argument type lists --------------------------------------------------------------------
// One byte per argument: its VARTYPE, with VTS_BYREF_BIT for a pointer to the value.
constexpr BYTE VTS_BYREF_BIT = 0x40;
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UNKNOWN "\x0D"
#define VTS_I8 "\x14"
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
// An in-process pointer or other pointer-sized value (LONG_PTR).
#define VTS_PTR VTS_I8

// ---- exceptions -----------------------------------------------------------------------------
// A failed call: the status code of the failure.
class COleException : public CException {
    DECLARE_DYNAMIC(COleException)
public:
    explicit COleException(SCODE sc = E_FAIL) : m_sc(sc) {}
    CString GetMessageText() const override;
    // The status code an exception stands for (E_OUTOFMEMORY for a memory exception, E_UNEXPECTED
    // for any other kind that is not an OLE exception).
    static SCODE Process(const CException* pAnyException);

    SCODE m_sc;
};

// An error that a dispatch method reports to its caller with a code and a description.
class COleDispatchException : public CException {
    DECLARE_DYNAMIC(COleDispatchException)
public:
    COleDispatchException(LPCTSTR lpszDescription, UINT nHelpID, WORD wCode);
    CString GetMessageText() const override;

    WORD m_wCode;
    SCODE m_scError;
    CString m_strDescription;
    CString m_strSource;
    CString m_strHelpFile;
    DWORD m_dwHelpContext;
};

[[noreturn]] void AfxThrowOleException(SCODE sc);
[[noreturn]] void AfxThrowOleDispatchException(WORD wCode, LPCTSTR lpszDescription, UINT nHelpID = 0);

// ---- dispatch maps --------------------------------------------------------------------------
class COleObjectRoot;
struct AFX_DISPMAP_ENTRY;

namespace mvole {
// Calls one member with arguments already converted to their declared types (first argument
// first) and stores its result, converted to the entry's type, in *result (may be null).
using DispThunk = void (*)(COleObjectRoot* pThis, VARIANT* args, VARTYPE vtResult, VARIANT* result);

// Arguments converted to the codes of a VTS_ list, first argument first; frees its copies.
struct ConvertedArgs {
    std::vector<VARIANT> args;
    explicit ConvertedArgs(size_t n);
    ~ConvertedArgs();
    ConvertedArgs(const ConvertedArgs&) = delete;
    ConvertedArgs& operator=(const ConvertedArgs&) = delete;
};
// Converts dp's arguments (last first; as many as params has codes) for a member or a handler
// declared with params; on failure *puArgErr (may be null) gets the index of the argument.
HRESULT ConvertArgs(const DISPPARAMS* dp, LPCSTR params, ConvertedArgs& out, UINT* puArgErr);
} // namespace mvole

struct AFX_DISPMAP_ENTRY {
    LPCSTR lpszName;
    DISPID lDispID;
    LPCSTR lpszParams;       // VTS_ codes of a method; null for a property
    VARTYPE vt;              // result type of a method, type of a property
    mvole::DispThunk pfn;    // the method, or the property's get (null: not readable)
    mvole::DispThunk pfnSet; // the property's put (null: not writable)
};

struct AFX_DISPMAP {
    const AFX_DISPMAP* pBaseMap;
    const AFX_DISPMAP_ENTRY* lpEntries;
};

// Reference count, module lock and dispatch map of an object implemented in this layer. A class
// derives from it and from its interfaces, answers AddRef/Release with InternalAddRef/
// InternalRelease and Invoke with InvokeFromMap.
class COleObjectRoot {
public:
    COleObjectRoot() = default;
    COleObjectRoot(const COleObjectRoot&) = delete;
    COleObjectRoot& operator=(const COleObjectRoot&) = delete;
    virtual ~COleObjectRoot();

    ULONG InternalAddRef();
    // At zero the object's OnFinalRelease runs (by default it deletes the object).
    ULONG InternalRelease();
    virtual void OnFinalRelease();
    // The object's interface lookup, also used by its class factory.
    virtual HRESULT InternalQueryInterface(REFIID riid, void** ppvObject) = 0;

    // IDispatch::Invoke answered from the dispatch map: arguments are converted to the declared
    // types (DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW with *puArgErr on failure, never truncated),
    // and an exception thrown by the member becomes DISP_E_EXCEPTION with *pExcepInfo filled.
    HRESULT InvokeFromMap(DISPID dispid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                          EXCEPINFO* pExcepInfo, UINT* puArgErr);
    const AFX_DISPMAP_ENTRY* FindDispEntry(DISPID dispid) const;
    // IDispatch::GetIDsOfNames answered from the dispatch map: the first name is a member's,
    // matched without regard to case; the map names no parameters, so further names (and an
    // unknown member) get DISPID_UNKNOWN and the result DISP_E_UNKNOWNNAME.
    HRESULT IDsOfNamesFromMap(LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId) const;
    // Every entry of the dispatch map, the object's own first, then its bases'.
    std::vector<const AFX_DISPMAP_ENTRY*> DispEntries() const;

    // Called by the class factory that created the object: its module stays loaded meanwhile.
    void AttachModuleLock(mvole::OleModule* module);

protected:
    static const AFX_DISPMAP dispatchMap;
    virtual const AFX_DISPMAP* GetDispatchMap() const;

    std::atomic<LONG> m_dwRef{1};

private:
    mvole::OleModule* m_pLockedModule = nullptr;
};

namespace mvole {

template <typename F> struct MemberTraits;
template <typename C, typename R, typename... A> struct MemberTraits<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    using Args = std::tuple<A...>;
};
template <typename C, typename R, typename... A>
struct MemberTraits<R (C::*)(A...) const> : MemberTraits<R (C::*)(A...)> {
};

// Whether a C++ parameter type receives a declared argument code.
template <typename T> consteval bool ArgFits(BYTE code)
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, SHORT>)
        return code == VT_I2;
    else if constexpr (std::is_same_v<U, LONG>)
        return code == VT_I4 || code == VT_BOOL;
    else if constexpr (std::is_same_v<U, LONG_PTR>)
        return code == VT_I8;
    else if constexpr (std::is_same_v<U, float>)
        return code == VT_R4;
    else if constexpr (std::is_same_v<U, double>)
        return code == VT_R8;
    else if constexpr (std::is_same_v<U, LPCTSTR>)
        return code == VT_BSTR;
    else if constexpr (std::is_same_v<U, LONG*>)
        return code == (VT_I4 | VTS_BYREF_BIT);
    else if constexpr (std::is_same_v<U, SHORT*>)
        return code == (VT_I2 | VTS_BYREF_BIT);
    else if constexpr (std::is_same_v<U, IDispatch*>)
        return code == VT_DISPATCH;
    else if constexpr (std::is_same_v<U, const VARIANT*> || std::is_same_v<U, VARIANT*>)
        return code == VT_VARIANT;
    else
        return false;
}

template <typename R> consteval bool ResultFits(VARTYPE vt)
{
    if constexpr (std::is_void_v<R>)
        return vt == VT_EMPTY;
    else if constexpr (std::is_same_v<R, SHORT>)
        return vt == VT_I2;
    else if constexpr (std::is_same_v<R, LONG>)
        return vt == VT_I4 || vt == VT_BOOL;
    else if constexpr (std::is_same_v<R, LONG_PTR>)
        return vt == VT_I8;
    else if constexpr (std::is_same_v<R, float>)
        return vt == VT_R4;
    else if constexpr (std::is_same_v<R, double>)
        return vt == VT_R8;
    else if constexpr (std::is_same_v<R, BSTR> || std::is_same_v<R, CString>)
        return vt == VT_BSTR;
    else if constexpr (std::is_same_v<R, IDispatch*>)
        return vt == VT_DISPATCH;
    else
        return false;
}

// Reached only when a map entry does not fit its member: the build fails there.
void DispatchMapEntryDoesNotFitItsMember();

template <typename T> T ArgFrom(VARIANT& v)
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, SHORT>)
        return v.iVal;
    else if constexpr (std::is_same_v<U, LONG>)
        return v.vt == VT_BOOL ? (v.boolVal ? TRUE : FALSE) : v.lVal;
    else if constexpr (std::is_same_v<U, LONG_PTR>)
        return static_cast<LONG_PTR>(v.llVal);
    else if constexpr (std::is_same_v<U, float>)
        return v.fltVal;
    else if constexpr (std::is_same_v<U, double>)
        return v.dblVal;
    else if constexpr (std::is_same_v<U, LPCTSTR>)
        return v.bstrVal ? v.bstrVal : "";
    else if constexpr (std::is_same_v<U, LONG*>)
        return v.plVal;
    else if constexpr (std::is_same_v<U, SHORT*>)
        return v.piVal;
    else if constexpr (std::is_same_v<U, IDispatch*>)
        return v.pdispVal;
    else
        return v.pvarVal;
}

template <typename R> void StoreResult(R value, VARTYPE vt, VARIANT* result);
template <> void StoreResult<SHORT>(SHORT value, VARTYPE vt, VARIANT* result);
template <> void StoreResult<LONG>(LONG value, VARTYPE vt, VARIANT* result);
template <> void StoreResult<LONG_PTR>(LONG_PTR value, VARTYPE vt, VARIANT* result);
template <> void StoreResult<float>(float value, VARTYPE vt, VARIANT* result);
template <> void StoreResult<double>(double value, VARTYPE vt, VARIANT* result);
template <> void StoreResult<BSTR>(BSTR value, VARTYPE vt, VARIANT* result);
template <> void StoreResult<CString>(CString value, VARTYPE vt, VARIANT* result);
template <> void StoreResult<IDispatch*>(IDispatch* value, VARTYPE vt, VARIANT* result);

template <auto Pfn, size_t... I>
void CallMember(COleObjectRoot* pThis, VARIANT* args, VARTYPE vt, VARIANT* result, std::index_sequence<I...>)
{
    using T = MemberTraits<decltype(Pfn)>;
    using R = typename T::Result;
    auto* obj = static_cast<typename T::Class*>(pThis);
    if constexpr (std::is_void_v<R>)
        (obj->*Pfn)(ArgFrom<std::tuple_element_t<I, typename T::Args>>(args[I])...);
    else
        StoreResult<R>((obj->*Pfn)(ArgFrom<std::tuple_element_t<I, typename T::Args>>(args[I])...), vt,
                       result);
}

template <auto Pfn> void Thunk(COleObjectRoot* pThis, VARIANT* args, VARTYPE vt, VARIANT* result)
{
    using T = MemberTraits<decltype(Pfn)>;
    CallMember<Pfn>(pThis, args, vt, result, std::make_index_sequence<std::tuple_size_v<typename T::Args>>());
}

template <typename Tuple, size_t... I> consteval bool ArgsFit(LPCSTR params, std::index_sequence<I...>)
{
    size_t n = 0;
    while (params[n])
        ++n;
    if (n != sizeof...(I))
        return false;
    return (ArgFits<std::tuple_element_t<I, Tuple>>(static_cast<BYTE>(params[I])) && ...);
}
template <auto Pfn> consteval bool MemberFits(VARTYPE vtResult, LPCSTR params)
{
    using T = MemberTraits<decltype(Pfn)>;
    using Args = typename T::Args;
    return ResultFits<typename T::Result>(vtResult) &&
           ArgsFit<Args>(params, std::make_index_sequence<std::tuple_size_v<Args>>());
}

// The thunk of a method entry, checked at compile time against its result type and VTS_ list.
template <auto Pfn> consteval DispThunk MethodThunk(VARTYPE vtResult, LPCSTR params)
{
    if (!MemberFits<Pfn>(vtResult, params))
        DispatchMapEntryDoesNotFitItsMember();
    return &Thunk<Pfn>;
}
template <auto PfnGet> consteval DispThunk PropertyGetThunk(VARTYPE vt)
{
    return MethodThunk<PfnGet>(vt, "");
}
template <auto PfnSet> consteval DispThunk PropertySetThunk(VARTYPE vt)
{
    const char code[2] = {static_cast<char>(vt), 0};
    if (!MemberFits<PfnSet>(VT_EMPTY, code))
        DispatchMapEntryDoesNotFitItsMember();
    return &Thunk<PfnSet>;
}

} // namespace mvole

#define DECLARE_DISPATCH_MAP()                                                                               \
private:                                                                                                     \
    static const AFX_DISPMAP_ENTRY _dispatchEntries[];                                                       \
                                                                                                             \
protected:                                                                                                   \
    static const AFX_DISPMAP dispatchMap;                                                                    \
    const AFX_DISPMAP* GetDispatchMap() const override;

#define BEGIN_DISPATCH_MAP(theClass, baseClass)                                                              \
    const AFX_DISPMAP* theClass::GetDispatchMap() const                                                      \
    {                                                                                                        \
        return &theClass::dispatchMap;                                                                       \
    }                                                                                                        \
    const AFX_DISPMAP theClass::dispatchMap = {&baseClass::dispatchMap, &theClass::_dispatchEntries[0]};     \
    const AFX_DISPMAP_ENTRY theClass::_dispatchEntries[] = {

#define DISP_FUNCTION_ID(theClass, szExternalName, dispid, pfnMember, vtRetVal, vtsParams)                   \
    {szExternalName,                                                                                         \
     dispid,                                                                                                 \
     vtsParams,                                                                                              \
     vtRetVal,                                                                                               \
     mvole::MethodThunk<&theClass::pfnMember>(vtRetVal, vtsParams),                                          \
     nullptr},

#define DISP_PROPERTY_EX_ID(theClass, szExternalName, dispid, pfnGet, pfnSet, vtPropType)                    \
    {szExternalName,                                                                                         \
     dispid,                                                                                                 \
     nullptr,                                                                                                \
     vtPropType,                                                                                             \
     mvole::PropertyGetThunk<&theClass::pfnGet>(vtPropType),                                                 \
     mvole::PropertySetThunk<&theClass::pfnSet>(vtPropType)},

#define END_DISPATCH_MAP()                                                                                   \
    {                                                                                                        \
        nullptr, DISPID_UNKNOWN, nullptr, VT_EMPTY, nullptr, nullptr                                         \
    }                                                                                                        \
    }                                                                                                        \
    ;

// ---- the caller's side ----------------------------------------------------------------------
// Calls an IDispatch by DISPID with VTS_ argument lists. Failures throw: COleDispatchException
// when the method reported an error, COleException with the status code otherwise.
class COleDispatchDriver {
public:
    COleDispatchDriver() = default;
    explicit COleDispatchDriver(LPDISPATCH lpDispatch, BOOL bAutoRelease = TRUE);
    COleDispatchDriver(const COleDispatchDriver& other);
    COleDispatchDriver& operator=(const COleDispatchDriver& other);
    virtual ~COleDispatchDriver();

    // Creates an object by class id or ProgID and keeps its IDispatch; FALSE (and the status
    // code in *pError) on failure.
    BOOL CreateDispatch(REFCLSID clsid, COleException* pError = nullptr);
    BOOL CreateDispatch(LPCTSTR lpszProgID, COleException* pError = nullptr);

    void AttachDispatch(LPDISPATCH lpDispatch, BOOL bAutoRelease = TRUE);
    // Gives up the pointer without releasing it.
    LPDISPATCH DetachDispatch();
    void ReleaseDispatch();

    // Arguments follow pbParamInfo, one per code, as C variadic arguments: VTS_I2, VTS_I4 and
    // VTS_BOOL take an int, VTS_R4 and VTS_R8 a double, VTS_BSTR a const char* (zero-terminated
    // 8-bit text), VTS_PI2 a SHORT*, VTS_PI4 a LONG*, VTS_PTR/VTS_I8 a LONG_PTR (pass pointers as
    // reinterpret_cast<LONG_PTR>(p), never a plain int), VTS_DISPATCH an IDispatch*,
    // VTS_VARIANT a const VARIANT*.
    // pvRet by vtRet: VT_I2 SHORT*, VT_I4 LONG*, VT_BOOL BOOL*, VT_R4 float*, VT_R8 double*,
    // VT_I8 LONG_PTR*, VT_BSTR CString*, VT_DISPATCH LPDISPATCH* (caller releases),
    // VT_VARIANT VARIANT*; VT_EMPTY: no result.
    void InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...);
    void InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                       va_list argList);
    // Property put with one value of type vtProp, passed as for InvokeHelper.
    void SetProperty(DISPID dwDispID, VARTYPE vtProp, ...);
    void GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const;

    LPDISPATCH m_lpDispatch = nullptr;
    BOOL m_bAutoRelease = TRUE;
};

namespace mvole {
// Builds the argument block of a call from VTS_ codes and C variadic arguments (last argument
// first, as Invoke expects), and frees what it allocated.
class VarArgs {
public:
    VarArgs(const BYTE* pbParamInfo, va_list argList);
    ~VarArgs();
    VarArgs(const VarArgs&) = delete;
    VarArgs& operator=(const VarArgs&) = delete;
    DISPPARAMS* Params() { return &m_params; }
    // Marks the single argument as the value of a property put.
    void MakePropertyPut();

private:
    // Takes the next argument from *pArgs; by pointer, so every read moves the one list on.
    void Read(BYTE code, va_list* pArgs, VARIANT& v);
    void FreeOwned();

    std::vector<VARIANT> m_args;
    std::vector<BSTR> m_owned; // texts made here from the caller's strings
    DISPID m_putId = DISPID_PROPERTYPUT;
    DISPPARAMS m_params{};
};
// Throws the exception that fits a failed Invoke.
[[noreturn]] void ThrowInvokeFailure(HRESULT hr, EXCEPINFO& info);
} // namespace mvole
