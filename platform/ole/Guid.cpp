/*
 * Converts GUIDs to and from their braced hex text, makes random ones, and gives them an order and
 * a hash so that they can serve as container keys. Parsing checks the fixed layout first, then
 * reads each group through ReadHex, which rejects any character HexValue does not know. Interface
 * ids take the same path as class ids. The random engine is the one state kept between calls, one
 * for each thread.
 */
#include "platform/ole/Guid.h"

#include <cstdio>
#include <cstring>
#include <random>

namespace mvole_guid {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at text[pos]; false on any other character.
bool ReadHex(LPCSTR text, int pos, int digits, unsigned long long* out)
{
    unsigned long long v = 0;
    for (int i = 0; i < digits; ++i) {
        int d = HexValue(text[pos + i]);
        if (d < 0)
            return false;
        // Each digit moves the earlier ones up four bits: "1f" gives 1, then 0x1F.
        v = (v << 4) | static_cast<unsigned>(d);
    }
    *out = v;
    return true;
}

} // namespace mvole_guid

bool operator<(const GUID& a, const GUID& b)
{
    // Compares bytes as they lie in memory, so on a little-endian machine the order differs from
    // that of the text: a Data1 of 256 sorts before 1.
    return std::memcmp(&a, &b, sizeof(GUID)) < 0;
}

int StringFromGUID2(REFGUID g, LPSTR lpsz, int cchMax)
{
    if (!lpsz || cchMax < GUID_STRING_CHARS + 1)
        return 0;
    std::snprintf(lpsz, static_cast<size_t>(cchMax), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                  g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    // The count includes the closing zero.
    return GUID_STRING_CHARS + 1;
}

HRESULT CLSIDFromString(LPCSTR s, LPCLSID pclsid)
{
    using mvole_guid::ReadHex;
    if (!pclsid)
        return E_INVALIDARG;
    // The length is tested first, so the fixed indexes after it stay inside the text.
    if (!s || std::strlen(s) != static_cast<size_t>(GUID_STRING_CHARS) || s[0] != '{' || s[9] != '-' ||
        s[14] != '-' || s[19] != '-' || s[24] != '-' || s[37] != '}')
        return CO_E_CLASSSTRING;
    // Filled locally, so a failure halfway leaves the caller's GUID untouched.
    GUID g{};
    unsigned long long v = 0;
    if (!ReadHex(s, 1, 8, &v))
        return CO_E_CLASSSTRING;
    g.Data1 = static_cast<DWORD>(v);
    if (!ReadHex(s, 10, 4, &v))
        return CO_E_CLASSSTRING;
    g.Data2 = static_cast<WORD>(v);
    if (!ReadHex(s, 15, 4, &v))
        return CO_E_CLASSSTRING;
    g.Data3 = static_cast<WORD>(v);
    // The step from 22 to 25 skips the dash at 24.
    const int bytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(s, bytePos[i], 2, &v))
            return CO_E_CLASSSTRING;
        g.Data4[i] = static_cast<BYTE>(v);
    }
    *pclsid = g;
    return S_OK;
}

HRESULT IIDFromString(LPCSTR lpsz, IID* piid)
{
    return CLSIDFromString(lpsz, piid);
}

HRESULT CoCreateGuid(GUID* pguid)
{
    if (!pguid)
        return E_INVALIDARG;
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    BYTE b[16];
    for (int i = 0; i < 16; i += 8) {
        unsigned long long r = engine();
        std::memcpy(b + i, &r, 8);
    }
    // Only the high four bits change: 0xAB becomes 0x4B.
    b[6] = static_cast<BYTE>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<BYTE>((b[8] & 0x3F) | 0x80); // variant 1
    // Bytes are joined high first, which puts the version digit at the front of Data3.
    pguid->Data1 = static_cast<DWORD>(b[0]) << 24 | static_cast<DWORD>(b[1]) << 16 |
                   static_cast<DWORD>(b[2]) << 8 | b[3];
    pguid->Data2 = static_cast<WORD>(b[4] << 8 | b[5]);
    pguid->Data3 = static_cast<WORD>(b[6] << 8 | b[7]);
    std::memcpy(pguid->Data4, b + 8, 8);
    return S_OK;
}

std::size_t std::hash<GUID>::operator()(const GUID& g) const noexcept
{
    unsigned long long a = 0, b = 0;
    std::memcpy(&a, &g, 8);
    std::memcpy(&b, reinterpret_cast<const BYTE*>(&g) + 8, 8);
    // Multiplying one half first keeps equal nonzero halves from simply cancelling in the xor.
    return std::hash<unsigned long long>()(a * 0x9E3779B97F4A7C15ull ^ b);
}
