// A picture in memory: a BITMAPINFO block and bottom-up pixel rows padded to 4 bytes.
//
// Coordinates given to the operations (points, rectangles, regions' shapes) are picture
// coordinates: origin at the top-left pixel, y growing downwards. Storage rows run the other way:
// storage row 0 is the bottom row of the picture.
#pragma once

#include "platform/base/Object.h"
#include "platform/base/WinTypes.h"

#include <cstddef>

class CArchive;
class CBlend;
class CDC;
class CDibRegion;
class CWnd;
struct _FillEffect;

// Largest picture the library accepts: a side and the pixel count.
constexpr int DIB_MAX_SIDE = 30000;
constexpr long long DIB_MAX_PIXELS = 400LL * 1000 * 1000;

// Modes of CDib::Scale.
constexpr int DIB_SCALE_SMOOTH = 0; // area average when shrinking, bilinear when enlarging
constexpr int DIB_SCALE_FAST = 1;   // bilinear sampling only

// Modes of Mirror.
constexpr int DIB_MIRROR_HORZ = 0; // left and right swap
constexpr int DIB_MIRROR_VERT = 1; // top and bottom swap

class CDib : public CObject {
    DECLARE_SERIAL(CDib)
public:
    CDib();
    ~CDib() override;
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;

    // Stores the picture as a BMP file image (file header, info header, colour table, rows) and
    // loads that back; a damaged or short archive raises a CArchiveException and leaves the
    // picture unchanged.
    void Serialize(CArchive& ar) override;

    // A blank picture of 1, 4, 8, 24 or 32 bits per pixel, every byte set to fill; paletted
    // pictures get a grey ramp. FALSE (and the picture unchanged) for a bad depth or size.
    virtual BOOL InitDibData(int nBitCount, SIZE size, BYTE fill);
    // A copy of a header with its colour table and of the pixel rows it describes.
    virtual BOOL InitDibData(const BITMAPINFO* pBMI, const BYTE* pBits);
    // A picture file's first frame: 1 when read, -1 on any failure (picture unchanged).
    // Paletted files keep their depth; pictures with alpha come as 32 bits (blue, green, red, alpha).
    virtual int InitDibData(LPCTSTR pszPath);
    // The picture as 24 bits plus its alpha as a new 8-bit grey picture (255 opaque), taken from
    // the file's own alpha or else from the alpha companion file; pAlpha is NULL when there is
    // neither. A picture that pAlpha held before is deleted. Non-zero when the picture was read.
    virtual int InitFrameDib(CDib*& pAlpha, LPCTSTR pszPath);
    // An alpha (companion) file as an 8-bit grey picture; 0 on failure.
    virtual int InitRgnDib(LPCTSTR pszPath);
    // Writes the picture as a BMP file; FALSE (nothing written) on failure.
    virtual BOOL SaveDibData(LPCTSTR pszPath) const;
    // Paints the part pSrc of the picture (picture coordinates; NULL or empty: all of it) stretched
    // into pDest (logical units of the context).
    virtual void Paint(CDC* pDC, LPCRECT pDest, LPCRECT pSrc);
    // The same through an alpha picture (8-bit grey, the picture's size, 255 opaque; NULL:
    // opaque) over what the context shows; a non-zero shadow offset (destination pixels) first
    // paints the shape in the shadow colour.
    virtual void PaintAlpha(CDC* pDC, LPCRECT pDest, LPCRECT pSrc, const CDib* pAlpha, POINT shadowOffset,
                            COLORREF shadowColour);

    BOOL InitDibData(int nBitCount, int nWidth, int nHeight, BYTE fill);
    BOOL CopyDib(const CDib* pSrc);

    // Writes nForm, the JPEG data's length and the data (quality 95); FALSE, with nothing written,
    // for a picture JPEG cannot hold (none, or one with alpha).
    BOOL SaveArAsJpeg(CArchive& ar, int nForm);
    // Reads what follows the form value SaveArAsJpeg wrote; FALSE (picture unchanged) when it is
    // not a sound JPEG picture.
    BOOL ReadArAsJpeg(CArchive& ar);

    int GetImgWidth() const;
    int GetImgHeight() const;
    int GetBitCount() const;
    int GetLineBytes() const;
    // Entries of the colour table (0 for 24 and 32 bits).
    int GetColorCount() const;
    bool IsValid() const { return m_pBMI != nullptr && m_pBits != nullptr; }
    void Free();

    // Checks a header and rows put into m_pBMI/m_pBits from outside (both std::malloc blocks, the
    // rows as large as the header says): a sound header is normalised (40-byte header, bottom-up
    // rows); anything else frees both and returns FALSE.
    BOOL PrepareTrueImg();

    // 1: an 8-bit picture with a grey palette; 0: grey values kept at the picture's own depth.
    BOOL ConvertToGray(int nToPalette8);
    BOOL ConvertTo24Bit();
    // A 1-bit black and white picture, error-diffused.
    BOOL ConvertToBW();

    // ---- transforms (picture coordinates) -----------------------------------------------------
    // Keeps the part inside rect; parts of rect outside the picture get fill. A region of the
    // picture's size given in pRegion is cropped the same way.
    BOOL Crop(const RECT& rect, BYTE fill = 0, CDibRegion* pRegion = nullptr);
    // pOut := the part inside rect, as Crop makes it, leaving this picture alone.
    BOOL CopyPart(const RECT& rect, BYTE fill, CDib* pOut) const;
    BOOL Scale(int nWidth, int nHeight, int nMode = DIB_SCALE_SMOOTH);
    // pOut := this picture scaled to nWidth x nHeight, keeping only clip of the scaled picture
    // ((-1, -1, -1, -1) keeps all). Paletted pictures come out as 24 bits. The kept part must be
    // a size the library holds; the whole scaled size need not be.
    BOOL ScaleCrop(CDib* pOut, int nWidth, int nHeight, const RECT& clip) const;
    // Turns the picture by angle radians, clockwise as seen on screen; the picture grows to hold
    // the turned picture and the uncovered corners get fill (grey level, or all three bytes).
    BOOL Rotate(double angle, BYTE fill);
    // The same, but keeps the picture's size (corners cut off, uncovered parts filled).
    BOOL RotateFreeAngleR(double angle, BYTE fill);
    BOOL Mirror(int nMode);
    // Scales the picture to the largest size that fits in box with its proportions.
    BOOL CreateThumbail(SIZE box);
    // pOut := the part inside the region's bounding rectangle, pixels the region does not select
    // set to fill. FALSE when nothing is selected.
    BOOL GetSubImg(CDib* pOut, const CDibRegion* pRegion, COLORREF fill) const;
    // Copies pSrc (scaled to target's size when it differs) into target; with a mask (of the
    // target's size), only where the mask's bit is set: the pixels it selects are kept.
    BOOL Paste(const CDib* pSrc, const CDibRegion* pMask, const RECT& target);
    // Blends pSrc over area of this picture through pAlpha (8-bit, pSrc's size, 255 opaque; NULL
    // = opaque), pSrc scaled to area's size; only inside rcThis, and with a region of this
    // picture's size only where it selects.
    BOOL Merge(const CDib* pSrc, const CDibRegion* pRegion, const RECT& rcThis, const RECT& area,
               const CDib* pAlpha);
    // A 24-bit picture laid on white through pShape (8-bit grey, the picture's size, 255 opaque)
    // in place: over the shape moved by *pShadowOffset in crShadow when an offset is given. The
    // bytes are those of merging the shadow's colour and then the picture over a white picture
    // through the shape. FALSE, the picture unchanged, for other depths or sizes.
    BOOL FlattenOnWhite(const CDib* pShape, const POINT* pShadowOffset, COLORREF crShadow);
    // Sets every pixel the region selects to colour (a grey level for 8-bit pictures).
    BOOL MaskRegion(const CDibRegion* pRegion, COLORREF colour);
    // Paints colour where pMask (same size, 8-bit or grey, 255 opaque) moved by offset is
    // opaque, blending by its level.
    BOOL PaintShadow(const CDib* pMask, POINT offset, COLORREF colour);
    // Inverts every level: 255 - v on every byte of every pixel.
    BOOL NegateAlpha();
    // ---- painting (destinations in logical units of the context) ------------------------------
    // The whole picture into dest; with a blend, through its mask and opacity over what the
    // context shows; with a region (the picture's size), unselected pixels are shown half-way to
    // crDisplay. bFrame has no effect on the result.
    BOOL PaintCrop(CDC* pDC, const CDibRegion* pRegion, const CBlend* pBlend, const RECT& dest,
                   COLORREF crDisplay, BOOL bFrame);
    // The whole picture into dest, fading out beyond the selection's edge over nFeatherWidth
    // picture pixels (mode 1: eased, otherwise linear); without a selection a plain paint.
    BOOL PaintCropFuzzy(CDC* pDC, const CDibRegion* pSelection, const RECT& dest, int nFeatherWidth,
                        int nFeatherMode);
    // The whole picture into dest through an alpha and a blend; the alpha's edge is softened
    // when SetBlurEdge is on. bFrame has no effect on the result.
    BOOL PaintCropRgn(CDC* pDC, const CDib* pAlpha, const CBlend* pBlend, const RECT& dest, BOOL bFrame);
    void SetBlurEdge(BOOL bBlur) { m_bBlurEdge = bBlur != FALSE; }
    // Fills rect of the picture (empty: all of it) with the gradient, spanning rect. The context
    // is not drawn on.
    BOOL FillGradient(CDC* pDC, const _FillEffect* pFill, const RECT& rect);

    // ---- effects ------------------------------------------------------------------------------
    // Each returns FALSE, leaving the picture as it was, for a picture without pixels or of a
    // depth the effect does not take, an argument outside its range or a result beyond the caps.
    // All take 24-bit pictures; DoFilter and the deformations also 8-bit grey ones (an alpha),
    // on which they move pixels exactly as on the picture. Sizes of soft edges and deformations
    // follow the picture's size, so a small preview looks like the full result.

    // Filter type 1 Blur, 2 Sharp, 3 Filter (noise), 4 Double, 5 Check (mosaic), 6 Painting,
    // run nPasses (1..10) times.
    BOOL DoFilter(int nType, int nPasses);
    // Relief about mid-grey lit from direction 1..6 (top-left, top, top-right, bottom-right,
    // bottom, bottom-left), depth 1..10.
    BOOL DoEmboss(int nDirection, int nDepth);
    // Tone 1..6 (Warm, Tan, Moon, Antique, Sepia, Cool); mode 1, strength 0..100. (k, 0, 0)
    // stands for (k, 1, 50).
    BOOL LensEffect(int nTone, int nMode, int nStrength);
    // Adds a shift of -200..200 to each channel.
    BOOL ColorBalana(int nRed, int nGreen, int nBlue);
    // Lightness -150..150: towards white above 0, towards black below, keeping the hue.
    BOOL Brightness(int nValue);
    // Scales each channel's distance from the centre colour's channel by factor 0.02..3; the two
    // middle values are not used.
    BOOL Contrast(double factor, double unused1, double unused2, COLORREF centre);
    // Gamma 0..100 as the exponent 10^(g/50 - 1) (above 1 lightens); the other values are not used.
    BOOL Gramma(int nGamma, int nUnused1, int nUnused2);
    // Combines the picture with a colour by operation 0..5 (Add, Subtract, Multiply, Difference,
    // Light, Dark), keeping nKeep percent (0..100) of the original for 0, 4 and 5.
    BOOL ColorMask(COLORREF colour, int nKeep, int nOperation);
    // The same with the part rect of pMask laid at point (clipped); pMask's pixels of 0xFF00FF
    // change nothing.
    BOOL Mask(const CDib* pMask, int nOperation, int nKeep, POINT point, RECT rect);
    // Fades the picture into colour outside a centred shape (0 Circle, 1 Ellipse, 2 Rectangle,
    // 3 Square, 4 Rhombus, 5 Heart), over an edge growing with strength 0..100.
    BOOL Fuzzy(COLORREF colour, int nStrength, int nShape);
    // Fades the picture into colour outside the region (the picture's size) over nWidth (>= 0)
    // pixels; mode 1 fades linearly, others eased: the profiles of PaintCropFuzzy's feather
    // modes 0 and 1.
    BOOL RgnFuzzy(const CDibRegion* pRegion, COLORREF colour, int nWidth, int nMode);
    // A whirl of angle degrees at the centre, none at the inscribed circle; keeps the size.
    BOOL Spiral(double angle, BYTE fill);
    // Rows (direction 0) or columns (other directions) shifted along a sine of count (1..100)
    // periods with phase angle (0..360 degrees) and amplitude amount (1..10) percent of the side;
    // the picture grows to hold them, uncovered pixels get fill.
    BOOL Twist(long angle, double amount, long count, int nDirection, BYTE fill);
    // Rows (direction 0) or columns rippled across, with the same arguments; keeps the size.
    BOOL Wave(long angle, double amount, long count, int nDirection, BYTE fill);
    // Turned by angle (1..360 degrees) about the vertical (direction 0) or the horizontal axis
    // (other directions), seen with perspective 1..100; the back shows mirrored, edge-on a
    // sliver of 1 pixel. The size changes.
    BOOL Rotate3D(double angle, long perspective, int nDirection, BYTE fill);
    // Rings about (x, y) (fractions 0..1 of the size) with phase angle (degrees), spacing and
    // height 1..100; keeps the size and uncovers nothing.
    BOOL Drop(double x, double y, long angle, long spacing, long height);

    // Colour of a pixel as RGB(), CLR_INVALID outside the picture.
    // Puts the picture on the clipboard as CF_DIB, the owner's window owning it; FALSE when the
    // clipboard cannot be opened or takes nothing.
    BOOL SetDataToClip(CWnd* pOwner) const;

    COLORREF GetPointColor(int x, int y) const;
    // pOut := the pixels whose colour lies within tolerance (on every channel) of the colour at pt
    // (picture coordinates): with nMode 1 the area connected to pt, otherwise every such pixel.
    // 1 on success; 0 when pt lies outside the picture or memory runs out (pOut unchanged).
    int GetBoudertrace(CDibRegion* pOut, POINT pt, BYTE tolerance, int nMode) const;

    // Pointer to storage row y (row 0 = bottom row of the picture).
    BYTE* RowBits(int y) const { return m_pBits + static_cast<std::size_t>(y) * GetLineBytes(); }
    // Colour of pixel (x, storage row y) as blue, green, red, whatever the depth.
    RGBQUAD GetPixelQuad(int x, int y) const;

public:
    // Both owned and allocated with std::malloc; whoever replaces them frees the old ones with std::free.
    BITMAPINFO* m_pBMI;
    BYTE* m_pBits;

    // Blank header and rows for a new picture; FALSE for a bad depth or size or no memory.
    static BOOL Allocate(int nBitCount, int nWidth, int nHeight, BYTE fill, BITMAPINFO*& pBMI, BYTE*& pBits);
    // Frees the current picture and takes these blocks.
    void Adopt(BITMAPINFO* pBMI, BYTE* pBits);
    // Swaps the contents of two pictures.
    void Swap(CDib& other);

private:
    bool m_bBlurEdge = false;
};

// Threads the effects may use (0: as many as the machine has). The bytes do not depend on it.
void DibSetEffectThreads(int nThreads);
int DibGetEffectThreads();
// Number of colour-table entries a header calls for.
int ThCalDibColorCount(const BITMAPINFOHEADER* pHeader);
// Bytes in a row of width pixels at bitCount, 0 when too large.
std::size_t DibLineBytes(int nWidth, int nBitCount);
// Whether a picture of this size may be made (positive sides, within the caps).
bool DibSizeAllowed(int nWidth, int nHeight);
// How many times, in this process, a picture that should have shown on a context could not be
// drawn (memory, or a part beyond the caps); a caller compares the count before and after.
unsigned DibPaintFailures();
// Counts a picture that its painter could not prepare.
void DibNotePaintFailure();
// 0, 90, 180 or 270 when angle (radians) is a whole number of quarter turns, -1 otherwise.
int ThIsSpecialAngle(double angle);
