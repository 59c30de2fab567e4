// The shared list of small (16 x 16) file icons: one picture per kind of file, taken from the
// desktop's icon theme and added the first time a file of that kind is asked for. Report lists
// and the folder tree show from it; its indices stay valid for the whole process.
#pragma once

#include "platform/base/String.h"
#include "platform/window/ImageList.h"

// Flags of CSysImageList::GetIconIndex.
constexpr UINT SHGFI_OPENICON = 0x0002;    // a folder's open picture
constexpr UINT SHGFI_LINKOVERLAY = 0x8000; // with the link arrow over it
constexpr UINT SHGFI_TYPENAME = 0x0400;    // SHGetFileInfo: the type's name

struct SHFILEINFO {
    int iIcon;
    DWORD dwAttributes;
    char szTypeName[80];
};

// What the desktop knows of a file. Only SHGFI_TYPENAME is answered: the shared MIME database's
// name of the type its name gives ("JPEG image"), empty when the database has no type for it;
// the file need not exist. Non-zero when psfi was filled.
DWORD_PTR SHGetFileInfo(LPCTSTR pszPath, DWORD dwFileAttributes, SHFILEINFO* psfi, UINT cbFileInfo,
                        UINT uFlags);

class CSysImageList {
public:
    // A token: while one is held the shared list is there.
    CSysImageList();
    ~CSysImageList();
    CSysImageList(const CSysImageList&) = delete;
    CSysImageList& operator=(const CSysImageList&) = delete;

    // The shared list, null while no token is held.
    static CImageList* GetList();
    // The index of the small icon of a file or folder by its type; -1 when the path does not
    // exist (nothing to show).
    static int GetIconIndex(const CString& path, UINT flags = 0);
    // A named icon of the theme ("user-home", "computer", "drive-harddisk"...); the generic
    // folder picture when the theme has none.
    static int GetNamedIconIndex(const CString& name, UINT flags = 0);
    // Puts picture sysIndex of the shared list at toIndex of another list (the list grows to hold
    // it). FALSE when there is no such picture.
    static BOOL CopyIcon(int sysIndex, CImageList& to, int toIndex);
    // The theme name an index was made from (for tests and diagnostics); "" when unknown.
    static CString GetIconName(int index);
    static int GetRefCount();
};
