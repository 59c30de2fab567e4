// Globally unique identifiers: class, interface and type-library ids, their text form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and comparison.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/base/WinTypes.h"

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPGUID = GUID*;
using LPCLSID = CLSID*;

constexpr bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
constexpr bool operator!=(const GUID& a, const GUID& b)
{
    return !(a == b);
}
// An order for maps keyed by GUID; it has no meaning beyond that.
bool operator<(const GUID& a, const GUID& b);

constexpr bool IsEqualGUID(REFGUID a, REFGUID b)
{
    return a == b;
}
constexpr bool IsEqualIID(REFIID a, REFIID b)
{
    return a == b;
}
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b)
{
    return a == b;
}

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr GUID CLSID_NULL = GUID_NULL;
inline constexpr GUID IID_NULL = GUID_NULL;

// Characters of the braced text form, without the terminating zero.
constexpr int GUID_STRING_CHARS = 38;

// Writes the braced, upper-case text form; returns the characters written including the
// terminating zero, or 0 when cchMax is too small (nothing is written then).
int StringFromGUID2(REFGUID guid, LPSTR lpsz, int cchMax);
// Reads the braced text form (hex digits of either case). Anything else, including text after
// the closing brace, is CO_E_CLASSSTRING and leaves *pGuid untouched.
HRESULT CLSIDFromString(LPCSTR lpsz, LPCLSID pclsid);
HRESULT IIDFromString(LPCSTR lpsz, IID* piid);
// A new random (version 4) GUID.
HRESULT CoCreateGuid(GUID* pguid);

constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);

template <> struct std::hash<GUID> {
    std::size_t operator()(const GUID& g) const noexcept;
};
