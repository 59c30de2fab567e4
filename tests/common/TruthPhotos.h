// Photographs whose subject's true outline is known (tests/data/cutout: a 1-bit mask beside each
// photo, made by hand as tests/data/README.md tells), the strokes a user paints on them, and how near
// a cut-out comes to the truth. Everything is in the pictures' storage order (row y of the rows).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"

namespace truthphoto {

// The photos, every subject clear of the edge.
inline const std::vector<std::string>& Names()
{
    static const std::vector<std::string> names = {"Ladybird",   "ForgetMeNot", "BlueBlur",
                                                   "WaterCrown", "RainDrop",    "RainDropSmall"};
    return names;
}

inline std::string PathOf(const std::string& name)
{
    return std::string(MIROVEL_TEST_DATA) + "/cutout/" + name + ".jpg";
}

struct Photo {
    std::unique_ptr<CDib> picture;
    int w = 0, h = 0;
    std::vector<std::uint8_t> subject; // 1 inside the true outline
    bool Subject(int x, int y) const { return subject[static_cast<size_t>(y) * w + x] != 0; }
};

inline bool Load(const std::string& name, Photo& photo)
{
    photo.picture = std::make_unique<CDib>();
    CDib mask;
    const std::string path = PathOf(name);
    if (photo.picture->InitDibData(path.c_str()) != 1 ||
        mask.InitDibData((path.substr(0, path.size() - 4) + ".mask.png").c_str()) != 1)
        return false;
    photo.picture->ConvertTo24Bit();
    mask.ConvertTo24Bit();
    photo.w = photo.picture->GetImgWidth();
    photo.h = photo.picture->GetImgHeight();
    if (mask.GetImgWidth() != photo.w || mask.GetImgHeight() != photo.h)
        return false;
    photo.subject.resize(static_cast<size_t>(photo.w) * photo.h);
    for (int y = 0; y < photo.h; ++y)
        for (int x = 0; x < photo.w; ++x)
            photo.subject[static_cast<size_t>(y) * photo.w + x] =
                mask.m_pBits[static_cast<size_t>(y) * mask.GetLineBytes() + 3 * x + 1] > 127;
    return true;
}

// Chessboard distance of every pixel to the nearest pixel on the other side of the outline.
inline std::vector<int> DistanceAcross(const Photo& p, bool inside)
{
    const int w = p.w, h = p.h, far = w + h;
    std::vector<int> d(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = (p.subject[i] != 0) == inside ? far : 0;
    const auto at = [&](int x, int y) {
        return x < 0 || y < 0 || x >= w || y >= h ? far : d[static_cast<size_t>(y) * w + x];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int& v = d[static_cast<size_t>(y) * w + x];
            v = std::min({v, at(x - 1, y) + 1, at(x - 1, y - 1) + 1, at(x, y - 1) + 1, at(x + 1, y - 1) + 1});
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            int& v = d[static_cast<size_t>(y) * w + x];
            v = std::min({v, at(x + 1, y) + 1, at(x + 1, y + 1) + 1, at(x, y + 1) + 1, at(x - 1, y + 1) + 1});
        }
    return d;
}

// A cross drawn in one drag through the subject's thickest part, its arms kept a gap and half a
// brush from the outline.
struct Cross {
    int cx = 0, cy = 0, left = 0, right = 0, top = 0, bottom = 0;
    int brush = 0, gap = 0;
    // The drag: from the left end to the right end, back to the middle, then from top to bottom.
    std::vector<std::pair<int, int>> Path() const
    {
        return {{left, cy}, {right, cy}, {cx, cy}, {cx, top}, {cx, bottom}};
    }
};

inline Cross CrossOf(const Photo& p, const std::vector<int>& in)
{
    Cross c;
    const size_t deepest = static_cast<size_t>(std::max_element(in.begin(), in.end()) - in.begin());
    const int depth = in[deepest];
    c.brush = std::clamp(depth / 6, 3, 10);
    c.gap = std::clamp(depth / 5, 3, 12);
    c.cx = static_cast<int>(deepest % p.w);
    c.cy = static_cast<int>(deepest / p.w);
    const auto deep = [&](int x, int y) { return in[static_cast<size_t>(y) * p.w + x] >= c.gap + c.brush / 2; };
    c.left = c.right = c.cx;
    c.top = c.bottom = c.cy;
    while (c.left > 0 && deep(c.left - 1, c.cy))
        --c.left;
    while (c.right < p.w - 1 && deep(c.right + 1, c.cy))
        ++c.right;
    while (c.top > 0 && deep(c.cx, c.top - 1))
        --c.top;
    while (c.bottom < p.h - 1 && deep(c.cx, c.bottom + 1))
        ++c.bottom;
    return c;
}

// The strokes a user paints: the cross, a loop just inside the outline and one just outside it,
// each a brush wide and a gap away from the outline.
struct Strokes {
    std::unique_ptr<CDibRegion> cross, keepLoop, removeLoop;
};

inline std::unique_ptr<CDibRegion> Marker(const Photo& p, const std::vector<std::uint8_t>& on)
{
    auto r = std::make_unique<CDibRegion>();
    EXPECT_TRUE(r->InitRegion(p.w, p.h, 255));
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (on[static_cast<size_t>(y) * p.w + x])
                r->SetSelected(x, y, true);
    return r;
}

inline Strokes PaintStrokes(const Photo& p)
{
    const std::vector<int> in = DistanceAcross(p, true), out = DistanceAcross(p, false);
    const Cross c = CrossOf(p, in);
    std::vector<std::uint8_t> cross(in.size()), keep(in.size()), remove(in.size());
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const size_t i = static_cast<size_t>(y) * p.w + x;
            const bool across = std::abs(y - c.cy) <= c.brush / 2 && x >= c.left && x <= c.right;
            const bool down = std::abs(x - c.cx) <= c.brush / 2 && y >= c.top && y <= c.bottom;
            cross[i] = (across || down) && in[i] > 0;
            keep[i] = in[i] > c.gap && in[i] <= c.gap + c.brush;
            remove[i] = out[i] > c.gap && out[i] <= c.gap + c.brush;
        }
    return Strokes{Marker(p, cross), Marker(p, keep), Marker(p, remove)};
}

// Intersection over union of what cut(x, y) holds and the true subject.
inline double IoU(const Photo& p, const std::function<bool(int, int)>& cut)
{
    long long both = 0, either = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const bool c = cut(x, y), t = p.Subject(x, y);
            both += c && t;
            either += c || t;
        }
    return either ? static_cast<double>(both) / static_cast<double>(either) : 0.0;
}

} // namespace truthphoto
