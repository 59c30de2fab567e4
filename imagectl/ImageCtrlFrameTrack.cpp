// Frame tracking in the container: a press on the border of a UI-active control moves or resizes
// its frame, flips the picture when an edge is dragged past the opposite one, or with Alt turns it
// by the angle shown beside the pointer. The drag runs its own message loop and draws its rubber
// band on the container's window.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dibcore/Dib.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/UndoRecord.h"
#include "platform/gdi/GdiDefs.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/window/Messages.h"
#include "platform/window/Tracker.h"
#include "platform/window/WindowDC.h"

namespace imagectl_frametrack {

// Given to the tracker in both TrackFrameMove and TrackFrameDown, so the cursor shown and the part
// a press takes hold of agree.
constexpr int kHandleSize = 5;
constexpr UINT kTrackerStyle = CRectTracker::resizeOutside | CRectTracker::hatchedBorder;
constexpr UINT kMoveCursor = 30988;
constexpr UINT kTurnCursor = 235;
constexpr int kMinSide = 10;
constexpr int kFrameOverhang = 4;
// The saved block must cover the readout's text: it starts kTextGap to the right of the pointer,
// so it spans offsets 30 to 79, with "a=" at 30 and the number at 45.
constexpr int kSaveWidth = 50;
constexpr int kSaveHeight = 20;
constexpr int kTextGap = 30;
constexpr int kValueGap = 45;
constexpr int kPenWidth = 3;
constexpr COLORREF kPenColour = 0x808080;
constexpr COLORREF kTextColour = 0x0000FF;
constexpr double kPi = 3.1415927;

// This is the window in whose client coordinates the frame is tested and drawn. Null when either
// ancestor is missing, which the callers check.
CWnd* Grandparent(const CWnd* w)
{
    CWnd* parent = w->GetParent();
    return parent ? parent->GetParent() : nullptr;
}

// Null for the middle and for a point outside, where TrackFrameMove falls back to the move cursor.
LPCTSTR SizingCursor(int hit)
{
    switch (hit) {
    case CRectTracker::hitTopLeft:
    case CRectTracker::hitBottomRight:
        return IDC_SIZENWSE;
    case CRectTracker::hitTopRight:
    case CRectTracker::hitBottomLeft:
        return IDC_SIZENESW;
    case CRectTracker::hitTop:
    case CRectTracker::hitBottom:
        return IDC_SIZENS;
    case CRectTracker::hitRight:
    case CRectTracker::hitLeft:
        return IDC_SIZEWE;
    default:
        return nullptr;
    }
}

// The readout beside the pointer: the pixels under it are kept so each move can put them back.
class Readout {
public:
    // Does nothing before the first Show, so the first move needs no special case. It leaves the
    // DC in R2_XORPEN, which the frame drawing depends on.
    void Restore(CDC& dc)
    {
        if (!m_saved)
            return;
        dc.SetROP2(R2_COPYPEN);
        for (int row = 0; row < kSaveHeight; ++row)
            for (int col = 0; col < kSaveWidth; ++col)
                dc.SetPixelV(m_at.x + kTextGap + col, m_at.y + row, m_pixels[row][col]);
        dc.SetROP2(R2_XORPEN);
        m_saved = false;
    }
    // Reads the pixels before writing the text over them. An earlier block must have been restored
    // first, since there is room for one only.
    void Show(CDC& dc, CPoint at, int degrees)
    {
        m_at = at;
        for (int row = 0; row < kSaveHeight; ++row)
            for (int col = 0; col < kSaveWidth; ++col)
                m_pixels[row][col] = dc.GetPixel(at.x + kTextGap + col, at.y + row);
        m_saved = true;
        dc.TextOut(at.x + kTextGap, at.y, CString("a="));
        CString value;
        value.Format("%d", degrees);
        dc.TextOut(at.x + kValueGap, at.y, value);
    }

private:
    COLORREF m_pixels[kSaveHeight][kSaveWidth] = {};
    CPoint m_at{0, 0};
    bool m_saved = false;
};

// Polyline joins four points with three sides, so the closing one is drawn separately. With the
// XOR pen a second call on the same corners erases the shape.
void DrawCorners(CDC& dc, const POINT corners[4])
{
    dc.Polyline(corners, 4);
    dc.MoveTo(corners[3]);
    dc.LineTo(corners[0]);
}

} // namespace imagectl_frametrack

// The angle in whole degrees from 0 up to 359, growing clockwise on the screen because y runs
// downwards. Around (0, 0), the point (-10, 10) gives -45 + 180 = 135, and (10, -10) gives -45 +
// 360 = 315.
int CImageCtrl::PointAngle(int cx, int cy, int x, int y)
{
    // Directly above or below the centre the quotient would divide by zero. The centre itself
    // counts as above and gives 270.
    if (x == cx)
        return y > cy ? 90 : 270;
    int a = static_cast<int>(std::atan(static_cast<double>(y - cy) / (x - cx)) * 180 / M_PI);
    if (x < cx)
        a += 180;
    if (a < 0)
        a += 360;
    return a;
}

// Turns the corners about the rectangle's centre, clockwise for a positive angle in radians, and
// keeps their order from the top left round to the bottom left. A quarter turn takes the top left
// corner of a 100 by 50 rectangle at (0, 0) to about (75, -25).
void CImageCtrl::RotateCorners(POINT out[4], const CRect& r, double t)
{
    const POINT corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    const LONG cx = r.left + r.Width() / 2;
    const LONG cy = r.top + r.Height() / 2;
    const double c = std::cos(t), s = std::sin(t);
    for (int i = 0; i < 4; ++i) {
        const double dx = corners[i].x - cx, dy = corners[i].y - cy;
        out[i].x = cx + static_cast<LONG>(static_cast<long long>(c * dx - dy * s));
        out[i].y = cy + static_cast<LONG>(static_cast<long long>(dy * c + dx * s));
    }
}

// The right and bottom sides lie kFrameOverhang pixels beyond the rectangle. With the XOR pen the
// band is erased by drawing the same rectangle again.
void CImageCtrl::DrawTrackFrame(CDC* pDC, const CRect& r)
{
    using imagectl_frametrack::kFrameOverhang;
    pDC->MoveTo(r.left, r.top);
    pDC->LineTo(r.right + kFrameOverhang, r.top);
    pDC->LineTo(r.right + kFrameOverhang, r.bottom + kFrameOverhang);
    pDC->LineTo(r.left, r.bottom + kFrameOverhang);
    pDC->LineTo(r.left, r.top);
}

// Hits 0 to 3 are the corners clockwise from the top left and keep the proportion w0 to h0; 4 to 7
// are the top, right, bottom and left edges and move that side alone; any other hit moves the
// whole frame. The result may be inverted.
CRect CImageCtrl::ResizeTrackedRect(int hit, CRect r, int dx, int dy, int w0, int h0)
{
    using imagectl_frametrack::kMinSide;
    if (w0 <= 0 || h0 <= 0)
        return r;
    // On the left or top side a drag towards smaller coordinates makes the frame larger, hence the
    // -1.
    const int sx = hit == 0 || hit == 3 ? -1 : 1;
    const int sy = hit == 0 || hit == 1 ? -1 : 1;
    long long W = r.Width() + static_cast<long long>(dx) * sx;
    long long H = r.Height() + static_cast<long long>(dy) * sy;
    if (W == 0)
        W = kMinSide;
    if (H == 0)
        H = kMinSide;
    // The side that grew more in proportion sets the other, and each keeps its sign, so a flip
    // survives. From 200 by 100, dragging the bottom right corner by (50, 10) gives 250 by 110; as
    // 200 * 110 / 100 = 220 is below 250, the height becomes 250 * 100 / 200 = 125.
    if (w0 * std::llabs(H) / h0 < std::llabs(W))
        H = (H < 0 ? -1 : 1) * std::llabs(W) * h0 / w0;
    else
        W = (W < 0 ? -1 : 1) * std::llabs(H) * w0 / h0;
    CRect out = r;
    const auto w = static_cast<LONG>(W), h = static_cast<LONG>(H);
    switch (hit) {
    case 0:
        out.left = r.right - w, out.top = r.bottom - h;
        break;
    case 1:
        out.right = r.left + w, out.top = r.bottom - h;
        break;
    case 2:
        out.right = r.left + w, out.bottom = r.top + h;
        break;
    case 3:
        out.left = r.right - w, out.bottom = r.top + h;
        break;
    case 4:
        out.top = r.top + dy;
        break;
    case 5:
        out.right = r.right + dx;
        break;
    case 6:
        out.bottom = r.bottom + dy;
        break;
    case 7:
        out.left = r.left + dx;
        break;
    default:
        out.OffsetRect(dx, dy);
        break;
    }
    if (out.Width() == 0)
        out.right = out.left + kMinSide;
    // A frame dragged past its opposite edge is inverted; whether it still shows is asked of its
    // normalised form.
    CWnd* grandparent = imagectl_frametrack::Grandparent(this);
    // A frame that would lie wholly outside the container's client area is refused, and the
    // rectangle passed in comes back, so the user cannot lose the control out of sight.
    if (grandparent) {
        CRect client, shown = out, overlap;
        grandparent->GetClientRect(&client);
        shown.NormalizeRect();
        if (!overlap.IntersectRect(&shown, &client))
            return r;
    }
    return out;
}

// The point arrives in screen coordinates. Alt is checked first because turning works from
// anywhere on the border; otherwise the part under the pointer decides. When no cursor can be
// loaded, the present one stays.
void CImageCtrl::TrackFrameMove(UINT, CPoint point)
{
    using namespace imagectl_frametrack;
    HCURSOR cursor = nullptr;
    if (s_keyDown(VK_MENU)) {
        cursor = m_hResource ? LoadCursor(m_hResource, MAKEINTRESOURCE(kTurnCursor)) : nullptr;
    } else {
        CRect frame;
        CWnd* grandparent = Grandparent(this);
        if (!grandparent || !GetRectInContainer(&frame))
            return;
        grandparent->ScreenToClient(&point);
        CRectTracker tracker(&frame, kTrackerStyle);
        tracker.m_nHandleSize = kHandleSize;
        if (LPCTSTR sizing = SizingCursor(tracker.HitTest(point)))
            cursor = LoadCursor(nullptr, sizing);
        else if (m_hResource)
            cursor = LoadCursor(m_hResource, MAKEINTRESOURCE(kMoveCursor));
    }
    if (cursor)
        SetCursor(cursor);
}

// Runs the whole drag before it returns. Whether Alt is down at the press settles if this is a
// turn or a move or resize; the mouse then only changes the rubber band, and the picture and frame
// change after the loop.
void CImageCtrl::TrackFrameDown(UINT nHitTest, CPoint point)
{
    using namespace imagectl_frametrack;
    CWnd* grandparent = Grandparent(this);
    CRect start;
    if (!m_bCtrlUIActive || !grandparent || !GetRectInContainer(&start))
        return;
    CPoint inContainer = point;
    grandparent->ScreenToClient(&inContainer);
    CRectTracker tracker(&start, kTrackerStyle);
    tracker.m_nHandleSize = kHandleSize;
    const int hit = tracker.HitTest(inContainer);
    // No cursor messages come while the mouse is captured, so the cursor chosen here lasts for the
    // drag.
    TrackFrameMove(nHitTest, point);
    // The loop's mouse messages carry this window's client coordinates, so the press is converted
    // to the same system before distances and angles are taken.
    CPoint press = point;
    ScreenToClient(&press);
    if (start.Width() == 0 || start.Height() == 0 || ::GetCapture())
        return;
    // The loop dispatches the host's messages, which may close the control: it stays alive until
    // the drag is over, and a control whose window went ends the drag without a change.
    struct Hold {
        explicit Hold(CImageCtrl* c) : ctl(c) { ctl->AddRef(); }
        ~Hold() { ctl->Release(); }
        CImageCtrl* ctl;
    } hold(this);
    // The handle is kept because the container's window may be destroyed during the loop; it can
    // be tested then without touching the window object.
    const HWND container = grandparent->GetSafeHwnd();
    SetCapture();
    // Pending painting is done before the first band is drawn. A later repaint would wipe part of
    // it, and the erasing XOR would then leave marks.
    UpdateWindow();
    const bool alt = s_keyDown(VK_MENU);
    const int w0 = start.Width(), h0 = start.Height();
    const int startAngle = PointAngle(w0 / 2, h0 / 2, press.x, press.y);

    CWindowDC dc(grandparent);
    dc.SetROP2(R2_XORPEN);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kTextColour);
    CPen pen(PS_SOLID, kPenWidth, kPenColour);
    CPen* oldPen = dc.SelectObject(&pen);

    CRect current = start;
    CRect previous(0, 0, 0, 0);
    bool moved = false;
    double turn = 0.0;
    POINT corners[4] = {}, previousCorners[4] = {};
    Readout readout;
    // Before the first move all the corners are zero, so the first two coincide and there is no
    // shape to erase.
    auto drawn = [](const POINT c[4]) { return c[0].x != c[1].x || c[0].y != c[1].y; };

    auto follow = [&](CPoint pt) {
        if (alt) {
            const int angle = PointAngle(w0 / 2, h0 / 2, pt.x, pt.y);
            // The difference may be negative: from 350 to 10 degrees it is -340, the same turn as
            // 20, and the readout shows (10 - 350 + 360) % 360 = 20.
            turn = (angle - startAngle) * kPi / 180;
            RotateCorners(corners, start, turn);
            // The saved block contains the frame lines that were on the screen when it was taken.
            // It must go back before any line is drawn or erased, and the next block is saved only
            // after both, or the XOR would leave stray pixels.
            readout.Restore(dc);
            DrawCorners(dc, corners);
            if (drawn(previousCorners))
                DrawCorners(dc, previousCorners);
            CPoint at = pt;
            ClientToScreen(&at);
            grandparent->ScreenToClient(&at);
            readout.Show(dc, at, (angle - startAngle + 360) % 360);
            std::copy(corners, corners + 4, previousCorners);
            return;
        }
        // Computed from the rectangle at the press and the total distance, not from the last step,
        // so rounding does not add up.
        current = ResizeTrackedRect(hit, start, pt.x - press.x, pt.y - press.y, w0, h0);
        if (!previous.IsRectNull())
            DrawTrackFrame(&dc, previous);
        DrawTrackFrame(&dc, current);
        previous = current;
    };

    MSG msg;
    for (;;) {
        // A lost capture ends the drag as well, with the last rectangle drawn.
        if (!m_hWnd || ::GetCapture() != m_hWnd)
            break;
        // GetMessage returns 0 for the quit message, which is posted again so that the host's own
        // loop sees it too.
        if (!::GetMessage(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_RBUTTONDOWN || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)) {
            current = start;
            break;
        }
        // Other keys are swallowed, so the host does not act on them in the middle of a drag.
        if (msg.message == WM_KEYDOWN)
            continue;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            follow(CPoint(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)));
            if (msg.message == WM_LBUTTONUP)
                break;
            // Set by real moves only. A plain click also passes through follow when the button is
            // released, and the test after the loop then puts the start rectangle back.
            moved = true;
            continue;
        }
        ::DispatchMessage(&msg);
    }
    ReleaseCapture();
    if (!m_hWnd || !::IsWindow(container)) {
        // With a window gone there is nothing to erase, but the pen must still leave the DC before
        // it is destroyed.
        dc.SelectObject(oldPen);
        return;
    }

    if (alt) {
        readout.Restore(dc);
        if (drawn(previousCorners))
            DrawCorners(dc, previousCorners);
        dc.SelectObject(oldPen);
        // Alt has to be held to the end; letting go of it before the button drops the turn.
        if (s_keyDown(VK_MENU)) {
            m_ptTrace = CPoint(-1, -1);
            if (HasPicture())
                ApplyRotate(turn);
        }
        return;
    }
    if (!previous.IsRectNull())
        DrawTrackFrame(&dc, previous);
    dc.SelectObject(oldPen);
    if (!moved)
        current = start;
    // An inverted rectangle means that an edge passed its opposite, and the picture is mirrored to
    // match. The two tests are independent, so a corner dragged past both edges mirrors both ways.
    // They must precede NormalizeRect, which turns 100 to 40 into 40 to 100 and loses the sign.
    if (current.right < current.left) {
        m_ptTrace = CPoint(-1, -1);
        if (HasPicture())
            ApplyMirror(DIB_MIRROR_HORZ);
    }
    if (current.bottom < current.top) {
        m_ptTrace = CPoint(-1, -1);
        if (HasPicture())
            ApplyMirror(DIB_MIRROR_VERT);
    }
    current.NormalizeRect();
    if (current.Width() < kMinSide)
        current.right = current.left + kMinSide;
    if (current.Height() < kMinSide)
        current.bottom = current.top + kMinSide;
    SetRectInContainer(&current);
    // The undo record keeps the frame at the press and the final one, both converted by
    // ContainerToHost. The conversion works on the pair's copies, after SetRectInContainer has
    // used the container's coordinates.
    auto* frame = new FrameRectPair{start, current};
    ContainerToHost(frame->before);
    ContainerToHost(frame->after);
    PushUndo(new UndoRecord(IMGUNDO_FRAME, frame));
}
