/*
 * Computes gradient colours and writes them into a picture's pixels. For each pixel, a point is
 * first reduced to a position 0..1 by the fill mode and orientation, then the fill style turns
 * that position into a colour in floating point, which is rounded to whole channels only at the
 * end. The pixel loop asks for every colour separately and keeps nothing between pixels, so a
 * point's colour depends only on the fill record and the reference rectangle.
 */
#include "dibcore/FillEffect.h"

#include "dibcore/Dib.h"
#include "dibcore/DibInternal.h"

#include <algorithm>
#include <cmath>

namespace dibcore_fill {

struct Rgb {
    double r, g, b;
};

Rgb FromRef(COLORREF c)
{
    return Rgb{double(GetRValue(c)), double(GetGValue(c)), double(GetBValue(c))};
}

Rgb Mix(const Rgb& a, const Rgb& b, double t)
{
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// a at the ends, b in the middle.
Rgb Peak(const Rgb& a, const Rgb& b, double t)
{
    // The weight of b rises and falls in a straight line: t = 0.25 gives 1 - |0.5 - 1| = 0.5, t =
    // 0.5 gives 1, and t = 1 gives 0 again.
    return Mix(a, b, 1.0 - std::fabs(2.0 * t - 1.0));
}

Rgb Hue(double t)
{
    const double h = t * 5.0; // red, yellow, green, cyan, blue, magenta
    // At t = 1, h is 5 and i + 1 would run past the last stop; held at 4, f becomes 1 and the
    // result is exactly the last stop.
    const int i = std::min(4, static_cast<int>(h));
    const double f = h - i;
    static const Rgb kStops[6] = {{255, 0, 0},   {255, 255, 0}, {0, 255, 0},
                                  {0, 255, 255}, {0, 0, 255},   {255, 0, 255}};
    return Mix(kStops[i], kStops[i + 1], f);
}

// Position 0..1 along the gradient.
double Position(const _FillEffect& fill, const RECT& ref, double x, double y)
{
    // The span is one less than the size, so the last pixel reaches 1: with left 0 and right 100,
    // x = 99 gives u = 1. The minimum of 1 keeps a one-pixel or empty rectangle from dividing by
    // zero.
    const double w = std::max(1.0, double(ref.right) - ref.left - 1.0);
    const double h = std::max(1.0, double(ref.bottom) - ref.top - 1.0);
    const double u = (x - ref.left) / w;
    const double v = (y - ref.top) / h;
    const int o = fill.nFillOrientation;
    double t = 0;
    switch (fill.nFillMode) {
    case FILL_MODE_DIAGONAL:
        t = o == 1 ? ((1.0 - u) + v) / 2.0 : (u + v) / 2.0;
        break;
    case FILL_MODE_RADIAL:
        // Divided by the distance from centre to corner, so only the corners reach 1; the middle
        // of a side gives 0.5 / 0.707, about 0.71.
        t = std::hypot(u - 0.5, v - 0.5) / std::hypot(0.5, 0.5);
        break;
    case FILL_MODE_CORNER: {
        const double cu = (o == 1 || o == 2) ? 1.0 : 0.0;
        const double cv = (o == 2 || o == 3) ? 1.0 : 0.0;
        t = std::hypot(u - cu, v - cv) / std::sqrt(2.0);
        break;
    }
    default:
        t = o == 1 ? v : u;
        break;
    }
    // Points outside the reference rectangle can give values beyond 0..1; they take the colour of
    // the nearer end.
    return std::clamp(t, 0.0, 1.0);
}

} // namespace dibcore_fill

COLORREF GradientColorAt(const _FillEffect& fill, const RECT& reference, double x, double y)
{
    using namespace dibcore_fill;
    const double t = Position(fill, reference, x, y);
    const Rgb begin = FromRef(fill.crBegin);
    const Rgb white{255, 255, 255};
    const Rgb black{0, 0, 0};
    Rgb c;
    switch (fill.nFillStyle) {
    case FILL_STYLE_RAINBOW:
        c = Hue(t);
        break;
    case FILL_STYLE_TO_WHITE:
        c = Mix(begin, white, t);
        break;
    case FILL_STYLE_SUNSET:
        c = Mix(Rgb{255, 140, 0}, Rgb{110, 0, 150}, t);
        break;
    case FILL_STYLE_METAL: {
        // Three half waves of the cosine: 245 at t = 0, 55 at 1/3, 245 at 2/3 and 55 at 1.
        const double v = 150.0 + 95.0 * std::cos(t * 3.0 * 3.14159265358979);
        c = Rgb{v, v, v + 8.0 > 255 ? 255 : v + 8.0};
        break;
    }
    case FILL_STYLE_TO_BLACK:
        c = Mix(begin, black, t);
        break;
    case FILL_STYLE_WHITE_PEAK:
        c = Peak(white, begin, t);
        break;
    case FILL_STYLE_BLACK_PEAK:
        c = Peak(black, begin, t);
        break;
    case FILL_STYLE_WHITE_MIDDLE:
        c = Peak(begin, white, t);
        break;
    default:
        c = Mix(begin, FromRef(fill.crEnd), t);
        break;
    }
    auto q = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
    return RGB(q(c.r), q(c.g), q(c.b));
}

BOOL FillGradientPixels(CDib& pic, const _FillEffect& fill, const RECT& target, const RECT& reference)
{
    if (!pic.IsValid())
        return FALSE;
    const int bits = pic.GetBitCount();
    const bool grey = bits == 8 && dibcore_internal::IsGreyRamp(pic);
    // Grey, 24-bit and 32-bit pictures are painted as they are; others are converted in place,
    // even if the target then turns out to miss the picture.
    if (!grey && bits != 24 && bits != 32 && !pic.ConvertTo24Bit())
        return FALSE;
    // Read after the conversion, because the bytes per pixel may just have changed.
    const int ch = pic.GetBitCount() / 8;
    const int w = pic.GetImgWidth();
    const int h = pic.GetImgHeight();
    const int x0 = std::max<LONG>(0, target.left);
    const int y0 = std::max<LONG>(0, target.top);
    const int x1 = std::min<LONG>(w, target.right);
    const int y1 = std::min<LONG>(h, target.bottom);
    for (int y = y0; y < y1; ++y) {
        // Rows are stored bottom-up while y counts from the top.
        BYTE* row = pic.RowBits(h - 1 - y);
        for (int x = x0; x < x1; ++x) {
            const COLORREF c = GradientColorAt(fill, reference, x, y);
            BYTE* p = row + static_cast<std::size_t>(x) * ch;
            if (ch == 1) {
                p[0] = dibcore_internal::Grey(GetRValue(c), GetGValue(c), GetBValue(c));
            } else {
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
        }
    }
    return TRUE;
}
