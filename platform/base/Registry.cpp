/*
 * Opening a key only joins path parts and allocates a record of the path and the requested access;
 * no file is touched, so a key that was never written opens too. Each read, write or delete then
 * checks the handle and its access bits, derives the file and section from the path, and goes
 * through a CProfile built for that call. The caller must close each opened handle once.
 */
#include "platform/base/Registry.h"

#include <cstring>
#include <string>

namespace mvregistry {

constexpr const char* kFolder = "mirovel/registry";

struct Key {
    CString path; // parts separated by '\'
    REGSAM sam = 0;
};

MvDesktopValueSource g_desktopSource = nullptr;

// Returns null for the predefined root as well as a null handle, since neither points to a Key.
// Other values are cast unchecked, so they must come from RegOpenKeyEx and not be closed yet.
Key* FromHandle(HKEY hKey)
{
    if (!hKey || hKey == HKEY_CURRENT_USER)
        return nullptr;
    return reinterpret_cast<Key*>(hKey);
}

} // namespace mvregistry

CProfile MvRegistryProfile(const CString& keyPath, CString& section)
{
    std::string path = keyPath.GetString();
    // "Software\Vendor\App" gives file "Software" and section "Vendor/App"; "Software" alone gives
    // section "General".
    const size_t cut = path.find('\\');
    const std::string file = path.substr(0, cut);
    std::string rest = cut == std::string::npos ? std::string() : path.substr(cut + 1);
    for (char& c : rest)
        if (c == '\\')
            c = '/';
    section = rest.empty() ? CString("General") : CString(rest);
    return CProfile(CProfile::RegistryPath(mvregistry::kFolder, file.c_str()));
}

void MvSetDesktopValueSource(MvDesktopValueSource source)
{
    mvregistry::g_desktopSource = source;
}

LONG RegOpenKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired, HKEY* phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    CString path;
    // The root has to be told apart here, because FromHandle answers null for it; its path stays
    // empty.
    if (hKey != HKEY_CURRENT_USER) {
        const mvregistry::Key* parent = mvregistry::FromHandle(hKey);
        if (!parent)
            return ERROR_INVALID_HANDLE;
        path = parent->path;
    }
    const CString sub(lpSubKey ? lpSubKey : "");
    // An empty subkey yields a second, separate handle to the parent's own path.
    if (!sub.IsEmpty())
        path = path.IsEmpty() ? sub : path + "\\" + sub;
    if (path.IsEmpty())
        return ERROR_INVALID_PARAMETER;
    *phkResult = reinterpret_cast<HKEY>(new mvregistry::Key{path, samDesired});
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey)
{
    mvregistry::Key* key = mvregistry::FromHandle(hKey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY hKey, LPCTSTR lpValueName, LPDWORD /*lpReserved*/, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData)
{
    const mvregistry::Key* key = mvregistry::FromHandle(hKey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    // KEY_READ contains this bit but not KEY_SET_VALUE, so a handle opened with it alone cannot
    // write.
    if (!(key->sam & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    const CString name(lpValueName ? lpValueName : "");
    CString value;
    if (!mvregistry::g_desktopSource || !mvregistry::g_desktopSource(key->path, name, value)) {
        CString section;
        const CProfile profile = MvRegistryProfile(key->path, section);
        // Tells a missing value from one stored as an empty string.
        if (!profile.HasEntry(section, name))
            return ERROR_FILE_NOT_FOUND;
        value = profile.GetString(section, name);
    }
    if (lpType)
        *lpType = REG_SZ;
    const DWORD needed = static_cast<DWORD>(value.GetLength()) + 1;
    if (!lpData) {
        if (lpcbData)
            *lpcbData = needed;
        return ERROR_SUCCESS;
    }
    // The caller's size is saved before being overwritten: "abc" with room for 3 reports 4 and
    // leaves the buffer untouched.
    const DWORD room = *lpcbData;
    *lpcbData = needed;
    if (room < needed)
        return ERROR_MORE_DATA;
    std::memcpy(lpData, value.GetString(), needed);
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY hKey, LPCTSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    const mvregistry::Key* key = mvregistry::FromHandle(hKey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!(key->sam & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (dwType != REG_SZ || (!lpData && cbData))
        return ERROR_INVALID_PARAMETER;
    const char* text = reinterpret_cast<const char*>(lpData);
    // strnlen keeps unterminated data within cbData; "abc" with its terminator and cbData 4 stores
    // three characters.
    const CString value(text ? text : "", text ? static_cast<int>(strnlen(text, cbData)) : 0);
    CString section;
    const CProfile profile = MvRegistryProfile(key->path, section);
    return profile.WriteString(section, lpValueName ? lpValueName : "", value) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LONG RegDeleteValue(HKEY hKey, LPCTSTR lpValueName)
{
    const mvregistry::Key* key = mvregistry::FromHandle(hKey);
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!(key->sam & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    // A null name becomes an empty one, because a null entry passed to WriteString would remove
    // the whole section.
    const CString name(lpValueName ? lpValueName : "");
    CString section;
    const CProfile profile = MvRegistryProfile(key->path, section);
    if (!profile.HasEntry(section, name))
        return ERROR_FILE_NOT_FOUND;
    return profile.WriteString(section, name, nullptr) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}
