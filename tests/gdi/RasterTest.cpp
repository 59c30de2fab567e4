// The rasteriser's wide segments: the band of a segment scanned directly, and the axis-aligned
// band filled as a rectangle, give exactly the pixels of scanning the band's polygon.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/gdi/Raster.h"

namespace {

using mvgdi::Mask;

// The segment as the general scan makes it: both round ends, then the band as a polygon.
Mask Reference(const QRect& box, QPoint a, QPoint b, int w)
{
    Mask m(box);
    mvgdi::WideLine(m, a, a, w, 1);
    mvgdi::WideLine(m, b, b, w, 1);
    const double r = w / 2.0;
    const QPointF A(a.x() + 0.5, a.y() + 0.5), B(b.x() + 0.5, b.y() + 0.5);
    const double dx = B.x() - A.x(), dy = B.y() - A.y(), len = std::hypot(dx, dy);
    if (len > 0) {
        const QPointF n(-dy / len * r, dx / len * r);
        mvgdi::PolygonSpans({{A + n, B + n, B - n, A - n}}, true, box.top(), box.bottom(), m.Painter(1));
    }
    return m;
}

std::string Name(QPoint a, QPoint b, int w)
{
    return "(" + std::to_string(a.x()) + "," + std::to_string(a.y()) + ")-(" + std::to_string(b.x()) + "," +
           std::to_string(b.y()) + ") w" + std::to_string(w);
}

TEST(WideSegments, AreThePixelsOfTheirPolygonAtEveryAngleWidthAndClip)
{
    // The box cuts some segments, so clipped rows and columns are checked too.
    const QRect box(-10, -8, 70, 60);
    unsigned seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
    };
    int checked = 0;
    for (int i = 0; i < 600; ++i) {
        const QPoint a(next(80) - 15, next(70) - 12);
        QPoint b(next(80) - 15, next(70) - 12);
        // A third of them along an axis, some of no length.
        if (i % 3 == 1)
            b.setY(a.y());
        else if (i % 3 == 2)
            b.setX(a.x());
        const int w = 2 + next(8);
        Mask fast(box);
        mvgdi::WideLine(fast, a, b, w, 1);
        EXPECT_EQ(Reference(box, a, b, w).px, fast.px) << Name(a, b, w);
        // Without its start the segment leaves exactly the round end there to the segment before.
        Mask continued(box);
        mvgdi::WideLine(continued, a, a, w, 1);
        mvgdi::WideLine(continued, a, b, w, 1, false);
        EXPECT_EQ(fast.px, continued.px) << Name(a, b, w);
        ++checked;
    }
    EXPECT_EQ(600, checked);
}

} // namespace
