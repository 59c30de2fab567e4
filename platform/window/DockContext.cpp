// The docking context: moving a bar by its gripper or its floating frame's caption, sizing a floating
// bar by its frame's borders, with an inverted outline drawn on the desktop while the mouse moves.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <memory>

#include "platform/gdi/QtSurface.h"
#include "platform/window/ControlBar.h"
#include "platform/window/WndImpl.h"

namespace mvwin {
namespace {
// Runs a mouse-driven drag or resize of a control bar and draws its outline by inverting screen
// pixels. StartDrag or StartResize prepares four rectangles through InitLoop, then Track blocks in
// its own message loop and feeds mouse moves to Move or Stretch, which end in DrawFocusRect.
// Drawing goes into a screet-sized image whose changes are passed on to the windows beneath and to
// a marking window on top. Releasing the left button leads to EndDrag or EndResize, which must
// clean up through CancelLoop before docking, floating or laying out the bar.
std::atomic<int> g_desktopLocks{0};
}
bool UpdatesLocked()
{
    return g_desktopLocks.load() > 0;
}
} // namespace mvwin

// A second lock fails with FALSE while the first is held, so the counter is only ever 0 or 1.
BOOL MvLockDesktopUpdate(BOOL bLock)
{
    if (bLock) {
        int expected = 0;
        // Only one lock at a time, as the system allows.
        return mvwin::g_desktopLocks.compare_exchange_strong(expected, 1) ? TRUE : FALSE;
    }
    // Storing zero instead of counting down keeps an unlock without a lock from driving the value
    // negative.
    mvwin::g_desktopLocks.store(0);
    return TRUE;
}

// The rectangle starts at 0,0, so right and bottom are also the width and height; CMvDesktopDC
// sizes its image from them. A null pointer is ignored.
void MvGetDesktopRect(LPRECT lpRect)
{
    if (lpRect)
        *lpRect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// TRUE means the rectangle was moved. FALSE covers both a null pointer and a rectangle that
// already overlaps some screen, even partly; that one is left as it is.
BOOL MvMoveOntoScreen(LPRECT lpRect)
{
    if (!lpRect)
        return FALSE;
    // RECT excludes its right and bottom edges while QRect's corner form includes them, hence the
    // -1 here and the +1 when the limits are worked out below.
    QRect r(QPoint(lpRect->left, lpRect->top), QPoint(lpRect->right - 1, lpRect->bottom - 1));
    std::vector<QRect> screens;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        for (QScreen* s : QGuiApplication::screens())
            screens.push_back(s->geometry());
    // Without a GUI application there are no screens to ask for, so the desktop rectangle stands
    // in as the single screen and the list is never empty below.
    if (screens.empty()) {
        RECT desk;
        MvGetDesktopRect(&desk);
        screens.emplace_back(QPoint(desk.left, desk.top), QPoint(desk.right - 1, desk.bottom - 1));
    }
    for (const QRect& s : screens)
        if (s.intersects(r))
            return FALSE;
    // The screen whose edge lies closest to the rectangle's centre.
    auto distance = [&](const QRect& s) {
        // An axis on which the centre lies within the screen's span adds nothing. For a screen
        // spanning 0..1919 by 0..1079 and a centre at (2019, 500), dx is 100, dy is 0 and the
        // result is 10000. Squares are enough for comparing.
        QPoint c = r.center();
        long long dx = c.x() < s.left() ? s.left() - c.x() : (c.x() > s.right() ? c.x() - s.right() : 0);
        long long dy = c.y() < s.top() ? s.top() - c.y() : (c.y() > s.bottom() ? c.y() - s.bottom() : 0);
        return dx * dx + dy * dy;
    };
    const QRect* best = &screens.front();
    for (const QRect& s : screens)
        if (distance(s) < distance(*best))
            best = &s;
    // Widened before subtracting, since the difference of two extreme LONG values would not fit a
    // LONG.
    long long w = static_cast<long long>(lpRect->right) - lpRect->left;
    long long h = static_cast<long long>(lpRect->bottom) - lpRect->top;
    // The upper limit is the last position at which the whole width still fits: on a screen 1920
    // wide, a rectangle 300 wide at 2500 moves to 1620. If it is wider than the screen, that limit
    // would fall below the lower one, which std::clamp does not permit; the maximum then pins the
    // left edge to the screen's left.
    long long left = std::clamp<long long>(lpRect->left, best->left(),
                                           mv_max<long long>(best->left(), best->right() + 1 - w));
    long long top = std::clamp<long long>(lpRect->top, best->top(),
                                          mv_max<long long>(best->top(), best->bottom() + 1 - h));
    lpRect->left = static_cast<LONG>(left);
    lpRect->top = static_cast<LONG>(top);
    // The size is kept, except that an edge beyond the largest LONG is cut off there.
    lpRect->right = static_cast<LONG>(mv_min<long long>(left + w, 0x7FFFFFFF));
    lpRect->bottom = static_cast<LONG>(mv_min<long long>(top + h, 0x7FFFFFFF));
    return TRUE;
}

// ---- the desktop context
// -------------------------------------------------------------------------------------

namespace mvdesk {
namespace {

// What has been inverted on the desktop, shown above every window: the toolkit's own widgets inside
// windows (lists, edits) keep no backing image that an inversion could reach.
class MarksWindow : public QWidget {
public:
    // The flags and attributes keep this window from taking focus or mouse input, so the drag
    // beneath it goes on undisturbed while it stays on top.
    MarksWindow()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                               Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                               Qt::WindowDoesNotAcceptFocus)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Shows the marked screen area, or nothing when it is empty.
    void ShowMarks(const QRegion& marked)
    {
        if (marked.isEmpty()) {
            hide();
            return;
        }
        // The window covers just the bounding box, and the mask cuts it down to the marked pixels.
        // A mask is in widget coordinates, so a box at (100, 50) shifts the region by (-100, -50).
        // It is set before show() so that the full black box does not appear first.
        const QRect box = marked.boundingRect();
        setGeometry(box);
        setMask(marked.translated(-box.topLeft()));
        if (!isVisible())
            show();
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

// What has been inverted on the desktop: a screen-sized image, black where nothing was drawn. A change
// is passed on to every window under it as the same inversion of its backing image, and the whole
// of it is marked above every window.
struct DesktopOverlay {
    QImage image;
    QImage shown; // the state the windows were last given
    QRegion marked; // where image is not black
    std::unique_ptr<MarksWindow> marks;
    std::recursive_mutex lock;
};

// The drawn pixels of the image in the area, as a region of row runs.
QRegion DrawnIn(const QImage& image, const QRect& area)
{
    QRegion out;
    // The area must already be clipped to the image, because rows and pixels are read without a
    // bounds check; PassOn does the clipping.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right();) {
            // The alpha byte is masked out: the image is filled with opaque black, which would
            // otherwise count as drawn.
            if (!(row[x] & 0x00FFFFFFu)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x <= area.right() && (row[x] & 0x00FFFFFFu))
                ++x;
            out += QRect(start, y, x - start, 1);
        }
    }
    return out;
}

// Parents come before their children. A hidden or not yet created window is skipped with its whole
// subtree. The shared pointers keep the records alive while the caller works through the list.
void CollectWindows(HWND parent, std::vector<std::shared_ptr<mvwin::WndRec>>& out)
{
    for (auto& w : mvwin::ChildrenOf(parent)) {
        if (!(w->style & WS_VISIBLE) || !w->created)
            continue;
        out.push_back(w);
        CollectWindows(w->hwnd, out);
    }
}

// Applies the difference between the image and its last passed-on state to each window by XOR.
// Drawing an outline and then erasing it therefore restores the old pixels, as long as the window
// has not repainted them in between.
void PassOn(DesktopOverlay& overlay, const QRect& changed)
{
    QRect area = changed & overlay.image.rect();
    if (area.isEmpty())
        return;
    std::vector<std::shared_ptr<mvwin::WndRec>> windows;
    CollectWindows(nullptr, windows);
    for (auto& w : windows) {
        POINT origin = mvwin::ClientOriginOnScreen(*w);
        std::lock_guard<std::recursive_mutex> g(w->lock);
        if (w->image.isNull())
            continue;
        // From here on origin is the screen position of the image's first point, which may differ
        // from the client area's origin.
        origin.x += w->imageOrigin.x();
        origin.y += w->imageOrigin.y();
        QRect onScreen(QPoint(origin.x, origin.y), MvImagePoints(w->image));
        QRect part = onScreen & area;
        if (part.isEmpty())
            continue;
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const auto* now = reinterpret_cast<const QRgb*>(overlay.image.constScanLine(y));
            const auto* was = reinterpret_cast<const QRgb*>(overlay.shown.constScanLine(y));
            for (int x = part.left(); x <= part.right(); ++x) {
                // If a pixel goes from 000000 to FFFFFF, turn is FFFFFF and a window pixel 123456
                // becomes EDCBA9; the reverse change brings 123456 back. Masking leaves the window
                // image's alpha alone.
                const QRgb turn = (now[x] ^ was[x]) & 0x00FFFFFFu;
                if (!turn)
                    continue;
                // Every image pixel of the point turns alike (the image may be of a finer scale).
                const QRect pixels = MvImagePixels(w->image, QRect(x - origin.x, y - origin.y, 1, 1));
                for (int iy = pixels.top(); iy <= pixels.bottom(); ++iy) {
                    auto* dst = reinterpret_cast<QRgb*>(w->image.scanLine(iy));
                    for (int ix = pixels.left(); ix <= pixels.right(); ++ix)
                        dst[ix] ^= turn;
                }
            }
        }
        // Present gets client coordinates. With a client origin of 100 and an image origin of -4,
        // origin.x is 96; a part starting at 110 is 14 in the image and 10 in the client area.
        mvwin::Present(*w, QRegion(part.translated(-origin.x, -origin.y).translated(w->imageOrigin)));
    }
    // The new state is recorded only after the window loop, so that overlapping windows all get
    // the same difference. Without this copy the next change would apply the old inversion again.
    // The factor 4 is the bytes per RGB32 pixel.
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::memcpy(overlay.shown.scanLine(y) + area.left() * 4,
                    overlay.image.constScanLine(y) + area.left() * 4, static_cast<size_t>(area.width()) * 4);
    // Widgets may be touched only on the GUI thread and with a QApplication; elsewhere the window
    // images are still updated, but no marks are shown.
    if (!mvwin::IsGuiThread() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // Taking the area out first lets erased pixels leave the region; those still drawn are then
    // added back.
    overlay.marked = (overlay.marked - area) + DrawnIn(overlay.image, area);
    if (!overlay.marks)
        overlay.marks = std::make_unique<MarksWindow>();
    overlay.marks->ShowMarks(overlay.marked);
}

} // namespace
} // namespace mvdesk

CMvDesktopDC::CMvDesktopDC()
{
    RECT desk;
    MvGetDesktopRect(&desk);
    auto overlay = std::make_shared<mvdesk::DesktopOverlay>();
    overlay->image = QImage(desk.right, desk.bottom, QImage::Format_RGB32);
    overlay->image.fill(0xFF000000u);
    // The two images share their pixels until one is written to, at which point QImage gives the
    // writer its own copy.
    overlay->shown = overlay->image;
    auto surface = std::make_shared<MvSurface>();
    surface->image = &overlay->image;
    surface->lock = &overlay->lock;
    // The surface holds plain pointers into the overlay. The callback's shared pointer keeps the
    // overlay, and with it the image and the lock, alive as long as the surface keeps the
    // callback.
    surface->changed = [overlay](const QRect& r) { mvdesk::PassOn(*overlay, r); };
    AttachSurface(surface);
}

CMvDesktopDC::~CMvDesktopDC() = default;

// ---- CDockContext
// -------------------------------------------------------------------------------------------

namespace mvbar {
namespace {

// The mask holds both horizontal sides, top and bottom, so either bit is enough; Vert does the
// same for left and right.
bool Horz(DWORD style)
{
    return (style & CBRS_ORIENT_HORZ) != 0;
}
bool Vert(DWORD style)
{
    return (style & CBRS_ORIENT_VERT) != 0;
}

// Moves the rectangle so that the point lies inside it.
void BringPointInside(CRect& rect, CPoint pt)
{
    // A point on an edge counts as inside. For a rectangle from 10 to 110 and a point at 150, dx
    // is 40 and the rectangle becomes 50 to 150.
    int dx = pt.x < rect.left ? pt.x - rect.left : (pt.x > rect.right ? pt.x - rect.right : 0);
    int dy = pt.y < rect.top ? pt.y - rect.top : (pt.y > rect.bottom ? pt.y - rect.bottom : 0);
    rect.OffsetRect(dx, dy);
}

} // namespace

} // namespace mvbar

CDockContext::CDockContext(CControlBar* pBar) : m_pBar(pBar), m_pDockSite(pBar ? pBar->m_pDockSite : nullptr)
{
}

CDockContext::~CDockContext()
{
    delete m_pDC;
}

void CDockContext::InitLoop()
{
    // What is waiting to be painted is painted now, before the screen is locked.
    MSG msg;
    while (::PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
        ::DispatchMessage(&msg);
    // The dock site and styles are read afresh for each operation, since they may have changed
    // since the context was made.
    m_pDockSite = m_pBar->m_pDockSite;
    m_dwDockStyle = m_pBar->m_dwDockStyle;
    m_dwStyle = m_pBar->m_dwStyle & CBRS_ALIGN_ANY;
    // An empty last rectangle with zero thickness tells the first DrawFocusRect that there is no
    // earlier outline to erase.
    m_rectLast.SetRectEmpty();
    m_sizeLast = CSize(0, 0);
    m_bDitherLast = FALSE;
    m_bFlip = FALSE;
    m_bForceFrame = FALSE;
    MvLockDesktopUpdate(TRUE);
    delete m_pDC;
    m_pDC = new CMvDesktopDC;
}

// The outline is erased first, while the desktop DC still exists. The capture is released only if
// the bar holds it, because Track also comes here when another window has the mouse. Clearing the
// pointer turns later DrawFocusRect calls into no-ops.
void CDockContext::CancelLoop()
{
    if (m_pDC)
        DrawFocusRect(TRUE);
    if (::GetCapture() == m_pBar->m_hWnd)
        ::ReleaseCapture();
    MvLockDesktopUpdate(FALSE);
    delete m_pDC;
    m_pDC = nullptr;
}

void CDockContext::StartDrag(CPoint pt)
{
    m_bDragging = TRUE;
    InitLoop();
    CRect rect;
    m_pBar->GetWindowRect(&rect);
    m_ptLast = pt;
    CSize horz, vert, floatH, floatV;
    // A dynamic bar is asked for its docked and floating layouts separately; for a fixed one,
    // docked and floating sizes are the same in each orientation.
    if (m_pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) {
        horz = m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_HORZDOCK);
        vert = m_pBar->CalcDynamicLayout(0, LM_VERTDOCK);
        floatH = m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH);
        floatV = m_pBar->CalcDynamicLayout(0, LM_MRUWIDTH);
    } else {
        horz = floatH = m_pBar->CalcFixedLayout(FALSE, TRUE);
        vert = floatV = m_pBar->CalcFixedLayout(FALSE, FALSE);
    }
    m_rectDragHorz = CRect(rect.TopLeft(), horz);
    m_rectDragVert = CRect(rect.TopLeft(), vert);
    m_rectFrameDragHorz = CRect(rect.TopLeft(), floatH);
    m_rectFrameDragVert = CRect(rect.TopLeft(), floatV);
    CMiniFrameWnd::CalcBorders(&m_rectFrameDragHorz);
    CMiniFrameWnd::CalcBorders(&m_rectFrameDragVert);
    // A rectangle of the other orientation may miss the mouse. A bar 300 by 30 at the origin,
    // grabbed at (250, 10), has a vertical rectangle 30 wide, which moves right by 220 so that its
    // right edge meets the mouse.
    for (CRect* r : {&m_rectDragHorz, &m_rectDragVert, &m_rectFrameDragHorz, &m_rectFrameDragVert})
        mvbar::BringPointInside(*r, pt);
    m_dwOverDockStyle = CanDock();
    // A move by zero distance draws the first outline before Track starts to wait for messages.
    Move(pt);
    Track();
}

// All four rectangles move together, so switching between docked and floating or between
// orientations shows an outline that has kept up with the mouse. While m_bForceFrame is set, no
// docking place is looked for.
void CDockContext::Move(CPoint pt)
{
    CPoint d = pt - m_ptLast;
    m_rectDragHorz.OffsetRect(d);
    m_rectDragVert.OffsetRect(d);
    m_rectFrameDragHorz.OffsetRect(d);
    m_rectFrameDragVert.OffsetRect(d);
    m_ptLast = pt;
    m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
    DrawFocusRect();
}

// Returns the docking style found at the current rectangles, or 0 for floating. The bar's own
// orientation, reversed while m_bFlip is set, is tried first, with the sides of the other
// orientation masked out.
DWORD CDockContext::CanDock()
{
    if (!m_pDockSite)
        return 0;
    bool horz = mvbar::Horz(m_dwStyle);
    if (m_bFlip)
        horz = !horz;
    DWORD dock = 0;
    if (horz && mvbar::Horz(m_dwDockStyle))
        dock = m_pDockSite->CanDock(m_rectDragHorz, m_dwDockStyle & ~CBRS_ORIENT_VERT);
    else if (mvbar::Vert(m_dwDockStyle))
        dock = m_pDockSite->CanDock(m_rectDragVert, m_dwDockStyle & ~CBRS_ORIENT_HORZ);
    // A horizontal bar dragged to the left edge finds no top or bottom dock, so left and right are
    // tried with both rectangles, and a side counts only if both give the same answer. While
    // flipped this second try is skipped, keeping the orientation asked for.
    if (!m_bFlip) {
        // Either orientation will do when both rectangles agree on the side.
        if (dock == 0 && mvbar::Horz(m_dwDockStyle)) {
            DWORD a = m_pDockSite->CanDock(m_rectDragVert, m_dwDockStyle & ~CBRS_ORIENT_VERT);
            DWORD b = m_pDockSite->CanDock(m_rectDragHorz, m_dwDockStyle & ~CBRS_ORIENT_VERT);
            dock = a == b ? b : 0;
        }
        if (dock == 0 && mvbar::Vert(m_dwDockStyle)) {
            DWORD a = m_pDockSite->CanDock(m_rectDragHorz, m_dwDockStyle & ~CBRS_ORIENT_HORZ);
            DWORD b = m_pDockSite->CanDock(m_rectDragVert, m_dwDockStyle & ~CBRS_ORIENT_HORZ);
            dock = a == b ? b : 0;
        }
    }
    return dock;
}

// Repeats the query for a style that CanDock returned, with the matching rectangle, this time to
// obtain the dock bar itself. Null means no site or no bar was found.
CDockBar* CDockContext::GetDockBar(DWORD dwOverDockStyle)
{
    CDockBar* bar = nullptr;
    if (!m_pDockSite)
        return nullptr;
    if (mvbar::Horz(dwOverDockStyle))
        m_pDockSite->CanDock(m_rectDragHorz, dwOverDockStyle & ~CBRS_ORIENT_VERT, &bar);
    else if (mvbar::Vert(dwOverDockStyle))
        m_pDockSite->CanDock(m_rectDragVert, dwOverDockStyle & ~CBRS_ORIENT_HORZ, &bar);
    return bar;
}

void CDockContext::DrawFocusRect(BOOL bRemoveRect)
{
    if (!m_pDC)
        return;
    CSize size(GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER));
    CRect rect;
    CBrush white;
    white.CreateSolidBrush(RGB(255, 255, 255));
    CBrush* dither = nullptr;
    CBrush halftone;
    WORD pattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    CBitmap bits;
    bits.CreateBitmap(8, 8, 1, 1, pattern);
    halftone.CreatePatternBrush(&bits);
    dither = &halftone;
    CBrush* brush = &white;
    bool docked = mvbar::Horz(m_dwOverDockStyle) || mvbar::Vert(m_dwOverDockStyle);
    if (mvbar::Horz(m_dwOverDockStyle)) {
        rect = m_rectDragHorz;
    } else if (mvbar::Vert(m_dwOverDockStyle)) {
        rect = m_rectDragVert;
    } else {
        // Floating: the frame's thick outline, in halftone.
        size = CSize(GetSystemMetrics(SM_CXFRAME) - 1, GetSystemMetrics(SM_CYFRAME) - 1);
        bool horz = (mvbar::Horz(m_dwStyle) && !m_bFlip) || (mvbar::Vert(m_dwStyle) && m_bFlip);
        rect = horz ? m_rectFrameDragHorz : m_rectFrameDragVert;
        brush = dither;
    }
    // Zero thickness makes this call erase the previous outline without leaving a new one.
    if (bRemoveRect)
        size = CSize(0, 0);
    if (docked)
        rect.InflateRect(-1, -1);
    // The previous outline is undone by inverting it again, so its rectangle, thickness and brush
    // must be the ones it was drawn with; the three members set below keep them for the next call.
    m_pDC->DrawDragRect(&rect, size, &m_rectLast, m_sizeLast, brush, m_bDitherLast ? dither : &white);
    m_rectLast = rect;
    m_sizeLast = size;
    m_bDitherLast = brush == dither;
}

// Key repeat sends the same state many times; returning early avoids a new dock search and redraw
// for each. The flag points to a member that CanDock or the line below reads, so it must be set
// first.
void CDockContext::UpdateState(BOOL* pFlag, BOOL bNewValue)
{
    if (*pFlag == bNewValue)
        return;
    *pFlag = bNewValue;
    m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
    DrawFocusRect();
}

// Control forces a floating frame and Shift swaps the orientation, each only for as long as it is
// held.
void CDockContext::OnKey(int nChar, BOOL bDown)
{
    if (nChar == VK_CONTROL)
        UpdateState(&m_bForceFrame, bDown);
    if (nChar == VK_SHIFT)
        UpdateState(&m_bFlip, bDown);
}

void CDockContext::EndDrag()
{
    // Comes first so that the outline is gone and updates are unlocked before the bar moves. The
    // rectangles and the docking style survive it and decide what follows.
    CancelLoop();
    if (!m_pDockSite)
        return;
    if (m_dwOverDockStyle != 0) {
        CDockBar* dock = GetDockBar(m_dwOverDockStyle);
        if (!dock)
            return;
        CRect rect = mvbar::Vert(m_dwOverDockStyle) ? m_rectDragVert : m_rectDragHorz;
        UINT id = static_cast<UINT>(dock->GetDlgCtrlID());
        // Only the standard dock bars are remembered. The position is kept in the dock bar's
        // client coordinates, so it still fits after the main window has moved; ToggleDocking
        // turns it back into screen coordinates.
        if (id >= AFX_IDW_DOCKBAR_TOP && id <= AFX_IDW_DOCKBAR_BOTTOM) {
            m_uMRUDockID = id;
            m_rectMRUDockPos = rect;
            dock->ScreenToClient(&m_rectMRUDockPos);
        }
        m_pDockSite->DockControlBar(m_pBar, dock, &rect);
        m_pDockSite->RecalcLayout();
    } else if ((m_pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) || (mvbar::Horz(m_dwStyle) && !m_bFlip) ||
               (mvbar::Vert(m_dwStyle) && m_bFlip)) {
        // Top alignment stands for a horizontal frame, which dynamic bars take in either
        // orientation; the branch below uses left for a vertical one. Position and style are kept
        // for ToggleDocking.
        m_dwMRUFloatStyle = CBRS_ALIGN_TOP | (m_dwDockStyle & CBRS_FLOAT_MULTI);
        m_ptMRUFloatPos = m_rectFrameDragHorz.TopLeft();
        m_pDockSite->FloatControlBar(m_pBar, m_ptMRUFloatPos, m_dwMRUFloatStyle);
    } else {
        m_dwMRUFloatStyle = CBRS_ALIGN_LEFT | (m_dwDockStyle & CBRS_FLOAT_MULTI);
        m_ptMRUFloatPos = m_rectFrameDragVert.TopLeft();
        m_pDockSite->FloatControlBar(m_pBar, m_ptMRUFloatPos, m_dwMRUFloatStyle);
    }
}

void CDockContext::StartResize(int nHitTest, CPoint pt)
{
    m_bDragging = FALSE;
    InitLoop();
    m_ptLast = pt;
    m_nHitTest = nHitTest;
    DWORD side = m_pBar->IsFloating() ? 0 : (m_pBar->m_dwStyle & CBRS_ALIGN_ANY);
    CSize size = !side                       ? m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH)
                 : (side & CBRS_ORIENT_VERT) ? m_pBar->CalcDynamicLayout(0, LM_VERTDOCK)
                                             : m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_HORZDOCK);
    CRect rect;
    m_pBar->GetWindowRect(&rect);
    // While resizing, the four rectangles hold the requested size, the actual size, the actual frame
    // and the frame's borders.
    m_rectDragHorz = m_rectDragVert = m_rectFrameDragHorz = CRect(rect.TopLeft(), size);
    CMiniFrameWnd::CalcBorders(&m_rectFrameDragHorz);
    // Only this rectangle's size matters: an actual size of 200 by 40 in a frame of 208 by 66
    // gives borders of 8 by 26.
    m_rectFrameDragVert = CRect(0, 0, m_rectFrameDragHorz.Width() - m_rectDragVert.Width(),
                                m_rectFrameDragHorz.Height() - m_rectDragVert.Height());
    // A docked bar keeps the thin outline of its own side.
    m_dwOverDockStyle = side ? CanDock() : 0;
    Stretch(pt);
    Track();
}

// The floor for the length asked of the layout: a border dragged past the opposite one could give
// a width of -15, which Stretch raises to 0.
int CDockContext::MinStretchLength() const
{
    return 0;
}

// Does nothing here. Stretch calls it once the rectangles are up to date and before the outline is
// drawn.
void CDockContext::OnStretched() {}

void CDockContext::Stretch(CPoint pt)
{
    CPoint d = pt - m_ptLast;
    int length;
    DWORD mode = LM_HORZ;
    // Sideways moves add up in the requested width, apart from the width the layout grants. If a
    // layout offers only 100 and 150, a request of 120 may still show 100, yet another 30 reaches
    // 150 because the first 20 were not lost.
    if (m_nHitTest == HTLEFT || m_nHitTest == HTRIGHT) {
        (m_nHitTest == HTLEFT ? m_rectDragHorz.left : m_rectDragHorz.right) += d.x;
        length = m_rectDragHorz.Width();
    } else {
        // Tells the layout that the length is a height, not a width.
        mode |= LM_LENGTHY;
        (m_nHitTest == HTTOP ? m_rectDragHorz.top : m_rectDragHorz.bottom) += d.y;
        length = m_rectDragHorz.Height();
    }
    length = mv_max(length, MinStretchLength());
    CSize s = m_pBar->CalcDynamicLayout(length, mode);
    CSize borders(m_rectFrameDragVert.Width(), m_rectFrameDragVert.Height());
    CRect& actual = m_rectDragVert;
    CRect& frame = m_rectFrameDragHorz;
    if (m_nHitTest == HTLEFT || m_nHitTest == HTTOP) {
        // The far corner stays.
        actual = CRect(actual.right - s.cx, actual.bottom - s.cy, actual.right, actual.bottom);
        m_rectDragHorz.top = m_rectDragHorz.bottom - s.cy;
        frame = CRect(frame.right - s.cx - borders.cx, frame.bottom - s.cy - borders.cy, frame.right,
                      frame.bottom);
    } else {
        actual = CRect(actual.left, actual.top, actual.left + s.cx, actual.top + s.cy);
        m_rectDragHorz.bottom = m_rectDragHorz.top + s.cy;
        frame = CRect(frame.left, frame.top, frame.left + s.cx + borders.cx, frame.top + s.cy + borders.cy);
    }
    m_ptLast = pt;
    OnStretched();
    DrawFocusRect();
}

void CDockContext::EndResize()
{
    CancelLoop();
    if (!m_pDockSite)
        return;
    if (m_pBar->IsFloating()) {
        // The floating size the stretch steps stored takes effect in a frame at the new place.
        m_pBar->CalcDynamicLayout(0, LM_HORZ | LM_COMMIT);
        m_pDockSite->FloatControlBar(m_pBar, m_rectFrameDragHorz.TopLeft(),
                                     CBRS_ALIGN_TOP | (m_dwDockStyle & CBRS_FLOAT_MULTI) | CBRS_SIZE_DYNAMIC);
    } else {
        // A docked bar has no frame to place, so a new layout of the site is enough.
        m_pDockSite->RecalcLayout();
    }
}

void CDockContext::ToggleDocking()
{
    if (!m_pDockSite)
        return;
    if (m_pBar->IsFloating()) {
        // A bar that allows no docking side stays floating.
        if (!(m_pBar->m_dwDockStyle & CBRS_ALIGN_ANY))
            return;
        // An id of 0 means no dock bar is remembered, and the cast gives null if the id belongs to
        // another kind of bar. Either way the bar is redocked without a given place.
        CDockBar* dock =
            m_uMRUDockID ? dynamic_cast<CDockBar*>(m_pDockSite->GetControlBar(m_uMRUDockID)) : nullptr;
        if (dock) {
            CRect rect = m_rectMRUDockPos;
            dock->ClientToScreen(&rect);
            m_pDockSite->ReDockControlBar(m_pBar, dock, &rect);
        } else {
            m_pDockSite->ReDockControlBar(m_pBar, nullptr, nullptr);
        }
        m_pDockSite->RecalcLayout();
    } else {
        CPoint pt = m_ptMRUFloatPos;
        // A negative coordinate counts as no remembered floating place; the remembered dock
        // position, taken relative to the bar's parent, is used instead.
        if (pt.x < 0 || pt.y < 0) {
            pt = m_rectMRUDockPos.TopLeft();
            m_pBar->GetParent()->ClientToScreen(&pt);
        }
        DWORD style = m_dwMRUFloatStyle ? m_dwMRUFloatStyle : CBRS_ALIGN_TOP;
        m_pDockSite->FloatControlBar(m_pBar, pt, style);
    }
}

// Returns TRUE only when the button release completed the operation. Losing the capture, or a quit
// message, ends in CancelLoop and leaves the bar where it was.
BOOL CDockContext::Track()
{
    // Someone else holds the mouse: nothing starts.
    if (::GetCapture() != nullptr) {
        CancelLoop();
        return FALSE;
    }
    HWND bar = m_pBar->m_hWnd;
    m_pBar->SetCapture();
    while (::GetCapture() == bar) {
        MSG msg;
        if (!::GetMessage(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        switch (msg.message) {
        case WM_LBUTTONUP:
            // Both calls run CancelLoop themselves, hence the return that bypasses the one after
            // the loop.
            if (m_bDragging)
                EndDrag();
            else
                EndResize();
            return TRUE;
        case WM_MOUSEMOVE: {
            // Mouse positions arrive relative to the message's window and can be negative under
            // capture, so they are read as signed values and converted to the screen coordinates
            // the rectangles use.
            CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            ::ClientToScreen(msg.hwnd, &pt);
            if (m_bDragging)
                Move(pt);
            else
                Stretch(pt);
            break;
        }
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (m_bDragging)
                OnKey(static_cast<int>(msg.wParam), msg.message == WM_KEYDOWN);
            break;
        case WM_RBUTTONDOWN:
            break;
        default:
            ::DispatchMessage(&msg);
            break;
        }
    }
    CancelLoop();
    return FALSE;
}
