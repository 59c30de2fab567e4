#include "dibcore/DibRegion.h"

#include "dibcore/Dib.h"

#include <cstdlib>
#include <cstring>

CDibRegion::CDibRegion() : m_pBits(nullptr), m_nWidth(0), m_nHeight(0) {}

CDibRegion::~CDibRegion() { Free(); }

void CDibRegion::Free()
{
    std::free(m_pBits);
    m_pBits = nullptr;
    m_nWidth = 0;
    m_nHeight = 0;
}

BOOL CDibRegion::InitRegion(int nWidth, int nHeight, BYTE fill)
{
    if (!DibSizeAllowed(nWidth, nHeight))
        return FALSE;
    const std::size_t n = DibLineBytes(nWidth, 1) * static_cast<std::size_t>(nHeight);
    BYTE* p = static_cast<BYTE*>(std::malloc(n));
    if (p == nullptr)
        return FALSE;
    std::memset(p, fill, n);
    Free();
    m_pBits = p;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    return TRUE;
}
