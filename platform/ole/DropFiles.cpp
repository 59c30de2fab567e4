// Dropped-file lists, made to the size of their names and read without trusting the block.
#include "platform/ole/DropFiles.h"

#include <cstring>

HGLOBAL MvMakeDropFileList(const std::vector<std::string>& names)
{
    if (names.empty())
        return nullptr;
    size_t bytes = sizeof(DROPFILES) + 1;
    for (const std::string& name : names) {
        // An empty name would read back as the end of the list, and a zero inside a name would
        // split it in two.
        if (name.empty() || name.find('\0') != std::string::npos)
            return nullptr;
        // With the names "a" and "bc" the total is the head, 1 for the closing zero, then 2 and 3.
        bytes += name.size() + 1;
    }
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, bytes);
    if (!block)
        return nullptr;
    auto* base = static_cast<char*>(::GlobalLock(block));
    if (!base) {
        ::GlobalFree(block);
        return nullptr;
    }
    // The zeroed head leaves fWide clear, which Names requires of a list it reads.
    DROPFILES head{};
    head.pFiles = sizeof(DROPFILES);
    std::memcpy(base, &head, sizeof head);
    char* at = base + sizeof(DROPFILES);
    for (const std::string& name : names) {
        std::memcpy(at, name.c_str(), name.size() + 1);
        at += name.size() + 1;
    }
    *at = '\0';
    ::GlobalUnlock(block);
    return block;
}

namespace mvdropfiles {

// The names of a list, each as (start, length) inside the block; false when it is not well formed.
bool Names(const char* base, size_t size, std::vector<std::pair<size_t, size_t>>& out)
{
    DROPFILES head{};
    if (size < sizeof head)
        return false;
    std::memcpy(&head, base, sizeof head);
    // An offset equal to the block's size is refused as well, so at least one byte can be read
    // there.
    if (head.fWide || head.pFiles < sizeof head || head.pFiles >= size)
        return false;
    size_t at = head.pFiles;
    while (at < size && base[at] != '\0') {
        // The search stops at the block's end, so a name without its zero fails the whole list.
        // Entries already added to out stay there, and the caller must check the result before
        // using them.
        const void* end = std::memchr(base + at, '\0', size - at);
        if (!end)
            return false;
        const size_t length = static_cast<const char*>(end) - (base + at);
        out.emplace_back(at, length);
        at += length + 1;
    }
    return at < size; // the second zero that ends the list lies inside the block
}

} // namespace mvdropfiles

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPTSTR lpszFile, UINT cch)
{
    auto block = reinterpret_cast<HGLOBAL>(hDrop);
    if (!block)
        return 0;
    const auto* base = static_cast<const char*>(::GlobalLock(block));
    if (!base)
        return 0;
    std::vector<std::pair<size_t, size_t>> names;
    const bool ok = mvdropfiles::Names(base, ::GlobalSize(block), names);
    UINT result = 0;
    if (ok && iFile == 0xFFFFFFFFu) {
        result = static_cast<UINT>(names.size());
    } else if (ok && iFile < names.size()) {
        const auto [start, length] = names[iFile];
        result = static_cast<UINT>(length);
        // cch must be above zero here, as cch - 1 would wrap round to a huge unsigned count.
        if (lpszFile && cch > 0) {
            // A name of 10 characters with cch 4 gives 3 characters and a zero, and returns 3.
            const size_t copied = length < cch - 1 ? length : cch - 1;
            std::memcpy(lpszFile, base + start, copied);
            lpszFile[copied] = '\0';
            result = static_cast<UINT>(copied);
        }
    }
    ::GlobalUnlock(block);
    return result;
}

void DragFinish(HDROP hDrop)
{
    if (hDrop)
        ::GlobalFree(reinterpret_cast<HGLOBAL>(hDrop));
}
