/*
 * Blends one picture into another in place, weighing each pixel by the mask's grey times the
 * opacity. The mask columns are worked out once before the rows are walked, and pixels outside the
 * rectangle or the region keep the target's value.
 */
#include "dibcore/BlendMerge.h"

#include <algorithm>
#include <vector>

#include "dibcore/DibInternal.h"

BOOL MergeMaskandAlpha(CDib& target, const CDib& picture, const CDibRegion* region, const CDib* mask, int opacity,
                       const RECT& rect)
{
    const int w = target.GetImgWidth();
    const int h = target.GetImgHeight();
    if (!target.IsValid() || !picture.IsValid() || target.GetBitCount() != 24 || picture.GetBitCount() != 24 ||
        picture.GetImgWidth() != w || picture.GetImgHeight() != h)
        return FALSE;
    // A region of another size is ignored, so the whole rectangle is open.
    if (region && (region->m_nWidth != w || region->m_nHeight != h))
        region = nullptr;
    const bool masked = mask && mask->IsValid();
    const CRect r(rect);
    if (r.IsRectEmpty())
        return TRUE;
    opacity = std::clamp(opacity, 0, 255);
    const int mw = masked ? mask->GetImgWidth() : 0;
    const int mh = masked ? mask->GetImgHeight() : 0;
    // Mask columns for each target column, the same sampling as the control's painting.
    std::vector<int> column(static_cast<size_t>(w), -1);
    // Pixel centres are sampled, counted from the unclipped left edge: offset 3 in a width of 20
    // over 10 mask columns gives 1.75, hence column 1.
    for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, w); ++x)
        column[static_cast<size_t>(x)] = masked ? std::min(mw - 1, static_cast<int>((x + 0.5 - r.left) * mw / r.Width())) : 0;
    for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, h); ++y) {
        const int my = masked ? std::min(mh - 1, static_cast<int>((y + 0.5 - r.top) * mh / r.Height())) : 0;
        // Rows are stored bottom up, so the top line y = 0 is row h - 1.
        BYTE* d = target.RowBits(h - 1 - y);
        const BYTE* s = picture.RowBits(h - 1 - y);
        for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, w); ++x) {
            if (region && !region->IsSelectedAt(x, y))
                continue;
            const int cover = masked ? [&] {
                const COLORREF c = mask->GetPointColor(column[static_cast<size_t>(x)], my);
                return static_cast<int>(dibcore_internal::Grey(GetRValue(c), GetGValue(c), GetBValue(c)));
            }() : 255;
            // Rounded to 0..255: grey 128 at opacity 128 gives 64.
            const int a = (255 * cover * opacity + 255 * 255 / 2) / (255 * 255);
            for (int c = 0; c < 3; ++c)
                d[3 * x + c] = static_cast<BYTE>((s[3 * x + c] * a + d[3 * x + c] * (255 - a) + 127) / 255);
        }
    }
    return TRUE;
}
