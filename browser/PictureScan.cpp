/*
 * Walks a folder tree depth first and derives a folder's state from two facts: a supported picture
 * directly in it, and one somewhere below. One pass over the entries looks for a picture and
 * gathers the subfolders; these are then sorted, scanned by recursion and recorded by their
 * parent, so the starting folder's own state is only returned. The cancel flag sticks, and every
 * level that meets it unwinds without recording.
 */
#include "browser/PictureScan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string>

#include "app/PalApp.h"
#include "browser/FileItem.h"
#include "browser/SortStringArray.h"

CPictureScan::CPictureScan(CTreeScanRecords& records, std::function<BOOL(const CString&)> step)
    : m_records(records), m_step(std::move(step))
{
}

int CPictureScan::Combine(BOOL here, BOOL below)
{
    if (here && below)
        return scanHereAndBelow;
    if (below)
        return scanBelowOnly;
    return here ? scanHere : scanNone;
}

BOOL CPictureScan::Step(const CString& text)
{
    if (!m_cancelled && m_step && m_step(text))
        m_cancelled = TRUE;
    return m_cancelled;
}

int CPictureScan::ScanForPictures(const CString& folder)
{
    if (m_cancelled)
        return scanNone;
    struct stat self {};
    DIR* dir = ::opendir(folder);
    if (!dir || ::fstat(::dirfd(dir), &self) != 0) {
        if (dir)
            ::closedir(dir);
        return scanNone; // an unreadable folder has no entries
    }
    BOOL here = FALSE;
    CSortStringArray subfolders;
    subfolders.SetCompareFunc(&CSortStringArray::CompareNoCase);
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const CString path = BrJoinPath(folder, name.c_str());
        struct stat st {};
        // lstat: a link is never taken for the folder it names.
        if (::lstat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
            if (st.st_dev == self.st_dev) // another file system mounted here is not entered
                subfolders.Add(path);
        } else if (!here) {
            here = CPalApp::IsSupportedImageFile(path);
        }
        if (Step(CString())) {
            ::closedir(dir);
            return scanNone;
        }
    }
    ::closedir(dir);
    // The directory is already closed here, so the descent holds no open handle per level, however
    // deep the tree.
    subfolders.Sort();
    BOOL below = FALSE;
    for (INT_PTR i = 0; i < subfolders.GetSize(); ++i) {
        const CString sub = subfolders[i];
        if (Step(sub))
            return scanNone;
        const int result = ScanForPictures(sub);
        // A cancelled scan also returns scanNone, so the flag is tested before the result may be
        // recorded.
        if (m_cancelled)
            return scanNone; // cut short: its earlier record stays
        // Any state but scanNone counts: a picture only in a/b/c gives c 1, b 3 and a 3.
        below = below || result != scanNone;
        m_records.SetScanState(sub, result);
    }
    return Combine(here, below);
}
