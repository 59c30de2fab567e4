#include "dibcore/RegionTrace.h"

#include "dibcore/Dib.h"
#include "dibcore/DibInternal.h"
#include "dibcore/DibRegion.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace dibcore_trace {

// Two bits per cell, the first cell of a byte in its highest bits.
static inline int Cell(const BYTE* map, int rowBytes, int c, int r)
{
    const BYTE b = map[static_cast<std::size_t>(r) * rowBytes + c / 4];
    return (b >> ((3 - c % 4) * 2)) & 3;
}

static inline void SetCellBits(BYTE* map, int rowBytes, int c, int r, int bits)
{
    map[static_cast<std::size_t>(r) * rowBytes + c / 4] |= static_cast<BYTE>(bits << ((3 - c % 4) * 2));
}

static inline void ClearCellBits(BYTE* map, int rowBytes, int c, int r, int bits)
{
    map[static_cast<std::size_t>(r) * rowBytes + c / 4] &= static_cast<BYTE>(~(bits << ((3 - c % 4) * 2)));
}

constexpr int kInside = 1;      // pixel cell: inside
constexpr int kLeftTraced = 2;  // pixel cell: its left side belongs to a traced outline
constexpr int kRightTraced = 1; // last odd cell of an even row: the picture's right side traced
constexpr int kNoStart = 2;     // odd cell of an even row: no outline starts here
constexpr int kTrigger = 1;     // even cell of an even row: look at the odd cell on its left
// The scan of the even rows needs two empty even cells before each trigger.
constexpr int kTriggerGap = 3;
constexpr int kFirstTrigger = 2;

// Pixel corners (X, K), K counted from the bottom; direction 0 +X, 1 +K, 2 -X, 3 -K.
constexpr int kDx[4] = {1, 0, -1, 0};
constexpr int kDk[4] = {0, 1, 0, -1};

// Follows the boundary between inside and outside pixels with the inside on the left, starting at
// the vertical side at column e of row k (inside(e - 1, k) differs from inside(e, k)). Calls
// side(X, K) for every vertical side passed (the one at column X of row K), and corner(X, K) at the
// start corner (e, k) and at every turn. Returns twice the signed area: positive for an outer
// outline, negative for a hole. Diagonal inside pixels stay apart.
template <typename Inside, typename Side, typename Corner>
long long Walk(int e, int k, Inside inside, Side side, Corner corner)
{
    // The pixel half a step ahead and half a step to the left (or right) of a corner; doubled
    // coordinates are odd, so halving after subtracting one is exact also below zero.
    auto front = [&](int X, int K, int d, int s) {
        const int px2 = 2 * X + kDx[d] - s * kDk[d];
        const int pk2 = 2 * K + kDk[d] + s * kDx[d];
        return inside((px2 - 1) / 2, (pk2 - 1) / 2);
    };
    auto next = [&](int X, int K, int d) {
        if (!front(X, K, d, 1))
            return (d + 1) % 4;
        if (!front(X, K, d, -1))
            return d;
        return (d + 3) % 4;
    };
    // The start corner is (e, k) either way: an upward side begins there, a downward side ends
    // there and the walk begins with the side after it.
    int d = inside(e, k) ? next(e, k, 3) : 1;
    const int startDir = d;
    int X = e;
    int K = k;
    int prevDir = d;
    long long area2 = 0;
    corner(X, K);
    do {
        if (d != prevDir)
            corner(X, K);
        const int nX = X + kDx[d];
        const int nK = K + kDk[d];
        if (d == 1)
            side(X, K);
        else if (d == 3)
            side(X, nK);
        area2 += static_cast<long long>(X) * nK - static_cast<long long>(nX) * K;
        X = nX;
        K = nK;
        prevDir = d;
        d = next(X, K, d);
    } while (!(X == e && K == k && d == startDir));
    return area2;
}

// Whether the vertical side at column e of row k separates inside from outside.
template <typename Inside> bool IsSide(Inside inside, int e, int k)
{
    return inside(e - 1, k) != inside(e, k);
}

// The first odd cells of a pixel row (never a pixel, never scanned) keep the row's frontier: every
// side left of it is traced, so a trigger's search for the leftmost untraced side starts there.
constexpr int kFrontierCells = 16;

int ReadFrontier(const BYTE* map, int rowBytes, int k, int W)
{
    if (W < kFrontierCells)
        return 0;
    int f = 0;
    for (int i = 0; i < kFrontierCells; ++i)
        f = (f << 2) | Cell(map, rowBytes, 2 * i + 1, 2 * k + 1);
    return f;
}

void WriteFrontier(BYTE* map, int rowBytes, int k, int W, int f)
{
    if (W < kFrontierCells)
        return;
    for (int i = kFrontierCells - 1; i >= 0; --i, f >>= 2) {
        ClearCellBits(map, rowBytes, 2 * i + 1, 2 * k + 1, 3);
        SetCellBits(map, rowBytes, 2 * i + 1, 2 * k + 1, f & 3);
    }
}

constexpr int kChain = 1; // odd start cell: the trigger chains every outline that can share its polyline

// One outline as a trigger traces it: its start side (column e of the row), its corners from the
// start corner (e, k) on, its sides in the row by column, and twice its signed area.
struct TracedLoop {
    int e = 0;
    std::vector<POINT> corners;
    std::vector<int> rowSides;
    long long area2 = 0;
};

// Whether the pixel right of column e in the row lies inside an outline with these sides in the row.
bool Encloses(const std::vector<int>& rowSides, int e)
{
    int left = 0;
    for (int x : rowSides)
        left += x < e ? 1 : 0;
    return left % 2 == 1;
}

// What one trigger of row k traces: the leftmost untraced outline alone, or in chain mode with it
// every untraced outline of the row of the same kind that neither encloses nor lies inside another
// of the chain, so that one polyline with flat bridges along the row covers exactly their insides.
// isMarked(X, K) and mark(X, K) read and set the traced state of the side at column X of row K;
// the tracer and the planner of the map share this, so the plan is what the scan finds.
template <typename Inside, typename IsMarked, typename Mark>
std::vector<TracedLoop> TraceFromRow(int k, int from, int W, Inside inside, IsMarked isMarked, Mark mark,
                                     bool chain)
{
    std::vector<TracedLoop> loops;
    std::vector<char> skipped(static_cast<std::size_t>(W) + 1, 0);
    std::vector<POINT> sides;
    for (int e = from; e <= W; ++e) {
        if (!IsSide(inside, e, k) || isMarked(e, k) || skipped[static_cast<std::size_t>(e)])
            continue;
        TracedLoop loop;
        loop.e = e;
        sides.clear();
        loop.area2 = Walk(
            e, k, inside,
            [&](int X, int K) {
                sides.push_back(POINT{X, K});
                if (K == k)
                    loop.rowSides.push_back(X);
            },
            [&](int X, int K) {
                loop.corners.push_back(POINT{X, K});
            });
        bool fits = true;
        if (!loops.empty()) {
            fits = (loop.area2 > 0) == (loops[0].area2 > 0);
            for (std::size_t i = 0; fits && i < loops.size(); ++i)
                fits = !Encloses(loops[i].rowSides, loop.e) && !Encloses(loop.rowSides, loops[i].e);
        }
        if (!fits) {
            for (int x : loop.rowSides)
                skipped[static_cast<std::size_t>(x)] = 1;
            continue;
        }
        for (const POINT& side : sides)
            mark(side.x, side.y);
        loops.push_back(std::move(loop));
        if (!chain)
            break;
    }
    return loops;
}

// The leftmost side of row k from column from on that no outline has taken yet, or -1.
template <typename Inside, typename IsMarked>
int FirstUntraced(int k, int from, int W, Inside inside, IsMarked isMarked)
{
    for (int e = from; e <= W; ++e)
        if (IsSide(inside, e, k) && !isMarked(e, k))
            return e;
    return -1;
}

} // namespace dibcore_trace

int ThMakeColorMap(const BYTE* pBits, const BITMAPINFO* pInfo, BYTE* pMap, int, int nThreshold, int)
{
    using namespace dibcore_trace;
    if (pBits == nullptr || pInfo == nullptr || pMap == nullptr)
        return 0;
    CDib pic;
    if (!pic.InitDibData(pInfo, pBits))
        return 0;
    const int W = pic.GetImgWidth();
    const int H = pic.GetImgHeight();
    const int W2 = 2 * W;
    const int rowBytes = (2 * W2 + 31) / 32 * 4;
    const bool grey8 = pic.GetBitCount() == 8 && dibcore_internal::IsGreyRamp(pic);
    for (int k = 0; k < H; ++k) {
        const BYTE* row = pic.RowBits(k);
        for (int i = 0; i < W; ++i) {
            int level;
            if (grey8) {
                level = row[i];
            } else {
                const RGBQUAD q = pic.GetPixelQuad(i, k);
                level = dibcore_internal::Grey(q.rgbRed, q.rgbGreen, q.rgbBlue);
            }
            if (level >= nThreshold)
                SetCellBits(pMap, rowBytes, 2 * i, 2 * k + 1, kInside);
        }
        for (int j = 1; j <= W; ++j)
            SetCellBits(pMap, rowBytes, 2 * j - 1, 2 * k, kNoStart);
    }
    auto inside = [&](int i, int k) {
        return i >= 0 && k >= 0 && i < W && k < H && (Cell(pMap, rowBytes, 2 * i, 2 * k + 1) & kInside) != 0;
    };
    // Which outlines the scan will already have traced, side by side, as the tracer marks them.
    std::vector<bool> assigned;
    try {
        assigned.assign(static_cast<std::size_t>(W + 1) * H, false);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    auto at = [&](int X, int K) { return static_cast<std::size_t>(K) * (W + 1) + X; };
    auto isMarked = [&](int X, int K) { return bool(assigned[at(X, K)]); };
    std::vector<POINT> rowMarks;
    auto mark = [&](int X, int K) {
        assigned[at(X, K)] = true;
        rowMarks.push_back(POINT{X, K});
    };
    std::vector<int> triggers;
    for (int k = 0; k < H; ++k) {
        // The row's triggers start, in order, its outlines by their leftmost untraced side; an
        // outer outline whose start lies left of its trigger needs no detour to show it is outer.
        rowMarks.clear();
        triggers.clear();
        int prev = kFirstTrigger - kTriggerGap;
        bool chain = false;
        // Sides left of the last outline started are all taken: the search goes on from there.
        int e = 0;
        while ((e = FirstUntraced(k, e, W, inside, isMarked)) >= 0) {
            const int earliest = prev + kTriggerGap;
            if (earliest > W - 1) {
                chain = true;
                break;
            }
            int j = std::max(earliest, e + 1);
            if (j > W - 1)
                j = earliest;
            TraceFromRow(k, e, W, inside, isMarked, mark, false);
            triggers.push_back(j);
            prev = j;
        }
        if (chain) {
            // More outlines than triggers: the row starts over, each trigger taking a chain.
            for (const POINT& side : rowMarks)
                assigned[at(side.x, side.y)] = false;
            triggers.clear();
            e = 0;
            for (int j = kFirstTrigger; j <= W - 1 && (e = FirstUntraced(k, e, W, inside, isMarked)) >= 0;
                 j += kTriggerGap) {
                TraceFromRow(k, e, W, inside, isMarked, mark, true);
                triggers.push_back(j);
            }
        }
        for (int j : triggers) {
            SetCellBits(pMap, rowBytes, 2 * j, 2 * k, kTrigger);
            ClearCellBits(pMap, rowBytes, 2 * j - 1, 2 * k, kNoStart);
            if (chain)
                SetCellBits(pMap, rowBytes, 2 * j - 1, 2 * k, kChain);
        }
    }
    return 1;
}

int ThTraceCycle(int x, int y, std::vector<POINT>& points, BYTE* pMap, int nW2, int nH2, int nRowBytes)
{
    using namespace dibcore_trace;
    points.clear();
    if (pMap == nullptr || nW2 < 2 || nH2 < 2 || x < 1 || x > nW2 - 3 || x % 2 != 1 || y < 0 || y > nH2 - 2 ||
        y % 2 != 0)
        return 0;
    const int startCell = Cell(pMap, nRowBytes, x, y);
    if (startCell & kNoStart)
        return 0;
    SetCellBits(pMap, nRowBytes, x, y, kNoStart);
    const int W = nW2 / 2;
    const int H = nH2 / 2;
    const int k = y / 2;
    const int j = (x + 1) / 2;
    auto inside = [&](int i, int kk) {
        return i >= 0 && kk >= 0 && i < W && kk < H &&
               (Cell(pMap, nRowBytes, 2 * i, 2 * kk + 1) & kInside) != 0;
    };
    auto traced = [&](int X, int K) {
        return X < W ? (Cell(pMap, nRowBytes, 2 * X, 2 * K + 1) & kLeftTraced) != 0
                     : (Cell(pMap, nRowBytes, 2 * W - 1, 2 * K) & kRightTraced) != 0;
    };
    auto mark = [&](int X, int K) {
        if (X < W)
            SetCellBits(pMap, nRowBytes, 2 * X, 2 * K + 1, kLeftTraced);
        else
            SetCellBits(pMap, nRowBytes, 2 * W - 1, 2 * K, kRightTraced);
    };
    const int first = FirstUntraced(k, ReadFrontier(pMap, nRowBytes, k, W), W, inside, traced);
    if (first < 0)
        return 0;
    WriteFrontier(pMap, nRowBytes, k, W, first + 1);
    const std::vector<TracedLoop> loops =
        TraceFromRow(k, first, W, inside, traced, mark, (startCell & kChain) != 0);
    if (loops.empty())
        return 0;
    const bool outer = loops[0].area2 > 0;
    // Corner X lies in cell 2X - 1 (cell 0 for X = 0); corner row K in cell 2K on outer outlines
    // (2H - 1 for the top) and in cell 2K - 1 on holes, so holes never meet an even row.
    auto cell = [&](const POINT& c) {
        const LONG px = std::max<LONG>(2 * c.x - 1, 0);
        const LONG py = outer ? (c.y < H ? 2 * c.y : 2 * H - 1) : std::max<LONG>(2 * c.y - 1, 0);
        return POINT{px, py};
    };
    for (std::size_t n = 0; n < loops.size(); ++n) {
        const std::vector<POINT>& corners = loops[n].corners;
        points.push_back(cell(corners[0]));
        // An outer outline shows itself by a point on the start's row left of the start: when its
        // start corner lies right of that, a flat detour along the corner row (no area) supplies one.
        if (n == 0 && outer && points[0].x >= x - 1) {
            points.push_back(cell(POINT{j - 1, k}));
            points.push_back(cell(corners[0]));
        }
        for (std::size_t i = 1; i < corners.size(); ++i)
            points.push_back(cell(corners[i]));
        // In a chain each outline closes at its start, and flat bridges along the row join them.
        if (loops.size() > 1)
            points.push_back(cell(corners[0]));
    }
    return static_cast<int>(points.size());
}

// ---- click trace and sticking -------------------------------------------------------------------

int CDib::GetBoudertrace(CDibRegion* pOut, POINT pt, BYTE tolerance, int nMode) const
{
    if (pOut == nullptr || !IsValid())
        return 0;
    const int w = GetImgWidth();
    const int h = GetImgHeight();
    if (pt.x < 0 || pt.y < 0 || pt.x >= w || pt.y >= h)
        return 0;
    CDibRegion r;
    if (!r.InitRegion(w, h, 255))
        return 0;
    const RGBQUAD ref = GetPixelQuad(pt.x, h - 1 - pt.y);
    auto near = [&](int x, int row) {
        const RGBQUAD q = GetPixelQuad(x, row);
        return std::abs(q.rgbRed - ref.rgbRed) <= tolerance &&
               std::abs(q.rgbGreen - ref.rgbGreen) <= tolerance &&
               std::abs(q.rgbBlue - ref.rgbBlue) <= tolerance;
    };
    try {
        if (nMode == 1) {
            // Four-connected flood from the point, storage rows throughout.
            std::vector<POINT> stack{POINT{pt.x, h - 1 - pt.y}};
            r.SetSelected(pt.x, h - 1 - pt.y, true);
            while (!stack.empty()) {
                const POINT p = stack.back();
                stack.pop_back();
                const POINT around[4] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
                for (const POINT& n : around) {
                    if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h || r.IsSelected(n.x, n.y) ||
                        !near(n.x, n.y))
                        continue;
                    r.SetSelected(n.x, n.y, true);
                    stack.push_back(n);
                }
            }
        } else {
            for (int row = 0; row < h; ++row)
                for (int x = 0; x < w; ++x)
                    if (near(x, row))
                        r.SetSelected(x, row, true);
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    pOut->Swap(r);
    return 1;
}

BOOL CDibRegion::Stick(const CDibRegion* pSrc, const RECT& clip, const RECT& dest)
{
    if (!IsValid() || pSrc == nullptr || !pSrc->IsValid())
        return FALSE;
    const long long x0 = std::max<long long>({dest.left, clip.left, 0});
    const long long y0 = std::max<long long>({dest.top, clip.top, 0});
    const long long x1 = std::min<long long>(
        {dest.right, static_cast<long long>(dest.left) + pSrc->m_nWidth, clip.right, m_nWidth});
    const long long y1 = std::min<long long>(
        {dest.bottom, static_cast<long long>(dest.top) + pSrc->m_nHeight, clip.bottom, m_nHeight});
    for (long long y = y0; y < y1; ++y)
        for (long long x = x0; x < x1; ++x)
            SetSelectedAt(
                static_cast<int>(x), static_cast<int>(y),
                pSrc->IsSelectedAt(static_cast<int>(x - dest.left), static_cast<int>(y - dest.top)));
    return TRUE;
}
