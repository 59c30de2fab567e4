// Global memory blocks: the handles that clipboard data and dropped-file lists travel in.
// A fixed block's handle is its address; a moveable block is reached through GlobalLock.
// Functions given a handle that is not (or no longer) allocated fail instead of touching memory.
#pragma once

#include "platform/base/WinTypes.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Null when the memory cannot be had.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Null on success, the handle when it is not a block.
HGLOBAL GlobalFree(HGLOBAL mem);
// The block's bytes, or null for a handle that is not a block.
LPVOID GlobalLock(HGLOBAL mem);
// FALSE once the block is no longer locked (or the handle is not a block).
BOOL GlobalUnlock(HGLOBAL mem);
// 0 for a handle that is not a block.
SIZE_T GlobalSize(HGLOBAL mem);
// A moveable block keeps its handle; a fixed one may get a new one. Null on failure (the old
// block then stays as it was).
HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
