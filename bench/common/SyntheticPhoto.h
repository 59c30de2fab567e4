// A synthetic photograph for the benchmarks: a textured subject (an ellipse in the middle) over
// a cloudy sky and grassy ground with stones, at 1, 6 or 24 megapixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "dibcore/Dib.h"

namespace benchphoto {

struct Size {
    int w, h;
};

inline Size SizeOf(int megapixels)
{
    switch (megapixels) {
    case 1:
        return {1200, 840};
    case 6:
        return {3000, 2000};
    default:
        return {6000, 4000};
    }
}

// Cheap per-pixel noise from a hash of the position.
inline int Noise(int x, int y, int amplitude)
{
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<int>(h % (2 * amplitude + 1)) - amplitude;
}

inline BYTE Clamp(int v)
{
    return static_cast<BYTE>(std::clamp(v, 0, 255));
}

// The subject: a large ellipse in the middle; further blobs add clutter to the background.
inline bool InSubject(double u, double v)
{
    const double dx = (u - 0.5) / 0.22, dy = (v - 0.55) / 0.3;
    return dx * dx + dy * dy <= 1.0;
}

inline std::unique_ptr<CDib> MakePhoto(int megapixels)
{
    const Size s = SizeOf(megapixels);
    auto dib = std::make_unique<CDib>();
    dib->InitDibData(24, s.w, s.h, 0);
    const int stride = dib->GetLineBytes();
    for (int y = 0; y < s.h; ++y) {
        BYTE* p = dib->m_pBits + static_cast<size_t>(y) * stride;
        const double v = static_cast<double>(y) / s.h;
        for (int x = 0; x < s.w; ++x, p += 3) {
            const double u = static_cast<double>(x) / s.w;
            const int n = Noise(x, y, 10);
            int r, g, b;
            if (InSubject(u, v)) {
                // Skin-like tones with a fine weave and soft shading.
                const int weave = static_cast<int>(16 * std::sin(x * 0.35) * std::sin(y * 0.29));
                const int shade = static_cast<int>(40 * (u - 0.5));
                r = 205 + weave + shade + n;
                g = 140 + weave / 2 + shade + n;
                b = 100 + shade + n;
            } else if (v < 0.45) {
                // Sky: a vertical gradient with slow clouds.
                const int cloud =
                    static_cast<int>(25 * std::sin(u * 13.0 + v * 7.0) * std::cos(u * 5.0 - v * 11.0));
                r = 90 + static_cast<int>(80 * v) + cloud + n;
                g = 150 + static_cast<int>(50 * v) + cloud + n;
                b = 230 - static_cast<int>(30 * v) + cloud + n;
            } else {
                // Ground: grass-like texture with blocks of stones.
                const bool stone = ((x / 37) * 7 + (y / 29) * 3) % 11 == 0;
                const int grain = Noise(x / 3, y / 3, 20);
                r = stone ? 120 + grain + n : 60 + grain + n;
                g = stone ? 115 + grain + n : 130 + grain + n;
                b = stone ? 110 + grain + n : 50 + grain / 2 + n;
            }
            p[0] = Clamp(b);
            p[1] = Clamp(g);
            p[2] = Clamp(r);
        }
    }
    return dib;
}

} // namespace benchphoto
