/*
 * Holds a picture as two heap blocks, a BITMAPINFO with its colour table and the pixel rows, and
 * converts it between depths. New blocks are built aside by AllocateUncleared, or by Allocate when
 * the rows need a fill, then handed to Adopt, which frees the old ones; a failed allocation
 * therefore leaves the picture untouched. Conversions that change the layout decode the old rows
 * through RowReader while filling the new blocks, so Adopt has to come last. Row sizes all come
 * from DibLineBytes.
 */
#include "dibcore/Dib.h"
#include "dibcore/DibInternal.h"
#include "dibcore/EffectsInternal.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <stdlib.h>
#include <sys/mman.h>

namespace dibcore_dib {

bool BitCountValid(int n)
{
    return n == 1 || n == 4 || n == 8 || n == 24 || n == 32;
}

std::size_t InfoBytes(int nColors)
{
    // Never smaller than the structure, so bmiColors[0] may always be read.
    const std::size_t n = sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * static_cast<std::size_t>(nColors);
    // With no colours the sum is 40 bytes, so the 44 of BITMAPINFO are used; 256 colours give 40 +
    // 4 * 256 = 1064.
    return n < sizeof(BITMAPINFO) ? sizeof(BITMAPINFO) : n;
}

// Reads the rows of any depth as blue, green, red without a call per pixel: the colour table is
// looked up once (indexes past it read as black, as GetPixelQuad has them).
class RowReader {
public:
    // Keeps a reference to pic, whose blocks must stay in place until the last Read. All 256
    // entries are filled, so Read can index m_table with any byte and needs no range check.
    explicit RowReader(const CDib& pic) : m_pic(pic), m_bpp(pic.GetBitCount())
    {
        if (m_bpp <= 8) {
            const int n = pic.GetColorCount();
            for (int i = 0; i < 256; ++i) {
                RGBQUAD q = i < n ? pic.m_pBMI->bmiColors[i] : RGBQUAD{0, 0, 0, 0};
                q.rgbReserved = 0;
                m_table[i] = q;
            }
        }
    }
    // Storage row y as w pixels of 3 bytes each.
    void Read(int y, int w, BYTE* bgr) const
    {
        const BYTE* row = m_pic.RowBits(y);
        for (int x = 0; x < w; ++x, bgr += 3) {
            RGBQUAD q;
            switch (m_bpp) {
            case 32:
                q = RGBQUAD{row[4 * x], row[4 * x + 1], row[4 * x + 2], 0};
                break;
            case 24:
                q = RGBQUAD{row[3 * x], row[3 * x + 1], row[3 * x + 2], 0};
                break;
            case 8:
                q = m_table[row[x]];
                break;
            case 4:
                // The left pixel of a pair is in the high half: x = 4 takes the high four bits of
                // byte 2, x = 5 the low four.
                q = m_table[(row[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F];
                break;
            default:
                // The leftmost pixel is the top bit: x = 10 is in byte 1, shifted right by 5.
                q = m_table[(row[x / 8] >> (7 - x % 8)) & 0x01];
                break;
            }
            bgr[0] = q.rgbBlue;
            bgr[1] = q.rgbGreen;
            bgr[2] = q.rgbRed;
        }
    }

private:
    const CDib& m_pic;
    int m_bpp;
    RGBQUAD m_table[256] = {};
};

// Rows of a large picture sit in whole huge pages where the system offers them: touching fresh
// memory a small page at a time costs more than the work done on a large picture. Released
// with std::free like any other.
BYTE* AllocateRows(std::size_t nBytes)
{
#if defined(MADV_HUGEPAGE)
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    if (nBytes >= 2 * kHugePage) {
        // Rounded up to whole huge pages, so 5 MiB becomes 6 MiB; requests below 4 MiB go to
        // malloc.
        const std::size_t rounded = (nBytes + kHugePage - 1) / kHugePage * kHugePage;
        void* p = nullptr;
        if (posix_memalign(&p, kHugePage, rounded) == 0) {
            // Only a hint, so its result is not looked at: the block is usable either way.
            madvise(p, rounded, MADV_HUGEPAGE);
            return static_cast<BYTE*>(p);
        }
    }
#endif
    return static_cast<BYTE*>(std::malloc(nBytes));
}

} // namespace dibcore_dib

int ThCalDibColorCount(const BITMAPINFOHEADER* pHeader)
{
    if (pHeader == nullptr)
        return 0;
    if (pHeader->biBitCount > 8)
        return 0;
    const int nMax = 1 << pHeader->biBitCount;
    // A biClrUsed of 0, or of nMax and above, means the full table, so the result never exceeds
    // it: 4 bits with biClrUsed 300 gives 16.
    if (pHeader->biClrUsed != 0 && pHeader->biClrUsed < static_cast<DWORD>(nMax))
        return static_cast<int>(pHeader->biClrUsed);
    return nMax;
}

std::size_t DibLineBytes(int nWidth, int nBitCount)
{
    if (nWidth <= 0 || nBitCount <= 0)
        return 0;
    const unsigned long long bits =
        static_cast<unsigned long long>(nWidth) * static_cast<unsigned>(nBitCount);
    // Rounds up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, 4 units, 16 bytes.
    return static_cast<std::size_t>(((bits + 31) / 32) * 4);
}

bool DibSizeAllowed(int nWidth, int nHeight)
{
    return nWidth > 0 && nHeight > 0 && nWidth <= DIB_MAX_SIDE && nHeight <= DIB_MAX_SIDE &&
           static_cast<long long>(nWidth) * nHeight <= DIB_MAX_PIXELS;
}

CDib::CDib() : m_pBMI(nullptr), m_pBits(nullptr) {}

CDib::~CDib()
{
    Free();
}

void CDib::Free()
{
    std::free(m_pBits);
    std::free(m_pBMI);
    // Cleared so that a second Free, such as the destructor's, does no harm and IsValid turns
    // false.
    m_pBits = nullptr;
    m_pBMI = nullptr;
}

// Trades only the two pointers, without copying rows; m_bBlurEdge stays with its own object.
void CDib::Swap(CDib& other)
{
    std::swap(m_pBMI, other.m_pBMI);
    std::swap(m_pBits, other.m_pBits);
}

// Takes ownership. The old blocks go first, so the new ones must not be those the picture already
// holds.
void CDib::Adopt(BITMAPINFO* pBMI, BYTE* pBits)
{
    Free();
    m_pBMI = pBMI;
    m_pBits = pBits;
}

BOOL CDib::Allocate(int nBitCount, int nWidth, int nHeight, BYTE fill, BITMAPINFO*& pBMI, BYTE*& pBits)
{
    if (!dibcore_internal::AllocateUncleared(nBitCount, nWidth, nHeight, pBMI, pBits))
        return FALSE;
    std::memset(pBits, fill, DibLineBytes(nWidth, nBitCount) * static_cast<std::size_t>(nHeight));
    return TRUE;
}

// Leaves the rows uninitialised for callers that overwrite them whole; on failure both outputs are
// null and nothing stays allocated.
bool dibcore_internal::AllocateUncleared(int nBitCount, int nWidth, int nHeight, BITMAPINFO*& pBMI, BYTE*& pBits)
{
    pBMI = nullptr;
    pBits = nullptr;
    if (!dibcore_dib::BitCountValid(nBitCount) || !DibSizeAllowed(nWidth, nHeight))
        return false;
    const int nColors = nBitCount <= 8 ? 1 << nBitCount : 0;
    const std::size_t nImage = DibLineBytes(nWidth, nBitCount) * static_cast<std::size_t>(nHeight);
    pBMI = static_cast<BITMAPINFO*>(std::calloc(1, dibcore_dib::InfoBytes(nColors)));
    pBits = dibcore_dib::AllocateRows(nImage);
    if (pBMI == nullptr || pBits == nullptr) {
        std::free(pBMI);
        std::free(pBits);
        pBMI = nullptr;
        pBits = nullptr;
        return false;
    }
    BITMAPINFOHEADER& h = pBMI->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = nWidth;
    h.biHeight = nHeight;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(nBitCount);
    h.biCompression = BI_RGB;
    // Fits: 400 million pixels of 4 bytes are 1.6 billion bytes, within a DWORD.
    h.biSizeImage = static_cast<DWORD>(nImage);
    h.biClrUsed = static_cast<DWORD>(nColors);
    for (int i = 0; i < nColors; ++i) {
        // Even steps from black to white: 16 colours go up by 17, 2 colours are 0 and 255.
        const BYTE v = static_cast<BYTE>(nColors == 1 ? 0 : i * 255 / (nColors - 1));
        pBMI->bmiColors[i] = RGBQUAD{v, v, v, 0};
    }
    return true;
}

BOOL CDib::InitDibData(int nBitCount, SIZE size, BYTE fill)
{
    return InitDibData(nBitCount, static_cast<int>(size.cx), static_cast<int>(size.cy), fill);
}

BOOL CDib::InitDibData(int nBitCount, int nWidth, int nHeight, BYTE fill)
{
    BITMAPINFO* pBMI = nullptr;
    BYTE* pBits = nullptr;
    if (!Allocate(nBitCount, nWidth, nHeight, fill, pBMI, pBits))
        return FALSE;
    Adopt(pBMI, pBits);
    return TRUE;
}

int CDib::GetImgWidth() const
{
    return m_pBMI ? static_cast<int>(m_pBMI->bmiHeader.biWidth) : 0;
}

int CDib::GetImgHeight() const
{
    if (!m_pBMI)
        return 0;
    const LONG h = m_pBMI->bmiHeader.biHeight;
    return h < 0 ? static_cast<int>(-static_cast<long long>(h)) : static_cast<int>(h);
}

int CDib::GetBitCount() const
{
    return m_pBMI ? m_pBMI->bmiHeader.biBitCount : 0;
}

int CDib::GetLineBytes() const
{
    return static_cast<int>(DibLineBytes(GetImgWidth(), GetBitCount()));
}

int CDib::GetColorCount() const
{
    return m_pBMI ? ThCalDibColorCount(&m_pBMI->bmiHeader) : 0;
}

// The fourth byte of a 32-bit pixel comes back in rgbReserved, where RowReader gives 0. x and y
// are not range-checked, so they must lie inside the picture.
RGBQUAD CDib::GetPixelQuad(int x, int y) const
{
    const BYTE* row = RowBits(y);
    switch (GetBitCount()) {
    case 32:
        return RGBQUAD{row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    case 24:
        return RGBQUAD{row[3 * x], row[3 * x + 1], row[3 * x + 2], 0};
    default: {
        const int bpp = GetBitCount();
        int index = 0;
        if (bpp == 8)
            index = row[x];
        else if (bpp == 4)
            index = (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F;
        else
            index = (row[x / 8] >> (7 - x % 8)) & 0x01;
        if (index >= GetColorCount())
            return RGBQUAD{0, 0, 0, 0};
        RGBQUAD q = m_pBMI->bmiColors[index];
        q.rgbReserved = 0;
        return q;
    }
    }
}

BOOL CDib::ConvertTo24Bit()
{
    if (!IsValid())
        return FALSE;
    const int bpp = GetBitCount();
    if (bpp == 24)
        return TRUE;
    const int w = GetImgWidth();
    const int h = GetImgHeight();
    BITMAPINFO* pBMI = nullptr;
    BYTE* pBits = nullptr;
    // The fill of 0 also settles the padding at the end of each row, which Read does not write.
    if (!Allocate(24, w, h, 0, pBMI, pBits))
        return FALSE;
    const std::size_t stride = DibLineBytes(w, 24);
    const dibcore_dib::RowReader reader(*this);
    // Each band writes only its own rows and the reader is not modified, so bands can run at once.
    dibcore_fx::ParallelRows(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            reader.Read(y, w, pBits + stride * static_cast<std::size_t>(y));
    });
    Adopt(pBMI, pBits);
    return TRUE;
}

BOOL CDib::ConvertToGray(int nToPalette8)
{
    if (!IsValid())
        return FALSE;
    const int bpp = GetBitCount();
    const int w = GetImgWidth();
    const int h = GetImgHeight();
    // 8-bit pictures come here even without nToPalette8: their table may hold colours, and the new
    // one is a grey ramp in which the index is the level.
    if (nToPalette8 || bpp == 8) {
        BITMAPINFO* pBMI = nullptr;
        BYTE* pBits = nullptr;
        if (!Allocate(8, w, h, 0, pBMI, pBits))
            return FALSE;
        const std::size_t stride = DibLineBytes(w, 8);
        if (bpp == 8 && dibcore_internal::IsGreyRamp(*this)) {
            // Grey of a grey level is that level: the rows stay as they are.
            std::memcpy(pBits, m_pBits, stride * static_cast<std::size_t>(h));
        } else {
            const dibcore_dib::RowReader reader(*this);
            dibcore_fx::ParallelRows(h, [&](int y0, int y1) {
                std::vector<BYTE> bgr(static_cast<std::size_t>(w) * 3);
                for (int y = y0; y < y1; ++y) {
                    reader.Read(y, w, bgr.data());
                    BYTE* dst = pBits + stride * static_cast<std::size_t>(y);
                    for (int x = 0; x < w; ++x)
                        dst[x] = dibcore_internal::Grey(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]);
                }
            });
        }
        Adopt(pBMI, pBits);
        return TRUE;
    }
    if (bpp < 8) {
        // Paletted: grey the colour table itself.
        const int n = GetColorCount();
        for (int i = 0; i < n; ++i) {
            RGBQUAD& q = m_pBMI->bmiColors[i];
            const BYTE v = dibcore_internal::Grey(q.rgbRed, q.rgbGreen, q.rgbBlue);
            q = RGBQUAD{v, v, v, 0};
        }
        return TRUE;
    }
    // 3 or 4 bytes; the loop writes the first three, so a 32-bit picture keeps its fourth byte.
    const int step = bpp / 8;
    for (int y = 0; y < h; ++y) {
        BYTE* p = RowBits(y);
        for (int x = 0; x < w; ++x, p += step) {
            const BYTE v = dibcore_internal::Grey(p[2], p[1], p[0]);
            p[0] = p[1] = p[2] = v;
        }
    }
    return TRUE;
}

// Counts quarter turns and reduces them to one full turn: 3 pi is 6 quarters, 6 % 4 = 2, so 180.
// The finite test is needed because a NaN difference would get past the tolerance comparison.
int ThIsSpecialAngle(double angle)
{
    const double kQuarter = 1.5707963267948966;
    const double turns = angle / kQuarter;
    const double nearest = std::nearbyint(turns);
    // Single-precision callers pass pi/2 as 1.5707963705062866: allow for that much.
    if (!std::isfinite(turns) || std::fabs(turns - nearest) > 1e-6)
        return -1;
    long long q = static_cast<long long>(nearest) % 4;
    // The remainder keeps the sign: -pi/2 gives -1, raised to 3, so 270.
    if (q < 0)
        q += 4;
    return static_cast<int>(q * 90);
}
