/*
 * Manages dispatch values: text blocks with a length in front, ownership of what a VARIANT holds,
 * and conversion between its types. The text functions step back from the characters to the length
 * to measure or free a BSTR. VariantChangeType reads a numeric source into a Number, checks its
 * range with ToInteger where the target is an integer, and builds the result apart. VariantCopy
 * and VariantChangeType clear the destination only once its new content is ready, so a failure
 * leaves the old value in place.
 */
#include "platform/ole/Variant.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "platform/base/String.h"
#include "platform/ole/Dispatch.h"

namespace mvole_variant {

constexpr size_t kLengthPrefix = sizeof(UINT);

// Needs a non-null pointer to the first character, as SysAllocStringLen returns it; other text has
// no length in front.
UINT* Header(BSTR b)
{
    return reinterpret_cast<UINT*>(b - kLengthPrefix);
}

// A numeric value read from a variant, kept exact for integers.
struct Number {
    // Tells which member counts: i when true, d when false. Integers stay out of d because a
    // double cannot hold every 64-bit value, such as 9007199254740993.
    bool isInteger;
    LONGLONG i;
    double d;
};

bool ReadNumber(const VARIANT& v, Number* n)
{
    const bool byRef = (v.vt & VT_BYREF) != 0;
    if (byRef && !v.byref)
        return false;
    // The mask drops VT_BYREF, so 0x4003 takes the VT_I4 case and byRef chooses the pointer
    // member.
    switch (v.vt & VT_TYPEMASK) {
    case VT_I2:
        *n = {true, byRef ? *v.piVal : v.iVal, 0};
        return true;
    case VT_I4:
        *n = {true, byRef ? *v.plVal : v.lVal, 0};
        return true;
    case VT_I8:
        *n = {true, byRef ? *v.pllVal : v.llVal, 0};
        return true;
    // Any nonzero boolean is read as VARIANT_TRUE, so a stored 1 converts to the integer -1.
    case VT_BOOL:
        *n = {true, (byRef ? *v.pboolVal : v.boolVal) ? VARIANT_TRUE : VARIANT_FALSE, 0};
        return true;
    case VT_R4:
        *n = {false, 0, byRef ? *v.pfltVal : v.fltVal};
        return true;
    case VT_R8:
        *n = {false, 0, byRef ? *v.pdblVal : v.dblVal};
        return true;
    default:
        return false;
    }
}

// The integer a number stands for, rounding halves to even; false when it is not finite or
// lies outside [lo, hi].
bool ToInteger(const Number& n, LONGLONG lo, LONGLONG hi, LONGLONG* out)
{
    if (n.isInteger) {
        if (n.i < lo || n.i > hi)
            return false;
        *out = n.i;
        return true;
    }
    if (!std::isfinite(n.d))
        return false;
    // Rounding comes before the range check: for VT_I2, 32767.4 becomes 32767 and fits, while
    // 32767.5 becomes 32768 and is refused.
    double r = std::nearbyint(n.d);
    // The largest LONGLONG turns into 2^63 as a double, so comparing with hi alone would let 2^63
    // reach a cast that cannot hold it. The last test stops it.
    if (r < static_cast<double>(lo) || r > static_cast<double>(hi) || r >= 9.2233720368547758e18)
        return false;
    *out = static_cast<LONGLONG>(r);
    return true;
}

} // namespace mvole_variant

BSTR SysAllocStringLen(LPCOLESTR psz, UINT len)
{
    // For "ab" the block has 7 bytes: the length 2 in the first four, the text at offset 4 and the
    // final zero at offset 6.
    char* block = static_cast<char*>(std::malloc(mvole_variant::kLengthPrefix + len + 1));
    if (!block)
        return nullptr;
    std::memcpy(block, &len, sizeof(len));
    BSTR b = block + mvole_variant::kLengthPrefix;
    if (psz)
        std::memcpy(b, psz, len);
    else
        std::memset(b, 0, len);
    b[len] = 0;
    return b;
}

BSTR SysAllocString(LPCOLESTR psz)
{
    if (!psz)
        return nullptr;
    return SysAllocStringLen(psz, static_cast<UINT>(std::strlen(psz)));
}

void SysFreeString(BSTR bstr)
{
    if (bstr)
        std::free(mvole_variant::Header(bstr));
}

UINT SysStringLen(BSTR bstr)
{
    return bstr ? *mvole_variant::Header(bstr) : 0;
}
UINT SysStringByteLen(BSTR bstr)
{
    return SysStringLen(bstr);
}

// Never returns null: empty text gives a BSTR of length 0, and failed allocation throws. The
// explicit length keeps zero bytes inside the text.
BSTR AfxAllocSysString(const CString& text)
{
    BSTR b = SysAllocStringLen(text.GetString(), static_cast<UINT>(text.GetLength()));
    if (!b)
        throw std::bad_alloc();
    return b;
}

CString AfxStringFromBSTR(BSTR bstr)
{
    if (!bstr)
        return CString();
    return CString(bstr, static_cast<int>(SysStringLen(bstr)));
}

void VariantInit(VARIANT* pv)
{
    std::memset(pv, 0, sizeof(VARIANT));
    pv->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* pv)
{
    if (!pv)
        return E_INVALIDARG;
    // A by-reference variant only borrows its target, so nothing is freed for it.
    if (!(pv->vt & VT_BYREF)) {
        switch (pv->vt) {
        case VT_BSTR:
            SysFreeString(pv->bstrVal);
            break;
        case VT_UNKNOWN:
            if (pv->punkVal)
                pv->punkVal->Release();
            break;
        case VT_DISPATCH:
            if (pv->pdispVal)
                pv->pdispVal->Release();
            break;
        default:
            break;
        }
    }
    VariantInit(pv);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* pDest, const VARIANT* pSrc)
{
    if (!pDest || !pSrc)
        return E_INVALIDARG;
    if (pDest == pSrc)
        return S_OK;
    // The plain copy suffices for numbers and by-reference values, which then share the source's
    // target. Owned text and interfaces get their own copy or reference below.
    VARIANT copy = *pSrc;
    if (!(pSrc->vt & VT_BYREF)) {
        if (pSrc->vt == VT_BSTR && pSrc->bstrVal) {
            copy.bstrVal = SysAllocStringLen(pSrc->bstrVal, SysStringLen(pSrc->bstrVal));
            if (!copy.bstrVal)
                return E_OUTOFMEMORY;
        } else if (pSrc->vt == VT_DISPATCH && pSrc->pdispVal) {
            pSrc->pdispVal->AddRef();
        } else if (pSrc->vt == VT_UNKNOWN && pSrc->punkVal) {
            pSrc->punkVal->AddRef();
        }
    }
    // The new reference is already counted here. Were both variants to hold the same object,
    // releasing first could destroy it before it is copied.
    VariantClear(pDest);
    *pDest = copy;
    return S_OK;
}

HRESULT VariantChangeType(VARIANT* pDest, const VARIANT* pSrc, USHORT, VARTYPE vt)
{
    using namespace mvole_variant;
    if (!pDest || !pSrc)
        return E_INVALIDARG;
    // Equal types skip conversion, so types ReadNumber refuses, such as VT_EMPTY or VT_DISPATCH,
    // still copy.
    if (pSrc->vt == vt)
        return VariantCopy(pDest, pSrc);
    if ((pSrc->vt & VT_TYPEMASK) == VT_BSTR && vt == VT_BSTR) {
        if ((pSrc->vt & VT_BYREF) && !pSrc->pbstrVal)
            return DISP_E_TYPEMISMATCH;
        BSTR b = (pSrc->vt & VT_BYREF) ? *pSrc->pbstrVal : pSrc->bstrVal;
        BSTR copy = b ? SysAllocStringLen(b, SysStringLen(b)) : nullptr;
        if (b && !copy)
            return E_OUTOFMEMORY;
        VariantClear(pDest);
        pDest->vt = VT_BSTR;
        pDest->bstrVal = copy;
        return S_OK;
    }
    Number n;
    if (!ReadNumber(*pSrc, &n))
        return DISP_E_TYPEMISMATCH;
    VARIANT r;
    VariantInit(&r);
    r.vt = vt;
    LONGLONG i = 0;
    switch (vt) {
    case VT_I2:
        if (!ToInteger(n, std::numeric_limits<SHORT>::min(), std::numeric_limits<SHORT>::max(), &i))
            return DISP_E_OVERFLOW;
        r.iVal = static_cast<SHORT>(i);
        break;
    case VT_I4:
        if (!ToInteger(n, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max(), &i))
            return DISP_E_OVERFLOW;
        r.lVal = static_cast<LONG>(i);
        break;
    case VT_I8:
        if (!ToInteger(n, std::numeric_limits<LONGLONG>::min(), std::numeric_limits<LONGLONG>::max(), &i))
            return DISP_E_OVERFLOW;
        r.llVal = i;
        break;
    case VT_R4: {
        double d = n.isInteger ? static_cast<double>(n.i) : n.d;
        // Only finite values can overflow, such as 1e39; infinities and NaN pass through to the
        // float.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
            return DISP_E_OVERFLOW;
        r.fltVal = static_cast<float>(d);
        break;
    }
    case VT_R8:
        r.dblVal = n.isInteger ? static_cast<double>(n.i) : n.d;
        break;
    case VT_BOOL:
        // There is no rounding here: 0.4 becomes VARIANT_TRUE although it converts to the integer
        // 0.
        r.boolVal = (n.isInteger ? n.i != 0 : n.d != 0.0) ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    VariantClear(pDest);
    *pDest = r;
    return S_OK;
}
