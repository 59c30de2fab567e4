// A selection mask of a picture's size, one bit per pixel.
//
// Points and rectangles given to the operations are picture coordinates (origin top-left, y
// down); rows are stored in the picture's storage order (row 0 = bottom row).
#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/WinTypes.h"

#include <cstddef>

class CArchive;
class CDC;
class CDib;

// Shapes of AddSelect/SubSelect with a rectangle.
constexpr int RGN_SHAPE_RECT = 0;
constexpr int RGN_SHAPE_ELLIPSE = 1;

class CDibRegion : public CObject {
    DECLARE_SERIAL(CDibRegion)
public:
    CDibRegion();
    ~CDibRegion() override;
    CDibRegion(const CDibRegion&) = delete;
    CDibRegion& operator=(const CDibRegion&) = delete;

    // Width, height and the rows; a damaged or short archive raises a CArchiveException and
    // leaves the region unchanged.
    void Serialize(CArchive& ar) override;

    // Every byte set to fill: 255 selects nothing, 0 selects everything.
    BOOL InitRegion(int nWidth, int nHeight, BYTE fill = 255);
    // Selects the pixels of a picture whose grey level is at least threshold.
    BOOL InitRgnData(const CDib* pMask, int threshold);
    // The same from a picture file (a companion written by SaveRgnData), threshold 128.
    BOOL InitRgnData(LPCTSTR pszPath);
    BOOL CopyRegion(const CDibRegion* pSrc);
    void Free();

    BOOL AddSelect(const RECT& rect, int nShape);
    BOOL SubSelect(const RECT& rect, int nShape);
    // A filled polygon (alternate filling).
    BOOL AddSelect(int nCount, const POINT* pPoints);
    BOOL SubSelect(int nCount, const POINT* pPoints);
    // A polyline drawn with a pen of nWidth pixels.
    BOOL AddSelect(int nCount, const POINT* pPoints, int nWidth);
    BOOL SubSelect(int nCount, const POINT* pPoints, int nWidth);
    // Another region of the same size.
    BOOL AddSelect(const CDibRegion* pOther);
    BOOL SubSelect(const CDibRegion* pOther);
    BOOL InvertSelect();

    // nSelected 1: bounding rectangle of the selected pixels; 0: of the unselected ones.
    // (0, 0, 0, 0) when there are none.
    CRect GetBouder(int nSelected) const;
    // Whether any pixel is selected: GetBouder(1) not empty, found without scanning further.
    bool AnySelected() const;
    BOOL IsPtInSelArea(POINT pt) const;

    // One step of shrinking or growing the selection over the four neighbours of each pixel;
    // InflateRegion grows over all eight. The picture's edge does not eat into a selection.
    BOOL Erosion();
    BOOL Dilation();
    BOOL InflateRegion();

    BOOL Scale(int nWidth, int nHeight);
    // pOut := this region scaled to nWidth x nHeight, keeping only clip of it, given in the
    // scaled region's coordinates ((-1, -1, -1, -1) keeps all).
    BOOL ScaleCrop(CDibRegion* pOut, int nWidth, int nHeight, const RECT& clip) const;
    // As ScaleCrop, but where it shrinks a scaled pixel is selected when any pixel it covers is,
    // so lines thinner than the shrink factor stay whole on screen.
    BOOL ScaleCropCover(CDibRegion* pOut, int nWidth, int nHeight, const RECT& clip) const;
    // The part inside rect (outside the region: unselected), into pOut or, when NULL, in place.
    BOOL Crop(const RECT& rect, CDibRegion* pOut = nullptr);
    // Turns as CDib::Rotate turns a picture of this size; uncovered parts are unselected.
    BOOL Rotate(double angle);
    BOOL Mirror(int nMode);
    // Copies pSrc (scaled to rect's size when it differs) into rect.
    BOOL Paste(const CDibRegion* pSrc, const RECT& rect);
    // Copies pSrc unscaled with its top-left at dest's top-left, only inside dest, clip and this
    // region; nothing outside them is written.
    BOOL Stick(const CDibRegion* pSrc, const RECT& clip, const RECT& dest);

    // A new 8-bit grey picture of the region: 255 selected, 0 not. NULL on failure.
    CDib* Convert2Dib() const;
    // Keeps only the selection's outline: selected pixels with an unselected neighbour. Along
    // each side of the region whose flag is TRUE, selected pixels on that side count as outline.
    BOOL CreateBord(BOOL bLeft, BOOL bTop, BOOL bRight, BOOL bBottom);
    // Paints the selected pixels (an outline from CreateBord) with rect's top-left as the region's
    // origin, in dashes of crFirst and crSecond that nPhase shifts by one pixel per step.
    void PaintBorder(CDC* pDC, const RECT& rect, COLORREF crFirst, COLORREF crSecond, int nPhase) const;
    // Writes the region as a grey picture file (BMP); FALSE, nothing written, on failure.
    BOOL SaveRgnData(LPCTSTR pszPath) const;

    int GetLineBytes() const { return static_cast<int>(((static_cast<long long>(m_nWidth) + 31) / 32) * 4); }
    // Storage access: y is the storage row.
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
    // Picture coordinates.
    bool IsSelectedAt(int x, int y) const { return IsSelected(x, m_nHeight - 1 - y); }
    void SetSelectedAt(int x, int y, bool bSelected) { SetSelected(x, m_nHeight - 1 - y, bSelected); }
    bool IsValid() const { return m_pBits != nullptr; }
    void Swap(CDibRegion& other);

public:
    // Rows padded to 32 bits, most significant bit first; a clear bit is a selected pixel.
    // Row y is row y of the picture's storage. Allocated with std::malloc.
    BYTE* m_pBits;
    int m_nWidth;
    int m_nHeight;
};
