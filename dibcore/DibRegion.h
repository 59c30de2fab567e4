// A selection mask of a picture's size, one bit per pixel.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>

class CDibRegion {
public:
    CDibRegion();
    virtual ~CDibRegion();
    CDibRegion(const CDibRegion&) = delete;
    CDibRegion& operator=(const CDibRegion&) = delete;

    // Every byte set to fill: 255 selects nothing, 0 selects everything.
    BOOL InitRegion(int nWidth, int nHeight, BYTE fill = 255);
    void Free();

    int GetLineBytes() const { return static_cast<int>(((static_cast<long long>(m_nWidth) + 31) / 32) * 4); }
    bool IsSelected(int x, int y) const
    {
        return (m_pBits[static_cast<std::size_t>(y) * GetLineBytes() + x / 8] & (0x80 >> (x % 8))) == 0;
    }
    void SetSelected(int x, int y, bool bSelected)
    {
        BYTE& b = m_pBits[static_cast<std::size_t>(y) * GetLineBytes() + x / 8];
        const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
        b = bSelected ? static_cast<BYTE>(b & ~bit) : static_cast<BYTE>(b | bit);
    }

public:
    // Rows padded to 32 bits, most significant bit first; a clear bit is a selected pixel.
    // Row y is row y of the picture's storage. Allocated with std::malloc.
    BYTE* m_pBits;
    int m_nWidth;
    int m_nHeight;
};
