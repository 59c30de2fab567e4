// The image document's picture operations. Each reserves the next history state first and writes
// the result there last; a refused reservation or a failed library call leaves the picture shown
// as it was. The alpha follows every transform of the picture.
#include <memory>

#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibRegion.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/RegionChange.h"
#include "platform/base/FileSystem.h"

namespace imagedoc_operations {

constexpr BYTE kOpaque = 255;
constexpr BYTE kTransparent = 0;
constexpr int kEmbossDepth = 3;

COLORREF CentreColour(const CDib& picture)
{
    return picture.GetPointColor(picture.GetImgWidth() / 2, picture.GetImgHeight() / 2);
}

// A picture loaded whole from path, or null.
std::unique_ptr<CDib> LoadPicture(const char* path)
{
    auto picture = std::make_unique<CDib>();
    // InitDibData counts as a success only when it returns 1. A null path is turned away before
    // the call, so callers may pass one on unchecked.
    if (!path || picture->InitDibData(path) != 1)
        return nullptr;
    return picture;
}

} // namespace imagedoc_operations

BYTE CImageDoc::CentreGrey(const CDib& picture)
{
    const COLORREF c = imagedoc_operations::CentreColour(picture);
    // The weights add up to 100, so white comes back as exactly 255 and the result fits a byte.
    // Pure red gives 30 * 255 / 100 = 76, the fraction dropped.
    return static_cast<BYTE>((30 * GetRValue(c) + 59 * GetGValue(c) + 11 * GetBValue(c)) / 100);
}

BOOL CImageDoc::MakeAlpha()
{
    // An alpha that exists is kept as it is, so callers may ask before every change without losing
    // transparency.
    if (m_pAlpha)
        return TRUE;
    auto alpha = std::make_unique<CDib>();
    const CSize size = GetImageSize();
    if (!alpha->InitDibData(8, size, imagedoc_operations::kOpaque))
        return FALSE;
    // Ownership passes to the document only after the pixels exist; a failed allocation leaves
    // m_pAlpha null.
    m_pAlpha = alpha.release();
    return TRUE;
}

template <class Change>
BOOL CImageDoc::Step(Change&& change)
{
    if (!HasImage())
        return FALSE;
    // A marker stroke's copy may still be reading the picture that changes now.
    DropCutoutCopy();
    // Has to run before change(), because it copies the picture as it stands now. It keeps that
    // copy only while the opened file is the state shown.
    KeepOpenedState();
    // Reserving first means a full disk is found while the picture is still untouched. This also
    // deletes the states that redo could have reached.
    if (!PushTempState())
        return FALSE;
    // After a refusal the reserved name stays last in the history without becoming the current
    // one. The next PushTempState sees that the two differ and removes it.
    if (!change())
        return FALSE;
    m_bRenderDirty = TRUE;
    m_bDisplayDirty = TRUE;
    // The step counts as done even when this write fails: the picture has changed in memory,
    // SaveState shows the message, and GetCurrentFile later writes the state to a new file.
    SaveState();
    return TRUE;
}

template <class Effect>
BOOL CImageDoc::SubImageStep(Effect&& effect)
{
    return Step([&] {
        // The comparison with FALSE turns BOOL, an int, into bool. All returns of a lambda without
        // a declared type must agree, and the others here are bool.
        if (!HasSelection())
            return effect(*m_pImage) != FALSE;
        CDib part;
        // The effect works on an extracted part, so a failure before the paste leaves the picture
        // unchanged.
        if (!GetSelectedImage(&part) || !effect(part))
            return false;
        PasteSelectedImage(&part);
        return true;
    });
}

template <class Effect>
BOOL CImageDoc::GeometricStep(Effect&& effect)
{
    return Step([&] {
        // A frame picture without alpha stays without one, and its uncovered parts take a grey.
        // Any other picture gets an alpha here, so that those parts can be transparent.
        const bool plainFrame = m_bFrame && !m_pAlpha;
        if (!plainFrame && !MakeAlpha())
            return false;
        // The grey is read before the effect runs, since the transform may move other pixels into
        // the centre.
        const BYTE fill = plainFrame ? CentreGrey(*m_pImage) : imagedoc_operations::kOpaque;
        // The alpha turns on a copy, so a refusal of either leaves both as they were.
        std::unique_ptr<CDib> alpha;
        if (m_pAlpha) {
            alpha = std::make_unique<CDib>();
            // The same effect with the same parameters runs on the alpha, which keeps the two
            // aligned. Only the fill differs: 0 makes the uncovered parts transparent.
            if (!alpha->CopyDib(m_pAlpha) || !effect(*alpha, imagedoc_operations::kTransparent))
                return false;
        }
        imagedoc_regions::RegionChange change(m_pOwner);
        if (!effect(*m_pImage, fill))
            return false;
        if (alpha)
            m_pAlpha->Swap(*alpha);
        return true;
    });
}

BOOL CImageDoc::Filter(int type)
{
    return SubImageStep([&](CDib& p) { return p.DoFilter(type, 1); });
}

BOOL CImageDoc::Emboss(int a)
{
    return SubImageStep([&](CDib& p) { return p.DoEmboss(a, imagedoc_operations::kEmbossDepth); });
}

BOOL CImageDoc::ColorMask(COLORREF colour, int a, int b)
{
    return SubImageStep([&](CDib& p) { return p.ColorMask(colour, a, b); });
}

BOOL CImageDoc::Gray()
{
    return SubImageStep([](CDib& p) { return p.ConvertToGray(0); });
}

BOOL CImageDoc::BlackWhite()
{
    return SubImageStep([](CDib& p) { return p.ConvertToBW(); });
}

BOOL CImageDoc::Lens(int a, int b, int c)
{
    return SubImageStep([&](CDib& p) { return p.LensEffect(a, b, c); });
}

BOOL CImageDoc::Brightness(int a)
{
    return SubImageStep([&](CDib& p) { return p.Brightness(a); });
}

BOOL CImageDoc::ColorBalance(int a, int b, int c)
{
    return SubImageStep([&](CDib& p) { return p.ColorBalana(a, b, c); });
}

BOOL CImageDoc::Contrast(double a, double b, double c, DWORD d)
{
    return SubImageStep([&](CDib& p) { return p.Contrast(a, b, c, d); });
}

BOOL CImageDoc::Gamma(int a, int b, int c)
{
    return SubImageStep([&](CDib& p) { return p.Gramma(a, b, c); });
}

BOOL CImageDoc::Mask(const CDib* mask, int a, int b, CPoint point, CRect rect)
{
    // Tested outside Step, so an unusable mask uses up no history state.
    if (!mask || !mask->IsValid())
        return FALSE;
    return Step([&] {
        if (!HasSelection())
            return m_pImage->Mask(mask, a, b, point, rect) != FALSE;
        CDib part;
        if (!GetSelectedImage(&part))
            return false;
        const long long iw = m_pImage->GetImgWidth(), ih = m_pImage->GetImgHeight();
        const long long tw = part.GetImgWidth(), th = part.GetImgHeight();
        // Point and rectangle arrive in picture coordinates and are scaled by the ratio of part to
        // picture. With a picture 800 wide and a part 400 wide, x = 100 becomes 50. The product is
        // formed in long long so that it can't overflow a LONG.
        auto mapX = [&](long long x) { return static_cast<LONG>(x * tw / iw); };
        auto mapY = [&](long long y) { return static_cast<LONG>(y * th / ih); };
        const POINT p{mapX(point.x), mapY(point.y)};
        const RECT r{mapX(rect.left), mapY(rect.top), mapX(rect.right), mapY(rect.bottom)};
        // The caller's mask stays as it was: a scaled copy is laid on the part.
        CDib scaled;
        // The mask is scaled to the mapped rectangle, not the caller's: edges 100 and 300 in the
        // example above become 50 and 150, a width of 100.
        if (!scaled.CopyDib(mask) || !scaled.Scale(r.right - r.left, r.bottom - r.top, DIB_SCALE_SMOOTH))
            return false;
        if (!part.Mask(&scaled, a, b, p, r))
            return false;
        PasteSelectedImage(&part);
        return true;
    });
}

BOOL CImageDoc::Twist(long a, double b, long c, int d)
{
    return GeometricStep([&](CDib& p, BYTE fill) { return p.Twist(a, b, c, d, fill); });
}

BOOL CImageDoc::Wave(long a, double b, long c, int d)
{
    return GeometricStep([&](CDib& p, BYTE fill) { return p.Wave(a, b, c, d, fill); });
}

BOOL CImageDoc::Spiral(double a)
{
    return GeometricStep([&](CDib& p, BYTE fill) { return p.Spiral(a, fill); });
}

BOOL CImageDoc::Rotate3D(double a, long b, int c)
{
    return GeometricStep([&](CDib& p, BYTE fill) { return p.Rotate3D(a, b, c, fill); });
}

BOOL CImageDoc::Drop(double a, double b, long c, long d, long e)
{
    // The library call takes no fill value, so the byte GeometricStep supplies goes unused for
    // picture and alpha alike.
    return GeometricStep([&](CDib& p, BYTE) { return p.Drop(a, b, c, d, e); });
}

BOOL CImageDoc::Fuzzy(int a, COLORREF colour, int c)
{
    return Step([&] {
        // The selection may be rescaled with the picture: the outline thread must not see it halfway.
        imagedoc_regions::RegionChange change(m_pOwner);
        if (!m_pSelection)
            return m_pImage->Fuzzy(colour, c, a) != FALSE;
        // Measured first because the effect can change the picture's size. The selection is then
        // scaled to match, and SaveState brings an alpha of another size into line when it writes
        // the state.
        const CSize before = GetImageSize();
        if (!m_pImage->RgnFuzzy(m_pSelection, colour, c, a))
            return false;
        const CSize after = GetImageSize();
        if (after != before)
            m_pSelection->Scale(after.cx, after.cy);
        return true;
    });
}

BOOL CImageDoc::Mirror(int direction)
{
    return Step([&] {
        CDib alpha;
        // The alpha is mirrored on a copy before the picture is touched, so a failure here changes
        // neither.
        if (m_pAlpha && (!alpha.CopyDib(m_pAlpha) || !alpha.Mirror(direction)))
            return false;
        imagedoc_regions::RegionChange change(m_pOwner);
        if (!m_pImage->Mirror(direction))
            return false;
        if (m_pAlpha)
            m_pAlpha->Swap(alpha);
        if (m_pSelection)
            m_pSelection->Mirror(direction);
        return true;
    });
}

BOOL CImageDoc::Rotate(double angle)
{
    // Set before Step, because PushTempState passes this hint on when it asks for the next file
    // name.
    m_nSizeHint = kDefaultSizeHint;
    return Step([&] {
        // An alpha is created only for angles that ThIsSpecialAngle answers with -1. For the
        // others an existing alpha still turns along, but none is added.
        if (ThIsSpecialAngle(angle) == -1 && !MakeAlpha())
            return false;
        imagedoc_regions::RegionChange change(m_pOwner);
        if (!m_pImage->Rotate(angle, imagedoc_operations::kOpaque))
            return false;
        if (m_pAlpha) {
            // Both are cut to the turned picture's own box.
            CDibRegion whole;
            // Built from the size after the turn, so the box covers the whole turned picture.
            // Picture and alpha are cut with this same box.
            if (whole.InitRegion(m_pImage->GetImgWidth(), m_pImage->GetImgHeight(), 255)) {
                const CRect bounds = whole.GetBouder(0);
                m_pAlpha->Rotate(angle, imagedoc_operations::kTransparent);
                m_pAlpha->Crop(bounds, 0, nullptr);
                m_pImage->Crop(bounds, 0, nullptr);
            }
        }
        if (m_pSelection)
            m_pSelection->Rotate(angle);
        return true;
    });
}

BOOL CImageDoc::Crop(const CDibRegion* region)
{
    if (!region)
        return FALSE;
    return Step([&] {
        if (m_bFrame && !m_pAlpha) {
            auto image = std::make_unique<CDib>();
            // Without an alpha nothing can be made transparent, so the area outside the region
            // takes the centre colour, read before the swap.
            if (!m_pImage->GetSubImg(image.get(), region, imagedoc_operations::CentreColour(*m_pImage)))
                return false;
            m_pImage->Swap(*image);
            return true;
        }
        // Both parts are cut before either replaces its picture, so a failure leaves them in step.
        if (!MakeAlpha())
            return false;
        CDib image, alpha;
        // Outside the region the picture becomes white and the alpha 0, so those pixels are
        // transparent.
        if (!m_pImage->GetSubImg(&image, region, 0xFFFFFF) || !m_pAlpha->GetSubImg(&alpha, region, 0))
            return false;
        imagedoc_regions::RegionChange change(m_pOwner);
        m_pImage->Swap(image);
        m_pAlpha->Swap(alpha);
        return true;
    });
}

BOOL CImageDoc::ClearArea(const CDibRegion* region)
{
    if (!region)
        return FALSE;
    return Step([&] {
        if (m_bFrame && !m_pAlpha)
            return m_pImage->MaskRegion(region, imagedoc_operations::CentreColour(*m_pImage)) != FALSE;
        if (!MakeAlpha())
            return false;
        // The alpha is masked only once the picture has been. The fill colour stays in the picture
        // beneath the pixels that the alpha hides.
        return m_pImage->MaskRegion(region, m_crFill) && m_pAlpha->MaskRegion(region, 0);
    });
}

BOOL CImageDoc::ChangeImage(const char* path, BOOL* pUnreadable)
{
    // Read first: a file that does not load reserves no state and changes nothing.
    std::unique_ptr<CDib> picture = imagedoc_operations::LoadPicture(path);
    // Tells the two causes of FALSE apart: TRUE here means the file didn't load, while FALSE with
    // a failed call means the step was refused.
    if (pUnreadable)
        *pUnreadable = picture ? FALSE : TRUE;
    if (!picture)
        return FALSE;
    std::unique_ptr<CDib> companion;
    const CString companionPath = ConRgnFileName(path);
    if (_access(companionPath, 0) == 0) {
        companion = std::make_unique<CDib>();
        // A companion that can't be read is treated as absent and doesn't stop the change.
        if (companion->InitRgnDib(companionPath) == 0)
            companion.reset();
    }
    return Step([&] {
        imagedoc_regions::RegionChange change(m_pOwner);
        // The old picture moves into the local pointer and is freed when ChangeImage returns,
        // after the new state has been saved.
        m_pImage->Swap(*picture);
        if (companion) {
            if (!m_pAlpha)
                m_pAlpha = new CDib;
            m_pAlpha->Swap(*companion);
        }
        const CSize size = GetImageSize();
        // The selection is stretched to the new picture rather than dropped: one made on 400 x 300
        // becomes 800 x 600 for a picture of that size.
        if (m_pSelection && (m_pSelection->m_nWidth != size.cx || m_pSelection->m_nHeight != size.cy))
            m_pSelection->Scale(size.cx, size.cy);
        return true;
    });
}

void CImageDoc::CopyToClipboard(const CDibRegion* region, CWnd* owner)
{
    CDib part;
    // Works on an extracted copy, so the picture stays as it was. Without a picture or a region
    // the clipboard isn't touched.
    if (HasImage() && region && m_pImage->GetSubImg(&part, region, m_crFill))
        part.SetDataToClip(owner);
}
