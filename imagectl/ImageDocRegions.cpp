// The image document's selection and markers: accessors, region commands, tool shapes, the click
// trace, outlines and the cut-out run. Every change holds the control's region lock and clears its
// outline-valid flag, so the outline thread never draws a half-built region.
#include <cmath>
#include <memory>
#include <new>

#include "cutout/CutoutError.h"
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"
#include "dibcore/ParallelBands.h"
#include "dibcore/RegionTrace.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/RegionChange.h"

namespace imagedoc_regions {

// The smoothing in MorphRegion runs this many erosions and then the same number of dilations.
constexpr int kSmoothSteps = 5;
constexpr int kOutlinesCode = 9;
// OutlinesToSelection skips shorter lines: one of three points is dropped, one of four is used.
constexpr int kMinOutlinePoints = 4;
// A mask value of 127 is selected, 128 is left out.
constexpr int kCutoutThreshold = 128;
// A COLORREF keeps blue in its high byte, so this is blue and the 0x0000FF below is red.
constexpr COLORREF kSelectionColour = 0xFF0000;
constexpr COLORREF kForegroundColour = 0x0000FF;
constexpr COLORREF kBackgroundColour = 0x00FF00;
constexpr COLORREF kOutsideFill = 0xFFFFFF;

// A copy of region, or null when there is none or no memory for it.
CDibRegion* CopyOf(const CDibRegion* region)
{
    if (!region)
        return nullptr;
    // The smart pointer frees a copy that fails half-way; on success the caller owns the result.
    auto copy = std::make_unique<CDibRegion>();
    if (!copy->CopyRegion(region))
        return nullptr;
    return copy.release();
}

// The selection of a cut-out mask (0 foreground, 255 background): the pixels below the threshold,
// eight to a byte for the 8-bit masks the engine makes.
bool ForegroundOf(const CDib& mask, CDibRegion& region)
{
    const int w = mask.GetImgWidth();
    const int h = mask.GetImgHeight();
    // Masks of another depth take the slower general way: the region thresholds the picture itself
    // and the result is then inverted, so that the dark pixels end up selected.
    if (mask.GetBitCount() != 8)
        return region.InitRgnData(&mask, kCutoutThreshold) && region.InvertSelect();
    // Filling with 255 sets the bits, so the region starts with nothing selected. The loop for the
    // last pixels of a row relies on this, as it only clears bits.
    if (!region.InitRegion(w, h, 255))
        return false;
    const int lineBytes = region.GetLineBytes();
    // Rows are independent: bands of them at once, as the user waits for the stroke's outline.
    constexpr int kRowsPerBand = 64;
    // Each row starts at its own byte offset, so two bands never write the same byte. The lambda
    // holds locals by reference, so the call has to finish every band before it returns.
    DibParallelBands(h, kRowsPerBand, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const BYTE* in = mask.RowBits(y);
            BYTE* out = region.m_pBits + static_cast<std::size_t>(y) * lineBytes;
            // A set bit leaves a pixel out, so the bits are the background's.
            int x = 0;
            // Whole bytes only: with w = 21 this covers pixels 0 to 15 and leaves 16 to 20 to the
            // loop below.
            for (; x + 8 <= w; x += 8) {
                BYTE bits = 0;
                // After eight shifts the first pixel sits in the top bit. Two foreground pixels
                // followed by six background ones give 00111111, or 0x3F.
                for (int k = 0; k < 8; ++k)
                    bits = static_cast<BYTE>((bits << 1) | (in[x + k] >= kCutoutThreshold ? 1 : 0));
                out[x / 8] = bits;
            }
            for (; x < w; ++x)
                if (in[x] < kCutoutThreshold)
                    out[x / 8] = static_cast<BYTE>(out[x / 8] & ~(0x80 >> (x % 8)));
        }
    });
    return true;
}

} // namespace imagedoc_regions

// Replaces one of the document's regions with a copy of its own. The caller keeps its region, and
// a null one empties the slot. The guard lasts to the end of the function, so the freed pointer is
// never seen between the delete and the assignment by code that takes the same lock.
void CImageDoc::HoldCopy(CDibRegion*& held, const CDibRegion* region)
{
    imagedoc_regions::RegionChange change(m_pOwner);
    delete held;
    held = imagedoc_regions::CopyOf(region);
}

void CImageDoc::SetSelection(const CDibRegion* region)
{
    HoldCopy(m_pSelection, region);
}

void CImageDoc::SetForegroundMarker(const CDibRegion* region)
{
    HoldCopy(m_pForeground, region);
}

void CImageDoc::SetBackgroundMarker(const CDibRegion* region)
{
    HoldCopy(m_pBackground, region);
}

// Returns the pointer itself by reference, so callers can fill, free or replace the region of the
// current mode. Any mode other than the two marker modes means the selection.
CDibRegion*& CImageDoc::CurrentRegionSlot()
{
    switch (m_nRegionMode) {
    case imagectl::REGION_FOREGROUND:
        return m_pForeground;
    case imagectl::REGION_BACKGROUND:
        return m_pBackground;
    default:
        return m_pSelection;
    }
}

// The cast only lets the mode switch be shared; nothing is changed here. The document still owns
// the region, and a later change may free it.
CDibRegion* CImageDoc::GetCurrentRegion() const
{
    return const_cast<CImageDoc*>(this)->CurrentRegionSlot();
}

BOOL CImageDoc::IsPointInSelection(int x, int y) const
{
    return m_pSelection && m_pSelection->IsPtInSelArea(POINT{x, y});
}

// Works on the region of the current mode, so in a marker mode it marks the whole picture. The new
// region is complete before the old one is deleted, so a failure leaves the old one in place.
void CImageDoc::SelectAll()
{
    if (!HasImage())
        return;
    imagedoc_regions::RegionChange change(m_pOwner);
    auto full = std::make_unique<CDibRegion>();
    const CSize size = GetImageSize();
    if (!full->InitRegion(size.cx, size.cy, 255) || !full->InvertSelect())
        return;
    CDibRegion*& slot = CurrentRegionSlot();
    delete slot;
    slot = full.release();
}

void CImageDoc::InvertRegion()
{
    // No region counts as nothing selected, and the inverse of that is everything. SelectAll makes
    // its own RegionChange, so it is called before one is made here and the two never nest.
    if (!GetCurrentRegion()) {
        SelectAll();
        return;
    }
    imagedoc_regions::RegionChange change(m_pOwner);
    CurrentRegionSlot()->InvertSelect();
}

void CImageDoc::MorphRegion(int code)
{
    imagedoc_regions::WaitCursor wait(m_pOwner);
    imagedoc_regions::RegionChange change(m_pOwner);
    CDibRegion* region = GetCurrentRegion();
    if (!region)
        return;
    switch (code) {
    case imagectl::CMD_REGION_SMOOTH:
        // Eroding first removes specks and thin spurs, which the dilations cannot bring back,
        // while larger parts grow back to about their old size. The other order would fill small
        // gaps instead.
        for (int i = 0; i < imagedoc_regions::kSmoothSteps; ++i)
            region->Erosion();
        for (int i = 0; i < imagedoc_regions::kSmoothSteps; ++i)
            region->Dilation();
        break;
    case imagectl::CMD_REGION_SHRINK:
        region->Erosion();
        break;
    case imagectl::CMD_REGION_GROW:
        region->Dilation();
        break;
    case imagedoc_regions::kOutlinesCode:
        // Rebuilds the selection whatever the current mode is, and frees the old one. The local
        // region pointer may be stale after this call and must not be used.
        OutlinesToSelection();
        break;
    default:
        break;
    }
}

// Combines one finished tool shape with the region of the current mode. The kind decides what data
// points to: a CRect for 0 to 2, a vector of points for 3 to 5, a CDibRegion for 7 to 10.
// Rectangles and regions are freed here; the points are only read and stay with their owner.
void CImageDoc::ApplyShape(ShapeRecord shape)
{
    // What the document frees, it owns from here on, whatever happens below.
    std::unique_ptr<CRect> rect;
    std::unique_ptr<CDibRegion> region;
    if (shape.kind >= 0 && shape.kind <= 2)
        rect.reset(static_cast<CRect*>(shape.data));
    else if (shape.kind >= 7 && shape.kind <= 10)
        region.reset(static_cast<CDibRegion*>(shape.data));
    if (!HasImage())
        return;
    imagedoc_regions::RegionChange change(m_pOwner);
    CDibRegion*& slot = CurrentRegionSlot();
    // The first shape in an empty slot gets an empty region of the picture's size to work on. A
    // subtracting shape does this too, and then leaves a region with nothing selected.
    if (!slot) {
        auto fresh = std::make_unique<CDibRegion>();
        const CSize size = GetImageSize();
        if (!fresh->InitRegion(size.cx, size.cy, 255))
            return;
        slot = fresh.release();
    }
    const bool add = shape.mode != SHAPE_MODE_SUBTRACT;
    CDibRegion* target = slot;
    switch (shape.kind) {
    case 0:
    case 1:
    case 2: {
        const CRect r = rect ? *rect : CRect();
        rect.reset();
        // Kinds 1 and 2 are both drawn as ellipses.
        const int form = shape.kind == 0 ? RGN_SHAPE_RECT : RGN_SHAPE_ELLIPSE;
        if (shape.data)
            add ? target->AddSelect(r, form) : target->SubSelect(r, form);
        break;
    }
    case 3:
    case 4:
    case 5: {
        const auto* points = static_cast<const std::vector<POINT>*>(shape.data);
        if (!points)
            break;
        const int n = static_cast<int>(points->size());
        const POINT* p = points->data();
        if (shape.kind == 5)
            add ? target->AddSelect(n, p, 2) : target->SubSelect(n, p, 2);
        else
            add ? target->AddSelect(n, p) : target->SubSelect(n, p);
        break;
    }
    case 7:
    case 8:
    case 9:
    case 10:
        if (region)
            add ? target->AddSelect(region.get()) : target->SubSelect(region.get());
        break;
    default:
        break;
    }
}

// Starts a click trace and joins the result to the selection. The selection as it was before goes
// into m_pTraceBase, from which Retrace starts over. The return value says whether a selection
// exists, not whether the trace worked: a failed trace over an earlier selection still gives TRUE.
BOOL CImageDoc::TraceBoundary(UINT flags, int x, int y, CImageCtrl* control, BYTE tolerance, int traceMode)
{
    if (!HasImage())
        return FALSE;
    const bool subtract =
        (flags & MK_SHIFT) || (control && control->GetCombineMode() == imagectl::COMBINE_SUBTRACT);
    imagedoc_regions::RegionChange change(m_pOwner);
    delete m_pTraceBase;
    m_pTraceBase = imagedoc_regions::CopyOf(m_pSelection);
    // The base has been stored by now, as null, so a following Retrace knows there was no
    // selection to begin with.
    if (!m_pSelection && subtract)
        return FALSE;
    CDibRegion traced;
    if (m_pImage->GetBoudertrace(&traced, POINT{x, y}, tolerance, traceMode) == 1) {
        if (m_pSelection)
            subtract ? m_pSelection->SubSelect(&traced) : m_pSelection->AddSelect(&traced);
        else
            m_pSelection = imagedoc_regions::CopyOf(&traced);
    }
    return m_pSelection != nullptr;
}

// Repeats the trace with new settings, always from m_pTraceBase and not from the last result, so
// trying several tolerances does not pile up. Shift subtracts from the base, Ctrl adds to it, and
// with neither key the traced area replaces it, whereas TraceBoundary adds by default.
BOOL CImageDoc::Retrace(UINT flags, int x, int y, CImageCtrl*, BYTE tolerance, int traceMode)
{
    if (!HasImage())
        return FALSE;
    imagedoc_regions::WaitCursor wait(m_pOwner);
    imagedoc_regions::RegionChange change(m_pOwner);
    delete m_pSelection;
    m_pSelection = nullptr;
    const CSize size = GetImageSize();
    CDibRegion traced;
    if (m_pTraceBase) {
        // A base of another size cannot be combined with this picture. The selection is already
        // gone here, so the document is left without one.
        if (m_pTraceBase->m_nWidth != size.cx || m_pTraceBase->m_nHeight != size.cy)
            return FALSE;
        if (m_pImage->GetBoudertrace(&traced, POINT{x, y}, tolerance, traceMode) == 1) {
            if (flags & MK_SHIFT) {
                m_pSelection = imagedoc_regions::CopyOf(m_pTraceBase);
                if (m_pSelection)
                    m_pSelection->SubSelect(&traced);
            } else if (flags & MK_CONTROL) {
                m_pSelection = imagedoc_regions::CopyOf(m_pTraceBase);
                if (m_pSelection)
                    m_pSelection->AddSelect(&traced);
            } else {
                m_pSelection = imagedoc_regions::CopyOf(&traced);
            }
        } else {
            // A trace that finds nothing brings back the selection from before the click.
            m_pSelection = imagedoc_regions::CopyOf(m_pTraceBase);
        }
    } else {
        if (flags & MK_SHIFT)
            return FALSE;
        if (m_pImage->GetBoudertrace(&traced, POINT{x, y}, tolerance, traceMode) == 1)
            m_pSelection = imagedoc_regions::CopyOf(&traced);
    }
    return m_pSelection != nullptr;
}

// Turns the selection into closed polylines. The thresholded picture becomes a map of twice its
// width and height with two bits per cell; every second row is scanned for edges, and each edge
// found is followed round by ThTraceCycle.
void CImageDoc::BuildOutlines()
{
    if (!m_pSelection)
        return;
    std::unique_ptr<CDib> picture(m_pSelection->Convert2Dib());
    if (!picture || !picture->ConvertToGray(1))
        return;
    const long long W = picture->GetImgWidth();
    const long long H = picture->GetImgHeight();
    // The returns above leave the earlier outlines as they were; from here on they are gone, and
    // the new generation number shows that the list has changed.
    m_outlines.clear();
    ++m_nOutlineGeneration;
    const long long W2 = 2 * W;
    const long long H2 = 2 * H;
    // Two bits per cell, rounded up to whole 32-bit words: W = 10 gives 20 cells, 40 bits and so 8
    // bytes.
    const long long rowBytes = (2 * W2 + 31) / 32 * 4;
    HGLOBAL hMap = GlobalAlloc(GMEM_ZEROINIT, static_cast<SIZE_T>(rowBytes * H2));
    if (!hMap)
        return;
    auto* map = static_cast<BYTE*>(GlobalLock(hMap));
    // Four cells share a byte, the first in the top two bits: cell 5 is in byte 1, shifted down by
    // 4.
    auto cell = [&](long long c, long long row) {
        return (map[row * rowBytes + c / 4] >> ((3 - c % 4) * 2)) & 3;
    };
    if (map && ThMakeColorMap(picture->m_pBits, picture->m_pBMI, map, 0, TH_MAP_THRESHOLD, 0)) {
        std::vector<POINT> traced;
        for (long long y = 0; y < H2; y += 2) {
            int empty = 0;
            for (long long x = 0; x < W2; x += 2) {
                // Two zero cells must be met before an edge is looked for. A non-zero cell in
                // between does not reset the count. As this uses up at least columns 0 and 2, x is
                // 4 or more below and x - 1 stays inside the row.
                if (empty < 2) {
                    if (cell(x, y) == 0)
                        ++empty;
                    continue;
                }
                if (!((cell(x, y) & 1) || x == W2 - 2))
                    continue;
                if (!(cell(x - 1, y) & 2)) {
                    ThTraceCycle(static_cast<int>(x - 1), static_cast<int>(y), traced, map,
                                 static_cast<int>(W2), static_cast<int>(H2), static_cast<int>(rowBytes));
                    OutlinePolyline line;
                    line.outer = 0;
                    line.points.reserve(traced.size());
                    for (const POINT& p : traced) {
                        // Halves the doubled coordinates with rounding and turns y over, as the
                        // map's rows run the other way: with H2 = 20, the point (7, 3) becomes (4,
                        // 8).
                        line.points.push_back(POINT{static_cast<LONG>(p.x / 2.0 + 0.5),
                                                    static_cast<LONG>((H2 - p.y - 1) / 2.0 + 0.5)});
                        // A point on the starting row well to the left of the start marks the line
                        // as outer: with x = 20, a point at 17 does so and one at 18 does not.
                        if (p.y == y && p.x < x - 2)
                            line.outer = 1;
                    }
                    m_outlines.push_back(std::move(line));
                }
                empty = 0;
            }
        }
    }
    GlobalUnlock(hMap);
    GlobalFree(hMap);
}

void CImageDoc::OutlinesToSelection()
{
    m_pOwner->m_nOutlineValid = 0;
    delete m_pSelection;
    m_pSelection = nullptr;
    auto selection = std::make_unique<CDibRegion>();
    const CSize size = GetImageSize();
    if (!selection->InitRegion(size.cx, size.cy, 255))
        return;
    // Outer lines are filled first and the others cut out afterwards; in the other order the
    // filling would cover the holes again.
    for (int outer : {1, 0}) {
        for (const OutlinePolyline& line : m_outlines) {
            if (line.outer != outer ||
                static_cast<int>(line.points.size()) < imagedoc_regions::kMinOutlinePoints)
                continue;
            const int n = static_cast<int>(line.points.size());
            outer ? selection->AddSelect(n, line.points.data()) : selection->SubSelect(n, line.points.data());
        }
    }
    m_pSelection = selection.release();
}

COLORREF CImageDoc::GetOutlineColor() const
{
    // Uses the same cases as CurrentRegionSlot, so the colour belongs to the region being edited.
    switch (m_nRegionMode) {
    case imagectl::REGION_FOREGROUND:
        return imagedoc_regions::kForegroundColour;
    case imagectl::REGION_BACKGROUND:
        return imagedoc_regions::kBackgroundColour;
    default:
        return imagedoc_regions::kSelectionColour;
    }
}

BOOL CImageDoc::GetSelectedImage(CDib* out) const
{
    if (!out || !HasSelection())
        return FALSE;
    return m_pImage->GetSubImg(out, m_pSelection, imagedoc_regions::kOutsideFill);
}

BOOL CImageDoc::SaveSelectionToFile(const char* path) const
{
    CDib part;
    if (!GetSelectedImage(&part))
        return FALSE;
    return part.SaveDibData(path);
}

// Puts a processed picture back into the image, only where the selection is. The processed picture
// is itself converted and perhaps scaled on the way.
void CImageDoc::PasteSelectedImage(CDib* processed)
{
    if (!processed || !HasImage())
        return;
    imagedoc_regions::RegionChange change(m_pOwner);
    const long long oldW = m_pImage->GetImgWidth();
    const long long oldH = m_pImage->GetImgHeight();
    m_pImage->ConvertTo24Bit();
    const long long newW = m_pImage->GetImgWidth();
    const long long newH = m_pImage->GetImgHeight();
    // If the conversion changed the picture's size, the processed part and the selection follow by
    // the same ratio: from 1000 to 500 wide, a part 200 wide becomes 100. Multiplying first, in 64
    // bits, keeps the ratio exact until the division.
    if (newW != oldW || newH != oldH) {
        processed->Scale(static_cast<int>(newW * processed->GetImgWidth() / oldW),
                         static_cast<int>(newH * processed->GetImgHeight() / oldH), 0);
        if (m_pSelection)
            m_pSelection->Scale(static_cast<int>(newW), static_cast<int>(newH));
    }
    processed->ConvertTo24Bit();
    if (!m_pSelection)
        return;
    const CRect target = m_pSelection->GetBouder(1);
    CDibRegion mask;
    // Inverts and crops a copy, so the selection itself stays untouched. The crop uses the same
    // rectangle as the paste, which keeps mask and target aligned.
    if (!mask.CopyRegion(m_pSelection) || !mask.InvertSelect() || !mask.Crop(target, nullptr))
        return;
    m_pImage->Paste(processed, &mask, target);
}

// Copies the picture on another thread, so that RunCutout can find its working copy ready. The
// thread reads m_pImage directly: the picture must not be changed or freed until the future has
// been collected by RunCutout or DropCutoutCopy.
void CImageDoc::BeginCutoutCopy()
{
    DropCutoutCopy();
    if (!HasImage())
        return;
    const CDib* image = m_pImage;
    m_cutoutCopy = std::async(std::launch::async, [image]() -> std::unique_ptr<CDib> {
        auto copy = std::make_unique<CDib>();
        return copy->CopyDib(image) ? std::move(copy) : nullptr;
    });
}

void CImageDoc::DropCutoutCopy()
{
    // get() waits for the thread to end, discards its copy and leaves the future invalid, so a
    // second call does nothing.
    if (m_cutoutCopy.valid())
        m_cutoutCopy.get();
}

void CImageDoc::RunCutout(bool bPrepared)
{
    std::unique_ptr<CDib> prepared;
    // The future is collected before any return, even when the copy is not wanted, so the thread
    // has finished reading the picture.
    if (m_cutoutCopy.valid()) {
        prepared = m_cutoutCopy.get();
        if (!bPrepared)
            prepared.reset();
    }
    // Keep marks are enough: without Remove marks the picture's border is the background.
    if (!m_pForeground || !HasImage())
        return;
    imagedoc_regions::WaitCursor wait(m_pOwner);
    // The engine turns this one copy of the picture into its mask.
    if (prepared && (prepared->GetImgWidth() != m_pImage->GetImgWidth() ||
                     prepared->GetImgHeight() != m_pImage->GetImgHeight()))
        prepared.reset();
    if (!prepared) {
        prepared = std::make_unique<CDib>();
        if (!prepared->CopyDib(m_pImage))
            return;
    }
    CDib& mask = *prepared;
    bool made = false;
    // A failure thrown by the engine is treated like a plain refusal.
    try {
        made = m_engine.Cutout(&mask, m_pForeground, m_pBackground);
    } catch (const CCutoutError&) {
        made = false;
    } catch (const std::bad_alloc&) {
        made = false;
    }
    // No mask: the selection the user has stays as it is.
    if (!made)
        return;
    // The new selection is built aside, without the guard. Only the swap below needs it, so the
    // lock is not held during the slow work and is released before the repaint is requested.
    auto selection = std::make_unique<CDibRegion>();
    if (!imagedoc_regions::ForegroundOf(mask, *selection))
        return;
    {
        imagedoc_regions::RegionChange change(m_pOwner);
        delete m_pSelection;
        m_pSelection = selection.release();
    }
    // The picture did not change: the scaled display copy stays, the transformed render goes.
    m_bRenderDirty = TRUE;
    m_pOwner->InvalidateAll();
}

CDib* CImageDoc::MakeFeatheredSelection(int nWidth, int nMode)
{
    if (!m_pImage || !HasSelection())
        return nullptr;
    // White inside the selection, feathered into black outside it: a mask the caller owns.
    auto mask = std::make_unique<CDib>();
    // The mode is turned round for RgnFuzzy: 0 is passed as 1, any other value as 0. If either
    // step fails, the mask is freed and the caller gets null.
    if (!mask->InitDibData(24, m_pImage->GetImgWidth(), m_pImage->GetImgHeight(), 255) ||
        !mask->RgnFuzzy(m_pSelection, RGB(0, 0, 0), nWidth, nMode == 0 ? 1 : 0))
        return nullptr;
    return mask.release();
}
