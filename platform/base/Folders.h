// Special folders and free space. Folder names returned as CString end with '/'.
//   executable folder   the folder of the running program
//   installation folder the parent of the executable's folder (the program lives in <install>/bin),
//                       or <prefix>/share/mirovel for a program installed in <prefix>/lib/mirovel
//   data folder         $XDG_DATA_HOME/mirovel (~/.local/share when unset): what the user keeps
//                       (favourites, the picture-scan list), created on demand
//   cache folder        $XDG_CACHE_HOME/mirovel (~/.cache when unset): what can be made again
//                       (thumbnails), created on demand
//   Windows folder      the data folder + "system", created on demand
//   temporary folder    a folder of this user alone (mode 0700) under $TMPDIR or /tmp, because
//                       the program uses fixed file names there
#pragma once

#include "platform/base/String.h"

// The path of a module's file: null for the program itself, or a module from LoadLibrary.
// Returns the length copied (cut to size - 1), 0 on failure.
DWORD GetModuleFileName(HMODULE module, LPTSTR buf, DWORD size);

CString MvGetExecutablePath();
CString MvGetExecutableFolder();
CString MvGetInstallFolder();
// The installation folder of a program or module living in programFolder (ending with '/').
CString MvInstallFolderOf(const CString& programFolder);
// Empty when the folder cannot be made. Nothing the program writes goes into the installation:
// it may be read-only, and it is shared by every user.
CString MvGetDataFolder();
CString MvGetCacheFolder();
CString MvGetWindowsFolder();
CString MvGetTempFolder();

// The Windows folder without a trailing '/'. Returns its length, or the size needed (with the
// terminator) when buf is too small, or 0 on failure.
UINT GetWindowsDirectory(LPTSTR buf, UINT size);
// The temporary folder with its trailing '/'; same results as GetWindowsDirectory.
DWORD GetTempPath(DWORD size, LPTSTR buf);

// Free and total bytes of the file system that holds path (any argument may be null); FALSE
// when path cannot be examined.
BOOL GetDiskFreeSpaceEx(LPCTSTR path, ULONGLONG* freeBytesAvailable, ULONGLONG* totalBytes,
                        ULONGLONG* totalFreeBytes);
