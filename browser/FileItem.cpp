/*
 * Reads the picture files of one folder into a list of heap-allocated items, then sorts and
 * searches it. ScanFolder frees the old items before anything else, so pointers to them kept
 * elsewhere die at each scan, even one that fails. Sorting moves only the pointers: an item keeps
 * its address and its m_nSlot while its index changes.
 */
#include "browser/FileItem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "app/Aid.h"
#include "app/PalApp.h"

CString BrJoinPath(const CString& folder, const CString& name)
{
    // "/" and "a.bmp" give "/a.bmp", "/pics" gives "/pics/a.bmp". An empty folder also gives a
    // path from the root.
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == '/')
        return folder + name;
    return folder + "/" + name;
}

CString BrNormalizeFolder(const CString& folder)
{
    CString f = folder;
    // The length test keeps the root: "///" ends as "/", and an empty text stays empty.
    while (f.GetLength() > 1 && f[f.GetLength() - 1] == '/')
        f = f.Left(f.GetLength() - 1);
    return f;
}

// The name is copied because readdir may reuse its entry. A null name becomes an empty one, so the
// comparisons need no null test.
CFileItem::CFileItem(DWORD attributes, const CTime& time, DWORD size, const char* name)
    : m_dwAttributes(attributes), m_time(time), m_dwSize(size), m_pszName(::strdup(name ? name : ""))
{
}

CFileItem::~CFileItem()
{
    std::free(m_pszName);
}

void CBrowserFiles::FreeItems()
{
    for (CFileItem* item : m_items)
        delete item;
    m_items.clear();
}

void CBrowserFiles::ResetSlots()
{
    for (CFileItem* item : m_items)
        item->m_nSlot = -1;
}

void CBrowserFiles::Append(CFileItem* item)
{
    // Room grows by 256 at a time: the 257th item makes it at least 512. From here on the list
    // owns the item and deletes it.
    if (m_items.size() == m_items.capacity())
        m_items.reserve(m_items.size() + kGrowBy);
    m_items.push_back(item);
}

BOOL CBrowserFiles::ScanFolder(const CString& folder, int column, BOOL ascending)
{
    FreeItems();
    if (folder.IsEmpty())
        return FALSE;
    DIR* dir = ::opendir(folder);
    if (!dir)
        return FALSE;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        const CString path = BrJoinPath(folder, e->d_name);
        struct stat st {};
        // stat follows links: a link to a picture is listed, one to a folder or to nothing is
        // skipped.
        if (::stat(path, &st) != 0 || S_ISDIR(st.st_mode) || !CPalApp::IsSupportedImageFile(path))
            continue;
        DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
        // A leading dot marks a hidden file on Unix; it is listed all the same, with the attribute
        // set.
        if (e->d_name[0] == '.')
            attributes |= FILE_ATTRIBUTE_HIDDEN;
        Append(new CFileItem(attributes, CTime(static_cast<time_t>(st.st_mtim.tv_sec)),
                             static_cast<DWORD>(st.st_size), e->d_name));
    }
    ::closedir(dir);
    SortItems(column, ascending);
    return TRUE;
}

namespace browser_file_items {

const char* Extension(const CFileItem* f)
{
    // The last dot counts: "a.b.png" gives "png". A name without a dot gives an empty text, which
    // sorts first in ascending order.
    const char* dot = std::strrchr(f->m_pszName, '.');
    return dot ? dot + 1 : "";
}

// a sorts before b in the column, ascending.
bool Before(const CFileItem* a, const CFileItem* b, int column)
{
    switch (column) {
    case sortName:
        return std::strcoll(a->m_pszName, b->m_pszName) < 0;
    case sortSize:
        return a->m_dwSize < b->m_dwSize;
    case sortType:
        return ::strcasecmp(Extension(a), Extension(b)) < 0;
    case sortDate:
        return a->m_time < b->m_time;
    default:
        return false;
    }
}

} // namespace browser_file_items

void CBrowserFiles::SortItems(int column, BOOL ascending)
{
    using browser_file_items::Before;
    if (column < sortName || column > sortDate)
        return;
    // Descending order swaps the arguments instead of negating the result: a negated Before would
    // be true both ways for equal keys, which breaks the strict order std::sort requires. Items
    // with equal keys come in no fixed order.
    if (ascending)
        std::sort(m_items.begin(), m_items.end(),
                  [column](const CFileItem* a, const CFileItem* b) { return Before(a, b, column); });
    else
        std::sort(m_items.begin(), m_items.end(),
                  [column](const CFileItem* a, const CFileItem* b) { return Before(b, a, column); });
}

BOOL CBrowserFiles::IsSorted(int column, BOOL ascending) const
{
    using browser_file_items::Before;
    // Comparing neighbours is enough. For an unknown column Before is false throughout, so the
    // list counts as sorted.
    for (size_t i = 1; i < m_items.size(); ++i)
        if (ascending ? Before(m_items[i], m_items[i - 1], column)
                      : Before(m_items[i - 1], m_items[i], column))
            return FALSE;
    return TRUE;
}

int CBrowserFiles::IndexOf(const CFileItem* item) const
{
    const auto found = std::find(m_items.begin(), m_items.end(), item);
    return found == m_items.end() ? -1 : static_cast<int>(found - m_items.begin());
}
