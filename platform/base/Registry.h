// Registry keys of the current user beyond the program's own settings. A key is kept as one
// section of an INI file under $XDG_CONFIG_HOME/mirovel/registry: the first part of its path names
// the file, the rest the section ("Control Panel\desktop" is section "desktop" of
// "Control Panel.conf"). Values are strings (REG_SZ). Where the desktop keeps a value of its
// own (the wallpaper), reads answer with the desktop's setting.
#pragma once

#include <cstdint>

#include "platform/base/Profile.h"
#include "platform/base/String.h"

using REGSAM = DWORD;
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr DWORD REG_SZ = 1;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_WRITE_FAULT = 29;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;

LONG RegOpenKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, HKEY* phkResult);
LONG RegCloseKey(HKEY hKey);
// lpcbData gives the buffer's size and receives the value's size with its terminator; a buffer
// too small gets ERROR_MORE_DATA, a null buffer only the size.
LONG RegQueryValueEx(HKEY hKey, LPCTSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                     LPDWORD lpcbData);
// REG_SZ only: the string up to its terminator or cbData bytes.
LONG RegSetValueEx(HKEY hKey, LPCTSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
LONG RegDeleteValue(HKEY hKey, LPCTSTR lpValueName);

// The file holding the key at keyPath (parts separated by '\') and its section.
CProfile MvRegistryProfile(const CString& keyPath, CString& section);

// Answers reads of values the desktop keeps itself: TRUE with the value, FALSE to read the file.
using MvDesktopValueSource = BOOL (*)(const CString& keyPath, const CString& valueName, CString& value);
void MvSetDesktopValueSource(MvDesktopValueSource source);
