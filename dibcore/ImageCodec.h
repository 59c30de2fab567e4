// Picture files as whole pictures with an alpha channel: load by type, query, change depth, set
// the alpha from a grey picture, save by type with a JPEG quality.
#pragma once

#include "dibcore/Dib.h"
#include "platform/base/WinTypes.h"

class CImageCodec {
public:
    CImageCodec();
    // Loads at once; IsValid tells whether that worked.
    CImageCodec(LPCTSTR pszPath, int nType);
    CImageCodec(const CImageCodec&) = delete;
    CImageCodec& operator=(const CImageCodec&) = delete;

    // nType: a DIB_TYPE_* code the file must be, or DIB_TYPE_UNKNOWN for whatever it holds.
    bool Load(LPCTSTR pszPath, int nType);
    bool IsValid() const { return m_pic.IsValid(); }
    DWORD GetWidth() const { return static_cast<DWORD>(m_pic.GetImgWidth()); }
    DWORD GetHeight() const { return static_cast<DWORD>(m_pic.GetImgHeight()); }
    // Bits per pixel of the colours: 1, 4, 8 or 24 (an alpha channel is kept apart).
    WORD GetBpp() const { return static_cast<WORD>(m_pic.GetBitCount()); }
    // To 24 bits.
    bool IncreaseBpp(WORD nBits);
    // To 8-bit grey or to 1-bit black and white.
    bool DecreaseBpp(WORD nBits);

    // The alpha becomes the grey level of another picture (scaled to this size when it differs).
    bool AlphaSet(const CImageCodec& grey);
    // This picture is a page drawn on a white desktop, blackPass the same page drawn on black: the
    // alpha becomes 255 minus the largest difference of a channel between the two, and the colour
    // the black pass's divided by that alpha. So the desktop turns clear while what was drawn,
    // dark or light, keeps its colour and opacity. false (nothing changed) when the sizes differ.
    bool AlphaFromPasses(const CImageCodec& blackPass);
    bool AlphaIsValid() const { return m_alpha.IsValid(); }
    void AlphaDelete() { m_alpha.Free(); }

    void SetJpegQuality(BYTE quality) { m_quality = quality < 1 ? 1 : quality > 100 ? 100 : quality; }
    BYTE GetJpegQuality() const { return m_quality; }
    // Writes the picture in a type (BMP, JPEG, PNG, TGA, PCX); PNG and TGA keep the alpha.
    // false, with nothing written, on failure.
    bool Save(LPCTSTR pszPath, int nType) const;

    const CDib& GetDib() const { return m_pic; }
    const CDib& GetAlpha() const { return m_alpha; }

private:
    CDib m_pic;
    CDib m_alpha;
    BYTE m_quality = 75;
};
