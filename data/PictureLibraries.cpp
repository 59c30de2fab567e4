/*
 * Draws three picture libraries from formulas and writes them as PNG, JPEG and BMP files. Tables
 * in the Make functions list the pictures; for most entries a function such as Frame, Mask, Tile
 * or Scene returns a PixelFn that gives the colour of one pixel, Render samples it into top-down
 * BGRA rows, and a writer stores those rows. The paletted checker tile is the exception and is
 * filled directly in a CDib. The pixel functions keep copies of their parameters and share no
 * state, so the result depends on the tables alone. The first failure ends the whole run with
 * false.
 */
#include "data/PictureLibraries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/PictureIo.h"

namespace makedata {

namespace {

constexpr double kPi = 3.14159265358979;

// Colour and opacity with a nominal range of 0 to 1. Formulas may overshoot, since Byte clamps on
// output.
struct Rgba {
    double r, g, b, a;
};

using PixelFn = std::function<Rgba(int x, int y)>;

double Clamp01(double v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Rounds to the nearest level, halves upwards: 0.5 gives 127.5 and so 128. Clamping first keeps an
// overshoot from wrapping round in the cast to BYTE.
BYTE Byte(double v)
{
    return static_cast<BYTE>(std::lround(Clamp01(v) * 255));
}

// Top-down BGRA rows of a picture drawn by f.
std::vector<BYTE> Render(int w, int h, const PixelFn& f)
{
    // The cast makes the product a size_t before it can overflow an int. The largest scene, 2560 x
    // 1600, takes 16,384,000 bytes.
    std::vector<BYTE> bgra(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgba p = f(x, y);
            BYTE* d = &bgra[(static_cast<size_t>(y) * w + x) * 4];
            // Blue comes first, as the encoder calls and the BMP writers below rely on; channel 3
            // is the alpha.
            d[0] = Byte(p.b);
            d[1] = Byte(p.g);
            d[2] = Byte(p.r);
            d[3] = Byte(p.a);
        }
    }
    return bgra;
}

// Encodes into memory before touching the disk, so an encoding failure leaves an existing file as
// it was. The alpha flag is false for pictures that are opaque or keep their transparency in a
// second file.
bool WriteEncoded(const std::string& path, int type, int w, int h, const std::vector<BYTE>& bgra, bool alpha)
{
    std::vector<BYTE> out;
    if (!dibcore_io::EncodeBuffer(type, w, h, bgra.data(), alpha, 92, out) ||
        !dibcore_io::WriteFileAtomic(path.c_str(), out.data(), out.size())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// An 8-bit grey BMP of one channel of the rows (channel 3: alpha, 0: blue...).
bool WriteGreyBmp(const std::string& path, int w, int h, const std::vector<BYTE>& bgra, int channel)
{
    CDib grey;
    if (!grey.InitDibData(8, w, h, 0))
        return false;
    for (int y = 0; y < h; ++y) {
        // The rendered rows run from the top down and the bitmap's from the bottom up, so the
        // index is mirrored: with h = 4, row 0 goes to row 3. Without this the picture would stand
        // on its head.
        BYTE* row = grey.RowBits(h - 1 - y);
        for (int x = 0; x < w; ++x)
            row[x] = bgra[(static_cast<size_t>(y) * w + x) * 4 + channel];
    }
    if (!grey.SaveDibData(path.c_str())) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// ---- frames: an opaque border, a transparent window with a soft inner edge ----

struct FrameStyle {
    Rgba base;   // the border's colour
    Rgba accent; // stripes and the corner ornament
    int stripes; // stripes across the border
};

// How far (pixels) a point lies inside the window; negative in the border.
double InsideWindow(int x, int y, int w, int h, int border, bool oval)
{
    // The oval measures the radius relative to the ellipse, 0 at the centre and 1 on its line, and
    // scales the rest by the shorter half axis. For 800 x 600 with a border of 72 the half axes
    // are 328 and 228, and the centre gives 228. This is exact along the shorter axis and an
    // approximation elsewhere.
    if (oval) {
        const double a = w / 2.0 - border;
        const double b = h / 2.0 - border;
        const double dx = (x + 0.5 - w / 2.0) / a;
        const double dy = (y + 0.5 - h / 2.0) / b;
        return (1 - std::sqrt(dx * dx + dy * dy)) * std::min(a, b);
    }
    // The nearest of the four sides decides. Measuring from the pixel centre puts the sign change
    // between pixels: with a border of 72, x = 71 gives -0.5 and x = 72 gives 0.5.
    const double l = x + 0.5 - border, t = y + 0.5 - border;
    const double r = w - border - (x + 0.5), b = h - border - (y + 0.5);
    return std::min(std::min(l, r), std::min(t, b));
}

// Returns the pixel function for one frame. Width and height must be those later given to Render,
// because the border and the window are worked out from them.
PixelFn Frame(int w, int h, const FrameStyle& s, bool oval, bool ornament)
{
    // Twelve percent of the shorter side, 72 for 800 x 600. Multiplying first matters, since 12 /
    // 100 in integers would be 0.
    const int border = std::min(w, h) * 12 / 100;
    const double feather = border * 0.35;
    // Captures by value, the style included, because the function is called after Frame has
    // returned.
    return [=](int x, int y) {
        const double d = InsideWindow(x, y, w, h, border, oval);
        // Distance from the outer edge, for the bevel and the stripes.
        const double edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
        // A cosine wave that peaks at the outer edge and repeats s.stripes times across the
        // border: every 24 pixels for three stripes in a border of 72.
        const double stripe = 0.5 + 0.5 * std::cos(edge * 2 * kPi * s.stripes / border);
        // The bevel: brightness rises from 75 percent at the outer edge to full at 6 pixels.
        const double shade = 0.75 + 0.25 * Clamp01(edge / 6.0);
        // The accent colour is mixed in at no more than 35 percent, so the base colour dominates
        // even on a stripe's peak.
        Rgba c{(s.base.r * (1 - stripe * 0.35) + s.accent.r * stripe * 0.35) * shade,
               (s.base.g * (1 - stripe * 0.35) + s.accent.g * stripe * 0.35) * shade,
               (s.base.b * (1 - stripe * 0.35) + s.accent.b * stripe * 0.35) * shade, 1};
        if (ornament) {
            // One corner only (top-left), so mirrors and quarter turns show.
            const double ox = x - border * 0.9, oy = y - border * 0.9;
            const double r = std::sqrt(ox * ox + oy * oy);
            // For a border of 72 the disc has its centre at 64.8 and a radius of 57.6, so it
            // reaches into the window. Alpha is set afterwards, which lets the soft edge fade the
            // ornament too.
            if (r < border * 0.8)
                c = Rgba{s.accent.r, s.accent.g * (0.6 + 0.4 * r / border), s.accent.b, 1};
        }
        // Opaque in the border, then falling linearly over the feather. With a feather of 25.2 the
        // alpha is 0.5 at 12.6 pixels inside and 0 from 25.2 on.
        c.a = d <= 0 ? 1 : Clamp01(1 - d / feather);
        return c;
    };
}

// Makes each shape in each category, so three styles and four shapes give twelve frames. File
// names join the two, as in Classic-wide.png.
bool MakeFrames(const std::string& root)
{
    struct Category {
        const char* name;
        FrameStyle style;
    } const cats[] = {
        {"Classic", {{0.55, 0.35, 0.15, 1}, {0.95, 0.8, 0.3, 1}, 3}},
        {"Modern", {{0.2, 0.22, 0.25, 1}, {0.3, 0.7, 0.9, 1}, 2}},
        {"Playful", {{0.85, 0.3, 0.45, 1}, {1.0, 0.9, 0.2, 1}, 5}},
    };
    struct Shape {
        const char* name;
        int w, h;
        bool oval;
        bool ornament;
        bool jpeg; // with an 8-bit grey alpha companion
    } const shapes[] = {
        {"wide", 800, 600, false, true, false},
        {"tall", 600, 800, false, false, false},
        {"square", 700, 700, false, false, true},
        {"oval", 800, 600, true, false, false},
    };
    for (const Category& cat : cats) {
        const std::string dir = root + "/" + cat.name;
        std::filesystem::create_directories(dir);
        for (const Shape& s : shapes) {
            const auto bgra = Render(s.w, s.h, Frame(s.w, s.h, cat.style, s.oval, s.ornament));
            const std::string base = dir + "/" + cat.name + "-" + s.name;
            // JPEG has no alpha channel, so the same rows are written twice: the colours as JPEG
            // and channel 3 as a grey BMP. ConAphpaFileName derives the companion's name from the
            // JPEG's path.
            if (s.jpeg) {
                const std::string path = base + ".jpg";
                if (!WriteEncoded(path, dibcore_io::kTypeJpeg, s.w, s.h, bgra, false) ||
                    !WriteGreyBmp(ConAphpaFileName(path.c_str()).GetString(), s.w, s.h, bgra, 3))
                    return false;
            } else if (!WriteEncoded(base + ".png", dibcore_io::kTypePng, s.w, s.h, bgra, true)) {
                return false;
            }
        }
    }
    return true;
}

// ---- blend masks: grey levels over 0..255 with soft edges ----

double Smooth(double t)
{
    // Clamping first lets callers pass values outside 0 to 1; unclamped, the cubic would turn back
    // beyond its ends. The curve is flat at both ends: 0.25 gives about 0.16 and 0.5 stays 0.5.
    t = Clamp01(t);
    return t * t * (3 - 2 * t);
}

using MaskFn = std::function<double(double u, double v)>; // u, v in 0..1; result 0..1

// Turns a mask over the unit square into a pixel function. Sampling at pixel centres keeps u and v
// strictly between 0 and 1, whatever the size.
PixelFn Mask(int w, int h, const MaskFn& m, bool tinted)
{
    return [=](int x, int y) {
        const double g = m((x + 0.5) / w, (y + 0.5) / h);
        // A tinted copy keeps the levels in its brightness: the dialog turns it grey.
        return tinted ? Rgba{g, g * 0.85, g * 0.6, 1} : Rgba{g, g, g, 1};
    };
}

// Distances are relative to half the width and height, so the mask is an ellipse touching the four
// sides. It is white out to 55 percent of the way, then fades to black at the ellipse and stays
// black in the corners.
double Vignette(double u, double v)
{
    const double dx = (u - 0.5) / 0.5, dy = (v - 0.5) / 0.5;
    return Smooth((1 - std::sqrt(dx * dx + dy * dy)) / 0.45);
}

// Black in the outer 5 percent, white from 20 percent inwards; 12.5 percent gives 0.5. The band is
// a share of each side, so it is wider along the longer dimension.
double FeatherRect(double u, double v)
{
    const double d = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
    return Smooth((d - 0.05) / 0.15);
}

// The unused second parameter is there to match the function pointer in MakeBlend's table.
double Ramp(double u, double)
{
    return u;
}

double Star(double u, double v)
{
    const double dx = u - 0.5, dy = v - 0.5;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double a = std::atan2(dy, dx);
    // The outline's radius swings between 0.14 and 0.42 five times per turn, which makes five
    // points, one of them at angle 0 on the right. The edge fades over 0.08 inside this line.
    const double edge = 0.28 + 0.14 * std::cos(5 * a);
    return Smooth((edge - r) / 0.08);
}

bool MakeBlend(const std::string& root)
{
    struct Item {
        const char* category;
        const char* name;
        int w, h;
        double (*mask)(double, double);
        bool tinted;
    } const items[] = {
        {"Soft", "vignette", 640, 480, Vignette, false},  {"Soft", "feather", 480, 640, FeatherRect, false},
        {"Soft", "ramp", 640, 480, Ramp, true},           {"Soft", "star", 480, 640, Star, false},
        {"Shapes", "vignette", 480, 640, Vignette, false}, {"Shapes", "feather", 640, 480, FeatherRect, false},
        {"Shapes", "ramp", 480, 640, Ramp, false},        {"Shapes", "star", 640, 480, Star, false},
    };
    for (const Item& it : items) {
        const std::string dir = root + "/" + it.category;
        std::filesystem::create_directories(dir);
        const auto bgra = Render(it.w, it.h, Mask(it.w, it.h, it.mask, it.tinted));
        const std::string path = dir + "/" + it.name + ".bmp";
        // A tinted mask differs between channels and needs a 24-bit file; WriteGreyBmp would keep
        // just one of them. The others have equal channels, so taking channel 0 loses nothing.
        if (it.tinted) {
            CDib colour;
            if (!colour.InitDibData(24, it.w, it.h, 0))
                return false;
            for (int y = 0; y < it.h; ++y) {
                // Same vertical mirroring as in WriteGreyBmp. The first three bytes of a rendered
                // pixel are already in the blue, green, red order of a 24-bit bitmap; the alpha is
                // dropped.
                BYTE* row = colour.RowBits(it.h - 1 - y);
                for (int x = 0; x < it.w; ++x)
                    std::copy_n(&bgra[(static_cast<size_t>(y) * it.w + x) * 4], 3, row + x * 3);
            }
            if (!colour.SaveDibData(path.c_str()))
                return false;
        } else if (!WriteGreyBmp(path, it.w, it.h, bgra, 0)) {
            return false;
        }
    }
    return true;
}

// ---- backgrounds: seamless tiles and large scenes ----

// Periodic in x over w and in y over h, so copies side by side show no seam.
PixelFn Tile(int w, int h, Rgba a, Rgba b, int kx, int ky)
{
    return [=](int x, int y) {
        // The two waves swing by 0.25 each around 0.5, so t stays within 0 to 1. kx and ky must be
        // whole numbers: a fractional count would leave the wave unfinished at the edge and show a
        // seam. With kx = 2 and w = 32 one wave is 16 pixels long.
        const double t = 0.5 + 0.25 * std::sin(2 * kPi * kx * x / w) + 0.25 * std::cos(2 * kPi * ky * y / h);
        return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
    };
}

PixelFn Scene(int w, int h, Rgba sky, Rgba ground)
{
    return [=](int x, int y) {
        const double v = static_cast<double>(y) / h;
        const double u = static_cast<double>(x) / w;
        // The horizon as a share of the height, between 0.53 and 0.71. It stays clear of 0 and 1,
        // so the divisions by hill and by 1 - hill below are well defined.
        const double hill = 0.62 + 0.06 * std::sin(u * 2 * kPi * 1.5) + 0.03 * std::sin(u * 2 * kPi * 4.2);
        if (v > hill) {
            // Runs from 0 at the horizon to 1 at the bottom edge and darkens the ground to 60
            // percent there.
            const double k = (v - hill) / (1 - hill);
            return Rgba{ground.r * (1 - 0.4 * k), ground.g * (1 - 0.4 * k), ground.b * (1 - 0.4 * k), 1};
        }
        // A sun in the upper right, the sky lighter towards the horizon.
        const double sx = (u - 0.75) * w / std::min(w, h), sy = (v - 0.2) * h / std::min(w, h);
        // Both offsets are in units of the shorter side, which keeps the sun round in any format.
        // The radius is about 0.089 of that side, some 69 pixels for 1024 x 768.
        if (sx * sx + sy * sy < 0.008)
            return Rgba{1, 0.92, 0.5, 1};
        // Here k is 0 at the top and 1 at the horizon. Red and green move 60 percent of the way to
        // white, blue 30 percent.
        const double k = v / hill;
        return Rgba{sky.r + (1 - sky.r) * k * 0.6, sky.g + (1 - sky.g) * k * 0.6, sky.b + (1 - sky.b) * k * 0.3, 1};
    };
}

bool MakeBackgrounds(const std::string& root)
{
    const std::string patterns = root + "/Patterns";
    const std::string scenes = root + "/Scenes";
    std::filesystem::create_directories(patterns);
    std::filesystem::create_directories(scenes);
    struct Pattern {
        const char* name;
        int w, h;
        Rgba a, b;
        int kx, ky;
    } const tiles[] = {
        {"dots", 32, 32, {0.95, 0.9, 0.8, 1}, {0.8, 0.6, 0.4, 1}, 2, 2},
        {"waves", 64, 64, {0.7, 0.85, 0.95, 1}, {0.2, 0.45, 0.7, 1}, 1, 3},
        {"weave", 100, 75, {0.85, 0.95, 0.8, 1}, {0.35, 0.6, 0.3, 1}, 4, 3},
    };
    for (const Pattern& p : tiles) {
        if (!WriteEncoded(patterns + "/" + p.name + ".png", dibcore_io::kTypePng, p.w, p.h,
                          Render(p.w, p.h, Tile(p.w, p.h, p.a, p.b, p.kx, p.ky)), false))
            return false;
    }
    // A paletted tile: four colours in a checker of 12-pixel squares with a diagonal.
    CDib checker;
    if (!checker.InitDibData(8, 48, 48, 0))
        return false;
    // RGBQUAD lists blue, green, red, so the first entry is a blue and not an orange. The palette
    // can be filled once InitDibData has set up the header.
    const RGBQUAD colours[4] = {{200, 80, 40, 0}, {60, 200, 240, 0}, {240, 240, 240, 0}, {40, 40, 160, 0}};
    for (int i = 0; i < 4; ++i)
        checker.m_pBMI->bmiColors[i] = colours[i];
    for (int y = 0; y < 48; ++y) {
        BYTE* row = checker.RowBits(47 - y);
        // The diagonal wins over the checker and takes colour 3. Squares with an even sum take 0;
        // the others take 1 in odd columns and 2 in even ones: (13, 2) gives 1 and (2, 13) gives
        // 2. The checker repeats after 24 pixels, so a side of 48 tiles without a break.
        for (int x = 0; x < 48; ++x)
            row[x] = static_cast<BYTE>(x == y ? 3 : (((x / 12) + (y / 12)) % 2 == 0 ? 0 : ((x / 12) % 2 ? 1 : 2)));
    }
    if (!checker.SaveDibData((patterns + "/checker.bmp").c_str()))
        return false;
    struct Big {
        const char* name;
        int w, h;
        Rgba sky, ground;
    } const big[] = {
        {"meadow", 1024, 768, {0.35, 0.6, 0.95, 1}, {0.3, 0.65, 0.25, 1}},
        {"dunes", 1920, 1080, {0.95, 0.6, 0.35, 1}, {0.85, 0.7, 0.4, 1}},
        {"tower", 800, 1200, {0.2, 0.3, 0.6, 1}, {0.4, 0.4, 0.45, 1}},
        {"shore", 2560, 1600, {0.5, 0.75, 0.95, 1}, {0.9, 0.85, 0.65, 1}},
    };
    // The scenes differ in size and format as well as in colour; Scene gets the same size as
    // Render so that the horizon and the sun fit each one.
    for (const Big& b : big) {
        if (!WriteEncoded(scenes + "/" + b.name + ".jpg", dibcore_io::kTypeJpeg, b.w, b.h,
                          Render(b.w, b.h, Scene(b.w, b.h, b.sky, b.ground)), false))
            return false;
    }
    return true;
}

} // namespace

// The && chain fixes the order and skips the remaining libraries after a failure; what was written
// by then stays.
bool MakePictureLibraries(const std::string& stage)
{
    return MakeFrames(stage + "/frames") && MakeBlend(stage + "/blend") && MakeBackgrounds(stage + "/Background");
}

} // namespace makedata
