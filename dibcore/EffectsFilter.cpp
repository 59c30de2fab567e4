// Neighbourhood filters, emboss and the fuzzy edges.
#include "dibcore/DibRegion.h"
#include "dibcore/EffectsInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace dibcore_fx {

namespace {

constexpr int kFilterBlur = 1;
constexpr int kFilterSharp = 2;
constexpr int kFilterNoise = 3;
constexpr int kFilterDouble = 4;
constexpr int kFilterCheck = 5;
constexpr int kFilterPainting = 6;
constexpr int kFilterPassesMax = 10;

// Sizes per mille of the shorter side.
constexpr double kBlurRadius = 2.0;
constexpr double kSharpRadius = 1.0;
constexpr double kDoubleOffset = 30.0;
constexpr double kCheckBlock = 25.0;
constexpr double kPaintingRadius = 3.0;
constexpr double kEmbossOffset = 0.5;
constexpr int kPaintingLevels = 16;

// Interleaved bytes of a picture, top-down, without row padding: easier to filter.
struct Plane {
    int w = 0, h = 0, ch = 0;
    std::vector<BYTE> px;
    BYTE* Row(int y) { return px.data() + static_cast<std::size_t>(y) * w * ch; }
    const BYTE* Row(int y) const { return px.data() + static_cast<std::size_t>(y) * w * ch; }
};

void ToPlane(const CDib& pic, int ch, Plane& out)
{
    const RowView v(pic, ch);
    out.w = v.w;
    out.h = v.h;
    out.ch = ch;
    out.px.resize(static_cast<std::size_t>(v.w) * v.h * ch);
    const std::size_t n = static_cast<std::size_t>(v.w) * ch;
    ParallelRows(v.h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            std::memcpy(out.Row(y), v.Row(y), n);
    });
}

void FromPlane(const Plane& in, CDib& pic)
{
    const RowView v(pic, in.ch);
    const std::size_t n = static_cast<std::size_t>(in.w) * in.ch;
    ParallelRows(v.h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            std::memcpy(v.Row(y), in.Row(y), n);
    });
}

// Division of a box sum by the box size n through a multiplication: exact for the sums of
// equal values, so flat areas stay flat.
struct BoxDivider {
    std::uint64_t inv;
    explicit BoxDivider(int n) : inv(((std::uint64_t{1} << 24) + n / 2) / n) {}
    BYTE operator()(int sum) const { return static_cast<BYTE>((sum * inv + (std::uint64_t{1} << 23)) >> 24); }
};

// One box pass of radius r along rows, then along columns; edges repeat their last pixel.
// tmp is working space of the plane's size.
void BoxPass(Plane& p, Plane& tmp, int r)
{
    const int n = 2 * r + 1;
    const int ch = p.ch;
    const BoxDivider divide(n);
    ParallelRows(p.h, [&](int y0, int y1) {
        // A row with r repeated edge pixels on each side, so the running sum needs no clamping.
        std::vector<BYTE> padded(static_cast<std::size_t>(p.w + 2 * r + 1) * ch);
        for (int y = y0; y < y1; ++y) {
            const BYTE* s = p.Row(y);
            for (int x = -r; x <= p.w + r; ++x)
                std::memcpy(&padded[static_cast<std::size_t>(x + r) * ch], s + std::clamp(x, 0, p.w - 1) * ch,
                            static_cast<std::size_t>(ch));
            BYTE* d = tmp.Row(y);
            for (int c = 0; c < ch; ++c) {
                const BYTE* out = padded.data() + c;
                const BYTE* in = out + static_cast<std::size_t>(n) * ch;
                int acc = 0;
                for (int k = 0; k < n; ++k)
                    acc += out[k * ch];
                for (int x = 0; x < p.w; ++x) {
                    d[x * ch + c] = divide(acc);
                    acc += in[x * ch] - out[x * ch];
                }
            }
        }
    });
    const std::size_t rowLen = static_cast<std::size_t>(p.w) * ch;
    ParallelRows(p.h, [&](int y0, int y1) {
        std::vector<int> sum(rowLen, 0);
        auto row = [&](int y) { return tmp.Row(std::clamp(y, 0, p.h - 1)); };
        for (int k = -r; k <= r; ++k) {
            const BYTE* s = row(y0 + k);
            for (std::size_t i = 0; i < rowLen; ++i)
                sum[i] += s[i];
        }
        for (int y = y0; y < y1; ++y) {
            BYTE* d = p.Row(y);
            const BYTE* in = row(y + r + 1);
            const BYTE* out = row(y - r);
            for (std::size_t i = 0; i < rowLen; ++i) {
                d[i] = divide(sum[i]);
                sum[i] += in[i] - out[i];
            }
        }
    });
}

// Three box passes: close to a Gaussian of about radius r.
void Blur(Plane& p, int r)
{
    Plane tmp = p;
    for (int i = 0; i < 3; ++i)
        BoxPass(p, tmp, r);
}

void Sharpen(Plane& p, int r)
{
    Plane soft = p;
    Blur(soft, r);
    const std::size_t rowLen = static_cast<std::size_t>(p.w) * p.ch;
    ParallelRows(p.h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            BYTE* d = p.Row(y);
            const BYTE* s = soft.Row(y);
            for (std::size_t i = 0; i < rowLen; ++i)
                d[i] = static_cast<BYTE>(std::clamp(2 * d[i] - s[i], 0, 255));
        }
    });
}

inline void Order(BYTE& a, BYTE& b)
{
    const BYTE lo = std::min(a, b);
    b = std::max(a, b);
    a = lo;
}

// Median of nine values by a fixed exchange network.
inline BYTE Median9(BYTE* v)
{
    Order(v[1], v[2]);
    Order(v[4], v[5]);
    Order(v[7], v[8]);
    Order(v[0], v[1]);
    Order(v[3], v[4]);
    Order(v[6], v[7]);
    Order(v[1], v[2]);
    Order(v[4], v[5]);
    Order(v[7], v[8]);
    Order(v[0], v[3]);
    Order(v[5], v[8]);
    Order(v[4], v[7]);
    Order(v[3], v[6]);
    Order(v[1], v[4]);
    Order(v[2], v[5]);
    Order(v[4], v[7]);
    Order(v[4], v[2]);
    Order(v[6], v[4]);
    Order(v[4], v[2]);
    return v[4];
}

// The noise filter: the median of each 3 x 3 neighbourhood, channel by channel.
void MedianFilter(Plane& p)
{
    const Plane src = p;
    const int ch = p.ch;
    ParallelRows(p.h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const BYTE* rows[3] = {src.Row(std::max(y - 1, 0)), src.Row(y),
                                   src.Row(std::min(y + 1, p.h - 1))};
            BYTE* d = p.Row(y);
            for (int x = 0; x < p.w; ++x) {
                const int xs[3] = {std::max(x - 1, 0), x, std::min(x + 1, p.w - 1)};
                for (int c = 0; c < ch; ++c) {
                    BYTE v[9];
                    for (int j = 0; j < 3; ++j)
                        for (int i = 0; i < 3; ++i)
                            v[j * 3 + i] = rows[j][xs[i] * ch + c];
                    d[x * ch + c] = Median9(v);
                }
            }
        }
    });
}

// The picture seen twice: half of it moved down and to the right.
void DoubleImage(Plane& p, int offset)
{
    const Plane src = p;
    const int ch = p.ch;
    ParallelRows(p.h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const BYTE* a = src.Row(y);
            const BYTE* b = src.Row(std::max(y - offset, 0));
            BYTE* d = p.Row(y);
            for (int x = 0; x < p.w; ++x) {
                const int xb = std::max(x - offset, 0);
                for (int c = 0; c < ch; ++c)
                    d[x * ch + c] = static_cast<BYTE>((a[x * ch + c] + b[xb * ch + c] + 1) / 2);
            }
        }
    });
}

// Squares of one colour each, the average of the pixels they cover.
void Mosaic(Plane& p, int block)
{
    const int ch = p.ch;
    const int rowsOfBlocks = (p.h + block - 1) / block;
    ParallelRows(rowsOfBlocks, [&](int b0, int b1) {
        std::vector<long long> sum(static_cast<std::size_t>(ch));
        for (int by = b0; by < b1; ++by) {
            const int y0 = by * block;
            const int y1 = std::min(p.h, y0 + block);
            for (int x0 = 0; x0 < p.w; x0 += block) {
                const int x1 = std::min(p.w, x0 + block);
                std::fill(sum.begin(), sum.end(), 0);
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        for (int c = 0; c < ch; ++c)
                            sum[static_cast<std::size_t>(c)] += p.Row(y)[x * ch + c];
                const long long n = static_cast<long long>(y1 - y0) * (x1 - x0);
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        for (int c = 0; c < ch; ++c)
                            p.Row(y)[x * ch + c] =
                                static_cast<BYTE>((sum[static_cast<std::size_t>(c)] + n / 2) / n);
            }
        }
    });
}

// Oil painting: each pixel takes the average colour of the most common brightness level around
// it. Histograms of the levels (count and colour sums) are kept per column over the rows of the
// window and slid along the row, so the cost does not grow with the window's area.
void Painting(Plane& p, int r)
{
    constexpr int L = kPaintingLevels;
    constexpr int kStride = 4 * L; // counts, then blue, green and red sums, per level
    const Plane src = p;
    const int ch = p.ch;
    const int w = p.w;
    std::vector<BYTE> level(static_cast<std::size_t>(w) * p.h);
    ParallelRows(p.h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const BYTE* s = src.Row(y);
            for (int x = 0; x < w; ++x) {
                const int v = ch == 3 ? dibcore_internal::Grey(s[3 * x + 2], s[3 * x + 1], s[3 * x]) : s[x];
                level[static_cast<std::size_t>(y) * w + x] = static_cast<BYTE>(v * L / 256);
            }
        }
    });
    ParallelRows(p.h, [&](int y0, int y1) {
        std::vector<int> columns(static_cast<std::size_t>(w) * kStride, 0);
        auto addRow = [&](int y, int sign) {
            if (y < 0 || y >= p.h)
                return;
            const BYTE* s = src.Row(y);
            const BYTE* lv = &level[static_cast<std::size_t>(y) * w];
            for (int x = 0; x < w; ++x) {
                int* col = &columns[static_cast<std::size_t>(x) * kStride];
                const int l = lv[x];
                col[l] += sign;
                for (int c = 0; c < ch; ++c)
                    col[(c + 1) * L + l] += sign * s[x * ch + c];
            }
        };
        for (int y = y0 - r; y <= y0 + r; ++y)
            addRow(y, 1);
        int window[kStride];
        for (int y = y0; y < y1; ++y) {
            if (y > y0) {
                addRow(y - r - 1, -1);
                addRow(y + r, 1);
            }
            std::fill(std::begin(window), std::end(window), 0);
            for (int x = 0; x <= r && x < w; ++x) {
                const int* col = &columns[static_cast<std::size_t>(x) * kStride];
                for (int i = 0; i < kStride; ++i)
                    window[i] += col[i];
            }
            BYTE* d = p.Row(y);
            for (int x = 0; x < w; ++x) {
                int best = 0;
                for (int l = 1; l < L; ++l)
                    if (window[l] > window[best])
                        best = l;
                const int n = window[best];
                for (int c = 0; c < ch; ++c)
                    d[x * ch + c] = static_cast<BYTE>((window[(c + 1) * L + best] + n / 2) / n);
                if (x + r + 1 < w) {
                    const int* col = &columns[static_cast<std::size_t>(x + r + 1) * kStride];
                    for (int i = 0; i < kStride; ++i)
                        window[i] += col[i];
                }
                if (x - r >= 0) {
                    const int* col = &columns[static_cast<std::size_t>(x - r) * kStride];
                    for (int i = 0; i < kStride; ++i)
                        window[i] -= col[i];
                }
            }
        }
    });
}

// Level 0..255 kept of the picture at inside distance d (pixels) from a shape's edge, for a
// fade over e pixels: eased in and out; a hard edge when e is 0.
inline int FadeLevel(double d, double e)
{
    if (e <= 0)
        return d > 0 ? 255 : 0;
    const double t = std::clamp(d / e, 0.0, 1.0);
    return static_cast<int>(std::lround(255 * t * t * (3 - 2 * t)));
}

inline BYTE Toward(int picture, int colour, int level)
{
    return static_cast<BYTE>((picture * level + colour * (255 - level) + 127) / 255);
}

constexpr int kShapeCircle = 0;
constexpr int kShapeEllipse = 1;
constexpr int kShapeRectangle = 2;
constexpr int kShapeSquare = 3;
constexpr int kShapeRhombus = 4;
constexpr int kShapeHeart = 5;

// Heart of height about 1.1 with its tip at the origin, pointing down: signed distance, negative inside.
double HeartDistance(double x, double y)
{
    x = std::fabs(x);
    const double lobe = std::sqrt(2.0) / 4;
    if (y + x > 1.0)
        return std::hypot(x - 0.25, y - 0.75) - lobe;
    const double t = 0.5 * std::max(x + y, 0.0);
    const double toTop = x * x + (y - 1) * (y - 1);
    const double toAxis = (x - t) * (x - t) + (y - t) * (y - t);
    return std::sqrt(std::min(toTop, toAxis)) * (x > y ? 1.0 : -1.0);
}
constexpr double kHeartWidth = 1.2071;  // 2 * (0.25 + sqrt(2) / 4)
constexpr double kHeartHeight = 1.1036; // 0.75 + sqrt(2) / 4

// Distance (pixels) of the point (x, y) (from the centre) inside the shape's edge; negative outside.
double ShapeDistance(int shape, double x, double y, double hw, double hh)
{
    const double r = std::min(hw, hh);
    switch (shape) {
    case kShapeCircle:
        return r - std::hypot(x, y);
    case kShapeEllipse: {
        const double rho = std::hypot(x / hw, y / hh);
        const double grad = std::hypot(x / (hw * hw), y / (hh * hh));
        if (grad <= 0)
            return r;
        return std::min(r, (1 - rho) * rho / grad);
    }
    case kShapeRectangle:
        return std::min(hw - std::fabs(x), hh - std::fabs(y));
    case kShapeSquare:
        return std::min(r - std::fabs(x), r - std::fabs(y));
    case kShapeRhombus:
        return (1 - std::fabs(x) / hw - std::fabs(y) / hh) / std::hypot(1 / hw, 1 / hh);
    default: {
        const double k = 2 * r / kHeartWidth;
        return -HeartDistance(x / k, kHeartHeight / 2 - y / k) * k;
    }
    }
}

} // namespace

} // namespace dibcore_fx

BOOL CDib::DoFilter(int nType, int nPasses)
{
    return dibcore_fx::Guarded([&]() -> BOOL {
        namespace fx = dibcore_fx;
        const int ch = fx::Channels(*this, true);
        if (ch == 0 || nType < fx::kFilterBlur || nType > fx::kFilterPainting || nPasses < 1 ||
            nPasses > fx::kFilterPassesMax)
            return FALSE;
        fx::Plane p;
        fx::ToPlane(*this, ch, p);
        const int w = p.w, h = p.h;
        for (int i = 0; i < nPasses; ++i) {
            switch (nType) {
            case fx::kFilterBlur:
                fx::Blur(p, fx::ScaledSide(w, h, fx::kBlurRadius, 1));
                break;
            case fx::kFilterSharp:
                fx::Sharpen(p, fx::ScaledSide(w, h, fx::kSharpRadius, 1));
                break;
            case fx::kFilterNoise:
                fx::MedianFilter(p);
                break;
            case fx::kFilterDouble:
                fx::DoubleImage(p, fx::ScaledSide(w, h, fx::kDoubleOffset, 1));
                break;
            case fx::kFilterCheck:
                fx::Mosaic(p, fx::ScaledSide(w, h, fx::kCheckBlock, 2));
                break;
            default:
                fx::Painting(p, fx::ScaledSide(w, h, fx::kPaintingRadius, 1));
                break;
            }
        }
        fx::FromPlane(p, *this);
        return TRUE;
    });
}

BOOL CDib::DoEmboss(int nDirection, int nDepth)
{
    return dibcore_fx::Guarded([&]() -> BOOL {
        namespace fx = dibcore_fx;
        constexpr int kDepthMax = 10;
        // Towards the light, for the directions 1..6. Slopes rising away from the light face it and show
        // bright.
        constexpr int kToLight[6][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 1}, {0, 1}, {-1, 1}};
        constexpr int ch = 3;
        if (fx::Channels(*this, false) != ch || nDirection < 1 || nDirection > 6 || nDepth < 1 ||
            nDepth > kDepthMax)
            return FALSE;
        const int w = GetImgWidth();
        const int h = GetImgHeight();
        std::vector<BYTE> lum(static_cast<std::size_t>(w) * h);
        const fx::RowView v(*this, ch);
        fx::ParallelRows(h, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const BYTE* s = v.Row(y);
                for (int x = 0; x < w; ++x)
                    lum[static_cast<std::size_t>(y) * w + x] =
                        dibcore_internal::Grey(s[3 * x + 2], s[3 * x + 1], s[3 * x]);
            }
        });
        const int step = fx::ScaledSide(w, h, fx::kEmbossOffset, 1);
        const int dx = kToLight[nDirection - 1][0] * step;
        const int dy = kToLight[nDirection - 1][1] * step;
        fx::ParallelRows(h, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                BYTE* d = v.Row(y);
                const BYTE* lit = &lum[static_cast<std::size_t>(std::clamp(y + dy, 0, h - 1)) * w];
                const BYTE* away = &lum[static_cast<std::size_t>(std::clamp(y - dy, 0, h - 1)) * w];
                for (int x = 0; x < w; ++x) {
                    const int diff = away[std::clamp(x - dx, 0, w - 1)] - lit[std::clamp(x + dx, 0, w - 1)];
                    const BYTE g = static_cast<BYTE>(std::clamp(128 + diff * nDepth / 2, 0, 255));
                    for (int c = 0; c < ch; ++c)
                        d[x * ch + c] = g;
                }
            }
        });
        return TRUE;
    });
}

BOOL CDib::Fuzzy(COLORREF colour, int nStrength, int nShape)
{
    return dibcore_fx::Guarded([&]() -> BOOL {
        namespace fx = dibcore_fx;
        constexpr int kStrengthMax = 100;
        if (fx::Channels(*this, false) != 3 || nStrength < 0 || nStrength > kStrengthMax ||
            nShape < fx::kShapeCircle || nShape > fx::kShapeHeart)
            return FALSE;
        const int w = GetImgWidth();
        const int h = GetImgHeight();
        const double hw = w / 2.0;
        const double hh = h / 2.0;
        const double edge = nStrength / 100.0 * std::min(hw, hh);
        const int col[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
        const fx::RowView v(*this, 3);
        fx::ParallelRows(h, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                BYTE* p = v.Row(y);
                for (int x = 0; x < w; ++x, p += 3) {
                    const double d = fx::ShapeDistance(nShape, x + 0.5 - hw, y + 0.5 - hh, hw, hh);
                    const int level = fx::FadeLevel(d, edge);
                    for (int c = 0; c < 3; ++c)
                        p[c] = fx::Toward(p[c], col[c], level);
                }
            }
        });
        return TRUE;
    });
}

BOOL CDib::RgnFuzzy(const CDibRegion* pRegion, COLORREF colour, int nWidth, int nMode)
{
    return dibcore_fx::Guarded([&]() -> BOOL {
        namespace fx = dibcore_fx;
        // Feather mode 1 of the painting eases; its mode 0 is linear, which this call's mode 1 asks for.
        constexpr int kPaintLinear = 0;
        constexpr int kPaintEased = 1;
        const int w = GetImgWidth();
        const int h = GetImgHeight();
        if (fx::Channels(*this, false) != 3 || pRegion == nullptr || !pRegion->IsValid() ||
            pRegion->m_nWidth != w || pRegion->m_nHeight != h || nWidth < 0)
            return FALSE;
        std::vector<BYTE> levels(static_cast<std::size_t>(w) * h, 255);
        dibcore_paint::FeatherLevels(*pRegion, w, h, RECT{0, 0, w, h}, nWidth,
                                     nMode == 1 ? kPaintLinear : kPaintEased, levels);
        const int col[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
        const fx::RowView v(*this, 3);
        fx::ParallelRows(h, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                BYTE* p = v.Row(y);
                const BYTE* a = &levels[static_cast<std::size_t>(y) * w];
                for (int x = 0; x < w; ++x, p += 3)
                    for (int c = 0; c < 3; ++c)
                        p[c] = fx::Toward(p[c], col[c], a[x]);
            }
        });
        return TRUE;
    });
}
