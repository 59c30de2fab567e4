// The picture-scan records of the folder tree and the file "treedata" that keeps them: 132-byte
// records without header, little-endian: a NUL-terminated folder key in 128 bytes, then the
// folder's ScanState as int32 (0-3).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Afx.h"

enum ScanState {
    scanNone = 0,         // no pictures here or below
    scanHere = 1,         // pictures in this folder only
    scanHereAndBelow = 2,
    scanBelowOnly = 3,
    scanUnknown = 4,      // no record
};

constexpr int kTreeKeyBytes = 128;
constexpr int kTreeRecordBytes = kTreeKeyBytes + 4;

struct TreeScanRecord {
    char key[kTreeKeyBytes];
    int32_t state;
};

class CTreeScanRecords {
public:
    // The folder's key as stored: CAid::GetFolderKey cut to 127 bytes, never inside a UTF-8
    // character.
    static CString KeyOf(const CString& folder);

    // Appends the whole records of the file in order (a partial tail is ignored). A record whose
    // key has no NUL or whose state is outside 0-3 is skipped. FALSE when the file cannot be read.
    BOOL LoadScanRecords(const CString& path);
    // Writes every record through a temporary file renamed over path: a failed save (a full
    // disk) keeps the earlier file whole.
    BOOL SaveScanRecords(const CString& path) const;

    // The first record whose key equals the folder's key, null when none.
    TreeScanRecord* FindScanRecord(const CString& folder);
    // The state of the folder's record, scanUnknown when it has none.
    int GetScanState(const CString& folder);
    // The folder's record gets the state; a new record is appended when it has none.
    void SetScanState(const CString& folder, int state);

    int GetCount() const { return static_cast<int>(m_records.size()); }
    const TreeScanRecord& GetAt(int i) const { return m_records[static_cast<size_t>(i)]; }

private:
    TreeScanRecord* FindKey(const CString& key);
    std::vector<TreeScanRecord> m_records; // file order, new ones at the end, never removed
};
