// Makes the pictures the installation carries: the sample photos and the transparency tile.
// Usage: mirovel-makedata <stage folder>
#include "data/PictureLibraries.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibRegion.h"
#include "dibcore/FillEffect.h"
#include "dibcore/ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace makedata {

// Final size of the sample photos. The painters below give their coordinates in this 640 x 480
// space, while the pixels they fill belong to a 1280 x 960 canvas until Save shrinks it.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSuper = 2; // drawn at twice the size and scaled down for smooth edges
constexpr int kTile = 16; // one square of the transparency pattern
constexpr double kPi = 3.14159265358979;

// A canvas at kSuper times the final size; shapes are given in final pixels.
struct Canvas {
    // Holds the large canvas until Save scales it in place. After that the shape methods would
    // draw at the wrong scale, so a Canvas is good for one Save, made last.
    CDib pic;
    // Must succeed before anything is painted, since it allocates the 24-bit picture. The same
    // rectangle is passed twice so that the gradient spans the whole canvas.
    bool Init(const _FillEffect& background)
    {
        return pic.InitDibData(24, kWidth * kSuper, kHeight * kSuper, 0) &&
               FillGradientPixels(pic, background, RECT{0, 0, kWidth * kSuper, kHeight * kSuper},
                                  RECT{0, 0, kWidth * kSuper, kHeight * kSuper});
    }
    bool Paint(CDibRegion& shape, COLORREF colour) { return pic.MaskRegion(&shape, colour) != FALSE; }
    // Takes a centre and radii and turns them into the bounding box the region expects. Scaling
    // comes before the cut to int, so half pixels survive: centre (415, 200) with radii 42 gives
    // the box 746, 316, 914, 484.
    bool Ellipse(double cx, double cy, double rx, double ry, COLORREF colour)
    {
        // A new region for this shape alone; reusing one would paint earlier selections again in
        // the new colour.
        CDibRegion r;
        const int s = kSuper;
        return r.InitRegion(kWidth * s, kHeight * s, 255) &&
               r.AddSelect(
                   RECT{int((cx - rx) * s), int((cy - ry) * s), int((cx + rx) * s), int((cy + ry) * s)},
                   RGN_SHAPE_ELLIPSE) &&
               Paint(r, colour);
    }
    // The points come by value because they are scaled in place; the caller's list stays in final
    // pixels.
    bool Polygon(std::vector<POINT> pts, COLORREF colour)
    {
        for (POINT& p : pts) {
            p.x *= kSuper;
            p.y *= kSuper;
        }
        CDibRegion r;
        return r.InitRegion(kWidth * kSuper, kHeight * kSuper, 255) &&
               r.AddSelect(static_cast<int>(pts.size()), pts.data()) && Paint(r, colour);
    }
    // Selects a stroke along the points instead of the area they enclose. The width has to be
    // scaled like the points: 14 becomes 28 on the canvas and is 14 again after Save.
    bool Line(std::vector<POINT> pts, int width, COLORREF colour)
    {
        for (POINT& p : pts) {
            p.x *= kSuper;
            p.y *= kSuper;
        }
        CDibRegion r;
        return r.InitRegion(kWidth * kSuper, kHeight * kSuper, 255) &&
               r.AddSelect(static_cast<int>(pts.size()), pts.data(), width * kSuper) && Paint(r, colour);
    }
    bool Rect(int l, int t, int r, int b, COLORREF colour)
    {
        return Polygon({{l, t}, {r, t}, {r, b}, {l, b}}, colour);
    }
    // Shrinks the canvas first, then goes through a temporary BMP because the converter works from
    // file to file. False means that scaling, writing or converting failed.
    bool Save(const std::string& path)
    {
        if (!pic.Scale(kWidth, kHeight, DIB_SCALE_SMOOTH))
            return false;
        const std::string bmp = path + ".tmp.bmp";
        const bool ok =
            pic.SaveDibData(bmp.c_str()) && ThConvertFileToFile(bmp.c_str(), path.c_str(), 92) == 1;
        // Runs after failures too, so no temporary file stays in the stage folder. If the BMP was
        // not written, remove just returns false.
        std::filesystem::remove(bmp);
        return ok;
    }
};

_FillEffect Sky(COLORREF top, COLORREF bottom)
{
    return _FillEffect{top, bottom, FILL_MODE_LINEAR, 1, FILL_STYLE_TWO_COLOURS};
}

// Like the other painters, works from back to front: a later shape covers an earlier one, so the
// order of the calls is part of the picture. Once a step fails, the && chain skips the remaining
// ones and nothing is saved.
bool Sunflower(const std::string& path)
{
    Canvas c;
    bool ok = c.Init(Sky(RGB(60, 140, 230), RGB(180, 220, 255)));
    ok = ok && c.Rect(0, 360, 640, 480, RGB(70, 150, 60));
    ok = ok && c.Line({{320, 250}, {330, 480}}, 14, RGB(40, 120, 40));
    ok = ok && c.Ellipse(380, 380, 60, 22, RGB(50, 140, 50));
    // Sixteen petals, 22.5 degrees apart, on a circle of radius 95. Neighbouring centres are about
    // 37 pixels apart and the petals are 84 wide, so they merge into a closed ring. They reach
    // inwards to radius 53, which the disc of radius 80 drawn next covers.
    for (int i = 0; i < 16 && ok; ++i) {
        const double a = i * 2 * kPi / 16;
        ok = c.Ellipse(320 + 95 * std::cos(a), 200 + 95 * std::sin(a), 42, 42, RGB(255, 205, 20));
    }
    ok = ok && c.Ellipse(320, 200, 80, 80, RGB(110, 60, 20));
    ok = ok && c.Ellipse(320, 200, 55, 55, RGB(80, 40, 10));
    return ok && c.Save(path);
}

bool Balloon(const std::string& path)
{
    Canvas c;
    bool ok = c.Init(
        _FillEffect{RGB(255, 170, 80), RGB(120, 60, 160), FILL_MODE_LINEAR, 1, FILL_STYLE_TWO_COLOURS});
    ok = ok && c.Ellipse(150, 90, 90, 30, RGB(250, 240, 245));
    ok = ok && c.Ellipse(520, 140, 70, 22, RGB(250, 240, 245));
    // The string starts at y = 330, under the knot that spans 318 to 340, so it has to be drawn
    // before the knot to hide its upper end.
    ok = ok && c.Line({{330, 330}, {320, 380}, {335, 430}, {325, 480}}, 3, RGB(60, 60, 60));
    ok = ok && c.Polygon({{310, 318}, {350, 318}, {330, 340}}, RGB(170, 10, 20));
    ok = ok && c.Ellipse(330, 220, 90, 110, RGB(220, 20, 40));
    ok = ok && c.Ellipse(300, 180, 22, 34, RGB(245, 120, 130));
    return ok && c.Save(path);
}

bool House(const std::string& path)
{
    Canvas c;
    bool ok = c.Init(Sky(RGB(120, 190, 250), RGB(230, 245, 255)));
    ok = ok && c.Ellipse(560, 80, 45, 45, RGB(255, 230, 90));
    // The centre lies below the picture: the ellipse spans y 350 to 690, and its top is what shows
    // as a rounded hill.
    ok = ok && c.Ellipse(320, 520, 520, 170, RGB(90, 175, 70));
    ok = ok && c.Rect(200, 230, 440, 400, RGB(240, 225, 190));
    ok = ok && c.Polygon({{180, 235}, {320, 120}, {460, 235}}, RGB(180, 50, 40));
    ok = ok && c.Rect(290, 300, 350, 400, RGB(110, 70, 40));
    ok = ok && c.Rect(225, 260, 275, 300, RGB(120, 180, 230));
    ok = ok && c.Rect(365, 260, 415, 300, RGB(120, 180, 230));
    // Drawn after the roof. Its foot at y = 200 is below the roof slope at both sides (about 169
    // at x = 380 and 194 at x = 410), so no sky shows under it.
    ok = ok && c.Rect(380, 140, 410, 200, RGB(130, 60, 50));
    return ok && c.Save(path);
}

bool Fish(const std::string& path)
{
    Canvas c;
    bool ok =
        c.Init(_FillEffect{RGB(20, 170, 200), RGB(5, 40, 110), FILL_MODE_LINEAR, 1, FILL_STYLE_TWO_COLOURS});
    // Columns are 75 apart, the height cycles through three levels and the radius through 8, 11,
    // 14 and 17. For i = 5 the bubble is at (465, 180) with radius 11.
    for (int i = 0; i < 7 && ok; ++i)
        ok = c.Ellipse(90 + i * 75, 420 - (i % 3) * 120, 8 + i % 4 * 3, 8 + i % 4 * 3, RGB(170, 230, 250));
    ok = ok && c.Polygon({{430, 240}, {540, 160}, {520, 240}, {540, 320}}, RGB(240, 110, 20));
    ok = ok && c.Ellipse(320, 240, 150, 85, RGB(255, 140, 30));
    ok = ok && c.Polygon({{280, 170}, {350, 110}, {380, 170}}, RGB(240, 110, 20));
    ok = ok && c.Line({{300, 172}, {300, 308}}, 16, RGB(255, 250, 245));
    ok = ok && c.Ellipse(225, 225, 20, 20, RGB(255, 255, 255));
    ok = ok && c.Ellipse(222, 225, 10, 10, RGB(10, 10, 20));
    return ok && c.Save(path);
}

bool Planet(const std::string& path)
{
    Canvas c;
    bool ok =
        c.Init(_FillEffect{RGB(40, 20, 80), RGB(0, 0, 10), FILL_MODE_RADIAL, 0, FILL_STYLE_TWO_COLOURS});
    // Scatters the stars by stepping with a modulus instead of random numbers, so each run gives
    // the same sky. For i = 5 the star is at (145, 36).
    for (int i = 0; i < 40 && ok; ++i)
        ok = c.Ellipse((i * 157) % 640, (i * 97 + 31) % 480, 2, 2, RGB(255, 255, 230));
    // The ring is a wide ellipse with a dark one laid over its middle. The planet then hides the
    // centre, and the bar drawn last passes in front of the planet as the near side of the ring.
    ok = ok && c.Ellipse(320, 240, 230, 50, RGB(200, 170, 120));
    ok = ok && c.Ellipse(320, 240, 190, 34, RGB(40, 20, 70));
    ok = ok && c.Ellipse(320, 240, 120, 120, RGB(90, 160, 220));
    ok = ok && c.Ellipse(290, 210, 50, 30, RGB(70, 150, 90));
    ok = ok && c.Ellipse(360, 280, 35, 22, RGB(70, 150, 90));
    ok = ok && c.Polygon({{120, 248}, {520, 248}, {520, 268}, {120, 268}}, RGB(210, 180, 130));
    return ok && c.Save(path);
}

bool Apple(const std::string& path)
{
    Canvas c;
    bool ok = c.Init(
        _FillEffect{RGB(250, 235, 200), RGB(200, 160, 110), FILL_MODE_CORNER, 0, FILL_STYLE_TWO_COLOURS});
    // Planks 15 pixels high at a pitch of 30; the background gradient shows in the gaps. The last
    // one spans y 450 to 465.
    for (int i = 0; i < 5 && ok; ++i)
        ok = c.Rect(0, 330 + i * 30, 640, 345 + i * 30, RGB(150, 95, 50));
    ok = ok && c.Ellipse(340, 370, 150, 25, RGB(120, 80, 45));
    ok = ok && c.Ellipse(285, 250, 100, 115, RGB(200, 20, 30));
    ok = ok && c.Ellipse(375, 250, 100, 115, RGB(215, 30, 35));
    ok = ok && c.Ellipse(280, 210, 25, 40, RGB(240, 110, 110));
    ok = ok && c.Line({{330, 150}, {345, 100}}, 10, RGB(90, 55, 25));
    ok = ok && c.Polygon({{345, 115}, {410, 85}, {385, 125}}, RGB(70, 160, 50));
    return ok && c.Save(path);
}

// Light and mid grey squares: the pattern that shows transparent parts.
bool Checkerboard(const std::string& path)
{
    // Two squares each way, 32 x 32 in all, is one full period of the pattern, so copies laid side
    // by side continue it.
    CDib tile;
    if (!tile.InitDibData(24, 2 * kTile, 2 * kTile, 255))
        return false;
    // Writes the squares whose column and row numbers add up to an odd number: (20, 5) is in
    // column 1, row 0 and turns grey. Equal values in the three bytes make the channel order
    // irrelevant.
    for (int y = 0; y < 2 * kTile; ++y)
        for (int x = 0; x < 2 * kTile; ++x)
            if (((x / kTile) + (y / kTile)) % 2 == 1)
                for (int c = 0; c < 3; ++c)
                    tile.RowBits(y)[3 * x + c] = 204;
    return tile.SaveDibData(path.c_str()) != FALSE;
}

// The shapes of the bitmap-shape tools: n small squares on a ring, white on black (white selects).
constexpr int kShapeSide = 64;
// Writes the shape as a 64 x 64 region file, with the first square at angle 0 on the right.
bool SquareRing(const std::string& path, int n)
{
    CDibRegion shape;
    if (!shape.InitRegion(kShapeSide, kShapeSide, 255))
        return false;
    const double c = kShapeSide / 2.0;
    const double ring = kShapeSide * 0.38;
    // Half the side is 70 percent of half the arc that falls to one square, which leaves gaps
    // between neighbours. That gives 6 for n = 8, 3 for 16 and 2 for 24; for 32 it would be 1, and
    // the minimum of 2 applies.
    const int half = std::max(2, static_cast<int>(kPi * ring / n * 0.7));
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        // Rounding instead of truncating keeps the ring symmetric about 32: 56.32 becomes 56 and
        // 7.68 becomes 8.
        const int x = static_cast<int>(std::lround(c + ring * std::cos(a)));
        const int y = static_cast<int>(std::lround(c + ring * std::sin(a)));
        shape.AddSelect(RECT{x - half, y - half, x + half, y + half}, RGN_SHAPE_RECT);
    }
    return shape.SaveRgnData(path.c_str()) != FALSE;
}
// The four wrappers fix n so that the shapes fit the function pointer type in main's table.
bool Shape8(const std::string& path)
{
    return SquareRing(path, 8);
}
bool Shape16(const std::string& path)
{
    return SquareRing(path, 16);
}
bool Shape24(const std::string& path)
{
    return SquareRing(path, 24);
}
bool Shape32(const std::string& path)
{
    return SquareRing(path, 32);
}

} // namespace makedata

// Returns 2 for wrong usage, 1 when something could not be made and 0 when all is in place.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <stage folder>\n", argv[0]);
        return 2;
    }
    const std::string stage = argv[1];
    // With an error code the calls do not throw, and folders that already exist are no error. The
    // code is not examined here; main goes by what the makers return.
    std::error_code ec;
    std::filesystem::create_directories(stage + "/samples", ec);
    std::filesystem::create_directories(stage + "/bin", ec);
    std::filesystem::create_directories(stage + "/shape", ec);
    struct Item {
        const char* name;
        bool (*make)(const std::string&);
    } const items[] = {
        {"samples/Sunflower.jpg", makedata::Sunflower},  {"samples/Balloon.jpg", makedata::Balloon},
        {"samples/House.jpg", makedata::House},          {"samples/Fish.jpg", makedata::Fish},
        {"samples/Planet.jpg", makedata::Planet},        {"samples/Apple.jpg", makedata::Apple},
        {"bin/transparent.bmp", makedata::Checkerboard},
        {"shape/8square.bmp", makedata::Shape8},         {"shape/16square.bmp", makedata::Shape16},
        {"shape/24square.bmp", makedata::Shape24},       {"shape/32square.bmp", makedata::Shape32},
    };
    // Runs in table order and stops at the first failure; files made before that stay in the stage
    // folder.
    for (const Item& item : items) {
        const std::string path = stage + "/" + item.name;
        if (!item.make(path)) {
            std::fprintf(stderr, "cannot make %s\n", path.c_str());
            return 1;
        }
    }
    return makedata::MakePictureLibraries(stage) ? 0 : 1;
}
