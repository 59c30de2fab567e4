// A picture in memory: a BITMAPINFO block and bottom-up pixel rows padded to 4 bytes.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>

// Largest picture the library accepts: a side and the pixel count.
constexpr int DIB_MAX_SIDE = 30000;
constexpr long long DIB_MAX_PIXELS = 400LL * 1000 * 1000;

class CDib {
public:
    CDib();
    virtual ~CDib();
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;

    // A blank picture of 1, 4, 8, 24 or 32 bits per pixel, every byte set to fill; paletted
    // pictures get a grey ramp. FALSE (and the picture unchanged) for a bad depth or size.
    virtual BOOL InitDibData(int nBitCount, SIZE size, BYTE fill);
    BOOL InitDibData(int nBitCount, int nWidth, int nHeight, BYTE fill);

    int GetImgWidth() const;
    int GetImgHeight() const;
    int GetBitCount() const;
    int GetLineBytes() const;
    // Entries of the colour table (0 for 24 and 32 bits).
    int GetColorCount() const;
    bool IsValid() const { return m_pBMI != nullptr && m_pBits != nullptr; }
    // Frees the pixels and header.
    void Free();

    // 1: an 8-bit picture with a grey palette; 0: grey values kept at the picture's own depth.
    BOOL ConvertToGray(int nToPalette8);
    BOOL ConvertTo24Bit();

    // Pointer to storage row y (row 0 = bottom row of the picture).
    BYTE* RowBits(int y) const { return m_pBits + static_cast<std::size_t>(y) * GetLineBytes(); }
    // Colour of pixel (x, storage row y) as blue, green, red, whatever the depth.
    RGBQUAD GetPixelQuad(int x, int y) const;

public:
    // Both owned and allocated with std::malloc; whoever replaces them frees the old ones with std::free.
    BITMAPINFO* m_pBMI;
    BYTE* m_pBits;

protected:
    // Replaces the picture with a new blank one of the same fill; leaves it unchanged on failure.
    BOOL Allocate(int nBitCount, int nWidth, int nHeight, BYTE fill, BITMAPINFO*& pBMI, BYTE*& pBits) const;
    void Adopt(BITMAPINFO* pBMI, BYTE* pBits);
};

// Number of colour-table entries a header calls for.
int ThCalDibColorCount(const BITMAPINFOHEADER* pHeader);
// Bytes in a row of width pixels at bitCount, 0 when too large.
std::size_t DibLineBytes(int nWidth, int nBitCount);
// Whether a picture of this size may be made (positive sides, within the caps).
bool DibSizeAllowed(int nWidth, int nHeight);
