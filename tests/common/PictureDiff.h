// Comparing pictures as a person looks at them.
#pragma once

#include <QImage>

#include <cstdlib>

namespace mvtest {

// The share of pixels of two pictures of one size that a person tells apart (1 when the sizes differ).
inline double Differing(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 48)
                ++differ;
        }
    return static_cast<double>(differ) / (a.width() * a.height());
}

} // namespace mvtest
