// Scroll bar controls, sliders, spin buttons, progress bars and tabs on toolkit widgets.
#include <QHBoxLayout>
#include <QProgressBar>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>

#include "platform/window/CtrlImpl.h"

namespace mvctl {

namespace {

// Turns a Qt slider action into a scroll code. The vertical names serve horizontal bars too, as
// the left and right codes have the same values. An unlisted action counts as the end of
// scrolling.
UINT ScrollCode(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return SB_ENDSCROLL;
    }
}

// Reports a scroll step to the parent, with the control's handle in lParam so that the parent can
// tell which control moved. The position shares wParam with the code and keeps just its low 16
// bits: 70000 arrives as 4464.
void SendScroll(HWND h, bool vertical, UINT code, int pos)
{
    HWND parent = ParentOf(h);
    if (!parent)
        return;
    ::SendMessage(parent, vertical ? WM_VSCROLL : WM_HSCROLL,
                  MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(h));
}

// Declared ahead because SpinStep needs it and its body comes later.
int SpinPos(Ctrl& c);

// A spin click: the parent may refuse the change (UDN_DELTAPOS); the buddy shows the number.
void SpinStep(HWND h, int direction)
{
    InEvent scope;
    auto c = Find(h);
    if (!c)
        return;
    // The order of the limits gives the direction. With the initial range of 100 to 0, a click on
    // the up button (+1) becomes a delta of -1, which still moves towards c->hi.
    int delta = c->lo <= c->hi ? direction : -direction;
    NMUPDOWN nm{};
    // Also brings c->pos up to date with a number typed into the buddy, so the step computed below
    // starts from that number.
    nm.iPos = SpinPos(*c);
    nm.iDelta = delta;
    // A nonzero answer refuses the step. The handler may instead change nm.iDelta, which is read
    // again after the call.
    if (NotifyParent(h, UDN_DELTAPOS, &nm.hdr))
        return;
    // The parent's handler can run any code, including code that destroys this control or changes
    // its range, so the control is looked up again and the limits are read only now.
    c = Find(h);
    if (!c)
        return;
    int lo = mv_min(c->lo, c->hi), hi = mv_max(c->lo, c->hi);
    int next = c->pos + nm.iDelta;
    // In a range of 0 to 100, a step from 100 to 101 becomes 0 with UDS_WRAP and stays at 100
    // without it. Wrapping lands exactly on the other end and does not carry the excess over.
    if (next < lo || next > hi) {
        if (!(StyleOf(h) & UDS_WRAP))
            next = next < lo ? lo : hi;
        else
            next = next < lo ? hi : lo;
    }
    c->pos = next;
    if (c->buddy && (StyleOf(h) & UDS_SETBUDDYINT)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d", next);
        ::SendMessage(c->buddy, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(buf));
    }
    // From here on the code uses the handle and the local values, not c, because each send can run
    // the parent's code. The parent gets the new position first and the end of scrolling after it.
    bool vertical = !(StyleOf(h) & UDS_HORZ);
    SendScroll(h, vertical, SB_THUMBPOSITION, next);
    SendScroll(h, vertical, SB_ENDSCROLL, next);
}

// The spin's position from its buddy's text, as the buddy may have been edited.
int SpinPos(Ctrl& c)
{
    // Without UDS_SETBUDDYINT the buddy's text has nothing to do with the position, so the stored
    // value stands.
    if (c.buddy && (StyleOf(c.hwnd) & UDS_SETBUDDYINT)) {
        char buf[64] = {0};
        ::SendMessage(c.buddy, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf));
        char* end = nullptr;
        long v = std::strtol(buf, &end, 10);
        // If strtol found no digits, end stays at buf and the old position is kept, for example
        // when the buddy is empty. Text such as "12abc" counts as 12.
        if (end != buf) {
            int lo = mv_min(c.lo, c.hi), hi = mv_max(c.lo, c.hi);
            // Clamped while still a long, before the cast to int could cut it. In a range of 0 to
            // 100 the text "250" gives 100. The buddy's text is not rewritten here.
            c.pos = static_cast<int>(mv_max<long>(lo, mv_min<long>(hi, v)));
        }
    }
    return c.pos;
}

// Puts the spin against its buddy's left or right edge. Without a buddy or an alignment style both
// windows stay where they are.
void PlaceSpin(Ctrl& c)
{
    DWORD style = StyleOf(c.hwnd);
    if (!c.buddy || !(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)))
        return;
    CWnd* spin = CWnd::FromHandle(c.hwnd);
    CWnd* buddy = CWnd::FromHandle(c.buddy);
    CWnd* parent = spin ? spin->GetParent() : nullptr;
    if (!spin || !buddy || !parent)
        return;
    RECT br, sr;
    buddy->GetWindowRect(&br);
    spin->GetWindowRect(&sr);
    // Window rectangles are in screen coordinates but MoveWindow takes the parent's. sr needs no
    // conversion, as only its width is used.
    parent->ScreenToClient(&br);
    int w = sr.right - sr.left;
    int hgt = br.bottom - br.top;
    // The spin takes the buddy's edge, the buddy gives up that width.
    if (style & UDS_ALIGNRIGHT) {
        // Both moves are worked out from the buddy's old rectangle. With a buddy from 10 to 110
        // and a spin 20 wide, the buddy shrinks to 10 to 90 and the spin takes 90 to 110.
        buddy->MoveWindow(br.left, br.top, br.right - br.left - w, hgt);
        spin->MoveWindow(br.right - w, br.top, w, hgt);
    } else {
        buddy->MoveWindow(br.left + w, br.top, br.right - br.left - w, hgt);
        spin->MoveWindow(br.left, br.top, w, hgt);
    }
}

} // namespace

// Builds the widget for a range control and stores the starting limits where the kind keeps them
// in c. The signal handlers capture the handle and not c, and look the control up at each signal,
// since it may be gone by then. They return early while c->quiet is set, which keeps changes made
// by the program from being reported as the user's.
QWidget* MakeRange(Ctrl& c)
{
    HWND h = c.hwnd;
    DWORD style = StyleOf(h);
    switch (c.kind) {
    case Kind::ScrollBar: {
        bool vertical = (style & SBS_VERT) != 0;
        auto* b = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal);
        b->setRange(0, 0);
        c.lo = c.hi = c.pos = 0;
        // Qt raises this signal after it has moved the slider position but before it takes that
        // position over as the value, so the handler can still put the position back.
        QObject::connect(b, &QAbstractSlider::actionTriggered, b, [h, vertical](int action) {
            auto c = Find(h);
            if (!c || c->quiet)
                return;
            InEvent scope;
            auto* bar = qobject_cast<QScrollBar*>(c->widget.data());
            UINT code = ScrollCode(action);
            // A drag reports where the thumb is now. The other codes carry the stored position,
            // which changes through SBM_SETPOS and SBM_SETRANGE and not through the user's action.
            int pos = code == SB_THUMBTRACK ? bar->sliderPosition() : c->pos;
            // The parent moves a scroll bar control; the toolkit's own move is undone.
            if (code != SB_THUMBTRACK) {
                Quiet q(*c);
                bar->setSliderPosition(c->pos);
            }
            SendScroll(h, vertical, code, pos);
            // A line or page step is complete at once. A drag is ended by the release handler
            // below instead.
            if (code != SB_THUMBTRACK)
                SendScroll(h, vertical, SB_ENDSCROLL, 0);
        });
        QObject::connect(b, &QAbstractSlider::sliderReleased, b, [h, vertical] {
            auto c = Find(h);
            if (!c || c->quiet)
                return;
            InEvent scope;
            auto* bar = qobject_cast<QScrollBar*>(c->widget.data());
            // Must be read before the thumb is put back, otherwise the parent would be told the
            // old position.
            int pos = bar->sliderPosition();
            {
                // Putting the thumb back can raise actionTriggered once more as a move. With the
                // control quiet the handler above ignores it, and the parent gets no stray
                // SB_THUMBTRACK.
                Quiet q(*c);
                bar->setSliderPosition(c->pos);
            }
            SendScroll(h, vertical, SB_THUMBPOSITION, pos);
            SendScroll(h, vertical, SB_ENDSCROLL, 0);
        });
        return b;
    }
    // Unlike a scroll bar, a slider keeps the position the user gave it. Its handlers report the
    // move without undoing it, and the widget itself holds range and position, not c.
    case Kind::Slider: {
        bool vertical = (style & TBS_VERT) != 0;
        auto* s = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal);
        s->setRange(0, 100);
        s->setTickPosition((style & TBS_NOTICKS) ? QSlider::NoTicks : QSlider::TicksBelow);
        // The slider takes the focus by click as well as by Tab, so the arrow keys work right
        // after a click.
        s->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(s, &QAbstractSlider::actionTriggered, s, [h, vertical](int action) {
            auto c = Find(h);
            if (!c || c->quiet)
                return;
            InEvent scope;
            auto* sl = qobject_cast<QSlider*>(c->widget.data());
            UINT code = ScrollCode(action);
            // The scroll codes have the same values as the trackbar's own TB_ codes. The slider
            // position is sent because value() still holds the old number at this point.
            SendScroll(h, vertical, code, sl->sliderPosition());
            if (code != SB_THUMBTRACK)
                SendScroll(h, vertical, TB_ENDTRACK, 0);
        });
        QObject::connect(s, &QAbstractSlider::sliderReleased, s, [h, vertical] {
            auto c = Find(h);
            if (!c || c->quiet)
                return;
            InEvent scope;
            auto* sl = qobject_cast<QSlider*>(c->widget.data());
            SendScroll(h, vertical, TB_THUMBPOSITION, sl->sliderPosition());
            SendScroll(h, vertical, TB_ENDTRACK, 0);
        });
        return s;
    }
    case Kind::Spin: {
        c.lo = 100; // the control's initial range runs downwards
        c.hi = 0;
        // A plain widget holding two buttons. It has no Qt type of its own to recognise it by, so
        // RangeProc tells a spin by c.kind.
        auto* box = new QWidget;
        bool horz = (style & UDS_HORZ) != 0;
        QBoxLayout* lay = horz ? static_cast<QBoxLayout*>(new QHBoxLayout(box))
                               : static_cast<QBoxLayout*>(new QVBoxLayout(box));
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        auto* up = new QToolButton;
        auto* down = new QToolButton;
        up->setArrowType(horz ? Qt::RightArrow : Qt::UpArrow);
        down->setArrowType(horz ? Qt::LeftArrow : Qt::DownArrow);
        for (QToolButton* b : {up, down}) {
            // Holding a button down repeats clicked, and each repeat runs a full SpinStep with its
            // own question to the parent.
            b->setAutoRepeat(true);
            // Clicking an arrow must not take the focus away from the edit field beside it.
            b->setFocusPolicy(Qt::NoFocus);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        }
        if (horz) {
            lay->addWidget(down);
            lay->addWidget(up);
        } else {
            lay->addWidget(up);
            lay->addWidget(down);
        }
        // Stored on the box so that code holding just the widget can find the buttons. They are
        // kept as QObject pointers and need a cast when read.
        box->setProperty("mvSpinUp", QVariant::fromValue<QObject*>(up));
        box->setProperty("mvSpinDown", QVariant::fromValue<QObject*>(down));
        QObject::connect(up, &QToolButton::clicked, up, [h] { SpinStep(h, +1); });
        QObject::connect(down, &QToolButton::clicked, down, [h] { SpinStep(h, -1); });
        if (style & UDS_AUTOBUDDY) {
            // The buddy is the window made just before the spin.
            HWND prev = nullptr;
            // Walks the parent's children up to the spin itself and remembers the last one passed.
            // If the spin is the first child, the buddy stays null.
            for (auto& s : mvwin::ChildrenOf(ParentOf(h))) {
                if (s->hwnd == h)
                    break;
                prev = s->hwnd;
            }
            c.buddy = prev;
        }
        return box;
    }
    case Kind::Progress: {
        auto* p = new QProgressBar;
        p->setRange(0, 100);
        p->setValue(0);
        p->setTextVisible(false);
        c.lo = 0;
        c.hi = 100;
        return p;
    }
    default:
        return nullptr;
    }
}

// Answers the messages of the controls built by MakeRange. TRUE means the message was handled and
// *result is set; FALSE leaves *result untouched and the message to the caller.
BOOL RangeProc(Ctrl& c, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Held for the whole call, so setting a value by message does not come back to the parent as a
    // scroll from the user.
    Quiet q(c);
    // qobject_cast gives null for a missing widget or one of another type, so these tests fall
    // through in turn until one fits.
    if (auto* sl = qobject_cast<QSlider*>(c.widget.data())) {
        switch (message) {
        // Reads the slider position and not value(), because a parent often asks for it while
        // handling WM_HSCROLL or WM_VSCROLL, when Qt has not yet taken over the new value.
        case TBM_GETPOS:
            *result = sl->sliderPosition();
            return TRUE;
        case TBM_GETRANGEMIN:
            *result = sl->minimum();
            return TRUE;
        case TBM_GETRANGEMAX:
            *result = sl->maximum();
            return TRUE;
        case TBM_SETPOS:
            // Qt clamps the value to the range, and the slider position is then set from the
            // clamped result, so TBM_GETPOS returns the same number. Setting 150 in a range of 0
            // to 100 gives 100.
            sl->setValue(static_cast<int>(lParam));
            sl->setSliderPosition(sl->value());
            *result = 0;
            return TRUE;
        case TBM_SETRANGE:
            // Both limits are signed 16-bit numbers, minimum in the low word. The cast through
            // SHORT keeps negatives: 0x0064FFF6 gives -10 to 100.
            sl->setRange(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
            *result = 0;
            return TRUE;
        case TBM_SETRANGEMIN:
            sl->setMinimum(static_cast<int>(lParam));
            *result = 0;
            return TRUE;
        case TBM_SETRANGEMAX:
            sl->setMaximum(static_cast<int>(lParam));
            *result = 0;
            return TRUE;
        case TBM_SETTICFREQ:
            sl->setTickInterval(static_cast<int>(wParam));
            *result = 0;
            return TRUE;
        case TBM_SETPAGESIZE:
            *result = sl->pageStep();
            sl->setPageStep(static_cast<int>(lParam));
            return TRUE;
        case TBM_SETLINESIZE:
            *result = sl->singleStep();
            sl->setSingleStep(static_cast<int>(lParam));
            return TRUE;
        default:
            return FALSE;
        }
    }
    if (auto* sb = qobject_cast<QScrollBar*>(c.widget.data())) {
        switch (message) {
        // The stored position counts, not the bar's: while the user drags, the thumb runs ahead of
        // c.pos until the parent sets a new position.
        case SBM_GETPOS:
            *result = c.pos;
            return TRUE;
        case SBM_SETPOS: {
            *result = c.pos;
            c.pos = mv_max(c.lo, mv_min(c.hi, static_cast<int>(wParam)));
            sb->setValue(c.pos);
            sb->setSliderPosition(c.pos);
            return TRUE;
        }
        case SBM_SETRANGE:
            c.lo = static_cast<int>(wParam);
            // A maximum below the minimum is raised to it, so 10 and 5 give the range 10 to 10.
            // The position is then pulled inside the new limits.
            c.hi = mv_max(c.lo, static_cast<int>(lParam));
            c.pos = mv_max(c.lo, mv_min(c.hi, c.pos));
            // The range goes first, because Qt clamps a value to the range in force when it is
            // set.
            sb->setRange(c.lo, c.hi);
            sb->setValue(c.pos);
            *result = 0;
            return TRUE;
        case SBM_GETRANGE:
            // wParam and lParam carry pointers here, and either may be null if the caller does not
            // want that limit.
            if (wParam)
                *reinterpret_cast<int*>(wParam) = c.lo;
            if (lParam)
                *reinterpret_cast<int*>(lParam) = c.hi;
            *result = 0;
            return TRUE;
        default:
            return FALSE;
        }
    }
    if (auto* pb = qobject_cast<QProgressBar*>(c.widget.data())) {
        // Shared by the messages that move the bar: it clamps to the limits and returns the
        // position from before. The clamp is needed since QProgressBar ignores a value outside its
        // range.
        auto setPos = [&](int p) {
            int old = c.pos;
            c.pos = mv_max(c.lo, mv_min(c.hi, p));
            pb->setValue(c.pos);
            return old;
        };
        switch (message) {
        case PBM_SETRANGE:
        case PBM_SETRANGE32: {
            // The short form packs two unsigned 16-bit limits into lParam, minimum in the low
            // word. The 32-bit form uses wParam and lParam for one limit each.
            int lo = message == PBM_SETRANGE ? LOWORD(lParam) : static_cast<int>(wParam);
            int hi = message == PBM_SETRANGE ? HIWORD(lParam) : static_cast<int>(lParam);
            *result = MAKELONG(static_cast<WORD>(c.lo), static_cast<WORD>(c.hi));
            c.lo = lo;
            c.hi = mv_max(lo, hi);
            pb->setRange(c.lo, c.hi);
            // Sets the same position again so that it is clamped to the new range: at 80, a new
            // range of 0 to 50 gives 50.
            setPos(c.pos);
            return TRUE;
        }
        case PBM_GETRANGE:
            *result = wParam ? c.lo : c.hi;
            if (lParam) {
                reinterpret_cast<int*>(lParam)[0] = c.lo;
                reinterpret_cast<int*>(lParam)[1] = c.hi;
            }
            return TRUE;
        case PBM_SETPOS:
            *result = setPos(static_cast<int>(wParam));
            return TRUE;
        // The amount may be negative. The sum is clamped at both ends and does not wrap, unlike
        // PBM_STEPIT.
        case PBM_DELTAPOS:
            *result = setPos(c.pos + static_cast<int>(wParam));
            return TRUE;
        case PBM_GETPOS:
            *result = c.pos;
            return TRUE;
        case PBM_SETSTEP:
            *result = c.step;
            c.step = static_cast<int>(wParam);
            return TRUE;
        case PBM_STEPIT: {
            int next = c.pos + c.step;
            // Stepping past the end starts again from the beginning.
            if (next > c.hi)
                next = c.lo + (next - c.hi);
            int old = c.pos;
            setPos(next);
            *result = old;
            return TRUE;
        }
        default:
            return FALSE;
        }
    }
    if (c.kind == Kind::Spin) {
        switch (message) {
        case UDM_SETRANGE:
            // The lower limit is in the high word and the upper one in the low word, both signed.
            // They are stored as given, even when lower is above upper, because SpinStep takes the
            // direction from their order.
            c.lo = static_cast<SHORT>(HIWORD(lParam));
            c.hi = static_cast<SHORT>(LOWORD(lParam));
            *result = 0;
            return TRUE;
        case UDM_SETRANGE32:
            c.lo = static_cast<int>(wParam);
            c.hi = static_cast<int>(lParam);
            *result = 0;
            return TRUE;
        case UDM_GETRANGE32:
            if (wParam)
                *reinterpret_cast<int*>(wParam) = c.lo;
            if (lParam)
                *reinterpret_cast<int*>(lParam) = c.hi;
            *result = 0;
            return TRUE;
        case UDM_GETRANGE:
            *result = MAKELONG(static_cast<WORD>(c.hi), static_cast<WORD>(c.lo));
            return TRUE;
        case UDM_SETPOS:
        case UDM_SETPOS32: {
            int old = c.pos;
            // The limits may run downwards, so they are sorted before clamping. The 16-bit form is
            // sign-extended, and the result is the position stored before.
            int lo = mv_min(c.lo, c.hi), hi = mv_max(c.lo, c.hi);
            int p = message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lParam)) : static_cast<int>(lParam);
            c.pos = mv_max(lo, mv_min(hi, p));
            if (c.buddy && (StyleOf(c.hwnd) & UDS_SETBUDDYINT)) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%d", c.pos);
                ::SendMessage(c.buddy, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(buf));
            }
            *result = old;
            return TRUE;
        }
        case UDM_GETPOS:
        case UDM_GETPOS32:
            *result = SpinPos(c);
            return TRUE;
        case UDM_SETBUDDY:
            *result = reinterpret_cast<LRESULT>(c.buddy);
            // The old buddy has been saved as the result. The new one must be stored before
            // PlaceSpin, which reads c.buddy and does nothing if it is null.
            c.buddy = reinterpret_cast<HWND>(wParam);
            PlaceSpin(c);
            return TRUE;
        case UDM_GETBUDDY:
            *result = reinterpret_cast<LRESULT>(c.buddy);
            return TRUE;
        case WM_SHOWWINDOW:
            return FALSE;
        default:
            return FALSE;
        }
    }
    return FALSE;
}

// ---- tabs ------------------------------------------------------------------------------------
QWidget* MakeTab(Ctrl& c)
{
    HWND h = c.hwnd;
    // The bar sits at the top of a box and the stretch below it takes the remaining height, which
    // leaves room for the pages.
    auto* bar = new QTabBar;
    bar->setExpanding(false);
    bar->setDrawBase(true);
    auto* box = new QWidget;
    auto* lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(bar);
    lay->addStretch(1);
    box->setProperty("mvTabBar", QVariant::fromValue<QObject*>(bar));
    QObject::connect(bar, &QTabBar::currentChanged, bar, [h](int) {
        auto c = Find(h);
        // The methods of CTabCtrl that change tabs make the control quiet first, so the parent
        // hears of a new selection only when it was not made through them.
        if (!c || c->quiet)
            return;
        InEvent scope;
        NMHDR nm{};
        NotifyParent(h, TCN_SELCHANGE, &nm);
    });
    return box;
}

// Gives null when the handle is not a tab control or has no widget. The CTabCtrl methods rely on
// this as their single check.
QTabBar* TabBarOf(HWND h)
{
    auto c = FindKind(h, Kind::Tab);
    if (!c || !c->widget)
        return nullptr;
    return qobject_cast<QTabBar*>(c->widget->property("mvTabBar").value<QObject*>());
}

} // namespace mvctl

// The methods of this class send SBM_ messages to the window, and RangeProc answers them from the
// limits and position stored in the control.
BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return MvCreateControl(this, "ScrollBar", "", dwStyle, 0, rect, pParentWnd, nID);
}
int CScrollBar::GetScrollPos() const
{
    return static_cast<int>(::SendMessage(m_hWnd, SBM_GETPOS, 0, 0));
}
// Returns the previous position. RangeProc does not read the redraw flag.
int CScrollBar::SetScrollPos(int nPos, BOOL bRedraw)
{
    return static_cast<int>(::SendMessage(m_hWnd, SBM_SETPOS, static_cast<WPARAM>(nPos), bRedraw));
}
void CScrollBar::GetScrollRange(int* lpMinPos, int* lpMaxPos) const
{
    ::SendMessage(m_hWnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(lpMinPos),
                  reinterpret_cast<LPARAM>(lpMaxPos));
}
void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL)
{
    ::SendMessage(m_hWnd, SBM_SETRANGE, static_cast<WPARAM>(nMinPos), nMaxPos);
}

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return MvCreateControl(this, "msctls_trackbar32", "", dwStyle, 0, rect, pParentWnd, nID);
}
int CSliderCtrl::GetPos() const
{
    return static_cast<int>(::SendMessage(m_hWnd, TBM_GETPOS, 0, 0));
}
// The parent gets no scroll message for this change.
void CSliderCtrl::SetPos(int nPos)
{
    ::SendMessage(m_hWnd, TBM_SETPOS, TRUE, nPos);
}
void CSliderCtrl::GetRange(int& nMin, int& nMax) const
{
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}
int CSliderCtrl::GetRangeMin() const
{
    return static_cast<int>(::SendMessage(m_hWnd, TBM_GETRANGEMIN, 0, 0));
}
int CSliderCtrl::GetRangeMax() const
{
    return static_cast<int>(::SendMessage(m_hWnd, TBM_GETRANGEMAX, 0, 0));
}
void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw)
{
    // Qt moves the other limit along if the two would cross. Going from 0 to 100 to a range of 200
    // to 300 passes through 200 to 200 and ends as asked.
    SetRangeMin(nMin, FALSE);
    SetRangeMax(nMax, bRedraw);
}
void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw)
{
    ::SendMessage(m_hWnd, TBM_SETRANGEMIN, static_cast<WPARAM>(bRedraw), nMin);
}
void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw)
{
    ::SendMessage(m_hWnd, TBM_SETRANGEMAX, static_cast<WPARAM>(bRedraw), nMax);
}
void CSliderCtrl::SetTicFreq(int nFreq)
{
    ::SendMessage(m_hWnd, TBM_SETTICFREQ, static_cast<WPARAM>(nFreq), 0);
}
// Returns the previous page size, as SetLineSize does for the line size.
int CSliderCtrl::SetPageSize(int nSize)
{
    return static_cast<int>(::SendMessage(m_hWnd, TBM_SETPAGESIZE, 0, nSize));
}
int CSliderCtrl::SetLineSize(int nSize)
{
    return static_cast<int>(::SendMessage(m_hWnd, TBM_SETLINESIZE, 0, nSize));
}

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return MvCreateControl(this, "msctls_updown32", "", dwStyle, 0, rect, pParentWnd, nID);
}
// Uses the 32-bit message, so positions outside 16 bits are not cut.
int CSpinButtonCtrl::GetPos() const
{
    return static_cast<int>(::SendMessage(m_hWnd, UDM_GETPOS32, 0, 0));
}
int CSpinButtonCtrl::SetPos(int nPos)
{
    return static_cast<int>(::SendMessage(m_hWnd, UDM_SETPOS32, 0, nPos));
}
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const
{
    ::SendMessage(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}
// The upper limit goes into the low word. SetRange(-5, 10) sends 0xFFFB000A, which RangeProc
// unpacks as lower -5 and upper 10.
void CSpinButtonCtrl::SetRange(short nLower, short nUpper)
{
    ::SendMessage(m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(nUpper), static_cast<WORD>(nLower)));
}
void CSpinButtonCtrl::SetRange32(int nLower, int nUpper)
{
    ::SendMessage(m_hWnd, UDM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper);
}
CWnd* CSpinButtonCtrl::GetBuddy() const
{
    return CWnd::FromHandle(reinterpret_cast<HWND>(::SendMessage(m_hWnd, UDM_GETBUDDY, 0, 0)));
}
// Passing null detaches the current buddy. The result is the buddy set before.
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
    return CWnd::FromHandle(reinterpret_cast<HWND>(::SendMessage(
        m_hWnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(pWndBuddy ? pWndBuddy->m_hWnd : nullptr), 0)));
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return MvCreateControl(this, "msctls_progress32", "", dwStyle, 0, rect, pParentWnd, nID);
}
// Here the lower limit goes into the low word, the opposite of the spin button's message.
void CProgressCtrl::SetRange(short nLower, short nUpper)
{
    ::SendMessage(m_hWnd, PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(nLower), static_cast<WORD>(nUpper)));
}
void CProgressCtrl::SetRange32(int nLower, int nUpper)
{
    ::SendMessage(m_hWnd, PBM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper);
}
void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
    // Starts as zeros, so both limits come out as 0 if the message is not answered.
    int r[2] = {0, 0};
    ::SendMessage(m_hWnd, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(r));
    nLower = r[0];
    nUpper = r[1];
}
int CProgressCtrl::GetPos() const
{
    return static_cast<int>(::SendMessage(m_hWnd, PBM_GETPOS, 0, 0));
}
int CProgressCtrl::SetPos(int nPos)
{
    return static_cast<int>(::SendMessage(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(nPos), 0));
}
// Sends the distance and not a target, so the control adds it to its own position. Returns the
// position before the move.
int CProgressCtrl::OffsetPos(int nPos)
{
    return static_cast<int>(::SendMessage(m_hWnd, PBM_DELTAPOS, static_cast<WPARAM>(nPos), 0));
}
int CProgressCtrl::SetStep(int nStep)
{
    return static_cast<int>(::SendMessage(m_hWnd, PBM_SETSTEP, static_cast<WPARAM>(nStep), 0));
}
// Returns the position before the step, not the one reached.
int CProgressCtrl::StepIt()
{
    return static_cast<int>(::SendMessage(m_hWnd, PBM_STEPIT, 0, 0));
}

// Tabs are asked directly: their items live in the toolkit's bar.
BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return MvCreateControl(this, "SysTabControl32", "", dwStyle, 0, rect, pParentWnd, nID);
}
LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    QTabBar* bar = mvctl::TabBarOf(m_hWnd);
    if (!bar || nItem < 0)
        return -1;
    // TabBarOf has already found the control under this handle, so c can be used without another
    // check.
    auto c = mvctl::Find(m_hWnd);
    // Qt makes the first tab inserted into an empty bar the current one and signals it. Quiet
    // keeps that from reaching the parent as TCN_SELCHANGE.
    mvctl::Quiet q(*c);
    // An index past the end appends: with three tabs, 10 becomes 3. The result is the index the
    // tab really got.
    return bar->insertTab(mv_min(nItem, bar->count()), mvctl::ToQ(lpszItem));
}
BOOL CTabCtrl::DeleteItem(int nItem)
{
    QTabBar* bar = mvctl::TabBarOf(m_hWnd);
    if (!bar || nItem < 0 || nItem >= bar->count())
        return FALSE;
    auto c = mvctl::Find(m_hWnd);
    // Removing the current tab makes Qt select a neighbour, which must not be reported as the
    // user's choice.
    mvctl::Quiet q(*c);
    bar->removeTab(nItem);
    return TRUE;
}
BOOL CTabCtrl::DeleteAllItems()
{
    QTabBar* bar = mvctl::TabBarOf(m_hWnd);
    if (!bar)
        return FALSE;
    auto c = mvctl::Find(m_hWnd);
    mvctl::Quiet q(*c);
    while (bar->count())
        bar->removeTab(0);
    return TRUE;
}
int CTabCtrl::GetItemCount() const
{
    QTabBar* bar = mvctl::TabBarOf(m_hWnd);
    return bar ? bar->count() : 0;
}
// Gives -1 when the bar has no tabs as well as when there is no bar.
int CTabCtrl::GetCurSel() const
{
    QTabBar* bar = mvctl::TabBarOf(m_hWnd);
    return bar ? bar->currentIndex() : -1;
}
// Returns the tab that was current before, or -1 if the index is refused. The parent is not
// notified.
int CTabCtrl::SetCurSel(int nItem)
{
    QTabBar* bar = mvctl::TabBarOf(m_hWnd);
    if (!bar || nItem < 0 || nItem >= bar->count())
        return -1;
    auto c = mvctl::Find(m_hWnd);
    mvctl::Quiet q(*c);
    int old = bar->currentIndex();
    bar->setCurrentIndex(nItem);
    return old;
}
CString CTabCtrl::GetItemText(int nItem) const
{
    QTabBar* bar = mvctl::TabBarOf(m_hWnd);
    return bar && nItem >= 0 && nItem < bar->count() ? mvctl::FromQ(bar->tabText(nItem)) : CString();
}
BOOL CTabCtrl::GetItemRect(int nItem, LPRECT lpRect) const
{
    QTabBar* bar = mvctl::TabBarOf(m_hWnd);
    if (!bar || nItem < 0 || nItem >= bar->count() || !lpRect)
        return FALSE;
    // QRect::right() is the last pixel inside, while a RECT's right edge lies one past it, so the
    // edges come from width and height. A tab at 0 with width 80 gives right = 80, not 79. The bar
    // starts at the box's top-left corner, so its coordinates are also the control's.
    QRect r = bar->tabRect(nItem);
    *lpRect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}
// Converts between the whole control and its page area: bLarger goes from page to control,
// otherwise from control to page, and the two undo each other. With a bar 24 high, the control 0,
// 0, 200, 100 has the page 2, 24, 198, 98. lpRect is changed in place and must not be null.
void CTabCtrl::AdjustRect(BOOL bLarger, LPRECT lpRect)
{
    QTabBar* bar = mvctl::TabBarOf(m_hWnd);
    // The size hint does not depend on the layout having run, so the height is usable before the
    // control is first shown.
    int top = bar ? bar->sizeHint().height() : 0;
    constexpr int kMargin = 2;
    if (bLarger) {
        lpRect->left -= kMargin;
        lpRect->right += kMargin;
        lpRect->top -= top;
        lpRect->bottom += kMargin;
    } else {
        lpRect->left += kMargin;
        lpRect->right -= kMargin;
        lpRect->top += top;
        lpRect->bottom -= kMargin;
    }
}
