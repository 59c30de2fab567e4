// Values passed through dispatch calls: VARIANT, BSTR and the argument block DISPPARAMS.
// Text is 8-bit UTF-8 like the rest of the program; a BSTR carries its byte length in front of
// its characters, so that it may hold zero bytes, and always ends with a zero.
#pragma once

#include "platform/base/WinTypes.h"

class IUnknown;
class IDispatch;
class CString;

using OLECHAR = char;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;
using VARTYPE = USHORT;
using VARIANT_BOOL = SHORT;
using SCODE = LONG;
using DISPID = LONG;
using LCID = DWORD;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Type codes; the numbers are the platform's.
enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I8 = 20,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};
// In-process pointers travel as pointer-sized integers.
constexpr VARTYPE VT_INT_PTR = sizeof(void*) == 8 ? VT_I8 : VT_I4;

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1, wReserved2, wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        SHORT iVal;
        FLOAT fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        LONG* plVal;
        SHORT* piVal;
        FLOAT* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        LONGLONG* pllVal;
        VARIANT* pvarVal;
        void* byref;
    };
};
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;

// Arguments of one call, the LAST argument first (rgvarg[0] is the last one).
struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

// What a failing method reports to its caller.
struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_NONAMEDARGS = static_cast<HRESULT>(0x80020007u);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = static_cast<HRESULT>(0x8002000Fu);

// ---- BSTR -----------------------------------------------------------------------------------
BSTR SysAllocString(LPCOLESTR psz);
// Copies len bytes (psz may be null: the text is then len zero bytes).
BSTR SysAllocStringLen(LPCOLESTR psz, UINT len);
void SysFreeString(BSTR bstr);
// Length in bytes, not counting the terminating zero; 0 for a null BSTR.
UINT SysStringLen(BSTR bstr);
UINT SysStringByteLen(BSTR bstr);
// The text as a new BSTR, and back; a null BSTR is the empty text.
BSTR AfxAllocSysString(const CString& text);
CString AfxStringFromBSTR(BSTR bstr);

// ---- VARIANT --------------------------------------------------------------------------------
void VariantInit(VARIANT* pv);
// Frees what the variant owns (a BSTR, an interface reference) and leaves it VT_EMPTY.
HRESULT VariantClear(VARIANT* pv);
// A deep copy: the text is duplicated and interfaces gain a reference.
HRESULT VariantCopy(VARIANT* pDest, const VARIANT* pSrc);
// Converts between the numeric types and VT_BOOL (a by-reference source is read through its
// pointer). A value that does not fit the target type is DISP_E_OVERFLOW, never truncated;
// fractions round to the nearest integer, halves to even. Text converts only to text; other
// pairs are DISP_E_TYPEMISMATCH. pDest may be pSrc.
HRESULT VariantChangeType(VARIANT* pDest, const VARIANT* pSrc, USHORT wFlags, VARTYPE vt);
