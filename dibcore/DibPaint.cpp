// Painting pictures, gradients and selection outlines onto device contexts.
#include "dibcore/Blend.h"
#include "dibcore/Dib.h"
#include "dibcore/DibInternal.h"
#include "dibcore/DibRegion.h"
#include "dibcore/EffectsInternal.h"
#include "dibcore/FillEffect.h"
#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiDefs.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace dibcore_paint {

// Works in device pixels for the life of the object: the context's mapping is set aside and the
// destination and clip are converted.
class DeviceScope {
public:
    DeviceScope(CDC* dc, const RECT& logical) : m_dc(dc)
    {
        RECT r = logical;
        dc->LPtoDP(&r);
        m_dest = CRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                       std::max(r.top, r.bottom));
        m_saved = dc->SaveDC();
        dc->SetMapMode(MM_TEXT);
        dc->SetWindowOrg(0, 0);
        dc->SetViewportOrg(0, 0);
        RECT clip{0, 0, 0, 0};
        const int kind = dc->GetClipBox(&clip);
        m_area = m_dest;
        if (kind != ERROR && !(clip.left == 0 && clip.top == 0 && clip.right == 0 && clip.bottom == 0))
            m_area.IntersectRect(&m_dest, &clip);
    }
    ~DeviceScope() { m_dc->RestoreDC(m_saved); }
    DeviceScope(const DeviceScope&) = delete;
    DeviceScope& operator=(const DeviceScope&) = delete;

    const CRect& Dest() const { return m_dest; }
    // The part of the destination that can show.
    const CRect& Area() const { return m_area; }
    bool Empty() const { return m_area.IsRectEmpty() != FALSE; }

private:
    CDC* m_dc;
    CRect m_dest;
    CRect m_area;
    int m_saved = 0;
};

std::atomic<unsigned> g_paintFailures{0};

// A picture that should show and could not be drawn: counted, so that a print or an export can
// tell its user instead of giving a sheet without it.
BOOL Failed()
{
    g_paintFailures.fetch_add(1, std::memory_order_relaxed);
    return FALSE;
}

RECT Relative(const CRect& area, const CRect& dest)
{
    return RECT{area.left - dest.left, area.top - dest.top, area.right - dest.left, area.bottom - dest.top};
}

// Puts a 24-bit picture on the context at (x, y) device pixels, unscaled.
void Put(CDC* dc, const CDib& pic, int x, int y)
{
    SetDIBitsToDevice(dc->GetSafeHdc(), x, y, static_cast<DWORD>(pic.GetImgWidth()),
                      static_cast<DWORD>(pic.GetImgHeight()), 0, 0, 0, static_cast<UINT>(pic.GetImgHeight()),
                      pic.m_pBits, pic.m_pBMI, DIB_RGB_COLORS);
}

// What the context shows under area, as a 24-bit picture.
bool ReadBack(CDC* dc, const CRect& area, CDib& out)
{
    const int w = area.Width();
    const int h = area.Height();
    if (!out.InitDibData(24, w, h, 255))
        return false;
    // A recording holds no pixels to read: what shows under the picture is left white.
    if (dc->GetDeviceCaps(TECHNOLOGY) == DT_METAFILE)
        return true;
    CDC mem;
    CBitmap bmp;
    if (mem.CreateCompatibleDC(dc) && bmp.CreateCompatibleBitmap(dc, w, h)) {
        CBitmap* old = mem.SelectObject(&bmp);
        const BOOL copied = mem.BitBlt(0, 0, w, h, dc, area.left, area.top, SRCCOPY);
        mem.SelectObject(old);
        if (copied && GetDIBits(mem.GetSafeHdc(), static_cast<HBITMAP>(bmp), 0, static_cast<UINT>(h),
                                out.m_pBits, out.m_pBMI, DIB_RGB_COLORS) == h)
            return true;
    }
    // A context that cannot be copied from: read it pixel by pixel.
    for (int y = 0; y < h; ++y) {
        BYTE* row = out.RowBits(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const COLORREF c = dc->GetPixel(area.left + x, area.top + y);
            if (c == CLR_INVALID)
                continue;
            row[3 * x] = GetBValue(c);
            row[3 * x + 1] = GetGValue(c);
            row[3 * x + 2] = GetRValue(c);
        }
    }
    return true;
}

// The picture's part src (picture coordinates; empty = all) scaled to the destination size,
// keeping only the window; as 24 bits.
bool ScalePart(const CDib& pic, const RECT* src, int destW, int destH, const RECT& window, CDib& out,
               bool to24 = true)
{
    const CDib* from = &pic;
    CDib part;
    if (src != nullptr && !(src->right <= src->left || src->bottom <= src->top) &&
        !(src->left == 0 && src->top == 0 && src->right == pic.GetImgWidth() &&
          src->bottom == pic.GetImgHeight())) {
        if (!pic.CopyPart(*src, 0, &part))
            return false;
        from = &part;
    }
    return from->ScaleCrop(&out, destW, destH, window) && (!to24 || out.ConvertTo24Bit());
}

// Alpha of a picture (8-bit grey, 255 opaque) scaled like ScalePart; levels in a plain array.
bool ScaleAlpha(const CDib& alpha, const RECT* src, int destW, int destH, const RECT& window,
                std::vector<BYTE>& out)
{
    // A grey alpha scales as one channel, and its level is read straight from the scaled rows.
    CDib a;
    const CDib* grey = &alpha;
    if (!dibcore_internal::IsGreyRamp(alpha)) {
        if (!a.CopyDib(&alpha) || !a.ConvertToGray(1))
            return false;
        grey = &a;
    }
    CDib scaled;
    if (!ScalePart(*grey, src, destW, destH, window, scaled, false))
        return false;
    const int w = scaled.GetImgWidth();
    const int h = scaled.GetImgHeight();
    out.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + static_cast<std::size_t>(y) * w, scaled.RowBits(h - 1 - y), static_cast<std::size_t>(w));
    return true;
}

// Multiplies levels by a blend's coverage: its mask over its rectangle, times its opacity.
void ApplyBlend(const CBlend& blend, int destW, int destH, const RECT& window, std::vector<BYTE>& levels)
{
    const int w = window.right - window.left;
    const int h = window.bottom - window.top;
    const double refW = blend.m_nWidth > 0 ? blend.m_nWidth : destW;
    const double refH = blend.m_nHeight > 0 ? blend.m_nHeight : destH;
    const CRect& r = blend.m_rect;
    const bool mask = blend.m_pMask != nullptr && blend.m_pMask->IsValid();
    const int opacity = std::clamp<int>(blend.m_nAlpha, 0, 255);
    for (int y = 0; y < h; ++y) {
        const double ry = (window.top + y + 0.5) * refH / destH;
        for (int x = 0; x < w; ++x) {
            const double rx = (window.left + x + 0.5) * refW / destW;
            int cover = 0;
            if (rx >= r.left && rx < r.right && ry >= r.top && ry < r.bottom) {
                cover = 255;
                if (mask) {
                    const int mx =
                        std::min(blend.m_pMask->GetImgWidth() - 1,
                                 static_cast<int>((rx - r.left) * blend.m_pMask->GetImgWidth() / r.Width()));
                    const int my =
                        std::min(blend.m_pMask->GetImgHeight() - 1,
                                 static_cast<int>((ry - r.top) * blend.m_pMask->GetImgHeight() / r.Height()));
                    const COLORREF c = blend.m_pMask->GetPointColor(mx, my);
                    cover = dibcore_internal::Grey(GetRValue(c), GetGValue(c), GetBValue(c));
                }
            }
            BYTE& v = levels[static_cast<std::size_t>(y) * w + x];
            v = static_cast<BYTE>((v * cover * opacity + 255 * 255 / 2) / (255 * 255));
        }
    }
}

// Blends the colour picture over the background through the levels.
void Compose(CDib& background, const CDib& picture, const std::vector<BYTE>& levels)
{
    const int w = background.GetImgWidth();
    const int h = background.GetImgHeight();
    dibcore_fx::ParallelRows(h, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            BYTE* d = background.RowBits(h - 1 - y);
            const BYTE* s = picture.RowBits(h - 1 - y);
            const BYTE* level = levels.data() + static_cast<std::size_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                const int a = level[x];
                for (int c = 0; c < 3; ++c)
                    d[3 * x + c] = static_cast<BYTE>((s[3 * x + c] * a + d[3 * x + c] * (255 - a) + 127) / 255);
            }
        }
    });
}

// A 3 x 3 box blur of the levels: the soft edge of a cut-out. Each level is the rounded mean of
// the neighbours inside the picture, summed as column triples.
void BlurLevels(std::vector<BYTE>& levels, int w, int h)
{
    const std::vector<BYTE> src(levels);
    dibcore_fx::ParallelRows(h, [&](int first, int last) {
        std::vector<int> column(static_cast<std::size_t>(w));
        for (int y = first; y < last; ++y) {
            const int y0 = std::max(0, y - 1);
            const int y1 = std::min(h - 1, y + 1);
            const int rows = y1 - y0 + 1;
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int yy = y0; yy <= y1; ++yy)
                    sum += src[static_cast<std::size_t>(yy) * w + x];
                column[static_cast<std::size_t>(x)] = sum;
            }
            BYTE* out = levels.data() + static_cast<std::size_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                const int x0 = std::max(0, x - 1);
                const int x1 = std::min(w - 1, x + 1);
                int sum = 0;
                for (int xx = x0; xx <= x1; ++xx)
                    sum += column[static_cast<std::size_t>(xx)];
                const int n = rows * (x1 - x0 + 1);
                out[x] = static_cast<BYTE>((sum + n / 2) / n);
            }
        }
    });
}

// Paints a picture through optional levels (alpha, blend, feathering), with an optional shadow.
struct Layer {
    const CDib* pic = nullptr;
    const RECT* src = nullptr;
    const CDib* alpha = nullptr;
    const CBlend* blend = nullptr;
    bool blur = false;
    POINT shadowOffset{0, 0};
    COLORREF shadowColour = 0;
    const CDibRegion* feather = nullptr; // selection whose edge fades out
    int featherWidth = 0;
    int featherMode = 0;
};

// Levels 0..255 that fade from a selection's edge over width pixels outside it.
void FeatherLevels(const CDibRegion& sel, int destW, int destH, const RECT& window, int width, int mode,
                   std::vector<BYTE>& levels)
{
    const int w = sel.m_nWidth;
    const int h = sel.m_nHeight;
    // Chamfer distance (3 for a step, 4 for a diagonal) from the selection, in picture pixels.
    const int kFar = 1 << 29;
    std::unique_ptr<int, decltype(&std::free)> dist(
        reinterpret_cast<int*>(dibcore_dib::AllocateRows(static_cast<std::size_t>(w) * h * sizeof(int))), &std::free);
    if (!dist)
        throw std::bad_alloc();
    const auto row = [&](int y) { return dist.get() + static_cast<std::size_t>(y) * w; };
    dibcore_fx::ParallelRows(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            // A set bit is a pixel outside the selection.
            const BYTE* bits = sel.m_pBits + static_cast<std::size_t>(h - 1 - y) * sel.GetLineBytes();
            int* d = row(y);
            for (int x = 0; x < w; ++x)
                d[x] = ((bits[x >> 3] >> (7 - (x & 7))) & 1) * kFar;
        }
    });
    // Each pass takes the neighbours in the row it comes from for the whole row at once, then
    // sweeps along the row: the same minima as taking the neighbours pixel by pixel, with the
    // first part running several pixels at a time.
    const auto fromRow = [w](int* d, const int* p) {
        for (int x = 0; x < w; ++x)
            d[x] = std::min(d[x], p[x] + 3);
        for (int x = 1; x < w; ++x)
            d[x] = std::min(d[x], p[x - 1] + 4);
        for (int x = 0; x + 1 < w; ++x)
            d[x] = std::min(d[x], p[x + 1] + 4);
    };
    for (int y = 0; y < h; ++y) {
        int* d = row(y);
        if (y > 0)
            fromRow(d, row(y - 1));
        for (int x = 1; x < w; ++x)
            d[x] = std::min(d[x], d[x - 1] + 3);
    }
    for (int y = h - 1; y >= 0; --y) {
        int* d = row(y);
        if (y + 1 < h)
            fromRow(d, row(y + 1));
        for (int x = w - 2; x >= 0; --x)
            d[x] = std::min(d[x], d[x + 1] + 3);
    }
    const int ww = window.right - window.left;
    const int wh = window.bottom - window.top;
    const double span = std::max(1, width);
    // The fade of each distance up to where it reaches nothing, and what it leaves of each level.
    const int reach = static_cast<int>(std::min<double>(3.0 * span + 1, kFar));
    std::vector<double> fade(static_cast<std::size_t>(reach) + 1);
    for (int d = 0; d <= reach; ++d) {
        const double t = std::min(1.0, d / 3.0 / span);
        // Mode 1 eases in and out; otherwise the fade is linear.
        fade[static_cast<std::size_t>(d)] = mode == 1 ? 1.0 - t * t * (3 - 2 * t) : 1.0 - t;
    }
    constexpr int kTableReachMax = 4096;
    std::vector<BYTE> faded;
    if (reach <= kTableReachMax) {
        faded.resize(static_cast<std::size_t>(reach + 1) * 256);
        for (int d = 0; d <= reach; ++d)
            for (int v = 0; v < 256; ++v)
                faded[static_cast<std::size_t>(d) * 256 + v] =
                    static_cast<BYTE>(std::lround(v * fade[static_cast<std::size_t>(d)]));
    }
    std::vector<int> columns(static_cast<std::size_t>(std::max(ww, 0)));
    for (int x = 0; x < ww; ++x)
        columns[static_cast<std::size_t>(x)] =
            std::min(w - 1, static_cast<int>((window.left + x + 0.5) * w / destW));
    dibcore_fx::ParallelRows(wh, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const int sy = std::min(h - 1, static_cast<int>((window.top + y + 0.5) * h / destH));
            const int* d = row(sy);
            BYTE* v = &levels[static_cast<std::size_t>(y) * ww];
            for (int x = 0; x < ww; ++x) {
                const int k = std::min(d[columns[static_cast<std::size_t>(x)]], reach);
                v[x] = faded.empty()
                           ? static_cast<BYTE>(std::lround(v[x] * fade[static_cast<std::size_t>(k)]))
                           : faded[static_cast<std::size_t>(k) * 256 + v[x]];
            }
        }
    });
}

BOOL PaintLayer(CDC* dc, const RECT& dest, const Layer& layer)
{
    if (dc == nullptr || layer.pic == nullptr || !layer.pic->IsValid())
        return FALSE;
    DeviceScope scope(dc, dest);
    if (scope.Dest().IsRectEmpty())
        return FALSE;
    if (scope.Empty())
        return TRUE;
    const int dw = scope.Dest().Width();
    const int dh = scope.Dest().Height();
    const RECT window = Relative(scope.Area(), scope.Dest());
    CDib part;
    if (!ScalePart(*layer.pic, layer.src, dw, dh, window, part))
        return Failed();
    const bool needLevels = layer.alpha != nullptr || layer.blend != nullptr || layer.feather != nullptr;
    if (!needLevels) {
        Put(dc, part, scope.Area().left, scope.Area().top);
        return TRUE;
    }
    const int w = part.GetImgWidth();
    const int h = part.GetImgHeight();
    std::vector<BYTE> levels(static_cast<std::size_t>(w) * h, 255);
    if (layer.alpha != nullptr && layer.alpha->IsValid() &&
        !ScaleAlpha(*layer.alpha, layer.src, dw, dh, window, levels))
        return Failed();
    if (layer.blur)
        BlurLevels(levels, w, h);
    if (layer.blend != nullptr)
        ApplyBlend(*layer.blend, dw, dh, window, levels);
    if (layer.feather != nullptr && layer.feather->IsValid())
        FeatherLevels(*layer.feather, dw, dh, window, layer.featherWidth, layer.featherMode, levels);
    CDib background;
    if (!ReadBack(dc, scope.Area(), background))
        return Failed();
    if (layer.shadowOffset.x != 0 || layer.shadowOffset.y != 0) {
        // The shadow: the shape's levels moved by the offset, in the shadow colour, under the picture.
        CDib shade;
        if (!shade.InitDibData(24, w, h, 0))
            return Failed();
        std::vector<BYTE> shadow(levels.size(), 0);
        for (int y = 0; y < h; ++y) {
            BYTE* row = shade.RowBits(h - 1 - y);
            for (int x = 0; x < w; ++x) {
                row[3 * x] = GetBValue(layer.shadowColour);
                row[3 * x + 1] = GetGValue(layer.shadowColour);
                row[3 * x + 2] = GetRValue(layer.shadowColour);
                const int sx = x - layer.shadowOffset.x;
                const int sy = y - layer.shadowOffset.y;
                if (sx >= 0 && sy >= 0 && sx < w && sy < h)
                    shadow[static_cast<std::size_t>(y) * w + x] =
                        levels[static_cast<std::size_t>(sy) * w + sx];
            }
        }
        Compose(background, shade, shadow);
    }
    Compose(background, part, levels);
    Put(dc, background, scope.Area().left, scope.Area().top);
    return TRUE;
}

} // namespace dibcore_paint

unsigned DibPaintFailures()
{
    return dibcore_paint::g_paintFailures.load(std::memory_order_relaxed);
}

void DibNotePaintFailure()
{
    dibcore_paint::Failed();
}

void CDib::Paint(CDC* pDC, LPCRECT pDest, LPCRECT pSrc)
{
    if (pDest == nullptr)
        return;
    dibcore_paint::Layer layer;
    layer.pic = this;
    layer.src = pSrc;
    dibcore_paint::PaintLayer(pDC, *pDest, layer);
}

void CDib::PaintAlpha(CDC* pDC, LPCRECT pDest, LPCRECT pSrc, const CDib* pAlpha, POINT shadowOffset,
                      COLORREF shadowColour)
{
    if (pDest == nullptr)
        return;
    dibcore_paint::Layer layer;
    layer.pic = this;
    layer.src = pSrc;
    layer.alpha = pAlpha;
    layer.shadowOffset = shadowOffset;
    layer.shadowColour = shadowColour;
    dibcore_paint::PaintLayer(pDC, *pDest, layer);
}

BOOL CDib::PaintCrop(CDC* pDC, const CDibRegion* pRegion, const CBlend* pBlend, const RECT& dest,
                     COLORREF crDisplay, BOOL bFrame)
{
    (void)bFrame;
    if (pRegion == nullptr || !pRegion->IsValid()) {
        dibcore_paint::Layer layer;
        layer.pic = this;
        layer.blend = pBlend;
        return dibcore_paint::PaintLayer(pDC, dest, layer);
    }
    // With a region, what it does not select is shown half-way to the display colour.
    CDib shown;
    if (!shown.CopyDib(this) || !shown.ConvertTo24Bit())
        return FALSE;
    const int w = shown.GetImgWidth();
    const int h = shown.GetImgHeight();
    if (pRegion->m_nWidth == w && pRegion->m_nHeight == h) {
        for (int y = 0; y < h; ++y) {
            BYTE* p = shown.RowBits(h - 1 - y);
            for (int x = 0; x < w; ++x, p += 3)
                if (!pRegion->IsSelectedAt(x, y)) {
                    p[0] = static_cast<BYTE>((p[0] + GetBValue(crDisplay) + 1) / 2);
                    p[1] = static_cast<BYTE>((p[1] + GetGValue(crDisplay) + 1) / 2);
                    p[2] = static_cast<BYTE>((p[2] + GetRValue(crDisplay) + 1) / 2);
                }
        }
    }
    dibcore_paint::Layer layer;
    layer.pic = &shown;
    layer.blend = pBlend;
    return dibcore_paint::PaintLayer(pDC, dest, layer);
}

BOOL CDib::PaintCropFuzzy(CDC* pDC, const CDibRegion* pSelection, const RECT& dest, int nFeatherWidth,
                          int nFeatherMode)
{
    dibcore_paint::Layer layer;
    layer.pic = this;
    if (pSelection != nullptr && pSelection->IsValid() && pSelection->m_nWidth == GetImgWidth() &&
        pSelection->m_nHeight == GetImgHeight()) {
        layer.feather = pSelection;
        layer.featherWidth = nFeatherWidth;
        layer.featherMode = nFeatherMode;
    }
    return dibcore_paint::PaintLayer(pDC, dest, layer);
}

BOOL CDib::PaintCropRgn(CDC* pDC, const CDib* pAlpha, const CBlend* pBlend, const RECT& dest, BOOL bFrame)
{
    (void)bFrame;
    dibcore_paint::Layer layer;
    layer.pic = this;
    layer.alpha = pAlpha;
    layer.blend = pBlend;
    layer.blur = m_bBlurEdge && pAlpha != nullptr;
    return dibcore_paint::PaintLayer(pDC, dest, layer);
}

BOOL CDib::FillGradient(CDC* pDC, const _FillEffect* pFill, const RECT& rect)
{
    (void)pDC;
    if (pFill == nullptr || !IsValid())
        return FALSE;
    RECT r = rect;
    if (r.right <= r.left || r.bottom <= r.top)
        r = RECT{0, 0, GetImgWidth(), GetImgHeight()};
    return FillGradientPixels(*this, *pFill, r, r);
}

void DrawFillEffect(CDC* pDC, RECT target, RECT reference, const _FillEffect* pFill)
{
    if (pDC == nullptr || pFill == nullptr)
        return;
    // The gradient is worked out in device pixels over the reference's device extent.
    RECT refDevice = reference;
    pDC->LPtoDP(&refDevice);
    dibcore_paint::DeviceScope scope(pDC, target);
    if (scope.Empty())
        return;
    const CRect& area = scope.Area();
    CDib band;
    if (!band.InitDibData(24, area.Width(), area.Height(), 0))
        return;
    const RECT ref{std::min(refDevice.left, refDevice.right) - area.left,
                   std::min(refDevice.top, refDevice.bottom) - area.top,
                   std::max(refDevice.left, refDevice.right) - area.left,
                   std::max(refDevice.top, refDevice.bottom) - area.top};
    if (!FillGradientPixels(band, *pFill, RECT{0, 0, area.Width(), area.Height()}, ref))
        return;
    dibcore_paint::Put(pDC, band, area.left, area.top);
}

void CDibRegion::PaintBorder(CDC* pDC, const RECT& rect, COLORREF crFirst, COLORREF crSecond,
                             int nPhase) const
{
    if (pDC == nullptr || !IsValid())
        return;
    // Every border pixel (x, y from the top), a byte of eight unselected pixels skipped at once.
    const int stride = GetLineBytes();
    auto forEachPixel = [&](const auto& fn) {
        for (int sy = 0; sy < m_nHeight; ++sy) {
            const BYTE* row = m_pBits + static_cast<std::size_t>(sy) * stride;
            const int y = m_nHeight - 1 - sy;
            for (int i = 0; i * 8 < m_nWidth; ++i) {
                if (row[i] == 0xFF)
                    continue;
                for (int x = i * 8; x < std::min(i * 8 + 8, m_nWidth); ++x)
                    if (!(row[i] & (0x80 >> (x % 8))))
                        fn(x, y);
            }
        }
    };
    // The box of the border's pixels: only it is transferred.
    int left = m_nWidth, right = -1, top = m_nHeight, bottom = -1;
    forEachPixel([&](int x, int y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    });
    if (right < 0)
        return;
    // Dashes of four pixels along the diagonals; the phase moves them one step.
    constexpr int kDash = 4;
    const int w = right - left + 1;
    const int h = bottom - top + 1;
    // One transfer per colour, whatever the border's length: a mask black where the colour goes and
    // white elsewhere, with the colour as brush and the raster operation that takes the brush
    // where the mask is black and keeps the screen where it is white. Each transfer leaves a
    // finished picture, so nothing half drawn can show between the two.
    constexpr DWORD kKeep = 0xFFFFFF;
    constexpr DWORD kBrushWhereBlack = 0x00B8074A;
    std::vector<DWORD> first(static_cast<std::size_t>(w) * h, kKeep);
    std::vector<DWORD> second;
    const bool twoColours = crFirst != crSecond;
    if (twoColours)
        second.assign(first.size(), kKeep);
    bool anySecond = false;
    forEachPixel([&](int x, int y) {
        const std::size_t at = static_cast<std::size_t>(y - top) * w + (x - left);
        if (twoColours && ((x + y + nPhase) / kDash) % 2 != 0) {
            second[at] = 0;
            anySecond = true;
        } else {
            first[at] = 0;
        }
    });
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h; // rows top-down, as filled
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    auto put = [&](const std::vector<DWORD>& mask, COLORREF colour) {
        CBrush brush(colour);
        CBrush* old = pDC->SelectObject(&brush);
        StretchDIBits(pDC->GetSafeHdc(), rect.left + left, rect.top + top, w, h, 0, 0, w, h, mask.data(),
                      &bmi, DIB_RGB_COLORS, kBrushWhereBlack);
        pDC->SelectObject(old);
    };
    put(first, crFirst);
    if (anySecond)
        put(second, crSecond);
}
