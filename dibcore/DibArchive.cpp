// Pictures, regions and gradient records in archives.
#include "dibcore/Dib.h"
#include "dibcore/DibInternal.h"
#include "dibcore/DibRegion.h"
#include "dibcore/FillEffect.h"
#include "dibcore/PictureIo.h"
#include "platform/base/Archive.h"
#include "platform/base/Exceptions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

IMPLEMENT_SERIAL(CDib, CObject, 1)
IMPLEMENT_SERIAL(CDibRegion, CObject, 1)

namespace dibcore_archive {

// JPEG quality of pictures kept in archives: high, because every save decodes and encodes again.
constexpr int kArchiveJpegQuality = 95;
// Largest colour table a BMP file image may carry after its 40-byte header.
constexpr DWORD kMaxInfoBytes = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);

// Read takes a UINT count, so large blocks go in pieces of at most 1 GiB: 1.6 billion bytes take
// two calls. A short piece throws endOfFile, so callers have no result to test; n = 0 reads
// nothing.
void ReadExactly(CArchive& ar, void* p, std::size_t n)
{
    BYTE* dst = static_cast<BYTE*>(p);
    while (n > 0) {
        const UINT chunk = static_cast<UINT>(std::min<std::size_t>(n, 1u << 30));
        if (ar.Read(dst, chunk) != chunk)
            AfxThrowArchiveException(CArchiveException::endOfFile);
        dst += chunk;
        n -= chunk;
    }
}

// Cuts the block as ReadExactly does; the pieces still form one unbroken run of bytes in the
// archive.
void WriteAll(CArchive& ar, const void* p, std::size_t n)
{
    const BYTE* src = static_cast<const BYTE*>(p);
    while (n > 0) {
        const UINT chunk = static_cast<UINT>(std::min<std::size_t>(n, 1u << 30));
        ar.Write(src, chunk);
        src += chunk;
        n -= chunk;
    }
}

// The archive must still hold n bytes before anything is allocated for them.
void NeedBytes(CArchive& ar, unsigned long long n)
{
    if (ar.GetBytesLeft() < n)
        AfxThrowArchiveException(CArchiveException::endOfFile);
}

} // namespace dibcore_archive

// Loading checks the file header, then the info header, then the bytes left, before it allocates
// rows. Everything is read into a local picture and swapped in at the end, so an exception on the
// way leaves this picture as it was.
void CDib::Serialize(CArchive& ar)
{
    using namespace dibcore_archive;
    if (ar.IsStoring()) {
        std::vector<BYTE> bytes;
        // The whole file image is built in memory first, so a failure here throws before a byte is
        // written.
        if (!dibcore_internal::BuildBmpFile(*this, bytes))
            AfxThrowArchiveException(CArchiveException::genericException);
        WriteAll(ar, bytes.data(), bytes.size());
        return;
    }
    BITMAPFILEHEADER fh{};
    ReadExactly(ar, &fh, sizeof(fh));
    // The lower bound must be tested before the subtraction, which is unsigned and would wrap.
    // Accepted offsets run from 14 + 40 = 54 to 14 + 1064 = 1078.
    if (fh.bfType != DIB_HEADER_MARKER || fh.bfOffBits < sizeof(fh) + sizeof(BITMAPINFOHEADER) ||
        fh.bfOffBits - sizeof(fh) > kMaxInfoBytes)
        AfxThrowArchiveException(CArchiveException::badIndex);
    const DWORD infoBytes = fh.bfOffBits - static_cast<DWORD>(sizeof(fh));
    std::vector<BYTE> info(kMaxInfoBytes, 0);
    ReadExactly(ar, info.data(), infoBytes);
    BITMAPINFOHEADER ih;
    std::memcpy(&ih, info.data(), sizeof(ih));
    int w = 0, h = 0, colours = 0;
    bool topDown = false;
    // The colours the header calls for must lie within the bytes just read: 256 colours need
    // infoBytes of 1064.
    if (ih.biSize != sizeof(BITMAPINFOHEADER) || !dibcore_internal::CheckHeader(ih, w, h, topDown, colours) ||
        sizeof(ih) + sizeof(RGBQUAD) * std::size_t(colours) > infoBytes)
        AfxThrowArchiveException(CArchiveException::badIndex);
    const std::size_t stride = DibLineBytes(w, ih.biBitCount);
    NeedBytes(ar, static_cast<unsigned long long>(stride) * h);
    // The rows are read over whole: clearing them first would be one more pass over a large picture.
    BITMAPINFO* pNewBMI = nullptr;
    BYTE* pNewBits = nullptr;
    if (!dibcore_internal::AllocateUncleared(ih.biBitCount, w, h, pNewBMI, pNewBits))
        AfxThrowMemoryException();
    // From Adopt on, pic owns both blocks, so its destructor frees them if a later read throws.
    CDib pic;
    pic.Adopt(pNewBMI, pNewBits);
    // A table shorter than the depth allows replaces only the first entries; the rest keep the
    // grey ramp from AllocateUncleared.
    if (colours > 0)
        std::memcpy(pic.m_pBMI->bmiColors, info.data() + sizeof(ih), sizeof(RGBQUAD) * std::size_t(colours));
    pic.m_pBMI->bmiHeader.biXPelsPerMeter = ih.biXPelsPerMeter;
    pic.m_pBMI->bmiHeader.biYPelsPerMeter = ih.biYPelsPerMeter;
    ReadExactly(ar, pic.m_pBits, stride * h);
    if (topDown)
        pic.Mirror(DIB_MIRROR_VERT);
    Swap(pic);
}

// Encodes completely before writing, so each FALSE return leaves the archive untouched.
BOOL CDib::SaveArAsJpeg(CArchive& ar, int nForm)
{
    if (!IsValid() || GetBitCount() == 32)
        return FALSE;
    std::vector<BYTE> bgra;
    std::vector<BYTE> jpeg;
    if (!dibcore_internal::DibToBgra(*this, nullptr, bgra) ||
        !dibcore_io::EncodeBuffer(dibcore_io::kTypeJpeg, GetImgWidth(), GetImgHeight(), bgra.data(), false,
                                  dibcore_archive::kArchiveJpegQuality, jpeg) ||
        jpeg.size() > 0xFFFFFFFFu)
        return FALSE;
    ar << static_cast<DWORD>(nForm) << static_cast<DWORD>(jpeg.size());
    dibcore_archive::WriteAll(ar, jpeg.data(), jpeg.size());
    return TRUE;
}

// Starts at the length: the caller must already have read the form value that SaveArAsJpeg puts in
// front.
BOOL CDib::ReadArAsJpeg(CArchive& ar)
{
    DWORD size = 0;
    ar >> size;
    // A refusal here has consumed only the length, while one after decoding has consumed the JPEG
    // data too, so the archive position after FALSE differs.
    if (size == 0 || size > ar.GetBytesLeft())
        return FALSE;
    std::vector<BYTE> jpeg(size);
    dibcore_archive::ReadExactly(ar, jpeg.data(), size);
    dibcore_io::Decoded decoded;
    CDib pic;
    // The tests run in order and stop at the first failure; the last step makes the result 24 bits
    // whatever depth the decoded picture had.
    if (dibcore_io::TypeFromContent(jpeg.data(), jpeg.size()) != dibcore_io::kTypeJpeg ||
        !dibcore_io::DecodeBuffer(jpeg.data(), jpeg.size(), dibcore_io::kTypeJpeg, decoded) ||
        !dibcore_internal::DibFromDecoded(decoded, pic, nullptr) || !pic.ConvertTo24Bit())
        return FALSE;
    Swap(pic);
    return TRUE;
}

void CDibRegion::Serialize(CArchive& ar)
{
    using namespace dibcore_archive;
    if (ar.IsStoring()) {
        if (!IsValid())
            AfxThrowArchiveException(CArchiveException::genericException);
        ar << static_cast<LONG>(m_nWidth) << static_cast<LONG>(m_nHeight);
        WriteAll(ar, m_pBits, static_cast<std::size_t>(GetLineBytes()) * m_nHeight);
        return;
    }
    LONG w = 0;
    LONG h = 0;
    ar >> w >> h;
    if (!DibSizeAllowed(w, h))
        AfxThrowArchiveException(CArchiveException::badIndex);
    // Must equal the byte count the storing branch writes. A 100 x 50 region has 16-byte rows, 800
    // bytes in all.
    const std::size_t bytes = DibLineBytes(w, 1) * static_cast<std::size_t>(h);
    NeedBytes(ar, bytes);
    CDibRegion r;
    if (!r.InitRegion(w, h, 255))
        AfxThrowMemoryException();
    ReadExactly(ar, r.m_pBits, bytes);
    Swap(r);
}

// A null pFill neither reads nor writes, so storing and loading must agree on whether a record is
// there.
void SerializeFillPar(CArchive& ar, _FillEffect* pFill)
{
    if (pFill == nullptr)
        return;
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(pFill->crBegin) << static_cast<DWORD>(pFill->crEnd)
           << static_cast<LONG>(pFill->nFillMode) << static_cast<LONG>(pFill->nFillOrientation)
           << static_cast<LONG>(pFill->nFillStyle);
        return;
    }
    DWORD begin = 0, end = 0;
    LONG mode = 0, orientation = 0, style = 0;
    // Read into locals in the order stored, so an exception part-way leaves *pFill unchanged.
    ar >> begin >> end >> mode >> orientation >> style;
    *pFill = _FillEffect{begin, end, mode, orientation, style};
}
