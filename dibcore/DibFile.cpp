/*
 * Turns picture files into CDib bitmaps and back, and answers questions about files: their type,
 * their header, why one will not open. A load first tries ReadPlainBmp, which reads rows straight
 * from a simple BMP, and otherwise goes through DecodeFile and DibFromDecoded. Decoded pixels run
 * from the top row down while CDib rows run from the bottom up, so the loops that copy between
 * them flip the rows. Loaders build a separate picture and hand it over with Swap or Adopt as the
 * last step, so a failed load leaves the old picture in place. File types are judged by content,
 * by name or by both, depending on whether the file exists yet and how quickly the answer is
 * needed.
 */
#include "dibcore/DibFile.h"

#include "dibcore/Dib.h"
#include "dibcore/DibInternal.h"
#include "dibcore/PictureIo.h"
#include "dibcore/PictureWrite.h"
#include "dibcore/Resample.h"

#include "platform/base/FileSystem.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <filesystem>
#include <vector>

namespace dibcore_internal {

// True only for an 8-bit picture whose colour table maps each index to the grey of the same value,
// so that a pixel's byte can be read directly as its grey level. A reversed or shortened grey
// table does not qualify.
bool IsGreyRamp(const CDib& pic)
{
    if (pic.GetBitCount() != 8 || pic.GetColorCount() != 256)
        return false;
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD& q = pic.m_pBMI->bmiColors[i];
        if (q.rgbBlue != i || q.rgbGreen != i || q.rgbRed != i)
            return false;
    }
    return true;
}

// Builds the bitmap in raw blocks from Allocate and gives them to pic only at the end. Without
// pAlpha the result is paletted, 32-bit with alpha, or 24-bit; with pAlpha the picture is 24-bit
// and the alpha goes into its own 8-bit picture.
bool DibFromDecoded(const dibcore_io::Decoded& in, CDib& pic, CDib* pAlpha)
{
    const int w = in.width;
    const int h = in.height;
    BITMAPINFO* pBMI = nullptr;
    BYTE* pBits = nullptr;
    // The indexed form is kept only when no separate alpha is asked for, the picture has none, and
    // there is exactly one index per pixel. Anything else is built from the bgra pixels.
    const bool paletted = pAlpha == nullptr && !in.hasAlpha && !in.palette.empty() && in.indexes.size() == std::size_t(w) * h;
    if (paletted) {
        const int n = static_cast<int>(in.palette.size());
        // The smallest depth that holds the palette: 2 colours give 1 bit, 3 to 16 give 4 bits,
        // more give 8.
        int bits = n <= 2 ? 1 : n <= 16 ? 4 : 8;
        // A file stored at a greater depth keeps it: 5 colours would fit 4 bits, but an 8-bit file
        // stays at 8.
        if ((in.fileBitCount == 4 || in.fileBitCount == 8) && in.fileBitCount > bits)
            bits = in.fileBitCount;
        if (!CDib::Allocate(bits, w, h, 0, pBMI, pBits))
            return false;
        const int slots = 1 << bits;
        // Slots past the palette become black, so the table is full for the depth: 5 colours at 4
        // bits leave slots 5 to 15 black.
        for (int i = 0; i < slots; ++i)
            pBMI->bmiColors[i] = i < n ? in.palette[i] : RGBQUAD{0, 0, 0, 0};
        const std::size_t stride = DibLineBytes(w, bits);
        for (int y = 0; y < h; ++y) {
            // Row 0 of the source is the top one and goes to the last row in memory; with h = 3, y
            // = 0 lands in row 2.
            BYTE* row = pBits + stride * static_cast<std::size_t>(h - 1 - y);
            const BYTE* idx = in.indexes.data() + static_cast<std::size_t>(y) * w;
            if (bits == 8) {
                std::memcpy(row, idx, static_cast<std::size_t>(w));
            } else {
                // Pixels are merged into the bytes with OR below, so the row has to start at zero.
                std::memset(row, 0, stride);
                for (int x = 0; x < w; ++x) {
                    // The leftmost pixel takes the highest bits of a byte. At 4 bits, x = 5 goes
                    // to the low half of byte 2; at 1 bit, x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
                    if (bits == 4)
                        row[x / 2] |= static_cast<BYTE>((idx[x] & 0x0F) << ((x % 2) ? 0 : 4));
                    else if (idx[x] & 1)
                        row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
                }
            }
        }
        pic.Adopt(pBMI, pBits);
        return true;
    }
    // The fourth byte is kept only when the caller takes no separate alpha picture; otherwise the
    // alpha would be stored twice.
    const int bits = (pAlpha == nullptr && in.hasAlpha) ? 32 : 24;
    if (!CDib::Allocate(bits, w, h, 0, pBMI, pBits))
        return false;
    const std::size_t stride = DibLineBytes(w, bits);
    const int step = bits / 8;
    for (int y = 0; y < h; ++y) {
        BYTE* row = pBits + stride * static_cast<std::size_t>(h - 1 - y);
        const BYTE* src = in.bgra.data() + static_cast<std::size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x, row += step, src += 4) {
            row[0] = src[0];
            row[1] = src[1];
            row[2] = src[2];
            if (step == 4)
                row[3] = src[3];
        }
    }
    if (pAlpha != nullptr) {
        if (in.hasAlpha) {
            CDib alpha;
            if (!alpha.InitDibData(8, w, h, 255)) {
                // pic has not adopted the two blocks yet, so they must be released here or they
                // would leak.
                std::free(pBMI);
                std::free(pBits);
                return false;
            }
            const std::size_t astride = DibLineBytes(w, 8);
            for (int y = 0; y < h; ++y) {
                BYTE* row = alpha.m_pBits + astride * static_cast<std::size_t>(h - 1 - y);
                const BYTE* src = in.bgra.data() + static_cast<std::size_t>(y) * w * 4;
                for (int x = 0; x < w; ++x)
                    row[x] = src[4 * x + 3];
            }
            // Nothing after this point can fail, so the caller's alpha changes only together with
            // pic.
            pAlpha->Swap(alpha);
        } else {
            // An emptied alpha picture tells the caller that the source had none; InitFrameDib and
            // Convert test it with IsValid.
            pAlpha->Free();
        }
    }
    pic.Adopt(pBMI, pBits);
    return true;
}

// Gives top-down rows of four bytes a pixel without padding. The alpha comes from pAlpha when that
// is valid, else from the fourth byte of a 32-bit picture, else it is 255 throughout.
bool DibToBgra(const CDib& pic, const CDib* pAlpha, std::vector<BYTE>& bgra)
{
    if (!pic.IsValid())
        return false;
    const int w = pic.GetImgWidth();
    const int h = pic.GetImgHeight();
    CDib scaled;
    const CDib* alpha = (pAlpha != nullptr && pAlpha->IsValid()) ? pAlpha : nullptr;
    // An alpha picture of another size is scaled in a copy, because the caller's own is const and
    // must stay as it is.
    if (alpha != nullptr && (alpha->GetImgWidth() != w || alpha->GetImgHeight() != h)) {
        if (!scaled.CopyDib(alpha) || !scaled.Scale(w, h, DIB_SCALE_SMOOTH))
            return false;
        alpha = &scaled;
    }
    try {
        bgra.resize(static_cast<std::size_t>(w) * h * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const bool own = pic.GetBitCount() == 32;
    for (int y = 0; y < h; ++y) {
        BYTE* dst = bgra.data() + static_cast<std::size_t>(y) * w * 4;
        // Converts the top-down output row into the bottom-up row that GetPixelQuad is asked for;
        // picture and alpha use the same one.
        const int sy = h - 1 - y;
        for (int x = 0; x < w; ++x, dst += 4) {
            const RGBQUAD q = pic.GetPixelQuad(x, sy);
            dst[0] = q.rgbBlue;
            dst[1] = q.rgbGreen;
            dst[2] = q.rgbRed;
            if (alpha != nullptr) {
                const RGBQUAD a = alpha->GetPixelQuad(x, sy);
                // The alpha picture may be of any depth, so its colour is reduced to a single grey
                // level, which becomes the opacity.
                dst[3] = Grey(a.rgbRed, a.rgbGreen, a.rgbBlue);
            } else {
                dst[3] = own ? q.rgbReserved : 255;
            }
        }
    }
    return true;
}

// Puts the whole BMP file in memory, the header part from BmpHeader followed by the rows as they
// lie. On failure bytes may be left holding only part of it, so it counts only when the result is
// true.
bool BuildBmpFile(const CDib& pic, std::vector<BYTE>& bytes)
{
    if (!pic.IsValid())
        return false;
    const std::size_t image = static_cast<std::size_t>(pic.GetLineBytes()) * pic.GetImgHeight();
    try {
        if (!dibcore_write::BmpHeader(pic, bytes))
            return false;
        bytes.insert(bytes.end(), pic.m_pBits, pic.m_pBits + image);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Accepts uncompressed headers of 1, 4, 8, 24 or 32 bits and gives the height as a positive
// number, with the row order in topDown. The outputs are meaningful only when it returns true, as
// some are set before the size is judged.
bool CheckHeader(const BITMAPINFOHEADER& h, int& width, int& height, bool& topDown, int& colours)
{
    // Longer headers that begin with the same fields are let through, so a colour table must be
    // looked for biSize bytes in and not at bmiColors.
    if (h.biSize < sizeof(BITMAPINFOHEADER))
        return false;
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    if (h.biCompression != BI_RGB)
        return false;
    // The lowest LONG has no positive counterpart, and negating it below would overflow.
    if (h.biHeight == static_cast<LONG>(0x80000000u))
        return false;
    width = h.biWidth;
    topDown = h.biHeight < 0;
    height = topDown ? -h.biHeight : h.biHeight;
    if (!DibSizeAllowed(width, height))
        return false;
    colours = ThCalDibColorCount(&h);
    return true;
}

bool WritePicture(const char* path, int type, const CDib& pic, const CDib* pAlpha, int quality)
{
    return dibcore_write::WritePictureFile(path, type, pic, pAlpha, quality);
}

// A plain bottom-up 24-bit BMP (and with withGrey also an 8-bit one with a full colour table),
// as this library and the page renderer write them, read straight into the picture's rows: such
// pictures can be hundreds of megabytes, which a decoder would hold several times over. false
// for any other file (the decoder reads those), and for one whose rows are cut short.
bool ReadPlainBmp(const char* path, CDib& out, bool withGrey)
{
    // Only a regular file is opened, without waiting on a FIFO or a device.
    const int fd = MvOpenRegularFile(path);
    // Once fdopen succeeds the stream owns the descriptor and fclose closes both. If it fails the
    // descriptor is still separate and is closed by hand.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(fd >= 0 ? ::fdopen(fd, "rb") : nullptr, &std::fclose);
    if (fd >= 0 && !f)
        ::close(fd);
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER ih;
    if (!f || std::fread(&fh, sizeof fh, 1, f.get()) != 1 || std::fread(&ih, sizeof ih, 1, f.get()) != 1)
        return false;
    // A colour count of 0 stands for the full table of the depth, so both 0 and 256 mean 256
    // entries here.
    const bool grey = withGrey && ih.biBitCount == 8 && (ih.biClrUsed == 0 || ih.biClrUsed == 256);
    // The sides and the pixel count are bounded before any size is worked out from them, so the
    // products below stay in range. A negative height, meaning top-down rows, is left to the
    // decoder.
    if (fh.bfType != DIB_HEADER_MARKER || ih.biSize != sizeof ih || ih.biPlanes != 1 ||
        (ih.biBitCount != 24 && !grey) || ih.biCompression != BI_RGB || (!grey && ih.biClrUsed != 0) ||
        ih.biWidth <= 0 || ih.biHeight <= 0 || ih.biWidth > DIB_MAX_SIDE || ih.biHeight > DIB_MAX_SIDE ||
        static_cast<long long>(ih.biWidth) * ih.biHeight > DIB_MAX_PIXELS)
        return false;
    const std::size_t table = grey ? 256 * sizeof(RGBQUAD) : 0;
    // The rows may not begin inside the headers or the table: the offset must be at least 54 for
    // 24 bits and 1078 for 8 bits with its 1024-byte table.
    if (fh.bfOffBits < sizeof fh + sizeof ih + table)
        return false;
    struct stat st {};
    // Rows are padded to whole groups of four bytes: a 24-bit row 5 pixels wide uses 15 bytes and
    // takes 16.
    const std::size_t stride = WIDTHBYTES(static_cast<DWORD>(ih.biWidth) * ih.biBitCount);
    const std::size_t rows = stride * static_cast<std::size_t>(ih.biHeight);
    // The file's length is checked before the picture is allocated, so a short file whose header
    // names a huge size costs no memory.
    if (::fstat(::fileno(f.get()), &st) != 0 ||
        static_cast<unsigned long long>(st.st_size) < fh.bfOffBits + rows)
        return false;
    CDib pic;
    // The order of these steps matters. The two header reads have left the file position at the
    // colour table, which is read from there, and only then does the seek go to the rows. The
    // stride test makes sure that one read of all rows fits the picture's own layout.
    if (!pic.InitDibData(ih.biBitCount, ih.biWidth, ih.biHeight, 0) ||
        static_cast<std::size_t>(pic.GetLineBytes()) != stride ||
        (grey && std::fread(pic.m_pBMI->bmiColors, 1, table, f.get()) != table) ||
        std::fseek(f.get(), static_cast<long>(fh.bfOffBits), SEEK_SET) != 0 ||
        std::fread(pic.m_pBits, 1, rows, f.get()) != rows)
        return false;
    // The fourth byte of a table entry carries no colour and a file may hold anything there, so it
    // is cleared.
    for (std::size_t i = 0; grey && i < 256; ++i)
        pic.m_pBMI->bmiColors[i].rgbReserved = 0;
    // Row padding is zero, as in every picture made here, whatever the file held.
    const std::size_t used = static_cast<std::size_t>(ih.biWidth) * (ih.biBitCount / 8);
    if (used < stride)
        for (int y = 0; y < ih.biHeight; ++y)
            std::memset(pic.RowBits(y) + used, 0, stride - used);
    // The resolution is kept for callers of this function; ReadPlainAsDecoded clears it again.
    pic.m_pBMI->bmiHeader.biXPelsPerMeter = ih.biXPelsPerMeter;
    pic.m_pBMI->bmiHeader.biYPelsPerMeter = ih.biYPelsPerMeter;
    // Each failure above returns before this swap, so out is untouched unless the whole file was
    // read.
    out.Swap(pic);
    return true;
}

} // namespace dibcore_internal

namespace dibcore_dibfile {

// The header of a bottom-up picture without colour table, as ThReadBmpInfo gives it for a file.
void FillInfoHeader(BITMAPINFO* pInfo, int w, int h, int bits)
{
    // Only the header is cleared and written. The colour table behind it, for which callers
    // reserve room, is left as it was.
    std::memset(pInfo, 0, sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER& ih = pInfo->bmiHeader;
    ih.biSize = sizeof(BITMAPINFOHEADER);
    ih.biWidth = w;
    ih.biHeight = h;
    ih.biPlanes = 1;
    ih.biBitCount = static_cast<WORD>(bits);
    ih.biCompression = BI_RGB;
    // The size is capped before the cast, so that a very large picture gives the highest DWORD
    // instead of a wrapped, small number.
    ih.biSizeImage =
        static_cast<DWORD>(mv_min<std::size_t>(DibLineBytes(w, bits) * std::size_t(h), 0xFFFFFFFFu));
}

// A normalised copy of a header, its colour table and rows.
bool CopyFromHeader(CDib& dib, const BITMAPINFO* pBMI, const BYTE* pBits)
{
    // Brings an accepted header into the library's own form: a plain header, a full colour table
    // and bottom-up rows. dib is changed only by the Adopt at the end, after everything has been
    // read from pBMI and pBits. The caller must supply as many table entries and rows as the
    // header implies, since their lengths cannot be checked here.
    if (pBMI == nullptr || pBits == nullptr)
        return false;
    int w = 0;
    int h = 0;
    bool topDown = false;
    int colours = 0;
    if (!dibcore_internal::CheckHeader(pBMI->bmiHeader, w, h, topDown, colours))
        return false;
    const int bits = pBMI->bmiHeader.biBitCount;
    BITMAPINFO* pNew = nullptr;
    BYTE* pNewBits = nullptr;
    if (!CDib::Allocate(bits, w, h, 0, pNew, pNewBits))
        return false;
    pNew->bmiHeader.biXPelsPerMeter = pBMI->bmiHeader.biXPelsPerMeter;
    pNew->bmiHeader.biYPelsPerMeter = pBMI->bmiHeader.biYPelsPerMeter;
    if (bits <= 8) {
        // The table follows the header at its stated length, so behind a 108-byte header it starts
        // at byte 108, while bmiColors would point into the header itself.
        const RGBQUAD* table =
            reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(pBMI) + pBMI->bmiHeader.biSize);
        const int slots = 1 << bits;
        // The new table has a slot for each index of the depth. With 10 colours at 4 bits, slots
        // 10 to 15 become black and an index of 12 still finds an entry.
        for (int i = 0; i < slots; ++i)
            pNew->bmiColors[i] = i < colours ? table[i] : RGBQUAD{0, 0, 0, 0};
    }
    const std::size_t stride = DibLineBytes(w, bits);
    for (int y = 0; y < h; ++y) {
        // Top-down rows are read in reverse: with h = 3, new row 0 comes from source row 2.
        const int sy = topDown ? h - 1 - y : y;
        std::memcpy(pNewBits + stride * std::size_t(y), pBits + stride * std::size_t(sy), stride);
    }
    dib.Adopt(pNew, pNewBits);
    return true;
}

} // namespace dibcore_dibfile

BOOL CDib::InitDibData(const BITMAPINFO* pBMI, const BYTE* pBits)
{
    return dibcore_dibfile::CopyFromHeader(*this, pBMI, pBits) ? TRUE : FALSE;
}

namespace dibcore_dibfile {

// A header exactly as this library makes its own pictures (bottom-up rows, a full colour table):
// there is nothing to normalise, and a copy of a picture of many megabytes is spared.
bool AlreadyNormal(const BITMAPINFO* pBMI, const BYTE* pBits)
{
    if (pBMI == nullptr || pBits == nullptr)
        return false;
    const BITMAPINFOHEADER& h = pBMI->bmiHeader;
    int w = 0;
    int height = 0;
    bool topDown = false;
    int colours = 0;
    if (!dibcore_internal::CheckHeader(h, w, height, topDown, colours) || topDown)
        return false;
    // The header this library would write for the same size, depth and resolution, compared byte
    // for byte below. Fields not set here, such as biClrImportant, must therefore be zero in the
    // given header too.
    BITMAPINFOHEADER normal{};
    normal.biSize = sizeof(BITMAPINFOHEADER);
    normal.biWidth = w;
    normal.biHeight = height;
    normal.biPlanes = 1;
    normal.biBitCount = h.biBitCount;
    normal.biCompression = BI_RGB;
    normal.biSizeImage = static_cast<DWORD>(DibLineBytes(w, h.biBitCount) * static_cast<std::size_t>(height));
    normal.biXPelsPerMeter = h.biXPelsPerMeter;
    normal.biYPelsPerMeter = h.biYPelsPerMeter;
    // A full table has to be stated outright: an 8-bit header with 0 here instead of 256 is not
    // normal, and PrepareTrueImg makes a copy of it.
    normal.biClrUsed = static_cast<DWORD>(h.biBitCount <= 8 ? 1 << h.biBitCount : 0);
    return std::memcmp(&normal, &h, sizeof normal) == 0;
}

} // namespace dibcore_dibfile

// Brings this picture's own header and rows into normal form, doing nothing when they already are.
// When the copy fails the picture ends up empty and the result is FALSE, so the old contents do
// not survive a failure.
BOOL CDib::PrepareTrueImg()
{
    if (dibcore_dibfile::AlreadyNormal(m_pBMI, m_pBits))
        return TRUE;
    BITMAPINFO* pBMI = m_pBMI;
    BYTE* pBits = m_pBits;
    CDib fresh;
    // The copy must be finished before Free, because it reads from the picture that Free empties.
    const bool ok = dibcore_dibfile::CopyFromHeader(fresh, pBMI, pBits);
    Free();
    if (!ok)
        return FALSE;
    Swap(fresh);
    return TRUE;
}

namespace dibcore_dibfile {

// A plain BMP read straight into pic, as the decoder would give it (no resolution, no alpha):
// the pane's history and the renderer write such files, up to hundreds of megabytes.
bool ReadPlainAsDecoded(LPCTSTR pszPath, CDib& pic)
{
    if (!dibcore_internal::ReadPlainBmp(pszPath, pic, false))
        return false;
    pic.m_pBMI->bmiHeader.biXPelsPerMeter = pic.m_pBMI->bmiHeader.biYPelsPerMeter = 0;
    return true;
}

} // namespace dibcore_dibfile

// Gives 1 on success and -1 on failure, when the present picture is kept. A source with alpha
// becomes a 32-bit picture, as no separate alpha is asked for.
int CDib::InitDibData(LPCTSTR pszPath)
{
    // A plain 24-bit BMP goes straight into the rows, at the picture's own size in memory.
    CDib plain;
    if (dibcore_dibfile::ReadPlainAsDecoded(pszPath, plain)) {
        Swap(plain);
        return 1;
    }
    dibcore_io::Decoded decoded;
    if (!dibcore_io::DecodeFile(pszPath, decoded))
        return -1;
    CDib pic;
    if (!dibcore_internal::DibFromDecoded(decoded, pic, nullptr))
        return -1;
    Swap(pic);
    return 1;
}

// Loads a picture with its alpha kept apart, taking the alpha from the file itself or, failing
// that, from its companion file. It gives 1 or 0, unlike the 1 or -1 of InitDibData. pAlpha must
// come in as null or as a picture made with new; on success the caller owns what it receives,
// which is null when there is no alpha.
int CDib::InitFrameDib(CDib*& pAlpha, LPCTSTR pszPath)
{
    // The old alpha goes first, so after a failure pAlpha is null although this picture is
    // unchanged.
    delete pAlpha;
    pAlpha = nullptr;
    CDib pic;
    CDib* alpha = new CDib;
    if (!dibcore_dibfile::ReadPlainAsDecoded(pszPath, pic)) {
        dibcore_io::Decoded decoded;
        if (!dibcore_io::DecodeFile(pszPath, decoded) || !dibcore_internal::DibFromDecoded(decoded, pic, alpha)) {
            delete alpha;
            return 0;
        }
    }
    // Reached with an empty alpha after a plain BMP, which carries none, and after a decoded file
    // without alpha. A missing or unreadable companion is no error; the picture then simply has no
    // alpha.
    if (!alpha->IsValid()) {
        const CString companion = ConAphpaFileName(pszPath);
        if (alpha->InitRgnDib(companion) == 0) {
            delete alpha;
            alpha = nullptr;
        }
    }
    Swap(pic);
    pAlpha = alpha;
    return 1;
}

int CDib::InitRgnDib(LPCTSTR pszPath)
{
    // Only the grey levels are kept, which a plain file gives as the decoder would.
    CDib pic;
    // The direct reader is tried first, here also for 8-bit files with a full table, and the
    // general loader takes over when it refuses. Whatever was read must then convert to grey, or
    // the load fails and this picture stays as it was.
    if ((!dibcore_internal::ReadPlainBmp(pszPath, pic, true) && pic.InitDibData(pszPath) != 1) ||
        !pic.ConvertToGray(1))
        return 0;
    Swap(pic);
    return 1;
}

BOOL CDib::SaveDibData(LPCTSTR pszPath) const
{
    return dibcore_write::WriteBmpFile(pszPath, *this) ? TRUE : FALSE;
}

namespace dibcore_dibfile {

// Whether a file holds exactly the bytes of the picture's BMP file, compared piece by piece.
bool FileHoldsBmp(LPCTSTR pszPath, const CDib& dib)
{
    std::vector<BYTE> head;
    unsigned long long size = 0;
    if (!dib.IsValid() || !dibcore_write::BmpHeader(dib, head))
        return false;
    const std::size_t image = static_cast<std::size_t>(dib.GetLineBytes()) * dib.GetImgHeight();
    const int fd = MvOpenRegularFile(pszPath, &size);
    if (fd < 0)
        return false;
    // A different length settles the matter at once: same is then false and neither call of
    // matches reads anything.
    bool same = size == head.size() + image;
    std::vector<BYTE> piece(1u << 16);
    auto matches = [&](const BYTE* expected, std::size_t n) {
        // Compares in pieces of 65536 bytes, so a large file is never held in memory whole; 150000
        // bytes take reads of 65536, 65536 and 18928. A short or failed read counts as a
        // difference, which costs the caller only a fresh write.
        for (std::size_t done = 0; same && done < n;) {
            const std::size_t want = std::min(piece.size(), n - done);
            const ssize_t got = ::read(fd, piece.data(), want);
            same = got == static_cast<ssize_t>(want) && std::memcmp(piece.data(), expected + done, want) == 0;
            done += want;
        }
    };
    // The header must be compared before the rows, as both calls read on from the same file
    // position.
    matches(head.data(), head.size());
    matches(dib.m_pBits, image);
    ::close(fd);
    return same;
}

} // namespace dibcore_dibfile

// A file that already matches is left alone, so neither its contents nor its modification time
// change. One that is missing, unreadable or different is written anew.
BOOL ThSaveDibDataUnlessSame(const CDib& dib, LPCTSTR pszPath)
{
    if (!dib.IsValid())
        return FALSE;
    if (dibcore_dibfile::FileHoldsBmp(pszPath, dib))
        return TRUE;
    return dibcore_write::WriteBmpFile(pszPath, dib) ? TRUE : FALSE;
}

BOOL ThSaveScratchDib(const CDib& dib, LPCTSTR pszPath)
{
    return dibcore_write::WriteBmpFile(pszPath, dib, false) ? TRUE : FALSE;
}

int ThFindType(LPCTSTR pszPath)
{
    return dibcore_io::TypeFromName(pszPath);
}

namespace dibcore_dibfile {

// The first bytes of a regular file, as many as a type's signature needs; false when unreadable.
bool ReadSignature(LPCTSTR pszPath, std::vector<BYTE>& head)
{
    head.assign(dibcore_io::kSignatureBytes, 0);
    unsigned long long size = 0;
    const int fd = pszPath ? MvOpenRegularFile(pszPath, &size) : -1;
    if (fd < 0)
        return false;
    ssize_t got = -1;
    // A read broken off by a signal is tried again; any other error ends the loop.
    do
        got = ::pread(fd, head.data(), head.size(), 0);
    while (got < 0 && errno == EINTR);
    ::close(fd);
    if (got <= 0)
        return false;
    // A file shorter than a signature leaves only its real bytes, so the type test does not take
    // the zero filling for content.
    head.resize(static_cast<std::size_t>(got));
    return true;
}

// The type the content holds, TGA when only the name says so (its content has no signature).
int ContentTypeOf(LPCTSTR pszPath, const std::vector<BYTE>& head)
{
    const int found = dibcore_io::TypeFromContent(head.data(), head.size());
    if (found != DIB_TYPE_UNKNOWN)
        return found;
    return ThFindType(pszPath) == DIB_TYPE_TGA ? DIB_TYPE_TGA : DIB_TYPE_UNKNOWN;
}

bool IsCompanionName(LPCTSTR pszPath)
{
    // Only what follows the last dot counts, in either letter case: "a.jpg.RGN" is a companion
    // name, "a.rgn.jpg" is not.
    const char* dot = pszPath ? std::strrchr(pszPath, '.') : nullptr;
    return dot != nullptr && (strcasecmp(dot, ".rgn") == 0 || strcasecmp(dot, ".aph") == 0);
}

} // namespace dibcore_dibfile

// An unreadable file, unknown content and a known type without a decoder all give the same
// DIB_TYPE_UNKNOWN; ThWhyUnreadable tells them apart.
int ThFindFileType(LPCTSTR pszPath)
{
    std::vector<BYTE> head;
    if (!dibcore_dibfile::ReadSignature(pszPath, head))
        return DIB_TYPE_UNKNOWN;
    const int type = dibcore_dibfile::ContentTypeOf(pszPath, head);
    return dibcore_io::CanDecode(type) ? type : DIB_TYPE_UNKNOWN;
}

BOOL ThIsPictureFile(LPCTSTR pszPath)
{
    if (pszPath == nullptr || *pszPath == '\0' || dibcore_dibfile::IsCompanionName(pszPath))
        return FALSE;
    // A name of a readable type is taken at its word without opening the file, so that a folder of
    // photos is listed at once and a damaged one is still listed and says what is wrong with it when
    // opened; other files are pictures when their content says so.
    const int named = ThFindType(pszPath);
    if (named != DIB_TYPE_UNKNOWN && dibcore_io::CanDecode(named))
        return TRUE;
    return ThFindFileType(pszPath) != DIB_TYPE_UNKNOWN ? TRUE : FALSE;
}

BOOL ThCanReadType(int nType)
{
    return dibcore_io::CanDecode(nType) ? TRUE : FALSE;
}

BOOL ThCanWriteType(int nType)
{
    return dibcore_io::CanEncode(nType) ? TRUE : FALSE;
}

CString ThTypeLabel(int nType)
{
    return dibcore_io::TypeLabel(nType);
}

CString ThTypeExtensions(int nType)
{
    return dibcore_io::TypeExtensions(nType);
}

CString ThReadableExtensions()
{
    CString all;
    // Walks the type codes in order, starting past DIB_TYPE_UNKNOWN, so the list follows the
    // numbering and a new type must be added below DIB_TYPE_COUNT to appear.
    for (int type = DIB_TYPE_BMP; type < DIB_TYPE_COUNT; ++type) {
        if (!dibcore_io::CanDecode(type))
            continue;
        // The separator goes in before a further entry, so skipped types leave no doubled or
        // trailing semicolon.
        if (!all.IsEmpty())
            all += ";";
        all += dibcore_io::TypeExtensions(type);
    }
    return all;
}

namespace dibcore_dibfile {

// "bmp;dib" as "*.bmp;*.dib".
CString Patterns(const CString& extensions)
{
    // The first extension gets its "*." here, and the replacement supplies it for each one after a
    // semicolon.
    CString out = "*." + extensions;
    out.Replace(";", ";*.");
    return out;
}

} // namespace dibcore_dibfile

CString ThReadablePatterns()
{
    return dibcore_dibfile::Patterns(ThReadableExtensions());
}

CString ThReadableFilter(int* nCount)
{
    CString filter;
    int count = 0;
    for (int type = DIB_TYPE_BMP; type < DIB_TYPE_COUNT; ++type) {
        if (!dibcore_io::CanDecode(type))
            continue;
        const CString patterns = dibcore_dibfile::Patterns(dibcore_io::TypeExtensions(type));
        // Each type adds two fields, the text shown and the patterns, each closed by a bar, as in
        // "JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|". The closing bar lets a caller append entries of its
        // own.
        filter += CString(dibcore_io::TypeLabel(type)) + " (" + patterns + ")|" + patterns + "|";
        ++count;
    }
    if (nCount != nullptr)
        *nCount = count;
    return filter;
}

namespace dibcore_convert {

// Reads the source with its alpha and hands picture and alpha (or null) to write; 1 when written.
template <typename Write> int Convert(LPCTSTR pszSource, Write write)
{
    dibcore_io::Decoded decoded;
    if (!dibcore_io::DecodeFile(pszSource, decoded))
        return 0;
    CDib pic;
    CDib alpha;
    // Alpha is asked for only when the source has some. Passing an alpha picture regardless would
    // rule out the indexed form in DibFromDecoded and turn a palette source into 24 bits.
    if (!dibcore_internal::DibFromDecoded(decoded, pic, decoded.hasAlpha ? &alpha : nullptr))
        return 0;
    return write(pic, alpha.IsValid() ? &alpha : nullptr) ? 1 : 0;
}

} // namespace dibcore_convert

int ThConvertFileToFile(LPCTSTR pszSource, LPCTSTR pszTarget, int nQuality)
{
    // The target's type is settled before the source is decoded, so an unknown extension fails
    // without that work.
    const int type = ThFindType(pszTarget);
    if (type == DIB_TYPE_UNKNOWN)
        return 0;
    return dibcore_convert::Convert(pszSource, [&](const CDib& pic, const CDib* alpha) {
        return dibcore_internal::WritePicture(pszTarget, type, pic, alpha, nQuality);
    });
}

int ThConvertFileToJpeg(LPCTSTR pszSource, LPCTSTR pszTarget, const JpegMake& make)
{
    return dibcore_convert::Convert(pszSource, [&](const CDib& pic, const CDib* alpha) {
        return dibcore_write::WritePictureFile(pszTarget, DIB_TYPE_JPEG, pic, alpha, make);
    });
}

// The results 0 and -1 tell the caller different things: 0 says this way does not suit the source
// or target and another may be tried, -1 says it suited but the turn or the write failed.
int ThTurnPaletteFile(LPCTSTR pszSource, LPCTSTR pszTarget, int turn)
{
    const int type = ThFindType(pszTarget);
    if (type != DIB_TYPE_GIF && type != DIB_TYPE_PNG && type != DIB_TYPE_TIFF)
        return 0;
    dibcore_io::Decoded decoded;
    // There must be one index per pixel, since the turn works on the indexes and the colours are
    // never recalculated.
    if (!dibcore_io::DecodeFile(pszSource, decoded) || decoded.palette.empty() ||
        decoded.indexes.size() != static_cast<std::size_t>(decoded.width) * decoded.height)
        return 0;
    if (!dibcore_io::ApplyOrientation(decoded, turn))
        return -1;
    // Width and height are taken from decoded after the turn, because a quarter turn exchanges
    // them.
    return dibcore_write::WriteIndexedFile(pszTarget, type, decoded.width, decoded.height, decoded.palette,
                                           decoded.indexes, decoded.transparent)
               ? 1
               : -1;
}

int ThConvertTo8BitGray(LPCTSTR pszSource, LPCTSTR pszTarget)
{
    return ThConvertTo8BitGray(pszSource, pszTarget, 90);
}

int ThConvertTo8BitGray(LPCTSTR pszSource, LPCTSTR pszTarget, int nQuality)
{
    const int type = ThFindType(pszTarget);
    CDib pic;
    if (type == DIB_TYPE_UNKNOWN || pic.InitDibData(pszSource) != 1 || !pic.ConvertToGray(1))
        return 0;
    return dibcore_internal::WritePicture(pszTarget, type, pic, nullptr, nQuality) ? 1 : 0;
}

// Tests run from the outside in: existence, folder, permission, emptiness, content, type and
// memory. Each answer relies on the ones before it having been ruled out, so the order matters,
// and "damaged" is what remains.
CString ThWhyUnreadable(LPCTSTR pszPath)
{
    struct stat st {};
    if (!pszPath || !*pszPath || ::stat(pszPath, &st) != 0) {
        // The path is tested again before errno is looked at, since errno says nothing when stat
        // was not called. A missing file or folder on the way counts as gone; other errors give
        // the system's reason.
        if (pszPath && *pszPath && errno != ENOENT && errno != ENOTDIR)
            return CString("cannot be read (") + std::strerror(errno) + ")";
        return "is gone (moved, renamed or deleted)";
    }
    if (S_ISDIR(st.st_mode))
        return "is a folder, not a picture";
    const int fd = ::open(pszPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return CString("cannot be read (") + std::strerror(errno) + ")";
    ::close(fd);
    if (st.st_size == 0)
        return "is empty";
    std::vector<BYTE> head;
    if (!S_ISREG(st.st_mode) || !dibcore_dibfile::ReadSignature(pszPath, head))
        return "is not a picture";
    const int type = dibcore_dibfile::ContentTypeOf(pszPath, head);
    // Either the type is unknown, or it is known but has no decoder here. The first takes its name
    // from the library's look at the content, the second from the type's label.
    if (type == DIB_TYPE_UNKNOWN || !dibcore_io::CanDecode(type)) {
        // The library names what it recognises even where it has no decoder for it.
        const CString format = type != DIB_TYPE_UNKNOWN ? CString(dibcore_io::TypeLabel(type))
                                                        : CString(dibcore_io::FormatFromContent(head.data(), head.size()).c_str());
        if (format.IsEmpty())
            return "is not a picture";
        return "is a " + format + " file, a type of picture this system cannot read";
    }
    const CString label = dibcore_io::TypeLabel(type);
    // A sound header naming more pixels than the memory free can decode.
    std::vector<BYTE> bytes;
    int w = 0;
    int h = 0;
    int bits = 0;
    // The highest possible limit is passed so that the memory budget does not stop the reading
    // itself; the size found in the header is then compared with the budget. If any step fails,
    // the picture is reported as damaged.
    if (dibcore_io::ReadPictureFile(pszPath, type, bytes, 0, 0, ~0ULL) &&
        dibcore_io::PingBuffer(bytes.data(), bytes.size(), type, w, h, bits) &&
        dibcore_io::DecodeBytes(static_cast<unsigned long long>(w), static_cast<unsigned long long>(h)) >
            dibcore_io::DecodeBudget())
        return "is a " + label + " picture too large for the memory free";
    return "is a damaged " + label + " picture";
}

ULONGLONG ThGetDiskFreeSpace(LPCTSTR pszPath)
{
    if (pszPath == nullptr || *pszPath == '\0')
        return 0;
    std::error_code ec;
    std::filesystem::path p(pszPath);
    // A file still to be made: ask about its folder.
    while (!p.empty() && !std::filesystem::exists(p, ec))
        p = p.parent_path();
    // No existing folder was found on the way up, so the free space is unknown.
    if (p.empty())
        return 0;
    const std::filesystem::space_info info = std::filesystem::space(p, ec);
    return ec ? 0 : static_cast<ULONGLONG>(info.available);
}

// The null test comes first, so no file is looked at without a place for the answer. pInfo is
// written only on success.
int ThReadBmpInfo(LPCTSTR pszPath, BITMAPINFO* pInfo)
{
    int w = 0;
    int h = 0;
    int bits = 0;
    if (pInfo == nullptr || !dibcore_io::PingFile(pszPath, w, h, bits))
        return -1;
    dibcore_dibfile::FillInfoHeader(pInfo, w, h, bits);
    return 0;
}

CString ConRgnFileName(LPCTSTR pszPath)
{
    // The extension is added, not exchanged: "photo.jpg" gives "photo.jpg.rgn", so a "photo.png"
    // beside it has a companion of its own.
    return CString(pszPath) + ".rgn";
}

CString ConAphpaFileName(LPCTSTR pszPath)
{
    return ConRgnFileName(pszPath);
}

// Works in stages: read the header, cut the crop to the picture, fit it to the box, decode at
// about the size needed, lay transparent parts over the background, scale, and pack into 24-bit
// rows. pFitted and pFileInfo are written only after all of that has succeeded.
int ThLoadFittedDib(BITMAPINFO* pFitted, BYTE** ppBits, BITMAPINFO* pFileInfo, LPCTSTR pszPath, SIZE box,
                    RECT crop, int nFlags, COLORREF background)
{
    // Cleared before any test, so a caller that frees the rows after a failure passes null.
    if (ppBits != nullptr)
        *ppBits = nullptr;
    if (pFitted == nullptr || ppBits == nullptr || box.cx <= 0 || box.cy <= 0 ||
        !DibSizeAllowed(box.cx, box.cy))
        return 0;
    std::vector<BYTE> bytes;
    int fw = 0;
    int fh = 0;
    int fileBits = 0;
    const int typeHint = dibcore_io::TypeFromName(pszPath);
    // Header first, within the fitted loads' budget; the decode checks again at its real scale.
    if (!dibcore_io::ReadPictureFile(pszPath, typeHint, bytes, box.cx, box.cy, dibcore_io::kFittedDecodeBytes) ||
        !dibcore_io::PingBuffer(bytes.data(), bytes.size(), typeHint, fw, fh, fileBits))
        return 0;
    RECT part;
    if (!dibcore_internal::ClipPart(crop, fw, fh, part))
        return 0;
    const long long pw = part.right - part.left;
    const long long ph = part.bottom - part.top;
    const SIZE fitted = dibcore_internal::FitSize(pw, ph, box);
    long long tw = fitted.cx;
    long long th = fitted.cy;
    // Without the enlarge flag, a part smaller than the box keeps its own size: a part 100 wide
    // fitted to 400 goes back to 100.
    if (!(nFlags & DIB_FIT_ENLARGE) && tw > pw) {
        tw = pw;
        th = ph;
    }
    // Decode no larger than needed: the whole picture at the scale the part needs.
    const int hintW = static_cast<int>(mv_min<long long>(fw, (tw * fw + pw - 1) / pw));
    // Both hints are rounded up, so the decoded part is not planned smaller than the target. A
    // part 1000 wide of a file 4000 wide, shown at 200, needs the whole at 800; a part 300 wide of
    // 1000, shown at 100, needs 333.3 and asks for 334.
    const int hintH = static_cast<int>(mv_min<long long>(fh, (th * fh + ph - 1) / ph));
    dibcore_io::Decoded decoded;
    if (!dibcore_io::DecodeBuffer(bytes.data(), bytes.size(), typeHint, decoded, hintW, hintH,
                                  dibcore_io::kFittedDecodeBytes))
        return 0;
    // Assigning an empty vector gives back the memory of the encoded file before scaling; clear
    // would keep it reserved.
    bytes = std::vector<BYTE>();
    // Map the part onto the decoded picture, which may be smaller than the file's.
    const long long dl = part.left * decoded.width / fw;
    const long long dt = part.top * decoded.height / fh;
    // The part is at least one pixel wide. With a file 4000 wide decoded at 1000, columns 1001 to
    // 1003 both map to 250, and the right edge is raised to 251.
    const long long dr = mv_max<long long>(dl + 1, part.right * decoded.width / fw);
    const long long db = mv_max<long long>(dt + 1, part.bottom * decoded.height / fh);
    // Transparent parts over the background.
    if (decoded.hasAlpha) {
        const int br = GetRValue(background), bg = GetGValue(background), bb = GetBValue(background);
        for (std::size_t i = 0; i < decoded.bgra.size(); i += 4) {
            const int a = decoded.bgra[i + 3];
            // Adding 127 before dividing by 255 rounds to the nearest value: 100 at alpha 128 over
            // 255 is (12800 + 32385 + 127) / 255 = 177. The bytes lie in the order blue, green,
            // red, so blue is mixed first.
            decoded.bgra[i] = static_cast<BYTE>((decoded.bgra[i] * a + bb * (255 - a) + 127) / 255);
            decoded.bgra[i + 1] = static_cast<BYTE>((decoded.bgra[i + 1] * a + bg * (255 - a) + 127) / 255);
            decoded.bgra[i + 2] = static_cast<BYTE>((decoded.bgra[i + 2] * a + br * (255 - a) + 127) / 255);
        }
    }
    const int outW = static_cast<int>(tw);
    const int outH = static_cast<int>(th);
    std::vector<BYTE> scaled(static_cast<std::size_t>(outW) * outH * 4);
    // Points at the part's first pixel inside the whole decoded picture, so the source step given
    // to Resample is a full decoded row, not the part's width.
    const BYTE* src = decoded.bgra.data() + (static_cast<std::size_t>(dt) * decoded.width + dl) * 4;
    if (!dibcore_resample::Resample(src, static_cast<int>(dr - dl), static_cast<int>(db - dt),
                                    static_cast<std::size_t>(decoded.width) * 4, 4, scaled.data(), outW, outH,
                                    0, 0, outW, outH, static_cast<std::size_t>(outW) * 4, true))
        return 0;
    const std::size_t stride = DibLineBytes(outW, 24);
    // Allocated with calloc because ThFreeDibBits releases it with free; the zeros also fill the
    // padding at the end of each row.
    BYTE* bits = static_cast<BYTE*>(std::calloc(stride * outH, 1));
    if (bits == nullptr)
        return 0;
    for (int y = 0; y < outH; ++y) {
        // Flips to bottom-up order, and the loop below drops the fourth byte, whose alpha has
        // already been applied.
        BYTE* row = bits + stride * std::size_t(outH - 1 - y);
        const BYTE* s = scaled.data() + std::size_t(y) * outW * 4;
        for (int x = 0; x < outW; ++x) {
            row[3 * x] = s[4 * x];
            row[3 * x + 1] = s[4 * x + 1];
            row[3 * x + 2] = s[4 * x + 2];
        }
    }
    dibcore_dibfile::FillInfoHeader(pFitted, outW, outH, 24);
    if (pFileInfo != nullptr)
        dibcore_dibfile::FillInfoHeader(pFileInfo, fw, fh, fileBits);
    *ppBits = bits;
    return 1;
}

// The counterpart of the allocation in ThLoadFittedDib; null is allowed and does nothing.
void ThFreeDibBits(BYTE* pBits)
{
    std::free(pBits);
}
