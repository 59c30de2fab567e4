// Painting: the invalid area of each window, WM_PAINT contexts, client and window contexts that draw
// into the backing image from any thread, and scrolling of the image.
#include <QCoreApplication>
#include <QMetaObject>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include "platform/gdi/QtSurface.h"
#include "platform/window/WindowDC.h"
#include "platform/window/WndImpl.h"

namespace mvwin {

namespace {

// The part of the client area the backing image holds.
QRegion ClientArea(WndRec& w)
{
    // The image need not start at the client's corner: with origin 0, 500 and a size of 300 by 200
    // it covers client rows 500 to 699.
    return QRegion(QRect(w.imageOrigin, MvImagePoints(w.image)));
}

std::shared_ptr<MvSurface> MakeSurface(const std::shared_ptr<WndRec>& w, std::optional<QRegion> clip)
{
    auto s = std::make_shared<MvSurface>();
    s->image = &w->image;
    s->lock = &w->lock;
    s->hwnd = w->hwnd;
    // The image's place follows the window: a context made before the visible part moved draws
    // at its client places after.
    s->imageOrigin = &w->imageOrigin;
    // No value means no clipping, while an empty region clips everything away.
    s->clip = std::move(clip);
    // The context keeps the window's record (image, lock and origin) alive, also when the window
    // is destroyed while another thread still draws.
    s->changed = [w](const QRect& r) { PresentImagePart(*w, r); };
    return s;
}

HDC MakeDc(const std::shared_ptr<WndRec>& w, std::optional<QRegion> clip)
{
    CDC tmp;
    if (!tmp.AttachSurface(MakeSurface(w, std::move(clip))))
        return nullptr;
    // Detach hands the handle to the caller, so the temporary does not delete it; the caller must
    // free it, as EndPaint and ReleaseDC do.
    return tmp.Detach();
}

HBRUSH BackgroundBrush(WndRec& w)
{
    if (w.background == reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(-1)))
        return nullptr; // the class has no background: the window erases itself
    // A class without a brush gets the window colour; only the value -1 above turns erasing off.
    if (!w.background)
        return GetSysColorBrush(COLOR_WINDOW);
    auto v = reinterpret_cast<ULONG_PTR>(w.background);
    // Small values are colour numbers in disguise: 6 stands for system colour 5, COLOR_WINDOW. The
    // offset of one keeps colour 0 apart from a null brush.
    if (v > 0 && v <= 31) // a system colour number + 1
        return GetSysColorBrush(static_cast<int>(v - 1));
    return w.background;
}

} // namespace

// Regions of more rectangles than this are merged into their bounding rectangle: adding to a
// region costs its number of rectangles, and many small areas cost more than one large repaint.
constexpr int kMaxAreaRects = 64;

// Adds area to the region and keeps it at no more than kMaxAreaRects rectangles. The result may
// cover more than was asked for: 40 separate rectangles added to 40 others make 80, which become
// one bounding rectangle.
void AddArea(QRegion& to, const QRegion& area)
{
    to += area.rectCount() > kMaxAreaRects ? QRegion(area.boundingRect()) : area;
    if (to.rectCount() > kMaxAreaRects)
        to = QRegion(to.boundingRect());
}

void Present(WndRec& w, const QRegion& area)
{
    // The lock is recursive, because PresentImagePart and ScrollWindow call this while they hold
    // it.
    std::lock_guard<std::recursive_mutex> g(w.lock);
    QWidget* client = w.client;
    if (!client || area.isEmpty())
        return;
    // While a request is pending, the user-interface thread adds to the gathered area too instead
    // of updating at once.
    if (IsGuiThread() && !w.presentPending) {
        QRegion shown;
        AddArea(shown, area);
        client->update(shown);
        return;
    }
    // Drawing on other threads gathers into one area that the user-interface thread shows with
    // one update: however much is drawn between two of its turns, at most one request per window
    // waits in its queue.
    AddArea(w.presentArea, area);
    // The request already queued will take the area just added.
    if (w.presentPending)
        return;
    w.presentPending = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [hwnd = w.hwnd] {
            // The queued call carries the handle and looks the record up again, since the window
            // may be destroyed before its turn comes.
            std::shared_ptr<WndRec> rec = FindWnd(hwnd);
            if (!rec)
                return;
            std::lock_guard<std::recursive_mutex> hold(rec->lock);
            QRegion shown;
            // The swap empties the gathered area, and the flag is cleared under the same lock, so
            // drawing after this point starts a new request and no area is lost.
            shown.swap(rec->presentArea);
            rec->presentPending = false;
            if (rec->client)
                rec->client->update(shown);
        },
        Qt::QueuedConnection);
}

// Called through a surface's changed hook with the part drawn, in image coordinates.
void PresentImagePart(WndRec& w, const QRect& imagePart)
{
    std::lock_guard<std::recursive_mutex> g(w.lock);
    const QRect client = imagePart.translated(w.imageOrigin);
    // A named picture drawn over is no longer what the image shows there.
    std::erase_if(w.sharp, [&](const WndRec::SharpPicture& s) { return s.rect.intersects(client); });
    Present(w, QRegion(client));
}

namespace {
// The window whose image a context draws on, with the context's surface; null for other contexts.
std::shared_ptr<WndRec> WindowOfContext(HDC hdc, std::shared_ptr<MvSurface>* surface)
{
    *surface = MvGetSurface(hdc);
    if (!*surface || !(*surface)->hwnd)
        return nullptr;
    auto rec = FindWnd((*surface)->hwnd);
    // The image is compared as well, so that a surface which names the window but draws on another
    // image does not count.
    return rec && (*surface)->image == &rec->image ? rec : nullptr;
}
} // namespace

// Copies what the window's image holds under a device rectangle; the result is null for a context
// that does not draw on a window. Take it before drawing the picture, for use as the under
// argument of AddSharpPicture.
QImage ImageUnder(HDC hdc, const QRect& deviceRect)
{
    std::shared_ptr<MvSurface> s;
    auto rec = WindowOfContext(hdc, &s);
    if (!rec)
        return QImage();
    std::lock_guard<std::recursive_mutex> g(rec->lock);
    return MvImagePointsCopy(rec->image, deviceRect.translated(s->Origin()));
}

// Records a picture so that PaintSharpPictures can draw it again at the screen's own resolution.
// Call it after the picture is drawn into the image: drawing reports to PresentImagePart, which
// drops recorded pictures that it touches.
void AddSharpPicture(HDC hdc, const QRect& deviceRect, const QIcon& icon, QIcon::Mode mode, const QImage& under)
{
    std::shared_ptr<MvSurface> s;
    auto rec = WindowOfContext(hdc, &s);
    // The background is later drawn into exactly this rectangle, so its size must match.
    if (!rec || icon.isNull() || under.size() != deviceRect.size())
        return;
    // A picture cut by the context's clipping shows as drawn.
    if (s->clip && !s->clip->contains(deviceRect))
        return;
    std::lock_guard<std::recursive_mutex> g(rec->lock);
    const QRect inImage = deviceRect.translated(s->Origin());
    // A picture that reaches past the image is not recorded and shows just as the image holds it.
    if (!QRect(QPoint(0, 0), MvImagePoints(rec->image)).contains(inImage))
        return;
    // Stored in client coordinates, the same as those PresentImagePart and ScrollWindow compare
    // with.
    const QRect client = inImage.translated(rec->imageOrigin);
    // The new picture replaces whatever it overlaps, so recorded pictures do not overlap one
    // another.
    std::erase_if(rec->sharp, [&](const WndRec::SharpPicture& p) { return p.rect.intersects(client); });
    rec->sharp.push_back(WndRec::SharpPicture{client, icon, mode, under});
}

void PaintSharpPictures(WndRec& w, QPainter& p, const QRegion& area)
{
    // The device drawn on at last: a screen's, or an image a widget is rendered into.
    const QPaintDevice* target = p.paintEngine() ? p.paintEngine()->paintDevice() : p.device();
    const qreal scale = target ? target->devicePixelRatioF() : 1.0;
    // At the image's own scale the image already holds them as they are.
    if (scale == 1.0 || w.sharp.empty())
        return;
    p.save();
    p.setClipRegion(area);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const WndRec::SharpPicture& s : w.sharp) {
        if (!area.intersects(s.rect))
            continue;
        // The saved background goes first to cover the image's coarser copy of the picture, which
        // would otherwise show through transparent parts of the icon.
        p.drawImage(QRectF(s.rect), s.under);
        // The pixmap is asked for at the target's scale: a 16 by 16 rectangle at scale 2 can use
        // 32 by 32 pixels.
        p.drawPixmap(s.rect, s.icon.pixmap(s.rect.size(), scale, s.mode));
    }
    p.restore();
}

void PresentAll(WndRec& w)
{
    Present(w, ClientArea(w));
}

void InvalidateRegion(WndRec& w, const QRegion& r, bool erase)
{
    {
        std::lock_guard<std::recursive_mutex> g(w.lock);
        // Parts outside the backing image are dropped, and a request wholly outside it neither
        // marks anything nor wakes the thread.
        QRegion add = r.intersected(ClientArea(w));
        if (add.isEmpty())
            return;
        AddArea(w.invalid, add);
        // The flag is only ever set here, so a later request without erasing does not cancel an
        // earlier one with it.
        if (erase)
            w.eraseNeeded = true;
    }
    // The window's thread may be waiting for messages and must wake to notice the area to paint.
    if (auto q = QueueOf(w.tid))
        WakeQueue(*q);
}

// Returns the invalid area and the erase flag and clears both in one step under the lock. Whatever
// another thread invalidates afterwards counts towards the next paint.
QRegion TakeInvalid(WndRec& w, bool* erase)
{
    std::lock_guard<std::recursive_mutex> g(w.lock);
    QRegion area = w.invalid;
    *erase = w.eraseNeeded;
    w.invalid = QRegion();
    w.eraseNeeded = false;
    return area;
}

void ValidateRegion(WndRec& w, const QRegion& r)
{
    std::lock_guard<std::recursive_mutex> g(w.lock);
    w.invalid -= r;
    // The erase request covers the whole invalid area, so it lapses only when none of that area is
    // left.
    if (w.invalid.isEmpty())
        w.eraseNeeded = false;
}

// Fills the region with the class background directly, without sending WM_ERASEBKGND; does nothing
// when the class has no background.
void EraseBackground(WndRec& w, const QRegion& r)
{
    HBRUSH brush = BackgroundBrush(w);
    if (!brush || r.isEmpty())
        return;
    // The surface needs shared ownership of the record, which the plain reference cannot give.
    auto rec = FindWnd(w.hwnd);
    if (!rec)
        return;
    CDC dc;
    dc.AttachSurface(MakeSurface(rec, r));
    for (const QRect& q : r) {
        RECT rc = MvFromQRect(q);
        dc.FillRect(&rc, CBrush::FromHandle(brush));
    }
}

void EraseForDc(WndRec& w, HDC hdc)
{
    auto s = MvGetSurface(hdc);
    if (!s)
        return;
    // A paint context is clipped to the area being painted, so just that part is erased; an
    // unclipped one erases all the image covers.
    QRegion area = s->clip ? *s->clip : ClientArea(w);
    EraseBackground(w, area);
}

} // namespace mvwin

CDC* MvDcFromHandle(HDC hdc)
{
    return CDC::FromHandle(hdc);
}

// ---- invalidation ---------------------------------------------------------------------------------

namespace {

// A null rectangle means the whole client area, while an empty or inverted one gives an empty
// region, so nothing is invalidated or validated.
QRegion RegionOf(LPCRECT r, mvwin::WndRec& w)
{
    if (!r)
        return QRegion(0, 0, w.clientSize.width(), w.clientSize.height());
    if (r->right <= r->left || r->bottom <= r->top)
        return QRegion();
    return QRegion(MvToQRect(*r));
}

} // namespace

BOOL InvalidateRect(HWND hWnd, LPCRECT lpRect, BOOL bErase)
{
    auto rec = mvwin::FindWnd(hWnd);
    if (!rec)
        return FALSE;
    // Held over both steps so that the client size read by RegionOf still fits when the area is
    // added; InvalidateRegion takes the same recursive lock again.
    std::lock_guard<std::recursive_mutex> g(rec->lock);
    mvwin::InvalidateRegion(*rec, RegionOf(lpRect, *rec), bErase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, LPCRECT lpRect)
{
    auto rec = mvwin::FindWnd(hWnd);
    if (!rec)
        return FALSE;
    std::lock_guard<std::recursive_mutex> g(rec->lock);
    mvwin::ValidateRegion(*rec, RegionOf(lpRect, *rec));
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd)
{
    auto rec = mvwin::FindWnd(hWnd);
    if (!rec)
        return FALSE;
    bool dirty;
    {
        std::lock_guard<std::recursive_mutex> g(rec->lock);
        // Only the test is made under the lock. SendMessage may run the handler on another thread
        // while this one waits, and BeginPaint there takes the same lock, so holding it would
        // block both for good.
        dirty = !rec->invalid.isEmpty();
    }
    if (dirty && mvwin::IsVisibleChain(hWnd))
        ::SendMessage(hWnd, WM_PAINT, 0, 0);
    // TRUE means that the window exists, also when it was hidden or had nothing to paint.
    return TRUE;
}

void CWnd::Invalidate(BOOL bErase)
{
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}
void CWnd::ValidateRect(LPCRECT lpRect)
{
    ::ValidateRect(m_hWnd, lpRect);
}
void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase)
{
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec)
        return;
    // As with a null rectangle, no region means the whole client area.
    if (!pRgn) {
        Invalidate(bErase);
        return;
    }
    mvwin::InvalidateRegion(*rec, MvToQRegion(static_cast<HRGN>(pRgn->m_hObject)), bErase != FALSE);
}

void CWnd::ValidateRgn(CRgn* pRgn)
{
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec)
        return;
    if (!pRgn) {
        ValidateRect(nullptr);
        return;
    }
    mvwin::ValidateRegion(*rec, MvToQRegion(static_cast<HRGN>(pRgn->m_hObject)));
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec)
        return FALSE;
    // A region takes precedence over the rectangle; with neither, the whole client area is meant.
    QRegion area =
        prgnUpdate ? MvToQRegion(static_cast<HRGN>(prgnUpdate->m_hObject)) : RegionOf(lpRectUpdate, *rec);
    if (flags & RDW_INVALIDATE)
        mvwin::InvalidateRegion(*rec, area, (flags & RDW_ERASE) != 0);
    if (flags & RDW_VALIDATE)
        mvwin::ValidateRegion(*rec, area);
    if (flags & RDW_ALLCHILDREN) {
        // Each child is redrawn whole with the same flags, whatever part was asked for here, and
        // before this window erases or paints itself.
        for (auto& c : mvwin::ChildrenOf(m_hWnd))
            if (CWnd* child = CWnd::FromHandle(c->hwnd))
                child->RedrawWindow(nullptr, nullptr, flags);
    }
    if (flags & RDW_ERASENOW) {
        QRegion erase;
        {
            std::lock_guard<std::recursive_mutex> g(rec->lock);
            if (rec->eraseNeeded) {
                erase = rec->invalid;
                // Clearing the flag keeps the next BeginPaint from erasing a second time; the area
                // itself stays invalid and is still painted.
                rec->eraseNeeded = false;
            }
        }
        mvwin::EraseBackground(*rec, erase);
    }
    // Comes last, so the paint finds the area already invalidated and, with RDW_ERASENOW, erased.
    if (flags & RDW_UPDATENOW)
        UpdateWindow();
    return TRUE;
}

BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL bErase)
{
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec)
        return FALSE;
    QRect r;
    {
        std::lock_guard<std::recursive_mutex> g(rec->lock);
        // The area is only read and stays invalid, unlike with BeginPaint.
        r = rec->invalid.boundingRect();
    }
    if (lpRect)
        *lpRect = r.isEmpty() ? RECT{0, 0, 0, 0} : MvFromQRect(r);
    return !r.isEmpty();
}

int CWnd::GetUpdateRgn(CRgn* pRgn, BOOL bErase)
{
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec || !pRgn)
        return 0; // ERROR
    QRegion r;
    {
        std::lock_guard<std::recursive_mutex> g(rec->lock);
        r = rec->invalid;
    }
    // A CRgn without a region object gets an empty one first, so that MvSetRgn has something to
    // fill.
    if (!pRgn->m_hObject)
        pRgn->CreateRectRgn(0, 0, 0, 0);
    MvSetRgn(static_cast<HRGN>(pRgn->m_hObject), r);
    return r.isEmpty() ? NULLREGION : (r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION);
}

// ---- painting contexts ------------------------------------------------------------------------------

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint)
{
    auto rec = mvwin::FindWnd(hWnd);
    if (!rec || !lpPaint)
        return nullptr;
    bool erase = false;
    // The area is taken before the handler draws, so anything invalidated during painting leads to
    // another paint.
    QRegion area = mvwin::TakeInvalid(*rec, &erase);
    *lpPaint = PAINTSTRUCT{};
    // Drawing is clipped to the area taken; if nothing was invalid the context is valid but draws
    // nothing.
    lpPaint->hdc = mvwin::MakeDc(rec, area);
    lpPaint->rcPaint = area.isEmpty() ? RECT{0, 0, 0, 0} : MvFromQRect(area.boundingRect());
    lpPaint->fErase = FALSE;
    // fErase becomes TRUE only when the handler returned zero, which leaves the erasing to the
    // painting code.
    if (erase)
        lpPaint->fErase =
            ::SendMessage(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(lpPaint->hdc), 0) ? FALSE : TRUE;
    return lpPaint->hdc;
}

// Just frees the context, as BeginPaint has already emptied the invalid area.
BOOL EndPaint(HWND, const PAINTSTRUCT* lpPaint)
{
    if (!lpPaint || !lpPaint->hdc)
        return FALSE;
    ::DeleteDC(lpPaint->hdc);
    return TRUE;
}

HDC GetDC(HWND hWnd)
{
    // No window means the screen, so a CClientDC or CWindowDC made with a null window draws there.
    if (!hWnd)
        return mvwin::MakeScreenDc();
    auto rec = mvwin::FindWnd(hWnd);
    return rec ? mvwin::MakeDc(rec, std::nullopt) : nullptr;
}

HDC GetWindowDC(HWND hWnd)
{
    // A window context has the same origin and extent as a client context here.
    return GetDC(hWnd);
}

int ReleaseDC(HWND, HDC hDC)
{
    return hDC && ::DeleteDC(hDC) ? 1 : 0;
}

CDC* CWnd::BeginPaint(PAINTSTRUCT* lpPaint)
{
    return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint));
}
void CWnd::EndPaint(PAINTSTRUCT* lpPaint)
{
    ::EndPaint(m_hWnd, lpPaint);
}
CDC* CWnd::GetDC()
{
    // The caller must hand the context back through ReleaseDC, which deletes it.
    return CDC::FromHandle(::GetDC(m_hWnd));
}
CDC* CWnd::GetWindowDC()
{
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}
int CWnd::ReleaseDC(CDC* pDC)
{
    return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0;
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    // If no context could be made m_hDC stays null, and the destructor then skips EndPaint.
    if (HDC h = ::BeginPaint(m_hWnd, &m_ps))
        Attach(h);
}

CPaintDC::~CPaintDC()
{
    if (m_hDC) {
        // Detached first, because EndPaint deletes the handle kept in m_ps and the base class must
        // not delete it again.
        Detach();
        ::EndPaint(m_hWnd, &m_ps);
    }
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    if (HDC h = ::GetDC(m_hWnd))
        Attach(h);
}

CClientDC::~CClientDC()
{
    // Detach gives up the handle as it passes it on, so it is deleted once.
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    if (HDC h = ::GetWindowDC(m_hWnd))
        Attach(h);
}

CWindowDC::~CWindowDC()
{
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}

// ---- scrolling ---------------------------------------------------------------------------------------

void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT lpClipRect)
{
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!rec || (xAmount == 0 && yAmount == 0))
        return;
    {
        std::lock_guard<std::recursive_mutex> g(rec->lock);
        if (rec->image.isNull())
            return; // no client area: nothing to move
        const QRect all(rec->imageOrigin, MvImagePoints(rec->image));
        QRect area = lpRect ? MvToQRect(*lpRect).intersected(all) : all;
        QRect clip = lpClipRect ? MvToQRect(*lpClipRect).intersected(all) : all;
        // Recorded pictures in the scrolled part would be drawn at their old places, so they are
        // dropped and the image's own copy of them moves.
        std::erase_if(rec->sharp, [&](const mvwin::WndRec::SharpPicture& s) { return s.rect.intersects(clip); });
        QRect src = area.intersected(clip);
        // Example: rows 0 to 99 scrolled by -10 land on rows 0 to 89, because what falls outside
        // the clip is cut off; rows 90 to 99 are uncovered.
        QRect dst = src.translated(xAmount, yAmount).intersected(clip);
        // The image's own pixels move, at whatever scale it holds them.
        const QRect from = MvImagePixels(rec->image, dst.translated(-xAmount, -yAmount).translated(-rec->imageOrigin));
        const QRect to = MvImagePixels(rec->image, dst.translated(-rec->imageOrigin));
        // Source and target usually overlap, so the pixels are copied out first; moving rows in
        // place could overwrite some before they are read.
        const QImage copy = rec->image.copy(from);
        // Turning points into pixels can round the two rectangles to different sizes, and the
        // smaller one keeps the copy inside both.
        const int rows = std::min(to.height(), copy.height()), cols = std::min(to.width(), copy.width());
        // The row copy counts four bytes to a pixel, so the image must keep a 32-bit format.
        for (int y = 0; y < rows; ++y)
            std::memcpy(rec->image.scanLine(to.top() + y) + to.left() * 4, copy.constScanLine(y), size_t(cols) * 4);
        // What was invalid moves with the pixels; what they left must be painted.
        QRegion moved =
            rec->invalid.intersected(QRegion(src)).translated(xAmount, yAmount).intersected(QRegion(clip));
        // With the scroll by -10, an invalid strip at rows 50 to 59 becomes rows 40 to 49; invalid
        // parts outside the source stay where they are.
        rec->invalid = rec->invalid.subtracted(QRegion(src)) + moved;
        QRegion uncovered = QRegion(src).subtracted(QRegion(dst));
        mvwin::InvalidateRegion(*rec, uncovered, true);
        // The whole clip is shown again, since nearly every pixel in it may have changed.
        mvwin::Present(*rec, QRegion(clip));
    }
    // Children move with the contents when the whole client area scrolls.
    if (!lpRect && !lpClipRect) {
        // Done after the lock is released, so message handlers that SetWindowPos sets off do not
        // run under it. SWP_NOZORDER makes HWND_TOP count for nothing, and the children keep their
        // order.
        for (auto& c : mvwin::ChildrenOf(m_hWnd)) {
            RECT r = mvwin::WindowRectOf(*c);
            if (CWnd* child = CWnd::FromHandle(c->hwnd))
                child->SetWindowPos(HWND_TOP, r.left + xAmount, r.top + yAmount, 0, 0,
                                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

void CWnd::SetRedraw(BOOL bRedraw)
{
    // Only sends the message; turning redraw on again does not invalidate anything at this point.
    SendMessage(WM_SETREDRAW, bRedraw, 0);
}
