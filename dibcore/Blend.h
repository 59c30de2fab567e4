// The blend record: a grey mask laid over a rectangle of a picture, with an opacity.
#pragma once

#include "dibcore/Dib.h"
#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"

class CBlend {
public:
    CBlend() = default;
    ~CBlend() { delete m_pMask; }
    CBlend(const CBlend&) = delete;
    CBlend& operator=(const CBlend&) = delete;

    // Copies every field but the mask, which stays the caller's.
    void CopyFields(const CBlend& other)
    {
        m_nMode = other.m_nMode;
        m_rect = other.m_rect;
        m_nWidth = other.m_nWidth;
        m_nHeight = other.m_nHeight;
        m_nAlpha = other.m_nAlpha;
    }

    LONG m_nMode = 0;        // carried along and stored; the library gives it no meaning
    CDib* m_pMask = nullptr; // grey mask, 255 shows the picture; owned; NULL after construction
    CRect m_rect;            // where the mask lies, in the reference size's pixels
    LONG m_nWidth = 0;       // reference width and height: the picture size m_rect refers to
    LONG m_nHeight = 0;
    LONG m_nAlpha = 255; // opacity 0..255
};
