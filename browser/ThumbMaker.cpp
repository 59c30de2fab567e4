/*
 * Builds thumbnail cells by copying a picture into the middle of an empty frame. The pixels come
 * from the cached record when its stamp equals the picture's, otherwise from a fresh decode. A
 * decode hands its record back in a ThumbRecordToKeep, so the disk write can happen later and on
 * another thread; LoadOrMakeCell and MakeThumbnail do both in one call. These methods are const
 * and read only members set by the constructor.
 */
#include "browser/ThumbMaker.h"

#include <algorithm>
#include <cstring>

#include "app/Aid.h"
#include "app/PalApp.h"
#include "browser/FileItem.h"
#include "dibcore/DibFile.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Folders.h"

namespace thumb_maker_impl {

constexpr const char* kCacheRootName = "ThumDB";
constexpr const char* kRecordSuffix = "tb";
// BITMAPINFOHEADER plus a 256-colour table: the buffer size the picture library fills.
constexpr size_t kInfoBufferBytes = 1064;

// The file name of a path (the text after its last '/').
CString NameOf(const CString& path)
{
    // Without a '/' ReverseFind gives -1, so Mid starts at 0 and the whole text is the name.
    return path.Mid(path.ReverseFind('/') + 1);
}

} // namespace thumb_maker_impl

CThumbMaker::CThumbMaker(CSize cell, CSize box, std::vector<BYTE> frame, const CString& cacheRoot)
    : m_cell(cell), m_box(std::min<LONG>(box.cx, kThumbMaxSide), std::min<LONG>(box.cy, kThumbMaxSide)),
      m_frame(std::move(frame)), m_cacheRoot(cacheRoot)
{
    // MakeCellBitmap copies this many bytes from the frame without a check, so a shorter frame is
    // replaced here. A cell 110 wide needs 332 bytes a row: 330 of pixels, padded to a multiple of
    // 4.
    const size_t need = static_cast<size_t>(ThumbRecord::Stride(m_cell.cx)) * m_cell.cy;
    if (m_frame.size() < need)
        m_frame.assign(need, 0);
}

CString CThumbMaker::GetDefaultCacheRoot()
{
    // Thumbnails can be made again: the user's cache, or this user's temporary folder without one.
    CString root = MvGetCacheFolder();
    if (root.IsEmpty())
        root = MvGetTempFolder();
    return root + thumb_maker_impl::kCacheRootName;
}

CString CThumbMaker::GetInstallFolder()
{
    CString exeFolder;
    if (auto* app = dynamic_cast<CPalApp*>(AfxGetApp()); app && !app->m_strExeFolder.IsEmpty())
        exeFolder = app->m_strExeFolder;
    else
        exeFolder = MvGetExecutableFolder();
    return MvInstallFolderOf(exeFolder);
}

CString CThumbMaker::GetThumbCacheFolder(const CString& folder) const
{
    const CString& root = m_cacheRoot;
    // The root comes first because the folder's own directory is made inside it.
    if (_access(root, 0) != 0)
        CreateDirectory(root, nullptr);
    CString cache = BrJoinPath(root, CAid::GetFolderKey(folder));
    if (_access(cache, 0) != 0)
        CreateDirectory(cache, nullptr);
    return cache;
}

CString CThumbMaker::GetRecordPath(const CString& cache, const CString& name)
{
    return BrJoinPath(cache, name + thumb_maker_impl::kRecordSuffix);
}

void CThumbMaker::MakeCellBitmap(ThumbCell& cell, const BYTE* rows, int w, int h) const
{
    const int cx = m_cell.cx;
    const int cy = m_cell.cy;
    const int cellStride = ThumbRecord::Stride(cx);
    cell.width = cx;
    cell.height = cy;
    cell.rows.assign(m_frame.begin(), m_frame.begin() + static_cast<ptrdiff_t>(cellStride) * cy);
    if (!rows || w <= 0 || h <= 0)
        return;
    // With cx = 110 and w = 98 this gives 7 / 2 + 2 = 5, so the picture fills columns 5 to 102. A
    // picture wider than the cell gets a negative left: cx = 50 and w = 98 give -24, and the copy
    // below then skips 24 source pixels.
    const int left = (cx - 5 - w) / 2 + 2;
    const int top = (cy - 5 - h) / 2 + 2;
    const int stride = ThumbRecord::Stride(w);
    const int x0 = std::max(0, left);
    const int x1 = std::min(cx, left + w);
    // A negative width would become a huge size_t in the memcpy.
    if (x1 <= x0)
        return;
    for (int y = std::max(0, top); y < std::min(cy, top + h); ++y) {
        // Both pictures are bottom-up: row r from the top is stored at height - 1 - r.
        const BYTE* src = rows + static_cast<ptrdiff_t>(h - 1 - (y - top)) * stride + (x0 - left) * 3;
        BYTE* dst = cell.rows.data() + static_cast<ptrdiff_t>(cy - 1 - y) * cellStride + x0 * 3;
        std::memcpy(dst, src, static_cast<size_t>(x1 - x0) * 3);
    }
}

BOOL CThumbMaker::DecodeThumbnail(const CString& path, const CString& cache, ThumbCell& cell,
                                  ThumbRecordToKeep& keep) const
{
    using namespace thumb_maker_impl;
    keep.record.reset();
    ThumbStamp stamp;
    // Taken before the decode: if the picture changes meanwhile, the record carries the older time
    // and misses at the next lookup.
    if (!ThGetPictureStamp(path, stamp))
        return FALSE;
    alignas(BITMAPINFOHEADER) BYTE info[kInfoBufferBytes] = {};
    auto* fitted = reinterpret_cast<BITMAPINFO*>(info);
    BYTE* bits = nullptr;
    const RECT whole = {-1, -1, -1, -1};
    if (!ThLoadFittedDib(fitted, &bits, nullptr, path, SIZE{m_box.cx, m_box.cy}, whole, 0, kThumbBackground) ||
        !bits)
        return FALSE;
    const int w = fitted->bmiHeader.biWidth;
    const int h = fitted->bmiHeader.biHeight;
    BOOL made = FALSE;
    auto record = std::make_unique<ThumbRecord>();
    // Cells and records hold three bytes a pixel, so no other depth is accepted. Init also refuses
    // a zero or negative height, and it copies the pixels, so bits can be freed below.
    if (fitted->bmiHeader.biBitCount == 24 && record->Init(w, h, bits)) {
        keep.path = GetRecordPath(cache, NameOf(path));
        keep.stamp = stamp;
        keep.record = std::move(record);
        MakeCellBitmap(cell, bits, w, h);
        made = TRUE;
    }
    ThFreeDibBits(bits);
    return made;
}

void CThumbMaker::KeepRecord(const ThumbRecordToKeep& keep)
{
    if (keep.record)
        keep.record->WriteThumbCache(keep.path, keep.stamp);
}

BOOL CThumbMaker::MakeThumbnail(const CString& path, const CString& cache, ThumbCell& cell) const
{
    ThumbRecordToKeep keep;
    const BOOL made = DecodeThumbnail(path, cache, cell, keep);
    KeepRecord(keep);
    return made;
}

BOOL CThumbMaker::LoadOrDecodeCell(const CString& path, const CString& cache, ThumbCell& cell,
                                   ThumbRecordToKeep& keep) const
{
    keep.record.reset();
    ThumbStamp stamp;
    ThumbRecord record;
    // A hit leaves keep empty, so KeepRecord does not rewrite the record. A missing, stale or
    // malformed record falls through to the decode.
    if (ThGetPictureStamp(path, stamp) &&
        record.ReadThumbCache(GetRecordPath(cache, thumb_maker_impl::NameOf(path)), stamp)) {
        MakeCellBitmap(cell, record.block, record.width, record.height);
        return TRUE;
    }
    return DecodeThumbnail(path, cache, cell, keep);
}

BOOL CThumbMaker::LoadOrMakeCell(const CString& path, const CString& cache, ThumbCell& cell) const
{
    ThumbRecordToKeep keep;
    const BOOL made = LoadOrDecodeCell(path, cache, cell, keep);
    KeepRecord(keep);
    return made;
}
