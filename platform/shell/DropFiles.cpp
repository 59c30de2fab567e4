// Dropped-file blocks: a DROPFILES head, then each path ending in a zero, then one more zero;
// narrow (UTF-8) or, when fWide, UTF-16.
#include <cstring>
#include <string>
#include <vector>

#include "platform/shell/FileOp.h"

// Returns an unlocked block that the caller must release, for instance through DragFinish, or null
// when nothing could be made.
HGLOBAL MvMakeDropFiles(const std::vector<CString>& paths)
{
    if (paths.empty())
        return nullptr;
    // An empty path would end the list early.
    for (const CString& p : paths)
        if (p.IsEmpty())
            return nullptr;
    // The 1 is the closing zero of the list. For "/a" and "/bc" the block is the head plus 1 + 3 +
    // 4 = 8 bytes.
    SIZE_T size = sizeof(DROPFILES) + 1;
    for (const CString& p : paths)
        size += static_cast<SIZE_T>(p.GetLength()) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, size);
    auto* bytes = static_cast<char*>(GlobalLock(block));
    if (!bytes) {
        GlobalFree(block);
        return nullptr;
    }
    // fWide stays zero, which marks the paths as narrow for the reader.
    DROPFILES head{};
    head.pFiles = sizeof(DROPFILES);
    std::memcpy(bytes, &head, sizeof head);
    char* at = bytes + sizeof(DROPFILES);
    for (const CString& p : paths) {
        std::memcpy(at, p.GetString(), static_cast<size_t>(p.GetLength()));
        at += p.GetLength() + 1; // zeroed: each path ends with its zero
    }
    GlobalUnlock(block);
    return block;
}

// Gives the paths as copies, or an empty list for a malformed block. size bounds the reads, so it
// must not exceed the memory behind block.
std::vector<CString> MvReadDropFiles(const void* block, SIZE_T size)
{
    std::vector<CString> out;
    if (!block || size < sizeof(DROPFILES))
        return out;
    DROPFILES head{};
    std::memcpy(&head, block, sizeof head);
    // An offset inside the head or at or past the end is refused before it is used to form a
    // pointer.
    if (head.pFiles < sizeof(DROPFILES) || head.pFiles >= size)
        return out;
    const auto* p = static_cast<const unsigned char*>(block) + head.pFiles;
    const auto* end = static_cast<const unsigned char*>(block) + size;
    if (!head.fWide) {
        // An empty path or the end of the block ends the list, so a missing final zero is accepted
        // as long as the last path has its own.
        while (p < end && *p) {
            const void* zero = std::memchr(p, 0, static_cast<size_t>(end - p));
            if (!zero)
                return {}; // a path without its end: nothing of the block is trusted
            const auto* z = static_cast<const unsigned char*>(zero);
            out.emplace_back(std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(z - p)).c_str());
            p = z + 1;
        }
        return out;
    }
    // UTF-16 paths, converted to UTF-8.
    auto unit = [&](const unsigned char* q) { return static_cast<unsigned>(q[0] | (q[1] << 8)); };
    while (p + 1 < end && unit(p)) {
        std::string path;
        for (; p + 1 < end && unit(p); p += 2) {
            unsigned c = unit(p);
            // A surrogate pair becomes one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600. The extra step skips the second half, and the loop's own step the
            // first.
            if (c >= 0xD800 && c < 0xDC00 && p + 3 < end && unit(p + 2) >= 0xDC00 && unit(p + 2) < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (unit(p + 2) - 0xDC00);
                p += 2;
            }
            // The length of the UTF-8 form follows from the value: 0xE9 takes two bytes, C3 A9,
            // and 0x1F600 takes four, F0 9F 98 80.
            if (c < 0x80) {
                path += static_cast<char>(c);
            } else if (c < 0x800) {
                path += static_cast<char>(0xC0 | (c >> 6));
                path += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                path += static_cast<char>(0xE0 | (c >> 12));
                path += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                path += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                path += static_cast<char>(0xF0 | (c >> 18));
                path += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                path += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                path += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        // The inner loop stopped for lack of data, not at a zero, so the whole list is dropped as
        // in the narrow case.
        if (p + 1 >= end)
            return {};
        out.emplace_back(path.c_str());
        p += 2;
    }
    return out;
}

// Index 0xFFFFFFFF asks for the number of paths; a null buffer or a cch of 0 asks for a path's
// length without its zero, so a full copy needs a buffer one larger. Lengths are in UTF-8 bytes.
UINT DragQueryFile(HDROP hDrop, UINT iFile, LPTSTR lpszFile, UINT cch)
{
    const HGLOBAL block = reinterpret_cast<HGLOBAL>(hDrop);
    const void* p = GlobalLock(block);
    const std::vector<CString> paths = MvReadDropFiles(p, p ? GlobalSize(block) : 0);
    // The paths are copies, so the block can be unlocked before they are used.
    GlobalUnlock(block);
    if (iFile == 0xFFFFFFFFu)
        return static_cast<UINT>(paths.size());
    if (iFile >= paths.size())
        return 0;
    const CString& path = paths[iFile];
    if (lpszFile && cch > 0) {
        // One place is kept for the zero: a path of 10 bytes with cch 8 is cut to 7, and 7 is
        // returned.
        const size_t n = std::min<size_t>(static_cast<size_t>(path.GetLength()), cch - 1);
        std::memcpy(lpszFile, path.GetString(), n);
        lpszFile[n] = '\0';
        return static_cast<UINT>(n); // the characters copied
    }
    return static_cast<UINT>(path.GetLength());
}

void DragFinish(HDROP hDrop)
{
    // The handle is the memory block itself, so it must not be queried after this.
    GlobalFree(reinterpret_cast<HGLOBAL>(hDrop));
}
