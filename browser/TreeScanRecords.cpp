/*
 * Keeps one scan state per folder in a list of fixed-size records that is loaded from and saved to
 * a single file. Lookups and insertions both shorten the folder through KeyOf, so the same folder
 * yields the same key, and FindKey then searches the list from the front. Changes stay in memory
 * until SaveScanRecords replaces the file.
 */
#include "browser/TreeScanRecords.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "app/Aid.h"
#include "browser/ThumbRecord.h"

namespace tree_scan_records_impl {

int32_t GetInt32(const char* p)
{
    // Read as unsigned, since a signed char of 0x80 or more would extend its sign over the higher
    // bytes.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
}

void PutInt32(char* p, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>(u >> (8 * i));
}

} // namespace tree_scan_records_impl

CString CTreeScanRecords::KeyOf(const CString& folder)
{
    CString key = CAid::GetFolderKey(folder);
    int n = key.GetLength();
    if (n < kTreeKeyBytes)
        return key;
    // One byte is left for the terminator. key[n] is the first byte cut off: if it is the second
    // of a two-byte character, n drops by one and the whole character goes.
    n = kTreeKeyBytes - 1;
    // Step back over continuation bytes so that no character is cut in two.
    while (n > 0 && (static_cast<unsigned char>(key[n]) & 0xC0) == 0x80)
        --n;
    return key.Left(n);
}

BOOL CTreeScanRecords::LoadScanRecords(const CString& path)
{
    using namespace tree_scan_records_impl;
    std::ifstream in(path.GetString(), std::ios::binary);
    if (!in)
        return FALSE;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return FALSE;
    // An incomplete record at the end is ignored. Loaded records are added behind those already
    // held, and FindKey returns the first match.
    for (size_t at = 0; at + kTreeRecordBytes <= bytes.size(); at += kTreeRecordBytes) {
        TreeScanRecord r{};
        std::memcpy(r.key, bytes.data() + at, kTreeKeyBytes);
        r.state = GetInt32(bytes.data() + at + kTreeKeyBytes);
        // FindKey runs strcmp on the key, so one without a terminator would be read past its end.
        // Only the bad record is skipped.
        if (std::memchr(r.key, '\0', kTreeKeyBytes) == nullptr || r.state < scanNone || r.state > scanBelowOnly)
            continue;
        m_records.push_back(r);
    }
    return TRUE;
}

BOOL CTreeScanRecords::SaveScanRecords(const CString& path) const
{
    std::string bytes(m_records.size() * kTreeRecordBytes, '\0');
    for (size_t i = 0; i < m_records.size(); ++i) {
        std::memcpy(bytes.data() + i * kTreeRecordBytes, m_records[i].key, kTreeKeyBytes);
        tree_scan_records_impl::PutInt32(bytes.data() + i * kTreeRecordBytes + kTreeKeyBytes, m_records[i].state);
    }
    return ThWriteFileByRename(path, bytes.data(), bytes.size(), nullptr);
}

// Expects a key already shortened by KeyOf. Don't hold the returned pointer while records are
// added.
TreeScanRecord* CTreeScanRecords::FindKey(const CString& key)
{
    for (TreeScanRecord& r : m_records)
        if (std::strcmp(r.key, key.GetString()) == 0)
            return &r;
    return nullptr;
}

TreeScanRecord* CTreeScanRecords::FindScanRecord(const CString& folder)
{
    return FindKey(KeyOf(folder));
}

int CTreeScanRecords::GetScanState(const CString& folder)
{
    const TreeScanRecord* r = FindScanRecord(folder);
    return r ? r->state : scanUnknown;
}

void CTreeScanRecords::SetScanState(const CString& folder, int state)
{
    const CString key = KeyOf(folder);
    if (TreeScanRecord* r = FindKey(key)) {
        r->state = state;
        return;
    }
    // The zeroed record supplies the terminator, as KeyOf returns at most kTreeKeyBytes - 1 bytes.
    TreeScanRecord r{};
    std::memcpy(r.key, key.GetString(), static_cast<size_t>(key.GetLength()));
    r.state = state;
    m_records.push_back(r);
}
