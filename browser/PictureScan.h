// The picture scan below one folder: whether each folder holds pictures itself, below it, or
// both. No link to a folder is followed and no other mounted file system is entered, so the walk
// always ends. Every folder whose scan ran to its end gets its result recorded; a cancelled scan
// leaves the records of the folders it cut short as they were.
#pragma once

#include <functional>

#include "browser/TreeScanRecords.h"

class CPictureScan {
public:
    // step is called after every entry (with "") and before every subfolder (with its path); it
    // returns TRUE when the user cancelled.
    CPictureScan(CTreeScanRecords& records, std::function<BOOL(const CString&)> step);

    // The folder's ScanState (0-3); 0 once cancelled. Records every subfolder at every depth.
    int ScanForPictures(const CString& folder);
    BOOL IsCancelled() const { return m_cancelled; }

    // Result of a folder from what was found: 2 here and below, 3 below only, 1 here only, else 0.
    static int Combine(BOOL here, BOOL below);

    // Reports progress; TRUE once cancelled (and from then on).
    BOOL Step(const CString& text);

private:
    CTreeScanRecords& m_records;
    std::function<BOOL(const CString&)> m_step;
    BOOL m_cancelled = FALSE;
};
