/*
 * Hands out memory blocks under handles and keeps a table of the live ones. GlobalAlloc enters a
 * block, GlobalLock and GlobalUnlock count its use, GlobalReAlloc resizes it and GlobalFree drops
 * it. Functions that take a handle look it up before using it, so an unknown one is never
 * dereferenced. One mutex guards the table.
 */
#include "platform/base/Memory.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace mvmemory {

struct Block {
    BYTE* data = nullptr;
    SIZE_T size = 0;
    bool moveable = false;
    int locks = 0;
};

struct Blocks {
    std::mutex lock;
    std::unordered_map<HGLOBAL, Block> byHandle;
};

// Never destroyed, so destructors of static objects can still free blocks at exit.
Blocks& B()
{
    static Blocks* b = new Blocks;
    return *b;
}

// Handles of moveable blocks: distinct addresses that are never data.
struct Token {
    int unused;
};

} // namespace mvmemory

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    // A block of 0 bytes still gets a distinct address.
    auto* data = static_cast<BYTE*>((flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1)
                                                            : std::malloc(bytes ? bytes : 1));
    if (!data)
        return nullptr;
    bool moveable = (flags & GMEM_MOVEABLE) != 0;
    HGLOBAL h = moveable ? static_cast<HGLOBAL>(new mvmemory::Token) : static_cast<HGLOBAL>(data);
    std::lock_guard<std::mutex> hold(mvmemory::B().lock);
    mvmemory::B().byHandle[h] = mvmemory::Block{data, bytes, moveable, 0};
    return h;
}

HGLOBAL GlobalFree(HGLOBAL mem)
{
    std::lock_guard<std::mutex> hold(mvmemory::B().lock);
    auto it = mvmemory::B().byHandle.find(mem);
    if (it == mvmemory::B().byHandle.end())
        return mem;
    // The bytes are freed and the entry erased under one lock. Otherwise another thread could be
    // given the same address and enter it, and this call would then erase the new entry.
    std::free(it->second.data);
    if (it->second.moveable)
        delete static_cast<mvmemory::Token*>(mem);
    mvmemory::B().byHandle.erase(it);
    return nullptr;
}

LPVOID GlobalLock(HGLOBAL mem)
{
    std::lock_guard<std::mutex> hold(mvmemory::B().lock);
    auto it = mvmemory::B().byHandle.find(mem);
    if (it == mvmemory::B().byHandle.end())
        return nullptr;
    ++it->second.locks;
    return it->second.data;
}

BOOL GlobalUnlock(HGLOBAL mem)
{
    std::lock_guard<std::mutex> hold(mvmemory::B().lock);
    auto it = mvmemory::B().byHandle.find(mem);
    if (it == mvmemory::B().byHandle.end() || it->second.locks == 0)
        return FALSE;
    // Two locks need two unlocks: the first returns TRUE, the second FALSE.
    return --it->second.locks > 0;
}

SIZE_T GlobalSize(HGLOBAL mem)
{
    std::lock_guard<std::mutex> hold(mvmemory::B().lock);
    auto it = mvmemory::B().byHandle.find(mem);
    return it == mvmemory::B().byHandle.end() ? 0 : it->second.size;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags)
{
    std::lock_guard<std::mutex> hold(mvmemory::B().lock);
    auto& map = mvmemory::B().byHandle;
    auto it = map.find(mem);
    if (it == map.end())
        return nullptr;
    mvmemory::Block block = it->second;
    // At least 1 byte is asked for, because realloc with 0 may free the block. The bytes may move,
    // so pointers from an earlier GlobalLock must be fetched again.
    auto* data = static_cast<BYTE*>(std::realloc(block.data, bytes ? bytes : 1));
    if (!data)
        return nullptr;
    // Growing from 10 to 16 bytes clears bytes 10 to 15 and keeps the rest.
    if ((flags & GMEM_ZEROINIT) && bytes > block.size)
        std::memset(data + block.size, 0, bytes - block.size);
    block.data = data;
    block.size = bytes;
    map.erase(it);
    HGLOBAL h = block.moveable ? mem : static_cast<HGLOBAL>(data);
    map[h] = block;
    return h;
}
