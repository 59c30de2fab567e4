/*
 * Small requests go to the heap and large ones straight to the kernel; size alone decides, so a
 * release must pass the byte count of the allocation.
 */
#include "cutout/LargeArray.h"

#include <cstdlib>
#include <sys/mman.h>

namespace cutout {
namespace largearray {

// Below this, the ordinary heap serves.
constexpr std::size_t kPagedBytes = std::size_t(1) << 20;

} // namespace largearray

void* AllocateLarge(std::size_t bytes)
{
    // calloc may answer null for 0 bytes, which would look like failure.
    if (bytes < largearray::kPagedBytes)
        return std::calloc(bytes ? bytes : 1, 1);
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return p;
}

void FreeLarge(void* p, std::size_t bytes)
{
    if (!p)
        return;
    if (bytes < largearray::kPagedBytes)
        std::free(p);
    else
        munmap(p, bytes);
}

} // namespace cutout
