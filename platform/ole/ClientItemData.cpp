// An embedded item through data objects: the formats it offers on the clipboard, and an item made
// from an embedded object (or only the picture) that a data object offers.
#include "platform/ole/ClientItem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/base/Archive.h"
#include "platform/gdi/Dc.h"
#include "platform/ole/DataObject.h"
#include "platform/window/Clipboard.h"

namespace clientitem_data {

constexpr UINT kArchiveBuffer = 4096;

// Throws instead of returning null. The caller owns the block until a data source has taken it.
HGLOBAL BlockOf(const void* data, size_t size)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    if (!h)
        AfxThrowMemoryException();
    std::memcpy(GlobalLock(h), data, size);
    GlobalUnlock(h);
    return h;
}

constexpr LONG kMaxStaticSide = 30000; // as large a picture as the program takes anywhere
// HIMETRIC units are hundredths of a millimetre. Pixels count at a fixed 96 to the inch, whatever
// resolution the picture's header states.
constexpr int kHimetricPerInch = 2540;
constexpr int kPixelsPerInch = 96;

// Where the rows of a packed picture start, or 0 when the block cannot hold what its header says.
size_t PackedBitsOffset(const BYTE* p, size_t size)
{
    BITMAPINFOHEADER h;
    if (!p || size < sizeof h)
        return 0;
    std::memcpy(&h, p, sizeof h);
    const bool plainBits = h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 16 ||
                           h.biBitCount == 24 || h.biBitCount == 32;
    const bool plainForm = h.biCompression == BI_RGB || (h.biCompression == BI_BITFIELDS && h.biBitCount >= 16);
    // A negative height means rows stored top down. It is widened to 64 bits first, because
    // negating the lowest 32-bit value would overflow.
    const LONG height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    if (h.biSize < sizeof h || h.biSize > size || !plainBits || !plainForm || h.biWidth <= 0 ||
        h.biWidth > kMaxStaticSide || height <= 0 || height > kMaxStaticSide)
        return 0;
    // Zero means a full table for pictures of up to 8 bits, so 8 bits give 256 entries; deeper
    // pictures have a table only when the header counts one.
    uint64_t colours = h.biClrUsed;
    if (!colours && h.biBitCount <= 8)
        colours = uint64_t(1) << h.biBitCount;
    if (colours > 256)
        return 0;
    // With BI_BITFIELDS a plain 40-byte header is followed by three masks, 12 bytes in all; a
    // longer header holds them itself.
    const uint64_t masks = h.biCompression == BI_BITFIELDS && h.biSize == sizeof h ? 3 * sizeof(DWORD) : 0;
    const uint64_t offset = h.biSize + masks + colours * sizeof(RGBQUAD);
    // Rows are padded to 4 bytes, and 64-bit sums cannot wrap at these limits. A 24-bit picture of
    // 10 by 10 with no colour table has a stride of (240 + 31) / 32 * 4 = 32; its rows start at
    // 40, so the block needs at least 360 bytes.
    const uint64_t stride = (uint64_t(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    if (offset + stride * uint64_t(height) > size)
        return 0;
    return static_cast<size_t>(offset);
}

} // namespace clientitem_data

CLIPFORMAT COleClientItem::EmbeddedObjectFormat()
{
    static const auto cf = static_cast<CLIPFORMAT>(RegisterClipboardFormat("Embedded Object"));
    return cf;
}

CLIPFORMAT COleClientItem::ObjectDescriptorFormat()
{
    static const auto cf = static_cast<CLIPFORMAT>(RegisterClipboardFormat("Object Descriptor"));
    return cf;
}

void COleClientItem::GetClipboardData(COleDataSource* pDataSource, BOOL /*bIncludeLink*/, LPPOINT lpOffset,
                                      LPSIZE lpSize)
{
    using namespace clientitem_data;
    if (!pDataSource || !m_lpObject)
        AfxThrowOleException(E_UNEXPECTED);
    CSharedFile file(GMEM_MOVEABLE | GMEM_DDESHARE, kArchiveBuffer);
    {
        CArchive ar(&file, CArchive::store, kArchiveBuffer);
        WriteItemFlat(ar);
        // Closing flushes the archive's buffer into the file, which must happen before the block
        // is detached.
        ar.Close();
    }
    HGLOBAL hEmbedded = file.Detach();
    if (!hEmbedded)
        AfxThrowMemoryException();

    OBJECTDESCRIPTOR od{};
    od.cbSize = sizeof od;
    m_lpObject->GetUserClassID(&od.clsid);
    od.dwDrawAspect = DVASPECT_CONTENT;
    // A size given by the caller wins, then the extent noted earlier; the object is asked only
    // when none is noted.
    SIZE extent{0, 0};
    if (lpSize)
        extent = *lpSize;
    else if (!GetCachedExtent(&extent))
        GetExtent(&extent);
    od.sizel = extent;
    if (lpOffset)
        od.pointl = *lpOffset;
    // A block belongs to this method until CacheGlobalData succeeds, then to the source. A failure
    // in the first step therefore frees both blocks, one in the second only the descriptor.
    HGLOBAL hDescriptor = nullptr;
    try {
        hDescriptor = BlockOf(&od, sizeof od);
        pDataSource->CacheGlobalData(EmbeddedObjectFormat(), hEmbedded);
    } catch (CException*) {
        GlobalFree(hEmbedded);
        if (hDescriptor)
            GlobalFree(hDescriptor);
        throw;
    }
    try {
        pDataSource->CacheGlobalData(ObjectDescriptorFormat(), hDescriptor);
    } catch (CException*) {
        GlobalFree(hDescriptor);
        throw;
    }
}

BOOL COleClientItem::CanCreateFromData(COleDataObject* pDataObject)
{
    return pDataObject && pDataObject->IsDataAvailable(EmbeddedObjectFormat());
}

BOOL COleClientItem::CreateFromData(COleDataObject* pDataObject)
{
    using namespace clientitem_data;
    if (m_lpObject || !pDataObject)
        return FALSE;
    CFile* pFile = pDataObject->GetFileData(EmbeddedObjectFormat());
    if (!pFile)
        return FALSE;
    BOOL bMade = FALSE;
    try {
        CArchive ar(pFile, CArchive::load, kArchiveBuffer);
        ReadItemFlat(ar);
        ar.Close();
        // A record can be read without error and still hold no object, so the object itself
        // decides.
        bMade = m_lpObject != nullptr;
    } catch (CException* e) {
        e->Delete();
        // Reading can fail after the object was made, so it is dropped unsaved.
        Release(OLECLOSE_NOSAVE);
    }
    // The archive, local to the try block, is already destroyed on either path, so nothing uses
    // the file any more.
    delete pFile;
    return bMade;
}

BOOL COleClientItem::CreateStaticFromData(COleDataObject* pDataObject)
{
    if (m_lpObject || m_hCache || !pDataObject)
        return FALSE;
    HGLOBAL hPicture = pDataObject->GetGlobalData(CF_DIB);
    if (!hPicture)
        return FALSE;
    const auto* p = static_cast<const BYTE*>(GlobalLock(hPicture));
    // GlobalSize may exceed the size first asked for; trailing bytes pass, since PackedBitsOffset
    // only demands enough of them.
    std::vector<BYTE> picture(p, p + GlobalSize(hPicture));
    GlobalUnlock(hPicture);
    GlobalFree(hPicture);
    return SetStaticPicture(std::move(picture));
}

BOOL COleClientItem::SetStaticPicture(std::vector<BYTE> picture)
{
    using namespace clientitem_data;
    const BYTE* p = picture.data();
    HENHMETAFILE hLook = nullptr;
    CSize extent;
    if (const size_t bits = PackedBitsOffset(p, picture.size())) {
        const auto* info = reinterpret_cast<const BITMAPINFO*>(p);
        const int w = info->bmiHeader.biWidth;
        const int h = std::abs(info->bmiHeader.biHeight);
        // A picture 192 pixels wide becomes 192 * 2540 / 96 = 5080 units, or 50.8 mm. The height's
        // sign is dropped here but stays in the header, where StretchDIBits reads the row order.
        extent = CSize(MulDiv(w, kHimetricPerInch, kPixelsPerInch), MulDiv(h, kHimetricPerInch, kPixelsPerInch));
        CMetaFileDC mf;
        RECT frame = {0, 0, extent.cx, extent.cy};
        if (mf.CreateEnhanced(nullptr, nullptr, &frame, nullptr)) {
            const int rows = StretchDIBits(mf.GetSafeHdc(), 0, 0, w, h, 0, 0, w, h, p + bits, info, DIB_RGB_COLORS,
                                           SRCCOPY);
            // The recording has to be closed even when no rows were drawn, since only then is
            // there a handle to delete.
            hLook = mf.CloseEnhanced();
            if (rows <= 0 && hLook) {
                DeleteEnhMetaFile(hLook);
                hLook = nullptr;
            }
        }
    }
    // Up to here the item is unchanged, so a refused picture leaves any earlier look in place.
    if (!hLook)
        return FALSE;
    if (m_hCache)
        DeleteEnhMetaFile(m_hCache);
    m_hCache = hLook;
    m_sizeCache = extent;
    // Kept so the item's record carries the picture: the look alone could not be written.
    m_staticPicture = std::move(picture);
    // A static item counts as loaded although m_lpObject stays null.
    SetState(loadedState);
    return TRUE;
}

void COleClientItem::UpdateLink()
{
    UpdateCache();
}
