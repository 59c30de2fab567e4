// The control's picture operations and region commands: each wraps one document operation with
// the swap-space check and the wait cursor, records its undo step, keeps the frame in proportion
// when the picture's size changed, and repaints.
#include <cmath>
#include <memory>

#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/RegionChange.h"
#include "imagectl/UndoRecord.h"
#include "platform/window/Messages.h"
#include "platform/window/WinApp.h"

namespace imagectl_operations {

// The quarter turns of the command codes, in single precision as the host passes them.
constexpr double kQuarter = static_cast<float>(1.5707963267948966);
// The detour through float leaves about 3.1415927, not the nearest double to pi, so an exact
// comparison with a double constant would fail.
constexpr double kHalf = static_cast<float>(3.141592653589793);
constexpr double kThreeQuarters = static_cast<float>(4.71238898038469);

// InflateRect moves both opposite edges, so the width grows by twice dx: 100 wide with dx = 10
// becomes 120. Callers therefore pass half the difference, and a negative one shrinks the frame.
CRect InflatedAboutCentre(const CRect& r, long long dx, long long dy)
{
    CRect out = r;
    out.InflateRect(static_cast<int>(dx), static_cast<int>(dy));
    return out;
}

// Four times -1 stands for a picture that was not cropped. AdjustFrameToImage then goes by the new
// picture size instead of a kept rectangle.
bool IsKeptAll(const CRect& k)
{
    return k.left == -1 && k.top == -1 && k.right == -1 && k.bottom == -1;
}

} // namespace imagectl_operations

template <class Op>
BOOL CImageCtrl::RunDocOperation(Op&& op)
{
    // A refusal and a failed operation both come back as FALSE, so callers record no undo step in
    // either case.
    if (SwapSpaceRefused() || !HasPicture())
        return FALSE;
    return op(*m_pDoc) ? TRUE : FALSE;
}

// The caller owns the returned pair, which is null without a selection. The pair shows the
// selection at the moment of the call, so calling this before or after an operation can give
// different results.
RegionPair* CImageCtrl::SelectionBefore() const
{
    CDibRegion* selection = m_pDoc ? m_pDoc->GetSelection() : nullptr;
    if (!selection)
        return nullptr;
    auto* pair = new RegionPair;
    pair->SetBefore(selection);
    return pair;
}

void CImageCtrl::PushSelectionImage(RegionPair* pSelection)
{
    // Without a selection the step is pushed with no record of its own, just as the plain pixel
    // effects push theirs.
    PushUndo(pSelection ? new UndoRecord(IMGUNDO_SELECTION_IMAGE, pSelection) : nullptr);
}

void CImageCtrl::ContainerToHost(CRect& rc)
{
    CWnd* grandparent = GetParent() ? GetParent()->GetParent() : nullptr;
    if (!grandparent)
        return;
    // Either the grandparent's client coordinates become screen coordinates, or the host rewrites
    // the rectangle in place on its own message. SendMessage returns only after the receiver has
    // handled it, so a pointer to the caller's rectangle is enough.
    if (m_nTransformID == -1)
        grandparent->ClientToScreen(&rc);
    else
        grandparent->SendMessage(static_cast<UINT>(m_nTransformID), 0, reinterpret_cast<LPARAM>(&rc));
}

void CImageCtrl::PushFrameStep(BOOL bHaveFrame, const CRect& before, const CRect& after, RegionPair* pSelection)
{
    // A control the container does not place (or will not move) keeps its frame: the step is the
    // picture's alone, so undo does not move the frame to a place it never had. A frame the step
    // leaves as it was is not sent either: the host's own units need not round back to it.
    if (!bHaveFrame || after == before || !SetRectInContainer(&after)) {
        PushSelectionImage(pSelection);
        return;
    }
    // SetRectInContainer has already used the container coordinates. Only the record's two
    // rectangles are converted, so the conversion must not come earlier.
    auto* frame = new FrameRectPair{before, after};
    ContainerToHost(frame->before);
    ContainerToHost(frame->after);
    auto* record = new UndoRecord(IMGUNDO_FRAME_IMAGE, frame);
    // The selection travels in the same record as the frame, so both belong to a single undo step.
    record->m_pSelectionPair = pSelection;
    PushUndo(record);
}

// ---- the pixel effects ---------------------------------------------------------------------------

template <class Op>
void CImageCtrl::ApplyPictureStep(Op&& op)
{
    // The wait cursor lasts as long as this object, so every way out of the method ends it.
    imagedoc_regions::WaitCursor wait(this);
    if (RunDocOperation(op)) {
        PushUndo(nullptr);
        InvalidateAll();
    }
}

void CImageCtrl::ApplyFilter(int type)
{
    // Capturing by reference is enough here, because the operation runs before ApplyPictureStep
    // returns.
    ApplyPictureStep([&](CImageDoc& doc) { return doc.Filter(type); });
}

void CImageCtrl::ApplyEmboss(int a)
{
    ApplyPictureStep([&](CImageDoc& doc) { return doc.Emboss(a); });
}

void CImageCtrl::ApplyFuzzy(int a, COLORREF colour, int c)
{
    ApplyPictureStep([&](CImageDoc& doc) { return doc.Fuzzy(a, colour, c); });
}

void CImageCtrl::ApplyColorMask(COLORREF colour, int a, int b)
{
    ApplyPictureStep([&](CImageDoc& doc) { return doc.ColorMask(colour, a, b); });
}

// The loose integers are gathered into the mask's offset point and a rectangle given by its edges,
// not by width and height.
void CImageCtrl::ApplyImageMask(CDib* mask, int a, int b, int x, int y, int left, int top, int right, int bottom)
{
    ApplyPictureStep([&](CImageDoc& doc) { return doc.Mask(mask, a, b, CPoint(x, y), CRect(left, top, right, bottom)); });
}

void CImageCtrl::ApplyLensEffect(int a, int b, int c)
{
    ApplyPictureStep([&](CImageDoc& doc) { return doc.Lens(a, b, c); });
}

void CImageCtrl::ApplyBrightness(int a)
{
    ApplyPictureStep([&](CImageDoc& doc) { return doc.Brightness(a); });
}

void CImageCtrl::ApplyColorBalance(int a, int b, int c)
{
    ApplyPictureStep([&](CImageDoc& doc) { return doc.ColorBalance(a, b, c); });
}

void CImageCtrl::ApplyContrast(double a, double b, double c, COLORREF centre)
{
    ApplyPictureStep([&](CImageDoc& doc) { return doc.Contrast(a, b, c, centre); });
}

void CImageCtrl::ApplyGamma(int a, int b, int c)
{
    ApplyPictureStep([&](CImageDoc& doc) { return doc.Gamma(a, b, c); });
}

void CImageCtrl::ApplyGray()
{
    ApplyPictureStep([&](CImageDoc& doc) { return doc.Gray(); });
}

void CImageCtrl::ApplyBlackWhite()
{
    ApplyPictureStep([&](CImageDoc& doc) { return doc.BlackWhite(); });
}


// ---- transforms that move the selection ----------------------------------------------------------

template <class Op>
void CImageCtrl::ApplySelectionEffect(Op&& op, bool bSelectionBefore)
{
    imagedoc_regions::WaitCursor wait(this);
    // The flag decides whether the pair shows the selection from before or after the operation. A
    // pair taken early is held by the unique_ptr, which frees it when the operation is refused or
    // fails.
    std::unique_ptr<RegionPair> before(bSelectionBefore ? SelectionBefore() : nullptr);
    if (!RunDocOperation(op))
        return;
    // The pair has to be taken before ResetTrace, the call with which OnDeselect takes the
    // selection away.
    PushSelectionImage(bSelectionBefore ? before.release() : SelectionBefore());
    ResetTrace();
    InvalidateAll();
}

void CImageCtrl::ApplyTwist(long a, double b, long c, int d)
{
    ApplySelectionEffect([&](CImageDoc& doc) { return doc.Twist(a, b, c, d); }, false);
}

void CImageCtrl::ApplyWave(long a, double b, long c, int d)
{
    ApplySelectionEffect([&](CImageDoc& doc) { return doc.Wave(a, b, c, d); }, false);
}

void CImageCtrl::ApplySpiral(double a)
{
    ApplySelectionEffect([&](CImageDoc& doc) { return doc.Spiral(a); }, false);
}

void CImageCtrl::ApplyMirror(int direction)
{
    // Unlike the three effects above, the mirror has its selection pair taken before the picture
    // changes.
    ApplySelectionEffect([&](CImageDoc& doc) { return doc.Mirror(direction); }, true);
}

// ---- transforms that change the frame ------------------------------------------------------------

void CImageCtrl::ApplyRotate(double t)
{
    imagedoc_regions::WaitCursor wait(this);
    if (SwapSpaceRefused())
        return;
    const int special = ThIsSpecialAngle(t);
    // A result of 0 means there is no turn to make, and the picture and undo list stay as they
    // are. The value -1 is told apart again below, where the frame is corrected.
    if (special == 0 || !HasPicture())
        return;
    CRect r(0, 0, 0, 0);
    const BOOL haveFrame = GetRectInContainer(&r);
    const double s = std::fabs(std::sin(t));
    const double c = std::fabs(std::cos(t));
    const long long W = r.Width(), H = r.Height();
    // The box around the turned frame: a frame of 200 by 100 turned a quarter gives a sine of 1
    // and a cosine near 0, hence 100 by 200. Absolute values make the formula hold in every
    // quadrant.
    const auto FW = static_cast<long long>(H * s + W * c);
    const auto FH = static_cast<long long>(H * c + W * s);
    const CSize old = m_pDoc->GetImageSize();
    // Taken before the document turns the picture. If the turn fails, the unique_ptr frees the
    // pair and no undo step is pushed.
    std::unique_ptr<RegionPair> selection(SelectionBefore());
    if (!m_pDoc->Rotate(t)) {
        InvalidateAll();
        return;
    }
    // The same box formula applied to the old picture size gives the size the turned picture is
    // expected to have.
    const auto bw = static_cast<long long>(old.cx * c + old.cy * s);
    const auto bh = static_cast<long long>(old.cx * s + c * old.cy);
    const CSize now = m_pDoc->GetImageSize();
    long long NW = FW, NH = FH;
    // The document's result can differ from the expected box, so the frame is scaled by the same
    // ratio: a picture 303 wide where 300 was expected turns a frame of 200 into 202. The checks
    // on bw and bh keep the divisions from meeting zero.
    if (special == -1 && bw > 0 && bh > 0) {
        NW = now.cx * FW / bw;
        NH = now.cy * FH / bh;
    }
    // Half the difference goes to each side, which keeps the centre in place. In the quarter turn
    // of a 200 by 100 frame, each side moves in by 50 while top and bottom move out by 50. An odd
    // difference loses one unit to the integer division.
    const CRect after = imagectl_operations::InflatedAboutCentre(r, (NW - W) / 2, (NH - H) / 2);
    PushFrameStep(haveFrame, r, after, selection.release());
    ResetTrace();
    InvalidateAll();
}

void CImageCtrl::ApplyRotate3D(double angle, long a, int b)
{
    imagedoc_regions::WaitCursor wait(this);
    if (SwapSpaceRefused() || !HasPicture())
        return;
    CRect r(0, 0, 0, 0);
    const BOOL haveFrame = GetRectInContainer(&r);
    const CSize old = m_pDoc->GetImageSize();
    // Frame units per picture pixel, taken from the old size before the operation changes it.
    const double sx = static_cast<double>(r.Width()) / old.cx;
    const double sy = static_cast<double>(r.Height()) / old.cy;
    if (!m_pDoc->Rotate3D(angle, a, b))
        return;
    // Here the pair is taken after the picture has turned, yet it still has to come before
    // ResetTrace.
    std::unique_ptr<RegionPair> selection(SelectionBefore());
    ResetTrace();
    const CSize now = m_pDoc->GetImageSize();
    // Keeping the old scale lets the frame follow the picture: 100 units over 400 pixels is 0.25,
    // so a result 480 pixels wide needs 120 units, 10 more on each side.
    const auto nw = static_cast<long long>(now.cx * sx);
    const auto nh = static_cast<long long>(now.cy * sy);
    const CRect after = imagectl_operations::InflatedAboutCentre(r, (nw - r.Width()) / 2, (nh - r.Height()) / 2);
    PushFrameStep(haveFrame, r, after, selection.release());
    InvalidateAll();
}

void CImageCtrl::AdjustFrameToImage(CSize oldSize, CRect kept)
{
    // An empty old size counts as having no frame, which keeps the scale below from dividing by
    // zero. PushFrameStep then records the picture alone.
    CRect r(0, 0, 0, 0);
    const BOOL haveFrame = GetRectInContainer(&r) && oldSize.cx > 0 && oldSize.cy > 0;
    CRect after = r;
    if (haveFrame) {
        const double sx = static_cast<double>(r.Width()) / oldSize.cx;
        const double sy = static_cast<double>(r.Height()) / oldSize.cy;
        if (imagectl_operations::IsKeptAll(kept)) {
            const CSize now = m_pDoc->GetImageSize();
            const long long dx = static_cast<long long>(now.cx * sx) - r.Width();
            const long long dy = static_cast<long long>(now.cy * sy) - r.Height();
            after = imagectl_operations::InflatedAboutCentre(r, dx / 2, dy / 2);
        } else {
            // After a crop each edge moves in by the scaled part that was cut off. With a frame
            // from 0 to 200 over 400 pixels and columns 100 to 300 kept, the scale is 0.5 and the
            // frame becomes 50 to 150, so the kept part stays where it was.
            after.left += static_cast<int>(static_cast<long long>(kept.left * sx));
            after.top += static_cast<int>(static_cast<long long>(kept.top * sy));
            after.right -= static_cast<int>(static_cast<long long>(sx * (oldSize.cx - kept.right)));
            after.bottom -= static_cast<int>(static_cast<long long>(sy * (oldSize.cy - kept.bottom)));
        }
    }
    // The selection is read here, ahead of ResetTrace, and after the document has already changed.
    PushFrameStep(haveFrame, r, after, SelectionBefore());
    ResetTrace();
    SetModifiedFlag();
    InvalidateAll();
}

void CImageCtrl::ApplyDrop(double a, double b, long c, long d, long e)
{
    imagedoc_regions::WaitCursor wait(this);
    // The size has to be read before the operation. The null test is needed because
    // RunDocOperation makes its own checks only afterwards.
    const CSize old = m_pDoc ? m_pDoc->GetImageSize() : CSize(0, 0);
    if (RunDocOperation([&](CImageDoc& doc) { return doc.Drop(a, b, c, d, e); }))
        AdjustFrameToImage(old, CRect(-1, -1, -1, -1));
}

void CImageCtrl::ApplyChangeImage(const CString& path)
{
    imagedoc_regions::WaitCursor wait(this);
    if (SwapSpaceRefused() || !HasPicture())
        return;
    const CSize old = m_pDoc->GetImageSize();
    // Tells a file that could not be read from the other failures, so the message about the file
    // appears only where it fits.
    BOOL unreadable = FALSE;
    if (!m_pDoc->ChangeImage(path, &unreadable)) {
        // A refused reservation has said so itself.
        if (unreadable)
            ShowOpenFailure(path);
        return;
    }
    AdjustFrameToImage(old, CRect(-1, -1, -1, -1));
}

// ---- the selection's picture commands ------------------------------------------------------------

void CImageCtrl::CropToSelection()
{
    imagedoc_regions::WaitCursor wait(this);
    if (SwapSpaceRefused() || !HasPicture() || !m_pDoc->HasSelection())
        return;
    // The crop is given a separate copy, so the region passed in is not the document's own
    // selection object while the document changes.
    CDibRegion copy;
    if (!copy.CopyRegion(m_pDoc->GetSelection()))
        return;
    const CSize old = m_pDoc->GetImageSize();
    // The bounds are in old picture pixels and are read before the crop, because
    // AdjustFrameToImage measures them against the old size.
    const CRect kept = copy.GetBouder(1);
    if (m_pDoc->Crop(&copy))
        AdjustFrameToImage(old, kept);
}

BOOL CImageCtrl::TakeSelectionCopy(CDibRegion& copy, bool bAnyRegion)
{
    if (SwapSpaceRefused() || !HasPicture())
        return FALSE;
    // With bAnyRegion a region object is enough, even if HasSelection says no; ClearSelection asks
    // for that. Cut and copy insist on HasSelection.
    if (bAnyRegion ? !m_pDoc->GetSelection() : !m_pDoc->HasSelection())
        return FALSE;
    return copy.CopyRegion(m_pDoc->GetSelection());
}

void CImageCtrl::ClearSelection()
{
    imagedoc_regions::WaitCursor wait(this);
    CDibRegion copy;
    if (!TakeSelectionCopy(copy, true))
        return;
    if (m_pDoc->ClearArea(&copy)) {
        // The undo pair reads the selection while it is still there, since the ResetTrace below
        // runs whether or not the area was cleared.
        PushSelectionImage(SelectionBefore());
        SetModifiedFlag();
        InvalidateAll();
    }
    ResetTrace();
}

void CImageCtrl::CutSelection()
{
    imagedoc_regions::WaitCursor wait(this);
    CDibRegion copy;
    if (!TakeSelectionCopy(copy, false))
        return;
    // The pixels must reach the clipboard before ClearArea wipes them.
    m_pDoc->CopyToClipboard(&copy, this);
    if (!m_pDoc->ClearArea(&copy))
        return;
    PushSelectionImage(SelectionBefore());
    ResetTrace();
    SetModifiedFlag();
    InvalidateAll();
}

void CImageCtrl::CopySelection()
{
    imagedoc_regions::WaitCursor wait(this);
    CDibRegion copy;
    // Copying leaves the picture as it was, so there is no undo step, no modified flag and no
    // repaint.
    if (TakeSelectionCopy(copy, false))
        m_pDoc->CopyToClipboard(&copy, this);
}

// ---- region commands -----------------------------------------------------------------------------

void CImageCtrl::EditRegion(int code, long, long, long)
{
    using namespace imagectl;
    // The three numeric arguments are not used. A new tolerance or trace mode must already be in
    // the control's members when this is called.
    if (!HasPicture())
        return;
    imagedoc_regions::WaitCursor wait(this);
    // Held by a unique_ptr because an unknown code returns from the switch without a record, and
    // the pair has to be freed then.
    auto pair = std::make_unique<RegionPair>();
    pair->SetBefore(m_pDoc->GetCurrentRegion());
    switch (code) {
    case CMD_SELECT_ALL:
        m_pDoc->SelectAll();
        break;
    case CMD_SELECT_INVERT:
        m_pDoc->InvertRegion();
        break;
    case CMD_UNUSED_9:
    case CMD_REGION_SMOOTH:
    case CMD_REGION_SHRINK:
    case CMD_REGION_GROW:
        m_pDoc->MorphRegion(code);
        break;
    case CMD_SET_TRACE_MODE:
    case CMD_SET_TOLERANCE:
        // Repeats the last trace from the click and key flags that OnLButtonDown stored, now with
        // the current tolerance and mode.
        m_pDoc->Retrace(m_nTraceKeyFlags, m_ptTrace.x, m_ptTrace.y, this, m_nTraceTolerance, m_nTraceMode);
        break;
    default:
        return;
    }
    // Read only after the command has run, so the pair holds the region on both sides of the
    // change.
    pair->SetAfter(m_pDoc->GetCurrentRegion());
    const int mode = m_pDoc->m_nRegionMode;
    // The region mode decides which region was edited, and so which kind of record can restore it.
    if (mode == REGION_SELECTION) {
        PushUndo(new UndoRecord(IMGUNDO_SELECTION, pair.release()));
    } else {
        PushMarkerUndo(new UndoRecord(mode == REGION_FOREGROUND ? IMGUNDO_FG_MARKER : IMGUNDO_BG_MARKER,
                                      pair.release()));
        // The cut-out depends on the markers, so a changed marker has it worked out again as long
        // as there is a foreground.
        if (m_pDoc->HasForeground())
            m_pDoc->RunCutout();
    }
    InvalidateAll();
}

// ---- the effect dialogs' services ----------------------------------------------------------------

BOOL CImageCtrl::MakePreviewDib(CDib* out, CSize* box, BOOL whole)
{
    // The box is both input and output: it comes in as the largest size allowed and goes out as
    // the size the preview was fitted to.
    if (!out || !box || !HasPicture())
        return FALSE;
    imagedoc_regions::WaitCursor wait(this);
    CRect proportion(0, 0, 0, 0);
    if (whole || !m_pDoc->HasSelection()) {
        if (!out->CopyDib(m_pDoc->m_pImage))
            return FALSE;
        int cx = 0, cy = 0;
        // The shape is taken from the control's size on screen, not from the picture's pixels, so
        // a picture stretched by its frame looks stretched in the preview too.
        GetControlSize(&cx, &cy);
        proportion.SetRect(0, 0, cx, cy);
    } else {
        if (!m_pDoc->GetSelectedImage(out))
            return FALSE;
        proportion.SetRect(0, 0, out->GetImgWidth(), out->GetImgHeight());
        // Turns the size of the selected part into client units for the same reason.
        ImageToClientRect(&proportion);
    }
    // A control with no visible size gives no usable shape, so the pixel size takes over. This
    // also keeps the divisions below away from zero.
    if (proportion.Width() <= 0 || proportion.Height() <= 0)
        proportion.SetRect(0, 0, out->GetImgWidth(), out->GetImgHeight());
    const long long w = proportion.Width(), h = proportion.Height();
    // Compares the two shapes by cross-multiplying, in 64 bits so the products cannot overflow. A
    // shape of 400 by 200 in a box of 100 by 100 gives 20000 < 40000, so the width stays 100 and
    // the height becomes 50.
    if (h * box->cx < w * box->cy)
        box->cy = static_cast<LONG>(h * box->cx / w);
    else
        box->cx = static_cast<LONG>(w * box->cy / h);
    // A very flat or narrow shape can round down to nothing: 1000 by 5 in a box of 100 by 100
    // gives a height of 0. By then the output image has already been filled.
    if (box->cx < 1 || box->cy < 1)
        return FALSE;
    return out->Scale(box->cx, box->cy, DIB_SCALE_FAST) && out->ConvertTo24Bit();
}

void CImageCtrl::FlushPaint()
{
    // Updating the main window paints what is pending there at once; this window is updated
    // directly only when there is no main window.
    CWnd* main = AfxGetMainWnd();
    if (main && main->GetSafeHwnd())
        main->UpdateWindow();
    else if (m_hWnd)
        UpdateWindow();
    if (!m_hWnd)
        return;
    MSG msg;
    // Only paint messages for this window and its children are taken, so no key or mouse input is
    // handled in between. WM_PAINT comes back until the update region is validated, so the loop
    // relies on the paint handlers doing that.
    while (::PeekMessage(&msg, m_hWnd, WM_PAINT, WM_PAINT, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

// ---- the command channel's picture operations ----------------------------------------------------

void CImageCtrl::ApplyPictureOperation(const PictureOperation& op)
{
    using namespace imagectl;
    // Angle, file and effect requests are finished inside this switch. Only a plain command goes
    // on to the second one.
    switch (op.kind) {
    case PictureOperation::RotateAngle:
        ApplyRotate(op.angle);
        return;
    case PictureOperation::Change:
        ApplyChangeImage(op.path);
        return;
    case PictureOperation::Effect: {
        const double* a = op.effect.args;
        // The arguments all arrive as doubles, and these two helpers cut off the fraction towards
        // zero: 2.9 becomes 2 and -2.9 becomes -2.
        auto i = [a](int n) { return static_cast<int>(a[n]); };
        auto l = [a](int n) { return static_cast<long>(a[n]); };
        switch (op.effect.kind) {
        case EffectKind::Contrast:
            ApplyContrast(a[0], a[1], a[2], op.effect.colour);
            break;
        case EffectKind::Gamma:
            ApplyGamma(i(0), i(1), i(2));
            break;
        case EffectKind::ColorBalance:
            ApplyColorBalance(i(0), i(1), i(2));
            break;
        case EffectKind::Lens:
            ApplyLensEffect(i(0), i(1), i(2));
            break;
        case EffectKind::Emboss:
            ApplyEmboss(i(0));
            break;
        case EffectKind::Filter:
            ApplyFilter(i(0));
            break;
        case EffectKind::Fuzzy:
            // The colour has its own field, so the second number in the array becomes the third
            // parameter.
            ApplyFuzzy(i(0), op.effect.colour, i(1));
            break;
        case EffectKind::Spiral:
            ApplySpiral(a[0]);
            break;
        case EffectKind::Twist:
            ApplyTwist(l(0), a[1], l(2), i(3));
            break;
        case EffectKind::Wave:
            ApplyWave(l(0), a[1], l(2), i(3));
            break;
        case EffectKind::Rotate3D:
            ApplyRotate3D(a[0], l(1), i(2));
            break;
        case EffectKind::Drop:
            ApplyDrop(a[0], a[1], l(2), l(3), l(4));
            break;
        case EffectKind::None:
            break;
        }
        return;
    }
    case PictureOperation::Command:
        break;
    }
    switch (op.code) {
    case CMD_CROP:
        CropToSelection();
        break;
    case CMD_MIRROR_H:
    case CMD_MIRROR_V:
        ApplyMirror(op.code == CMD_MIRROR_H ? DIB_MIRROR_HORZ : DIB_MIRROR_VERT);
        break;
    case CMD_ROTATE_270:
        // The fixed turns take the same path as a free angle, frame adjustment and undo step
        // included.
        ApplyRotate(imagectl_operations::kThreeQuarters);
        break;
    case CMD_ROTATE_90:
        ApplyRotate(imagectl_operations::kQuarter);
        break;
    case CMD_ROTATE_180:
        ApplyRotate(imagectl_operations::kHalf);
        break;
    case CMD_GRAY:
        ApplyGray();
        break;
    case CMD_BLACK_WHITE:
        ApplyBlackWhite();
        break;
    case CMD_CUT:
        CutSelection();
        break;
    case CMD_COPY:
        CopySelection();
        break;
    case CMD_CLEAR:
        ClearSelection();
        break;
    default:
        // Codes not listed above are treated as region commands. One that EditRegion does not know
        // either changes nothing and leaves no undo step.
        EditRegion(static_cast<int>(op.code), op.p1, op.p2, op.p3);
        break;
    }
}
