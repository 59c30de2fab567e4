// Neighbourhood filters, emboss and the fuzzy edges.
#include "dibcore/DibRegion.h"
#include "dibcore/EffectsInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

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

// Working space of a picture's size: interleaved bytes, top-down, without row padding. Its bytes
// are left unset until a pass writes them, so making one costs no pass over the memory.
struct Plane {
    int w = 0, h = 0, ch = 0;
    std::unique_ptr<BYTE, decltype(&std::free)> px{nullptr, &std::free};
    Plane(int width, int height, int channels) : w(width), h(height), ch(channels)
    {
        px.reset(dibcore_dib::AllocateRows(static_cast<std::size_t>(w) * h * ch));
        if (!px)
            throw std::bad_alloc();
    }
    BYTE* Row(int y) const { return px.get() + static_cast<std::size_t>(y) * w * ch; }
};

// The picture's rows take the plane's bytes.
void CopyBack(const Plane& in, const RowView& v)
{
    const std::size_t n = static_cast<std::size_t>(in.w) * in.ch;
    ParallelRows(v.h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            std::memcpy(v.Row(y), in.Row(y), n);
    });
}

// Division of a box sum by the box size n through a multiplication: exact for the sums of
// equal values, so flat areas stay flat. Sums stay below 256 n, so for any box used here the
// product fits 32 bits and the loops over a row run several bytes at once.
struct BoxDivider {
    std::uint32_t inv;
    explicit BoxDivider(int n) : inv(static_cast<std::uint32_t>(((std::uint64_t{1} << 24) + n / 2) / n)) {}
    BYTE operator()(std::uint32_t sum) const { return static_cast<BYTE>((sum * inv + (1u << 23)) >> 24); }
};

// One box of radius r along the rows of src into dst; edges repeat their last pixel.
template <typename Src, typename Dst> void BoxAlongRows(const Src& src, const Dst& dst, int w, int h, int ch, int r)
{
    const int n = 2 * r + 1;
    const BoxDivider divide(n);
    const std::size_t rowLen = static_cast<std::size_t>(w) * ch;
    ParallelRows(h, [&](int y0, int y1) {
        // A row with r repeated edge pixels on each side, so the running sum needs no clamping.
        std::vector<BYTE> padded(static_cast<std::size_t>(w + 2 * r + 1) * ch);
        for (int y = y0; y < y1; ++y) {
            const BYTE* s = src.Row(y);
            std::memcpy(&padded[static_cast<std::size_t>(r) * ch], s, rowLen);
            for (int x = 0; x < r; ++x)
                std::memcpy(&padded[static_cast<std::size_t>(x) * ch], s, static_cast<std::size_t>(ch));
            for (int x = w + r; x <= w + 2 * r; ++x)
                std::memcpy(&padded[static_cast<std::size_t>(x) * ch], s + rowLen - ch, static_cast<std::size_t>(ch));
            BYTE* d = dst.Row(y);
            for (int c = 0; c < ch; ++c) {
                const BYTE* out = padded.data() + c;
                const BYTE* in = out + static_cast<std::size_t>(n) * ch;
                std::uint32_t acc = 0;
                for (int k = 0; k < n; ++k)
                    acc += out[k * ch];
                for (int x = 0; x < w; ++x) {
                    d[x * ch + c] = divide(acc);
                    acc += in[x * ch] - out[x * ch];
                }
            }
        }
    });
}

// One box of radius r along the columns of src into dst (another buffer); edges repeat their
// last row.
template <typename Src, typename Dst> void BoxAlongColumns(const Src& src, const Dst& dst, int w, int h, int ch, int r)
{
    const BoxDivider divide(2 * r + 1);
    const std::size_t rowLen = static_cast<std::size_t>(w) * ch;
    ParallelRows(h, [&](int y0, int y1) {
        std::vector<std::uint32_t> sum(rowLen, 0);
        auto row = [&](int y) { return src.Row(std::clamp(y, 0, h - 1)); };
        for (int k = -r; k <= r; ++k) {
            const BYTE* s = row(y0 + k);
            for (std::size_t i = 0; i < rowLen; ++i)
                sum[i] += s[i];
        }
        std::uint32_t* sums = sum.data();
        for (int y = y0; y < y1; ++y) {
            BYTE* d = dst.Row(y);
            const BYTE* in = row(y + r + 1);
            const BYTE* out = row(y - r);
            for (std::size_t i = 0; i < rowLen; ++i) {
                d[i] = divide(sums[i]);
                sums[i] += static_cast<std::uint32_t>(in[i]) - out[i];
            }
        }
    });
}

// Three box passes, each along the rows and then along the columns, from src into soft (the
// picture itself or a plane); tmp holds the rows between. Close to a Gaussian of about radius r.
template <typename Src, typename Soft> void Blur(const Src& src, const Soft& soft, const Plane& tmp, int r)
{
    BoxAlongRows(src, tmp, tmp.w, tmp.h, tmp.ch, r);
    BoxAlongColumns(tmp, soft, tmp.w, tmp.h, tmp.ch, r);
    for (int i = 1; i < 3; ++i) {
        BoxAlongRows(soft, tmp, tmp.w, tmp.h, tmp.ch, r);
        BoxAlongColumns(tmp, soft, tmp.w, tmp.h, tmp.ch, r);
    }
}

void Sharpen(const RowView& v, int r)
{
    const Plane soft(v.w, v.h, v.ch);
    const Plane tmp(v.w, v.h, v.ch);
    Blur(v, soft, tmp, r);
    const std::size_t rowLen = static_cast<std::size_t>(v.w) * v.ch;
    ParallelRows(v.h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            BYTE* d = v.Row(y);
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
inline BYTE Median9(BYTE v0, BYTE v1, BYTE v2, BYTE v3, BYTE v4, BYTE v5, BYTE v6, BYTE v7, BYTE v8)
{
    Order(v1, v2);
    Order(v4, v5);
    Order(v7, v8);
    Order(v0, v1);
    Order(v3, v4);
    Order(v6, v7);
    Order(v1, v2);
    Order(v4, v5);
    Order(v7, v8);
    Order(v0, v3);
    Order(v5, v8);
    Order(v4, v7);
    Order(v3, v6);
    Order(v1, v4);
    Order(v2, v5);
    Order(v4, v7);
    Order(v4, v2);
    Order(v6, v4);
    Order(v4, v2);
    return v4;
}

// The noise filter: the median of each 3 x 3 neighbourhood, channel by channel. A channel's
// neighbours lie one pixel (ch bytes) to each side, so inside the row the loop runs over the
// bytes without regard to channels.
void MedianFilter(const RowView& v)
{
    const int ch = v.ch;
    const int w = v.w;
    const Plane out(w, v.h, ch);
    ParallelRows(v.h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const BYTE* a = v.Row(std::max(y - 1, 0));
            const BYTE* b = v.Row(y);
            const BYTE* c = v.Row(std::min(y + 1, v.h - 1));
            BYTE* d = out.Row(y);
            const auto edge = [&](int x) {
                const int l = std::max(x - 1, 0) * ch, m = x * ch, r = std::min(x + 1, w - 1) * ch;
                for (int k = 0; k < ch; ++k)
                    d[m + k] = Median9(a[l + k], a[m + k], a[r + k], b[l + k], b[m + k], b[r + k], c[l + k],
                                       c[m + k], c[r + k]);
            };
            edge(0);
            const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(w - 1) * ch;
            for (std::ptrdiff_t k = ch; k < last; ++k)
                d[k] = Median9(a[k - ch], a[k], a[k + ch], b[k - ch], b[k], b[k + ch], c[k - ch], c[k], c[k + ch]);
            if (w > 1)
                edge(w - 1);
        }
    });
    CopyBack(out, v);
}

// The picture seen twice: half of it moved down and to the right.
void DoubleImage(const RowView& v, int offset)
{
    const int ch = v.ch;
    const int w = v.w;
    const Plane out(w, v.h, ch);
    const int shifted = std::min(offset, w); // columns before this one see the first column
    ParallelRows(v.h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const BYTE* a = v.Row(y);
            const BYTE* b = v.Row(std::max(y - offset, 0));
            BYTE* d = out.Row(y);
            for (int x = 0; x < shifted; ++x)
                for (int c = 0; c < ch; ++c)
                    d[x * ch + c] = static_cast<BYTE>((a[x * ch + c] + b[c] + 1) / 2);
            const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(shifted) * ch;
            const std::ptrdiff_t to = static_cast<std::ptrdiff_t>(w) * ch;
            const std::ptrdiff_t back = static_cast<std::ptrdiff_t>(offset) * ch;
            for (std::ptrdiff_t k = from; k < to; ++k)
                d[k] = static_cast<BYTE>((a[k] + b[k - back] + 1) / 2);
        }
    });
    CopyBack(out, v);
}

// Squares of one colour each, the average of the pixels they cover.
void Mosaic(const RowView& v, int block)
{
    const int ch = v.ch;
    const int w = v.w;
    const int rowsOfBlocks = (v.h + block - 1) / block;
    const int blocksAcross = (w + block - 1) / block;
    ParallelRows(rowsOfBlocks, [&](int b0, int b1) {
        std::vector<long long> sum(static_cast<std::size_t>(blocksAcross) * ch);
        std::vector<BYTE> colour(sum.size());
        for (int by = b0; by < b1; ++by) {
            const int y0 = by * block;
            const int y1 = std::min(v.h, y0 + block);
            std::fill(sum.begin(), sum.end(), 0);
            for (int y = y0; y < y1; ++y) {
                const BYTE* s = v.Row(y);
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < ch; ++c)
                        sum[static_cast<std::size_t>(x / block) * ch + c] += s[x * ch + c];
            }
            for (int bx = 0; bx < blocksAcross; ++bx) {
                const long long n = static_cast<long long>(y1 - y0) * (std::min(w, (bx + 1) * block) - bx * block);
                for (int c = 0; c < ch; ++c) {
                    const std::size_t i = static_cast<std::size_t>(bx) * ch + c;
                    colour[i] = static_cast<BYTE>((sum[i] + n / 2) / n);
                }
            }
            for (int y = y0; y < y1; ++y) {
                BYTE* d = v.Row(y);
                for (int x = 0; x < w; ++x)
                    std::memcpy(d + x * ch, &colour[static_cast<std::size_t>(x / block) * ch],
                                static_cast<std::size_t>(ch));
            }
        }
    });
}

// Oil painting: each pixel takes the average colour of the most common brightness level around
// it. Histograms of the levels (count and colour sums) are kept per column over the rows of the
// window and slid along the row, so the cost does not grow with the window's area.
void Painting(const RowView& v, int r)
{
    constexpr int L = kPaintingLevels;
    constexpr int kStride = 4 * L; // counts, then blue, green and red sums, per level
    const int ch = v.ch;
    const int w = v.w;
    const int h = v.h;
    const Plane out(w, h, ch);
    const Plane level(w, h, 1);
    ParallelRows(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const BYTE* s = v.Row(y);
            BYTE* lv = level.Row(y);
            for (int x = 0; x < w; ++x) {
                const int g = ch == 3 ? dibcore_internal::Grey(s[3 * x + 2], s[3 * x + 1], s[3 * x]) : s[x];
                lv[x] = static_cast<BYTE>(g * L / 256);
            }
        }
    });
    ParallelRows(h, [&](int y0, int y1) {
        std::vector<int> columns(static_cast<std::size_t>(w) * kStride, 0);
        auto addRow = [&](int y, int sign) {
            if (y < 0 || y >= h)
                return;
            const BYTE* s = v.Row(y);
            const BYTE* lv = level.Row(y);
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
            BYTE* d = out.Row(y);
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
    CopyBack(out, v);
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
        const fx::RowView v(*this, ch);
        const int w = v.w, h = v.h;
        std::unique_ptr<fx::Plane> tmp;
        for (int i = 0; i < nPasses; ++i) {
            switch (nType) {
            case fx::kFilterBlur:
                if (!tmp)
                    tmp = std::make_unique<fx::Plane>(w, h, ch);
                fx::Blur(v, v, *tmp, fx::ScaledSide(w, h, fx::kBlurRadius, 1));
                break;
            case fx::kFilterSharp:
                fx::Sharpen(v, fx::ScaledSide(w, h, fx::kSharpRadius, 1));
                break;
            case fx::kFilterNoise:
                fx::MedianFilter(v);
                break;
            case fx::kFilterDouble:
                fx::DoubleImage(v, fx::ScaledSide(w, h, fx::kDoubleOffset, 1));
                break;
            case fx::kFilterCheck:
                fx::Mosaic(v, fx::ScaledSide(w, h, fx::kCheckBlock, 2));
                break;
            default:
                fx::Painting(v, fx::ScaledSide(w, h, fx::kPaintingRadius, 1));
                break;
            }
        }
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
