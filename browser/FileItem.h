// The files a browser panel lists: one CFileItem per picture file of the folder, and the list
// that scans, sorts and owns them.
#pragma once

#include <vector>

#include "platform/Afx.h"

// Joins a folder and a name: the root "/" stays "/" and no "//" is made.
CString BrJoinPath(const CString& folder, const CString& name);
// A folder as the panel keeps it: without a trailing '/', except the root itself.
CString BrNormalizeFolder(const CString& folder);

class CFileItem {
public:
    CFileItem(DWORD attributes, const CTime& time, DWORD size, const char* name);
    ~CFileItem();
    CFileItem(const CFileItem&) = delete;
    CFileItem& operator=(const CFileItem&) = delete;

    DWORD m_dwAttributes;
    CTime m_time;   // last write
    DWORD m_dwSize; // low 32 bits of the length
    char* m_pszName;
    int m_nSlot = -1; // -1 until the thumbnail list has placed an image for the item
};

enum BrowserSortColumn { sortName = 0, sortSize = 1, sortType = 2, sortDate = 3 };

class CBrowserFiles {
public:
    static constexpr size_t kGrowBy = 256;

    CBrowserFiles() = default;
    ~CBrowserFiles() { FreeItems(); }
    CBrowserFiles(const CBrowserFiles&) = delete;
    CBrowserFiles& operator=(const CBrowserFiles&) = delete;

    // Lists the picture files of the folder (no folders, no companion files, no unknown types)
    // and sorts them; FALSE, with the list empty, for an empty folder name or one with no entries.
    BOOL ScanFolder(const CString& folder, int column, BOOL ascending);
    // Sorts by name (the locale's collation, letter case counting), size, type (the extension,
    // ignoring case) or date; another column leaves the order.
    void SortItems(int column, BOOL ascending);
    // Whether the items stand in that order (equal keys in any order).
    BOOL IsSorted(int column, BOOL ascending) const;
    // The index of the item, -1 when it is not listed.
    int IndexOf(const CFileItem* item) const;
    void FreeItems();
    // Every slot back to -1: the thumbnails are placed again.
    void ResetSlots();

    int GetCount() const { return static_cast<int>(m_items.size()); }
    CFileItem* GetAt(int i) const { return m_items[static_cast<size_t>(i)]; }
    void Append(CFileItem* item);

private:
    std::vector<CFileItem*> m_items;
};
