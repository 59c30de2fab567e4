// Deformations: spiral, twist, wave, 3-D rotation and drop. Each maps every output pixel back to
// the source (Resample), so the same call on a picture and on its alpha moves both alike.
#include "dibcore/EffectsInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace dibcore_fx {

bool MakeBlankLike(const CDib& src, int channels, int width, int height, BYTE fill, CDib& out)
{
    if (!DibSizeAllowed(width, height) || !out.InitDibData(channels == 3 ? 24 : 8, width, height, fill))
        return false;
    if (channels == 1) {
        const int n = src.GetColorCount();
        std::memcpy(out.m_pBMI->bmiColors, src.m_pBMI->bmiColors,
                    sizeof(RGBQUAD) * static_cast<std::size_t>(n));
    }
    return true;
}

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// Cosine and sine of an angle in degrees, exact at the quarter turns.
void TurnOf(double degrees, double& c, double& s)
{
    const double r = std::fmod(degrees, 360.0);
    const double q = r < 0 ? r + 360.0 : r;
    if (q == 0 || q == 90 || q == 180 || q == 270) {
        const int k = static_cast<int>(q) / 90;
        const double cs[4] = {1, 0, -1, 0};
        c = cs[k];
        s = cs[(k + 3) % 4];
        return;
    }
    c = std::cos(q * kDegree);
    s = std::sin(q * kDegree);
}

constexpr long kPhaseMax = 360;
constexpr double kAmountMin = 1;
constexpr double kAmountMax = 10;
constexpr long kCountMax = 100;

bool SineArgsValid(long angle, double amount, long count)
{
    return angle >= 0 && angle <= kPhaseMax && amount >= kAmountMin && amount <= kAmountMax && count >= 1 &&
           count <= kCountMax;
}

// Shifts of the n rows or columns: a sine of count periods over them, phase angle degrees.
std::vector<double> SineShifts(int n, double amplitude, long count, long angle)
{
    const double phase = angle * kDegree;
    std::vector<double> shift(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        shift[static_cast<std::size_t>(i)] = amplitude * std::sin(2 * kPi * count * (i + 0.5) / n + phase);
    return shift;
}

// Replaces the picture with a resampled one when that could be made.
BOOL Commit(CDib& pic, CDib& made, bool ok)
{
    if (!ok)
        return FALSE;
    pic.Swap(made);
    return TRUE;
}

// Perspective distance per unit of the turned side, for perspective 1 (almost flat) .. 100 (strong).
double ViewDistance(double side, long perspective)
{
    return side * (0.6 + 30.0 / perspective);
}

// A function of the distance from a centre, sampled every quarter pixel up to reach and read
// back with linear interpolation: the per-pixel cost of a ring-shaped deformation is then a
// square root and a lookup.
class RadialTable {
public:
    template <typename F> RadialTable(double reach, const F& f)
    {
        const std::size_t n = static_cast<std::size_t>(std::ceil(reach * kSteps)) + 2;
        m_values.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            m_values[i] = f(static_cast<double>(i) / kSteps);
    }
    double operator()(double rho) const
    {
        const double f = rho * kSteps;
        const std::size_t i = std::min(static_cast<std::size_t>(f), m_values.size() - 2);
        const double t = std::min(f - static_cast<double>(i), 1.0);
        return m_values[i] + (m_values[i + 1] - m_values[i]) * t;
    }

private:
    static constexpr double kSteps = 4;
    std::vector<double> m_values;
};

// Drop: ring length and height per unit of the shorter side.
constexpr double kDropSpacingBase = 4;
constexpr double kDropSpacingScale = 1.0 / 120;
// Height 100 moves pixels by most of a ring's length; the presets' 20 by just under the fold.
constexpr double kDropHeightScale = 0.8;

} // namespace

} // namespace dibcore_fx

BOOL CDib::Spiral(double angle, BYTE fill)
{
    return dibcore_fx::Guarded([&]() -> BOOL {
        namespace fx = dibcore_fx;
        const int ch = fx::Channels(*this, true);
        if (ch == 0 || !std::isfinite(angle))
            return FALSE;
        const int w = GetImgWidth();
        const int h = GetImgHeight();
        const double cx = (w - 1) / 2.0;
        const double cy = (h - 1) / 2.0;
        const double R = std::min(w, h) / 2.0;
        const double turn = angle * fx::kDegree;
        // The turn falls from angle at the centre to none at the inscribed circle.
        auto turnAt = [&](double rho) {
            const double k = std::max(0.0, 1 - rho / R);
            return turn * k * k;
        };
        const fx::RadialTable cosine(R, [&](double rho) { return std::cos(turnAt(rho)); });
        const fx::RadialTable sine(R, [&](double rho) { return std::sin(turnAt(rho)); });
        CDib out;
        const bool ok = fx::Resample(
            *this, ch, w, h,
            [&](int x, int y) {
                const double dx = x - cx;
                const double dy = y - cy;
                const double rho = std::sqrt(dx * dx + dy * dy);
                if (rho >= R)
                    return fx::Source{double(x), double(y), true};
                const double c = cosine(rho);
                const double s = sine(rho);
                return fx::Source{cx + dx * c - dy * s, cy + dx * s + dy * c, true};
            },
            fill, out);
        return fx::Commit(*this, out, ok);
    });
}

BOOL CDib::Twist(long angle, double amount, long count, int nDirection, BYTE fill)
{
    return dibcore_fx::Guarded([&]() -> BOOL {
        namespace fx = dibcore_fx;
        const int ch = fx::Channels(*this, true);
        if (ch == 0 || !fx::SineArgsValid(angle, amount, count))
            return FALSE;
        const int w = GetImgWidth();
        const int h = GetImgHeight();
        const bool rows = nDirection == 0;
        // Rows move along the width, columns along the height; the sine runs across.
        const int along = rows ? w : h;
        const int across = rows ? h : w;
        const double amplitude = amount / 100.0 * along;
        const int grow = static_cast<int>(std::ceil(amplitude));
        const long long nw = rows ? static_cast<long long>(w) + 2 * grow : w;
        const long long nh = rows ? h : static_cast<long long>(h) + 2 * grow;
        if (nw > DIB_MAX_SIDE || nh > DIB_MAX_SIDE)
            return FALSE;
        const std::vector<double> shift = fx::SineShifts(across, amplitude, count, angle);
        CDib out;
        const bool ok = fx::Resample(
            *this, ch, static_cast<int>(nw), static_cast<int>(nh),
            [&](int x, int y) {
                if (rows)
                    return fx::Source{x - grow - shift[static_cast<std::size_t>(y)], double(y), true};
                return fx::Source{double(x), y - grow - shift[static_cast<std::size_t>(x)], true};
            },
            fill, out);
        return fx::Commit(*this, out, ok);
    });
}

BOOL CDib::Wave(long angle, double amount, long count, int nDirection, BYTE fill)
{
    return dibcore_fx::Guarded([&]() -> BOOL {
        namespace fx = dibcore_fx;
        const int ch = fx::Channels(*this, true);
        if (ch == 0 || !fx::SineArgsValid(angle, amount, count))
            return FALSE;
        const int w = GetImgWidth();
        const int h = GetImgHeight();
        const bool rows = nDirection == 0;
        // Rows ripple up and down along the width; columns left and right along the height.
        const int along = rows ? w : h;
        const double amplitude = amount / 100.0 * (rows ? h : w);
        const std::vector<double> shift = fx::SineShifts(along, amplitude, count, angle);
        CDib out;
        const bool ok = fx::Resample(
            *this, ch, w, h,
            [&](int x, int y) {
                if (rows)
                    return fx::Source{double(x), y + shift[static_cast<std::size_t>(x)], true};
                return fx::Source{x + shift[static_cast<std::size_t>(y)], double(y), true};
            },
            fill, out);
        return fx::Commit(*this, out, ok);
    });
}

BOOL CDib::Rotate3D(double angle, long perspective, int nDirection, BYTE fill)
{
    return dibcore_fx::Guarded([&]() -> BOOL {
        namespace fx = dibcore_fx;
        constexpr double kAngleMax = 360;
        constexpr long kPerspectiveMax = 100;
        const int ch = fx::Channels(*this, true);
        if (ch == 0 || !(angle >= 1 && angle <= kAngleMax) || perspective < 1 ||
            perspective > kPerspectiveMax)
            return FALSE;
        const int w = GetImgWidth();
        const int h = GetImgHeight();
        // About the vertical axis the width turns in depth; about the horizontal one the height.
        const bool vertical = nDirection == 0;
        const double sideA = vertical ? w : h; // turned side
        const double sideB = vertical ? h : w; // side along the axis
        double c = 0;
        double s = 0;
        fx::TurnOf(angle, c, s);
        const double D = fx::ViewDistance(sideA, perspective);
        // Projection of a point a along the turned side (from the centre): a' = a c D / (D - a s),
        // its sides scaled by D / (D - a s).
        auto project = [&](double a) { return a * c * D / (D - a * s); };
        const double pa1 = project(-sideA / 2);
        const double pa2 = project(sideA / 2);
        const double lo = std::min(pa1, pa2);
        const double hi = std::max(pa1, pa2);
        const double grow = D / (D - sideA / 2 * std::fabs(s));
        const double na = std::max(1.0, std::ceil(hi - lo - 1e-9));
        const double nb = std::max(1.0, std::ceil(sideB * grow - 1e-9));
        const double nw = vertical ? na : nb;
        const double nh = vertical ? nb : na;
        if (nw > DIB_MAX_SIDE || nh > DIB_MAX_SIDE ||
            !DibSizeAllowed(static_cast<int>(nw), static_cast<int>(nh)))
            return FALSE;
        const double mid = (lo + hi) / 2;
        CDib out;
        const bool ok = fx::Resample(
            *this, ch, static_cast<int>(nw), static_cast<int>(nh),
            [&](int x, int y) {
                const int i = vertical ? x : y;
                const int j = vertical ? y : x;
                const double ap = i + 0.5 - na / 2 + mid;
                const double bp = j + 0.5 - nb / 2;
                const double den = c * D + ap * s;
                // Seen edge-on the picture is its middle line.
                const double a = c == 0 ? 0.0 : ap * D / den;
                const double depth = D - a * s;
                if (!(depth > 0) || std::fabs(a) > sideA / 2)
                    return fx::Source{0, 0, false};
                const double b = bp * depth / D;
                const double ia = a + sideA / 2 - 0.5;
                const double ib = b + sideB / 2 - 0.5;
                return vertical ? fx::Source{ia, ib, true} : fx::Source{ib, ia, true};
            },
            fill, out);
        return fx::Commit(*this, out, ok);
    });
}

BOOL CDib::Drop(double x, double y, long angle, long spacing, long height)
{
    return dibcore_fx::Guarded([&]() -> BOOL {
        namespace fx = dibcore_fx;
        constexpr long kSpacingMax = 100;
        constexpr long kHeightMax = 100;
        const int ch = fx::Channels(*this, true);
        if (ch == 0 || !(x >= 0 && x <= 1) || !(y >= 0 && y <= 1) || spacing < 1 || spacing > kSpacingMax ||
            height < 1 || height > kHeightMax)
            return FALSE;
        const int w = GetImgWidth();
        const int h = GetImgHeight();
        const double side = std::min(w, h);
        const double cx = x * w - 0.5;
        const double cy = y * h - 0.5;
        const double wavelength = (spacing + fx::kDropSpacingBase) * side * fx::kDropSpacingScale;
        const double amplitude = height / 100.0 * fx::kDropHeightScale * wavelength;
        const double phase = (angle % 360) * fx::kDegree;
        // Radius the pixels at each radius are taken from; the rings flatten away from the centre.
        const double reach = std::hypot(std::max(cx, w - 1 - cx), std::max(cy, h - 1 - cy));
        const fx::RadialTable from(reach, [&](double rho) {
            const double a = amplitude * std::exp(-rho / (2 * side));
            return std::fabs(rho + a * std::sin(2 * fx::kPi * rho / wavelength - phase));
        });
        CDib out;
        const bool ok = fx::Resample(
            *this, ch, w, h,
            [&](int px, int py) {
                const double dx = px - cx;
                const double dy = py - cy;
                const double rho = std::sqrt(dx * dx + dy * dy);
                if (rho == 0)
                    return fx::Source{double(px), double(py), true};
                const double r = from(rho);
                // Taken from inside the picture: nothing is uncovered.
                const double sx = std::clamp(cx + dx * r / rho, 0.0, w - 1.0);
                const double sy = std::clamp(cy + dy * r / rho, 0.0, h - 1.0);
                return fx::Source{sx, sy, true};
            },
            0, out);
        return fx::Commit(*this, out, ok);
    });
}
