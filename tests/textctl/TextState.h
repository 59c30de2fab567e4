// State records of the text control written independently of it, and a storage holding one:
// for the tests and the benchmark.
#pragma once

#include <string>
#include <vector>

#include "platform/ole/Ole.h"

namespace texttest {

// One run of a state record as the tests write it.
struct TextRunRecord {
    std::string utf8;
    BYTE flags = 0; // 1 bold, 2 italic
    WORD sizeTenths = 240;
    UINT colour = 0;
};

// Little-endian bytes of a state record: version, extent, stock properties, then the text.
class StateWriter {
public:
    StateWriter& U8(BYTE v)
    {
        bytes.push_back(v);
        return *this;
    }
    StateWriter& U16(WORD v) { return U8(BYTE(v)).U8(BYTE(v >> 8)); }
    StateWriter& U32(UINT v) { return U16(WORD(v)).U16(WORD(v >> 16)); }
    StateWriter& Raw(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    static StateWriter Record(const std::vector<TextRunRecord>& runs, const std::vector<BYTE>& aligns, int cx = 6350,
                              int cy = 1693)
    {
        StateWriter w;
        w.U32(0x00010000).U32(UINT(cx)).U32(UINT(cy)).U32(0);
        w.U32(0x3158544B).U32(UINT(runs.size()));
        for (const TextRunRecord& r : runs)
            w.U8(r.flags).U16(r.sizeTenths).U32(r.colour).U32(UINT(r.utf8.size())).Raw(r.utf8);
        w.U32(UINT(aligns.size()));
        for (BYTE a : aligns)
            w.U8(a);
        return w;
    }
    std::vector<BYTE> bytes;
};

// A storage in memory holding a "Contents" stream of the bytes.
inline IStorage* StorageWith(const std::vector<BYTE>& bytes)
{
    IStorage* stg = nullptr;
    if (FAILED(StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE, 0, &stg)))
        return nullptr;
    IStream* s = nullptr;
    if (FAILED(stg->CreateStream("Contents", STGM_CREATE | STGM_READWRITE, &s))) {
        stg->Release();
        return nullptr;
    }
    ULONG written = 0;
    const HRESULT hr = s->Write(bytes.data(), ULONG(bytes.size()), &written);
    s->Release();
    if (FAILED(hr) || written != bytes.size()) {
        stg->Release();
        return nullptr;
    }
    return stg;
}

} // namespace texttest
